// The PC BIOS stand-in: the video services and the data area they keep, the
// ports and the speaker, the drawing of the display onto a terminal (in
// process into a string, and on a pseudo-terminal with the terminal given
// back on the way out and around a child), and the keyboard's service on a
// terminal's bytes.
#include "platform/bios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "support.h"

namespace {

using namespace platform;
using platform_test::await_order;
using platform_test::PtyChild;
using platform_test::report;

// Packs two bytes into one register value, masking both so that neither can spill into the other:
// reg(80, 3) is 0x5003.
std::uint16_t reg(int high, int low) { return std::uint16_t(((high & 0xFF) << 8) | (low & 0xFF)); }

// Runs one video service and returns the registers as the service left them, so callers read
// results from the returned copy. The zero defaults mean page 0 and row 0, column 0.
Registers video(int ah, int al = 0, std::uint16_t bx = 0, std::uint16_t cx = 0,
                std::uint16_t dx = 0) {
    Registers r;
    r.ax = reg(ah, al);
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    bios_video_interrupt_10h(r);
    return r;
}

// The page travels in BH, the row in DH and the column in DL, so row 12, column 34 goes out as
// 0x0C22.
void set_cursor(int row, int column, int page = 0) { video(0x02, 0, reg(page, 0), 0, reg(row, column)); }
void write_chars(int ch, int attribute, int count, int page = 0) {
    video(0x09, ch, reg(page, attribute), std::uint16_t(count));
}
// The write service leaves the cursor where it is, so every character needs its own move. The
// cursor ends on the last character, not after it, which is why many drawing tests place it again
// before they compare output.
void put_text(int row, int column, const std::string& text, int attribute = 0x07) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        set_cursor(row, column + int(i));
        write_chars((unsigned char)text[i], attribute, 1);
    }
}
// Keeps the low byte of each cell, the character, and drops the attribute. Both ends are included:
// columns 0 to 3 give four characters.
std::string row_text(int row, int from = 0, int to = 79) {
    std::string s;
    for (int c = from; c <= to; ++c) s.push_back(char(bios_display_cell(row, c) & 0xFF));
    return s;
}
void load_8x8_font() { video(0x11, 0x12); }

// Powers the machine on before and after each test, since the display, the data area and the ports
// are shared by the whole process. Tests change the display through the video services and then
// compare the exact bytes that the next drawing sends.
class PlatformBios : public ::testing::Test {
  protected:
    void SetUp() override { bios_power_on(); }
    void TearDown() override { bios_power_on(); }
    // Draws onto a monitor of the size into `drawn`, the first drawing (which
    // takes the terminal and sends everything) dropped.
    void watch(int rows = 25, int columns = 80) {
        bios_draw_into(&drawn, rows, columns);
        bios_draw_display();
        drawn.clear();
    }
    // Empties the string first, so the result is what this one drawing sent and nothing from
    // earlier ones.
    std::string draw() {
        drawn.clear();
        bios_draw_display();
        return drawn;
    }
    std::string drawn;
};

// --- Video services and the data area. ---

TEST_F(PlatformBios, ModeSetKeepsItsStateInTheDataArea) {
    EXPECT_EQ(bios_data_byte(0x49), 3);
    EXPECT_EQ(bios_data_word(0x4A), 80);
    // 0x1000 is 4096 bytes; the 25 rows of 80 two-byte cells take 4000 of them.
    EXPECT_EQ(bios_data_word(0x4C), 0x1000);
    EXPECT_EQ(bios_data_word(0x60), 0x0607);
    EXPECT_EQ(bios_data_word(0x63), 0x3D4);
    // Holds the number of the last row, one less than the count of rows.
    EXPECT_EQ(bios_data_byte(0x84), 24);
    Registers state = video(0x0F);
    EXPECT_EQ(state.ax, reg(80, 3));
    EXPECT_EQ(state.bx >> 8, 0);
    // A blank cell is attribute 0x07 in the high byte and a space, 0x20, in the low byte.
    EXPECT_EQ(bios_display_cell(24, 79), 0x0720);

    put_text(3, 4, "x");
    set_cursor(5, 6);
    video(0x00, 0x83);  // bit 7: memory kept
    EXPECT_EQ(bios_display_cell(3, 4), 0x0778);
    EXPECT_EQ(bios_data_word(0x50), 0) << "the cursor goes home";
    // Bit 7 of this byte records that the last mode set kept the memory; the plain mode set below
    // clears both the bit and the display.
    EXPECT_EQ(bios_data_byte(0x87) & 0x80, 0x80);
    video(0x00, 0x03);
    EXPECT_EQ(bios_display_cell(3, 4), 0x0720);
    EXPECT_EQ(bios_data_byte(0x87) & 0x80, 0);
}

TEST_F(PlatformBios, CursorPositionsPerPageAndTheShape) {
    set_cursor(12, 34);
    // Moves page 3's cursor while page 0 is shown. Page 0 must still report (12, 34), both through
    // the service and in its word at 0x50.
    set_cursor(1, 2, 3);
    EXPECT_EQ(video(0x03, 0, reg(0, 0)).dx, reg(12, 34));
    EXPECT_EQ(video(0x03, 0, reg(3, 0)).dx, reg(1, 2));
    EXPECT_EQ(bios_data_word(0x50), reg(12, 34));
    video(0x01, 0, 0, 0x0600);
    EXPECT_EQ(video(0x03).cx, 0x0600);
    EXPECT_EQ(bios_data_word(0x60), 0x0600);
}

TEST_F(PlatformBios, WriteRepeatsFromTheCursorWhichStays) {
    // Two columns are left in row 1, so the third of three characters lands in row 2, column 0.
    set_cursor(1, 78);
    write_chars('a', 0x1E, 3);
    EXPECT_EQ(bios_display_cell(1, 78), 0x1E61);
    EXPECT_EQ(bios_display_cell(1, 79), 0x1E61);
    EXPECT_EQ(bios_display_cell(2, 0), 0x1E61) << "on into the next row";
    EXPECT_EQ(bios_display_cell(2, 1), 0x0720);
    EXPECT_EQ(video(0x03).dx, reg(1, 78));
    // Never beyond the display's end; nothing for a count of 0 or page 1.
    set_cursor(24, 79);
    // Just one cell is left here, so 499 of the 500 repeats must be dropped. The read of row 25
    // below checks that they did not run on into the memory after the display.
    write_chars('z', 0x07, 500);
    EXPECT_EQ(bios_display_cell(24, 79), 0x077A);
    EXPECT_EQ(bios_display_cell(25, 0), 0x0720);
    set_cursor(0, 0);
    write_chars('q', 0x07, 0);
    write_chars('q', 0x07, 1, 1);
    EXPECT_EQ(bios_display_cell(0, 0), 0x0720);
}

struct ScrollCase {
    const char* name;
    // The corners are inclusive, and a line count of 0 blanks the whole rectangle.
    int ah, lines, top, left, bottom, right;
    std::vector<std::string> rows;  // rows 0..4, columns 0..3, after the scroll
};

TEST_F(PlatformBios, ScrollsAndBlanksRectangles) {
    // In "up one", row 1 takes "ccc" from row 2 but keeps its own "b" in column 3, outside the
    // rectangle. In "clipped to the display", the corner (99, 200) is cut to the last row and
    // column, so row 4 receives blanks from row 5. In "empty", the bottom lies above the top and
    // nothing moves.
    const ScrollCase cases[] = {
        {"up one", 0x06, 1, 1, 0, 3, 2, {"aaaa", "cccb", "dddc", "   d", "eeee"}},
        {"down two", 0x07, 2, 0, 1, 4, 3, {"a   ", "b   ", "caaa", "dbbb", "eccc"}},
        {"zero blanks", 0x06, 0, 1, 1, 2, 2, {"aaaa", "b  b", "c  c", "dddd", "eeee"}},
        {"more than its height", 0x07, 9, 3, 0, 4, 3, {"aaaa", "bbbb", "cccc", "    ", "    "}},
        {"clipped to the display", 0x06, 1, 3, 2, 99, 200, {"aaaa", "bbbb", "cccc", "ddee", "ee  "}},
        {"empty", 0x06, 1, 3, 2, 2, 3, {"aaaa", "bbbb", "cccc", "dddd", "eeee"}},
    };
    for (const ScrollCase& c : cases) {
        bios_power_on();
        for (int r = 0; r < 5; ++r) put_text(r, 0, std::string(4, char('a' + r)));
        // Rows below 4 are blank, so what scrolls in from below 4 is blank.
        video(c.ah, c.lines, reg(0x17, 0), reg(c.top, c.left), reg(c.bottom, c.right));
        for (int r = 0; r < 5; ++r) EXPECT_EQ(row_text(r, 0, 3), c.rows[r]) << c.name << " row " << r;
    }
    // The uncovered cells take the fill attribute.
    bios_power_on();
    // A scroll of the full display by one uncovers row 24 alone. Row 23 takes over the old row 24
    // and so keeps attribute 0x07.
    video(0x06, 1, reg(0x4F, 0), reg(0, 0), reg(24, 79));
    EXPECT_EQ(bios_display_cell(24, 0), 0x4F20);
    EXPECT_EQ(bios_display_cell(23, 0), 0x0720);
}

TEST_F(PlatformBios, TheEightByEightSetGives43RowsOnAnEgaOnly) {
    // The size of the monitor is given before the font is loaded, because it decides whether 43
    // rows are available.
    bios_draw_into(&drawn, 50, 80);
    load_8x8_font();
    EXPECT_EQ(bios_data_byte(0x84), 42);
    EXPECT_EQ(bios_data_byte(0x85), 8);
    // 0x1B80 is 7040 bytes, room for 44 rows of 160 bytes, one more than is shown.
    EXPECT_EQ(bios_data_word(0x4C), 0x1B80);
    video(0x00, 0x03);
    EXPECT_EQ(bios_data_word(0x4C), 0x1000);
    EXPECT_EQ(bios_data_byte(0x84), 24);

    // A monitor of fewer rows is on an adapter without the 43-line screen.
    bios_power_on();
    // One row short of the 43 needed, so loading the font must leave the 25-row screen as it was.
    bios_draw_into(&drawn, 42, 80);
    load_8x8_font();
    EXPECT_EQ(bios_data_word(0x4C), 0x1000);
    EXPECT_EQ(bios_data_byte(0x84), 24);
    // The hardware stays what it was found to be while the machine runs.
    bios_draw_into(&drawn, 50, 80);
    load_8x8_font();
    EXPECT_EQ(bios_data_byte(0x84), 24);
}

TEST_F(PlatformBios, PortsAndTheDataAreaKeepWhatIsWritten) {
    // Port 0x3D4 selects a register and 0x3D5 carries its value. Selecting 0x14 again at the end
    // shows that the 9 written to register 0x0A did not replace the 7.
    port_out(0x3D4, 0x14);
    port_out(0x3D5, 7);
    port_out(0x3D4, 0x0A);
    port_out(0x3D5, 9);
    port_out(0x3D4, 0x14);
    EXPECT_EQ(port_in(0x3D5), 7);
    // Nothing answers at this port, and such a read gives all bits set.
    EXPECT_EQ(port_in(0x2F8), 0xFF);
    bios_set_data_byte(0x87, std::uint8_t(bios_data_byte(0x87) | 1));
    EXPECT_EQ(bios_data_byte(0x87) & 1, 1);
}

TEST_F(PlatformBios, TheSpeakerRingsTheTerminalsBellOncePerBeep) {
    watch();
    // Programs timer channel 2 with the divisor 0x02DC, low byte first, then sets the two low bits
    // of port 0x61 to sound the speaker and puts the old value back. The sound counts when those
    // bits go from off to on, so the repeated write adds none.
    auto beep = [](std::uint8_t mode) {
        port_out(0x43, mode);
        port_out(0x42, 0xDC);
        port_out(0x42, 0x02);
        std::uint8_t kept = port_in(0x61);
        port_out(0x61, std::uint8_t(kept | 3));
        port_out(0x61, std::uint8_t(kept | 3));  // still on: no second sound
        port_out(0x61, kept);
    };
    beep(0xB6);
    // Beeps are held until the next drawing, which sends one bell for each and then forgets them.
    EXPECT_EQ(draw(), "\a");
    EXPECT_EQ(draw(), "");
    beep(0xB6);
    beep(0xB6);
    EXPECT_EQ(draw(), "\a\a");
    beep(0xB0);  // channel 2 counting, not a square wave: silent
    EXPECT_EQ(draw(), "");
}

// --- Drawing. ---

TEST_F(PlatformBios, TheFirstDrawingTakesTheTerminalAndSendsEveryCell) {
    put_text(0, 0, "Hi");
    set_cursor(3, 4);
    bios_draw_into(&drawn, 25, 80);
    EXPECT_EQ(drawn, "") << "nothing before the first drawing";
    bios_draw_display();
    // Line wrap off, cursor shown, colours reset, home and clear make 22 bytes; the colour
    // sequence adds 8. All cells share attribute 0x07, so no further colour is sent.
    ASSERT_EQ(drawn.rfind("\x1b[?7l\x1b[?25h\x1b[0m\x1b[H\x1b[2J\x1b[37;40mHi", 0), 0u) << drawn;
    // 2000 cells of one byte each, a new line for each row after the first,
    // and the cursor left at (3, 4).
    EXPECT_EQ(drawn.size(), 22 + 8 + 2000 + 24 * 2 + 6) << drawn;
    // The terminal counts from 1, so row 3, column 4 becomes 4;5.
    EXPECT_EQ(drawn.substr(drawn.size() - 6), "\x1b[4;5H");
    EXPECT_EQ(draw(), "") << "nothing changed, nothing sent";
}

TEST_F(PlatformBios, LaterDrawingsSendOnlyTheCellsThatChanged) {
    watch();
    put_text(2, 5, "A");
    // Writing "A" moves the terminal's cursor one to the right while the PC's cursor stays on the
    // cell, hence the backspace.
    EXPECT_EQ(draw(), "\x1b[3;6HA\b");
    // A short stretch of unchanged cells in the same colours is written
    // again rather than jumped over; a longer one is jumped over.
    put_text(4, 10, "b");
    put_text(4, 13, "c");
    put_text(4, 30, "d");
    // This is where the terminal's cursor stands after "d", so no move follows the text.
    set_cursor(4, 31);
    // The two blanks between "b" and "c" are sent again. After "c" the terminal is at column 14,
    // and 16 columns on is 30, where "d" goes.
    EXPECT_EQ(draw(), "\x1b[5;11Hb  c\x1b[16Cd");
    // Writing what is there already sends no cell: only the cursor moves.
    put_text(4, 10, "b");
    // The cursor goes from column 31 back to 10, which is 21 to the left.
    EXPECT_EQ(draw(), "\x1b[21D");
}

struct CursorMoveCase {
    const char* name;
    int row, column;
    const char* sent;
};

TEST_F(PlatformBios, TheCursorTakesTheShortestWay) {
    // From (5, 10), over a row of "0123456789..." in the colours set.
    const CursorMoveCase cases[] = {
        {"one right, over a cell written again", 5, 11, "a"},
        {"three right, the same", 5, 13, "abc"},
        {"four right", 5, 14, "\x1b[4C"},
        {"one left", 5, 9, "\b"},
        {"five left", 5, 5, "\x1b[5D"},
        {"to the row's start", 5, 0, "\r"},
        {"to the next row's start", 6, 0, "\r\n"},
        {"one down", 6, 10, "\n"},
        {"one up", 4, 10, "\x1b[A"},
        {"anywhere else", 20, 40, "\x1b[21;41H"},
    };
    std::string text;
    // Adding 26 keeps the remainder from going negative left of column 10: column 0 gives 16, the
    // letter "q".
    for (int c = 0; c < 80; ++c) text.push_back(char('a' + (c - 10 + 26) % 26));
    for (const CursorMoveCase& c : cases) {
        bios_power_on();
        for (int r = 0; r < 25; ++r) put_text(r, 0, text);
        // Placed before watch(), so the dropped first drawing leaves the terminal's cursor at (5,
        // 10), the start of every case.
        set_cursor(5, 10);
        watch();
        set_cursor(c.row, c.column);
        EXPECT_EQ(draw(), c.sent) << c.name;
    }
}

struct ColourCase {
    int attribute;
    const char* sgr;
};

TEST_F(PlatformBios, AttributesBecomeColours) {
    // The low four bits are the text colour and the high four the background. The PC numbers blue
    // 1 and red 4, the terminal the other way round, so 0x1E has background 44. Bit 3 selects the
    // bright range: text colour 14 is bright 6, which becomes 93.
    const ColourCase cases[] = {
        {0x70, "\x1b[30;47m"},  {0x1E, "\x1b[93;44m"}, {0x4F, "\x1b[97;41m"},
        {0xC9, "\x1b[94;101m"}, {0x36, "\x1b[33;46m"}, {0x08, "\x1b[90;40m"},
    };
    watch();
    for (const ColourCase& c : cases) {
        put_text(0, 0, "x", c.attribute);
        set_cursor(0, 1);
        EXPECT_EQ(draw(), std::string(c.sgr) + "x") << std::hex << c.attribute;
        // Going back to 0x07 makes the terminal's current colour the same before every case, so
        // each case has to send its own.
        put_text(0, 0, " ", 0x07);
        draw();
    }
}

TEST_F(PlatformBios, CharactersAreShownAsCodePage437InUtf8) {
    EXPECT_EQ(cp437_character(0x84), U'\u00E4');
    EXPECT_EQ(cp437_character(0x94), U'\u00F6');
    EXPECT_EQ(cp437_character(0x81), U'\u00FC');
    EXPECT_EQ(cp437_character(0xE1), U'\u00DF');
    EXPECT_EQ(cp437_character(0xFF), U'\u00A0');
    EXPECT_EQ(cp437_character(0x01), U'\u263A');
    EXPECT_EQ(cp437_character(0x7F), U'\u2302');
    // A zero byte in the display memory is shown as a blank, never sent as a NUL.
    EXPECT_EQ(cp437_character(0x00), U' ');
    EXPECT_EQ(cp437_character('A'), U'A');
    watch();
    put_text(0, 0, "\x84\xFF\x01\xDB");
    set_cursor(0, 4);
    // Four cells become ten bytes, since the characters take 2, 2, 3 and 3 bytes in UTF-8. The
    // cursor already stands after them.
    EXPECT_EQ(draw(), "\xC3\xA4\xC2\xA0\xE2\x98\xBA\xE2\x96\x88");
}

TEST_F(PlatformBios, AMonitorSmallerThanTheDisplayShowsWhatFits) {
    // The last cell that fits is (9, 39). "b" is one column too far and "c" one row too far, and
    // the cursor at (20, 60) is held at that last cell.
    watch(10, 40);
    put_text(9, 39, "a");
    put_text(9, 40, "b");
    put_text(10, 0, "c");
    set_cursor(20, 60);
    EXPECT_EQ(draw(), "\x1b[10;40Ha\x1b[10;40H") << "clipped cells and cursor";
}

TEST_F(PlatformBios, AChangeOfHeightDrawsTheWholeDisplayAgain) {
    watch(50, 80);
    load_8x8_font();
    // Counts the line breaks of a full drawing; the first row has none before it, so 43 rows give
    // 42.
    auto new_lines = [](const std::string& d) {
        int n = 0;
        for (std::size_t at = d.find("\r\n"); at != std::string::npos; at = d.find("\r\n", at + 1)) ++n;
        return n;
    };
    std::string d = draw();
    // Unlike a first drawing, this one starts without the wrap and cursor modes, because the
    // terminal is already taken.
    EXPECT_EQ(d.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "cleared first";
    EXPECT_EQ(new_lines(d), 42) << "every row of 43 drawn";
    video(0x00, 0x03);
    d = draw();
    EXPECT_EQ(d.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_EQ(new_lines(d), 24);
}

// Rows 0 to 9 each full of their own letter, drawn.
void fill_ten_rows() {
    for (int r = 0; r < 10; ++r) {
        set_cursor(r, 0);
        // A count of 80 from column 0 fills the row exactly and does not run into the next.
        write_chars('a' + r, 0x07, 80);
    }
}

struct TerminalScrollCase {
    const char* name;
    int ah, lines, top, left, bottom, right;
    const char* sent;  // what the scroll sends at once; nullptr: nothing
};

TEST_F(PlatformBios, ScrollsOfWholeRowsMoveTheTerminalsRows) {
    // The sent string resets the colours, limits scrolling to the rows (3;10 is rows 2 to 9
    // counted from 0), goes to the top one, deletes or inserts lines there, and lifts the limit
    // again.
    const TerminalScrollCase cases[] = {
        {"up one", 0x06, 1, 2, 0, 9, 79, "\x1b[0m\x1b[3;10r\x1b[3;1H\x1b[1M\x1b[r"},
        {"down two", 0x07, 2, 0, 0, 9, 79, "\x1b[0m\x1b[1;10r\x1b[1;1H\x1b[2L\x1b[r"},
        // Not the whole width: the terminal cannot move part of a row.
        {"a part of the rows", 0x06, 1, 2, 1, 9, 79, nullptr},
        // Blanking it all moves nothing.
        {"every row", 0x06, 0, 2, 0, 9, 79, nullptr},
        // Blank rows moved: drawing what changed costs less.
        {"blank rows", 0x06, 1, 12, 0, 20, 79, nullptr},
    };
    for (const TerminalScrollCase& c : cases) {
        bios_power_on();
        fill_ten_rows();
        set_cursor(24, 0);
        watch();
        video(c.ah, c.lines, reg(0x07, 0), reg(c.top, c.left), reg(c.bottom, c.right));
        std::string d = draw();
        if (!c.sent) {
            // The rows hold just the letters "a" to "j", so an "r" in the output could come only
            // from setting the scrolling limits.
            EXPECT_EQ(d.find('r'), std::string::npos) << c.name << ": " << d;
            continue;
        }
        ASSERT_EQ(d.rfind(c.sent, 0), 0u) << c.name << ": " << d;
        // After it come the rows uncovered, blank, and none of the rows the
        // terminal moved.
        d.erase(0, std::strlen(c.sent));
        EXPECT_EQ(d.find_first_of("abcdefghij"), std::string::npos) << c.name << ": " << d;
        // The uncovered rows are sent as spaces, 80 for each line scrolled, and no other spaces
        // may be sent.
        EXPECT_EQ(std::count(d.begin(), d.end(), ' '), 80 * c.lines) << c.name << ": " << d;
    }
}

TEST_F(PlatformBios, AfterATerminalScrollOnlyTheChangedCellsAndTheUncoveredRowAreSent) {
    fill_ten_rows();
    watch();
    // Up one over rows 0 to 9 uncovers row 9; then a cell of row 3 changes.
    video(0x06, 1, reg(0x07, 0), reg(0, 0), reg(9, 79));
    put_text(3, 5, "Z");
    set_cursor(3, 6);
    // The colour is sent again before "Z" because the scroll began with a reset. Row 9 follows as
    // 80 spaces, and the last move puts the cursor at (3, 6).
    EXPECT_EQ(draw(), "\x1b[0m\x1b[1;10r\x1b[1;1H\x1b[1M\x1b[r\x1b[4;6H\x1b[37;40mZ\x1b[10;1H" + std::string(80, ' ') + "\x1b[4;7H");
    for (int r = 0; r < 9; ++r) EXPECT_EQ(row_text(r)[0], char('b' + r)) << r;
}

TEST_F(PlatformBios, AChildGetsTheTerminalBackAndTheDisplayIsDrawnWholeAfterIt) {
    watch();
    put_text(0, 0, "before");
    set_cursor(0, 6);
    const char* argv[] = {"true", nullptr};
    ASSERT_EQ(dos_spawn_wait("/bin/true", const_cast<char* const*>(argv), false), 0);
    // The text was still waiting when the child was started, so it is drawn first. The cursor
    // already stands after it and needs no move.
    EXPECT_EQ(drawn, "before\x1b[0m\x1b[?7h") << "drawn, then the modes given back";
    std::string d = draw();
    ASSERT_EQ(d.rfind("\x1b[?7l\x1b[?25h\x1b[0m\x1b[H\x1b[2J", 0), 0u) << d;
    // As long as a very first drawing: nothing the child may have left on the screen is relied on.
    EXPECT_EQ(d.size(), 22 + 8 + 2000 + 24 * 2 + 6);
}

// --- The drawing for terminals that erase in the colours set. ---

constexpr MonitorAbilities xterm_like{true, true, true};

class PlatformBiosErasing : public PlatformBios {
  protected:
    void watch_with(MonitorAbilities abilities, int rows = 25, int columns = 80) {
        bios_draw_into(&drawn, rows, columns, abilities);
        bios_draw_display();
        drawn.clear();
    }
};

TEST_F(PlatformBiosErasing, TheFirstDrawingClearsInTheColoursOfTheBlanks) {
    put_text(0, 0, "Hi");
    set_cursor(3, 4);
    bios_draw_into(&drawn, 25, 80, xterm_like);
    bios_draw_display();
    EXPECT_EQ(drawn, "\x1b[?7l\x1b[?25h\x1b[37;40m\x1b[H\x1b[2JHi\x1b[4;5H") << "the blanks are there";
    // A terminal larger than the display is cleared in its own colours, as
    // the clear also reaches what is not the display.
    bios_power_on();
    put_text(0, 0, "Hi");
    bios_draw_into(&drawn, 50, 80, xterm_like);
    drawn.clear();
    bios_draw_display();
    EXPECT_EQ(drawn.rfind("\x1b[?7l\x1b[?25h\x1b[0m\x1b[H\x1b[2J\x1b[37;40mHi\x1b[K", 0), 0u);
    // The display's blank rows are erased one by one, inside the display.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 'K'), 25);
}

struct EraseCase {
    const char* name;
    MonitorAbilities abilities;
    int columns;
    std::string before, after;
    int cursor;  // where the cursor stands before and after
    const char* sent;
};

TEST_F(PlatformBiosErasing, TheRestOfARowInOneColourIsErased) {
    const std::string text = "abcdefgh";
    const EraseCase cases[] = {
        {"to the end of the terminal's row", xterm_like, 80, text, "ab", 2, "\x1b[K"},
        {"a number of characters on a wider terminal", xterm_like, 100, text, "ab", 2, "\x1b[78X"},
        {"written on a wider terminal that cannot erase characters", {true, false, false}, 100,
         text, "ab", 2, "      \x1b[6D"},
        {"written where erases leave the terminal's colours", {}, 80, text, "ab", 2,
         "      \x1b[6D"},
        {"one blank is written rather than erased", xterm_like, 80, text, "abcdefg", 7, " \b"},
    };
    for (const EraseCase& c : cases) {
        bios_power_on();
        put_text(2, 0, c.before);
        set_cursor(2, c.cursor);
        watch_with(c.abilities, 25, c.columns);
        put_text(2, 0, c.after + std::string(c.before.size() - c.after.size(), ' '));
        set_cursor(2, c.cursor);
        EXPECT_EQ(draw(), c.sent) << c.name;
    }
}

TEST_F(PlatformBiosErasing, CellsMovedAlongARowAreShiftedByTheTerminal) {
    struct ShiftCase {
        const char* name;
        std::string before, after;
        int at;      // where the change begins: the cursor stands there first
        int cursor;  // and here after
        const char* sent;
    };
    const ShiftCase cases[] = {
        {"a character inserted", "hello world", "helloX world", 5, 6, "\x1b[@X"},
        {"a character deleted", "hello world", "helloworld ", 5, 5, "\x1b[P"},
        {"four deleted", "hello big world", "hello world    ", 6, 6, "\x1b[4P"},
        {"three inserted", "ab cdefghijkl", "ab xyzcdefghijkl", 3, 6, "\x1b[3@xyz"},
        // Writing the few cells after it costs less than shifting them.
        {"before a short rest", "ab cd", "ab xyzcd", 3, 6, "xyzcd\x1b[2D"},
    };
    for (const ShiftCase& c : cases) {
        bios_power_on();
        put_text(1, 0, c.before);
        set_cursor(1, c.at);
        watch_with(xterm_like);
        put_text(1, 0, c.after);
        set_cursor(1, c.cursor);
        EXPECT_EQ(draw(), c.sent) << c.name;
    }
    // A terminal wider than the display would push cells out of it: no shift.
    bios_power_on();
    put_text(1, 0, "hello world");
    set_cursor(1, 5);
    watch_with(xterm_like, 25, 100);
    put_text(1, 0, "helloX world");
    EXPECT_EQ(draw().find("\x1b[@"), std::string::npos);
}

TEST_F(PlatformBiosErasing, RowsAScrollUncoversComeBlankInTheFillColours) {
    struct FillCase {
        int fill;
        const char* sent;
    };
    const FillCase cases[] = {
        {0x07, "\x1b[1;10r\x1b[1;1H\x1b[1M\x1b[r"},
        {0x1F, "\x1b[97;44m\x1b[1;10r\x1b[1;1H\x1b[1M\x1b[r"},
    };
    for (const FillCase& c : cases) {
        bios_power_on();
        fill_ten_rows();
        set_cursor(24, 0);
        watch_with(xterm_like);
        video(0x06, 1, reg(c.fill, 0), reg(0, 0), reg(9, 79));
        std::string d = draw();
        ASSERT_EQ(d.rfind(c.sent, 0), 0u) << std::hex << c.fill << ": " << d;
        // The row uncovered is known blank: only the cursor goes back.
        EXPECT_EQ(d.substr(std::strlen(c.sent)), "\x1b[25H") << std::hex << c.fill;
    }
}

// --- The keyboard. ---

// Child side: one key as AH, AL reported.
void report_key(int up, std::uint16_t key) {
    // High byte first, the order in which parent_key() puts them together.
    report(up, char(key >> 8));
    report(up, char(key & 0xFF));
}
std::uint16_t parent_key(PtyChild& child) {
    // Declared one after the other so that the high byte is surely read first; two calls inside
    // one expression could run in either order.
    int high = child.next_report(), low = child.next_report();
    return std::uint16_t((high << 8) | low);
}

TEST(PlatformBiosKeyboard, KeysWaitAndStatusNeverTakes) {
    PtyChild child([](int up, int order) {
        platform_init();
        bios_power_on();
        bios_attach_terminal();
        Registers r;
        r.ax = 0x0100;
        report(up, bios_keyboard_interrupt_16h(r) ? 'Z' : 'z');  // draws and takes the terminal
        report(up, terminal_is_raw() ? 'R' : 'r');
        for (int i = 0; i < 5; ++i) {
            // Holds each round until the parent is ready to type, so the rounds stay in step with
            // the typed cases.
            await_order(order);
            // Status any number of times, then the key itself.
            r.ax = 0x0100;
            while (bios_keyboard_interrupt_16h(r)) bios_wait_keystroke(1000);
            // Keeps the key that status showed. Asking again must show the same one, and only the
            // read with AH 0 below takes it.
            std::uint16_t seen = r.ax;
            r.ax = 0x0100;
            bios_keyboard_interrupt_16h(r);
            report(up, r.ax == seen ? '=' : '!');
            r.ax = 0x0000;
            bios_keyboard_interrupt_16h(r);
            report_key(up, r.ax);
        }
        // Ends the child here, so it does not go on into the parent's part of the test.
        std::exit(0);
    });
    ASSERT_EQ(child.next_report(), 'Z');
    EXPECT_EQ(child.next_report(), 'R');
    // One whole sequence, a sequence in pieces, and a lone ESC that is a key
    // once nothing follows it, followed by what later comes on its own.
    const std::vector<std::string> typed[] = {
        {"\x1b[A"}, {"\x1b", "[", "1", "5", "~"}, {"\x1b"}, {"["}, {"\xC3", "\xA4"}};
    // The lone ESC is reported before "[" is typed, so the two arrive as separate keys and not as
    // the start of a sequence.
    const std::uint16_t expected[] = {0x4800, 0x3F00, 0x011B, 0x1A5B, 0x0084};
    for (int i = 0; i < 5; ++i) {
        child.give_order();
        for (const std::string& piece : typed[i]) {
            child.type(piece);
            if (i == 1 || i == 4) ::usleep(5000);  // pieces well within the wait
        }
        EXPECT_EQ(child.next_report(), '=') << i;
        EXPECT_EQ(parent_key(child), expected[i]) << i;
    }
    EXPECT_TRUE(WIFEXITED(child.wait()));
}

// A character code page 437 lacks is no key: the speaker beeps at once, and
// the next key is the one taken.
TEST(PlatformBiosKeyboard, ACharacterCodePage437LacksBeeps) {
    PtyChild child([](int up, int) {
        platform_init();
        bios_power_on();
        std::string sink;
        bios_draw_into(&sink, 25, 80);
        dos_set_binary(1, true);
        Registers r;
        r.ax = 0x0100;
        bios_keyboard_interrupt_16h(r);  // the first drawing
        sink.clear();
        report(up, 'W');
        r.ax = 0x0000;
        bios_keyboard_interrupt_16h(r);
        report_key(up, r.ax);
        report(up, char('0' + std::count(sink.begin(), sink.end(), '\a')));
        std::exit(0);
    });
    ASSERT_EQ(child.next_report(), 'W');
    child.type("\xE2\x82\xAC\x1b[8364ua");
    EXPECT_EQ(parent_key(child), 0x1E61);
    EXPECT_EQ(child.next_report(), '2') << "one beep for each, before the key";
    EXPECT_TRUE(WIFEXITED(child.wait()));
}

TEST(PlatformBiosKeyboard, TheDisplayIsDrawnWhenTheKeyboardIsAskedAndGivenBackAtTheEnd) {
    PtyChild child([](int up, int order) {
        // A terminal type without an entry: one that does no more than the
        // sequences every drawing uses.
        ::setenv("TERM", "wenx-test-no-entry", 1);
        platform_init();
        winsize ws{25, 80, 0, 0};
        ::ioctl(1, TIOCSWINSZ, &ws);
        bios_power_on();
        bios_attach_terminal();
        Registers r;
        r.ax = reg(0x09, 'W');
        r.bx = 0x001E;
        r.cx = 1;
        bios_video_interrupt_10h(r);
        report(up, 'W');
        await_order(order);
        r.ax = 0x0100;
        bios_keyboard_interrupt_16h(r);
        report(up, 'K');
        await_order(order);
        r.ax = reg(0x09, 'X');
        bios_video_interrupt_10h(r);
        platform_exit(0);
    });
    ASSERT_EQ(child.next_report(), 'W');
    EXPECT_FALSE(child.output_pending()) << "nothing drawn before the keyboard is asked";
    child.give_order();
    ASSERT_EQ(child.next_report(), 'K');
    std::string first = child.screen_output(22 + 8 + 1 + 8 + 1999 + 24 * 2 + 6, 2000);
    EXPECT_EQ(first.rfind("\x1b[?7l", 0), 0u);
    EXPECT_NE(first.find("\x1b[93;44mW"), std::string::npos);
    child.give_order();
    std::string last = child.screen_output(19, 2000);
    EXPECT_EQ(last, "\x1b[93;44mX\r\x1b[0m\x1b[?7h") << "drawn, then given back";
    int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    termios now = child.settings();
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), child.initial().c_lflag & (ICANON | ECHO));
}

TEST(PlatformBiosKeyboard, ASignalGivesTheModesBack) {
    PtyChild child([](int up, int order) {
        platform_init();
        bios_power_on();
        bios_attach_terminal();
        bios_draw_display();
        report(up, 'D');
        // Never returns by itself, so the signal is what ends the child.
        for (;;) await_order(order);
    });
    ASSERT_EQ(child.next_report(), 'D');
    // Takes the whole first drawing off the terminal, so the next read sees just what the signal
    // caused.
    child.screen_output(22 + 8 + 1920 + 23 * 2 + 6, 2000);  // a monitor of 24 rows
    child.signal(SIGTERM);
    EXPECT_EQ(child.screen_output(9, 2000), "\x1b[0m\x1b[?7h");
    // The settings are compared after the child has ended, when it can no longer change them.
    child.wait();
    termios now = child.settings();
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), child.initial().c_lflag & (ICANON | ECHO));
}

}  // namespace
