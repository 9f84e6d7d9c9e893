// Editing in the running editor as a user types it: kills and yanks through
// the kill ring, lines at their length limit, line moves that keep their
// column, and motion over words and sentences; the screen is checked, and
// then the bytes saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

class Editing : public EditorTest {
  protected:
    Session& edit(const std::string& text) { return edit_text(WENX_FW_PROGRAM, text); }
    std::string save(Session& s) { return save_text(s); }
};

TEST_F(Editing, AFreshYankHasNothingToYank) {
    Session& s = edit("text\n");
    Mark before = s.mark();
    s.keys("C-Y");
    ASSERT_TRUE(s.wait_row(message_row, "[Nothing to yank!]"));
    EXPECT_TRUE(s.wait_output("\a", before));
    EXPECT_TRUE(s.wait_row(0, "text"));
}

TEST_F(Editing, KillingALineTwiceAndYankingItMovesIt) {
    Session& s = edit("one\ntwo\nthree\n");
    s.keys("C-K C-K");
    ASSERT_TRUE(wait_rows(s, {"two", "three", ""}));
    s.keys("C-N C-Y");
    ASSERT_TRUE(wait_rows(s, {"two", "one", "three"}));
    EXPECT_TRUE(wait_cursor(s, {2, 0}));
    EXPECT_EQ(save(s), "two\r\none\r\nthree\r\n");
}

TEST_F(Editing, YankAndYankPopCycleTheRing) {
    Session& s = edit("alpha beta gamma\n");
    // Two kills with another command between them fill two slots.
    s.keys("M-d C-E M-DEL");
    ASSERT_TRUE(s.wait_row(0, " beta"));
    s.keys("C-A C-Y");
    ASSERT_TRUE(s.wait_row(0, "gamma beta"));
    EXPECT_TRUE(wait_cursor(s, {0, 5}));
    s.keys("M-y");
    ASSERT_TRUE(s.wait_row(0, "alpha beta"));
    s.keys("M-y");
    ASSERT_TRUE(s.wait_row(0, "gamma beta"));
    s.keys("M-y");
    ASSERT_TRUE(s.wait_row(0, "alpha beta"));
    EXPECT_EQ(save(s), "alpha beta \r\n");
}

TEST_F(Editing, YankPopAfterAnotherCommandIsRefused) {
    Session& s = edit("alpha beta\n");
    // The yank leaves a mark (the firmware console hands out no key of code
    // 0, so set-mark's C-@ cannot be typed here).
    s.keys("M-d C-Y");
    ASSERT_TRUE(s.wait_row(message_row, "[Point pushed]"));
    s.keys("C-F");
    ASSERT_TRUE(s.wait_row(message_row, ""));
    Mark before = s.mark();
    s.keys("M-y");
    ASSERT_TRUE(s.wait_row(message_row, "Yank something first!"));
    EXPECT_TRUE(s.wait_output("\a", before));
    EXPECT_TRUE(s.wait_row(0, "alpha beta"));
}

TEST_F(Editing, CountedDeletionIsAKillThatYankBringsBack) {
    Session& s = edit("abcdef\n");
    s.keys("C-U 3 C-D");
    ASSERT_TRUE(s.wait_row(0, "def"));
    s.keys("C-E C-Y");
    ASSERT_TRUE(s.wait_row(0, "defabc"));
    EXPECT_EQ(save(s), "defabc\r\n");
}

TEST_F(Editing, AKillAfterAnArgumentStillAppends) {
    Session& s = edit("one two three\n");
    s.keys("M-d C-U 2 M-d");
    ASSERT_TRUE(s.wait_row(0, ""));
    ASSERT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" *"));
    s.keys("C-Y");
    ASSERT_TRUE(s.wait_row(0, "one two three"));
    EXPECT_EQ(save(s), "one two three\r\n");
}

TEST_F(Editing, ALineOf510CharactersTakesOneMoreOnly) {
    Session& s = edit(std::string(510, 'a') + "\n");
    s.keys("C-E b");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" *"));
    Mark before = s.mark();
    s.keys("c");
    ASSERT_TRUE(s.wait_row(message_row, "[line too long]"));
    EXPECT_TRUE(s.wait_output("\a", before));
    EXPECT_EQ(save(s), std::string(510, 'a') + "b\r\n");
}

TEST_F(Editing, AJoinPastTheLimitLeavesBothLinesAndTheTypedText) {
    const std::string a(300, 'a');
    const std::string b(300, 'b');
    Session& s = edit(a + "\n" + b + "\n");
    s.keys("C-E x y");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" *"));
    Mark before = s.mark();
    s.keys("C-K");
    ASSERT_TRUE(s.wait_row(message_row, "[line too long]"));
    EXPECT_TRUE(s.wait_output("\a", before));
    // The typed text is still there: another key goes in after it.
    s.keys("z");
    EXPECT_EQ(save(s), a + "xyz\r\n" + b + "\r\n");
}

TEST_F(Editing, LineMovesKeepTheGoalColumnAcrossShortLines) {
    Session& s = edit("0123456789\nab\n\n0123456789\n");
    s.keys("C-F C-F C-F C-F C-F C-F C-F");
    ASSERT_TRUE(wait_cursor(s, {0, 7}));
    s.keys("C-N");
    ASSERT_TRUE(wait_cursor(s, {1, 2}));
    s.keys("C-N");
    ASSERT_TRUE(wait_cursor(s, {2, 0}));
    s.keys("C-N");
    ASSERT_TRUE(wait_cursor(s, {3, 7}));
    s.keys("C-P C-P C-P");
    ASSERT_TRUE(wait_cursor(s, {0, 7}));
    // Another command in between starts a new run from its column.
    s.keys("C-N C-B C-N C-N");
    ASSERT_TRUE(wait_cursor(s, {3, 1}));
}

struct MotionCase {
    const char* text;
    const char* keys;
    Pos cursor;
};

TEST_F(Editing, WordsAndSentences) {
    const MotionCase cases[] = {
        {"foo_bar baz\n", "M-f", {0, 3}},
        {"foo_bar baz\n", "C-E M-b M-b", {0, 4}},
        {"  hello, world\n", "M-f M-f", {0, 14}},
        {"It is 3.14 now. Next\n", "M-e", {0, 15}},
        {"He said \"Stop.\"  Then\n", "M-e", {0, 15}},
        {"One two\nthree four\n\nNext\n", "M-e", {1, 10}},
        {"One. Two three.\n", "C-E M-b M-a", {0, 5}},
        {"One. Two three.\n", "C-E M-a M-a", {0, 0}},
        // The end of a file that ends in a line end: no further sentence.
        {"Hello world.\n", "M-e M-e M-e M-e", {1, 0}},
        {"Hello world.\n\n\n", "M-e M-e M-e", {3, 0}},
    };
    for (const MotionCase& c : cases) {
        Session& s = edit(c.text);
        s.keys(c.keys);
        EXPECT_TRUE(wait_cursor(s, c.cursor)) << c.text << " / " << c.keys;
        // Still answering keys.
        s.keys("C-X C-C");
        EXPECT_TRUE(s.wait_exit()) << c.text << " / " << c.keys;
    }
}

TEST_F(Editing, NewlinesAndIndentation) {
    Session& s = edit("\t   indented\n");
    s.keys("C-E C-J x");
    ASSERT_TRUE(wait_rows(s, {"           indented", "           x"}));
    s.keys("C-A C-O");
    ASSERT_TRUE(wait_rows(s, {"           indented", "", "           x"}));
    EXPECT_EQ(save(s), "\t   indented\r\n\r\n\t   x\r\n");
}

}  // namespace
}  // namespace wenx::e2e
