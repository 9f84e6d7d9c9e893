// The build flavour.  The shared editor is compiled twice: once for the
// termcap programs (wenx-fw, wenx-dos) and once for the PC program (wenx-pc).
// Nothing is switched at run time: this constant, set per object library by
// the build, picks the tables and sizes of the flavour.
#pragma once

#ifndef WENX_PC
#error "WENX_PC must be defined by the build (0 termcap flavour, 1 PC flavour)"
#endif

namespace wenx {

inline constexpr bool pc_build = WENX_PC != 0;

// Keymaps, character-class rows and the upper-case map have one entry per
// character code: 128 in the termcap programs, 256 in wenx-pc.
inline constexpr int char_table_size = pc_build ? 256 : 128;

// Index into a per-character table: the termcap programs use the low seven
// bits of a code, wenx-pc the whole byte.
constexpr int char_table_index(int c) { return pc_build ? (c & 0xFF) : (c & 0x7F); }

}  // namespace wenx
