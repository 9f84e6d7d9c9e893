// Key notation of the end-to-end tests: the only place that turns "C-X C-S" into bytes.
//
// A control token always means a control key: a typo such as "C-1" throws instead of being typed
// as text, so a scenario cannot silently send keys nobody meant.
#include <stdexcept>

#include "harness/harness.h"

namespace wenx::e2e {
namespace {

// The byte C-c sends, or -1 when c has no control key.
int control_of(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    if (c >= '@' && c <= '_') return c - '@';  // @ A..Z [ \ ] ^ _
    if (c == '?') return 0x7F;
    return -1;
}

// One key per character; a UTF-8 sequence stays one key.
void split_text(std::string_view text, std::vector<std::string>& keys) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = 1;
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xC0) {
            while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
                ++n;
        }
        keys.emplace_back(text.substr(i, n));
        i += n;
    }
}

struct NamedKey {
    std::string_view name;
    char byte;
};
constexpr NamedKey named_keys[] = {
    {"ESC", '\x1b'}, {"RET", '\r'}, {"TAB", '\t'}, {"SPC", ' '}, {"DEL", '\x7f'},
};

void parse_token(std::string_view token, std::vector<std::string>& keys) {
    for (const auto& k : named_keys) {
        if (token == k.name) {
            keys.emplace_back(1, k.byte);
            return;
        }
    }
    if (token.size() > 2 && token.starts_with("C-")) {
        std::string_view rest = token.substr(2);
        int c = rest == "SPC" ? 0 : rest.size() == 1 ? control_of(rest[0]) : -1;
        if (c < 0)
            throw std::invalid_argument("no such control key: \"" + std::string(token) + "\"");
        keys.emplace_back(1, static_cast<char>(c));
        return;
    }
    if (token.size() > 2 && token.starts_with("M-")) {
        // Meta is ESC before the next key only: "M-xy" is M-x then y.
        std::size_t first = keys.size();
        parse_token(token.substr(2), keys);
        keys[first].insert(0, 1, '\x1b');
        return;
    }
    split_text(token, keys);
}

}  // namespace

std::vector<std::string> parse_keys(std::string_view notation) {
    std::vector<std::string> keys;
    std::size_t i = 0;
    while (i < notation.size()) {
        if (notation[i] == ' ' || notation[i] == '\t' || notation[i] == '\n') {
            ++i;
            continue;
        }
        std::size_t end = notation.find_first_of(" \t\n", i);
        if (end == std::string_view::npos) end = notation.size();
        parse_token(notation.substr(i, end - i), keys);
        i = end;
    }
    return keys;
}

std::string key_bytes(std::string_view notation) {
    std::string bytes;
    for (const auto& k : parse_keys(notation)) bytes += k;
    return bytes;
}

}  // namespace wenx::e2e
