// How DOS names reach the Linux file system.
//
// There is one drive, C:, which is the Linux root: "c:/x" is "/x" and "c:x" is
// "x" relative to the working directory.  Another drive letter names nothing.
// '\' is accepted as a separator beside '/'.
//
// The file system is case-insensitive, as DOS's was: each component of a path
// is tried exactly first, then as the unique ASCII case-folded match in its
// directory, keeping the real spelling found on disk.  Several folded matches
// and no exact one fail the lookup (ENOENT), as does no match at all.  fold_char
// is the one fold every caller shares.
//
// Names are limited by PATH_MAX, not by DOS's 64 bytes; a longer name is
// refused (ENAMETOOLONG), never cut short.
//
// Under the test fence (fence.h) the root is the fence's directory: a
// resolved name is then always an absolute Linux path inside it.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

inline constexpr std::size_t max_path = 4096;  // PATH_MAX on Linux

// ASCII case fold: 'a'..'z' to 'A'..'Z', every other byte unchanged.
constexpr char fold_char(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
bool fold_equal(const char* a, const char* b);

enum class Resolve {
    existing,    // every component must exist
    for_create,  // the directories must exist; the last component may not, and
                 // then keeps the caller's spelling (an ambiguous one still fails)
};

// Maps a DOS name onto the Linux path it reaches, resolving each component as
// described above.  Returns false with last_error() set when the name names
// nothing (another drive, an ambiguous or missing component, too long).
bool resolve_path(const char* dos_name, std::string& native, Resolve how = Resolve::existing);

// The Linux form of a name without looking at the disk: drive "c:" dropped,
// '\' turned into '/'.  False for another drive or a name that is too long.
bool native_spelling(const char* dos_name, std::string& native);

// The Linux path a DOS name reaches (as resolve_path finds it), joined to the
// working directory when it is relative; false when the name reaches nothing.
bool absolute_native_path(const char* dos_name, std::string& native);

}  // namespace platform
