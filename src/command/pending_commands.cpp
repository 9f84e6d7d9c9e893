// Commands whose procedures are not built yet: each rings the bell and says so.
// A concern that builds one of them defines its cmd_ procedure itself and
// drops its line here.
#include "command/command_procs.h"
#include "store/errors.h"

namespace wenx {

namespace {

[[noreturn]] void not_built_yet() { complain("[%f is not built yet]"); }

}  // namespace

void cmd_compile_it() { not_built_yet(); }
void cmd_current_error() { not_built_yet(); }
void cmd_filter_region() { not_built_yet(); }
void cmd_next_error() { not_built_yet(); }
void cmd_parse_errors() { not_built_yet(); }
void cmd_previous_error() { not_built_yet(); }
void cmd_shell_command() { not_built_yet(); }
void cmd_shell_command_no_buffer() { not_built_yet(); }
void cmd_shell_command_to_buffer() { not_built_yet(); }
void cmd_shell_command_with_typeout() { not_built_yet(); }

}  // namespace wenx
