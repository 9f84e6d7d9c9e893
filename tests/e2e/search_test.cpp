// Searching in the running editors as a user types it: the search commands
// and their complaints, replace-string and query-replace-string with their
// questions and a recursive edit, tag lookup from the keyboard and from the
// command line, and incremental search with its prompt following each key
// (and, in wenx-pc, ended by a cursor key); the screen is checked, and the
// bytes saved where the text changed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

std::string fixture(const char* name) {
    std::ifstream in(std::string(WENX_FIXTURES_DIR) + "/tags/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Search : public EditorTest, public ::testing::WithParamInterface<Program> {
  protected:
    Options editor(const std::vector<std::string>& args) {
        return editor_options(GetParam().path, args);
    }
    Session& edit(const std::string& text) { return edit_text(GetParam().path, text); }
    std::string save(Session& s) { return save_text(s); }
};

TEST_P(Search, SearchCommandsMoveTheCursor) {
    Session& s = edit("alpha beta gamma\nbeta again\n");
    s.keys("C-S");
    ASSERT_TRUE(s.wait_row(message_row, ": search-forward"));
    s.keys("beta RET");
    ASSERT_TRUE(wait_cursor(s, {0, 10}));
    // An empty answer searches for the last string.
    s.keys("C-S RET");
    ASSERT_TRUE(wait_cursor(s, {1, 4}));
    s.keys("C-R al RET");
    ASSERT_TRUE(wait_cursor(s, {0, 0}));
    Mark before = s.mark();
    s.keys("C-S zzz RET");
    ASSERT_TRUE(s.wait_row(message_row, "No \"zzz\" found to bottom."));
    EXPECT_TRUE(s.wait_output("\a", before));
    EXPECT_TRUE(wait_cursor(s, {0, 0}));
}

TEST_P(Search, ReplaceStringReplacesToTheEnd) {
    Session& s = edit("xa\naaa\naa\n");
    s.keys("C-N M-r");
    ASSERT_TRUE(s.wait_row(message_row, ": replace-string"));
    s.keys("a RET");
    ASSERT_TRUE(s.wait_row(message_row, ": replace-string a with"));
    s.keys("bc RET");
    ASSERT_TRUE(s.wait_row(message_row, "[Point pushed] (5 substitutions)"));
    EXPECT_TRUE(s.wait_row(0, "xa"));
    EXPECT_TRUE(s.wait_row(1, "bcbcbc"));
    EXPECT_TRUE(s.wait_row(2, "bcbc"));
    EXPECT_EQ(save(s), "xa\r\nbcbcbc\r\nbcbc\r\n");
}

TEST_P(Search, QueryReplaceAsksAtEachMatch) {
    Session& s = edit("one two one two one\n");
    s.keys("M-q one RET 1 RET");
    ASSERT_TRUE(s.wait_row(message_row, "Replace (Type '?' for help)?"));
    EXPECT_TRUE(wait_cursor(s, {0, 3}));
    s.keys("y");
    ASSERT_TRUE(s.wait_row(0, "1 two one two one"));
    ASSERT_TRUE(wait_cursor(s, {0, 9}));
    Mark before = s.mark();
    s.keys("?");
    ASSERT_TRUE(s.wait_row(
        message_row, "Space or Y, Period, Rubout or N, C-R or R, C-W, C-U or U, P or !, Return."));
    EXPECT_TRUE(s.wait_output("\a", before));
    s.keys("n");
    ASSERT_TRUE(wait_cursor(s, {0, 17}));
    s.keys(".");
    ASSERT_TRUE(s.wait_row(message_row, "[Point pushed] (2 substitutions)"));
    EXPECT_TRUE(s.wait_row(0, "1 two one two 1"));
    EXPECT_EQ(save(s), "1 two one two 1\r\n");
}

TEST_P(Search, QueryReplaceEditsInARecursiveEdit) {
    Session& s = edit("cat dog cat\n");
    s.keys("M-q cat RET cow RET");
    ASSERT_TRUE(s.wait_row(message_row, "Replace (Type '?' for help)?"));
    s.keys("C-R");
    ASSERT_TRUE(s.wait_row(message_row, "Type C-X C-C to continue with query replace."));
    // The point stays after the match while the user edits.
    EXPECT_TRUE(wait_cursor(s, {0, 3}));
    s.keys("X");
    ASSERT_TRUE(s.wait_row(0, "catX dog cat"));
    s.keys("C-X C-C");
    // Back at the match, which is asked about again.
    ASSERT_TRUE(s.wait_row(message_row, "Replace (Type '?' for help)?"));
    EXPECT_TRUE(wait_cursor(s, {0, 3}));
    s.keys("y y");
    ASSERT_TRUE(s.wait_row(message_row, "[Point pushed] (2 substitutions)"));
    EXPECT_TRUE(s.wait_row(0, "cowX dog cow"));
    EXPECT_EQ(save(s), "cowX dog cow\r\n");
}

TEST_P(Search, QueryReplaceUndoSearchesTheLineAgain) {
    Session& s = edit("x1 x2 x3 x4\n");
    s.keys("C-F C-F C-F M-q x RET Y RET");
    ASSERT_TRUE(s.wait_row(message_row, "Replace (Type '?' for help)?"));
    ASSERT_TRUE(wait_cursor(s, {0, 4}));
    s.keys("n");
    ASSERT_TRUE(wait_cursor(s, {0, 7}));
    s.keys("y");
    ASSERT_TRUE(s.wait_row(0, "x1 x2 Y3 x4"));
    ASSERT_TRUE(wait_cursor(s, {0, 10}));
    s.keys("u");
    ASSERT_TRUE(s.wait_row(0, "x1 x2 x3 x4"));
    EXPECT_TRUE(wait_cursor(s, {0, 1})) << "x1 is offered next";
    s.keys("y q");
    ASSERT_TRUE(s.wait_row(message_row, "[Point pushed] (1 substitution)"));
    EXPECT_EQ(save(s), "Y1 x2 x3 x4\r\n");
}

TEST_P(Search, FindTagVisitsTheDefinition) {
    dir.write_file("tags", fixture("tags"));
    dir.write_file("defs.c", fixture("defs.c"));
    Session& s = edit("calls get_line here\n");
    s.keys("C-X T");
    ASSERT_TRUE(s.wait_row(message_row, ": find-tag"));
    s.keys("get RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Buffer: defs.c"));
    EXPECT_TRUE(wait_cursor(s, {5, 13}));
    // Back to the first buffer: the word at the point is looked up, with
    // the underscore a word character in C mode.  The file's buffer has its
    // point after the first definition, so the backward search finds this
    // one, and the point goes to its start.
    s.keys("C-X B RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Buffer: a.txt"));
    s.keys("M-x c-mode RET C-F C-F C-F C-F C-F C-F C-F C-F C-]");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Buffer: defs.c"));
    EXPECT_TRUE(s.wait_row(0, "int get_line(char *out)"));
    EXPECT_TRUE(wait_cursor(s, {0, 0}));
    s.keys("C-X T nothing RET");
    ASSERT_TRUE(s.wait_row(message_row, "Can't find tag \"nothing\"."));
    s.keys("C-X T missing RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Buffer: gone.c"));
    EXPECT_TRUE(s.wait_row(message_row, "Well, I found the file, but the tag is missing."));
}

TEST_P(Search, TheTagOptionStartsAtTheDefinition) {
    dir.write_file("tags", fixture("tags"));
    dir.write_file("defs.c", fixture("defs.c"));
    Session& s = start(editor({"-t", "line_count"}));
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Buffer: defs.c"));
    EXPECT_TRUE(s.wait_row(10, "static int line_count;"));
    EXPECT_TRUE(wait_cursor(s, {10, 22}));
}

TEST_P(Search, IncrementalSearchFollowsEachKey) {
    Session& s = edit("the cat sat on the mat\nthe end\n");
    s.keys("M-x i-search-forward RET");
    ASSERT_TRUE(s.wait_row(message_row, "I-search:"));
    s.keys("a");
    ASSERT_TRUE(s.wait_row(message_row, "I-search: a"));
    EXPECT_TRUE(wait_cursor(s, {0, 6}));
    s.keys("t");
    ASSERT_TRUE(s.wait_row(message_row, "I-search: at"));
    EXPECT_TRUE(wait_cursor(s, {0, 7}));
    s.keys("C-S");
    ASSERT_TRUE(wait_cursor(s, {0, 11}));
    s.keys("C-S");
    ASSERT_TRUE(wait_cursor(s, {0, 22}));
    Mark before = s.mark();
    s.keys("C-S");
    ASSERT_TRUE(s.wait_row(message_row, "Failing I-search: at"));
    EXPECT_TRUE(s.wait_output("\a", before));
    s.keys("DEL DEL");
    ASSERT_TRUE(s.wait_row(message_row, "I-search: at"));
    EXPECT_TRUE(wait_cursor(s, {0, 11}));
    // A key that is not part of the search ends it and runs as a command.
    s.keys("C-E");
    ASSERT_TRUE(wait_cursor(s, {0, 22}));
    s.keys("M-x i-search-reverse RET t h");
    ASSERT_TRUE(s.wait_row(message_row, "reverse-I-search: th"));
    EXPECT_TRUE(wait_cursor(s, {0, 15}));
    s.keys("C-G");
    ASSERT_TRUE(wait_cursor(s, {0, 22}));
}

// In wenx-pc a cursor key ends an incremental search and moves as a command:
// its first byte (255) introduces the PC function keys.
class SearchPc : public EditorTest {};

TEST_F(SearchPc, ACursorKeyEndsAnIncrementalSearch) {
    dir.write_file("a.txt", "one\ntwo\nthree\n");
    Options o = editor_options(WENX_PC_PROGRAM, {"a.txt"}, "xterm");
    o.rows = 25;
    Session& s = start(o);
    ASSERT_TRUE(s.wait_row_contains(24, "\"a.txt\""));
    s.keys("M-x i-search-forward RET t h r");
    ASSERT_TRUE(s.wait_row(24, "I-search: thr"));
    ASSERT_TRUE(s.wait_until("after thr", [](const Screen& sc) {
        return sc.cursor() == Pos{2, 3};
    }));
    s.send("\x1b[A");  // Up: previous-line
    ASSERT_TRUE(s.wait_until("Up", [](const Screen& sc) { return sc.cursor() == Pos{1, 3}; }));
    s.keys("x");
    EXPECT_TRUE(s.wait_row(1, "twox"));
}

INSTANTIATE_TEST_SUITE_P(Programs, Search, ::testing::ValuesIn(termcap_programs),
                         program_name);

}  // namespace
}  // namespace wenx::e2e
