// Commands that run before the screen has caught up with the text: keys typed
// ahead in one write and keyboard macros.  Deleting a window's top line (a
// join at a line's start, a kill over the top) must leave every window on
// lines that still exist, whatever command comes next; in every program the
// file saved holds what was typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

struct Program3 {
    const char* name;
    const char* path;
    int rows;  // wenx-pc draws its own 25-row display
};

const Program3 all_programs[] = {
    {"fw", WENX_FW_PROGRAM, 24}, {"dos", WENX_DOS_PROGRAM, 24}, {"pc", WENX_PC_PROGRAM, 25}};

std::string numbered_lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// The lines of the file saved with CR LF between them, as the editor writes.
std::string saved(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

std::vector<std::string> numbered_except(int n, std::vector<int> gone) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i)
        if (std::find(gone.begin(), gone.end(), i) == gone.end())
            lines.push_back("line " + std::to_string(i));
    return lines;
}

class Typeahead : public EditorTest, public ::testing::WithParamInterface<Program3> {
  protected:
    int mode_row() const { return GetParam().rows - 2; }
    int message_row() const { return GetParam().rows - 1; }

    // wenx-pc shows the mode line's blanks as no-break spaces.
    ::testing::AssertionResult mode_line_shows(Session& s, const std::string& text) {
        return s.wait_until("the mode line shows " + text, [&](const Screen& screen) {
            std::string row = screen.row(mode_row());
            for (std::size_t at; (at = row.find("\u00a0")) != std::string::npos;)
                row.replace(at, 2, " ");
            return row.find(text) != std::string::npos;
        });
    }
    Session& open(const std::string& text) {
        dir.write_file("f.txt", text);
        Options o = editor_options(GetParam().path, {"f.txt"}, "xterm");
        o.rows = GetParam().rows;
        Session& s = start(o);
        EXPECT_TRUE(mode_line_shows(s, "Buffer: f.txt"));
        EXPECT_TRUE(s.wait_row(0, "line 1"));
        return s;
    }
    // Pages on and returns the number of the line now on the top row.
    int page_on(Session& s, const std::string& pages) {
        std::string before = s.row(0);
        s.keys(pages);
        EXPECT_TRUE(s.wait_until("the page moved", [&](const Screen& screen) {
            return screen.row(0) != before && screen.row(0).rfind("line ", 0) == 0;
        }));
        EXPECT_TRUE(s.wait_quiet());
        return std::stoi(s.row(0).substr(5));
    }
    // Saves and returns the bytes on disk; the editor must still be running.
    std::string save(Session& s) {
        s.keys("C-X C-S");
        EXPECT_TRUE(mode_line_shows(s, "\"f.txt\" -"));
        EXPECT_TRUE(s.running());
        return dir.read_file("f.txt");
    }
};

// A macro that joins the top line of a page onto the line above it and kills
// from the top of the window, run after paging on: the window's top line is
// gone before any redisplay.
TEST_P(Typeahead, AMacroThatDeletesTheWindowsTopLine) {
    Session& s = open(numbered_lines(100));
    int first = page_on(s, "C-V");
    // Recording runs the commands too, all typed at once; the window is
    // recentred when the screen catches up.
    s.burst("C-X ( DEL M-, C-K C-X )");
    ASSERT_TRUE(s.wait_until("the joined line emptied", [&](const Screen& screen) {
        return screen.row(screen.cursor().row).empty();
    }));
    ASSERT_TRUE(s.wait_quiet());
    page_on(s, "C-V");
    int second = page_on(s, "C-V");
    s.keys("C-X e");
    ASSERT_TRUE(s.wait_until("the macro ran", [&](const Screen& screen) {
        return screen.row(0) != "line " + std::to_string(second);
    }));
    // Each run joins the top line onto the line above it and empties that
    // line from the window's new top.
    std::vector<std::string> lines = numbered_except(100, {first, second});
    lines[first - 2] = "";
    lines[second - 3] = "";
    EXPECT_EQ(save(s), saved(lines) + "\r\n");
}

// Killing to the end of the line above the top and typing, all in one write:
// the typed text lands on the joined line and reaches the file.
TEST_P(Typeahead, KillingAcrossTheTopThenTypingInOneWrite) {
    Session& s = open(numbered_lines(100));
    int top = page_on(s, "C-V");
    s.burst("C-P C-E C-K M-, Z Z Z");
    std::string joined = "ZZZline " + std::to_string(top - 1) + "line " + std::to_string(top);
    ASSERT_TRUE(s.wait_text(joined));
    std::vector<std::string> lines = numbered_except(100, {top});
    lines[top - 2] = joined;
    EXPECT_EQ(save(s), saved(lines) + "\r\n");
    s.keys("M->");
    EXPECT_TRUE(s.wait_row(GetParam().rows - 3, ""));
    EXPECT_TRUE(s.running());
}

INSTANTIATE_TEST_SUITE_P(Programs, Typeahead, ::testing::ValuesIn(all_programs),
                         [](const ::testing::TestParamInfo<Program3>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace wenx::e2e
