// Commands whose procedures are not built yet: each rings the bell and says so.
// A concern that builds one of them defines its cmd_ procedure itself and
// drops its line here.
#include "command/command_procs.h"
#include "store/errors.h"

namespace wenx {

namespace {

[[noreturn, maybe_unused]] void not_built_yet() { complain("[%f is not built yet]"); }

}  // namespace


}  // namespace wenx
