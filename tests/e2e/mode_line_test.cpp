// The mode line of the running editor: the default template's exact text,
// standout, the fill and the clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

class ModeLine : public EditorTest, public ::testing::WithParamInterface<Program> {
  protected:
    Options editor(const char* term = "xterm-256color") {
        return editor_options(GetParam().path, {}, term);
    }
};

TEST_P(ModeLine, TheDefaultTemplateInStandout) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row(22, "     WENX (Text)   Buffer: Main  \"[No file]\" - (10:00)"));
    Screen screen = s.screen();
    // Standout blanks fill it through column 77; the last two columns are
    // cleared and plain.
    for (int c = 0; c < 78; ++c) EXPECT_TRUE(screen.cell(22, c).reverse) << "column " << c;
    EXPECT_FALSE(screen.cell(22, 78).reverse);
    EXPECT_FALSE(screen.cell(22, 79).reverse);
    EXPECT_EQ(screen.row(22, Trim::no).substr(78), "  ");
    // Nothing else is in standout.
    for (int r = 0; r < 24; ++r) {
        if (r == 22) continue;
        for (int c = 0; c < 80; ++c) ASSERT_FALSE(screen.cell(r, c).reverse) << r << "," << c;
    }
}

TEST_P(ModeLine, WithoutStandoutTheFillIsDashes) {
    Session& s = start(editor("wenx-noso"));
    std::string expected = "---  WENX (Text)   Buffer: Main  \"[No file]\" - (10:00) ";
    expected += std::string(78 - expected.size(), '-');
    ASSERT_TRUE(s.wait_row(22, expected));
    EXPECT_FALSE(s.cell(22, 0).reverse);
}

TEST_P(ModeLine, AChangeShowsTheStar) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row_contains(22, "\"[No file]\" - (10:00)"));
    s.keys("x");
    ASSERT_TRUE(s.wait_row_contains(22, "\"[No file]\" * (10:00)"));
    EXPECT_TRUE(s.wait_row(0, "x"));
}

// The rows of the windows after splitting and deleting, as the window ring
// divides them: each window ends in its mode line, and only the bottom one
// shows the clock.
TEST_P(ModeLine, WindowGeometryAfterSplittingAndDeleting) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row_contains(22, "WENX"));
    auto mode_line_rows = [](const Screen& screen) {
        std::vector<int> rows;
        for (int r = 0; r < 23; ++r)
            if (screen.row(r).find("WENX (Text)") != std::string::npos) rows.push_back(r);
        return rows;
    };
    struct Step {
        const char* keys;
        std::vector<int> rows;  // the mode-line rows, top to bottom
    };
    const Step steps[] = {
        {"C-X 2", {11, 22}},                                      // 12 and 11 rows
        {"C-X 2", {11, 17, 22}},                                  // the lower one: 6 and 5
        {"C-X D", {11, 22}},                                      // the window above takes the rows
        {"C-X 1", {22}},           {"ESC 3 C-X 2", {8, 15, 22}},  // 9, 7 and 7 rows
        {"C-X O C-X D", {15, 22}},  // the top window: the one below takes its rows
    };
    for (const Step& step : steps) {
        s.burst(step.keys);
        ASSERT_TRUE(s.wait_until(
            step.keys, [&](const Screen& screen) { return mode_line_rows(screen) == step.rows; }));
        ASSERT_TRUE(s.wait_quiet());
        Screen screen = s.screen();
        for (int r : step.rows) {
            bool bottom = r == 22;
            EXPECT_EQ(screen.row(r).find("(10:00)") != std::string::npos, bottom)
                << step.keys << ": row " << r;
            EXPECT_TRUE(screen.cell(r, 0).reverse) << step.keys << ": row " << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ModeLine, ::testing::ValuesIn(termcap_programs),
                         program_name);

}  // namespace
}  // namespace wenx::e2e
