// The keyboard decoder of the PC BIOS: what a PC keyboard makes of the bytes
// a terminal sends for its keys.
//
// Invariants kept here alone:
//  - a step decides only on the bytes it is given and keeps nothing: the
//    same bytes always give the same key;
//  - a step takes at least one byte when it decides and never more than it
//    was given, so a caller's loop always moves on;
//  - while the bytes can still grow into a longer key and more may come, a
//    step takes none (every proper beginning of a key waits for the rest),
//    and a step told that nothing more comes always decides.
#include "platform/key_decoder.h"

#include <array>

#include "platform/bios.h"

namespace platform {

namespace {

// Longer escape sequences are nothing a keyboard sends: they are dropped.
constexpr int sequence_limit = 32;

// The scan code of the US keyboard's key for each ASCII character.
constexpr std::array<std::uint8_t, 128> make_ascii_scan_codes() {
    std::array<std::uint8_t, 128> t{};
    auto row = [&t](const char* plain, const char* shifted, int first) {
        for (int i = 0; plain[i]; ++i) {
            t[std::size_t(plain[i])] = std::uint8_t(first + i);
            t[std::size_t(shifted[i])] = std::uint8_t(first + i);
        }
    };
    row("1234567890-=", "!@#$%^&*()_+", 0x02);
    row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
    row("asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E);
    row("\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B);
    for (int c = 1; c <= 26; ++c) t[std::size_t(c)] = t[std::size_t('a' + c - 1)];
    t[' '] = 0x39;
    t[0x1B] = 0x01;  // Esc
    t[0x08] = 0x0E;  // Backspace
    t[0x7F] = 0x0E;  // Ctrl-Backspace
    t[0x09] = 0x0F;  // Tab
    t[0x0D] = 0x1C;  // Enter
    t[0x0A] = 0x1C;  // Ctrl-Enter
    t[0x1C] = 0x2B;  // Ctrl-backslash
    t[0x1D] = 0x1B;  // Ctrl-]
    t[0x1E] = 0x07;  // Ctrl-^
    t[0x1F] = 0x0C;  // Ctrl-_
    return t;
}
constexpr std::array<std::uint8_t, 128> ascii_scan_codes = make_ascii_scan_codes();

// PC scan codes of the keys without a character.
enum ScanCode : int {
    scan_ctrl_at = 0x03,
    scan_back_tab = 0x0F,
    scan_f1 = 0x3B,
    scan_home = 0x47,
    scan_up = 0x48,
    scan_page_up = 0x49,
    scan_left = 0x4B,
    scan_right = 0x4D,
    scan_end = 0x4F,
    scan_down = 0x50,
    scan_page_down = 0x51,
    scan_insert = 0x52,
    scan_delete = 0x53,
    scan_shift_f1 = 0x54,
    scan_ctrl_f1 = 0x5E,
    scan_alt_f1 = 0x68,
};

struct Modifiers {
    bool shift = false, alt = false, ctrl = false;
};

// xterm's modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8).
Modifiers modifiers_of(int parameter) {
    int bits = parameter > 1 ? parameter - 1 : 0;
    return {(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

int key_of_scan(int scan) { return scan << 8; }

// A cursor or editing key: with Ctrl, its Ctrl code where the PC has one;
// every other combination is the key itself.
int cursor_key(int scan, Modifiers m) {
    if (m.ctrl) {
        switch (scan) {
            case scan_left: return key_of_scan(0x73);
            case scan_right: return key_of_scan(0x74);
            case scan_end: return key_of_scan(0x75);
            case scan_page_down: return key_of_scan(0x76);
            case scan_home: return key_of_scan(0x77);
            case scan_page_up: return key_of_scan(0x84);
            default: break;
        }
    }
    return key_of_scan(scan);
}

// F1 to F10; Alt before Ctrl before Shift, as the PC decides.
int function_key(int n, Modifiers m) {
    int base = m.alt ? scan_alt_f1 : m.ctrl ? scan_ctrl_f1 : m.shift ? scan_shift_f1 : scan_f1;
    return key_of_scan(base + n - 1);
}

// The key of a final letter shared by CSI and SS3 sequences; -1 for none.
int letter_key(unsigned char final, Modifiers m) {
    switch (final) {
        case 'A': return cursor_key(scan_up, m);
        case 'B': return cursor_key(scan_down, m);
        case 'C': return cursor_key(scan_right, m);
        case 'D': return cursor_key(scan_left, m);
        case 'H': return cursor_key(scan_home, m);
        case 'F': return cursor_key(scan_end, m);
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return function_key(final - 'P' + 1, m);
        default: return -1;
    }
}

// The code-page-437 character of a Unicode character, -1 when there is none.
// Code page 437's pictures of the control codes are not typed: they would be
// control keys.
int to_cp437(char32_t u) {
    if (u < 0x80) return int(u);
    for (int c = 0x80; c < 0x100; ++c)
        if (cp437_character(static_cast<unsigned char>(c)) == u) return c;
    return -1;
}

// A character key: the character with its scan code (none above 7Fh, typed
// with Alt and the keypad on a PC); c below 0 is a character code page 437
// lacks.
int character_code_key(int c) {
    if (c < 0) return untypable_key;
    if (c == 0) return key_of_scan(scan_ctrl_at);
    if (c < 0x80) return (ascii_scan_codes[std::size_t(c)] << 8) | c;
    return c;
}

// A character typed with modifiers, in the forms a terminal reports such a
// key in (CSI 27 ; m ; code ~ and CSI code ; m u), as the PC keyboard gives
// it: with Alt, the keys of the top row (1 to 0, minus, equals) give their
// Alt codes 78h to 83h and the letters their own scan codes, with AL 0, and
// no other key gives anything; without Alt, Ctrl makes a letter (and @ [ \ ]
// ^ _) its control code, and the character is typed as it is otherwise.
int modified_character_key(int code, Modifiers m) {
    if (code <= 0 || code > 0x10FFFF) return -1;
    if (m.alt) {
        if (code >= 0x80) return -1;
        int scan = ascii_scan_codes[std::size_t(code)];
        if (scan >= 0x02 && scan <= 0x0D) return key_of_scan(scan + 0x76);
        bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
        return letter ? key_of_scan(scan) : -1;
    }
    // The control code with the scan code of the key it was typed on, as
    // the PC gives Ctrl-I (1709h) apart from Tab (0F09h).
    if (m.ctrl && ((code >= '@' && code <= '_') || (code >= 'a' && code <= 'z')))
        return (ascii_scan_codes[std::size_t(code)] << 8) | (code & 0x1F);
    return character_code_key(to_cp437(char32_t(code)));
}

int csi_key(const int* params, int count, unsigned char final) {
    Modifiers m = modifiers_of(count >= 2 ? params[1] : 1);
    if (final == 'Z') return key_of_scan(scan_back_tab);
    if (final == 'u') return modified_character_key(count >= 1 ? params[0] : 0, m);
    if (final != '~') return letter_key(final, m);
    int n = count >= 1 ? params[0] : 0;
    if (n == 27 && count >= 3) return modified_character_key(params[2], m);
    switch (n) {
        case 1:
        case 7: return cursor_key(scan_home, m);
        case 2: return cursor_key(scan_insert, m);
        case 3: return cursor_key(scan_delete, m);
        case 4:
        case 8: return cursor_key(scan_end, m);
        case 5: return cursor_key(scan_page_up, m);
        case 6: return cursor_key(scan_page_down, m);
        default: break;
    }
    if (n >= 11 && n <= 15) return function_key(n - 10, m);
    if (n >= 17 && n <= 21) return function_key(n - 11, m);
    return -1;  // F11, F12 and the rest: no key of the PC keyboard
}

DecodedKey character_key(int taken, int c) {
    return {taken, character_code_key(c)};
}

constexpr DecodedKey escape_key{1, (0x01 << 8) | 0x1B};
constexpr DecodedKey undecided{};

DecodedKey decode_escape(const unsigned char* b, int n, bool final) {
    if (n < 2) return final ? escape_key : undecided;
    if (b[1] == 'O') {
        if (n < 3) return final ? escape_key : undecided;
        return {3, letter_key(b[2], Modifiers{})};
    }
    if (b[1] != '[') return escape_key;
    if (n < 3) return final ? escape_key : undecided;
    if (b[2] == '[') {  // the Linux console's F1 to F5
        if (n < 4) return final ? escape_key : undecided;
        bool f = b[3] >= 'A' && b[3] <= 'E';
        return {4, f ? function_key(b[3] - 'A' + 1, Modifiers{}) : -1};
    }
    int params[4] = {};
    int count = 0;
    bool odd = false;  // private parameters or intermediates: no key
    for (int i = 2; i < n; ++i) {
        if (i >= sequence_limit) return {i, -1};
        unsigned char x = b[i];
        if (x >= '0' && x <= '9') {
            if (count == 0) count = 1;
            int& p = params[count <= 4 ? count - 1 : 3];
            if (p < 10000) p = p * 10 + (x - '0');
        } else if (x == ';') {
            count = (count == 0 ? 1 : count) + 1;
        } else if ((x >= 0x3A && x <= 0x3F) || (x >= 0x20 && x <= 0x2F)) {
            odd = true;
        } else if (x >= 0x40 && x <= 0x7E) {
            return {i + 1, odd ? -1 : csi_key(params, count, x)};
        } else {
            return escape_key;  // no sequence after all: the bytes are keys
        }
    }
    return final ? escape_key : undecided;
}

DecodedKey decode_utf8(const unsigned char* b, int n, bool final) {
    unsigned lead = b[0];
    int more;
    char32_t u;
    unsigned lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        u = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        u = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;  // no overlong forms
        if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        u = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return character_key(1, to_cp437(lead));  // no UTF-8: a Latin-1 byte
    }
    for (int k = 1; k <= more; ++k) {
        if (k >= n) return final ? character_key(1, to_cp437(lead)) : undecided;
        unsigned x = b[k];
        if (x < (k == 1 ? lo : 0x80u) || x > (k == 1 ? hi : 0xBFu))
            return character_key(1, to_cp437(lead));
        u = (u << 6) | (x & 0x3F);
    }
    return character_key(more + 1, to_cp437(u));
}

}  // namespace

DecodedKey decode_key(const unsigned char* b, int n, bool final) {
    unsigned c = b[0];
    if (c == 0x1B) return decode_escape(b, n, final);
    if (c < 0x80) return character_key(1, int(c));
    return decode_utf8(b, n, final);
}

std::vector<std::uint16_t> bios_decode_keys(const std::string& bytes) {
    std::vector<std::uint16_t> keys;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    int n = int(bytes.size());
    int at = 0;
    while (at < n) {
        DecodedKey d = decode_key(b + at, n - at, false);
        if (d.taken == 0) d = decode_key(b + at, n - at, true);
        at += d.taken;
        if (d.key >= 0) keys.push_back(std::uint16_t(d.key));
    }
    return keys;
}

}  // namespace platform
