// Rows updated by character insertion and deletion in the running termcap
// programs: with `use-i/d-char` on, a key typed in the middle of a long line
// reaches the terminal as one insertion, not as the rest of the row, and the
// screen stays what the buffer holds.
#include <gtest/gtest.h>

#include <string>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

const std::string sixty = "The quick brown fox jumps over a lazy dog, then rests awhile";

class CharUpdate : public EditorTest, public ::testing::WithParamInterface<Program> {
  protected:
    Session& edit(const std::string& text) { return edit_text(GetParam().path, text); }

    static void set_variable(Session& s, const std::string& value) {
        s.keys("M-x set SPC use-i/d-char RET " + value + " RET");
        EXPECT_TRUE(s.wait_row(message_row, ": set use-i/d-char " + value));
    }

    // Types one key and returns what it sent once the row shows the text.
    static std::string typed(Session& s, const std::string& key, const std::string& row_text) {
        Mark before = s.mark();
        s.keys(key);
        EXPECT_TRUE(s.wait_row(1, row_text));
        EXPECT_TRUE(s.wait_quiet());
        return s.output_since(before);
    }
};

TEST_P(CharUpdate, TypingInTheMiddleOfALongLineSendsAnInsertion) {
    Session& s = edit("first\n" + sixty + "\nlast\n");
    // The terminal can insert characters, so start-up has turned the
    // updates on.
    s.keys("M-x print SPC use-i/d-char RET");
    ASSERT_TRUE(s.wait_row(message_row, ": print use-i/d-char => on"));
    set_variable(s, "on");
    // A first change, so that the mode line already shows the '*'; then
    // point to column 30 of the long line.
    s.keys("x DEL");
    ASSERT_TRUE(s.wait_row_contains(mode_row, " * "));
    s.keys("C-N ESC 3 0 C-F");
    ASSERT_TRUE(s.wait_until("cursor at 1,30", [](const Screen& sc) {
        return sc.cursor() == Pos{1, 30};
    }));
    ASSERT_TRUE(s.wait_row(message_row, ""));
    ASSERT_TRUE(s.wait_quiet());

    // Insert mode and the character; the text to its right is not sent.
    std::string text = sixty.substr(0, 30) + "x" + sixty.substr(30);
    std::string sent = typed(s, "x", text);
    EXPECT_EQ(sent, "\033[4hx");
    // Insert mode is still on for the next one.
    text = sixty.substr(0, 30) + "xy" + sixty.substr(30);
    sent = typed(s, "y", text);
    EXPECT_EQ(sent, "y");
    EXPECT_EQ(s.cursor(), (Pos{1, 32}));
    // A deletion under the cursor is one character deletion.
    text = sixty.substr(0, 30) + "xy" + sixty.substr(31);
    sent = typed(s, "C-D", text);
    EXPECT_EQ(sent.find(sixty.substr(31)), std::string::npos) << sent;
    EXPECT_NE(sent.find("\033[P"), std::string::npos) << sent;

    // With the updates off, the same key sends the rest of the row.
    set_variable(s, "off");
    s.keys("C-B");  // clears the message; point back before the "y"
    ASSERT_TRUE(s.wait_row(message_row, ""));
    ASSERT_TRUE(s.wait_quiet());
    text = sixty.substr(0, 30) + "xzy" + sixty.substr(31);
    sent = typed(s, "z", text);
    EXPECT_NE(sent.find("y" + sixty.substr(31)), std::string::npos) << sent;
    EXPECT_EQ(sent.find("\033[4h"), std::string::npos) << sent;

    // The whole screen is right, and so is the file.
    EXPECT_EQ(s.row(0), "first");
    EXPECT_EQ(s.row(1), text);
    EXPECT_EQ(s.row(2), "last");
    EXPECT_EQ(s.cursor(), (Pos{1, 32}));
    s.keys("C-X C-S");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" -"));
    EXPECT_EQ(dir.read_file("a.txt"), "first\r\n" + text + "\r\nlast\r\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, CharUpdate, ::testing::ValuesIn(termcap_programs),
                         program_name);

}  // namespace
}  // namespace wenx::e2e
