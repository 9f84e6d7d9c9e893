// The screen output primitives of the termcap programs: characters, texts and
// buffer lines written through the character image to the terminal, rows
// cleared, the screen cleared, rows moved, the bell.
//
// Every character sent to the terminal goes through screen_put_char, which
// keeps the image equal to what the terminal shows: a cell is the 7-bit
// character sent with the terminal's standout state at the time, so a text
// byte of 0x80 or above is held as what the terminal received and can never
// pass for standout.  This file alone keeps standout_mode_on: so and se are
// sent only by set_standout_mode.  The last screen column is never written.

#include <algorithm>

#include "command/key_reader.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/char_class.h"
#include "store/point.h"
#include "store/stream.h"
#include "terminal/char_insert_delete.h"
#include "terminal/screen.h"
#include "terminal/terminal_caps.h"
#include "terminal/terminal_types.h"

namespace wenx {

int standout_mode_on = 0;

namespace {

bool is_control(int c) {
    return (screen_class(c) & class_control) != 0;
}

// The letter shown after the caret for a control character: "?" for DEL.
unsigned char control_letter(int c) {
    return static_cast<unsigned char>((c & 0x7F) ^ 0x40);
}

// The standout state the terminal will be in when asked for one: it stays
// as it is when the terminal lacks the string that would change it.
int reachable_standout(int wanted) {
    if (wanted == standout_mode_on) return wanted;
    return (wanted ? cap::so : cap::se) ? wanted : standout_mode_on;
}

// The typeahead check of the row writers: true when a key is waiting.
bool key_waiting() {
    if (output_countdown >= 0) return false;
    output_countdown = output_check_interval;
    typeahead_seen = input_pending();
    return typeahead_seen != 0;
}

void extend_row_end() {
    if (image_cursor > image_row_text->end) image_row_text->end = image_cursor;
}

bool rows_valid(int n, int top, int bottom) {
    return top >= 0 && bottom < terminal_lines && n >= 1 && n <= bottom - top + 1;
}

}  // namespace

void set_standout_mode(int on) {
    on = on ? 1 : 0;
    if (on == standout_mode_on) return;
    if (insert_mode_on) set_insert_mode(0);
    const char* string = on ? cap::so : cap::se;
    if (!string) return;
    put_pad(string, 1);
    standout_mode_on = on;
}

int terminal_has_standout() {
    return cap::so ? 1 : 0;
}

void screen_put_char(int ch) {
    if (image_cursor >= image_limit) return;
    int standout = reachable_standout((ch & cell_standout) ? 1 : 0);
    unsigned char cell = static_cast<unsigned char>((ch & 0x7F) | (standout ? cell_standout : 0));
    if (*image_cursor != cell) {
        if (insert_mode_on) set_insert_mode(0);
        // Standout first: a move by reprinting then passes over cells of the
        // state the terminal is in.
        set_standout_mode(standout);
        if (physical_row != image_row || physical_column != image_column)
            move_cursor(image_row, image_column);
        // An underscore must replace the character, not underline it.
        if (ul_flag && (cell & 0x7F) == '_' && (*image_cursor & 0x7F) != ' ')
            terminal_put_string(" \b");
        *image_cursor = cell;
        terminal_put_char(cell & 0x7F);
        --output_countdown;
        ++physical_column;
    }
    ++image_cursor;
    ++image_column;
}

namespace {

// A row's cells: terminal_columns is at most 256 and the last is never written.
constexpr int max_row_cells = 255;

// The cells the row writers show for a text drawn from column col (tab stops
// count from col's origin), at most room of them, NUL-terminated in out
// (room + 1 bytes): tabs expanded, control characters as ^X ("^?" for DEL),
// every other byte as its low seven bits; with visible, a space shows '_'
// and a tab's first column '>'.  Where the room runs out, its last position
// shows "!" when more text follows or when the character that did not fit
// came from a tab or a control character, else that character itself.
// Returns the number of cells.
int expand_text(const unsigned char* p, int col, int room, bool visible, char* out) {
    int n = 0;
    if (room > 0) {
        // False when the cell took the last position of the room.
        auto put = [&](int cell) {
            out[n++] = static_cast<char>(cell);
            return n < room;
        };
        for (; *p; ++p) {
            int c = *p;
            bool fitted;
            bool expanded = true;
            if (c == '\t') {
                int width = tab_width(col);
                col += width;
                fitted = put(visible ? '>' : ' ');
                while (fitted && --width > 0) fitted = put(' ');
            } else if (is_control(c)) {
                fitted = put('^') && put(control_letter(c));
                col += 2;
            } else {
                expanded = false;
                fitted = put(c == ' ' && visible ? '_' : c & 0x7F);
                col += 1;
            }
            if (!fitted) {
                if (expanded || p[1] != '\0') out[n - 1] = '!';
                break;
            }
        }
    }
    out[n] = '\0';
    return n;
}

// Writes n cells at the image cursor, with standout's bit on each.  With
// check, gives way to a typed key: 1 when written, 0 when a key was waiting.
int put_cells(const char* cells, int n, unsigned char standout, bool check) {
    int result = 1;
    for (int k = 0; k < n; ++k) {
        if (check && key_waiting()) {
            result = 0;
            break;
        }
        screen_put_char(standout | static_cast<unsigned char>(cells[k]));
    }
    extend_row_end();
    return result;
}

int room_on_row() {
    return std::min(static_cast<int>(image_limit - image_cursor), max_row_cells);
}

}  // namespace

int screen_put_string(const char* text, int standout, int check) {
    int room = room_on_row();
    if (room <= 0) return 1;
    char cells[max_row_cells + 1];
    // Tab stops count from screen column 0.
    int n =
        expand_text(reinterpret_cast<const unsigned char*>(text), image_column, room, false, cells);
    return put_cells(cells, n, standout ? cell_standout : 0, check != 0);
}

int expand_line_text(int& offset, const char* text, char* out, int room, int visible_spaces) {
    out[0] = '\0';
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // An empty text leaves the offset as it was asked for.
    if (!*p) return 0;
    int col = skip_to_column(p, offset);
    if (col < 0) return 0;  // the text ends before the offset: the row stays empty
    offset = col;
    return expand_text(p, col, std::min(room, max_row_cells), visible_spaces != 0, out);
}

int screen_put_line(int row) {
    ScreenLine& d = desired_screen[row];
    int room = room_on_row();
    if (room <= 0) return 1;
    char cells[max_row_cells + 1];
    bool visible = d.window && (d.window->flags & window_visible_spaces);
    int n = expand_line_text(d.offset, line_text(d.line), cells, room, visible);
    return put_cells(cells, n, 0, true);
}

void clear_to_eol() {
    ScreenText* row = image_row_text;
    if (image_cursor > image_limit || row->end <= image_cursor) return;
    if (cap::ce) {
        // Cleared positions show plain blanks only outside standout.
        set_standout_mode(0);
        move_cursor(image_row, image_column);
        put_pad(cap::ce, 1);
        blank_chars(image_cursor, row->end);
    } else {
        unsigned char* saved_cursor = image_cursor;
        int saved_column = image_column;
        while (image_cursor <= row->end && image_cursor < image_limit) {
            if (*image_cursor == ' ') {
                ++image_cursor;
                ++image_column;
            } else {
                screen_put_char(' ');
            }
        }
        image_cursor = saved_cursor;
        image_column = saved_column;
    }
    row->end = image_cursor;
}

void clear_screen(int hard) {
    blank_screen_image();
    if (!hard) return;
    set_standout_mode(0);
    if (cap::cl) {
        put_pad(cap::cl, terminal_lines);
        physical_row = 0;
        physical_column = 0;
    } else {
        // Without a clear-screen string every row is blanked on its own, so
        // that the terminal shows what the image now holds.
        for (int i = 0; i < terminal_lines; ++i) {
            move_cursor(i, 0);
            if (cap::ce) {
                put_pad(cap::ce, 1);
                continue;
            }
            for (int c = 0; c < terminal_columns - 1; ++c) terminal_put_char(' ');
            physical_column = terminal_columns - 1;
        }
    }
    message_dirty = 1;
}

void screen_insert_lines(int n, int top, int bottom) {
    if (!insert_lines_handler || !rows_valid(n, top, bottom)) return;
    // Lines opened while in standout would show standout blanks on some
    // terminals.
    set_standout_mode(0);
    image_insert_rows(n, top, bottom);
    insert_lines_handler(top, bottom, n);
}

void screen_delete_lines(int n, int top, int bottom) {
    if (!delete_lines_handler || !rows_valid(n, top, bottom)) return;
    set_standout_mode(0);
    image_delete_rows(n, top, bottom);
    delete_lines_handler(top, bottom, n);
}

void ring_bell(int n) {
    for (int i = 0; i < n; ++i) put_pad(visible_bell && cap::vb ? cap::vb : cap::bl, 1);
    flush_terminal();
}

}  // namespace wenx
