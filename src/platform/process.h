// DOS process services and the environment.
//
// A child runs synchronously, started with posix_spawn: default signal
// dispositions, the terminal's saved (cooked) settings for its duration, the
// standard handles as the handle table has them (see files.h), and no other
// descriptor of the editor.  After it ends the terminal is put back as it was
// before the child and the editor takes the terminal's foreground process
// group back.
#pragma once

namespace platform {

// Runs a program and waits for it.  argv is the null-terminated vector the
// child receives (argv[0] its own name).  With search_path the program is
// looked for along PATH; otherwise path is used as it stands (a DOS name).
// The command interpreter "command" (any case, with or without ".com") means
// $SHELL, else /bin/sh.  Returns the exit status (0 to 255; 128 + n for a child
// ended by signal n), or -1 when the program could not be started
// (last_error() set).  Under the test fence (fence.h) a program that is not
// listed is not started and fails as a missing one (ENOENT), and a search
// along PATH looks only inside the fence.  While the editor waits, SIGINT and SIGQUIT are ignored
// in the editor (the child's cooked terminal sends them to both), as system()
// does.
int dos_spawn_wait(const char* path, char* const argv[], bool search_path);

// DOS's switch character (interrupt 21h, function 37h): '-' here, so that "-c"
// stays "-c".
char dos_switch_character();

// DOS's Ctrl-Break checking state (interrupt 21h, function 33h).  The
// terminal's raw mode already turns the signal keys into ordinary keys; the
// state is kept so that the editor can read and restore it.
int dos_get_break_checking();
void dos_set_break_checking(int on);

// The environment: the value, or null when the variable is not set.
const char* dos_getenv(const char* name);

}  // namespace platform
