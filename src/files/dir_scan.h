// The directory scan: the names of a directory, filtered by the caller and
// sorted, for file-name completion.
#pragma once

namespace wenx {

// The attribute masks handed to the system's search: normal files with
// read-only, hidden and directory entries, or directories alone (while cd
// and pushd prompt).
inline constexpr int scan_normal_attributes = 0x13;
inline constexpr int scan_directories_only = 0x10;
extern int scan_attributes;

// Non-zero keeps the name.
using ScanFilter = int (*)(const char* name);
// A sort comparison of two entries of a name list: below, at or above 0.
using ScanCompare = int (*)(const char* const* a, const char* const* b);

// Lists the directory's names, in lower case, into an allocated null-ended
// array of allocated names stored in *list, and returns their number; -1 when
// the directory cannot be searched or holds no entry at all (nothing is
// allocated then).  When the filter keeps no name the count is 0 and the
// list holds only its null end.  A null filter keeps every name, a null
// compare leaves the system's order.  Memory refused is the complaint
// "[Malloc failed: cannot scandir]", with nothing handed to the caller.
int scan_directory(const char* directory, char*** list, ScanFilter filter, ScanCompare compare);
// Frees the count names and the array; *list becomes null.
void free_name_list(char*** list, int count);
// The names the entries point to, compared byte by byte by character code.
int compare_names(const char* const* a, const char* const* b);

}  // namespace wenx
