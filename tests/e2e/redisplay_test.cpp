// Redisplay in the running editor: what reaches the terminal after a key.
#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"

namespace wenx::e2e {
namespace {

struct Program {
    const char* name;
    const char* path;
};

const Program programs[] = {{"fw", WENX_FW_PROGRAM}, {"dos", WENX_DOS_PROGRAM}};

class Redisplay : public E2eTest, public ::testing::WithParamInterface<Program> {
protected:
    Options editor() {
        Options o = dir.options({GetParam().path});
        o.term = "xterm-256color";
        o.env.push_back({"WENX_TEST_CLOCK", "2026-12-27 10:00:00"});
        return o;
    }

    // Starts the editor and types a first key, which clears the version
    // message; returns once the screen is quiet again.
    Session& started() {
        Session& s = start(editor());
        EXPECT_TRUE(s.wait_row(23, "Wenx (4.8c)"));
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

INSTANTIATE_TEST_SUITE_P(Programs, Redisplay, ::testing::ValuesIn(programs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wenx::e2e
