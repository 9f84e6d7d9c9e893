// Redisplay: the screen follows the buffers, points and windows.
//
// Each call lays every window out into desired_screen, moves whole rows on
// the terminal with line insertion and deletion where that saves at least two
// rows, rewrites the rows that still differ from physical_screen, and puts the
// cursor where the user works.  In wenx-fw and wenx-dos it gives way to typed
// keys and picks up where it stopped at its next call; in wenx-pc a redisplay
// once begun runs to its end.
#pragma once

namespace wenx {

struct Line;
struct Window;

// Brings the screen up to date with the windows, their buffers and the message
// line.  Nothing while a typeout is on the screen.
void redisplay();

// The mode lines (and the clock they show) must be redrawn; cleared when a
// redisplay finishes all rows.
extern int mode_line_dirty;

// Set from the pending-key test by the waits and redisplay; cleared whenever a
// key is read from the console.
extern int typeahead_seen;

// The variable `scroll-all-lines`: horizontal scrolling moves every row of a
// window, not only point's row.
extern int scroll_all_lines;

// Draws message_buffer on the message row now.  Does nothing at all while
// input is pending; with give_way 1 it gives way to typeahead.  The row is
// marked clean only when the whole text was written.
void update_message_line(int give_way);

// The screen columns taken by the first n characters of a text (counting
// stops early at a NUL): a tab advances to the next multiple of
// `internal-tabstop`, a character of the control class takes two columns, any
// other character one; a byte of 0x80 or above takes the columns it is drawn
// in, as the row writer draws it.
int display_width(const char* text, int n);
// The columns from `column` to the next tab stop (at least 1).
int tab_width(int column);
// The columns character c takes when it is drawn from screen column `column`.
int char_columns(int c, int column);
// Steps `text` on past the characters that start before screen column
// `offset` and returns the column it then stands at (which may pass `offset`
// when a tab or a control character straddles it), or -1 when the text ends
// first.
int skip_to_column(const unsigned char*& text, int offset);
// The screen column of the character at index n of a line, before any
// horizontal offset.
int line_column(const Line* line, int n);

// The steps of redisplay, for the paging commands and the tests.
// Lays one window out into desired_screen from its first row.
void update_window_image(Window* window, int first_row);
// Moves rows by line insertion and deletion from a row on.
void update_screen_rows(int row);
// Rewrites one terminal row from its desired_screen entry.
void update_screen_row(int row);
// Clears the terminal row from the image cursor to its end and records the
// row's desired entry as what the terminal shows.
void finish_screen_row(int row);
// Puts the terminal cursor on point in the current window (unless typeahead
// was seen) and flushes the terminal.
void place_cursor_at_point();

}  // namespace wenx
