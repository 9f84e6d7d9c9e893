// The screen output primitives of the termcap programs, on the test
// terminals: what reaches the terminal (the bytes, and the screen an emulator
// makes of them), and that the character image always equals that screen.
#include <gtest/gtest.h>

#include "store/build.h"

#if !WENX_PC

#include <algorithm>
#include <cstring>
#include <string>

#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "store/buffer.h"
#include "store/point.h"
#include "support/recording_terminal.h"
#include "support/scripted_console.h"
#include "support/termcap_session.h"
#include "terminal/screen.h"
#include "terminal/terminal_caps.h"

namespace wenx {
namespace {

class ScreenOutput : public testing::Test {
  protected:
    void SetUp() override { start("wenx-ansi"); }
    void TearDown() override {
        current_buffer = saved_buffer_;
        visible_bell = 0;
        test::console().reset();
    }

    void start(const char* terminal) { test::start_termcap_terminal(terminal); }

    // The bytes sent since the last call, fed into the emulated terminal.
    std::string sent() {
        std::string bytes = test::terminal_output();
        vt_.feed(bytes);
        return bytes;
    }

    // The image and the emulated terminal agree cell by cell, standout included.
    void expect_image_is_screen() {
        sent();
        for (int r = 0; r < terminal_lines; ++r) {
            EXPECT_EQ(test::image_row(r), vt_.row(r)) << "row " << r;
            for (int c = 0; c < terminal_columns; ++c)
                EXPECT_EQ(test::image_standout(r, c), vt_.standout(r, c))
                    << "row " << r << " column " << c;
        }
    }

    void put(int row, int column, const char* text, int standout = 0) {
        screen_goto(row, column);
        screen_put_string(text, standout, 0);
    }

    // A line of a buffer whose text is the point line's working copy.
    ScreenLine& desired_line(int row, const char* text, int offset = 0, bool visible = false) {
        buffer_.line = &line_;
        current_buffer = &buffer_;
        std::strcpy(line_buffer, text);
        window_.flags = visible ? window_visible_spaces : 0;
        ScreenLine& d = desired_screen[row];
        d = ScreenLine{};
        d.line = &line_;
        d.window = &window_;
        d.offset = offset;
        return d;
    }

    test::RecordingTerminal vt_{24, 80};
    Buffer buffer_;
    Line line_;
    Window window_;
    Buffer* saved_buffer_ = current_buffer;
};

struct CutCase {
    std::string text;
    std::string shown;  // the row as it appears, trailing blanks dropped
};

TEST_F(ScreenOutput, TextIsExpandedAndCutBeforeTheLastColumn) {
    const std::string a78(78, 'a');
    const CutCase cases[] = {
        {std::string(79, 'a'), std::string(79, 'a')},
        {std::string(80, 'a'), a78 + "!"},
        {std::string(200, 'a'), a78 + "!"},
        // A tab or a control character that reaches the cut shows "!".
        {std::string(77, 'a') + "\t", std::string(77, 'a') + " !"},
        {std::string(77, 'a') + "\001", std::string(77, 'a') + "^!"},
        {std::string(78, 'a') + "\t", a78 + "!"},
        {a78 + "\001", a78 + "!"},
        {"\177\001\037", "^?^A^_"},
        {"a\tb", "a       b"},
        {"\t\tx", "                x"},
        // Bytes of 0x80 and above are shown as their low seven bits; one whose
        // low bits are a control character is shown as one, 0x89 included.
        {"caf\xe9", "cafi"},
        {"\x81\x89\xff", "^A^I^?"},
    };
    for (const CutCase& c : cases) {
        start("wenx-ansi");
        test::RecordingTerminal vt(24, 80);
        put(0, 0, c.text.c_str());
        vt.feed(test::terminal_output());
        EXPECT_EQ(vt.row_text(0), c.shown) << c.text;
        EXPECT_EQ(test::image_row_text(0), c.shown) << c.text;
        EXPECT_EQ(vt.cell(0, 79), ' ');
        EXPECT_LE(screen_text[0].end, screen_text[0].start + 79);
    }
}

TEST_F(ScreenOutput, TabStopsCountFromScreenColumnZero) {
    put(2, 3, "\tx");
    internal_tabstop = 4;
    put(3, 3, "\tx");
    internal_tabstop = 8;
    expect_image_is_screen();
    EXPECT_EQ(vt_.row_text(2), "        x");
    EXPECT_EQ(vt_.row_text(3), "    x");
}

TEST_F(ScreenOutput, WhatTheImageHoldsIsNotSentAgain) {
    put(5, 10, "hello, world");
    EXPECT_NE(sent(), "");
    put(5, 10, "hello, world");
    EXPECT_EQ(sent(), "");
    // Only the changed character is sent, after a move to it.
    put(5, 10, "hello, World");
    std::string bytes = sent();
    EXPECT_EQ(bytes.back(), 'W');
    EXPECT_EQ(bytes.find("hello"), std::string::npos) << bytes;
    expect_image_is_screen();
}

TEST_F(ScreenOutput, StandoutCellsAreNeverTakenForEightBitText) {
    put(1, 0, "caf\xe9");
    EXPECT_EQ(sent(), "\ncafi");
    EXPECT_FALSE(test::image_standout(1, 3));
    // The same characters in standout are sent again, in standout.
    put(1, 0, "cafi", 1);
    std::string bytes = sent();
    EXPECT_NE(bytes.find("\033[7m"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("cafi"), std::string::npos) << bytes;
    EXPECT_TRUE(vt_.standout(1, 3));
    // And back: an 8-bit byte never matches a standout cell.
    put(1, 0, "caf\xe9");
    bytes = sent();
    EXPECT_NE(bytes.find("\033[27m"), std::string::npos) << bytes;
    EXPECT_FALSE(vt_.standout(1, 3));
    expect_image_is_screen();
    // Unchanged plain text sends nothing.
    put(1, 0, "caf\xe9");
    EXPECT_EQ(sent(), "");
}

TEST_F(ScreenOutput, StandoutGoesOffBeforePlainText) {
    put(22, 0, "-- mode line --", 1);
    put(3, 0, "text");
    std::string bytes = sent();
    std::size_t off = bytes.find("\033[27m");
    ASSERT_NE(off, std::string::npos) << bytes;
    EXPECT_LT(off, bytes.find("text"));
    EXPECT_EQ(standout_mode_on, 0);
    expect_image_is_screen();
    // Explicit switching sends only changes.
    set_standout_mode(1);
    set_standout_mode(1);
    set_standout_mode(0);
    set_standout_mode(0);
    EXPECT_EQ(sent(), "\033[7m\033[27m");
}

TEST_F(ScreenOutput, ATerminalWithoutStandoutShowsAndHoldsPlainText) {
    start("wenx-xs");
    put(0, 0, "mode", 1);
    EXPECT_EQ(sent(), "mode");
    EXPECT_FALSE(test::image_standout(0, 0));
    put(0, 0, "mode");
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(terminal_has_standout(), 0);
}

TEST_F(ScreenOutput, ClearScreenSoftSendsNothing) {
    put(0, 0, "abc");
    physical_screen[0].identity = 1234;
    physical_screen[5].identity = identity_unknown;
    sent();
    clear_screen(0);
    EXPECT_EQ(sent(), "");
    for (int r = 0; r < terminal_lines; ++r) {
        EXPECT_EQ(physical_screen[r].identity, identity_empty);
        EXPECT_EQ(screen_text[r].end, screen_text[r].start);
        EXPECT_EQ(test::image_row_text(r), "");
    }
}

TEST_F(ScreenOutput, ClearScreenHardClearsTheTerminal) {
    for (const char* terminal : {"wenx-ansi", "wenx-nocl", "wenx-bare"}) {
        start(terminal);
        test::RecordingTerminal vt(24, 80);
        for (int r = 0; r < terminal_lines; ++r) put(r, r, "some text");
        vt.feed(test::terminal_output());
        message_dirty = 0;
        clear_screen(1);
        vt.feed(test::terminal_output());
        for (int r = 0; r < terminal_lines; ++r) {
            EXPECT_EQ(vt.row_text(r), "") << terminal << " row " << r;
            EXPECT_EQ(test::image_row_text(r), "");
        }
        EXPECT_EQ(vt.cursor_row(), physical_row) << terminal;
        EXPECT_EQ(vt.cursor_column(), physical_column) << terminal;
        EXPECT_EQ(message_dirty, 1);
    }
    start("wenx-ansi");
    physical_row = 7;
    clear_screen(1);
    EXPECT_EQ(sent(), "\033[H\033[2J");
    EXPECT_EQ(physical_row, 0);
    EXPECT_EQ(physical_column, 0);
}

TEST_F(ScreenOutput, ClearToEndOfLine) {
    for (const char* terminal : {"wenx-ansi", "wenx-noce"}) {
        start(terminal);
        test::RecordingTerminal vt(24, 80);
        // A row never written: nothing to clear, nothing sent.
        screen_goto(4, 0);
        clear_to_eol();
        EXPECT_EQ(test::terminal_output(), "") << terminal;

        put(4, 0, "one two  three");
        vt.feed(test::terminal_output());
        screen_goto(4, 3);
        clear_to_eol();
        std::string bytes = test::terminal_output();
        vt.feed(bytes);
        EXPECT_EQ(vt.row_text(4), "one") << terminal;
        EXPECT_EQ(test::image_row_text(4), "one");
        EXPECT_EQ(screen_text[4].end, screen_text[4].start + 3);
        EXPECT_EQ(image_column, 3);
        EXPECT_EQ(image_cursor, screen_text[4].start + 3);
        EXPECT_EQ(bytes.find("\033[K") != std::string::npos, cap::ce != nullptr) << bytes;
        // Again: the row ends at the cursor, nothing to clear.
        clear_to_eol();
        EXPECT_EQ(test::terminal_output(), "");
    }
}

TEST_F(ScreenOutput, ClearToEndOfLineLeavesStandout) {
    put(10, 0, "-- standout --", 1);
    screen_goto(10, 2);
    clear_to_eol();
    expect_image_is_screen();
    EXPECT_EQ(vt_.row_text(10), "--");
    EXPECT_FALSE(vt_.standout(10, 5));
}

TEST_F(ScreenOutput, AnUnderscoreReplacesTheCharacterOnAnUnderliningTerminal) {
    start("wenx-ul");
    put(0, 0, "x");
    sent();
    put(0, 0, "_");
    EXPECT_EQ(sent(), "\b \b_");
    put(0, 1, "_");
    EXPECT_EQ(sent(), "_");
    EXPECT_EQ(test::image_row_text(0), "__");
}

TEST_F(ScreenOutput, LongOutputGivesWayToATypedKey) {
    output_countdown = 5;
    test::console().type("x");
    typeahead_seen = 0;
    screen_goto(0, 0);
    EXPECT_EQ(screen_put_string(std::string(60, 'a').c_str(), 0, 1), 0);
    EXPECT_EQ(typeahead_seen, 1);
    std::string bytes = sent();
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_LT(bytes.size(), 60u);
    // The part written is in the image and the row's end covers it.
    EXPECT_EQ(screen_text[0].end - screen_text[0].start, static_cast<long>(bytes.size()));
    expect_image_is_screen();

    // Without the check the text is written whole.
    output_countdown = 5;
    screen_goto(1, 0);
    EXPECT_EQ(screen_put_string(std::string(60, 'b').c_str(), 0, 0), 1);
    EXPECT_EQ(test::image_row_text(1), std::string(60, 'b'));

    // A buffer line always checks.
    output_countdown = 5;
    desired_line(2, std::string(60, 'c').c_str());
    screen_goto(2, 0);
    EXPECT_EQ(screen_put_line(2), 0);
    EXPECT_LT(test::image_row_text(2).size(), 60u);
    expect_image_is_screen();
}

struct LineCase {
    std::string text;
    int offset;
    bool visible;
    std::string shown;
    int offset_after;
};

TEST_F(ScreenOutput, BufferLinesAreWrittenFromTheirOffset) {
    const LineCase cases[] = {
        {"a b\tc", 0, true, "a_b>    c", 0},
        {"a b\tc", 0, false, "a b     c", 0},
        {"\001x\177", 0, false, "^Ax^?", 0},
        {"caf\xe9 \x89", 0, true, "cafi_^I", 0},
        // An offset inside a tab or a control character: the row starts
        // after it, and the entry's offset says so.
        {"\tabc", 4, false, "abc", 8},
        {"x\001yz", 2, false, "yz", 3},
        {"0123456789", 3, false, "3456789", 3},
        // Skipping to the offset counts each byte as it is drawn: 0x89 takes
        // the two columns of its "^I", and 0x80 (drawn "^@") is no end of the
        // text.
        {"\x89xyz", 2, false, "xyz", 2},
        {"a\x80" "bcd", 2, false, "bcd", 3},
        // The text ends before the offset: the row stays empty.
        {"short", 10, false, "", 10},
        {"", 5, false, "", 5},
        {std::string(100, 'x'), 0, false, std::string(78, 'x') + "!", 0},
        {std::string(79, 'x'), 0, false, std::string(79, 'x'), 0},
        {std::string(76, 'x') + "\t", 0, true, std::string(76, 'x') + "> !", 0},
        {std::string(100, 'x') + "END", 30, false, std::string(70, 'x') + "END", 30},
    };
    for (const LineCase& c : cases) {
        start("wenx-ansi");
        test::RecordingTerminal vt(24, 80);
        ScreenLine& d = desired_line(6, c.text.c_str(), c.offset, c.visible);
        screen_goto(6, 0);
        EXPECT_EQ(screen_put_line(6), 1);
        vt.feed(test::terminal_output());
        EXPECT_EQ(vt.row_text(6), c.shown) << c.text;
        EXPECT_EQ(test::image_row_text(6), c.shown) << c.text;
        EXPECT_EQ(d.offset, c.offset_after) << c.text;
    }
}

// The cells of a line's row, as both row writers take them.
TEST(ExpandLineText, BuildsTheCellsTheRowWriterShows) {
    struct Case {
        int offset;
        const char* text;
        int room;
        int visible;
        const char* expected;
        int offset_after;
    };
    const std::string a77(77, 'a');
    const std::string a77_ctl = a77 + "\x01";
    const std::string a77_cut = a77 + "^!";
    const Case cases[] = {
        {0, "plain text", 20, 0, "plain text", 0},
        {0, "a\tb", 20, 0, "a       b", 0},
        {0, "a\tb c", 20, 1, "a>      b_c", 0},
        {0, "\x01x\x7f", 20, 0, "^Ax^?", 0},
        // Bytes of 0x80 and above are shown by their low seven bits; 0x89 is
        // a control character, not a tab.
        {0, "\xe9t\xe9", 20, 0, "iti", 0},
        {0, "\x89z", 20, 0, "^Iz", 0},
        {0, "\xff", 20, 0, "^?", 0},
        // From an offset; a tab or a control character that straddles it is
        // left out whole, and the offset says where the cells start.
        {3, "abcdef", 20, 0, "def", 3},
        {4, "ab\tcd", 20, 1, "cd", 8},
        {1, "\x01z", 20, 0, "z", 2},
        {10, "short", 20, 0, "", 10},
        {5, "", 20, 0, "", 5},
        // Cut: the last position shows "!" when more follows or the character
        // that did not fit came from a tab or a control character; a plain
        // character that exactly fills the room is shown.
        {0, "abcdefghij", 5, 0, "abcd!", 0},
        {0, "abcde", 5, 0, "abcde", 0},
        {0, "abcd", 5, 0, "abcd", 0},
        {0, "abc\tdef", 5, 0, "abc !", 0},
        {0, "abc\x01", 5, 0, "abc^!", 0},
        {0, "abcd\x01", 5, 0, "abcd!", 0},
        {0, "ab\x01", 5, 0, "ab^A", 0},
        {2, "abcdefghij", 5, 0, "cdef!", 2},
        {0, "abc", 1, 0, "!", 0},
        {0, "a", 1, 0, "a", 0},
        {0, a77_ctl.c_str(), 79, 0, a77_cut.c_str(), 0},
        // No room at all.
        {0, "abc", 0, 0, "", 0},
        {0, "abc", -3, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.offset) + " in " +
                     std::to_string(c.room));
        char out[128];
        std::memset(out, '#', sizeof out);
        int offset = c.offset;
        int n = expand_line_text(offset, c.text, out, c.room, c.visible);
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
        EXPECT_EQ(offset, c.offset_after);
    }
    int saved = internal_tabstop;
    internal_tabstop = 4;
    char out[64];
    int offset = 0;
    expand_line_text(offset, "a\tb", out, 20, 0);
    EXPECT_STREQ(out, "a   b");
    internal_tabstop = saved;
}

TEST_F(ScreenOutput, TheBell) {
    ring_bell(1);
    EXPECT_EQ(sent(), "\a");
    ring_bell(2);
    EXPECT_EQ(sent(), "\a\a");
    visible_bell = 1;
    ring_bell(1);
    EXPECT_EQ(sent(), "\033[?5h\033[?5l");
    // Without a visible bell the audible one rings.
    start("wenx-adm");
    ring_bell(1);
    EXPECT_EQ(test::terminal_output(), "\a");
}

}  // namespace
}  // namespace wenx

#else

TEST(ScreenOutput, TermcapProgramsOnly) {
    GTEST_SKIP() << "the PC program has its own screen output";
}

#endif
