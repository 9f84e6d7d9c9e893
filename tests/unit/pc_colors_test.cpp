// The colours of wenx-pc: the attribute computed from the three settings, the
// mode line in its own colours (or the normal ones when it does not stand
// out), and a change of colour redrawing the whole screen in the new ones.
#include <gtest/gtest.h>

#include "store/build.h"

#if WENX_PC

#include "command/command_table.h"
#include "command/executor.h"
#include "display/mode_line.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "pc/pc_colors.h"
#include "pc/pc_video.h"
#include "platform/bios.h"
#include "support/edit_fixture.h"
#include "support/scripted_console.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

int attribute_at(int r, int c) { return platform::bios_display_cell(r, c) >> 8; }

class PcColors : public test::EditTest {
  protected:
    void SetUp() override {
        platform::bios_power_on();
        pc_video_setup();
        defaults();
        EditTest::SetUp();
    }
    void TearDown() override {
        EditTest::TearDown();
        defaults();
        platform::bios_power_on();
    }
    static void defaults() {
        foreground_color = 7;
        background_color = 0;
        mode_line_color = 0;
        mode_line_should_standout = 1;
        normal_colors();
    }
};

TEST_F(PcColors, TheAttributeOfTheSettings) {
    struct Case {
        int foreground, background, mode_line;
        int normal, mode;
    } cases[] = {
        {7, 0, 0, 0x07, 0x70},      {14, 1, 0, 0x1E, 0xE1},    {7, 0, 0x4F, 0x07, 0x4F},
        {7, 0, 0x14F, 0x07, 0x4F},  // above 255: the low byte
        {23, 17, 0, 0x17, 0x71},    // above 15: the low four bits
        {-1, 0, -1, 0x0F, 0xFF},
    };
    for (const Case& c : cases) {
        foreground_color = c.foreground;
        background_color = c.background;
        mode_line_color = c.mode_line;
        normal_colors();
        EXPECT_EQ(text_attribute, c.normal) << c.foreground << "/" << c.background;
        mode_line_colors();
        EXPECT_EQ(text_attribute, c.mode) << c.mode_line;
    }
    set_text_colors(14, 1);
    EXPECT_EQ(text_attribute, 0x1E);
}

TEST_F(PcColors, TheModeLineIsDrawnInItsColoursOnlyWhenItStandsOut) {
    set_text("text|");
    mode_line_color = 0x4F;
    mode_line_dirty = 1;
    redisplay();
    int row = window_rows - 1;
    for (int c = 0; c < 78; ++c) ASSERT_EQ(attribute_at(row, c), 0x4F) << c;
    EXPECT_EQ(attribute_at(row, 79), 0x07) << "the last column is never written";
    EXPECT_EQ(attribute_at(0, 0), 0x07);
    EXPECT_EQ(text_attribute, 0x07) << "normal again after the mode line";

    // No longer standing out, it is written again in the normal colours,
    // letters included, though the image holds them already.
    mode_line_should_standout = 0;
    mode_line_dirty = 1;
    redisplay();
    for (int c = 0; c < 79; ++c) ASSERT_EQ(attribute_at(row, c), 0x07) << c;
}

TEST_F(PcColors, SettingAColourRedrawsTheScreenInIt) {
    set_text("text|");
    redisplay();
    test::console().type("background-color\r1\r");
    execute_command(find_command_by_name("set"));
    test::console().type("foreground-color\r14\r");
    execute_command(find_command_by_name("set"));
    redisplay();
    EXPECT_EQ(text_attribute, 0x1E);
    EXPECT_EQ(attribute_at(0, 0), 0x1E);
    EXPECT_EQ(attribute_at(5, 40), 0x1E) << "cleared in the new background";
    EXPECT_EQ(attribute_at(window_rows - 1, 0), 0xE1) << "the mode line: the colours exchanged";
    test::console().type("mode-line-color\r32\r");
    execute_command(find_command_by_name("set"));
    redisplay();
    EXPECT_EQ(attribute_at(window_rows - 1, 0), 0x20);
}

}  // namespace
}  // namespace wenx

#else

TEST(PcColors, PcProgramOnly) { GTEST_SKIP() << "the colours are wenx-pc's"; }

#endif
