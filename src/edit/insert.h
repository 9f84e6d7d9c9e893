// Insertion: lines, line breaks, characters and strings put into the current
// buffer at the point, indentation to a column, and the typing commands.
//
// Every insertion edits the point line in line_buffer and keeps these
// promises: the buffer is marked modified and the changed bit of every line
// whose text changed is set; the marks are told of every inserted stretch;
// a line never grows beyond 511 characters (the insertion is refused with
// "[line too long]" before the text changes); every line linked into a
// buffer has a stored text of its own from the moment it is linked.
#pragma once

namespace wenx {

struct Buffer;
struct Line;

// The variable `c-indentation-increment`: handle-tab's step in C buffers
// (only 0 or not 0 counts).
extern int c_indentation_increment;
// The variable `paren-flash-delay`: tenths of a second a matching bracket is
// shown.
extern int paren_flash_delay;

// Splits the point line at point and adds n lines after it: the text after
// point goes to the last new line, those between are empty, and point goes
// to the start of the last new line.  n of 0 or less does nothing.  Floating
// marks after the split point follow the text.
void insert_newlines(int n);
// insert_newlines, with point staying where it was (before the breaks).
void open_lines(int n);
// Inserts n copies of ch at point, point after them; returns n.  n of 0 or
// less does nothing.
int insert_char(int ch, int n);
// A line feed makes arg_value line breaks; any other key is inserted
// arg_value times.
void insert_key(int ch);
// Inserts a NUL-terminated text at point, point after it.  Line feeds make
// line breaks; with wrap non-zero a break is also made before a character
// whenever the point line already holds 510 characters or more.  On a
// failure what was inserted before it stays, fully accounted for.
void insert_string(const char* text, int wrap);
// Makes the point line's indentation reach display column goal, with TABs to
// the tab stops and blanks for the rest; an indentation already narrower is
// extended, a wider one rebuilt.  Point ends after the indentation.
void indent_to_column(int goal);
// The abbreviation hook of typing: expands the word before point when
// word-abbrev mode is on and last_key ends a word.
void maybe_expand_abbrev();
// The body of the newline commands: with indent set the new line is indented
// (Lisp indentation, left-margin, or the old line's indentation).
void newline_with_indent(int indent);

// The display column at which the next tab stop after column lies; an
// internal-tabstop below 1 counts as 1.
int next_tab_stop(int column);
// The display column of the point.
int point_column();

}  // namespace wenx
