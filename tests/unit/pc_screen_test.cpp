// The screen of wenx-pc on the BIOS stand-in: the set-up's choice of the
// 43-line screen, taking the screen over and giving it back, the writers
// that keep the character image and the display in step (standout blanks,
// the 0xFF byte, the cut at the last column), clearing and line insertion,
// and the whole editor's screen as a terminal shows it after drawing.
#include <gtest/gtest.h>

#include "store/build.h"

#if WENX_PC

#include <fcntl.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "display/message.h"
#include "display/mode_line.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "pc/pc_colors.h"
#include "pc/pc_screen.h"
#include "pc/pc_video.h"
#include "platform/bios.h"
#include "support/edit_fixture.h"
#include "terminal/console.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

// Reads characters from the BIOS display, both end columns included. A cell is 16 bits, attribute
// high and character low, so 0x1E20 yields a blank here and 0x1E in attribute_at.
std::string display_row(int r, int from = 0, int to = 79) {
    std::string s;
    for (int c = from; c <= to; ++c) s.push_back(char(platform::bios_display_cell(r, c) & 0xFF));
    return s;
}
// Reads the same columns from the editor's own image, so that a test can compare it with
// display_row. It copies a fixed count of bytes and ignores the row's end pointer, so cells past
// the end must hold blanks.
std::string image_row(int r, int from = 0, int to = 79) {
    return std::string(reinterpret_cast<const char*>(screen_text[r].start) + from,
                       static_cast<std::size_t>(to - from + 1));
}
int attribute_at(int r, int c) { return platform::bios_display_cell(r, c) >> 8; }

class PcScreen : public test::EditTest {
  protected:
    // The BIOS is powered on before pc_video_setup, which takes the row count and the cursor from
    // it. can_scroll comes after the base set-up, so that the value here is the one in force.
    void SetUp() override {
        platform::bios_power_on();
        text_attribute = 7;
        foreground_color = 7;
        background_color = 0;
        mode_line_color = 0;
        pc_video_setup();
        EditTest::SetUp();
        can_scroll = 1;  // as the set-up gives it on any PC display
    }
    // Puts back the globals the tests change. ega_mode goes back to 0 because some tests leave it
    // at 1, and pc_video_setup then reads the powered-on BIOS again.
    void TearDown() override {
        EditTest::TearDown();
        platform::bios_power_on();
        text_attribute = 7;
        ega_mode = 0;
        pc_video_setup();
    }
    // The writer's own row: written at column 0 of row 5.
    static void put_at(int row, int column, const std::string& text, int standout = 0) {
        screen_goto(row, column);
        screen_put_string(text.c_str(), standout, 1);
    }
};

// An environment variable set or removed for the life of the object.
class Environment {
  public:
    // A null value removes the variable, while "" sets it to an empty string, a difference the EGA
    // cases depend on. The old value is copied because getenv's pointer may not outlive the
    // setenv. The name is kept as a pointer and must outlive the object.
    Environment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    // Empty when the variable was not set before, so that the destructor removes it and does not
    // leave an empty one.
    std::optional<std::string> old_;
};

// Descriptor 1 on /dev/null for the life of the object: the set-up then sees
// no terminal of its own to measure, whatever runs the tests.
class OutputAside {
  public:
    // The copy of descriptor 1 gets number 3 or higher, clear of the standard ones. Once dup2 has
    // made 1 refer to /dev/null, the descriptor that opened it is no longer needed.
    OutputAside() : saved_(fcntl(1, F_DUPFD_CLOEXEC, 3)) {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, 1);
        close(null);
    }
    ~OutputAside() {
        dup2(saved_, 1);
        close(saved_);
    }

  private:
    int saved_;
};

// Setting EGA to "" or even "no" gives 43 lines. Without EGA, TERM must be the whole word "ega" in
// either case of letters, so "EGA43" stays at 25.
TEST_F(PcScreen, SetUpChoosesThe43LineScreenByTheEnvironment) {
    struct Case {
        const char* ega;
        const char* term;
        int lines;
    } cases[] = {
        {nullptr, nullptr, 25}, {"", nullptr, 43},      {"no", "xterm", 43},
        {nullptr, "ega", 43},   {nullptr, "EgA", 43},   {nullptr, "EGA43", 25},
        {nullptr, "xterm", 25},
    };
    std::string drawn;
    for (const Case& c : cases) {
        platform::bios_power_on();
        platform::bios_draw_into(&drawn, 50, 80);  // an EGA's monitor
        Environment ega("EGA", c.ega), term("TERM", c.term);
        {
            // The inner block ends before the checks, so descriptor 1 is back in place when a
            // failure is reported.
            OutputAside aside;
            terminal_setup();
        }
        EXPECT_EQ(terminal_lines, c.lines) << (c.ega ? c.ega : "-") << " " << (c.term ? c.term : "-");
        EXPECT_EQ(ega_mode, c.lines == 43 ? 1 : 0);
        EXPECT_EQ(terminal_columns, 80);
        EXPECT_EQ(standout_glitch, 0);
        EXPECT_EQ(can_scroll, 1);
        platform::bios_power_on();  // the terminal is no monitor of the tests
    }
    // terminal_setup wrote these two globals, and this fixture's TearDown does not assign them
    // itself.
    terminal_lines = 25;
    terminal_columns = 80;
}

TEST_F(PcScreen, StandoutBlanksAreHeldApartAndNormalBlanksRewriteThem) {
    // A standout blank is held as 0xFF, so the image can tell it from a normal blank, 0x20. When
    // the same text comes again in normal, the middle byte differs and is rewritten. The expected
    // literal is split because "\xFFb" would be read as one longer hex escape.
    put_at(5, 0, "a b", 1);
    EXPECT_EQ(image_row(5, 0, 3), "a\xFF" "b ");
    EXPECT_EQ(display_row(5, 0, 3), "a\xFF" "b ");
    EXPECT_EQ(force_char_write, 0);
    put_at(5, 0, "a b");
    EXPECT_EQ(image_row(5, 0, 2), "a b");
    EXPECT_EQ(display_row(5, 0, 2), "a b");
    // A tab in standout gives plain blanks.
    put_at(6, 0, "\tx", 1);
    EXPECT_EQ(display_row(6, 0, 8), "        x");
}

// A normal write compares with the image and skips what matches; a standout write goes to the
// display regardless. The "#" cells are put in through the driver, which leaves the image alone,
// so they show which rows were really written.
TEST_F(PcScreen, StandoutTextIsAlwaysRewrittenNormalTextOnlyWhereItDiffers) {
    put_at(5, 0, "mode", 1);
    put_at(6, 0, "text");
    // The display changed behind the image's back.
    for (int r : {5, 6}) {
        // The BIOS cursor is packed as row * 256 + column, so r * 256 is column 0 of row r.
        pc_video_set_cursor(r * 256);
        pc_video_write_char('#', 4);
    }
    put_at(5, 0, "mode", 1);
    put_at(6, 0, "text");
    EXPECT_EQ(display_row(5, 0, 3), "mode");
    EXPECT_EQ(display_row(6, 0, 3), "####") << "the image said it was there";
}

// 0xFF in the image stands for a standout blank, so a text byte of that value must be stored as
// something else. Both ways to the screen are tried: the string writer and redisplay.
TEST_F(PcScreen, AByte0xFFIsShownAsCode1) {
    put_at(5, 0, "a\xFF");
    EXPECT_EQ(image_row(5, 0, 1), "a\x01");
    EXPECT_EQ(display_row(5, 0, 1), "a\x01");
    set_text("b\xFF|");
    redisplay();
    EXPECT_EQ(image_row(0, 0, 1), "b\x01");
    EXPECT_EQ(display_row(0, 0, 1), "b\x01");
}

// Text may use columns 0 to 78. With 80 characters the last has no room and "!" replaces the one
// in column 78. After 77 characters a tab would run past the edge, so column 77 is blank and 78
// holds "!".
TEST_F(PcScreen, TheCutAtTheLastColumn) {
    struct Case {
        const char* name;
        std::string text;
        std::string end;  // columns 74..79 afterwards
    } cases[] = {
        {"79 characters fit", std::string(79, 'x'), "xxxxx "},
        {"80 do not", std::string(80, 'x'), "xxxx! "},
        {"a tab that does not fit", std::string(77, 'x') + "\t", "xxx ! "},
        {"a caret that does not fit", std::string(78, 'x') + "\x01", "xxxx! "},
        {"a letter that does not fit is shown", std::string(77, 'x') + "\x01", "xxx^A "},
        {"unless more text follows", std::string(77, 'x') + "\x01y", "xxx^! "},
        {"DEL", std::string(76, 'x') + "\x7f", "xx^?  "},
    };
    for (const Case& c : cases) {
        // Each case starts from a blank row, or the tail of a longer earlier case could be taken
        // for its own.
        clear_screen(1);
        put_at(5, 0, c.text);
        EXPECT_EQ(display_row(5, 74, 79), c.end) << c.name;
        EXPECT_EQ(image_row(5, 74, 79), c.end) << c.name;
    }
    // A buffer line whose control character's letter does not fit shows "!".
    set_text("|" + std::string(77, 'x') + "\x01");
    redisplay();
    EXPECT_EQ(display_row(0, 74, 79), "xxx^! ");
}

TEST_F(PcScreen, TerminalStopBlanksTheMessageRowOrLeavesThe43LineScreen) {
    put_at(window_rows, 0, "message");
    put_at(3, 0, "kept");
    // On 25 lines the message row is blanked and the cursor left at its start; the other rows
    // stay.
    terminal_stop("");
    EXPECT_EQ(display_row(window_rows), std::string(80, ' '));
    EXPECT_EQ(display_row(3, 0, 3), "kept");
    EXPECT_EQ(pc_video_get_cursor(), window_rows * 256);

    std::string drawn;
    platform::bios_draw_into(&drawn, 50, 80);
    // Set by hand because this test enters the 43-line screen without terminal_setup. The 50-row
    // monitor above is needed too, since a 30-row one stays at 25 lines.
    ega_mode = 1;
    ega_43_line_mode();
    // Without this check the return to 25 lines below would prove nothing if the switch had
    // failed.
    ASSERT_EQ(pc_video_count_rows(), 43);
    put_at(3, 0, "kept");
    terminal_stop("");
    EXPECT_EQ(pc_video_count_rows(), 25);
    EXPECT_EQ(display_row(3, 0, 3), "    ") << "cleared";
    EXPECT_EQ(pc_video_get_mode(), 3);
}

// 0x1E20 is a blank, 0x20, in attribute 0x1E. Cell (24, 79) is checked because the text writers
// leave the last column alone, while a hard clear must reach it. The image and the record of what
// row 7 shows are reset along with the display.
TEST_F(PcScreen, AHardClearBlanksTheDisplayAndHomesTheCursor) {
    put_at(7, 3, "text");
    message_dirty = 0;
    text_attribute = 0x1E;
    clear_screen(1);
    EXPECT_EQ(platform::bios_display_cell(7, 3), 0x1E20);
    EXPECT_EQ(platform::bios_display_cell(24, 79), 0x1E20);
    EXPECT_EQ(pc_video_get_cursor(), 0);
    EXPECT_EQ(pc_video_cursor_row + pc_video_cursor_column + physical_row + physical_column, 0);
    EXPECT_EQ(message_dirty, 1);
    EXPECT_EQ(image_row(7, 3, 6), "    ");
    EXPECT_EQ(physical_screen[7].identity, identity_empty);
}

// The second move asks for the position the screen already believes it has. If it were skipped as
// needless, the BIOS cursor would stay at 0 and not reach 4 * 256 + 9 = 1033.
TEST_F(PcScreen, MovingTheCursorWhereItIsStillSetsTheBiosCursor) {
    move_cursor(4, 9);
    pc_video_set_cursor(0);  // moved behind the screen's back
    move_cursor(4, 9);
    EXPECT_EQ(pc_video_get_cursor(), 4 * 256 + 9);
    EXPECT_EQ(physical_row, 4);
    EXPECT_EQ(physical_column, 9);
}

TEST_F(PcScreen, ClearingToTheEndOfARowBlanksItToTheLastColumn) {
    put_at(8, 0, "abcdef");
    pc_video_set_cursor(8 * 256 + 79);
    pc_video_write_char('z', 1);  // the last column, which the writers never touch
    text_attribute = 0x4F;
    screen_goto(8, 2);
    clear_to_eol();
    EXPECT_EQ(display_row(8, 0, 3), "ab  ");
    EXPECT_EQ(platform::bios_display_cell(8, 79), 0x4F20);
    EXPECT_EQ(image_row(8, 0, 5), "ab    ");
    // The clear also shortens the image row to the two characters before the cursor.
    EXPECT_EQ(screen_text[8].end, screen_text[8].start + 2);
    // A row never written: nothing at all, not even the last column.
    pc_video_set_cursor(9 * 256 + 79);
    pc_video_write_char('z', 1);
    screen_goto(9, 0);
    clear_to_eol();
    EXPECT_EQ(display_row(9, 79, 79), "z");
}

// Rows 0 to 11 start as "a" to "l". Inserting 2 lines at row 3 within rows 3 to 10 moves "d" to
// "i" down to rows 5 to 10 and drops "j" and "k"; "l" lies below the region and stays. Deleting 2
// brings "d" to "i" back and leaves rows 9 and 10 blank.
TEST_F(PcScreen, LinesAreInsertedAndDeletedOnTheDisplayAndInTheImage) {
    for (int r = 0; r <= 11; ++r) put_at(r, 0, std::string(1, char('a' + r)));
    text_attribute = 0x17;
    move_cursor(1, 1);
    screen_insert_lines(2, 3, 10);
    EXPECT_EQ(pc_video_get_cursor(), 1 * 256 + 1) << "the cursor stays";
    const char* after_insert = "abc  defghi";
    for (int r = 0; r <= 11; ++r) {
        std::string expected(1, r == 11 ? 'l' : after_insert[r]);
        EXPECT_EQ(display_row(r, 0, 0), expected) << r;
        EXPECT_EQ(image_row(r, 0, 0), expected) << r;
    }
    EXPECT_EQ(attribute_at(3, 0), 0x17);
    screen_delete_lines(2, 3, 10);
    for (int r = 0; r <= 11; ++r) {
        std::string expected(1, r >= 9 && r <= 10 ? ' ' : char('a' + r));
        EXPECT_EQ(display_row(r, 0, 0), expected) << r;
        EXPECT_EQ(image_row(r, 0, 0), expected) << r;
    }
    // Arguments outside the rows change nothing.
    screen_delete_lines(0, 3, 10);
    screen_delete_lines(2, 3, 25);
    EXPECT_EQ(display_row(4, 0, 0), "e");
}

// The drawn display seen through a terminal emulator.
class Terminal {
  public:
    // UTF-8 is switched on before any bytes are fed, since the drawn characters are checked as
    // Unicode. The screen belongs to the VTerm and is freed with it.
    Terminal(int rows, int columns) : vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Terminal() { vterm_free(vt_); }
    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    VTermScreenCell cell(int r, int c) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        return cell;
    }
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }

  private:
    VTerm* vt_;
    VTermScreen* screen_;
};

// The palette index a terminal shows for a PC colour.
int pc_colour_index(int pc) {
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[pc & 7] + (pc & 8);
}

TEST_F(PcScreen, TheTerminalShowsTheDisplayCellForCell) {
    mode_line_should_standout = 1;
    set_text("Gr\x81\xE1" "e, \x84\x94\x81 \x8E\x99\x9A!\n\tTab|");
    // Control-A goes to the start of the second line and "x" is inserted there. The tab then still
    // ends at column 8, where "T" stands, and the cursor is left at row 1, column 1.
    keys("\x01x");
    redisplay();  // the keys came all at once: the last redisplay gave way to them
    std::string drawn;
    platform::bios_draw_into(&drawn, 25, 80);
    platform::bios_draw_display();
    Terminal terminal(25, 80);
    terminal.feed(drawn);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            std::uint16_t cell = platform::bios_display_cell(r, c);
            VTermScreenCell shown = terminal.cell(r, c);
            ASSERT_EQ(shown.chars[0], platform::cp437_character(std::uint8_t(cell)))
                << r << "," << c;
            // The index may be read only from a colour of the indexed kind, so this is asserted
            // first.
            ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&shown.fg) && VTERM_COLOR_IS_INDEXED(&shown.bg));
            // The low four bits of the attribute are the foreground, the high four the background.
            ASSERT_EQ(shown.fg.indexed.idx, pc_colour_index(cell >> 8 & 15)) << r << "," << c;
            ASSERT_EQ(shown.bg.indexed.idx, pc_colour_index(cell >> 12)) << r << "," << c;
        }
    }
    EXPECT_EQ(terminal.cell(0, 2).chars[0], U'\u00FC');
    EXPECT_EQ(terminal.cell(0, 3).chars[0], U'\u00DF');
    EXPECT_EQ(terminal.cell(1, 0).chars[0], U'x');
    EXPECT_EQ(terminal.cell(1, 8).chars[0], U'T');
    EXPECT_EQ(attribute_at(window_rows - 1, 0), 0x70) << "the mode line";
    EXPECT_EQ(attribute_at(0, 0), 0x07);
    VTermPos cursor = terminal.cursor();
    EXPECT_EQ(cursor.row * 256 + cursor.col, pc_video_get_cursor());
    EXPECT_EQ(cursor.row, 1);
    EXPECT_EQ(cursor.col, 1);
}

}  // namespace
}  // namespace wenx

#else

// In the other programs this skipped test is all that is built here.
TEST(PcScreen, PcProgramOnly) { GTEST_SKIP() << "the PC screen is wenx-pc's"; }

#endif
