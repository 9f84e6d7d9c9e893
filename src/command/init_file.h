// Init files: text files of editor commands, one a line, each run as if it
// had been typed after ESC X, with '#' comments and if/else/endif whose
// condition is the exit status of a program.
//
// This concern alone keeps these promises: while a file is read the key
// reader is fed from its current line only (and -1 once the line is used
// up), never from the keyboard; an error of one line never ends the reading,
// it is recorded in the buffer "RC errors" and the next line is read; the
// error context, init_file_depth, input_string and prompt_column are put back
// on every way out of a file, and a file's if state is its own.
#pragma once

namespace wenx {

// Non-zero while an init file is being read (a file read from another
// nests): the message operations are silent, and the key reader hands out
// the rest of the current line and then -1, never the keyboard.
extern int init_file_depth;

// The longest line the reader runs: a longer one ends the reading with
// " [Line too long]".  Macro files are written within it.
inline constexpr int init_line_longest = 511;

// The default init-file name, "wenx.rc".
extern const char* const default_init_file;

// The buffer in which the errors of init-file lines are collected.
extern const char* const init_errors_buffer_name;

// Reads and runs an init file.  0 when it cannot be opened (the open has set
// the message line to "Couldn't open \"name\"." and nothing complains), else
// 1.  An if still open after the last line is the complaint "[Missing
// endif]", raised in the caller's context once the file is closed.
int read_init_file(const char* name);

// The condition of an if line: the text is cut at each blank into words (at
// most 11), the program named by the first is run with them along PATH and
// waited for.  1 when it exits with status 0, else 0.  "[Spawn failed: if]"
// when it cannot be started.
int run_if_condition(const char* command);

void cmd_source();

}  // namespace wenx
