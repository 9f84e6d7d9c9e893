// DOS directory services: the current directory and drive, and find-first /
// find-next over a pattern with an attribute mask, on opendir/readdir.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Changes the working directory (a DOS name, see paths.h).  0 or -1.
int dos_chdir(const char* path);
// The current directory in DOS's form: "C:\" followed by the path with '\'
// separators ("C:\home\ann\src"), as the run-time library's getcwd gave it.
// Returns 0, or -1 when it does not fit in size bytes (ERANGE).
int dos_getcwd(char* out, std::size_t size);
// The current drive letter, always 'C'.
char dos_current_drive();

// Attribute bits of a directory entry.
enum Attribute : unsigned {
    attr_read_only = 0x01,  // the user may not write it
    attr_hidden = 0x02,     // a name that begins with '.', other than "." and ".."
    attr_system = 0x04,     // not a regular file nor a directory (device, FIFO, socket)
    attr_directory = 0x10,
    attr_archive = 0x20,    // every regular file
};

// One entry as find-first and find-next return it.
struct FindEntry {
    unsigned attributes = 0;
    std::int64_t mtime = 0;
    std::int64_t size = 0;
    std::string name;  // the real spelling on disk
    // Search state; opaque to callers.
    void* state = nullptr;
    std::string pattern;
    unsigned mask = 0;
    FindEntry() = default;
    FindEntry(const FindEntry&) = delete;
    FindEntry& operator=(const FindEntry&) = delete;
    ~FindEntry();
};

// Starts a search.  pattern is a DOS name whose last component may hold '*'
// and '?' (matched case-insensitively; a pattern ending in ".*" also matches
// names without a dot, so "*.*" matches every name, as it did on DOS).  The
// mask says which special entries are wanted besides the ordinary ones, as DOS
// did: read-only and archive entries always come; hidden, system and directory
// entries only when their bit is in the mask.  Returns 0 with the first entry in out, or -1 (ENOENT when nothing
// matches or the directory cannot be read).
int dos_find_first(const char* pattern, unsigned mask, FindEntry* out);
// The next entry of the same search: 0, or -1 when there are no more (the
// search state is released then).
int dos_find_next(FindEntry* entry);

}  // namespace platform
