// The names under which wenx-pc shows the PC's keys without a character code,
// by BIOS scan code.
#pragma once

#include <array>

namespace wenx {

inline constexpr int pc_key_name_count = 133;
extern const std::array<const char*, pc_key_name_count> pc_key_names;

// Set while a listing of key bindings walks the scan-code keymap.
extern int describing_pc_keymap;
// The scan code the latest console key read delivered, 0 for an ordinary key
// or the prefix.
extern int last_key_was_scan_code;

}  // namespace wenx
