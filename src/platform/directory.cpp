// The working directory and DOS's find-first / find-next on opendir/readdir.
//
// A search holds its open directory in the entry's state until the search
// ends (no more entries, a new find-first into the same entry, or the entry's
// destruction); nothing else keeps a directory open.
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fence.h"
#include "platform/internal.h"
#include "platform/paths.h"

namespace platform {

using internal::fail;

namespace {

struct Search {
    DIR* dir = nullptr;
};

void release(FindEntry* entry) {
    if (auto* s = static_cast<Search*>(entry->state)) {
        if (s->dir) closedir(s->dir);
        delete s;
        entry->state = nullptr;
    }
}

// '*' any run of characters, '?' any one character, letters folded.
bool wild_match(const char* pattern, const char* name) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && fold_char(*pattern) == fold_char(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// DOS matched the extension separately, so a pattern ending in ".*" also
// takes names without any extension: "*.*" is every name, "Makefile.*"
// finds "Makefile".
bool dos_match(const std::string& pattern, const char* name) {
    if (wild_match(pattern.c_str(), name)) return true;
    std::size_t n = pattern.size();
    if (n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' && !std::strchr(name, '.'))
        return wild_match(pattern.substr(0, n - 2).c_str(), name);
    return false;
}

// Fills the entry for `name` in the open directory; false when the entry
// went away between readdir and stat.
bool describe(DIR* dir, const char* name, FindEntry* out) {
    int dfd = dirfd(dir);
    struct stat st;
    if (fstatat(dfd, name, &st, 0) != 0 && fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    unsigned attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= attr_directory;
    else if (S_ISREG(st.st_mode))
        attributes |= attr_archive;
    else
        attributes |= attr_system;
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= attr_hidden;
    if (faccessat(dfd, name, W_OK, AT_EACCESS) != 0) attributes |= attr_read_only;
    out->attributes = attributes;
    out->mtime = st.st_mtime;
    out->size = st.st_size;
    out->name = name;
    return true;
}

int next_match(FindEntry* entry) {
    auto* s = static_cast<Search*>(entry->state);
    if (!s) return fail(ENOENT);
    constexpr unsigned special = attr_hidden | attr_system | attr_directory;
    while (dirent* e = readdir(s->dir)) {
        if (!dos_match(entry->pattern, e->d_name)) continue;
        if (!describe(s->dir, e->d_name, entry)) continue;
        if (entry->attributes & special & ~entry->mask) continue;
        return 0;
    }
    release(entry);
    return fail(ENOENT);
}

}  // namespace

FindEntry::~FindEntry() {
    release(this);
}

int dos_chdir(const char* path) {
    std::string native;
    if (!resolve_path(path, native)) return -1;
    if (chdir(native.c_str()) != 0) return fail(errno);
    return 0;
}

int dos_getcwd(char* out, std::size_t size) {
    char here[max_path];
    if (fence_active()) {
        std::string seen = internal::fence_working_directory();
        std::memcpy(here, seen.c_str(), seen.size() + 1);
    } else if (!getcwd(here, sizeof here)) {
        return fail(errno);
    }
    // "C:" and the path; the root "/" becomes "C:\".
    std::size_t length = std::strlen(here);
    if (length + 3 > size) return fail(ERANGE);
    out[0] = 'C';
    out[1] = ':';
    for (std::size_t i = 0; i <= length; ++i) out[2 + i] = here[i] == '/' ? '\\' : here[i];
    return 0;
}

char dos_current_drive() {
    return 'C';
}

int dos_find_first(const char* pattern, unsigned mask, FindEntry* out) {
    release(out);
    std::size_t length = std::strlen(pattern);
    std::size_t base = length;
    while (base > 0 && pattern[base - 1] != '/' && pattern[base - 1] != '\\' &&
           pattern[base - 1] != ':')
        --base;
    std::string native;
    std::string dir = base > 0 ? std::string(pattern, base) : std::string(".");
    if (!resolve_path(dir.c_str(), native)) return fail(ENOENT);
    DIR* dir_stream = opendir(native.c_str());
    if (!dir_stream) return fail(ENOENT);
    out->state = new Search{dir_stream};
    out->pattern.assign(pattern + base);
    out->mask = mask;
    return next_match(out);
}

int dos_find_next(FindEntry* entry) {
    return next_match(entry);
}

}  // namespace platform
