// The PC key names, indexed by BIOS scan code; "" for codes without a name.
#include "pc/pc_key_names.h"

#include <array>

#include "terminal/console.h"

namespace wenx {

// Builds the name table at compile time and looks a key up in it when one of two flags says that
// the number is a scan code. The lookup only reads the flags: console_read_key sets
// last_key_was_scan_code on each read, and a listing of key bindings sets describing_pc_keymap.
int describing_pc_keymap = 0;
int last_key_was_scan_code = 0;

namespace {

// The braces leave null pointers, so every entry is first set to ""; codes skipped below, such as
// 74, then still give a valid string. Each run places its i-th name at first code + i, so the
// order within an array matters: "F10" lands at 59 + 9 = 68.
constexpr std::array<const char*, pc_key_name_count> make_names() {
    std::array<const char*, pc_key_name_count> n{};
    for (auto& name : n) name = "";
    n[3] = "Ctrl-@";
    n[15] = "Left";
    const char* alt_qwerty[] = {"Alt-Q", "Alt-W", "Alt-E", "Alt-R", "Alt-T",
                                "Alt-Y", "Alt-U", "Alt-I", "Alt-O", "Alt-P"};
    for (int i = 0; i < 10; ++i) n[16 + i] = alt_qwerty[i];
    const char* alt_asdf[] = {"Alt-A", "Alt-S", "Alt-D", "Alt-F", "Alt-G",
                              "Alt-H", "Alt-J", "Alt-K", "Alt-L"};
    for (int i = 0; i < 9; ++i) n[30 + i] = alt_asdf[i];
    const char* alt_zxcv[] = {"Alt-Z", "Alt-X", "Alt-C", "Alt-V", "Alt-B", "Alt-N", "Alt-M"};
    for (int i = 0; i < 7; ++i) n[44 + i] = alt_zxcv[i];
    const char* f[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    for (int i = 0; i < 10; ++i) n[59 + i] = f[i];
    n[71] = "Home";
    n[72] = "Up";
    n[73] = "PageUp";
    n[75] = "Left";
    n[77] = "Right";
    n[79] = "End";
    n[80] = "Down";
    n[81] = "PageDown";
    n[82] = "Ins";
    n[83] = "Del";
    const char* shift_f[] = {"Shift F1", "Shift F2", "Shift F3", "Shift F4", "Shift F5",
                             "Shift F6", "Shift F7", "Shift F8", "Shift F9", "Shift F10"};
    for (int i = 0; i < 10; ++i) n[84 + i] = shift_f[i];
    const char* ctrl_f[] = {"Ctrl F1", "Ctrl F2", "Ctrl F3", "Ctrl F4", "Ctrl F5",
                            "Ctrl F6", "Ctrl F7", "Ctrl F8", "Ctrl F9", "Ctrl F10"};
    for (int i = 0; i < 10; ++i) n[94 + i] = ctrl_f[i];
    const char* alt_f[] = {"Alt F1", "Alt F2", "Alt F3", "Alt F4", "Alt F5",
                           "Alt F6", "Alt F7", "Alt F8", "Alt F9", "Alt F10"};
    for (int i = 0; i < 10; ++i) n[104 + i] = alt_f[i];
    const char* ctrl_keys[] = {"Ctrl PrtSc", "Ctrl Left", "Ctrl Right",
                               "Ctrl End",   "Ctrl PageDown", "Ctrl Home"};
    for (int i = 0; i < 6; ++i) n[114 + i] = ctrl_keys[i];
    const char* alt_digits[] = {"Alt 1", "Alt 2", "Alt 3", "Alt 4", "Alt 5",
                                "Alt 6", "Alt 7", "Alt 8", "Alt 9", "Alt 0"};
    // Fills 120 to 129, with "Alt 0" last as on the keyboard's digit row.
    for (int i = 0; i < 10; ++i) n[120 + i] = alt_digits[i];
    n[130] = "Alt Minus";
    n[131] = "Alt Equals";
    // The highest index, pc_key_name_count - 1; a name for a higher code needs a larger count.
    n[132] = "Ctrl PageUp";
    return n;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; constexpr alone would
// keep it local to this source.
constexpr std::array<const char*, pc_key_name_count> pc_key_names = make_names();

// Null means that key is not to be read as a scan code, while "" means a scan code without a name.
// With a flag set, 59 gives "F1", and -1 or 133 falls back to entry 0, which is "".
const char* console_key_name(int key) {
    if (!describing_pc_keymap && !last_key_was_scan_code) return nullptr;
    return key >= 0 && key < pc_key_name_count ? pc_key_names[key] : pc_key_names[0];
}

}  // namespace wenx
