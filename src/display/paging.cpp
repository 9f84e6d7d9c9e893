// The display and paging commands.  Commands never draw: apart from
// clear-and-redraw and redraw-display, which clear terminal rows so that
// they are drawn again, these only move the current window's top line and the
// point, and the next redisplay follows.
#include "display/paging.h"

#include <cstdint>

#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "store/buffer.h"
#include "store/point.h"
#include "terminal/screen.h"

namespace wenx {

namespace {

// Moves point to a line of the current window, when the window shows the
// current buffer (a line of another buffer must never become the point).
void set_point_in_window(Window* window, Line* line, int char_index) {
    if (window->buffer != current_buffer || !line) return;
    set_point(line, char_index);
}

// Moves the current window's top by n lines (backward for negative n); point
// follows to the new top line when it would leave the window's rows.
void scroll_window_lines(int n) {
    Window* w = current_window;
    set_window_top(w, next_line(w->top_line, n));
    if (w->buffer == current_buffer && window_row_of_line(w, current_buffer->line) < 0)
        set_point_in_window(w, w->top_line, 0);
}

// Makes a negative argument positive for the opposite command; the 16-bit
// argument -32768 has no opposite and becomes the largest positive value.
void negate_argument() {
    negate_arg();
    if (arg_value() < 0) set_arg_value(INT16_MAX);
}

void page_to(Window* w, Line* top) {
    w->point_line = top;
    w->point_char = 0;
    set_window_top(w, top);
    set_point_in_window(w, top, 0);
}

// The line n lines below the window's top, n = min(height - 2, argument - 1).
int window_line_offset(const Window* w) {
    int n = arg_value() - 1;
    return n < w->height - 2 ? n : w->height - 2;
}

}  // namespace

int page_size(const Window* window) {
    return window->height - 2 > 1 ? window->height - 2 : 1;
}

void clear_window_rows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        screen_goto(row, 0);
        clear_to_eol();
        desired_screen[row].identity = identity_empty;
        physical_screen[row].identity = identity_empty;
    }
}

void cmd_clear_and_redraw() {
    clear_screen(1);
}

void cmd_redraw_display() {
    Window* w = current_window;
    int n = is_an_arg() ? arg_value() : (w->height - 1) / 2;
    // While a prompt is answered the current buffer is the prompt's, which
    // the window does not show: it is recentred on its own saved point.
    if (w->buffer == current_buffer) w->point_line = current_buffer->line;
    Line* candidate = prev_line(w->point_line, n);
    int row = window_row_of_line(w, w->point_line);
    if (row >= 0) physical_screen[row].offset = -1;
    if (candidate == w->top_line) {
        int top = window_top_row(w);
        clear_window_rows(top, top + w->height - 1);
    } else {
        set_window_top(w, candidate);
    }
}

void cmd_next_page() {
    if (prompt_column != 0) return;
    if (arg_value() < 0) {
        negate_argument();
        cmd_previous_page();
        return;
    }
    if (arg_kind() == 1) {
        cmd_scroll_up();
        return;
    }
    Window* w = current_window;
    if (!w->buffer || window_row_of_line(w, w->buffer->last_line) >= 0) {
        request_bell();
        return;
    }
    page_to(w, next_line(w->top_line, page_size(w)));
}

void cmd_previous_page() {
    if (prompt_column != 0) return;
    if (arg_value() < 0) {
        negate_argument();
        cmd_next_page();
        return;
    }
    if (arg_kind() == 1) {
        cmd_scroll_down();
        return;
    }
    Window* w = current_window;
    page_to(w, prev_line(w->top_line, page_size(w)));
}

void cmd_scroll_up() {
    scroll_window_lines(arg_value());
}

void cmd_scroll_down() {
    scroll_window_lines(-arg_value());
}

void cmd_scroll_next_page() {
    for (int i = page_size(current_window); i > 0; --i) {
        cmd_scroll_up();
        redisplay();
    }
}

void cmd_scroll_previous_page() {
    for (int i = page_size(current_window); i > 0; --i) {
        cmd_scroll_down();
        redisplay();
    }
}

void cmd_beginning_of_window() {
    if (prompt_column != 0) return;
    Window* w = current_window;
    set_point_in_window(w, next_line(w->top_line, window_line_offset(w)), 0);
}

void cmd_end_of_window() {
    if (prompt_column != 0) return;
    Window* w = current_window;
    Line* line = next_line(w->top_line, w->height - 2 - window_line_offset(w));
    set_point_in_window(w, line, 0);
    // Without an argument point goes on to the end of that line.
    if (!is_an_arg() && line) set_point_in_window(w, line, line_length(line));
}

}  // namespace wenx
