// The whole editor set up as start-up sets it up, on the scripted console:
// the test terminal "wenx-ansi" (termcap flavour; the PC flavour has no screen
// yet), the block cache, one window showing the buffer "Main", the default key
// bindings, and no message, argument or pending key.  The command loop can be
// run for real on typed keys.
#pragma once

#include <string>
#include <vector>

namespace wenx {
struct CommandEntry;
}  // namespace wenx

namespace wenx::test {

// A caller that puts the keymaps back itself (a fuzz target, thousands of
// times a second) passes bindings false: the keymaps are left as they are.
void start_editor(bool bindings = true);

// Types the keys and runs the command loop until a leave (C-X C-C or
// exit-wenx) ends it; the keys should end with one.  Unbound keys, failures
// and all run exactly as in the editor.
void run_editor(const std::string& keys);

// The texts of the current buffer's lines.
std::string current_buffer_text();

// Empties the directory stack.
void clear_directory_stack();
// Changes the system's directory and records it as the stack's only entry.
void enter_directory(const std::string& path);

// Empties every abbreviation table (a run never does; tests and fuzz inputs
// start from empty tables).
void clear_abbrev_tables();

// Runs one line as an init file runs it; the unwind code (0 when none).
int run_init_line(const std::string& line);

// A command that records the message line's text each time it runs, for a
// key bound to it to show what the commands before it left there.
extern std::vector<std::string> messages_seen;
extern const CommandEntry message_probe;

}  // namespace wenx::test
