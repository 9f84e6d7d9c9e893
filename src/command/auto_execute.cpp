// Auto-execute.
//
// A stand-in body until the auto-execute commands are built: there are no
// entries, so a file-name change runs nothing.
#include "command/auto_execute.h"

namespace wenx {

void run_auto_executes(const char*, const char*) {}

}  // namespace wenx
