// The PC keyboard of wenx-pc: keys without a character code (function and
// cursor keys, Alt combinations) reach the editor as two keys, the prefix key
// and then their BIOS scan code.
#pragma once

#include <cstdint>

namespace wenx {

// The key that comes before a scan code; the default keymaps bind it to
// prefix-3, whose keymap is indexed by scan code.
inline constexpr int pc_key_prefix = 255;

// The scan code still to be delivered after a prefix key; 0 for none.
extern int pending_scan_code;
// The BIOS tick count at which the idle routine last asked for the mode lines
// (and their clock) to be redrawn; 0 at load.
extern std::uint32_t last_idle_ticks;

}  // namespace wenx
