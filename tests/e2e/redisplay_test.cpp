// Redisplay in the running editor: what reaches the terminal after a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

std::vector<std::string> numbered_lines(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

std::string file_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The scroll-region settings (ESC [ top ; bottom r) among the bytes.
int count_region_settings(const std::string& text) {
    int n = 0;
    for (std::size_t at = text.find("\x1b["); at != std::string::npos;
         at = text.find("\x1b[", at + 1)) {
        std::size_t i = at + 2;
        auto digits = [&] {
            std::size_t start = i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
            return i > start;
        };
        if (digits() && i < text.size() && text[i] == ';' && (++i, digits()) && i < text.size() &&
            text[i] == 'r')
            ++n;
    }
    return n;
}

class Redisplay : public EditorTest, public ::testing::WithParamInterface<Program> {
  protected:
    Options editor(const std::vector<std::string>& args = {}) {
        return editor_options(GetParam().path, args);
    }

    // Starts the editor and types a first key, which clears the version
    // message; returns once the screen is quiet again.
    Session& started(std::vector<std::string> args = {}) {
        Session& s = start(editor(args));
        EXPECT_TRUE(s.wait_row_contains(22, "WENX"));
        s.keys("C-C");
        EXPECT_TRUE(s.wait_row(23, ""));
        EXPECT_TRUE(s.wait_quiet());
        return s;
    }
};

TEST_P(Redisplay, AKeyThatChangesNothingSendsNoByte) {
    Session& s = started();
    // beginning-of-window at the top of the buffer and previous-page at its
    // start leave everything where it was.
    for (const char* keys : {"ESC ,", "ESC V"}) {
        Mark before = s.mark();
        s.burst(keys);
        ASSERT_TRUE(s.wait_quiet(std::chrono::milliseconds(300)));
        EXPECT_EQ(s.bytes_since(before), 0u) << keys << ": " << s.output_since(before);
    }
    EXPECT_EQ(s.cursor(), (Pos{0, 0}));
}

TEST_P(Redisplay, RedrawingTwiceRewritesTheWindowAndItsModeLine) {
    Session& s = started();
    Screen before = s.screen();
    // The window is already centred on point: redraw-display draws its rows
    // and its mode line again.
    Mark mark = s.mark();
    s.keys("C-L");
    ASSERT_TRUE(s.wait_output("WENX", mark));
    ASSERT_TRUE(s.wait_quiet());
    EXPECT_EQ(s.screen().text(), before.text());
    EXPECT_EQ(s.cursor(), (Pos{0, 0}));
    // clear-and-redraw clears the terminal and draws everything.
    mark = s.mark();
    s.burst("ESC C-L");
    ASSERT_TRUE(s.wait_output("WENX", mark));
    ASSERT_TRUE(s.wait_quiet());
    EXPECT_EQ(s.clears_since(mark), 1);
    EXPECT_EQ(s.screen().text(), before.text());
}

TEST_P(Redisplay, NextPageAtTheEndRingsTheBellOnly) {
    Session& s = started();
    Mark before = s.mark();
    s.keys("C-V");
    ASSERT_TRUE(s.wait_output("\a", before));
    ASSERT_TRUE(s.wait_quiet());
    EXPECT_EQ(s.output_since(before), "\a");
}

// The visible bell is shown, then taken back after its pause: its first
// half reaches the terminal before the pause, not together with the second.
TEST_P(Redisplay, TheVisibleBellFlashesForItsPause) {
    dir.write_file("wenx.rc", "set visible-bell on\n");
    Session& s = start(editor_options(GetParam().path, {}, "wenx-slowvb"));
    ASSERT_TRUE(s.wait_row_contains(22, "WENX"));
    ASSERT_TRUE(s.wait_quiet());
    Mark before = s.mark();
    s.keys("C-V");
    ASSERT_TRUE(s.wait_output("\x1b[?5h", before));
    Clock::time_point flashed = Clock::now();
    EXPECT_EQ(s.output_since(before).find("\x1b[?5l"), std::string::npos)
        << "the flash is taken back only after its pause";
    ASSERT_TRUE(s.wait_output("\x1b[?5h\x1b[?5l", before));
    EXPECT_GE(Clock::now() - flashed, milliseconds(300));
    ASSERT_TRUE(s.wait_quiet());
    EXPECT_EQ(s.output_since(before).find('\a'), std::string::npos) << "no audible bell";
}

// On a terminal that pads with pad characters, the delay is those
// characters: they are sent in the terminal stream's blocks, not one write
// each.
TEST_P(Redisplay, AVisibleBellPaddedWithPadCharactersIsNotWrittenByteByByte) {
    dir.write_file("wenx.rc", "set visible-bell on\n");
    Session& s = start(editor_options(GetParam().path, {}, "wenx-padvb"));
    ASSERT_TRUE(s.wait_row_contains(22, "WENX"));
    ASSERT_TRUE(s.wait_quiet());
    Mark before = s.mark();
    s.keys("C-V");
    ASSERT_TRUE(s.wait_output("\x1b[?5l", before));
    ASSERT_TRUE(s.wait_quiet());
    std::string out = s.output_since(before);
    EXPECT_GT(std::count(out.begin(), out.end(), '\0'), 100) << "the padding is sent";
    EXPECT_LT(s.chunks_since(before), 50u);
}

// The rows of a window at the top of the screen showing lines from `top` on.
::testing::AssertionResult shows_lines(const Screen& screen, const std::vector<std::string>& lines,
                                       int top, int rows = 22) {
    for (int r = 0; r < rows; ++r) {
        std::string expected = top + r < static_cast<int>(lines.size()) ? lines[top + r] : "";
        if (screen.row(r) != expected)
            return ::testing::AssertionFailure() << "row " << r << " shows \"" << screen.row(r)
                                                 << "\", not \"" << expected << "\"\n"
                                                 << screen.dump();
    }
    return ::testing::AssertionSuccess();
}

TEST_P(Redisplay, KillingALineMidWindowMovesTheRowsAndWritesOnlyTheNewBottomRow) {
    std::vector<std::string> lines = numbered_lines(100);
    dir.write_file("file.txt", file_text(lines));
    Session& s = started({"file.txt"});
    ASSERT_TRUE(s.wait_row(0, "line 0"));
    // A first change, so that the mode line's '*' is already shown.
    s.burst("x DEL");
    ASSERT_TRUE(s.wait_row_contains(22, " * "));
    s.burst("ESC 1 0 C-N");
    ASSERT_TRUE(s.wait_until("cursor on line 10", [](const Screen& sc) {
        return sc.cursor() == Pos{10, 0};
    }));
    ASSERT_TRUE(s.wait_quiet());
    Mark before = s.mark();
    s.burst("ESC 1 C-K");
    lines.erase(lines.begin() + 10);
    ASSERT_TRUE(s.wait_until("the line gone",
                             [&](const Screen& sc) { return bool(shows_lines(sc, lines, 0)); }));
    ASSERT_TRUE(s.wait_quiet());
    std::string out = s.output_since(before);
    EXPECT_EQ(count_region_settings(out), 2) << out;
    // The one row written is the new bottom row.
    std::size_t written = out.find("line");
    EXPECT_EQ(out.substr(written, 7), "line 22") << out;
    EXPECT_EQ(out.find("line", written + 1), std::string::npos) << out;
    EXPECT_LT(out.size(), 80u) << out;
    EXPECT_EQ(s.cursor(), (Pos{10, 0}));
}

TEST_P(Redisplay, ALongLineIsShownFromTheColumnOfPoint) {
    std::string long_line;
    for (int i = 0; i < 200; ++i) long_line.push_back(static_cast<char>('a' + i % 26));
    dir.write_file("long.txt", "short\n" + long_line + "\n" + long_line + "\n");
    Session& s = started({"long.txt"});
    ASSERT_TRUE(s.wait_row(0, "short"));
    s.burst("C-N ESC 1 5 0 C-F");
    ASSERT_TRUE(s.wait_row(1, long_line.substr(110, 78) + "!"));
    ASSERT_TRUE(s.wait_quiet());
    Screen screen = s.screen();
    EXPECT_EQ(screen.cell(1, 78).text, "!");
    EXPECT_EQ(screen.cell(1, 79).text, " ");
    EXPECT_EQ(screen.row(2), long_line.substr(0, 78) + "!");
    EXPECT_EQ(screen.cursor(), (Pos{1, 40}));
}

// Paged from start to end, a file of about 200 KiB shows the right lines on
// every screen, wherever their texts lie in the line store.
TEST_P(Redisplay, PagingThroughALargeFileShowsEveryScreenRight) {
    std::vector<std::string> lines;
    for (int i = 0; i < 4000; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%05d the quick brown fox jumps over the lazy dog", i);
        lines.emplace_back(text);
    }
    dir.write_file("big.txt", file_text(lines));
    Session& s = started({"big.txt"});
    ASSERT_TRUE(s.wait_row(0, lines[0]));
    for (int top = 0; top + 22 <= static_cast<int>(lines.size());) {
        top += 21;
        s.keys("C-V");
        ASSERT_TRUE(s.wait_until("page at line " + std::to_string(top), [&](const Screen& sc) {
            return sc.row(0) == lines[top] && sc.cursor() == Pos{0, 0};
        }));
        ASSERT_TRUE(s.wait_quiet(std::chrono::milliseconds(20)));
        ASSERT_TRUE(shows_lines(s.screen(), lines, top)) << "page at line " << top;
    }
}

// Forty pages typed in one write: the screen follows only the last one.
TEST_P(Redisplay, ABurstOfPageKeysEndsOnTheRightPageWithAboutOneScreenOfOutput) {
    std::vector<std::string> lines = numbered_lines(5000);
    dir.write_file("lines.txt", file_text(lines));
    Session& s = started({"lines.txt"});
    ASSERT_TRUE(s.wait_row(0, "line 0"));
    Mark before = s.mark();
    s.send(std::string(40, '\x16'));
    ASSERT_TRUE(s.wait_until("page 40", [&](const Screen& sc) {
        return bool(shows_lines(sc, lines, 40 * 21)) && sc.cursor() == Pos{0, 0};
    }));
    ASSERT_TRUE(s.wait_quiet());
    EXPECT_LT(s.bytes_since(before), 2u * 80 * 24);
}

INSTANTIATE_TEST_SUITE_P(Programs, Redisplay, ::testing::ValuesIn(termcap_programs),
                         program_name);

}  // namespace
}  // namespace wenx::e2e
