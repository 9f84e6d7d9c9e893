// How DOS names reach the Linux file system: the drive prefix, the separators
// and the case-insensitive lookup of each component.
//
// This file alone decides which Linux name a DOS name reaches; every call of
// the layer that takes a name goes through resolve_path, so a name means the
// same file to open, stat, remove and rename alike, and the test fence
// (fence.h), applied here, holds for all of them.  A folded match is taken
// only when it is unique in its directory, and a resolved name keeps the
// spelling found on disk, never the caller's.
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/directory.h"
#include "platform/fence.h"
#include "platform/internal.h"

namespace platform {

using internal::fail;

bool fold_equal(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (fold_char(*a) != fold_char(*b)) return false;
        if (*a == '\0') return true;
    }
}

bool native_spelling(const char* dos_name, std::string& native) {
    const char* rest = dos_name;
    bool had_drive = false;
    if (((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= 'A' && rest[0] <= 'Z')) &&
        rest[1] == ':') {
        if (fold_char(rest[0]) != 'C') {
            fail(ENOENT);
            return false;
        }
        rest += 2;
        had_drive = true;
    }
    std::size_t length = std::strlen(rest);
    // "c:" alone is the working directory of drive C, which is ours.
    if (had_drive && length == 0) {
        native = ".";
        return true;
    }
    // PATH_MAX counts the terminating NUL.
    if (length >= max_path) {
        fail(ENAMETOOLONG);
        return false;
    }
    native.assign(rest, length);
    for (char& c : native)
        if (c == '\\') c = '/';
    return true;
}

namespace {

enum class Match { none, unique, ambiguous, unreadable };

// Looks for `name` folded in directory `dir` ("" for the working directory).
Match find_folded(const std::string& dir, const std::string& name, std::string& found) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return Match::unreadable;
    Match result = Match::none;
    while (dirent* e = readdir(d)) {
        if (!fold_equal(e->d_name, name.c_str())) continue;
        if (result == Match::unique) {
            result = Match::ambiguous;
            break;
        }
        found = e->d_name;
        result = Match::unique;
    }
    closedir(d);
    return result;
}

}  // namespace

namespace {

// The lookup of a Linux spelling, component by component.
bool resolve_spelled(std::string spelled, std::string& native, Resolve how) {
    struct stat st;
    // The common case: the name is spelled as on disk.
    if (lstat(spelled.c_str(), &st) == 0) {
        native = std::move(spelled);
        return true;
    }
    if (errno != ENOENT) {
        fail(errno);
        return false;
    }

    // Walk the components.  Folded spellings have the length of the given
    // ones, so the result never outgrows the length checked above.
    std::string out;
    std::size_t pos = 0;
    if (spelled[0] == '/') {
        out = "/";
        pos = 1;
    }
    while (pos < spelled.size()) {
        std::size_t end = spelled.find('/', pos);
        bool last = end == std::string::npos;
        if (last) end = spelled.size();
        std::string component = spelled.substr(pos, end - pos);
        // Look past repeated separators: "a//b" is "a/b", and a trailing
        // separator belongs to the component before it.
        std::size_t next = end;
        while (next < spelled.size() && spelled[next] == '/') ++next;
        if (next >= spelled.size()) last = true;
        bool trailing_slash = last && end < spelled.size();
        pos = next;
        if (component.empty()) continue;

        std::string dir = out;
        std::string candidate = out + component;
        if (component != "." && component != ".." && lstat(candidate.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                fail(errno);
                return false;
            }
            std::string found;
            switch (find_folded(dir, component, found)) {
                case Match::unique:
                    candidate = out + found;
                    break;
                case Match::none:
                case Match::unreadable:
                    if (!(last && how == Resolve::for_create)) {
                        fail(ENOENT);
                        return false;
                    }
                    break;  // to be created as spelled
                case Match::ambiguous:
                    fail(ENOENT);
                    return false;
            }
        }
        out = std::move(candidate);
        if (!last || trailing_slash) out += '/';
    }
    native = std::move(out);
    return true;
}

}  // namespace

bool resolve_path(const char* dos_name, std::string& native, Resolve how) {
    std::string spelled;
    if (!native_spelling(dos_name, spelled)) return false;
    if (spelled.empty()) {
        fail(ENOENT);
        return false;
    }
    if (!fence_active()) return resolve_spelled(std::move(spelled), native, how);
    // Fenced: mapped into the root first, so that the lookup never looks
    // outside it, and the result refused when a link leads out.
    std::string mapped, found;
    if (!internal::fence_map(spelled, mapped)) return false;
    if (!resolve_spelled(std::move(mapped), found, how)) return false;
    if (!internal::fence_admits(found)) return false;
    native = std::move(found);
    return true;
}

bool absolute_native_path(const char* dos_name, std::string& native) {
    if (!resolve_path(dos_name, native) || native.empty()) return false;
    if (native[0] == '/') return true;
    char cwd[max_path];
    std::string joined;
    if (dos_getcwd(cwd, sizeof cwd) != 0 || !native_spelling(cwd, joined)) return false;
    if (joined.empty() || joined.back() != '/') joined += '/';
    const char* rest = native.c_str();
    while (rest[0] == '.' && rest[1] == '/') rest += 2;
    joined += rest;
    native = joined;
    return true;
}

}  // namespace platform
