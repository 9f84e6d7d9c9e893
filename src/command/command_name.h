// The command-name reader: a command of the command table chosen by name,
// with completion at the keyboard, or as a unique prefix of one word while an
// init file is read.
#pragma once

namespace wenx {

struct CommandEntry;

// The chosen command, or null when nothing was chosen.  From an init file an
// unknown or ambiguous word is a complaint ("[\"%s\" unknown]",
// "[\"%s\" ambiguous]") with the word folded to lower case.
const CommandEntry* read_command_name(const char* prompt);

void cmd_execute_named_command();

}  // namespace wenx
