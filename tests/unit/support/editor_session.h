// The whole editor set up as start-up sets it up, on the scripted console:
// the test terminal "wenx-ansi" (termcap flavour; the PC flavour has no screen
// yet), the block cache, one window showing the buffer "Main", the default key
// bindings, and no message, argument or pending key.  The command loop can be
// run for real on typed keys.
#pragma once

#include <string>

namespace wenx::test {

void start_editor();

// Types the keys and runs the command loop until a leave (C-X C-C or
// exit-wenx) ends it; the keys should end with one.  Unbound keys, failures
// and all run exactly as in the editor.
void run_editor(const std::string& keys);

// The texts of the current buffer's lines.
std::string current_buffer_text();

}  // namespace wenx::test
