// The cursor-motion optimiser: for a table of moves on the test terminals,
// the method chosen and the bytes sent, and (on the terminals the emulator
// knows) that the cursor lands where asked without changing the screen.
#include <gtest/gtest.h>

#include "store/build.h"

#if !WENX_PC

#include <ostream>
#include <string>

#include "support/recording_terminal.h"
#include "support/termcap_session.h"
#include "terminal/char_insert_delete.h"
#include "terminal/cursor_motion.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

const char row_text[] = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string method_name(int m) {
    static const char* const names[] = {"reprint", "backspace", "cr",   "down",
                                        "up",      "cm",        "home", "ll"};
    return m < motion_method_count ? names[m] : "";
}

std::string chosen_methods() {
    if (last_motion.absolute != motion_method_count) return method_name(last_motion.absolute);
    std::string v = method_name(last_motion.vertical);
    std::string h = method_name(last_motion.horizontal);
    if (v.empty()) return h;
    return h.empty() ? v : v + "+" + h;
}

struct MotionCase {
    const char* terminal;
    int from_row, from_column, to_row, to_column;
    const char* method;
    std::string bytes;
};

void PrintTo(const MotionCase& c, std::ostream* os) {
    *os << c.terminal << " (" << c.from_row << "," << c.from_column << ") to (" << c.to_row << ","
        << c.to_column << ")";
}

// Every row shows row_text; the cursor is moved to the start of the case.
class CursorMotion : public testing::TestWithParam<MotionCase> {
  protected:
    void start(const char* terminal) {
        test::start_termcap_terminal(terminal);
        for (int r = 0; r < terminal_lines; ++r) {
            screen_goto(r, 0);
            screen_put_string(row_text, 0, 0);
        }
    }
};

TEST_P(CursorMotion, TakesTheCheapestWay) {
    const MotionCase& c = GetParam();
    start(c.terminal);
    move_cursor(c.from_row, c.from_column);
    std::string before = test::terminal_output();
    last_motion = MotionChoice{};
    move_cursor(c.to_row, c.to_column);
    std::string bytes = test::terminal_output();
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(chosen_methods(), c.method);
    EXPECT_EQ(physical_row, c.to_row);
    EXPECT_EQ(physical_column, c.to_column);
    if (std::string(c.terminal) != "wenx-adm") {
        test::RecordingTerminal vt(24, 80);
        vt.feed(before + bytes);
        EXPECT_EQ(vt.cursor_row(), c.to_row);
        EXPECT_EQ(vt.cursor_column(), c.to_column);
        for (int r = 0; r < terminal_lines; ++r) EXPECT_EQ(vt.row(r), test::image_row(r));
    }
}

// wenx-ansi: cm "\e[%i%p1%d;%p2%dH", ho "\e[H", ll "\e[24H", up "\e[A", no bc.
// wenx-adm: cm four characters ("\e=" row+32 column+32), ho and up one each.
// wenx-nocm: wenx-ansi without cm.  wenx-bc: its own bc "\e[D" and nl "\e[B".
INSTANTIATE_TEST_SUITE_P(
    Moves, CursorMotion,
    testing::Values(MotionCase{"wenx-ansi", 5, 10, 5, 10, "", ""},
                    MotionCase{"wenx-ansi", 5, 10, 5, 11, "reprint", "k"},
                    MotionCase{"wenx-ansi", 5, 10, 5, 13, "reprint", "klm"},
                    MotionCase{"wenx-ansi", 5, 10, 5, 14, "reprint", "klmn"},
                    MotionCase{"wenx-ansi", 5, 10, 5, 0, "cr", "\r"},
                    MotionCase{"wenx-ansi", 5, 10, 5, 8, "backspace", "\b\b"},
                    // Backspace and carriage return both cost 1: the earlier wins.
                    MotionCase{"wenx-ansi", 5, 1, 5, 0, "backspace", "\b"},
                    MotionCase{"wenx-ansi", 5, 20, 5, 2, "cr", "\rab"},
                    MotionCase{"wenx-ansi", 5, 10, 7, 10, "down", "\n\n"},
                    MotionCase{"wenx-ansi", 5, 10, 4, 10, "up", "\033[A"},
                    MotionCase{"wenx-ansi", 5, 10, 6, 11, "down+reprint", "\nk"},
                    // Costs 4: above 3, so the absolute moves are costed; cm (6) loses.
                    MotionCase{"wenx-ansi", 3, 3, 5, 5, "down+reprint", "\n\nde"},
                    MotionCase{"wenx-ansi", 10, 4, 2, 4, "cm", "\033[3;5H"},
                    MotionCase{"wenx-ansi", 20, 30, 0, 0, "home", "\033[H"},
                    MotionCase{"wenx-ansi", 2, 30, 23, 0, "ll", "\033[24H"},
                    MotionCase{"wenx-ansi", 2, 30, 22, 2, "cm", "\033[23;3H"},
                    // The relative move (4) ties with cm (4): the absolute move wins.
                    MotionCase{"wenx-adm", 3, 3, 5, 5, "cm", "\033=%%"},
                    // cm and home both cost 4: cm, the earlier, wins.
                    MotionCase{"wenx-adm", 10, 1, 1, 1, "cm", "\033=!!"},
                    MotionCase{"wenx-adm", 10, 5, 0, 0, "home", "\036"},
                    MotionCase{"wenx-nocm", 10, 20, 1, 2, "home", "\033[H\nab"},
                    MotionCase{"wenx-nocm", 2, 30, 22, 1, "ll", "\033[24H\033[Aa"},
                    MotionCase{"wenx-bc", 5, 10, 5, 8, "backspace", "\033[D\033[D"},
                    MotionCase{"wenx-bc", 5, 10, 7, 10, "down", "\033[B\033[B"}),
    [](const testing::TestParamInfo<MotionCase>& info) {
        const MotionCase& c = info.param;
        std::string name = std::string(c.terminal) + "_" + std::to_string(c.from_row) + "_" +
                           std::to_string(c.from_column) + "_to_" + std::to_string(c.to_row) + "_" +
                           std::to_string(c.to_column);
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

class CursorMotionRules : public CursorMotion {};

TEST_F(CursorMotionRules, ReprintsOnlyCellsOfTheTerminalsStandoutState) {
    start("wenx-ansi");
    screen_goto(5, 10);
    screen_put_string("KLMN", 1, 0);
    set_standout_mode(0);
    move_cursor(5, 0);
    test::terminal_output();

    // Plain cells are reprinted as usual.
    move_cursor(5, 3);
    EXPECT_EQ(test::terminal_output(), "abc");
    // Over standout cells neither reprinting nor a carriage return will do.
    move_cursor(5, 10);
    test::terminal_output();
    move_cursor(5, 12);
    EXPECT_EQ(test::terminal_output(), "\033[6;13H");
    move_cursor(5, 15);
    EXPECT_EQ(test::terminal_output(), "\033[6;16H");

    // In standout it is the other way round.
    set_standout_mode(1);
    move_cursor(5, 10);
    test::terminal_output();
    move_cursor(5, 12);
    EXPECT_EQ(test::terminal_output(), "KL");
    move_cursor(5, 0);
    test::terminal_output();
    move_cursor(5, 2);
    EXPECT_EQ(test::terminal_output(), "\033[6;3H");
    set_standout_mode(0);
    test::terminal_output();
}

TEST_F(CursorMotionRules, InsertModeIsLeftWhereTheMoveNeedsIt) {
    // Moving in insert mode allowed: a relative horizontal move leaves it...
    start("wenx-mi-nocm");
    move_cursor(5, 10);
    test::terminal_output();
    set_insert_mode(1);
    EXPECT_EQ(test::terminal_output(), "\033[4h");
    move_cursor(5, 8);
    EXPECT_EQ(test::terminal_output(), "\033[4l\b\b");
    EXPECT_EQ(insert_mode_on, 0);

    // ...an absolute one keeps it, and the horizontal costs carry the price of
    // leaving it: two columns to the right are reprinted outside insert mode,
    // but in it cm (7) is cheaper than 2 + 8.
    start("wenx-mi");
    move_cursor(5, 8);
    test::terminal_output();
    move_cursor(5, 10);
    EXPECT_EQ(test::terminal_output(), "ij");
    move_cursor(5, 8);
    set_insert_mode(1);
    test::terminal_output();
    move_cursor(5, 10);
    EXPECT_EQ(test::terminal_output(), "\033[6;11H");
    EXPECT_EQ(insert_mode_on, 1);
    move_cursor(2, 10);
    EXPECT_EQ(test::terminal_output(), "\033[3;11H");
    EXPECT_EQ(insert_mode_on, 1);
    set_insert_mode(0);
    EXPECT_EQ(test::terminal_output(), "\033[4l");

    // Without mi every move leaves insert mode first.
    start("wenx-ansi");
    move_cursor(5, 10);
    set_insert_mode(1);
    test::terminal_output();
    move_cursor(12, 3);
    EXPECT_EQ(test::terminal_output(), "\033[4l\033[13;4H");
    EXPECT_EQ(insert_mode_on, 0);
}

TEST_F(CursorMotionRules, HomeThenDownThenReprint) {
    start("wenx-nocm");
    move_cursor(20, 40);
    test::terminal_output();
    move_cursor(3, 4);
    EXPECT_EQ(test::terminal_output(), "\033[H\n\n\nabcd");
    EXPECT_EQ(chosen_methods(), "home");
}

}  // namespace
}  // namespace wenx

#else

TEST(CursorMotion, TermcapProgramsOnly) {
    GTEST_SKIP() << "the PC program moves the cursor through the BIOS";
}

#endif
