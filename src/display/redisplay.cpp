// Redisplay: the screen follows the buffers, points and windows.
//
// This concern alone writes desired_screen and the row fields of
// physical_screen, and it keeps physical_screen true to the terminal row by
// row: a row is recorded drawn only when its writing completed, a row cut
// short by typeahead is recorded unknown, and rows moved by line insertion
// and deletion carry their entries along.  A line's changed-since-redisplay
// bit is cleared only when a redisplay has completed every row, so a line
// shown twice, or a redisplay cut short, never leaves a stale row.
#include "display/redisplay.h"

#include "command/key_reader.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/mode_line.h"
#include "display/typeout.h"
#include "display/window.h"
#include "edit/char_class.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/line_list.h"
#include "store/point.h"
#include "store/reports.h"
#include "store/stream.h"
#include "terminal/screen.h"
#if !WENX_PC
#include "terminal/char_insert_delete.h"
#endif

namespace wenx {

int mode_line_dirty = 0;

// The store's word that the mode line is out of date (store/reports.h).
void mode_line_changed() { mode_line_dirty = 1; }

int typeahead_seen = 0;
int scroll_all_lines = 0;

namespace {

constexpr int number_margin = 8;  // "%6D  "

// The entries of rows below the end of a buffer: one that asks for the row
// to be cleared, for a row the terminal does not show empty yet, and one for
// a row that is already empty.
const ScreenLine clear_row_template{0, screen_line_redraw, identity_empty, 0, nullptr, nullptr};
const ScreenLine empty_row_template{};

// Writes a text at column 0 of the row the terminal cursor stands on, through
// the character image, and marks the row unknown so that the next redisplay
// repaints it.
void write_at_terminal_cursor(const char* text) {
    int row = physical_row;
    if (row < 0 || row >= terminal_lines) row = 0;
    screen_goto(row, 0);
    screen_put_string(text, 0, 0);
    flush_terminal();
    physical_screen[row].identity = identity_unknown;
    if (row == window_rows) message_dirty = 1;
}

// Moves the window's saved point to its buffer's first line; for the current
// window the buffer's own point goes there too, since redisplay takes the
// current window's point from its buffer.
void put_point_at_buffer_start(Window* window) {
    Buffer* b = window->buffer;
    window->point_line = b->first_line;
    set_window_top(window, b->first_line);
    if (window != current_window) return;
    if (b == current_buffer) {
        set_point(b->first_line, window->point_char);
        window->point_char = b->char_index;
    } else {
        b->line = b->first_line;
        if (b->char_index > line_length(b->line)) b->char_index = line_length(b->line);
    }
}

// The row of the window's text rows first_row .. last_row - 1 that shows its
// saved point line, or -1.
int find_point_row(const Window* window, int first_row, int last_row) {
    const Line* line = window->top_line;
    for (int row = first_row; line && row < last_row; ++row, line = line->next)
        if (line == window->point_line) return row;
    return -1;
}

// Finds point in the window, moving the window when point has left it: first
// by scroll-step, then (with the complaint on the screen) by recentring, and
// last by going to the buffer's start.  Returns the row of point.
int locate_point(Window* window, int first_row, int last_row) {
    Buffer* b = window->buffer;
    for (int failures = 0;; ++failures) {
        if (window->flags & window_take_point) {
            window->point_line = b->line;
            window->point_char = b->char_index;
        }
        if (window->flags & window_recentre) recentre_window(window);
        window->flags &= ~(window_take_point | window_recentre);
        int row = find_point_row(window, first_row, last_row);
        if (row >= 0) return row;
        switch (failures) {
            case 0:
                reposition_window(window);
                break;
            case 1:
                write_at_terminal_cursor("ERROR in redisplay: I got hopelessly lost!");
                ring_bell(2);
                recentre_window(window);
                break;
            case 2:
                put_point_at_buffer_start(window);
                break;
            default:
                // Nothing left to show point on: the window's rows are drawn
                // from its top and the cursor goes to its first row.
                return first_row;
        }
    }
}

// The screen descriptions keep the line each row was built from.  A row's line
// that leaves is forgotten: every redisplay builds the desired rows afresh
// before it reads them, and what the terminal shows is known by the rows'
// identities, which stay, so the next redisplay sends the same bytes.
LineHolder screen_rows_holder([] {
    if (!desired_screen || !physical_screen) return;
    for (int row = 0; row < terminal_lines; ++row) {
        if (line_is_leaving(desired_screen[row].line)) desired_screen[row].line = nullptr;
        if (line_is_leaving(physical_screen[row].line)) physical_screen[row].line = nullptr;
    }
});

bool rows_equal(int row) {
    return physical_screen[row].identity == desired_screen[row].identity;
}

// The first row at or after the given one whose two descriptions agree, or
// window_rows.
int first_matching_row(int row) {
    while (row < window_rows && !rows_equal(row)) ++row;
    return row;
}

// Lines move down n rows from top; 0 when that saves too little to be worth it.
int shift_rows_down(int top, int n) {
    int end = first_matching_row(top + n);
    if (n == 0 || end - top - 1 <= n) return 0;
    screen_insert_lines(n, top, end - 1);
    for (int row = end - 1; row >= top + n; --row) physical_screen[row] = physical_screen[row - n];
    for (int row = top; row < top + n; ++row) physical_screen[row].identity = identity_empty;
    return 1;
}

// Lines move up n rows to top; 0 when that saves too little to be worth it.
int shift_rows_up(int top, int n) {
    int end = first_matching_row(top + n);
    if (n == 0 || end - top - 1 <= n) return 0;
    screen_delete_lines(n, top, end - 1);
    for (int row = top; row <= end - n - 1; ++row) physical_screen[row] = physical_screen[row + n];
    for (int row = end - n; row < end; ++row) physical_screen[row].identity = identity_empty;
    return 1;
}

bool row_needs_writing(int row) {
    const ScreenLine& d = desired_screen[row];
    const ScreenLine& p = physical_screen[row];
    return (d.flags & (screen_line_redraw | screen_line_changed)) || d.identity != p.identity ||
           d.line_number != p.line_number || d.offset != p.offset;
}

// A completed redisplay has drawn every shown line as it now is.
void clear_changed_bits() {
    for (int row = 0; row < window_rows; ++row) {
        const ScreenLine& d = desired_screen[row];
        if (d.line && !(d.flags & screen_line_mode_line)) d.line->address &= ~line_changed_bit;
    }
}

void place_cursor_at_prompt() {
    int column = display_width(message_buffer, prompt_column);
    if (column > terminal_columns - 2) column = terminal_columns - 2;
    move_cursor(window_rows, column);
    flush_terminal();
}

#if !WENX_PC
// The row by character insertion and deletion: the row's text is built
// whole and compared with the image; what the character operations cannot
// settle is written plainly.
void update_row_by_characters(int row, ScreenLine& d) {
    char text[257];
    int margin = 0;
    if (d.window->flags & window_number_lines) {
        format_into_n(text, number_margin + 1, "%6D  ", d.line_number);
        margin = number_margin;
    }
    expand_line_text(d.offset, line_text(d.line), text + margin, terminal_columns - 1 - margin,
                     d.window->flags & window_visible_spaces);
    if (update_row_by_char_ops(text, row, 0)) {
        physical_screen[row] = d;
        return;
    }
    screen_goto(row, 0);
    if (screen_put_string(text, 0, 1)) {
        finish_screen_row(row);
    } else {
        physical_screen[row].identity = identity_unknown;
    }
}
#endif

}  // namespace

int tab_width(int column) {
    int stop = internal_tabstop > 0 ? internal_tabstop : 1;
    return stop - column % stop;
}

int char_columns(int c, int column) {
    if (c == '\t') return tab_width(column);
    return (screen_class(c) & class_control) ? 2 : 1;
}

int display_width(const char* text, int n) {
    int column = 0;
    for (int i = 0; i < n && text[i]; ++i)
        column += char_columns(static_cast<unsigned char>(text[i]), column);
    return column;
}

int skip_to_column(const unsigned char*& text, int offset) {
    int column = 0;
    while (column < offset) {
        if (*text == 0) return -1;
        column += char_columns(*text++, column);
    }
    return column;
}

int line_column(const Line* line, int n) {
    return display_width(line_text(line), n);
}

void update_message_line(int give_way) {
    if (!screen_text || input_pending()) return;
    screen_goto(window_rows, 0);
    if (screen_put_string(message_buffer, 0, give_way)) {
        clear_to_eol();
        message_dirty = 0;
    }
    flush_terminal();
}

void update_window_image(Window* window, int first_row) {
    int last = first_row + window->height - 1;  // the mode-line row
    Buffer* b = window->buffer;
    int r = -1;
    int base = window->offset;
    if (b) {
        r = locate_point(window, first_row, last);
        // Numbers of lines inserted or deleted above the top are counted afresh.
        if (window->flags & window_number_lines) set_window_top(window, window->top_line);

        int numwidth = window->flags & window_number_lines ? number_margin : 0;
        base = scroll_all_lines ? window->offset : physical_screen[r].offset;
        int limit = terminal_columns + base - numwidth - 2;
        int c = window->point_line ? line_column(window->point_line, window->point_char) : 0;
        if (physical_screen[r].offset == -1 || c < base || c >= limit) {
            base = c < terminal_columns - numwidth - 2 ? 0 : c - terminal_columns / 2;
            if (scroll_all_lines && window->offset != base) {
                window->offset = base;
                mode_line_dirty = 1;
            }
        }
        window->point_row = r;
        window->point_column = c + numwidth;
    }

    int row = first_row;
    for (Line* line = b ? window->top_line : nullptr; line && row < last;
         line = line->next, ++row) {
        ScreenLine& d = desired_screen[row];
        d.window = window;
        d.line = line;
        d.identity = line_identity(line);
        d.flags = line->address & line_changed_bit ? screen_line_changed : 0;
        // The point line's text may be edited in the working line without its
        // address changing: its row always goes to the row writer, whose
        // comparison with the image sends only what differs.
        if (row == r) d.flags |= screen_line_changed;
        d.line_number =
            window->flags & window_number_lines ? window->top_line_number + (row - first_row) : 0;
        d.offset = row == r ? base : window->offset;
    }
    for (; row < last; ++row)
        desired_screen[row] = physical_screen[row].identity != identity_empty ? clear_row_template
                                                                              : empty_row_template;

    ScreenLine& m = desired_screen[last];
    m.window = window;
    m.line = nullptr;
    m.line_number = 0;
    m.offset = 0;
    m.identity = b ? mode_line_identity(b) : identity_mode_line_bit;
    m.flags = screen_line_mode_line;
    if (m.identity != physical_screen[last].identity || mode_line_dirty)
        m.flags |= screen_line_redraw;
}

void update_screen_rows(int start) {
    if (!can_scroll) return;
    int i = start;
    while (i < window_rows && rows_equal(i)) ++i;
    for (; i < window_rows; ++i) {
        for (int j = i + 1; j < window_rows; ++j) {
            ScreenIdentity wanted_at_j = desired_screen[j].identity;
            if (wanted_at_j != identity_empty && wanted_at_j == physical_screen[j].identity) break;
            if (physical_screen[i].identity == wanted_at_j) {
                if (wanted_at_j == identity_empty) continue;
                // What row i shows belongs on row j.
                if (shift_rows_down(i, j - i)) {
                    update_screen_rows(j);
                    return;
                }
                break;
            }
            ScreenIdentity wanted_at_i = desired_screen[i].identity;
            if (wanted_at_i != identity_empty && wanted_at_i == physical_screen[j].identity) {
                // What row j shows belongs on row i.
                if (shift_rows_up(i, j - i)) {
                    update_screen_rows(i);
                    return;
                }
                break;
            }
        }
    }
}

void update_screen_row(int row) {
    ScreenLine& d = desired_screen[row];
    screen_goto(row, 0);
    if (d.flags & screen_line_mode_line) {
        draw_mode_line(d.window);
        return;
    }
    if (d.identity == identity_empty) {
        if (physical_screen[row].identity != identity_empty) finish_screen_row(row);
        return;
    }
    d.flags &= ~(screen_line_redraw | screen_line_changed);
#if !WENX_PC
    if (use_id_char) {
        update_row_by_characters(row, d);
        return;
    }
#endif
    int written = 1;
    if (d.window->flags & window_number_lines) {
        char number[number_margin + 1];
        written = screen_put_string(format_into(number, "%6D  ", d.line_number), 0, 1);
    }
    if (written) written = screen_put_line(row);
    if (written) {
        finish_screen_row(row);
    } else {
        physical_screen[row].identity = identity_unknown;
    }
}

void finish_screen_row(int row) {
    clear_to_eol();
    physical_screen[row] = desired_screen[row];
}

void place_cursor_at_point() {
    if (!typeahead_seen) {
        const Window* w = current_window;
        int column = w->point_column - physical_screen[w->point_row].offset;
        move_cursor(w->point_row, column > 0 ? column : 0);
    }
    flush_terminal();
}

void redisplay() {
    if (in_typeout || !current_window || !physical_screen) return;
    Window* cw = current_window;
    if (Buffer* b = cw->buffer) {
        cw->point_line = b->line;
        cw->point_char = b->char_index;
    }
    typeahead_seen = input_pending();
    if (typeahead_seen) return;
    if (bell_pending) {
        ring_bell(1);
        bell_pending = 0;
    }
    output_countdown = output_check_interval;
    if (message_dirty) update_message_line(1);

    int row = 0;
    Window* w = first_window;
    do {
        update_window_image(w, row);
        row += w->height;
        w = w->next;
    } while (row < window_rows && w != first_window);

    bool rows_moved = false;
    for (int i = 0; i < window_rows; ++i) {
        if (!rows_moved && !rows_equal(i)) {
            update_screen_rows(i);
            rows_moved = true;
        }
        if (row_needs_writing(i)) update_screen_row(i);
        if (typeahead_seen) return;
    }
    mode_line_dirty = 0;
    clear_changed_bits();
    if (prompt_column != 0) {
        place_cursor_at_prompt();
    } else {
        place_cursor_at_point();
    }
}

}  // namespace wenx
