// More editing in the running editor as a user types it: case changes,
// filling paragraphs and comments, paragraph motion, transposing, goto-line,
// the terminal's cursor position report, string lengths and saving every
// modified file; the screen is checked, and then the bytes saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

// Drives the editor through typed keys and checks what the user would see before what reaches the
// disk. Tests start a session on a text, wait for a row or the cursor after the keys, and save
// last, so the byte comparison covers the final state. The texts go in with bare line feeds, yet
// the expected saves end lines with CR LF.
class EditMore : public EditorTest {
  protected:
    Session& edit(const std::string& text) { return edit_text(WENX_FW_PROGRAM, text); }
    std::string save(Session& s) { return save_text(s); }
    // Runs a command by name, the name typed as it stands.
    static void command(Session& s, const std::string& name) {
        s.keys("M-x");
        s.send(name);
        s.keys("RET");
    }
};

TEST_F(EditMore, CaseCommandsOnWords) {
    Session& s = edit("hELLO wORLD foo_bar\n");
    s.keys("C-U 2 M-c");
    ASSERT_TRUE(s.wait_row(0, "Hello World foo_bar"));
    EXPECT_TRUE(wait_cursor(s, {0, 11}));
    // Point is at column 11, just after "World", so the next word is "foo"; the underscore ends it
    // and "bar" keeps its case.
    s.keys("M-u");
    ASSERT_TRUE(s.wait_row(0, "Hello World FOO_bar"));
    s.keys("C-A M-l");
    ASSERT_TRUE(s.wait_row(0, "hello World FOO_bar"));
    EXPECT_EQ(save(s), "hello World FOO_bar\r\n");
}

TEST_F(EditMore, FillParagraphAtTheMarginTakenFromTheCursor) {
    Session& s = edit(
        "The quick brown fox jumps over the lazy dog.\n"
        "Pack my box\n"
        "with five dozen liquor jugs.\n"
        "\n"
        "Next paragraph.\n");
    // right-margin-here at column 24.
    s.keys("C-U 2 4 C-F");
    // The margin comes from the cursor column, so point must really be at 24 before the command
    // runs.
    ASSERT_TRUE(wait_cursor(s, {0, 24}));
    command(s, "right-margin-here");
    s.keys("M-j");
    // "jumps over the lazy dog." would be exactly 24 columns wide and is expected to break before
    // "dog.", while the 22 columns of "dog.  Pack my box with" stay together. The sentence end
    // gets two spaces, and the paragraph after the empty line is untouched.
    ASSERT_TRUE(wait_rows(s, {"The quick brown fox", "jumps over the lazy", "dog.  Pack my box with",
                         "five dozen liquor jugs.", "", "Next paragraph."}));
    EXPECT_EQ(save(s),
              "The quick brown fox\r\njumps over the lazy\r\ndog.  Pack my box with\r\n"
              "five dozen liquor jugs.\r\n\r\nNext paragraph.\r\n");
}

TEST_F(EditMore, AutoFillBreaksTheLineWhileTyping) {
    Session& s = edit("0123456789\n");
    // The ten digits serve only as a ruler: the end of the line puts the margin at column 10, and
    // the text is then killed to leave an empty line to type on.
    s.keys("C-E");
    command(s, "right-margin-here");
    s.keys("C-A C-K");
    ASSERT_TRUE(s.wait_row(0, ""));
    command(s, "auto-fill-mode");
    s.send("aaaa bbbb cc");
    ASSERT_TRUE(wait_rows(s, {"aaaa", "bbbb cc"}));
    EXPECT_TRUE(wait_cursor(s, {1, 7}));
}

TEST_F(EditMore, ParagraphMotion) {
    Session& s = edit("one\ntwo\n\nthree\nfour\n");
    s.keys("M-]");
    ASSERT_TRUE(wait_cursor(s, {2, 0}));
    // The last paragraph ends before the empty line the final line end makes.
    s.keys("M-]");
    ASSERT_TRUE(wait_cursor(s, {5, 0}));
    s.keys("M-[");
    ASSERT_TRUE(wait_cursor(s, {2, 0}));
    s.keys("M-[");
    ASSERT_TRUE(wait_cursor(s, {0, 0}));
    // The mark is taken before the key, so only a bell sent after it can satisfy the wait.
    Mark before = s.mark();
    s.keys("M-[");
    EXPECT_TRUE(s.wait_output("\a", before)) << "nothing before the first paragraph";
    EXPECT_TRUE(wait_cursor(s, {0, 0}));
}

TEST_F(EditMore, FillCommentReformatsTheBlock) {
    Session& s = edit("int x;  /* the count of things we have seen so far */\nnext();\n");
    // Column 20 lies inside the comment, which opens at column 8.
    s.keys("C-U 2 0 C-F");
    command(s, "fill-comment");
    ASSERT_TRUE(wait_rows(s, {"int x;  /*", "         * the count of things we have seen so far",
                         "         */", "next();"}));
    // The nine blanks seen on the screen before each "*" are saved as a tab and one space.
    EXPECT_EQ(save(s),
              "int x;  /*\r\n\t * the count of things we have seen so far\r\n\t */\r\nnext();\r\n");
}

TEST_F(EditMore, TransposeCharactersAndLines) {
    Session& s = edit("one\ntwo\nthree\n");
    s.keys("C-F C-T");
    ASSERT_TRUE(s.wait_row(0, "noe"));
    // C-X C-T swaps point's line with the one above, and point ends on the line after the pair.
    s.keys("C-N C-X C-T");
    ASSERT_TRUE(wait_rows(s, {"two", "noe", "three"}));
    EXPECT_TRUE(wait_cursor(s, {2, 0}));
    EXPECT_EQ(save(s), "two\r\nnoe\r\nthree\r\n");
}

TEST_F(EditMore, GotoLineAsksForTheLine) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
    Session& s = edit(text);
    // Finds the line by its text at the cursor, so the check holds wherever the window has
    // scrolled.
    auto cursor_on = [&](const std::string& line) {
        return s.wait_until(line + " at the cursor", [&](const Screen& screen) {
            return screen.row(screen.cursor().row) == line && screen.cursor().col == 0;
        });
    };
    // A jump of 22 lines or more leaves a mark.
    s.keys("C-U 2 5 M-g");
    ASSERT_TRUE(s.wait_row(message_row, "[Point pushed]"));
    EXPECT_TRUE(cursor_on("line 25"));
    // Without an argument the command prompts; an answer that is not a number gives only a
    // message.
    s.keys("M-g");
    ASSERT_TRUE(s.wait_row(message_row, "Line:"));
    s.send("12");
    s.keys("RET");
    EXPECT_TRUE(cursor_on("line 12"));
    s.keys("M-g");
    s.send("x");
    s.keys("RET");
    EXPECT_TRUE(s.wait_row(message_row, "That's not a number!"));
}

TEST_F(EditMore, ACursorPositionReportMovesThePoint) {
    Session& s = edit("zero\none\n\ttabbed line\nthree\n");
    command(s, "ansi-codes");
    // The report counts from 1, so row 3, column 11 is {2, 10} here. The tab fills columns 0 to 7,
    // which puts column 10 on the first "b" of "tabbed", the letter C-D then removes.
    s.send("3;11R");
    ASSERT_TRUE(wait_cursor(s, {2, 10}));
    s.keys("C-D");
    ASSERT_TRUE(s.wait_row(2, "        tabed line"));
    command(s, "ansi-codes");
    s.send("5~");
    EXPECT_TRUE(s.wait_row(message_row, "[Unsupported ANSI code received]"));
}

TEST_F(EditMore, StringLengthAndDate) {
    Session& s = edit("printf(\"a\\12x\\n\");\n");
    // Nine characters forward is just past the "a" inside the quotes. The string counts as 4: "a",
    // the octal escape \12, "x" and \n.
    s.keys("C-U 9 C-F");
    command(s, "string-length");
    EXPECT_TRUE(s.wait_row(message_row, "4 characters"));
    command(s, "date");
    EXPECT_TRUE(s.wait_row(message_row, ": date Sun Dec 27 10:00:00 2026"));
}

TEST_F(EditMore, WriteModifiedFilesSavesEveryChangedFile) {
    dir.write_file("a.txt", "alpha\n");
    dir.write_file("b.txt", "beta\n");
    Session& s = start(editor_options(WENX_FW_PROGRAM, {"-w", "a.txt", "b.txt"}));
    ASSERT_TRUE(s.wait_row_contains(message_row, "\"b.txt\""));
    s.send("B");
    s.keys("C-X o");
    s.send("A");
    s.keys("C-X RET");
    // The second save finds nothing left to do, and its message shows that the first has finished
    // before the files are read.
    s.keys("C-X RET");
    ASSERT_TRUE(s.wait_row(message_row, "[No buffers need saving]"));
    EXPECT_EQ(dir.read_file("a.txt"), "Aalpha\r\n");
    EXPECT_EQ(dir.read_file("b.txt"), "Bbeta\r\n");
}

}  // namespace
}  // namespace wenx::e2e
