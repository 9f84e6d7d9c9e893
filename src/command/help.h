// Help: what keys do (describe-key, describe-bindings), what commands and
// variables are (describe-command and describe-variable from the
// documentation file, apropos), and where point is (buffer-position).
//
// Key listings name keys as the key echo does and compress runs of
// neighbouring keys with one binding.  A listing follows prefix keys into
// their keymaps, but never into a keymap it is already inside of: prefix
// keymaps that reach each other never make a listing endless.  In wenx-pc
// the scan-code keymap's keys are named with the PC key names while it is
// listed, and only then.
#pragma once

#include "command/command_table.h"

namespace wenx {

// Typeout lines "%-18s%s" of every binding of keymap, the key texts starting
// with prefix.
void list_bindings(const Keymap& keymap, const char* prefix);
// Appends to out (size bytes) the keys of keymap, and of the prefix keymaps
// reached from it, that are bound to record, each followed by ", "; prefix
// (null for none) is the text of the keys leading to keymap.  A list that
// does not fit ends with "..." and stays within out.
void where_is_keys(const Record* record, const Keymap& keymap, const char* prefix, char* out,
                   int size);
// The keys that run record from the main keymap, without the last ", ".
void where_is_text(const Record* record, char* out, int size);

}  // namespace wenx
