// The character-class rows and the upper-case map, and the comparisons of
// texts folded through it.  These tables alone say what a character is;
// nothing changes them at run time.
#include "edit/char_class.h"

#include <array>

#include "store/buffer.h"

namespace wenx {

int syntax_mode = mode_fundamental;

namespace {

using Row = CharTable;

// The other three rows start as copies of this one, so a bit changed here reaches them too. Codes
// of 128 and above stay 0, apart from the PC umlauts set below.
constexpr Row fundamental_row() {
    Row row{};
    for (int c = 0; c < 128; ++c) {
        unsigned char bits = 0;
        if (c < 0x20 || c == 0x7F) bits = class_control;
        else if (c >= '0' && c <= '9') bits = class_digit | class_word;
        else if (c >= 'A' && c <= 'Z') bits = class_upper | class_word;
        else if (c >= 'a' && c <= 'z') bits = class_lower | class_word;
        else bits = class_punctuation;
        // The bracket bits join the punctuation bit already chosen: '(' ends as 0x08 | 0x40 =
        // 0x48.
        if (c == '(' || c == '[' || c == '{') bits |= class_open;
        if (c == ')' || c == ']' || c == '}') bits |= class_close;
        row[c] = bits;
    }
    if constexpr (pc_build) {
        // The code-page-437 umlauts are letters in Fundamental and Text.
        for (int c : {0x81, 0x84, 0x94}) row[c] = class_lower | class_word;
        for (int c : {0x8E, 0x99, 0x9A}) row[c] = class_upper | class_word;
    }
    return row;
}

constexpr Row text_row() {
    Row row = fundamental_row();
    // The apostrophe stays punctuation as well, so "don't" is one word in Text but two in
    // Fundamental.
    row['\''] |= class_word;
    return row;
}

constexpr Row c_row() {
    Row row = fundamental_row();
    row['$'] |= class_word;
    row['_'] |= class_word;
    // Clears the umlaut bits copied from the Fundamental row, so in C they are neither letters nor
    // word characters.
    if constexpr (pc_build)
        for (int c = 0x80; c < 0x100; ++c) row[c] = 0;
    return row;
}

constexpr Row lisp_row() {
    Row row = fundamental_row();
    // The braces keep their bracket bits: '{' becomes 0x08 | 0x40 | 0x20 = 0x68. In a Lisp buffer
    // sexp_step therefore takes a brace as part of a word unless it moves over lists only.
    for (char c : {'!', '$', '%', '&', '*', '+', '-', ':', '<', '=', '>', '?', '@', '^', '_', '{',
                   '|', '}', '~'})
        row[static_cast<unsigned char>(c)] |= class_word;
    row[0x7F] |= class_word;   // DEL stays control as well
    row['/'] = class_word;     // the slash is a word constituent and nothing else
    if constexpr (pc_build)
        for (int c = 0x80; c < 0x100; ++c) row[c] = 0;
    return row;
}

constexpr CharTable upper_map() {
    CharTable map{};
    // Starts from identity, so a code without an upper-case partner folds to itself.
    for (int c = 0; c < char_table_size; ++c) map[c] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c) map[c] = static_cast<unsigned char>(c - 0x20);
    if constexpr (pc_build) {
        map[0x81] = 0x9A;
        map[0x84] = 0x8E;
        map[0x94] = 0x99;
    }
    return map;
}

// The lower-case partner of a PC upper-case umlaut (upper_case_map gives the
// other direction).
constexpr unsigned char pc_lower_of(unsigned char c) {
    switch (c) {
        case 0x9A: return 0x81;
        case 0x8E: return 0x84;
        case 0x99: return 0x94;
        default: return c;
    }
}

}  // namespace

// The order must follow the MajorMode values, because char_class uses the mode as the row index.
constexpr std::array<CharTable, 4> char_class_table = {fundamental_row(), text_row(), c_row(),
                                                       lisp_row()};
constexpr CharTable upper_case_map = upper_map();

int is_word_char(int c) {
    // Before any buffer is current, the Fundamental row answers.
    int mode = current_buffer ? current_buffer->major_mode : mode_fundamental;
    return char_class(mode, c) & class_word;
}

int upcase_char_at(char* p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Must precede the class test, which sees only the low seven bits here: 0xE1 would pass as
    // 0x61, 'a'.
    if (!pc_build && c >= 0x80) return 0;
    if (!(syntax_class(c) & class_lower)) return 0;
    *p = static_cast<char>(c < 0x80 ? c - 0x20 : upper_case_map[c]);
    return 1;
}

int downcase_char_at(char* p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!pc_build && c >= 0x80) return 0;
    if (!(syntax_class(c) & class_upper)) return 0;
    *p = static_cast<char>(c < 0x80 ? c + 0x20 : pc_lower_of(c));
    return 1;
}

// The sign follows the raw codes, not the folded ones: "a" against "B" gives 97 - 66 = 31. Two
// nulls also count as unequal.
int casefold_compare(const char* a, const char* b) {
    if (!a || !b) return 1;
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (fold_upper(ca) != fold_upper(cb)) return ca - cb;
        // One test serves both texts: the folds are equal here, and only 0 folds to 0.
        if (ca == 0) return 0;
    }
}

int casefold_ncompare(const char* a, const char* b, int n) {
    // Tested before the null check, so a null text with a zero count compares equal.
    if (n <= 0) return 0;
    if (!a || !b) return 1;
    for (int i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (fold_upper(ca) != fold_upper(cb)) return ca - cb;
        // Ends at a shared terminator, so n may exceed the length of the texts.
        if (ca == 0) return 0;
    }
    return 0;
}

}  // namespace wenx
