// Character classes of every mode, and case mapping.
#include <gtest/gtest.h>

#include <string>

#include "edit/char_class.h"
#include "store/buffer.h"
#include "store/build.h"

namespace wenx {
namespace {

// Checks the character class table, which has a row for each major mode, and the case routines and
// case-blind comparisons that go with it. is_word_char takes its row from current_buffer, so the
// fixture puts a buffer of its own there and restores the old pointer afterwards. Sweeps over all
// 7-bit codes pin the general rules, and short tables pin the characters in which modes differ.
// Bytes from 0x80 up behave differently when pc_build is set, so that test has a branch for each
// build.
class CharClasses : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = current_buffer;
        current_buffer = &buffer_;
    }
    void TearDown() override { current_buffer = saved_; }
    // The mode set here stays in buffer_ after the call, so a later check that depends on the mode
    // must set it again.
    bool word_in(int mode, int c) {
        buffer_.major_mode = mode;
        return is_word_char(c) != 0;
    }

    // This buffer dies with the fixture, so current_buffer must be pointed elsewhere before then.
    Buffer buffer_;
    Buffer* saved_ = nullptr;
};

TEST_F(CharClasses, FundamentalRow) {
    for (int c = 0; c < 128; ++c) {
        unsigned char bits = char_class(mode_fundamental, c);
        bool control = c < 0x20 || c == 0x7F;
        EXPECT_EQ((bits & class_control) != 0, control) << c;
        EXPECT_EQ((bits & class_digit) != 0, c >= '0' && c <= '9') << c;
        EXPECT_EQ((bits & class_upper) != 0, c >= 'A' && c <= 'Z') << c;
        EXPECT_EQ((bits & class_lower) != 0, c >= 'a' && c <= 'z') << c;
        bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        EXPECT_EQ((bits & class_word) != 0, alnum) << c;
        // Punctuation is whatever is left over, which makes the space (0x20) punctuation too.
        EXPECT_EQ((bits & class_punctuation) != 0, !control && !alnum) << c;
    }
    for (char c : std::string("([{")) EXPECT_TRUE(char_class(mode_fundamental, c) & class_open);
    for (char c : std::string(")]}")) EXPECT_TRUE(char_class(mode_fundamental, c) & class_close);
}

TEST_F(CharClasses, RowsDifferOnlyInWordConstituents) {
    for (int mode = 1; mode < 4; ++mode)
        for (int c = 0; c < 128; ++c) {
            // The punctuation bit is left out as well as the word bit, because a character that
            // becomes a word constituent may lose it: in Lisp '/' has the word bit alone.
            unsigned char mask = class_upper | class_lower | class_digit | class_control |
                                 class_open | class_close;
            EXPECT_EQ(char_class(mode, c) & mask, char_class(mode_fundamental, c) & mask)
                << "mode " << mode << " code " << c;
        }
}

struct WordCase {
    int c;
    bool fundamental, text, c_mode, lisp;
};

TEST_F(CharClasses, WordCharactersPerMode) {
    const WordCase cases[] = {
        {'_', false, false, true, true},  {'\'', false, true, false, false},
        {'-', false, false, false, true}, {'$', false, false, true, true},
        {'7', true, true, true, true},    {'a', true, true, true, true},
        {'/', false, false, false, true}, {'{', false, false, false, true},
        {'.', false, false, false, false}, {0x7F, false, false, false, true},
        {' ', false, false, false, false},
    };
    for (const WordCase& w : cases) {
        EXPECT_EQ(word_in(mode_fundamental, w.c), w.fundamental) << w.c;
        EXPECT_EQ(word_in(mode_text, w.c), w.text) << w.c;
        EXPECT_EQ(word_in(mode_c, w.c), w.c_mode) << w.c;
        EXPECT_EQ(word_in(mode_lisp, w.c), w.lisp) << w.c;
    }
    // DEL in Lisp is both control and word; the slash is word alone.
    EXPECT_EQ(char_class(mode_lisp, 0x7F), class_control | class_word);
    EXPECT_EQ(char_class(mode_lisp, '/'), class_word);
    // Unlike the slash, the brace keeps its punctuation and open bits and gains the word bit.
    EXPECT_EQ(char_class(mode_lisp, '{'), class_punctuation | class_open | class_word);
}

TEST_F(CharClasses, CaseRoutinesUseTheSyntaxRow) {
    struct CaseChange {
        char in;
        char up;
        int up_result;
        char down;
        int down_result;
    };
    // The result says whether the character changed: 'a' raised gives 'A' and 1, while 'a' lowered
    // stays and gives 0.
    const CaseChange cases[] = {
        {'a', 'A', 1, 'a', 0}, {'A', 'A', 0, 'a', 1}, {'1', '1', 0, '1', 0},
        {'-', '-', 0, '-', 0}, {'Z', 'Z', 0, 'z', 1}, {'z', 'Z', 1, 'z', 0},
    };
    for (const CaseChange& c : cases) {
        char up = c.in;
        EXPECT_EQ(upcase_char_at(&up), c.up_result) << c.in;
        EXPECT_EQ(up, c.up);
        char down = c.in;
        EXPECT_EQ(downcase_char_at(&down), c.down_result) << c.in;
        EXPECT_EQ(down, c.down);
    }
}

TEST_F(CharClasses, UpperCaseMapFoldsOnlyLowerCase) {
    for (int c = 0; c < char_table_size; ++c) {
        if (c >= 'a' && c <= 'z') {
            // The two cases lie 0x20 apart: 'a' is 0x61 and 'A' is 0x41. In a PC build three
            // further bytes fold, and the branch below leaves them out.
            EXPECT_EQ(upper_case_map[c], c - 0x20);
        } else if (!pc_build || (c != 0x81 && c != 0x84 && c != 0x94)) {
            EXPECT_EQ(upper_case_map[c], c) << c;
        }
    }
}

TEST_F(CharClasses, EightBitBytes) {
    if constexpr (pc_build) {
        char c = static_cast<char>(0x84);
        EXPECT_EQ(upcase_char_at(&c), 1);
        // Plain char may be signed, in which case 0x8E would read as -114; the cast compares the
        // byte itself.
        EXPECT_EQ(static_cast<unsigned char>(c), 0x8E);
        c = static_cast<char>(0x9A);
        EXPECT_EQ(downcase_char_at(&c), 1);
        EXPECT_EQ(static_cast<unsigned char>(c), 0x81);
        c = static_cast<char>(0x82);
        EXPECT_EQ(upcase_char_at(&c), 0);
        EXPECT_EQ(char_class(mode_fundamental, 0x82), 0);
        EXPECT_EQ(fold_upper(0x94), 0x99);
        // The C row has no 8-bit letters; the case routines still change them.
        EXPECT_FALSE(word_in(mode_c, 0x84));
        EXPECT_TRUE(word_in(mode_text, 0x84));
        // The check just above left the buffer in text mode.
        buffer_.major_mode = mode_c;
        c = static_cast<char>(0x84);
        EXPECT_EQ(upcase_char_at(&c), 1);
    } else {
        // Bytes of 0x80 and above may be UTF-8 text: never changed, and folded
        // to themselves, although their class is that of their low 7 bits.
        for (int b = 0x80; b < 0x100; ++b) {
            char c = static_cast<char>(b);
            EXPECT_EQ(upcase_char_at(&c), 0);
            EXPECT_EQ(downcase_char_at(&c), 0);
            EXPECT_EQ(static_cast<unsigned char>(c), b);
            EXPECT_EQ(fold_upper(b), b);
        }
        // 0xE1 without its top bit is 0x61, the letter 'a', so the two share a class even though
        // the case routines leave 0xE1 alone.
        EXPECT_EQ(char_class(mode_fundamental, 0xE1), char_class(mode_fundamental, 0x61));
    }
}

TEST(CaseFold, Comparisons) {
    EXPECT_EQ(casefold_compare("Main", "MAIN"), 0);
    EXPECT_LT(casefold_compare("a", "b"), 0);
    // A null on either side gives 1, so with nulls the sign says nothing about order.
    EXPECT_EQ(casefold_compare(nullptr, "x"), 1);
    EXPECT_EQ(casefold_compare("x", nullptr), 1);
    // The difference is of the characters as they stand.
    EXPECT_EQ(casefold_compare("ab", "AC"), 'b' - 'C');
    // The first five letters agree without regard to case; the sixth, 'e' against 'I', does not.
    EXPECT_EQ(casefold_ncompare("DeFiNe", "definitely", 5), 0);
    EXPECT_NE(casefold_ncompare("define", "DEFINITELY", 6), 0);
    // The comparison ends with the strings when the count goes beyond them, and a count of 0 makes
    // any two equal.
    EXPECT_EQ(casefold_ncompare("ab", "AB", 10), 0);
    EXPECT_EQ(casefold_ncompare("abc", "xyz", 0), 0);
}

}  // namespace
}  // namespace wenx
