// Line insertion and deletion through each terminal type: the bytes sent,
// the screen the emulator makes of them (generic and sun), and the character
// image, which must show the same rows.  The bg and c1 sequences, which the
// emulator does not know, are checked by their bytes.
#include <gtest/gtest.h>

#include "store/build.h"

#if !WENX_PC

#include <ostream>
#include <string>
#include <vector>

#include "support/recording_terminal.h"
#include "support/termcap_session.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

std::string row_label(int r) {
    return "row " + std::to_string(r) + " of the screen";
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct LinesCase {
    const char* terminal;
    bool insert;
    int n, top, bottom;
    // The whole of what is sent, when it is known exactly; else empty.
    std::string bytes;
    // Parts that must be sent this many times.
    std::vector<std::pair<std::string, std::size_t>> parts;
    bool emulated;      // the emulator knows the terminal's sequences
    bool cursor_homed;  // the operation leaves the cursor at row 0, column 0
};

void PrintTo(const LinesCase& c, std::ostream* os) {
    *os << c.terminal << (c.insert ? " insert " : " delete ") << c.n << " at " << c.top << ".."
        << c.bottom;
}

class LineInsertionAndDeletion : public testing::TestWithParam<LinesCase> {};

TEST_P(LineInsertionAndDeletion, MovesTheRowsOnTheTerminalAndInTheImage) {
    const LinesCase& c = GetParam();
    test::start_termcap_terminal(c.terminal);
    test::RecordingTerminal vt(24, 80);
    std::vector<std::string> expected;
    for (int r = 0; r < terminal_lines; ++r) {
        screen_goto(r, 0);
        screen_put_string(row_label(r).c_str(), 0, 0);
        expected.push_back(row_label(r));
    }
    vt.feed(test::terminal_output());

    std::vector<std::string> moved(expected.begin() + c.top, expected.begin() + c.bottom + 1);
    if (c.insert) {
        moved.insert(moved.begin(), static_cast<std::size_t>(c.n), "");
        moved.resize(moved.size() - static_cast<std::size_t>(c.n));
        screen_insert_lines(c.n, c.top, c.bottom);
    } else {
        moved.erase(moved.begin(), moved.begin() + c.n);
        moved.insert(moved.end(), static_cast<std::size_t>(c.n), "");
        screen_delete_lines(c.n, c.top, c.bottom);
    }
    std::copy(moved.begin(), moved.end(), expected.begin() + c.top);

    std::string bytes = test::terminal_output();
    if (!c.bytes.empty()) {
        EXPECT_EQ(bytes, c.bytes);
    }
    for (const auto& [part, times] : c.parts) EXPECT_EQ(count_of(bytes, part), times) << part;
    if (c.cursor_homed) {
        EXPECT_EQ(physical_row, 0);
        EXPECT_EQ(physical_column, 0);
    }
    for (int r = 0; r < terminal_lines; ++r) {
        EXPECT_EQ(test::image_row_text(r), expected[static_cast<std::size_t>(r)]) << "row " << r;
        // A blanked row's written part is empty again.
        if (expected[static_cast<std::size_t>(r)].empty()) {
            EXPECT_EQ(screen_text[r].end, screen_text[r].start);
        }
    }
    if (c.emulated) {
        vt.feed(bytes);
        for (int r = 0; r < terminal_lines; ++r) EXPECT_EQ(vt.row(r), test::image_row(r)) << r;
        EXPECT_EQ(vt.cursor_row(), physical_row);
        EXPECT_EQ(vt.cursor_column(), physical_column);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, LineInsertionAndDeletion,
    testing::Values(
        // Generic with a scroll region: the region, a move, sr or sf n times,
        // the region back to the whole screen.
        LinesCase{
            "wenx-ansi", true, 2, 3, 10, "\033[4;11r\n\n\n\033M\033M\033[1;24r", {}, true, true},
        LinesCase{
            "wenx-ansi", false, 2, 3, 10, "\033[4;11r\033[11;1H\n\n\033[1;24r", {}, true, true},
        LinesCase{"wenx-ansi", true, 1, 0, 22, "", {{"\033M", 1}}, true, true},
        LinesCase{"wenx-ansi", false, 9, 14, 22, "", {{"\n", 9}}, true, true},
        // The whole region at once.
        LinesCase{"wenx-ansi", true, 8, 3, 10, "", {{"\033M", 8}}, true, true},
        // Generic without a region: n lines deleted at the bottom and inserted
        // at the top, one parameterised string each for several lines.
        LinesCase{"wenx-noregion",
                  true,
                  3,
                  3,
                  10,
                  "",
                  {{"\033[3M", 1}, {"\033[3L", 1}, {"\033[M", 0}},
                  true,
                  false},
        LinesCase{
            "wenx-noregion", false, 3, 3, 10, "", {{"\033[3M", 1}, {"\033[3L", 1}}, true, false},
        LinesCase{"wenx-noregion",
                  true,
                  1,
                  3,
                  10,
                  "",
                  {{"\033[M", 1}, {"\033[L", 1}, {"\033[1M", 0}, {"\033[1L", 0}},
                  true,
                  false},
        LinesCase{"wenx-single", true, 3, 5, 20, "", {{"\033[M", 3}, {"\033[L", 3}}, true, false},
        LinesCase{"wenx-single", false, 2, 0, 22, "", {{"\033[M", 2}, {"\033[L", 2}}, true, false},
        // sun: its own sequences after cursor moves.
        LinesCase{"sunwenx", true, 2, 3, 10, "", {{"\033[2M", 1}, {"\033[2L", 1}}, true, false},
        LinesCase{"sunwenx", false, 4, 6, 22, "", {{"\033[4M", 1}, {"\033[4L", 1}}, true, false},
        // bg: one sequence, rows counted from 1, the cursor homed.
        LinesCase{"bgwenx", true, 2, 3, 10, "\033[4;11r\033[2L\033[r", {}, false, true},
        LinesCase{"bgwenx", false, 2, 3, 10, "\033[4;11r\033[2M\033[r", {}, false, true},
        // c1: a window over rows 0 .. bottom, al or dl at top, the window back.
        LinesCase{"c1wenx",
                  true,
                  3,
                  3,
                  10,
                  "\033v  +p\n\n\n\033[L\033[L\033[L\033v  8p",
                  {},
                  false,
                  true},
        LinesCase{"c1wenx",
                  false,
                  3,
                  3,
                  10,
                  "\033v  +p\n\n\n\033[M\033[M\033[M\033v  8p",
                  {},
                  false,
                  true},
        // c1 with one line is generic.
        LinesCase{"c1wenx",
                  true,
                  1,
                  3,
                  10,
                  "",
                  {{"\033v", 0}, {"\033[M", 1}, {"\033[L", 1}},
                  true,
                  false},
        LinesCase{"c1region", false, 1, 3, 10, "\033[4;11r\033[11;1H\n\033[1;24r", {}, true, true}),
    [](const testing::TestParamInfo<LinesCase>& info) {
        const LinesCase& c = info.param;
        std::string name = std::string(c.terminal) + (c.insert ? "_insert_" : "_delete_") +
                           std::to_string(c.n) + "_at_" + std::to_string(c.top) + "_" +
                           std::to_string(c.bottom);
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

TEST(LineInsertionAndDeletionRefused, WhenTheTerminalCannotOrTheRowsAreWrong) {
    for (const char* terminal : {"wenx-noscroll", "wenx-ansi"}) {
        test::start_termcap_terminal(terminal);
        for (int r = 0; r < terminal_lines; ++r) {
            screen_goto(r, 0);
            screen_put_string(row_label(r).c_str(), 0, 0);
        }
        test::terminal_output();
        if (std::string(terminal) == "wenx-noscroll") {
            screen_insert_lines(2, 3, 10);
            screen_delete_lines(2, 3, 10);
        }
        screen_insert_lines(0, 3, 10);
        screen_insert_lines(9, 3, 10);
        screen_delete_lines(1, 10, 3);
        screen_delete_lines(1, -1, 3);
        screen_insert_lines(1, 3, 24);
        EXPECT_EQ(test::terminal_output(), "") << terminal;
        for (int r = 0; r < terminal_lines; ++r) EXPECT_EQ(test::image_row_text(r), row_label(r));
    }
}

}  // namespace
}  // namespace wenx

#else

TEST(LineInsertionAndDeletion, TermcapProgramsOnly) {
    GTEST_SKIP() << "the PC program scrolls through the BIOS";
}

#endif
