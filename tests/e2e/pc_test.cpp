// wenx-pc in a pseudo-terminal: its PC display drawn onto the terminal (the
// start-up screen, code-page-437 letters shown as UTF-8, the colours), keys
// typed as a terminal sends them (UTF-8 letters, the xterm cursor and
// function keys reaching the scan-code bindings), the 43-line screen, the
// terminal it cannot use, and the terminal given back on leaving.  Every test
// runs on a terminal that erases in the colours set (xterm) and on one that
// does not, which the display is drawn onto in two ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

constexpr int rows = 25;
constexpr int message_row = rows - 1;
constexpr int mode_line_row = rows - 2;

// The mode line's blanks are written in standout, which the PC shows as the
// character 255: a no-break space on the terminal.
std::string plain(std::string text) {
    for (std::size_t at; (at = text.find("\u00a0")) != std::string::npos;) text.replace(at, 2, " ");
    return text;
}

class Pc : public EditorTest, public ::testing::WithParamInterface<const char*> {
  protected:
    bool erases_in_colours() const { return std::string(GetParam()) == "xterm"; }
    Options editor(const std::vector<std::string>& args = {}, int height = rows) {
        Options o = editor_options(WENX_PC_PROGRAM, args, GetParam());
        o.rows = height;
        return o;
    }
    static ::testing::AssertionResult mode_line_shows(Session& s, int row, const std::string& text) {
        return s.wait_until("the mode line shows " + text, [&](const Screen& screen) {
            return plain(screen.row(row)).find(text) != std::string::npos;
        });
    }
    Session& started(std::vector<std::string> args = {}) {
        Session& s = start(editor(std::move(args)));
        EXPECT_TRUE(mode_line_shows(s, mode_line_row, "WENX (Text)"));
        return s;
    }
};

TEST_P(Pc, StartsWithTheVersionAndTheMainBuffer) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row(message_row, "Wenx (4.8c)"));
    ASSERT_TRUE(mode_line_shows(s, mode_line_row, "---  WENX (Text)   Buffer: Main  \"[No file]\" - (10:00) ---"));
    EXPECT_EQ(s.cursor(), (Pos{0, 0}));
    EXPECT_EQ(s.row(0), "");
    // The first key clears the message.
    s.keys("C-C");
    EXPECT_TRUE(s.wait_row(message_row, ""));
}

TEST_P(Pc, TypingAndCursorKeys) {
    Session& s = started();
    s.keys("o n e RET t w o");
    ASSERT_TRUE(s.wait_row(1, "two"));
    EXPECT_EQ(s.row(0), "one");
    // The xterm cursor keys arrive as the PC's scan codes, bound in prefix-3:
    // Up runs previous-line, Left backward-character, Home beginning-of-line.
    s.send("\x1b[A");
    ASSERT_TRUE(s.wait_until("Up", [](const Screen& sc) { return sc.cursor() == Pos{0, 3}; }));
    s.send("\x1b[D");
    ASSERT_TRUE(s.wait_until("Left", [](const Screen& sc) { return sc.cursor() == Pos{0, 2}; }));
    s.send("\x1bOH");
    ASSERT_TRUE(s.wait_until("Home", [](const Screen& sc) { return sc.cursor() == Pos{0, 0}; }));
    s.send("\x1b[3~");  // Del: delete-next-character
    ASSERT_TRUE(s.wait_row(0, "ne"));
    s.send("\x1b[B\x1b[F");  // Down, End
    ASSERT_TRUE(s.wait_until("End", [](const Screen& sc) { return sc.cursor() == Pos{1, 3}; }));
    s.send("\x1b[1;5D");  // Ctrl-Left: backward-word
    ASSERT_TRUE(s.wait_until("Ctrl-Left", [](const Screen& sc) { return sc.cursor() == Pos{1, 0}; }));
    // ESC and a letter stay two keys: ESC f is forward-word.
    s.keys("ESC f");
    ASSERT_TRUE(s.wait_until("ESC f", [](const Screen& sc) { return sc.cursor() == Pos{1, 3}; }));
    // The character 255 (a no-break space) is the prefix key itself: the
    // next key is taken as a scan code, and H is 72, the code of Up.
    s.send("\xc2\xa0H");
    ASSERT_TRUE(s.wait_until("255 H", [](const Screen& sc) { return sc.cursor() == Pos{0, 2}; }));
    EXPECT_EQ(s.row(0), "ne");
}

// With METAKEY set the keys without a character still arrive whole: their
// prefix and scan code have bit 7 set, but are no meta keys.
TEST_P(Pc, MetaKeyLeavesTheCursorAndFunctionKeysWhole) {
    Options o = editor();
    o.env.push_back({"METAKEY", ""});
    Session& s = start(o);
    ASSERT_TRUE(mode_line_shows(s, mode_line_row, "WENX (Text)"));
    s.keys("h e l l o SPC w o r l d");
    ASSERT_TRUE(s.wait_row(0, "hello world"));
    s.send("\x1b[D");  // Left
    ASSERT_TRUE(s.wait_until("Left", [](const Screen& sc) { return sc.cursor() == Pos{0, 10}; }));
    EXPECT_EQ(s.row(0), "hello world");
    // Ctrl PageUp is scan code 0x84: previous-window, from the lower window
    // of two, which the split makes current, back to the upper.
    s.keys("C-X 2");
    ASSERT_TRUE(s.wait_until("the lower window", [](const Screen& sc) {
        return sc.cursor() == Pos{12, 10};
    }));
    s.send("\x1b[5;5~");
    ASSERT_TRUE(s.wait_until("Ctrl PageUp", [](const Screen& sc) {
        return sc.cursor() == Pos{0, 10};
    }));
    EXPECT_EQ(s.row(0), "hello world");
}

TEST_P(Pc, TheClockFollowsMidnightWithoutAKey) {
    Options o = editor();
    o.env.back() = {"WENX_TEST_CLOCK", "2026-12-27 23:59:58"};
    Session& s = start(o);
    ASSERT_TRUE(mode_line_shows(s, mode_line_row, "(23:59)"));
    EXPECT_TRUE(mode_line_shows(s, mode_line_row, "(00:00)"));
}

TEST_P(Pc, FunctionKeysAreNamedByTheirPcNames) {
    Session& s = started();
    Mark before = s.mark();
    s.send("\x1bOP");  // F1, unbound: the prefix key has an empty name
    ASSERT_TRUE(s.wait_row(message_row, "[ F1 unbound]"));
    EXPECT_TRUE(s.wait_output("\a", before)) << "the speaker rings the terminal's bell";
    s.send("\x1b[15;2~");
    ASSERT_TRUE(s.wait_row(message_row, "[ Shift F5 unbound]"));
    s.send("\x1b[Z");  // Shift-Tab is scan code 15, named as the PC names it
    ASSERT_TRUE(s.wait_row(message_row, "[ Left unbound]"));
    // After a scan code an ordinary key is named as usual again.
    s.keys("C-X C-Q");
    ASSERT_TRUE(s.wait_row(message_row, "[C-X C-Q unbound]"));
}

// A terminal that reports Alt and a digit with its modifier reaches Alt 1 to
// Alt 0 (select-buffer-1 to select-buffer-10), in both of its forms.
TEST_P(Pc, AltDigitsReportedWithTheirModifierSelectBuffers) {
    dir.write_file("a.txt", "alpha\n");
    dir.write_file("b.txt", "beta\n");
    Session& s = started({"a.txt", "b.txt"});
    ASSERT_TRUE(mode_line_shows(s, mode_line_row, "Buffer: a.txt"));
    s.send("\x1b[27;3;49~");  // Alt 1
    ASSERT_TRUE(mode_line_shows(s, mode_line_row, "Buffer: Main"));
    // The buffers are Main, the prompts' *minibuf*, a.txt and b.txt.
    s.send("\x1b[52;3u");  // Alt 4
    ASSERT_TRUE(mode_line_shows(s, mode_line_row, "Buffer: b.txt"));
    EXPECT_TRUE(s.wait_row(0, "beta"));
    s.send("\x1b[27;3;48~");  // Alt 0: select-buffer-10
    EXPECT_TRUE(s.wait_row(message_row, "[No such buffer]"));
}

// A character code page 437 lacks is not typed: the bell rings instead.
TEST_P(Pc, ACharacterCodePage437LacksRingsTheBell) {
    Session& s = started();
    Mark before = s.mark();
    s.send("\xe2\x82\xac");  // the euro sign
    ASSERT_TRUE(s.wait_output("\a", before));
    s.send("x");
    ASSERT_TRUE(s.wait_row(0, "x"));
}

TEST_P(Pc, UmlautsAreLettersTypedAndShownInUtf8AndSavedInCodePage437) {
    dir.write_file("u.txt", "\x84\x94\x81 \x8E\x99\x9A\n");
    Session& s = started({"u.txt"});
    ASSERT_TRUE(s.wait_row(0, "äöü ÄÖÜ"));
    s.keys("C-E SPC");
    s.send("gr\xc3\xbcn \xc3\x9f");
    ASSERT_TRUE(s.wait_row(0, "äöü ÄÖÜ grün ß"));
    // They are letters: a word goes back over them as one.
    s.keys("ESC b");
    ASSERT_TRUE(s.wait_until("backward-word", [](const Screen& sc) { return sc.cursor() == Pos{0, 8}; }));
    s.keys("ESC f");
    ASSERT_TRUE(s.wait_until("forward-word", [](const Screen& sc) { return sc.cursor() == Pos{0, 12}; }));
    s.keys("ESC b ESC b");
    ASSERT_TRUE(s.wait_until("backward-word", [](const Screen& sc) { return sc.cursor() == Pos{0, 4}; }));
    s.keys("C-X C-S");
    const std::string saved = "\x84\x94\x81 \x8E\x99\x9A gr\x81n \xE1\r\n";
    EXPECT_TRUE(s.wait_until("saved", [&](const Screen&) { return dir.read_file("u.txt") == saved; }));
}

TEST_P(Pc, TextAndModeLineHaveThePcColours) {
    Session& s = started();
    s.keys("h i");
    ASSERT_TRUE(s.wait_row(0, "hi"));
    // Light grey on black, and the mode line the other way round.
    Cell text = s.cell(0, 0);
    EXPECT_EQ(text.fg, Colour::palette(7));
    EXPECT_EQ(text.bg, Colour::palette(0));
    EXPECT_EQ(s.cell(10, 40).bg, Colour::palette(0)) << "blank rows too";
    Cell mode = s.cell(mode_line_row, 5);
    EXPECT_EQ(mode.fg, Colour::palette(0));
    EXPECT_EQ(mode.bg, Colour::palette(7));
    EXPECT_FALSE(mode.reverse);

    // Yellow on blue, the whole screen redrawn in them.
    s.keys("M-x set SPC background-color RET 1 RET");
    ASSERT_TRUE(s.wait_until("blue", [](const Screen& sc) { return sc.cell(10, 40).bg == Colour::palette(4); }));
    s.keys("M-x set SPC foreground-color RET 14 RET");
    ASSERT_TRUE(s.wait_until("yellow", [](const Screen& sc) { return sc.cell(0, 0).fg == Colour::palette(11); }));
    // The display may be drawn cleared before its rows come back: the
    // redisplay asks the keyboard as it begins.
    ASSERT_TRUE(s.wait_quiet());
    EXPECT_EQ(s.cell(0, 0).bg, Colour::palette(4));
    EXPECT_EQ(s.cell(0, 0).text, "h");
    // The rows below may still be on their way: the display is drawn
    // whenever the editor looks for a key, also in mid-redisplay.
    EXPECT_TRUE(s.wait_until("the mode line in yellow on blue, reversed", [](const Screen& sc) {
        return sc.cell(mode_line_row, 5).fg == Colour::palette(4) &&
               sc.cell(mode_line_row, 5).bg == Colour::palette(11);
    }));
    // The mode line's own colour: white on red.
    s.keys("M-x set SPC mode-line-color RET 79 RET");
    ASSERT_TRUE(s.wait_until("white on red", [](const Screen& sc) {
        return sc.cell(mode_line_row, 5).bg == Colour::palette(1);
    }));
    EXPECT_EQ(s.cell(mode_line_row, 5).fg, Colour::palette(15));
}

TEST_P(Pc, KilledAndBrokenLinesMoveRowsWithTheTerminalsOwnLineDeletionAndInsertion) {
    // Rows that differ in every cell from their neighbours, so that moving
    // them costs less than drawing them again.
    auto line = [](int i) { return std::string(30, char('a' + i % 26)) + " " + std::to_string(i); };
    std::string text;
    for (int i = 1; i <= 40; ++i) text += line(i) + "\n";
    dir.write_file("n.txt", text);
    Session& s = started({"n.txt"});
    ASSERT_TRUE(s.wait_row(0, line(1)));
    // On blue, so that rows the terminal uncovers in its own colours show
    // whether they were painted again.
    s.keys("M-x set SPC background-color RET 1 RET");
    ASSERT_TRUE(s.wait_until("blue", [](const Screen& sc) { return sc.cell(10, 40).bg == Colour::palette(4); }));
    s.keys("C-U 9 C-N");
    ASSERT_TRUE(s.wait_until("on line 10", [](const Screen& sc) { return sc.cursor() == Pos{9, 0}; }));
    ASSERT_TRUE(s.wait_quiet());
    auto rows_are = [&](int killed, int blank) {
        std::vector<std::string> expected;
        for (int i = 1; static_cast<int>(expected.size()) < mode_line_row; ++i) {
            if (i == blank) expected.push_back("");
            if (i != killed) expected.push_back(line(i));
        }
        expected.resize(mode_line_row);
        return wait_rows(s, expected);
    };

    Mark before = s.mark();
    s.keys("C-K C-K");
    ASSERT_TRUE(s.wait_row(9, line(11)));
    ASSERT_TRUE(s.wait_quiet());
    EXPECT_TRUE(rows_are(10, 0));
    EXPECT_EQ(s.cell(mode_line_row - 1, 40).bg, Colour::palette(4)) << "the uncovered row is blue";
    std::string out = s.output_since(before);
    EXPECT_NE(out.find("\x1b[1M"), std::string::npos) << out;
    EXPECT_LT(out.size(), 500u) << out;

    before = s.mark();
    s.keys("RET");
    ASSERT_TRUE(s.wait_row(10, line(11)));
    ASSERT_TRUE(s.wait_quiet());
    EXPECT_TRUE(rows_are(10, 11));
    EXPECT_EQ(s.cell(9, 40).bg, Colour::palette(4)) << "the new blank row is blue";
    out = s.output_since(before);
    EXPECT_NE(out.find("\x1b[1L"), std::string::npos) << out;
    EXPECT_LT(out.size(), 300u) << out;
}

TEST_P(Pc, ShiftedAndErasedCellsKeepThePcColours) {
    const std::string first = "the quick brown fox jumps over the lazy dog and runs far away";
    dir.write_file("e.txt", first + "\nsecond\n");
    Session& s = started({"e.txt"});
    ASSERT_TRUE(s.wait_row(0, first));
    // On blue, so that cells the terminal fills in its own colours show.
    s.keys("M-x set SPC background-color RET 1 RET");
    ASSERT_TRUE(s.wait_until("blue", [](const Screen& sc) { return sc.cell(10, 40).bg == Colour::palette(4); }));
    s.keys("C-F C-F C-F C-F");
    ASSERT_TRUE(s.wait_until("at column 4", [](const Screen& sc) { return sc.cursor() == Pos{0, 4}; }));
    ASSERT_TRUE(s.wait_quiet());
    auto blue_from = [&](int row, int column) {
        for (int c = column; c < 80; ++c)
            if (s.cell(row, c).bg != Colour::palette(4)) return ::testing::AssertionFailure() << "column " << c;
        return ::testing::AssertionSuccess();
    };
    // The terminal's own insertion and deletion, and its erase, where it
    // fills in the colours set; the cells written otherwise.
    struct Step {
        const char* keys;
        std::string row;
        const char* sequence;
    };
    const Step steps[] = {
        {"X", "the Xquick brown fox jumps over the lazy dog and runs far away", "\x1b[@"},
        {"C-D", "the Xuick brown fox jumps over the lazy dog and runs far away", "\x1b[P"},
        {"C-K", "the X", "\x1b[K"},
    };
    for (const Step& step : steps) {
        Mark before = s.mark();
        s.keys(step.keys);
        ASSERT_TRUE(s.wait_row(0, step.row)) << step.keys;
        ASSERT_TRUE(s.wait_quiet());
        EXPECT_TRUE(blue_from(0, int(step.row.size()))) << step.keys;
        EXPECT_EQ(s.cell(0, 0).bg, Colour::palette(4)) << step.keys;
        std::string out = s.output_since(before);
        EXPECT_EQ(out.find(step.sequence) != std::string::npos, erases_in_colours()) << step.keys << ": " << out;
    }
}

TEST_P(Pc, EgaGives43LinesAndLeavingClearsThemBack) {
    Options o = editor({}, 50);
    o.env.push_back({"EGA", ""});
    Session& s = start(o);
    ASSERT_TRUE(s.wait_row(42, "Wenx (4.8c)"));
    ASSERT_TRUE(mode_line_shows(s, 41, "WENX (Text)"));
    s.keys("a b c");
    ASSERT_TRUE(s.wait_row(0, "abc"));
    EXPECT_EQ(s.row(43), "") << "nothing below the display";
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_row(42, "Some buffers haven't been saved; leave anyway?"));
    s.keys("y RET");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(0));
    EXPECT_EQ(s.screen().text().find_first_not_of('\n'), std::string::npos)
        << "back in 25-line text mode, cleared";
    EXPECT_EQ(s.cursor(), (Pos{0, 0}));
    EXPECT_TRUE(same_termios(s.initial_termios(), s.current_termios()));
}

TEST_P(Pc, EgaOnATerminalOfFewerRowsStaysAt25Lines) {
    Options o = editor({}, 30);
    o.env.push_back({"TERM", "ega"});
    Session& s = start(o);
    ASSERT_TRUE(s.wait_row(message_row, "Wenx (4.8c)"));
    EXPECT_TRUE(mode_line_shows(s, mode_line_row, "WENX (Text)"));
}

TEST_P(Pc, LeavingGivesTheTerminalBack) {
    Session& s = started();
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(0));
    EXPECT_TRUE(same_termios(s.initial_termios(), s.current_termios()));
    // The message row blank with the cursor at its start, the screen as it
    // was, and the terminal's own colours and margins back.
    EXPECT_EQ(s.row(message_row), "");
    EXPECT_EQ(s.cursor(), (Pos{message_row, 0}));
    EXPECT_TRUE(plain(s.row(mode_line_row)).find("WENX (Text)") != std::string::npos);
    std::string out = s.output();
    EXPECT_EQ(out.substr(out.size() - 9), "\x1b[0m\x1b[?7h");
}

TEST_P(Pc, ATerminalSmallerThanTheDisplayIsRefused) {
    Session& s = start(editor({}, 24));
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(1));
    EXPECT_EQ(s.row(0), "[Terminal smaller than 80x25]");
    EXPECT_TRUE(same_termios(s.initial_termios(), s.current_termios()));
}

INSTANTIATE_TEST_SUITE_P(Terminals, Pc, ::testing::Values("xterm", "wenx-nobce"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace wenx::e2e
