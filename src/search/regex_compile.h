// The pattern compiler: a pattern in either syntax becomes a byte code in a
// 256-byte code buffer and a table of alternative starts ended by a null entry.
//
// This compiler alone writes pattern code, and it keeps these invariants:
// - nothing is ever written past the 256 bytes of the code buffer nor past
//   the 17 entries of the alternatives table;
// - group numbers in the code are 0 to 9, back-reference numbers 1 to 9;
// - a starred opcode is always its item's opcode plus one and exists only for
//   ANY, STRING, STRING_FOLD, CLASS, NOT_CLASS and BACKREF;
// - a class bitmap describes codes 0 to 127 only: a code of 128 or above is
//   never a member, so CLASS never matches it and NOT_CLASS always does;
// - every alternative, and every member of a '\{ \}' set, ends with END;
// - after a failed compilation the table's first entry is null, so stale
//   code left behind matches nothing.
// Compilation complains (code 2) on every error; it allocates nothing.
#pragma once

namespace wenx {

// The item opcodes.  Opcodes are even; the starred form (zero or more
// repetitions, longest first) is the opcode plus one.
namespace re {
enum Opcode : unsigned char {
    BEGIN_LINE = 2,
    END_LINE = 4,
    BEGIN_WORD = 6,
    END_WORD = 8,
    OPEN = 10,         // group number
    CLOSE = 12,        // group number
    SET = 14,          // member count, then members: length byte L, code, END
    ANY = 16,          // starred: 17
    STRING = 18,       // count n, n characters; starred 19: one character
    STRING_FOLD = 20,  // as STRING, compared through upper_case_map; starred 21
    CLASS = 22,        // 16-byte bitmap; starred 23
    NOT_CLASS = 24,    // 16-byte bitmap; starred 25
    BACKREF = 26,      // group number; starred 27
    END = 28,
};
}  // namespace re

inline constexpr int pattern_code_size = 256;
inline constexpr int max_alternatives = 16;
// The table holds the starts of at most 16 alternatives and a null end.
inline constexpr int alternatives_table_size = max_alternatives + 1;
// Groups per alternative, group 0 included.
inline constexpr int max_groups = 10;
inline constexpr int class_bitmap_size = 16;

using AlternativesTable = const unsigned char* [alternatives_table_size];

// The shared pair of the search commands, replace, incremental search and
// the anchored tests.
extern unsigned char compiled_pattern[pattern_code_size];
extern AlternativesTable alternatives_table;

// The number of groups opened in the last alternative compiled (group 0
// included in regular-expression syntax).  The replacement builder reads it.
extern int group_count;

// The variable `case-ignore-search`: literal strings compile into folding
// items.  Read when a pattern is compiled, never while it runs.
extern int case_ignore_search;

// Compiles the NUL-terminated pattern: regexp non-zero selects
// regular-expression syntax, 0 plain syntax (where '.', '[' and '*' are
// literal).  Fills code (256 bytes) and alternatives (17 entries: the start of
// each alternative in pattern order, then null).  Every error complains with
// the compiler's message; the caller's command ends.
void compile_pattern(const char* pattern, int regexp, unsigned char* code,
                     const unsigned char** alternatives);

// A regular expression compiled into storage of its own, so that the search
// commands' pattern stays as it was.
struct OwnPattern {
    unsigned char code[pattern_code_size];
    const unsigned char* alternatives[alternatives_table_size];
    explicit OwnPattern(const char* pattern) { compile_pattern(pattern, 1, code, alternatives); }
};

}  // namespace wenx
