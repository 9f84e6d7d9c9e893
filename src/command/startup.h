// Start-up and exit.
#pragma once

#include <cstddef>

#include "store/reports.h"
#include "store/text.h"

namespace wenx {

// The editor's main: sets every subsystem up in its order, runs the command
// loop and ends through finish.  Never returns.
[[noreturn]] int wenx_main(int argc, char** argv);

// finish, the end of the process, is declared with the store's needs of the
// layers above (store/reports.h).
// Run once by the command loop's first, non-nested entry.
void process_command_line(int argc, char** argv);

// Console output mode (handle 1): binary is the terminal's raw mode.
void reset_console_output();
void set_console_output_mode(int binary);
void reapply_console_mode();
// DOS Ctrl-Break checking off, and back to what was found.
void break_checking_off();
void break_checking_restore();
void set_window_rows();
char** find_argument(char** argv, const char* text);
// Copies an environment value into a setting's storage when it is set, not
// empty and fits; a value too long for the storage is ignored and the default
// kept.  Returns whether it was taken.
bool take_environment(const char* name, char* storage, std::size_t size);

extern int saved_argc;
extern char** saved_argv;
// Console output has been switched to binary at least once.
extern int console_binary_mode;
// HOME, "/" when unset; an empty HOME stays empty.
extern const char* home_directory;
extern int home_directory_length;
extern const char* const version_string;
// The documentation file of the help commands (DESCRIBE).
extern char command_doc_file[path_storage_size];
// The variables `shell` (COMSPEC) and `shell-flags`.
extern char shell[path_storage_size];
extern char shell_flags[16];
// Hardware tabs are never enabled: cursor motion never sends a tab.
extern int hardware_tabs;

}  // namespace wenx
