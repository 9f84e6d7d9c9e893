// Terminal types of the termcap programs: how the terminal is made to insert
// and delete whole lines inside a part of the screen.  Most terminals are
// driven from their termcap strings (the generic type); three kinds get fixed
// sequences of their own, chosen by the start of the terminal's name.
#pragma once

namespace wenx {

// top, bottom, n: rows from 0, 1 <= n <= bottom - top + 1.
using LinesHandler = void (*)(int top, int bottom, int n);

struct TerminalType {
    const char* name;
    // n blank lines appear at top, rows top .. bottom - n move down, the old
    // rows bottom - n + 1 .. bottom disappear; rows outside stay.
    LinesHandler insert_lines;
    // rows top .. top + n - 1 disappear, the rows below move up, n blank lines
    // appear at the bottom of the region; rows outside stay.
    LinesHandler delete_lines;
};

// generic, sun, bg, c1, then an entry with a null name.
extern const TerminalType terminal_types[];
// The selected type's handlers; null when the terminal cannot move rows.
extern LinesHandler insert_lines_handler;
extern LinesHandler delete_lines_handler;

// The first of sun, bg and c1 whose name begins the terminal's name
// (case-sensitively), else generic.  Called by set-up only when can_scroll is
// set.
void select_terminal_type(const char* terminal_name);
// No type: the terminal cannot move rows.
void clear_terminal_type();

// Every handler leaves physical_row and physical_column true.
void generic_insert_lines(int top, int bottom, int n);
void generic_delete_lines(int top, int bottom, int n);
void sun_insert_lines(int top, int bottom, int n);
void sun_delete_lines(int top, int bottom, int n);
void bg_insert_lines(int top, int bottom, int n);
void bg_delete_lines(int top, int bottom, int n);
void c1_insert_lines(int top, int bottom, int n);
void c1_delete_lines(int top, int bottom, int n);

}  // namespace wenx
