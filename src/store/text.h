// Texts and names: the string routines every concern shares, and the size of
// storage for a path name.  They work on NUL-terminated texts and keep no
// state; the one that allocates does it through checked_alloc.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wenx {

// Storage for a path name: sized for a Linux path (PATH_MAX), not for DOS's
// 64 bytes.  A name that does not fit is refused, never cut short.
inline constexpr std::size_t path_storage_size = 4096;

// An allocated copy; null gives null.
char* copy_string(const char* text);
// Copies at most n characters and stores a NUL at out[n] (out needs n + 1
// bytes; shorter texts are padded with NULs).
void copy_string_n(char* out, const char* text, int n);
int common_prefix_length(const char* a, const char* b);
// 1 when needle occurs in haystack; an empty needle gives 0.
int contains_string(const char* needle, const char* haystack);
// direction > 0 searches forward from text[index], otherwise backward down to
// text[0]; both stop at a NUL.
const char* find_char_in_string(int direction, const char* text, int index, int c);
// 1 when the text holds only blanks and tabs, or nothing.
int is_blank_text(const char* text);
// The part after the last '/', else after the last '\', else after the last ':'.
const char* base_name(const char* path);
// The smaller and the larger of two signed 16-bit values.  No routine calls
// them at present; they stay as part of the editor's named set of utilities.
inline std::int16_t min_int(std::int16_t a, std::int16_t b) { return a < b ? a : b; }
inline std::int16_t max_int(std::int16_t a, std::int16_t b) { return a > b ? a : b; }

}  // namespace wenx
