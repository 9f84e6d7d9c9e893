// Terminal types of the termcap programs: line insertion and deletion on the
// terminal.  The character image and the row descriptions have been moved
// already (screen_output.cpp); these routines only make the terminal follow.
//
// Every handler leaves physical_row and physical_column true: moves go through
// move_cursor, and where a sequence homes the cursor (a scroll region set or
// reset, a c1 window) the handler says so.  The sun, bg and c1 sequences are
// fixed and sent with the editor's formatter; the generic type expands its
// parameterised strings with tgoto.
#include "terminal/terminal_types.h"

#include <termcap.h>

#include <cstring>

#include "display/format.h"
#include "store/stream.h"
#include "terminal/screen.h"
#include "terminal/terminal_caps.h"

namespace wenx {

const TerminalType terminal_types[] = {
    {"generic", generic_insert_lines, generic_delete_lines},
    {"sun", sun_insert_lines, sun_delete_lines},
    {"bg", bg_insert_lines, bg_delete_lines},
    {"c1", c1_insert_lines, c1_delete_lines},
    {nullptr, nullptr, nullptr},
};

LinesHandler insert_lines_handler = nullptr;
LinesHandler delete_lines_handler = nullptr;

namespace {

int last_row() {
    return terminal_lines - 1;
}

void cursor_homed() {
    physical_row = 0;
    physical_column = 0;
}

// The scroll region rows top .. bottom; the terminal homes the cursor.
void set_scroll_region(int top, int bottom) {
    put_pad(tgoto(cap::cs, bottom, top), 1);
    cursor_homed();
}

// n lines removed at the cursor row: one DL for several when the terminal
// has it, else dl n times.
void delete_at_cursor(int n) {
    int affected = last_row() - physical_row;
    if (cap::DL && n > 1) {
        put_pad(expand_count(cap::DL, n), affected);
    } else {
        for (int i = 0; i < n; ++i) put_pad(cap::dl, affected);
    }
}

void insert_at_cursor(int n) {
    int affected = last_row() - physical_row;
    if (cap::AL && n > 1) {
        put_pad(expand_count(cap::AL, n), affected);
    } else {
        for (int i = 0; i < n; ++i) put_pad(cap::al, affected);
    }
}

// A c1 window from row 0, column 0, rows high and the full width.
void c1_window(int rows) {
    terminal_printf("\033v%c%c%c%c", 32, 32, rows + 32, terminal_columns + 32);
    cursor_homed();
}

}  // namespace

void select_terminal_type(const char* terminal_name) {
    const TerminalType* chosen = &terminal_types[0];
    for (const TerminalType* type = &terminal_types[1]; type->name; ++type) {
        if (std::strncmp(terminal_name, type->name, std::strlen(type->name)) == 0) {
            chosen = type;
            break;
        }
    }
    insert_lines_handler = chosen->insert_lines;
    delete_lines_handler = chosen->delete_lines;
}

void clear_terminal_type() {
    insert_lines_handler = nullptr;
    delete_lines_handler = nullptr;
}

void generic_insert_lines(int top, int bottom, int n) {
    if (cap::cs) {
        set_scroll_region(top, bottom);
        move_cursor(top, 0);
        for (int i = 0; i < n; ++i) put_pad(cap::sr, bottom - top);
        set_scroll_region(0, last_row());
        return;
    }
    move_cursor(bottom - n + 1, 0);
    delete_at_cursor(n);
    move_cursor(top, 0);
    insert_at_cursor(n);
}

void generic_delete_lines(int top, int bottom, int n) {
    if (cap::cs) {
        set_scroll_region(top, bottom);
        move_cursor(bottom, 0);
        for (int i = 0; i < n; ++i) put_pad(cap::sf, bottom - top);
        set_scroll_region(0, last_row());
        return;
    }
    move_cursor(top, 0);
    delete_at_cursor(n);
    move_cursor(bottom - n + 1, 0);
    insert_at_cursor(n);
}

void sun_insert_lines(int top, int bottom, int n) {
    move_cursor(bottom - n + 1, 0);
    terminal_printf("\033[%dM", n);
    move_cursor(top, 0);
    terminal_printf("\033[%dL", n);
}

void sun_delete_lines(int top, int bottom, int n) {
    move_cursor(top, 0);
    terminal_printf("\033[%dM", n);
    move_cursor(bottom - n + 1, 0);
    terminal_printf("\033[%dL", n);
}

void bg_insert_lines(int top, int bottom, int n) {
    terminal_printf("\033[%d;%dr\033[%dL\033[r", top + 1, bottom + 1, n);
    cursor_homed();
}

void bg_delete_lines(int top, int bottom, int n) {
    terminal_printf("\033[%d;%dr\033[%dM\033[r", top + 1, bottom + 1, n);
    cursor_homed();
}

void c1_insert_lines(int top, int bottom, int n) {
    if (n <= 1) {
        generic_insert_lines(top, bottom, n);
        return;
    }
    c1_window(bottom + 1);
    move_cursor(top, 0);
    for (int i = 0; i < n; ++i) put_pad(cap::al, last_row() - physical_row);
    c1_window(terminal_lines);
}

void c1_delete_lines(int top, int bottom, int n) {
    if (n <= 1) {
        generic_delete_lines(top, bottom, n);
        return;
    }
    c1_window(bottom + 1);
    move_cursor(top, 0);
    for (int i = 0; i < n; ++i) put_pad(cap::dl, last_row() - physical_row);
    c1_window(terminal_lines);
}

}  // namespace wenx
