// Compiled terminfo entries, read without the terminal library: the PC BIOS
// stand-in draws with sequences of its own and asks the terminal's entry only
// what no sequence can tell, such as whether erased cells take the colours
// set.
//
// An entry is looked up as ncurses looks it up: in $TERMINFO, in
// $HOME/.terminfo, in each directory of $TERMINFO_DIRS (an empty one standing
// for the system's), and in /etc/terminfo, /lib/terminfo and
// /usr/share/terminfo, under the name's first character or its code in hex;
// the first entry found counts.  Both compiled formats are read (16-bit and
// 32-bit numbers); the extended capabilities of `tic -x` are not.
#pragma once

#include <string>

namespace platform {

// The compiled entry of the terminal type, or false when none is found or it
// is not a compiled entry.
bool terminfo_entry(const char* name, std::string& entry);
// A boolean capability by its number in the standard order (term.h's
// Booleans[]): false when absent or cancelled.
bool terminfo_flag(const std::string& entry, int index);
// Whether a string capability (term.h's Strings[]) is present.
bool terminfo_has_string(const std::string& entry, int index);

// Capability numbers the platform asks about.
inline constexpr int terminfo_back_color_erase = 28;  // bce
inline constexpr int terminfo_erase_chars = 37;       // ech
inline constexpr int terminfo_parm_dch = 105;         // dch
inline constexpr int terminfo_parm_ich = 108;         // ich

}  // namespace platform
