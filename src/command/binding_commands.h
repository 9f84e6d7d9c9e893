// The key-binding commands: a command or a macro stored in the keymap slot
// that a key sequence reaches, a slot emptied, and the binding of a key
// sequence described.
//
// A sequence ends with its first key whose slot is not a prefix key, so a
// key bound to a prefix command cannot itself be rebound here.  A slot is
// written only at the end of a complete sequence: a failure leaves every
// keymap as it was.
#pragma once

#include "command/command_table.h"

namespace wenx {

// The common body of bind-to-key and bind-macro-to-key, once the record is
// chosen with the prompt ": %f " (null ends the command): the key sequence is
// read and the record stored.
void bind_keys_to(const Record* record);
// Reads the keys of a sequence with read_key_spec and stores the record in
// the slot reached.  previous_key is -1 before the first key.
void bind_key_sequence(Keymap& keymap, int previous_key, const Record* record);
// Appends to the message line what a key sequence that starts with key runs
// in keymap, reading more keys through prefix keys: "is unbound." or "is
// bound to NAME.".
void describe_key_in(Keymap& keymap, int key);
// The key callback of unbind-key: CR and LF end the answer, every other
// control key goes into it as it is.
int unbind_key_callback(int key);

}  // namespace wenx
