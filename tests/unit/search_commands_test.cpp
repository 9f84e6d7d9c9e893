// The search commands: both directions in both syntaxes, the default answer
// and the "-nd" forms, the two complaints with and without wrap-search, the
// mark pushed for a long jump, and what every way out leaves behind.
#include "search/search_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "support/search_fixture.h"

namespace wenx {
namespace {

class SearchCommands : public test::SearchTest {};

struct SearchCase {
    const char* before;
    const char* command;
    const char* answer;
    int regexp;
    const char* after;
};

TEST_F(SearchCommands, FindsAndMovesThePoint) {
    const SearchCase cases[] = {
        {"|abcb", "search-forward", "b", 0, "ab|cb"},
        {"abcb|", "search-reverse", "b", 0, "abc|b"},
        {"ab|cb", "search-forward", "b", 0, "abcb|"},
        {"a|bc\nxbc", "search-forward", "bc", 0, "abc|\nxbc"},
        {"abc\nx|bc", "search-reverse", "bc", 0, "a|bc\nxbc"},
        // The end of a line starts a forward search on the next line.
        {"ab|\nab", "search-forward", "ab", 0, "ab\nab|"},
        // Plain syntax: '.', '[' and '*' are literal; '^' and '$' anchor.
        {"|abc a.c", "search-forward", "a.c", 0, "abc a.c|"},
        {"|xa*b ab", "search-forward", "a*b", 0, "xa*b| ab"},
        {"|ba\nab", "search-forward", "^a", 0, "ba\na|b"},
        {"|ab\nba", "search-forward", "a$", 0, "ab\nba|"},
        // Regular-expression syntax.
        {"|abc a.c", "search-forward", "a.c", 1, "abc| a.c"},
        {"|xy xxxy", "search-forward", "x\\{x,y\\}y", 1, "xy xxxy|"},
        // Backward, the match nearest before the point wins, not the longest.
        {"xx|y", "search-reverse", "x*y", 1, "x|xy"},
        // Folding is decided by case-ignore-search alone (off here).
        {"|ABC abc", "search-forward", "abc", 0, "ABC abc|"},
    };
    for (const SearchCase& c : cases) {
        set_text(c.before);
        match_regular_expressions = c.regexp;
        EXPECT_EQ(command(c.command, std::string(c.answer) + "\r"), 0) << c.before;
        EXPECT_EQ(text(), c.after) << c.before << " " << c.command << " " << c.answer;
        EXPECT_EQ(search_interactive, 0);
    }
}

TEST_F(SearchCommands, FoldsWithCaseIgnoreSearch) {
    set_text("|xABC");
    case_ignore_search = 1;
    EXPECT_EQ(command("search-forward", "abc\r"), 0);
    EXPECT_EQ(text(), "xABC|");
}

TEST_F(SearchCommands, TheAnswerBecomesTheDefaultUnlessNd) {
    set_text("|a1 b1 a2 b2 a3");
    EXPECT_EQ(command("search-forward", "a\r"), 0);
    EXPECT_STREQ(last_search_string, "a");
    EXPECT_EQ(text(), "a|1 b1 a2 b2 a3");
    // The -nd form searches for its answer and keeps the default.
    EXPECT_EQ(command("search-forward-nd", "b\r"), 0);
    EXPECT_EQ(text(), "a1 b|1 a2 b2 a3");
    EXPECT_STREQ(last_search_string, "a");
    // An empty answer searches for the default.
    EXPECT_EQ(command("search-forward", "\r"), 0);
    EXPECT_EQ(text(), "a1 b1 a|2 b2 a3");
    EXPECT_EQ(command("search-reverse-nd", "b\r"), 0);
    EXPECT_EQ(text(), "a1 |b1 a2 b2 a3");
    EXPECT_STREQ(last_search_string, "a");
    EXPECT_EQ(command("search-reverse", "1\r"), 0);
    EXPECT_EQ(text(), "a|1 b1 a2 b2 a3");
    EXPECT_STREQ(last_search_string, "1");
}

TEST_F(SearchCommands, AnEmptyPatternMatchesWhereThePointIs) {
    // An empty answer with an empty default: the empty pattern matches at
    // the first position tried, with no message.
    set_text("a|b\ncd");
    EXPECT_EQ(command("search-forward", "\r"), 0);
    EXPECT_EQ(text(), "a|b\ncd");
    EXPECT_EQ(bell_pending, 0);
    set_text("ab|\ncd");
    EXPECT_EQ(command("search-forward", "\r"), 0);
    EXPECT_EQ(text(), "ab\n|cd");
}

TEST_F(SearchCommands, NothingFoundComplainsAndLeavesThePoint) {
    struct Case {
        const char* command;
        int wrap;
        const char* message;
    };
    const Case cases[] = {
        {"search-forward", 0, "No \"foo\" found to bottom."},
        {"search-reverse", 0, "No \"foo\" found to top."},
        {"search-forward-nd", 1, "No \"foo\" in buffer."},
        {"search-reverse", 1, "No \"foo\" in buffer."},
    };
    for (const Case& c : cases) {
        set_text("fo\nab|cd\nof");
        wrap_search = c.wrap;
        EXPECT_EQ(command(c.command, "foo\r"), unwind_complaint) << c.command;
        EXPECT_EQ(test::message_text(), c.message);
        EXPECT_EQ(bell_pending, 1);
        EXPECT_EQ(text(), "fo\nab|cd\nof");
        EXPECT_TRUE(ring().empty());
        EXPECT_EQ(search_interactive, 0);
    }
}

TEST_F(SearchCommands, WrapSearchGoesRoundTheBuffer) {
    set_text("xa\nb|\nc");
    wrap_search = 1;
    EXPECT_EQ(command("search-forward", "a\r"), 0);
    EXPECT_EQ(text(), "xa|\nb\nc");
    EXPECT_EQ(command("search-reverse", "c\r"), 0);
    EXPECT_EQ(text(), "xa\nb\n|c");
    // A match on the point line before the point is not found after a wrap.
    set_text("a b|");
    EXPECT_EQ(command("search-forward", "a\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "No \"a\" in buffer.");
    wrap_search = 0;
    set_text("xa\nb|\nc");
    EXPECT_EQ(command("search-forward", "a\r"), unwind_complaint);
}

TEST_F(SearchCommands, ALongJumpPushesTheOldPoint) {
    // 21 lines away: no mark; 22 lines: the old point is pushed.
    set_text("|start\n" + lines(20, "-") + "\nnear\nfar");
    EXPECT_EQ(command("search-forward", "near\r"), 0);
    EXPECT_TRUE(ring().empty());
    EXPECT_EQ(command("search-reverse", "start\r"), 0);
    EXPECT_TRUE(ring().empty());
    EXPECT_EQ(current_line_number(), 1);
    current_buffer->char_index = 2;
    EXPECT_EQ(command("search-forward", "far\r"), 0);
    EXPECT_EQ(ring(), std::vector<std::string>{"0:2"});
    EXPECT_EQ(test::message_text(), "[Point pushed]");
    EXPECT_EQ(current_line_number(), 23);
}

TEST_F(SearchCommands, ABadPatternComplainsAndClearsTheFlag) {
    set_text("|a(b");
    match_regular_expressions = 1;
    EXPECT_EQ(command("search-forward", "\\(\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Unmatched ()'s.");
    EXPECT_EQ(search_interactive, 0);
    EXPECT_EQ(text(), "|a(b");
    // The answer was remembered before it was compiled; in plain syntax a
    // backslash sequence keeps its meaning too.
    EXPECT_STREQ(last_search_string, "\\(");
    match_regular_expressions = 0;
    EXPECT_EQ(command("search-forward", "\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Unmatched ()'s.");
    EXPECT_EQ(command("search-forward", "(\r"), 0);
    EXPECT_EQ(text(), "a(|b");
}

TEST_F(SearchCommands, AnAnswerTooLongForTheDefaultIsRefused) {
    std::string fits(127, 'x'), too_long(128, 'x');
    set_text("|" + fits);
    EXPECT_EQ(command("search-forward", fits + "\r"), 0);
    EXPECT_EQ(current_buffer->char_index, 127);
    EXPECT_EQ(std::string(last_search_string), fits);
    set_text("|" + too_long);
    strcpy(last_search_string, "keep");
    EXPECT_EQ(command("search-forward", too_long + "\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Search string too long/complex.");
    EXPECT_STREQ(last_search_string, "keep");
    EXPECT_EQ(current_buffer->char_index, 0);
}

TEST_F(SearchCommands, TheAbortKeyEndsThePrompt) {
    set_text("|ab");
    EXPECT_EQ(command("search-forward", "b\x07"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Aborted]");
    EXPECT_EQ(text(), "|ab");
    EXPECT_STREQ(last_search_string, "");
}

}  // namespace
}  // namespace wenx
