// Commands whose procedures are not built yet: each rings the bell and says so.
// A concern that builds one of them defines its cmd_ procedure itself and
// drops its line here.
#include "command/command_procs.h"
#include "store/errors.h"

namespace wenx {

namespace {

[[noreturn]] void not_built_yet() { complain("[%f is not built yet]"); }

}  // namespace

#if !WENX_PC
void cmd_ansi_codes() { not_built_yet(); }
#endif
void cmd_backward_paragraph() { not_built_yet(); }
void cmd_case_character_capitalize() { not_built_yet(); }
void cmd_case_region_lower() { not_built_yet(); }
void cmd_case_region_upper() { not_built_yet(); }
void cmd_case_word_capitalize() { not_built_yet(); }
void cmd_case_word_lower() { not_built_yet(); }
void cmd_case_word_upper() { not_built_yet(); }
void cmd_character_to_octal_insert() { not_built_yet(); }
void cmd_compile_it() { not_built_yet(); }
void cmd_current_error() { not_built_yet(); }
void cmd_date() { not_built_yet(); }
void cmd_fill_comment() { not_built_yet(); }
void cmd_fill_paragraph() { not_built_yet(); }
void cmd_fill_region() { not_built_yet(); }
void cmd_filter_region() { not_built_yet(); }
void cmd_forward_paragraph() { not_built_yet(); }
void cmd_goto_line() { not_built_yet(); }
void cmd_left_margin_here() { not_built_yet(); }
void cmd_make_buffer_unmodified() { not_built_yet(); }
void cmd_next_error() { not_built_yet(); }
void cmd_parse_errors() { not_built_yet(); }
void cmd_previous_error() { not_built_yet(); }
void cmd_right_margin_here() { not_built_yet(); }
void cmd_shell_command() { not_built_yet(); }
void cmd_shell_command_no_buffer() { not_built_yet(); }
void cmd_shell_command_to_buffer() { not_built_yet(); }
void cmd_shell_command_with_typeout() { not_built_yet(); }
void cmd_string_length() { not_built_yet(); }
void cmd_transpose_characters() { not_built_yet(); }
void cmd_transpose_lines() { not_built_yet(); }
void cmd_write_modified_files() { not_built_yet(); }

}  // namespace wenx
