// Init files: lines of editor commands read at start-up and by `source`.
#pragma once

namespace wenx {

// Non-zero while an init file is being read: the message operations are
// silent, and the key reader hands out the rest of the current line and then
// -1, never the keyboard.
extern int init_file_depth;

// The default init-file name, "wenx.rc".
extern const char* const default_init_file;

// Reads and runs an init file; errors of its lines are collected in the buffer
// "RC errors".
void read_init_file(const char* name);

}  // namespace wenx
