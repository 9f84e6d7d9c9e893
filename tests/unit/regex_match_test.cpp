// The matcher on single lines: where a pattern matches, what its groups
// hold, in both syntaxes, and that no pattern takes more than a bounded
// number of steps.
#include "search/regex_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/message.h"
#include "search/regex_compile.h"
#include "store/build.h"
#include "store/point.h"
#include "support/regex_fixture.h"

namespace wenx {
namespace {

class RegexMatch : public test::RegexBuffer {
  protected:
    // Compiles the pattern and matches it on a one-line buffer holding text
    // (in copy mode) from index in the direction.  The result: "no match",
    // or "start-end" followed by the groups.
    std::string run(const char* pattern, int regexp, int fold, const std::string& text,
                    int index = 0, int direction = 1) {
        case_ignore_search = fold;
        compile_pattern(pattern, regexp, compiled_pattern, alternatives_table);
        make({text});
        search_direction = direction;
        if (!match_in_line(line(0), index, compiled_pattern, alternatives_table, 0))
            return "no match";
        std::string out = std::to_string(match_start_index) + "-" + std::to_string(match_end_index);
        std::string groups = test::groups_text(match_line_copy);
        return groups.empty() ? out : out + " " + groups;
    }
};

struct MatchCase {
    const char* pattern;
    int regexp;
    int fold;
    const char* text;
    const char* result;
};

TEST_F(RegexMatch, Tables) {
    const MatchCase cases[] = {
        // Stars are longest first and back off one repetition at a time.
        {"a*", 1, 0, "xyz", "0-0 0:"},
        {"a*", 1, 0, "aab", "0-2 0:aa"},
        {"x*y", 1, 0, "xxxz", "no match"},
        {"x*y", 1, 0, "xxy", "0-3 0:xxy"},
        {"x*xy", 1, 0, "xxxy", "0-4 0:xxxy"},
        {".*b", 1, 0, "abab", "0-4 0:abab"},
        {"a.c", 1, 0, "abc", "0-3 0:abc"},
        {"a.", 1, 0, "a", "no match"},
        // Sets: the first member that matches is kept for good.
        {"\\{ab,a\\}b", 1, 0, "ab", "no match"},
        {"\\{ab,a\\}b", 1, 0, "abb", "0-3 0:abb"},
        {"\\{a,ab\\}b", 1, 0, "ab", "0-2 0:ab"},
        {"x\\{a,b\\}y", 1, 0, "xby", "0-3 0:xby"},
        {"\\{\\(a\\),\\(b\\)\\}", 1, 0, "b", "0-1 0:b 2:b"},
        // Back-references.
        {"\\(a*\\)b\\1", 1, 0, "bc", "0-1 0:b 1:"},
        {"\\(a*\\)b\\1", 1, 0, "aabaa", "0-5 0:aabaa 1:aa"},
        {"\\(a*\\)b\\1", 1, 0, "aaba", "1-4 0:aba 1:a"},
        {"\\(ab\\)\\1*c", 1, 0, "abababc", "0-7 0:abababc 1:ab"},
        {"\\(ab\\)\\1*b", 1, 0, "ababb", "0-5 0:ababb 1:ab"},
        {"\\(a*\\)\\1*x", 1, 0, "x", "0-1 0:x 1:"},
        // A reference inside its own group names a group not yet set.
        {"\\(a\\1\\)", 1, 0, "aa", "no match"},
        // Alternatives: at each position the first that matches wins.
        {"ab\\|a", 1, 0, "ab", "0-2 0:ab"},
        {"a\\|ab", 1, 0, "ab", "0-1 0:a"},
        {"b\\|a", 1, 0, "ab", "0-1 0:a"},
        {"a$\\|b", 1, 0, "ab", "1-2 0:b"},
        // A failed alternative or branch leaves no group behind.
        {"\\(a\\)x\\|ay", 1, 0, "ay", "0-2 0:ay"},
        {"\\(x*\\)\\(y\\)z\\|x", 1, 0, "xyq", "0-1 0:x"},
        {"\\{\\(a\\)b,a\\}", 1, 0, "ac", "0-1 0:a"},
        {"a*\\(b\\)c\\|a", 1, 0, "abd", "0-1 0:a"},
        // Anchors and words.
        {"^a", 1, 0, "ba", "no match"},
        {"^a", 1, 0, "ab", "0-1 0:a"},
        {"a$", 1, 0, "aba", "2-3 0:a"},
        {"^$", 1, 0, "", "0-0 0:"},
        {"$", 1, 0, "abc", "3-3 0:"},
        {"a^b", 1, 0, "xa^b", "1-4 0:a^b"},
        {"\\<b", 1, 0, "ab b", "3-4 0:b"},
        {"a\\>", 1, 0, "ab a", "3-4 0:a"},
        {"\\<ab\\>", 1, 0, "abc ab", "4-6 0:ab"},
        {"\\>", 1, 0, "ab", "2-2 0:"},
        {"\\<", 1, 0, " ", "no match"},
        // Classes; neither kind ever matches the end of the line.
        {"[0-9][0-9]*", 1, 0, "ab123c", "2-5 0:123"},
        {"[^a-z]", 1, 0, "abC", "2-3 0:C"},
        {"x[^a]", 1, 0, "x", "no match"},
        {"x[^a]*", 1, 0, "xbc", "0-3 0:xbc"},
        {"[\\]]", 1, 0, "a]", "1-2 0:]"},
        // Folding: literal strings only, never classes or back-references.
        {"ABC", 1, 1, "xabc", "1-4 0:abc"},
        {"abc", 0, 1, "xABC", "1-4"},
        {"xA*", 1, 1, "xaAab", "0-4 0:xaAa"},
        {"[A]", 1, 1, "a", "no match"},
        {"\\(a\\)\\1", 1, 1, "aA", "no match"},
        {"\\(a\\)\\1", 1, 1, "Aa", "no match"},
        {"\\(a\\)\\1", 1, 1, "AA", "0-2 0:AA 1:A"},
        {"ABC", 1, 0, "abc", "no match"},
        // Plain syntax.
        {"a.b", 0, 0, "axb a.b", "4-7"},
        {"[x]", 0, 0, "a[x]", "1-4"},
        {"a*", 0, 0, "aa*", "1-3"},
        {"^a", 0, 0, "ab", "0-1"},
        {"b$", 0, 0, "bab", "2-3"},
        {"\\(a\\)b", 0, 0, "xab", "1-3 0:a"},
        // The group 0 of a later alternative is never closed, so never set.
        {"x\\|y", 0, 0, "y", "0-1"},
        {"x\\|\\(y\\)", 0, 0, "y", "0-1 1:y"},
        {"\\(a\\|b\\)", 0, 0, "b", "0-1 0:b"},
        {"", 0, 0, "abc", "0-0"},
        {"ab", 0, 0, "aab", "1-3"},
        {"ab", 0, 0, "aaa", "no match"},
        // Bytes above 0x7F.
        {"\xE9", 1, 0, "caf\xE9", "3-4 0:\xE9"},
        {"\xE9*x", 1, 0, "\xE9\xE9x", "0-3 0:\xE9\xE9x"},
        {".\xE9", 1, 0, "a\xE9", "0-2 0:a\xE9"},
        {"[^a]", 1, 0, "a\xE9", "1-2 0:\xE9"},
        {"[^a]*", 1, 0, "\xFF\x80z", "0-3 0:\xFF\x80z"},
        {"[\xE9]", 1, 0, "\xE9", "no match"},
        {"[a-\xFF]", 1, 0, "\xE9z", "1-2 0:z"},
        {"\\(\xE9\\)\\1", 1, 0, "\xE9\xE9", "0-2 0:\xE9\xE9 1:\xE9"},
        {"\xE9", 0, 1, "\xE9", "0-1"},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(run(c.pattern, c.regexp, c.fold, c.text), c.result)
            << "pattern '" << c.pattern << "' regexp " << c.regexp << " fold " << c.fold
            << " text '" << c.text << "'";
}

TEST_F(RegexMatch, FoldingOfEightBitLettersFollowsTheBuild) {
    // Code page 437: 0x84 is a umlaut, 0x8E its capital.
    EXPECT_EQ(run("\x84", 0, 1, "\x8E"), pc_build ? "0-1" : "no match");
    EXPECT_EQ(run("\x8E", 1, 1, "x\x84"), pc_build ? "1-2 0:\x84" : "no match");
    EXPECT_EQ(run("\x8E*x", 1, 1, "\x84\x84x"), pc_build ? "0-3 0:\x84\x84x" : "2-3 0:x");
    EXPECT_EQ(run("\x8E", 1, 0, "\x84"), "no match");
}

TEST_F(RegexMatch, PositionsAndDirections) {
    struct Case {
        const char* pattern;
        int regexp;
        const char* text;
        int index;
        int direction;
        const char* result;
    };
    const Case cases[] = {
        {"a", 1, "aXa", 0, 1, "0-1 0:a"},
        {"a", 1, "aXa", 1, 1, "2-3 0:a"},
        {"a", 1, "aXa", -1, -1, "2-3 0:a"},
        {"a", 1, "aXa", 1, -1, "0-1 0:a"},
        {"a", 0, "aXa", -1, -1, "2-3"},
        {"a", 0, "aXa", 1, -1, "0-1"},
        {"a", 0, "Xa", 0, -1, "no match"},
        {"x*", 1, "ab", -1, -1, "2-2 0:"},
        {"ab", 0, "abab", 3, -1, "2-4"},
        // The end of the line is a position; an index past it is the end.
        {"$", 1, "ab", 2, 1, "2-2 0:"},
        {"$", 1, "ab", 40, 1, "2-2 0:"},
        {"a", 1, "ab", 40, -1, "0-1 0:a"},
        {"b", 0, "ab", 2, 1, "no match"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.pattern, c.regexp, 0, c.text, c.index, c.direction), c.result)
            << "pattern '" << c.pattern << "' text '" << c.text << "' from " << c.index
            << " direction " << c.direction;
}

TEST_F(RegexMatch, ABackReferenceToAGroupNotSetSaysSo) {
    EXPECT_EQ(run("\\(a\\)\\2", 1, 0, "aa"), "no match");
    EXPECT_STREQ(message_buffer, "\\2 was not specified.");
    // The search goes on: a later alternative can still match.
    message_buffer[0] = '\0';
    EXPECT_EQ(run("\\(a\\)\\2\\|a", 1, 0, "xa"), "1-2 0:a");
    EXPECT_STREQ(message_buffer, "\\2 was not specified.");
    message_buffer[0] = '\0';
    EXPECT_EQ(run("\\(a\\)\\3*", 1, 0, "a"), "no match");
    EXPECT_STREQ(message_buffer, "\\3 was not specified.");
}

TEST_F(RegexMatch, CorruptCodeComplains) {
    make({"abc"});
    const unsigned char code[] = {99, re::END};
    const unsigned char* table[] = {code, nullptr};
    std::string result = test::complaint_of([&] { match_in_line(line(0), 0, code, table, 0); });
    EXPECT_EQ(result, "RE error match (99).");
}

TEST_F(RegexMatch, ClassTest) {
    unsigned char bitmap[16] = {};
    bitmap['a' >> 3] |= 1 << ('a' & 7);
    EXPECT_EQ(class_test(bitmap, 'a', 1), 1);
    EXPECT_EQ(class_test(bitmap, 'a', 0), 0);
    EXPECT_EQ(class_test(bitmap, 'b', 1), 0);
    EXPECT_EQ(class_test(bitmap, 'b', 0), 1);
    EXPECT_EQ(class_test(bitmap, 0, 1), 0);
    EXPECT_EQ(class_test(bitmap, 0, 0), 0);
    // 'a' + 128 must not be read as 'a', nor outside the bitmap.
    EXPECT_EQ(class_test(bitmap, 'a' + 128, 1), 0);
    EXPECT_EQ(class_test(bitmap, 'a' + 128, 0), 1);
}

TEST_F(RegexMatch, RepeatedStarsTakeBoundedSteps) {
    const std::string as(500, 'a');
    struct Case {
        std::string pattern;
        std::string text;
        std::string result;
        std::uint64_t bound;
    };
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += "a*";
    std::string dots;
    for (int i = 0; i < 20; ++i) dots += ".*";
    // Without the memo each of these takes more steps than atoms in the
    // universe; with it, a few per (star, position, back-off).
    const Case cases[] = {
        {twelve + "b", as, "no match", 12ull * 501 * 501 * 3},
        {twelve + "b", as + "b", "0-501 0:" + as + "b", 12ull * 502 * 502 * 3},
        {dots + "x", std::string(511, 'y'), "no match", 20ull * 512 * 512 * 3},
        {"\\{" + twelve + "b,a\\}", as, "0-1 0:a", 12ull * 501 * 501 * 3},
    };
    for (const Case& c : cases) {
        std::uint64_t before = match_steps;
        EXPECT_EQ(run(c.pattern.c_str(), 1, 0, c.text), c.result) << c.pattern;
        EXPECT_LE(match_steps - before, c.bound) << c.pattern;
    }
}

TEST_F(RegexMatch, BackReferencePatternsRunUnderAStepBudget) {
    // A back-reference after the stars: nothing can be remembered, and the
    // budget stops the line.
    std::string pattern = "\\(a\\)";
    for (int i = 0; i < 12; ++i) pattern += "a*";
    pattern += "c\\1";
    std::uint64_t before = match_steps;
    EXPECT_EQ(test::complaint_of([&] { run(pattern.c_str(), 1, 0, std::string(500, 'a')); }),
              "Search string too long/complex.");
    EXPECT_LE(match_steps - before, static_cast<std::uint64_t>(match_step_budget) + (1u << 17));

    // Stars before the back-reference only: the ones after it still use the
    // memo, and an ordinary back-reference pattern stays well inside.
    pattern = "\\(a*\\)b\\1";
    for (int i = 0; i < 12; ++i) pattern += "a*";
    pattern += "c";
    before = match_steps;
    EXPECT_EQ(run(pattern.c_str(), 1, 0, std::string(250, 'a') + "b" + std::string(250, 'a')),
              "no match");
    EXPECT_LE(match_steps - before, static_cast<std::uint64_t>(match_step_budget));
}

}  // namespace
}  // namespace wenx
