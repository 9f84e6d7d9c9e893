// Compiled terminfo entries.  See terminfo.h.
//
// The compiled format: a header of six little-endian 16-bit numbers (magic,
// size of the names, count of booleans, count of numbers, count of string
// offsets, size of the string table), the names, one byte per boolean, a pad
// byte to an even offset, the numbers (2 bytes each, or 4 with the magic of
// the 32-bit format), then the 16-bit string offsets (negative: absent or
// cancelled) and the string table.  Nothing is read past the entry's end.
#include "platform/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr int magic_16bit = 0432;
constexpr int magic_32bit = 01036;
constexpr std::size_t header_size = 12;
// A compiled entry is a few kilobytes; anything much larger is no entry.
constexpr std::size_t largest_entry = 1 << 16;

int short_at(const std::string& e, std::size_t at) {
    if (at + 2 > e.size()) return -1;
    int v = static_cast<unsigned char>(e[at]) | (static_cast<unsigned char>(e[at + 1]) << 8);
    return v >= 0x8000 ? v - 0x10000 : v;
}

bool read_whole(const std::string& path, std::string& out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    out.clear();
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, std::size_t(n));
            if (out.size() > largest_entry) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    close(fd);
    int magic = short_at(out, 0);
    return out.size() >= header_size && out.size() <= largest_entry &&
           (magic == magic_16bit || magic == magic_32bit);
}

bool found_in(const std::string& directory, const char* name, std::string& entry) {
    if (directory.empty()) return false;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)})
        if (read_whole(directory + "/" + sub + "/" + name, entry)) return true;
    return false;
}

// Where a capability's part starts: the booleans, or the string offsets.
std::size_t booleans_at(const std::string& e) { return header_size + std::size_t(short_at(e, 2)); }

}  // namespace

bool terminfo_entry(const char* name, std::string& entry) {
    // A name that could climb out of the directories is no terminal's.
    if (!name || !*name || std::strchr(name, '/') || std::strcmp(name, "..") == 0) return false;
    const char* system[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    if (const char* dir = std::getenv("TERMINFO"); dir && found_in(dir, name, entry)) return true;
    if (const char* home = std::getenv("HOME");
        home && *home && found_in(std::string(home) + "/.terminfo", name, entry))
        return true;
    if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
        std::string list = dirs;
        std::size_t from = 0;
        for (;;) {
            std::size_t colon = list.find(':', from);
            std::string dir = list.substr(from, colon == std::string::npos ? colon : colon - from);
            if (dir.empty()) {
                for (const char* s : system)
                    if (found_in(s, name, entry)) return true;
            } else if (found_in(dir, name, entry)) {
                return true;
            }
            if (colon == std::string::npos) break;
            from = colon + 1;
        }
    }
    for (const char* s : system)
        if (found_in(s, name, entry)) return true;
    return false;
}

bool terminfo_flag(const std::string& e, int index) {
    int count = short_at(e, 4);
    if (short_at(e, 2) < 0 || index < 0 || index >= count) return false;
    std::size_t at = booleans_at(e) + std::size_t(index);
    return at < e.size() && e[at] == 1;
}

bool terminfo_has_string(const std::string& e, int index) {
    int names = short_at(e, 2), booleans = short_at(e, 4), numbers = short_at(e, 6),
        strings = short_at(e, 8);
    if (names < 0 || booleans < 0 || numbers < 0 || strings < 0 || index < 0 || index >= strings)
        return false;
    std::size_t at = booleans_at(e) + std::size_t(booleans);
    if (at % 2) ++at;
    at += std::size_t(numbers) * (short_at(e, 0) == magic_32bit ? 4 : 2);
    int offset = short_at(e, at + 2 * std::size_t(index));
    return offset >= 0;
}

}  // namespace platform
