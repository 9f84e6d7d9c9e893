// Texts and names.  See text.h.
#include "store/text.h"

#include <cstring>

#include "store/memory.h"

namespace wenx {

char* copy_string(const char* text) {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(checked_alloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

void copy_string_n(char* out, const char* text, int n) {
    int i = 0;
    if (text)
        for (; i < n && text[i]; ++i) out[i] = text[i];
    // Runs to n inclusive, so out[n] is written even after n copied characters: "ab" with n = 4
    // stores three NULs, and a null text stores n + 1.
    for (; i <= n; ++i) out[i] = '\0';
}

int common_prefix_length(const char* a, const char* b) {
    // b needs no end test of its own: its NUL differs from a non-NUL a[n] and stops the loop.
    int n = 0;
    while (a[n] && a[n] == b[n]) ++n;
    return n;
}

int contains_string(const char* needle, const char* haystack) {
    // strstr finds an empty needle in every text, so that case is answered here.
    if (!needle || !*needle || !haystack) return 0;
    return std::strstr(haystack, needle) ? 1 : 0;
}

const char* find_char_in_string(int direction, const char* text, int index, int c) {
    if (direction > 0) {
        for (const char* p = text + index; *p; ++p)
            if (static_cast<unsigned char>(*p) == (c & 0xFF)) return p;
        return nullptr;
    }
    for (int i = index; i >= 0; --i) {
        // An index on the terminating NUL therefore finds nothing, even when c occurs earlier.
        if (text[i] == '\0') return nullptr;
        if (static_cast<unsigned char>(text[i]) == (c & 0xFF)) return text + i;
    }
    return nullptr;
}

int is_blank_text(const char* text) {
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t') return 0;
    return 1;
}

const char* base_name(const char* path) {
    const char* cut = std::strrchr(path, '/');
    // Tried only when no '/' occurs: "a/b\c" gives "b\c", and "a/" gives an empty text.
    if (!cut) cut = std::strrchr(path, '\\');
    if (!cut) cut = std::strrchr(path, ':');
    return cut ? cut + 1 : path;
}

}  // namespace wenx
