// The screen: its size, the two descriptions of its rows, the character image,
// and the operations that write the image and the terminal together.
//
// Redisplay decides what each row should show in desired_screen; the row
// writers put it on the terminal through the character image, which always
// equals what the terminal shows, so a character the image already holds at a
// place is never sent again.  physical_screen says what each row shows.
//
// The structures, make_screen and screen_goto serve all three programs
// (shared_screen_image.cpp); the writing operations have one body in the
// termcap programs (screen_output.cpp, cursor_motion.cpp) and another in
// wenx-pc (src/pc).
//
// Rows and columns count from 0.  The last screen column is never written:
// text that does not fit ends with "!" in column terminal_columns - 2.
#pragma once

#include <cstdint>

#include "store/line.h"

namespace wenx {

struct Buffer;
struct Window;

// ---------------------------------------------------------------------------
// The screen facts, set by the program's terminal set-up and fixed after it.

extern int terminal_columns;  // at most 256
extern int terminal_lines;    // at least 3; the last row is the message line
// Blanks taken on the screen by switching standout on or off (0 in wenx-pc).
extern int standout_glitch;
// The terminal can insert and delete whole lines; rows are moved only then.
extern int can_scroll;

// ---------------------------------------------------------------------------
// Row identities.
//
// A row's identity names what it shows, so that redisplay can tell which rows
// must be rewritten and which can be moved.  It is 64 bits wide:
//   identity_empty    0: a blank row.
//   text rows         the shown line's whole address with the changed bit
//                     clear: even, at least 2, below 2^32.  Every stored text
//                     has its own address, so no two different texts share an
//                     identity, and no line's identity is ever 0.
//   mode-line rows    bit 63 set, the rest the address of the Buffer record:
//                     outside the lines' space, different between buffers.
//   identity_unknown  all bits set: the row's content is not known (its
//                     writing was cut short); equals nothing redisplay builds.
using ScreenIdentity = std::uint64_t;
inline constexpr ScreenIdentity identity_empty = 0;
inline constexpr ScreenIdentity identity_unknown = ~ScreenIdentity{0};
inline constexpr ScreenIdentity identity_mode_line_bit = ScreenIdentity{1} << 63;

inline ScreenIdentity line_identity(const Line* line) {
    return line->address & ~line_changed_bit;
}
inline ScreenIdentity mode_line_identity(const Buffer* buffer) {
    return identity_mode_line_bit | reinterpret_cast<std::uintptr_t>(buffer);
}
inline bool is_mode_line_identity(ScreenIdentity id) {
    return (id & identity_mode_line_bit) != 0 && id != identity_unknown;
}

// ---------------------------------------------------------------------------
// The row descriptions.

enum ScreenLineFlag : int {
    screen_line_redraw = 0x01,
    screen_line_mode_line = 0x02,
    screen_line_changed = 0x04,
};

struct ScreenLine {
    // The column of the line's text at which the row's display starts
    // (horizontal scrolling); -1 unknown.
    int offset = 0;
    int flags = 0;
    ScreenIdentity identity = identity_empty;
    // The number shown in a numbered row's margin.
    int line_number = 0;
    Line* line = nullptr;
    Window* window = nullptr;
};

// One byte of the character image.  In the termcap programs a cell is the
// 7-bit character sent to the terminal with bit 7 telling that it was sent in
// standout; a text byte of 0x80 or above is shown (and held) as its low seven
// bits.  In wenx-pc all eight bits are the character.
inline constexpr unsigned char cell_standout = 0x80;

struct ScreenText {
    unsigned char* start = nullptr;  // the row's first cell in the image
    // One past the last cell written since the row was last blanked; start
    // for a blank row.  Never beyond the row's last column.
    unsigned char* end = nullptr;
};

extern ScreenLine* desired_screen;   // terminal_lines entries
extern ScreenLine* physical_screen;  // terminal_lines entries
// The rows' storage in the image.  Line insertion and deletion exchange these
// entries between rows; no characters are copied.
extern ScreenText* screen_text;
extern ScreenText* row_scratch;
// terminal_columns x terminal_lines cells; a blank position holds a space.
extern unsigned char* screen_image;

// The image cursor, where the next character is written.
extern unsigned char* image_cursor;
extern int image_row;
extern int image_column;
// The image cursor row's last column: output stops one column before it.
extern unsigned char* image_limit;
extern ScreenText* image_row_text;

// The terminal cursor as far as the editor knows; every routine that moves it
// or writes at it keeps these true.
extern int physical_row;
extern int physical_column;

// Characters that may still be sent before the next typeahead check; reset to
// output_check_interval at each check and by redisplay.
extern int output_countdown;

// The display variables the row writers read: `internal-tabstop` (tab stops
// of the display, default 8) and `visible-bell` (ring the bell with the
// terminal's visible bell, default off).
extern int internal_tabstop;
extern int visible_bell;

// ---------------------------------------------------------------------------
// Shared by all three programs.

// Allocates the descriptions and the image for the screen size, then blanks
// them as clear_screen (0) does.  Refused memory writes "\n\rCannot malloc screen!\n" and
// ends the editor through finish.  A second call gives the old ones back first.
void make_screen();
// Fills the image from one cell through another, both included, with spaces.
void blank_chars(unsigned char* from, unsigned char* to);
// clear_screen (0): every row of the image blank, every physical row empty.
void blank_screen_image();
// Sets the image cursor; sends nothing.
void screen_goto(int row, int column);
// The row exchange of line insertion and deletion, in the image alone: insert
// gives rows top .. top + n - 1 the (blanked) storage of the n rows at the
// bottom of top .. bottom, the rest moving down; delete the reverse.  The
// callers check 1 <= n <= bottom - top + 1.
void image_insert_rows(int n, int top, int bottom);
void image_delete_rows(int n, int top, int bottom);

// ---------------------------------------------------------------------------
// The writing operations (termcap bodies here, wenx-pc bodies in src/pc).

// hard 0: the image and physical_screen become blank (every row empty), nothing
// is sent.  hard 1: the terminal is cleared too, the cursor homed and the
// message line marked for redrawing.
void clear_screen(int hard);
// Clears the image cursor's row from the image cursor to the end of what was
// written on it, on the terminal and in the image.
void clear_to_eol();
// Writes one cell at the image cursor unless the image already holds it there,
// and advances the image cursor.  Bit 7 of ch asks for standout (it is not a
// text bit): pass text bytes through their low seven bits.  Nothing at or
// beyond the row's last column.
void screen_put_char(int ch);
// Writes a text at the image cursor with tabs expanded and control characters
// as ^X, ending in "!" where it is cut.  With check, gives way to a typed key
// every output_check_interval characters.  1 when written, 0 when a key was
// waiting (typeahead_seen is then set).
int screen_put_string(const char* text, int standout, int check);
// Writes the line of desired_screen[row] at the image cursor from the entry's
// offset (raised to where display really starts when a tab or control
// character straddles it), with the window's visible spaces; always gives way
// to typed keys.  1 or 0 as screen_put_string.  The rest of the row is left.
// The cells are those expand_line_text builds (termcap programs).
int screen_put_line(int row);
// Insert: n blank rows appear at top and rows top .. bottom - n move down;
// delete: rows top .. top + n - 1 vanish, the rows below move up and n blank
// rows appear at bottom.  On the terminal and in the image alike; rows outside
// top .. bottom stay.  Nothing when can_scroll is clear or the arguments are
// outside 1 <= n <= bottom - top + 1, 0 <= top, bottom < terminal_lines.
void screen_insert_lines(int n, int top, int bottom);
void screen_delete_lines(int n, int top, int bottom);
// Brings the terminal cursor to (row, column) by the cheapest way the terminal
// offers; physical_row and physical_column then say so.
void move_cursor(int row, int column);
// n times the terminal's bell (visible when visible_bell is on and the
// terminal has one), then the terminal is flushed.
void ring_bell(int n);

// ---------------------------------------------------------------------------
// Termcap programs only.

// The terminal's standout state as last sent.  Only set_standout_mode changes
// it: the image's standout bits are true only because every so and se goes
// through there (the mode line's included).
extern int standout_mode_on;
// Sends so (on) or se (off) when the state changes and the terminal has the
// string; leaves insert mode first.
void set_standout_mode(int on);
// 1 when the terminal has a standout string (so), else 0.
int terminal_has_standout();

// The cells a row shows for a buffer line's text from column offset of the
// line on: the one description of a line's row, which screen_put_line writes
// and the row update by character insertion and deletion compares with the
// image, so that the screen is the same whichever way a row is written.
// Tabs are expanded from the line's column 0, control characters shown as ^X
// ("^?" for DEL), other bytes as their low seven bits; with visible_spaces a
// space shows '_' and a tab's first column '>'.  A tab or control character
// that straddles offset is left out whole, and offset is raised to the column
// where the cells really start (a text that is empty or ends before offset
// leaves it alone).  At most room cells (room is the columns up to, not
// including, the row's last one; at most 255), NUL-terminated in out (room +
// 1 bytes): where the room runs out its last cell is "!" when more text
// follows or the character that did not fit came from a tab or a control
// character, else that character.  Returns the number of cells; 0 when the
// text ends before offset.
int expand_line_text(int& offset, const char* text, char* out, int room, int visible_spaces);

}  // namespace wenx
