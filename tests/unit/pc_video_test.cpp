// The PC video driver of wenx-pc on the BIOS stand-in: the row count from the
// data area, the 43-line and 25-line screens, the set-up that undoes a 43-line
// screen left behind, the character writer's cursor, and the bell.
#include <gtest/gtest.h>

#include "store/build.h"

#if WENX_PC

#include <string>

#include "pc/pc_video.h"
#include "platform/bios.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

// Tests the driver without the editor around it. The monitor has 50 rows so that the 43-line
// screen can be had, and it is attached before pc_video_setup runs.
class PcVideo : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::bios_power_on();
        platform::bios_draw_into(&drawn, 50, 80);  // an EGA's monitor
        text_attribute = 7;
        pc_video_setup();
    }
    void TearDown() override {
        platform::bios_power_on();
        text_attribute = 7;
        pc_video_setup();
    }

    static std::string row(int r, int from = 0, int to = 79) {
        std::string s;
        for (int c = from; c <= to; ++c) s.push_back(char(platform::bios_display_cell(r, c) & 0xFF));
        return s;
    }
    // The writer's cursor and the BIOS cursor together, as the screen's
    // cursor motion keeps them.
    static void writer_at(int row, int column) {
        // The driver keeps its own row and column beside the BIOS cursor. Setting one alone would
        // start a test with the two out of step.
        pc_video_cursor_row = row;
        pc_video_cursor_column = column;
        pc_video_set_cursor(row * 256 + column);
    }
    // The index port selects the register that the data port then gives, so the write must come
    // first.
    static int crtc(int index) {
        platform::port_out(0x3D4, std::uint8_t(index));
        return platform::port_in(0x3D5);
    }
    static int cursor_shape() {
        platform::Registers r;
        r.ax = 0x0300;
        platform::bios_video_interrupt_10h(r);
        return r.cx;
    }
    // The length is a 16-bit word with its low byte first: 0x1B80 puts 0x80 at 0x4C and 0x1B at
    // 0x4D.
    static void set_buffer_length(int length) {
        platform::bios_set_data_byte(0x4C, std::uint8_t(length & 0xFF));
        platform::bios_set_data_byte(0x4D, std::uint8_t(length >> 8));
    }

    // Receives what bios_draw_display sends to the terminal, which the bell test compares byte for
    // byte.
    std::string drawn;
};

// A row takes 160 bytes, and the expected counts fit (length - 1) / 160: 0x1B80 is 7040, exactly
// 44 rows, and gives 43, while 0x0FA0 is 4000 and gives 24. A result above 43 is not believed and
// becomes 25.
TEST_F(PcVideo, RowsComeFromTheBufferLength) {
    struct Case {
        int length, rows;
    } cases[] = {
        {0x1000, 25}, {0x1B80, 43}, {0x0FA0, 24}, {0x1B00, 43}, {0x1A00, 41},
        {0x2000, 25},  // 51 rows: above 43
        {0x1F40, 25},  // 49 rows
    };
    for (const Case& c : cases) {
        set_buffer_length(c.length);
        EXPECT_EQ(pc_video_count_rows(), c.rows) << std::hex << c.length;
    }
}

TEST_F(PcVideo, The43LineScreenKeepsTheCursor) {
    // Only the BIOS cursor is moved here, so the driver's row 5 and column 7 below show that the
    // switch carried the position over to its own pair.
    pc_video_set_cursor(5 * 256 + 7);
    ega_43_line_mode();
    EXPECT_EQ(pc_video_rows, 43);
    EXPECT_EQ(pc_video_columns, 80);
    EXPECT_EQ(pc_video_count_rows(), 43);
    EXPECT_EQ(pc_video_get_cursor(), 5 * 256 + 7);
    EXPECT_EQ(pc_video_cursor_row, 5);
    EXPECT_EQ(pc_video_cursor_column, 7);
    EXPECT_EQ(platform::bios_data_byte(0x87) & 1, 1);
    EXPECT_EQ(cursor_shape(), 0x0600);
    EXPECT_EQ(crtc(0x14), 7);
    EXPECT_EQ(pc_video_get_mode(), 3);

    // Back to 25 lines: text mode again, the display cleared.
    pc_video_write_char('x', 10);
    ega_25_line_mode();
    EXPECT_EQ(pc_video_count_rows(), 25);
    EXPECT_EQ(row(5, 7, 16), std::string(10, ' '));
    // Bit 7 is masked out, so its value does not matter to this check.
    EXPECT_EQ(platform::bios_data_byte(0x87) & 0x7F, 0);
    EXPECT_EQ(cursor_shape(), 0x0607);
    EXPECT_EQ(crtc(0x14), 0x0D);
}

TEST_F(PcVideo, AnAdapterWithout43LinesStaysAt25) {
    // Powering on again drops the fixture's monitor. One of 30 rows is too small, and the request
    // for 43 lines then leaves the screen at 25.
    platform::bios_power_on();
    platform::bios_draw_into(&drawn, 30, 80);
    ega_43_line_mode();
    EXPECT_EQ(pc_video_rows, 25);
}

TEST_F(PcVideo, SetUpReturnsA43LineScreenLeftBehindTo25) {
    ega_43_line_mode();
    // Row 30 does not exist on a 25-line screen, so the old position could not be kept.
    pc_video_set_cursor(30 * 256 + 2);
    pc_video_setup();
    EXPECT_EQ(pc_video_count_rows(), 25);
    EXPECT_EQ(pc_video_rows, 25);
    EXPECT_EQ(pc_video_cursor_row, 0) << "the mode set homed the cursor";
    EXPECT_EQ(cursor_shape(), 0x0607);
    // A 25-line screen is left as it is.
    pc_video_set_cursor(3 * 256 + 4);
    pc_video_write_char('k', 1);
    // No mode is set this time: the character stays, and the driver takes its row and column from
    // the BIOS cursor.
    pc_video_setup();
    EXPECT_EQ(pc_video_cursor_row, 3);
    EXPECT_EQ(pc_video_cursor_column, 4);
    EXPECT_EQ(row(3, 4, 4), "k");
}

struct WriterCase {
    const char* name;
    int row, column;  // where the writer starts
    const char* text;
    int end_row, end_column;
    int check_row;
    const char* check;  // columns 0..5 of check_row afterwards
};

// The "q" at the start of row 24 appears on row 23 if the screen scrolled. With "xy" from column
// 78, "y" fills the last cell, so the writer wraps and scrolls and ends at row 24, column 0. Two
// backspaces from column 5 put "c" in column 3.
TEST_F(PcVideo, TheCharacterWriter) {
    const WriterCase cases[] = {
        {"plain", 2, 1, "ab", 2, 3, 2, " ab   "},
        {"the last cell scrolls", 24, 78, "xy", 24, 0, 23, "q     "},
        {"line feed keeps the column", 24, 3, "\n", 24, 3, 23, "q     "},
        {"line feed above the bottom", 10, 3, "\n", 11, 3, 23, "      "},
        {"carriage return", 7, 5, "\r", 7, 0, 7, "      "},
        {"backspace", 7, 5, "\b\bc", 7, 4, 7, "   c  "},
        {"backspace in column 0", 7, 0, "\bd", 7, 1, 7, "d     "},
    };
    for (const WriterCase& c : cases) {
        // A fresh display for each case, or the "q" of an earlier scroll would still be on row 23.
        platform::bios_power_on();
        pc_video_setup();
        writer_at(24, 0);
        pc_video_put_char('q');  // a mark on the last row, to see a scroll
        writer_at(c.row, c.column);
        pc_video_put_string(c.text);
        EXPECT_EQ(pc_video_cursor_row, c.end_row) << c.name;
        EXPECT_EQ(pc_video_cursor_column, c.end_column) << c.name;
        EXPECT_EQ(pc_video_get_cursor(), c.end_row * 256 + c.end_column) << c.name;
        EXPECT_EQ(row(c.check_row, 0, 5), c.check) << c.name;
    }
    // A NUL changes nothing, not even the cursor.
    platform::bios_power_on();
    pc_video_setup();
    writer_at(7, 2);
    pc_video_put_char(0);
    EXPECT_EQ(pc_video_cursor_column, 2);
    EXPECT_EQ(pc_video_get_cursor(), 7 * 256 + 2);
    EXPECT_EQ(row(7), std::string(80, ' '));
    // The last cell of the last row: written, then scrolled up with the rest.
    platform::bios_power_on();
    pc_video_setup();
    writer_at(24, 79);
    pc_video_put_char('z');
    EXPECT_EQ(row(23, 79, 79), "z");
    EXPECT_EQ(row(24), std::string(80, ' '));
}

// Three cells become 0x1E77, "w" in attribute 0x1E, and the fourth keeps the 0x0720 it had from
// power-on.
TEST_F(PcVideo, WritesAndScrollsInTheTextAttribute) {
    text_attribute = 0x1E;
    pc_video_set_cursor(0);
    pc_video_write_char('w', 3);
    EXPECT_EQ(platform::bios_display_cell(0, 2), 0x1E77);
    EXPECT_EQ(platform::bios_display_cell(0, 3), 0x0720);
    EXPECT_EQ(pc_video_get_cursor(), 0) << "the BIOS write leaves the cursor";
    pc_video_write_char('w', 0);  // nothing, not 65536 cells
    EXPECT_EQ(platform::bios_display_cell(0, 3), 0x0720);
    // A negative count scrolls down: row 0 moves to row 2, and the two rows opened above are
    // filled with 0x1E20.
    pc_video_scroll(-2, 0, 0, 24, 79);
    EXPECT_EQ(platform::bios_display_cell(2, 2), 0x1E77);
    EXPECT_EQ(platform::bios_display_cell(0, 40), 0x1E20) << "scrolled in, in the attribute";
    // A count of 0 blanks the whole region and moves nothing.
    pc_video_scroll(0, 0, 0, 24, 79);
    EXPECT_EQ(platform::bios_display_cell(2, 2), 0x1E20);
}

TEST_F(PcVideo, TheBellSoundsOnceForAnyCount) {
    // Sends what is still waiting to be drawn, so that after the clear only the bell's own output
    // is left to compare.
    platform::bios_draw_display();
    drawn.clear();
    ring_bell(3);
    platform::bios_draw_display();
    EXPECT_EQ(drawn, "\a");
    drawn.clear();
    pc_video_put_char(7);
    platform::bios_draw_display();
    EXPECT_EQ(drawn, "\a");
    // The low two bits of port 0x61 drive the speaker and must both be 0 after the beep.
    EXPECT_EQ(platform::port_in(0x61) & 3, 0) << "the speaker is off again";
}

}  // namespace
}  // namespace wenx

#else

TEST(PcVideo, PcProgramOnly) { GTEST_SKIP() << "the PC video driver is wenx-pc's"; }

#endif
