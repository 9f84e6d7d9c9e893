// The command table, the keymaps and the prefix keys.
//
// Every named command is a record of the static command table; a key binding
// is a pointer from a keymap slot to such a record, or to a macro record.  A
// rebinding stores another pointer; a macro redefined in place keeps its
// bindings.  Entries with the same first letter are contiguous (the
// command-name reader's first-letter index relies on it).
#pragma once

#include <array>

#include "command/record.h"
#include "store/build.h"

namespace wenx {

using CommandProc = void (*)();

struct CommandEntry : Record {
    CommandProc procedure = nullptr;  // null for the mode commands
};

// 201 commands in wenx-fw and wenx-dos, 200 in wenx-pc (no ansi-codes),
// ended by an entry with a null name.
inline constexpr int command_count = pc_build ? 200 : 201;
extern const CommandEntry command_table[command_count + 1];

using Keymap = std::array<const Record*, char_table_size>;
extern Keymap main_keymap;
extern Keymap prefix1_keymap;
extern Keymap prefix2_keymap;
extern Keymap prefix3_keymap;

// The entry of the command of that name, or null.
const CommandEntry* find_command_by_name(const char* name);
// The first entry whose procedure is the given one, or null.
const CommandEntry* find_command_by_proc(CommandProc procedure);
// The keymap a record leads to: a prefix keymap for the three prefix
// commands, null for every other record.
Keymap* prefix_keymap_of(const Record* record);
// Reads one key and runs its binding in the keymap.
void dispatch_prefix_key(Keymap& keymap);

// Puts every keymap back to the build's default bindings (start-up; tests).
void install_default_bindings();

}  // namespace wenx
