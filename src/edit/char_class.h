// Character classes and case mapping.
//
// Every decision of the editor about what a character is (a letter of which
// case, a digit, a word constituent, a control character that takes two screen
// columns, an opening or closing bracket) is taken from char_class_table, one
// row per major mode; all case-insensitive comparisons fold through
// upper_case_map.  Both tables are constant.
#pragma once

#include <array>

#include "store/build.h"

namespace wenx {

enum CharClass : unsigned char {
    class_upper = 0x01,
    class_lower = 0x02,
    class_digit = 0x04,
    class_punctuation = 0x08,
    class_control = 0x10,
    class_word = 0x20,
    class_open = 0x40,
    class_close = 0x80,
};

enum MajorMode : int { mode_fundamental = 0, mode_text = 1, mode_c = 2, mode_lisp = 3 };

using CharTable = std::array<unsigned char, char_table_size>;
extern const std::array<CharTable, 4> char_class_table;
extern const CharTable upper_case_map;

// The major mode whose row answers letter, digit and word questions: always
// Fundamental except while abbreviation expansion, s-expression word motion
// and Lisp indentation run (each saves it, sets it and puts it back).
extern int syntax_mode;

// The class byte of a character in a row.  The termcap programs look at the
// low seven bits of the code; wenx-pc at the whole byte.
inline unsigned char char_class(int mode, int c) {
    return char_class_table[mode & 3][char_table_index(c)];
}
// The class in the syntax_mode row (letters, digits, words).
inline unsigned char syntax_class(int c) { return char_class(syntax_mode, c); }
// Whether a text's character is a word character of syntax_mode.
inline bool syntax_word_char(char c) { return (syntax_class(static_cast<unsigned char>(c)) & class_word) != 0; }
// The class in the Fundamental row: screen width, control characters and
// brackets, on which all rows agree.
inline unsigned char screen_class(int c) { return char_class(mode_fundamental, c); }

// A code folded to upper case.  In the termcap programs a code of 128 or more
// maps to itself.
inline unsigned char fold_upper(int c) {
    c &= 0xFF;
    if (!pc_build && c >= 0x80) return static_cast<unsigned char>(c);
    return upper_case_map[c];
}

// Non-zero (0x20) when the code is a word constituent in the current buffer's
// major mode; ignores syntax_mode.
int is_word_char(int c);
// Change the character at p to upper (lower) case when the syntax_mode row
// says it is a lower (upper) case letter; 1 when changed.  In the termcap
// programs a byte of 0x80 or above is never changed: it may be UTF-8 text.
int upcase_char_at(char* p);
int downcase_char_at(char* p);

// 0 when the two texts are equal folded through upper_case_map, else the
// difference of the first unequal characters as they stand; null gives 1.
int casefold_compare(const char* a, const char* b);
// casefold_compare over at most n characters; n = 0 gives 0.
int casefold_ncompare(const char* a, const char* b, int n);

}  // namespace wenx
