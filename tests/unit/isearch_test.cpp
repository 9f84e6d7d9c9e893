// Incremental search: growing, repeating and backing up, both directions,
// the abort key on failing and successful levels, folding, wrap, the
// pattern's special characters, quoted keys, the string's limit, the key
// that ends a search to run as a command, the mark pushed for a long way,
// a pattern that does not compile, and a long history of levels.
#include "search/isearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/key_reader.h"
#include "search/search.h"
#include "support/search_fixture.h"

namespace wenx {
namespace {

// Runs the incremental search commands on small buffers with scripted keys, then compares what
// they leave behind. A '|' in the text stands for the point, so one string describes both the
// buffer and the place the search reached. A key opens a new level on top of the earlier ones, and
// backspace or an abort on a failing level returns to an older one; much of the table walks that
// stack. The settings and results are globals such as last_search_string, wrap_search and
// bell_pending, so a test sets or clears the ones it depends on before it runs the command.
class Isearch : public test::SearchTest {};

struct IsearchCase {
    const char* what;
    const char* before;
    // Above zero picks i-search-forward, anything else i-search-reverse.
    int direction;
    const char* keys;
    const char* after;
    const char* remembered;  // last_search_string afterwards
};

TEST_F(Isearch, TheKeysOfASearch) {
    // Control keys are written as hex escapes: \x13 is C-S, \x12 C-R, \x07 the abort key, \x11
    // C-Q. A literal is split after an escape when the next character is a hex digit, since "\x7f"
    // followed by "c" would otherwise be read as one escape. In the overlap case, "aa" first
    // matches at 0 in "aaab", but "aab" only matches at 1, so growing must retry inside the old
    // match and ends at 4.
    const IsearchCase cases[] = {
        {"a character grows the match", "|xab ac", 1, "ab\r", "xab| ac", "ab"},
        {"backspace takes back one key", "|xab ac", 1, "ab\x08\r", "xa|b ac", "a"},
        {"rubout too, then another key", "|xab ac", 1,
         "ab\x7f"
         "c\r",
         "xab ac|", "ac"},
        {"a grown match that overlaps the old one", "|aaab", 1, "aab\r", "aaab|", "aab"},
        {"C-S repeats after the match", "|ab ab ab", 1, "ab\x13\x13\r", "ab ab ab|", "ab"},
        {"C-\\ repeats like C-S", "|ab ab", 1, "ab\x1c\r", "ab ab|", "ab"},
        {"backing out of a repeat", "|ab ab ab", 1, "ab\x13\x13\x08\r", "ab ab| ab", "ab"},
        {"reverse", "ab ab|", -1, "a\r", "ab |ab", "a"},
        {"reverse grows at the match start", "ab ab|", -1, "ab\r", "ab |ab", "ab"},
        {"C-R repeats before the match", "ab ab|", -1, "a\x12\r", "|ab ab", "a"},
        {"C-R in a forward search", "ab ab ab|", 1,
         "\x12"
         "ab\x12\r",
         "ab |ab ab", "ab"},
        {"C-S in a reverse search", "|ab ab", -1,
         "\x13"
         "ab\r",
         "ab| ab", "ab"},
        {"the exit key keeps the point", "|xyz", 1, "y\r", "xy|z", "y"},
        {"the abort key goes back to the start", "|xyz", 1, "yz\x07", "|xyz", "yz"},
        {"abort while failing backs up to the last match", "|xyz", 1, "yq\x07\r", "xy|z", "y"},
        {"and a second abort to the start", "|xyz", 1, "yq\x07\x07", "|xyz", "y"},
        {"backspace on a failing level", "|xyz", 1, "yq\x08z\r", "xyz|", "yz"},
        {"a failing string fails as it grows", "|xyz yq", 1, "yqq\x08\x08z\r", "xyz| yq", "yz"},
        {"plain syntax: '.' and '*' are literal", "|abc a.c a*", 1, ".c\r", "abc a.c| a*", ".c"},
        {"'^' first anchors at a line start", "|xa\nab", 1, "^a\r", "xa\na|b", "^a"},
        {"'$' anchors at a line end", "|a$b\nca", 1, "a$\r", "a$b\nca|", "a$"},
        {"a backslash escapes the next key", "|xab ab", 1, "\\<ab\r", "xab ab|", "\\<ab"},
        {"C-Q quotes a control key",
         "|a\x01"
         "b",
         1,
         "\x11\x01"
         "b\r",
         "a\x01"
         "b|",
         "\x01"
         "b"},
        {"a tab is text", "|a\tb", 1, "\tb\r", "a\tb|", "\tb"},
        {"backspace at the first level ends the search", "x|yz", 1, "\x08", "x|yz", ""},
    };
    for (const IsearchCase& c : cases) {
        set_text(c.before);
        // Cleared for each case, so a string left by the one before cannot satisfy the check; the
        // case that backs out of the first level expects it still empty.
        last_search_string[0] = '\0';
        const char* name = c.direction > 0 ? "i-search-forward" : "i-search-reverse";
        EXPECT_EQ(command(name, c.keys), 0) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
        EXPECT_STREQ(last_search_string, c.remembered) << c.what;
        // Nothing may be left unread: a search that stopped too early would leave the rest of its
        // keys here.
        EXPECT_EQ(test::console().pending(), 0u) << c.what;
        // Both flags must be back at 0 however the search ended: by the exit key, an abort or a
        // backspace at the first level.
        EXPECT_EQ(search_interactive, 0) << c.what;
        EXPECT_EQ(message_sticky, 0) << c.what;
    }
}

TEST_F(Isearch, TheMessageLineShowsTheLevel) {
    struct Case {
        const char* before;
        const char* name;
        const char* keys;  // the last one ends the search
        const char* shown;
    };
    const Case cases[] = {
        {"|abc", "i-search-forward", "ab\r", "I-search: ab"},
        {"|abc", "i-search-forward", "ax\r", "Failing I-search: ax"},
        {"abc|", "i-search-reverse", "b\r", "reverse-I-search: b"},
        {"abc|", "i-search-reverse", "x\r", "Failing reverse-I-search: x"},
        // The prompt of a level shows its own direction.
        {"a|bc", "i-search-forward", "\x12\r", "reverse-I-search: "},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        last_search_string[0] = '\0';
        EXPECT_EQ(command(c.name, c.keys), 0) << c.keys;
        // The message is read after the command has returned, so the last level's prompt has to
        // outlive the search.
        EXPECT_EQ(test::message_text(), c.shown) << c.keys;
    }
}

TEST_F(Isearch, AnEmptyStringRepeatsTheLastSearch) {
    set_text("|a b c b");
    strcpy(last_search_string, "b");
    // The first C-S takes "b" from the last search and stops after index 2; the second goes on to
    // the "b" at index 6, the end of the text.
    EXPECT_EQ(command("i-search-forward", "\x13\x13\r"), 0);
    EXPECT_EQ(text(), "a b c b|");
    EXPECT_EQ(test::message_text(), "I-search: b");
    // Backing out of the repeat empties the string again.
    set_text("|a b");
    // The last search is still "b" here. C-S finds it, backspace returns to the empty string, and
    // x then gives "x" rather than "bx". It is remembered although "a b" has no x.
    EXPECT_EQ(command("i-search-forward", "\x13\x08x\r"), 0);
    EXPECT_STREQ(last_search_string, "x");
}

TEST_F(Isearch, FoldingGrowsOverTheOtherCase) {
    case_ignore_search = 1;
    set_text("|xaBc");
    EXPECT_EQ(command("i-search-forward", "AbC\r"), 0);
    EXPECT_EQ(text(), "xaBc|");
    set_text("xaBc|");
    EXPECT_EQ(command("i-search-reverse", "ab\r"), 0);
    EXPECT_EQ(text(), "x|aBc");
}

TEST_F(Isearch, WrapSearchContinuesFromTheOtherEnd) {
    set_text("ab\nx|\nab");
    wrap_search = 1;
    // "ab" is found on the third line, so the repeat has nothing below it and must come round to
    // the first line.
    EXPECT_EQ(command("i-search-forward", "ab\x13\r"), 0);
    EXPECT_EQ(text(), "ab|\nx\nab");
    wrap_search = 0;
    set_text("ab\nx|\nab");
    // Cleared so that the 1 checked below can only come from this search.
    bell_pending = 0;
    EXPECT_EQ(command("i-search-forward", "ab\x13\r"), 0);
    EXPECT_EQ(text(), "ab\nx\nab|");
    EXPECT_EQ(test::message_text(), "Failing I-search: ab");
    EXPECT_EQ(bell_pending, 1);
    // A repeat in the failing direction only rings the bell; the other
    // direction searches.
    set_text("ab\nx|\nab");
    // C-R starts from the end of the match on the third line, so the nearest match backwards is
    // that same "ab", and the point moves to its start.
    EXPECT_EQ(command("i-search-forward", "ab\x13\x13\x12\r"), 0);
    EXPECT_EQ(text(), "ab\nx\n|ab");
}

TEST_F(Isearch, TheStringHoldsAtMost127Characters) {
    std::string many(200, 'x');
    set_text("|" + many);
    // The first 127 keys grow the match from column 0 to 127; the 128th is refused with the bell
    // and leaves string and point as they were.
    EXPECT_EQ(command("i-search-forward", std::string(128, 'x') + "\r"), 0);
    EXPECT_EQ(bell_pending, 1);
    EXPECT_EQ(std::string(last_search_string), std::string(127, 'x'));
    EXPECT_EQ(current_buffer->char_index, 127);
    // A backslash needs room for the key it escapes.
    set_text("|" + many);
    // An escape takes two places, and 126 + 2 is over 127, so neither backslash gets into the
    // string.
    EXPECT_EQ(command("i-search-forward", std::string(126, 'x') + "\\\\\r"), 0);
    EXPECT_EQ(std::string(last_search_string), std::string(126, 'x'));
    // A quoted NUL is never part of the string.
    set_text("|ab");
    // The keys are joined as std::string because a plain literal would end at the NUL.
    EXPECT_EQ(command("i-search-forward", std::string("a\x11") + '\0' + "b\r"), 0);
    EXPECT_STREQ(last_search_string, "ab");
    EXPECT_EQ(text(), "ab|");
}

TEST_F(Isearch, AnotherKeyEndsTheSearchAndRunsAsACommand) {
    set_text("|abc");
    EXPECT_EQ(command("i-search-forward", "b\x06"), 0);
    // The point is still right after the match: C-F has only been handed back, not run, or it
    // would stand after the c.
    EXPECT_EQ(text(), "ab|c");
    EXPECT_EQ(pop_back_key(), 6);
    // Exactly one key is handed back; -1 means that none is left.
    EXPECT_EQ(pop_back_key(), -1);
    // ESC too, and in the termcap programs the keys of 128 and above.
    set_text("|abc");
    EXPECT_EQ(command("i-search-forward", "b\x1b"), 0);
    EXPECT_EQ(pop_back_key(), 27);
    if constexpr (!pc_build) {
        set_text("|abc");
        EXPECT_EQ(command("i-search-forward", "b\xe9"), 0);
        // The key comes back as 233, not as the negative number a signed char would give.
        EXPECT_EQ(pop_back_key(), 0xe9);
        EXPECT_STREQ(last_search_string, "b");
    } else {
        // In wenx-pc 0x84 is text that can be searched for, while 0xff still ends the search.
        set_text(
            "|ab\x84"
            "c");
        EXPECT_EQ(command("i-search-forward", "\x84\r"), 0);
        EXPECT_EQ(text(), "ab\x84|c");
        set_text("|abc");
        EXPECT_EQ(command("i-search-forward", "b\xff"), 0);
        EXPECT_EQ(pop_back_key(), 0xff);
    }
}

TEST_F(Isearch, ASearchThatGoesFarPushesTheStart) {
    set_text("x|\n" + lines(21, "-") + "\nfar\n" + lines(3, "-") + "\nfar");
    EXPECT_EQ(command("i-search-forward", "far\r"), 0);
    EXPECT_EQ(current_line_number(), 23);
    EXPECT_EQ(ring(), std::vector<std::string>{"0:1"});
    EXPECT_EQ(test::message_text(), "[Point pushed]");
    // Near enough: nothing pushed; an abort pushes nothing either.
    clear_ring();
    set_text("x|\n" + lines(20, "-") + "\nfar");
    EXPECT_EQ(command("i-search-forward", "far\r"), 0);
    EXPECT_EQ(current_line_number(), 22);
    EXPECT_TRUE(ring().empty());
    clear_ring();
    set_text("x|\n" + lines(30, "-") + "\nfar");
    EXPECT_EQ(command("i-search-forward", "far\x07"), 0);
    EXPECT_EQ(current_line_number(), 1);
    EXPECT_TRUE(ring().empty());
}

TEST_F(Isearch, APatternThatDoesNotCompileEndsTheSearch) {
    set_text("|xa(b");
    strcpy(last_search_string, "keep");
    // No exit key is scripted, because the complaint itself ends the search. The "a" has matched
    // by then, so the point stays behind it, while the remembered string keeps its old value.
    EXPECT_EQ(command("i-search-forward", "a\\("), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Unmatched ()'s.");
    EXPECT_EQ(text(), "xa|(b");
    EXPECT_STREQ(last_search_string, "keep");
    // The flags must be reset on the way out through the unwind as well, not only on a normal
    // exit.
    EXPECT_EQ(search_interactive, 0);
    EXPECT_EQ(message_sticky, 0);
}

TEST_F(Isearch, ALongHistoryOfLevels) {
    // Every repeat opens a level; backing out of all of them gives back the
    // first match.
    set_text("|a\na\na");
    wrap_search = 1;
    const int repeats = 20000;
    // With three matches and wrap on, 20000 repeats end on the third line (20000 = 3 * 6666 + 2).
    // Being back on the first line therefore shows that every level was kept and undone.
    std::string keys = "a" + std::string(repeats, '\x13') + std::string(repeats, '\x08') + "\r";
    EXPECT_EQ(command("i-search-forward", keys), 0);
    EXPECT_EQ(text(), "a|\na\na");
}

}  // namespace
}  // namespace wenx
