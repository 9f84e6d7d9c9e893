// The screen of wenx-pc: set-up, taking the screen over and giving it back,
// and the writers that keep the character image and the display in step, all
// through the PC video driver (no termcap, no terminal stream).
//
// Every cell goes through screen_put_char, which keeps the image equal to the
// display: an image byte is the character shown, all eight bits of it.  Two
// values are reserved: a blank written in standout is held and shown as 0xFF,
// so that it differs from a normal blank and a normal blank later rewrites it,
// and a text byte 0xFF is held and shown as 0x01.  Standout itself is the
// colour the mode line is written in (text_attribute).  The image holds no
// attribute, so this file keeps, for each row's storage, the attribute its
// cells were last written in: a row written in other colours than it shows is
// written whole, the characters the image holds included (the mode line
// shown again in the normal colours once it no longer stands out).  The
// driver's cursor, the BIOS cursor and physical_row/physical_column move
// together.  There is no typeahead check: a redisplay once begun runs to its
// end.  The last screen column is never written by the row writers.
#include "pc/pc_screen.h"

#include <cstring>

#include "command/startup.h"
#include "display/format.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/char_class.h"
#include "pc/pc_video.h"
#include "platform/bios.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "store/errors.h"
#include "store/point.h"
#include "terminal/console.h"
#include "terminal/screen.h"

namespace wenx {

int ega_mode = 0;
int force_char_write = 0;

namespace {

// How a standout blank and a text byte 0xFF are held and shown.
constexpr unsigned char standout_blank = 0xFF;
constexpr unsigned char shown_for_0xff = 0x01;

bool is_control(int c) { return (screen_class(c) & class_control) != 0; }

// The letter shown after the caret for a control character: "?" for DEL.
unsigned char control_letter(int c) { return static_cast<unsigned char>(c == 127 ? '?' : c + 64); }

// The attribute each row's storage was last written in, by the storage's
// place in the image (the place moves with the row when rows are exchanged);
// -1 before anything is known.  A PC screen has at most 43 rows.
constexpr int storage_slots = 256;
int storage_attribute[storage_slots];
bool storage_attribute_known = false;

int& row_attribute(int row) {
    if (!storage_attribute_known) {
        for (int& a : storage_attribute) a = -1;
        storage_attribute_known = true;
    }
    int columns = terminal_columns > 0 ? terminal_columns : 1;
    long slot = (screen_text[row].start - screen_image) / columns;
    return storage_attribute[static_cast<unsigned long>(slot) % storage_slots];
}

// Before a row writer starts: whether the row must be written whole because
// it shows other colours than the ones now in effect.
bool takes_new_colours(int row) {
    int& a = row_attribute(row);
    bool differ = a != text_attribute;
    a = text_attribute;
    return differ;
}

// One row's output from the image cursor: counts the room up to, not
// including, the last column, and fills the last position written.
class RowOutput {
  public:
    RowOutput() : room_(static_cast<int>(image_limit - image_cursor)) {}

    bool has_room() const { return room_ > 0; }

    // Writes one output character; false when it is the one that reached the
    // last position, which is then held back for finish_cut.
    bool put(unsigned char c) {
        if (--room_ == 0) {
            held_ = c;
            return false;
        }
        screen_put_char(c);
        return true;
    }

    // The last position gets "!" when bang is set, else the held character.
    void finish_cut(bool bang) { screen_put_char(bang ? '!' : held_); }

  private:
    int room_;
    unsigned char held_ = ' ';
};

void extend_row_end() {
    if (image_cursor > image_row_text->end) image_row_text->end = image_cursor;
}

bool rows_valid(int n, int top, int bottom) {
    return top >= 0 && bottom < terminal_lines && n >= 1 && n <= bottom - top + 1;
}

// The 43-line screen is asked for by `EGA` in the environment, whatever its
// value, or by `TERM` equal to "EGA" in any case.
bool ega_requested() {
    if (platform::dos_getenv("EGA")) return true;
    const char* term = platform::dos_getenv("TERM");
    return term && casefold_compare(term, "EGA") == 0;
}

// The display is drawn onto the terminal cell for cell: a terminal smaller
// than the display would show it torn.  Refused before anything is sent.
void refuse_small_terminal() {
    int rows = 0, columns = 0;
    if (!platform::bios_terminal_size(&rows, &columns)) return;
    if (rows >= terminal_lines && columns >= terminal_columns) return;
    char text[64];
    format_into(text, "[Terminal smaller than %dx%d]\n", terminal_columns, terminal_lines);
    platform::terminal_write(text, std::strlen(text));
    platform::platform_exit(1);
}

}  // namespace

// The stream layer writes every handle with the ordinary DOS write; the
// screen is never written through a stream.
int console_write(int handle, const void* data, std::size_t n) {
    return platform::dos_write(handle, data, n);
}

// There is no termcap in wenx-pc: capability strings send nothing.
void console_put_padded(const char*, int) {}

bool console_request_cursor_position() { return false; }

void console_put_text(const char* text) { pc_video_put_string(text); }

void terminal_setup() {
    if (ega_requested()) {
        ega_43_line_mode();
        ega_mode = 1;
    } else {
        pc_video_setup();
        ega_mode = 0;
    }
    terminal_columns = pc_video_get_columns();
    terminal_lines = pc_video_count_rows();
    standout_glitch = 0;
    can_scroll = 1;
    refuse_small_terminal();
    platform::bios_attach_terminal();
}

void compute_motion_costs() {}

void terminal_start() {
    if (ega_mode)
        ega_43_line_mode();
    else
        pc_video_setup();
    reset_console_output();
    set_console_output_mode(1);
}

void terminal_stop(const char*) {
    move_cursor(window_rows, 0);
    pc_video_write_char(' ', pc_video_columns - pc_video_cursor_column);
    if (ega_mode) ega_25_line_mode();
}

void move_cursor(int row, int column) {
    pc_video_cursor_row = row;
    pc_video_cursor_column = column;
    pc_video_set_cursor(row * 256 + column);
    physical_row = row;
    physical_column = column;
}

void clear_to_eol() {
    ScreenText* row = image_row_text;
    if (image_cursor > image_limit || row->end <= image_cursor) return;
    move_cursor(image_row, image_column);
    pc_video_write_char(' ', pc_video_columns - pc_video_cursor_column);
    if (image_column == 0) row_attribute(image_row) = text_attribute;
    blank_chars(image_cursor, row->end);
    row->end = image_cursor;
}

void clear_screen(int hard) {
    blank_screen_image();
    if (!hard) return;
    pc_video_scroll(0, 0, 0, pc_video_rows - 1, pc_video_columns - 1);
    for (int r = 0; r < terminal_lines; ++r) row_attribute(r) = text_attribute;
    move_cursor(0, 0);
    message_dirty = 1;
}

void screen_put_char(int ch) {
    if (image_cursor >= image_limit) return;
    unsigned char c = static_cast<unsigned char>(ch);
    if (force_char_write || *image_cursor != c) {
        if (physical_row != image_row || physical_column != image_column)
            move_cursor(image_row, image_column);
        *image_cursor = c;
        // The character writer without its control codes: a cell holding one
        // of them is shown as its character like any other, never taken as a
        // cursor motion that would part the display from the image.
        pc_video_write_char(c, 1);
        pc_video_advance_cursor();
        --output_countdown;
        ++physical_column;
    }
    ++image_cursor;
    ++image_column;
}

namespace {

// Draws a text through out from screen column col (tab stops count from it).
// Where the text is cut, the last position shows "!" when more follows or an
// expansion did not fit; with letter_may_end, a control character whose caret
// fitted but whose letter did not shows the letter there at the text's end.
void draw_text(RowOutput& out, const unsigned char* p, int col, bool visible, bool standout,
               bool letter_may_end) {
    for (; *p; ++p) {
        int c = *p;
        bool fitted;
        bool cut_expansion = true;
        if (c == '\t') {
            int n = tab_width(col);
            col += n;
            fitted = out.put(visible ? '>' : ' ');
            while (fitted && --n > 0) fitted = out.put(' ');
        } else if (is_control(c)) {
            col += 2;
            fitted = out.put('^');
            if (fitted) {
                fitted = out.put(control_letter(c));
                cut_expansion = !letter_may_end;
            }
        } else {
            cut_expansion = false;
            if (c == 0xFF)
                c = shown_for_0xff;
            else if (c == ' ')
                c = visible ? '_' : standout ? standout_blank : ' ';
            col += 1;
            fitted = out.put(static_cast<unsigned char>(c));
        }
        if (!fitted) {
            out.finish_cut(cut_expansion || p[1] != '\0');
            break;
        }
    }
    extend_row_end();
}

}  // namespace

int screen_put_string(const char* text, int standout, int) {
    bool recolour = takes_new_colours(image_row);
    force_char_write = standout || recolour ? 1 : 0;
    ScopeExit unforce([] { force_char_write = 0; });
    RowOutput out;
    if (!out.has_room()) return 1;
    draw_text(out, reinterpret_cast<const unsigned char*>(text), image_column, false, standout != 0,
              true);
    return 1;
}

int screen_put_line(int row) {
    ScreenLine& d = desired_screen[row];
    force_char_write = takes_new_colours(image_row) ? 1 : 0;
    ScopeExit unforce([] { force_char_write = 0; });
    RowOutput out;
    if (!out.has_room()) return 1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line_text(d.line));
    bool visible = d.window && (d.window->flags & window_visible_spaces);
    int col = 0;

    if (*p) {
        col = skip_to_column(p, d.offset);
        if (col < 0) return 1;  // the text ends before the offset: the row stays empty
        d.offset = col;
    }
    draw_text(out, p, col, visible, false, false);
    return 1;
}

void screen_insert_lines(int n, int top, int bottom) {
    if (!can_scroll || !rows_valid(n, top, bottom)) return;
    image_insert_rows(n, top, bottom);
    pc_video_scroll(-n, top, 0, bottom, pc_video_columns - 1);
    for (int r = top; r < top + n; ++r) row_attribute(r) = text_attribute;
}

void screen_delete_lines(int n, int top, int bottom) {
    if (!can_scroll || !rows_valid(n, top, bottom)) return;
    image_delete_rows(n, top, bottom);
    pc_video_scroll(n, top, 0, bottom, pc_video_columns - 1);
    for (int r = bottom - n + 1; r <= bottom; ++r) row_attribute(r) = text_attribute;
}

}  // namespace wenx
