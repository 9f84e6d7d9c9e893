// bind-to-key, bind-macro-to-key, unbind-key and the key-sequence walks they
// share with describe-key.
#include "command/binding_commands.h"

#include "command/command_name.h"
#include "command/command_procs.h"
#include "command/key_notation.h"
#include "command/macros.h"
#include "command/prompt.h"
#include "display/message.h"
#include "edit/insert.h"
#include "store/build.h"
#include "store/errors.h"

namespace wenx {

namespace {

// The terminators of unbind-key: every control code but the abort key's 7,
// CR and LF among them.
struct UnbindTerminators {
    // The loop stores 30 codes (1 to 31 without 7), so zero bytes remain at the end and terminate
    // the string.
    char text[32] = {};
    UnbindTerminators() {
        int n = 0;
        for (int c = 1; c < 32; ++c)
            if (c != 7) text[n++] = static_cast<char>(c);
    }
};
const UnbindTerminators unbind_terminators;

}  // namespace

void bind_keys_to(const Record* record) {
    if (!record) return;
    message(": %f %s ", record->name);
    bind_key_sequence(main_keymap, -1, record);
}

// Each prefix key costs one recursion into its keymap, with the key passed on just to pick the
// complaint when the input ends. Both complaints unwind before any slot is written.
void bind_key_sequence(Keymap& keymap, int previous_key, const Record* record) {
    int key = read_key_spec();
    if (key < 0) {
        if (previous_key < 0) complain("[Empty key sequence]");
        complain("[Premature end of key sequence]");
    }
    // A reference into the keymap, so that the store below replaces the binding itself and not a
    // local copy.
    const Record*& slot = keymap[char_table_index(key)];
    if (Keymap* prefix = prefix_keymap_of(slot)) {
        bind_key_sequence(*prefix, key, record);
        return;
    }
    slot = record;
}

void describe_key_in(Keymap& keymap, int key) {
    // The end of an init-file line names no slot.
    if (key < 0) complain("[Premature end of key sequence]");
    const Record* slot = keymap[char_table_index(key)];
    if (!slot) {
        message_append("is unbound.");
        return;
    }
    if (Keymap* prefix = prefix_keymap_of(slot)) {
        describe_key_in(*prefix, read_key_spec());
        return;
    }
    message_append("is bound to %s.", slot->name);
}

int unbind_key_callback(int key) {
    // Returning 0 ends the answer; 1 keeps reading after the key is inserted.
    if (key < 0 || key == '\r' || key == '\n') return 0;
    insert_key(key);
    return 1;
}

void cmd_bind_to_key() {
    bind_keys_to(read_command_name(": %f "));
}
void cmd_bind_macro_to_key() {
    bind_keys_to(choose_macro(": %f "));
}

void cmd_unbind_key() {
    const char* answer =
        ask_with_callback(unbind_terminators.text, unbind_key_callback, nullptr, ": %f ");
    if (!answer) return;
    Keymap* keymap = &main_keymap;
    const unsigned char* code = reinterpret_cast<const unsigned char*>(answer);
    // Each key but the last must lead to a prefix keymap: for codes 24 and 6, the slot of 24 has
    // to hold a prefix command, and the slot of 6 in its keymap is emptied. The last slot is
    // cleared even if it holds a prefix command, which bind-to-key cannot overwrite.
    for (; code[1]; ++code) {
        Keymap* prefix = prefix_keymap_of((*keymap)[char_table_index(*code)]);
        if (!prefix) complain("That's not a legitimate key sequence.");
        keymap = prefix;
    }
    (*keymap)[char_table_index(*code)] = nullptr;
}

}  // namespace wenx
