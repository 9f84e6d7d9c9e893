// Replace and query replace: the replacement rules on whole buffers, the
// range of each command and the end bound that moves with the text, every
// answer of the query with its undo and recursive edit, the final message
// with and without the pushed mark, and the failures that end a command
// without throwing text away.
#include "search/replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/command_loop.h"
#include "search/search.h"
#include "store/build.h"
#include "support/search_fixture.h"

namespace wenx {
namespace {

class Replace : public test::SearchTest {
  protected:
    // Runs replace-string on the text with the pattern and the replacement
    // typed as answers.
    int replace_all(const std::string& before, const std::string& pattern,
                    const std::string& replacement) {
        set_text(before);
        return command("replace-string", pattern + "\r" + replacement + "\r");
    }
    // Runs query-replace-string with the answers, then the keys of the query.
    int query(const std::string& before, const std::string& pattern, const std::string& replacement,
              const std::string& answers) {
        set_text(before);
        test::console().reset();
        return command("query-replace-string", pattern + "\r" + replacement + "\r" + answers);
    }
};

struct ReplaceCase {
    const char* before;
    const char* pattern;
    const char* replacement;
    int regexp;
    const char* after;
    const char* message;
};

TEST_F(Replace, ReplacesEveryMatchAfterThePoint) {
    const ReplaceCase cases[] = {
        {"|aaaa", "a", "bb", 0, "bbbbbbbb|", "[Point pushed] (4 substitutions)"},
        {"|aaa", "a", "", 0, "a|", "[Point pushed] (2 substitutions)"},
        {"|xay", "a", "b", 0, "xb|y", "[Point pushed] (1 substitution)"},
        {"|xyz", "a", "b", 0, "|xyz", "(0 substitutions)"},
        {"xa\n|ya\nza", "a", "b", 0, "xa\nyb\nzb|", "[Point pushed] (2 substitutions)"},
        {"a|a\naa", "a", "c", 0, "ac\ncc|", "[Point pushed] (3 substitutions)"},
        // The replacement quotes the match and its groups.
        {"|ab ab", "\\(a\\)\\(b\\)", "\\2\\1[&]", 1, "ba[ab] ba[ab]|",
         "[Point pushed] (2 substitutions)"},
        {"|a.c abc", "a.c", "<&>", 1, "<a.c> <abc>|", "[Point pushed] (2 substitutions)"},
        {"|a.c abc", "a.c", "<\\&\\\\>", 0, "<&\\>| abc", "[Point pushed] (1 substitution)"},
        // Empty matches never repeat.
        {"|abc", "x*", "", 1, "abc|", "[Point pushed] (3 substitutions)"},
        // After the replacement before the last character the index is at
        // the end of the line, and the next line is searched.
        {"|abc", "x*", "-", 1, "-a-b-c|", "[Point pushed] (3 substitutions)"},
        // The next try starts at index 1: "^" cannot match again.
        {"|aaa", "^a", "", 1, "a|a", "[Point pushed] (1 substitution)"},
        {"|ab\nab", "$", ".", 1, "ab.\nab.|", "[Point pushed] (2 substitutions)"},
    };
    for (const ReplaceCase& c : cases) {
        match_regular_expressions = c.regexp;
        EXPECT_EQ(replace_all(c.before, c.pattern, c.replacement), 0) << c.before;
        EXPECT_EQ(text(), c.after) << c.before << " / " << c.pattern << " / " << c.replacement;
        EXPECT_EQ(test::message_text(), c.message) << c.before << " / " << c.pattern;
        EXPECT_STREQ(last_replace_search, c.pattern);
        EXPECT_STREQ(replacement_string, c.replacement);
    }
}

TEST_F(Replace, TheMarkPushedIsTheStart) {
    EXPECT_EQ(replace_all("x\n|a\na", "a", "b"), 0);
    EXPECT_EQ(ring(), std::vector<std::string>{"1:0"});
    EXPECT_EQ(current_buffer->modified, 1);
    EXPECT_EQ(replace_all("x\n|a\na", "z", "b"), 0);
    EXPECT_EQ(ring().size(), 1u) << "nothing replaced, nothing pushed";
}

TEST_F(Replace, DefaultsComeFromTheLastCommand) {
    EXPECT_EQ(command("replace-string", "\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No default]");
    EXPECT_EQ(replace_all("|aXa", "a", "bc"), 0);
    // An empty pattern takes the last one; ^R at the replacement prompt
    // inserts the last replacement, and an empty one deletes.
    set_text("|xa");
    EXPECT_EQ(command("replace-string", "\r\x12\x12\r"), 0);
    EXPECT_EQ(text(), "xbcbc|");
    set_text("|xa");
    EXPECT_EQ(command("replace-string", "\r\r"), 0);
    EXPECT_EQ(text(), "x|");
    EXPECT_STREQ(replacement_string, "");
}

TEST_F(Replace, AnswersTooLongAreRefusedBeforeAnythingChanges) {
    std::string long_text(128, 'a');
    EXPECT_EQ(replace_all("|aaa", "a", "b"), 0);
    set_text("|aaa");
    EXPECT_EQ(command("replace-string", long_text + "\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Search string too long/complex.");
    EXPECT_STREQ(last_replace_search, "a");
    EXPECT_EQ(replace_all("|aaa", "a", long_text), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Replacement too long]");
    EXPECT_STREQ(replacement_string, "b");
    EXPECT_EQ(text(), "|aaa");
    std::string fits(127, 'z');
    EXPECT_EQ(replace_all("|a", "a", fits), 0);
    EXPECT_EQ(text(), fits + "|");
}

TEST_F(Replace, APatternErrorComesBeforeTheReplacementIsAsked) {
    match_regular_expressions = 1;
    set_text("|a(b");
    EXPECT_EQ(command("replace-string", "\\(\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Unmatched ()'s.");
    EXPECT_EQ(text(), "|a(b");
}

TEST_F(Replace, TheRegionIsReplacedInTextOrder) {
    struct Case {
        const char* before;
        int mark_line, mark_index;
        const char* after;
        int count;
    };
    const Case cases[] = {
        // The end bound keeps its distance from the end of its line.
        {"|aaaa", 0, 2, "xxxx|aa", 2},
        {"aa|aa", 0, 0, "xxxx|aa", 2},
        {"a|a\naa\naa", 2, 1, "axx\nxxxx\nxx|a", 4},
        {"aa\na|a\naa", 0, 1, "axx\nxx|a\naa", 2},
        {"a|a", 0, 1, "a|a", 0},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        Line* mark_line = line(c.mark_line);
        current_buffer->mark_ring[current_buffer->ring_index] =
            make_mark(mark_line, c.mark_index, 0);
        EXPECT_EQ(command("replace-in-region", "a\rxx\r"), 0) << c.before;
        EXPECT_EQ(text(), c.after) << c.before;
        std::string expected =
            "(" + std::to_string(c.count) + (c.count == 1 ? " substitution)" : " substitutions)");
        EXPECT_EQ(test::message_text(), expected) << c.before;
        EXPECT_EQ(ring().size(), 1u) << "no mark pushed for the region";
        delete_mark(current_buffer->mark_ring[current_buffer->ring_index]);
        current_buffer->mark_ring[current_buffer->ring_index] = nullptr;
    }
}

TEST_F(Replace, TheRegionFormNeedsAMarkBeforeAskingAnything) {
    set_text("|aa");
    EXPECT_EQ(command("replace-in-region"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "No mark.");
    EXPECT_EQ(test::console().pending(), 0u);
}

TEST_F(Replace, ALineTooLongEndsTheCommandKeepingTheWorkingLine) {
    std::string a300(300, 'a');
    set_text("|ab\n" + a300 + "\nab");
    EXPECT_EQ(command("replace-string", "a\raa\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[line too long]");
    std::vector<std::string> texts = test::buffer_texts(current_buffer);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "aab");
    // 211 replacements fit in 511 characters; the 212th did not, and the
    // working line keeps the ones made.
    EXPECT_EQ(texts[1], std::string(422, 'a') + std::string(89, 'a'));
    EXPECT_EQ(line_buffer_changed, 1);
    EXPECT_EQ(texts[2], "ab");
}

// --- Query replace.

struct QueryCase {
    const char* what;
    const char* before;
    const char* pattern;
    const char* replacement;
    const char* answers;
    const char* after;
    int count;
};

TEST_F(Replace, EveryAnswerOfTheQuery) {
    const QueryCase cases[] = {
        {"y and space replace", "|a a a", "a", "b", "yn ", "b a b|", 2},
        {"n, rubout and C-H leave", "|a a a a", "a", "b", "n\x7f\x08y", "a a a b|", 1},
        {"n goes on one after the match", "|aaaa", "aa", "X", "n", "aa|aa", 0},
        {"period replaces and stops", "|a a a", "a", "b", "n.", "a b| a", 1},
        {"! replaces the rest", "|a a a a", "a", "b", "n!", "a b b b|", 3},
        {"P replaces the rest", "|a\na\na", "a", "b", "yp", "b\nb\nb|", 3},
        {"q stops with the match kept", "|a a", "a", "b", "yq", "b a|", 1},
        {"return stops", "|a a", "a", "b", "y\r", "b a|", 1},
        {"C-J stops", "|a a", "a", "b", "\n", "a| a", 0},
        {"answers fold to upper case", "|a a", "a", "b", "Yq", "b a|", 1},
        {"a second undo does nothing", "|a a a", "a", "b", "yuuyq", "a b a|", 1},
        {"undo is of the last replacement only", "|aaa", "a", "b", "yyuyy", "bbb|", 3},
        {"undo goes back to an earlier line", "|a\na", "a", "b", "yuq", "a|\na", 0},
        // The undone line is searched again from index 0, before the start
        // position too, so x1 is offered next.
        {"undo searches its line from the start", "x1 |x2 x3 x4", "x", "Y", "nyuq", "x|1 x2 x3 x4",
         0},
        {"undo with nothing to undo", "|a a", "a", "b", "uy", "a b|", 1},
        {"C-L redraws and asks again", "|a a", "a", "b", "\x0cyq", "b a|", 1},
        {"no match asks nothing", "|xyz", "a", "b", "", "|xyz", 0},
    };
    for (const QueryCase& c : cases) {
        EXPECT_EQ(query(c.before, c.pattern, c.replacement, c.answers), 0) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
        std::string counted =
            "(" + std::to_string(c.count) + (c.count == 1 ? " substitution)" : " substitutions)");
        std::string message = test::message_text();
        EXPECT_EQ(
            message.substr(message.size() > counted.size() ? message.size() - counted.size() : 0),
            counted)
            << c.what << ": " << message;
        EXPECT_EQ(test::console().pending(), 0u) << c.what;
    }
}

TEST_F(Replace, HelpRingsTheBellAndTheNextKeyStillAnswers) {
    set_text("|a a");
    test::console().type("a\rb\r?");
    const CommandEntry* entry = find_command_by_name("query-replace-string");
    current_command = entry;
    // The keys come later, so that the screen is drawn before each is read.
    test::console().type_after(100, 'y');
    test::console().type_after(200, 'q');
    EXPECT_EQ(run(entry->procedure), 0);
    EXPECT_EQ(text(), "b a|");
    // What the termcap programs wrote (wenx-pc draws through the BIOS).
    if constexpr (!pc_build) {
        const std::string& shown = test::console().output();
        std::size_t help =
            shown.find("Space or Y, Period, Rubout or N, C-R or R, C-W, C-U or U, P or !, Return.");
        EXPECT_NE(help, std::string::npos);
        EXPECT_NE(shown.find("Replace (Type '?' for help)? "), std::string::npos);
        EXPECT_NE(shown.find('\a'), std::string::npos) << "the bell";
    }
}

TEST_F(Replace, ARecursiveEditKeepsTheReplaceGoing) {
    // C-R at the first match: the point stays after the match, so Z is typed
    // there; a search made in the recursive edit, C-X C-C; the query goes on
    // from the match start with its own pattern, and the search default is
    // put back.
    strcpy(last_search_string, "keep");
    EXPECT_EQ(query("|a b a", "a", "X",
                    "\x12Z\x13"
                    "b\r\x18\x03yyq"),
              0);
    EXPECT_EQ(text(), "XZ b X|");
    EXPECT_STREQ(last_search_string, "keep");
    EXPECT_STREQ(replacement_string, "X");
    EXPECT_EQ(recursion_depth, 0);
    EXPECT_EQ(test::message_text(), "[Point pushed] (2 substitutions)");

    EXPECT_EQ(query("|foo bar", "foo", "baz", "\x12X\x18\x03q"), 0);
    EXPECT_EQ(text(), "foo|X bar") << "back at the match, asked again";
    // A numeric argument to C-X C-C leaves the point where the edit put it,
    // and the query goes on from there.
    EXPECT_EQ(query("|a b a", "a", "X", "\x12\x05\x15\x18\x03"), 0);
    EXPECT_EQ(text(), "a b a|");
    EXPECT_EQ(test::message_text(), "(0 substitutions)");
}

TEST_F(Replace, CtrlWDeletesTheMatchAndEntersARecursiveEdit) {
    EXPECT_EQ(query("|xaay aa", "aa", "-",
                    "\x17QQ\x18\x03"
                    "yq"),
              0);
    EXPECT_EQ(text(), "xQQy -|");
    EXPECT_EQ(test::message_text(), "[Point pushed] (2 substitutions)");
}

TEST_F(Replace, AnAnswerTypedDuringALongSearchIsTheAnswer) {
    // The second match lies far enough for the matcher to look at the
    // keyboard on the way; the answer it finds there answers the query.
    match_regular_expressions = 1;
    std::string text_before = "|z\n" + lines(300, std::string(500, 'x')) + "\nz";
    EXPECT_EQ(query(text_before, "z", "Q", "yy"), 0);
    std::vector<std::string> texts = test::buffer_texts(current_buffer);
    EXPECT_EQ(texts.front(), "Q");
    EXPECT_EQ(texts.back(), "Q");
    EXPECT_EQ(pop_back_key(), -1) << "no answer left for the command loop";
}

}  // namespace
}  // namespace wenx
