// The PC video driver of wenx-pc: the display reached only through the BIOS
// video services (interrupt 10h), a few words of the BIOS data area, the EGA
// CRT controller's port and the speaker; display memory is never written
// directly.
//
// Geometry and cursor queries, cursor placement, scrolling and blanking of
// rectangles and writing characters all use `text_attribute` and
// `pc_video_page`.  The driver's character writer (pc_video_put_char) keeps
// its own cursor, `pc_video_cursor_row`/`pc_video_cursor_column`, and the
// BIOS cursor with it; the PC screen routines move both together.
#pragma once

namespace wenx {

// The driver's state, refreshed from the BIOS by pc_video_setup and
// ega_43_line_mode.
extern int pc_video_columns;  // 80 at load
extern int pc_video_rows;     // 25 at load
extern int pc_video_page;     // the page of every cursor and write call
// The attribute of every character written and every area scrolled in or
// blanked (low four bits foreground, high four background); 7 at load.
extern int text_attribute;
extern int pc_video_cursor_row;
extern int pc_video_cursor_column;

// --- The BIOS calls. ---
void pc_video_set_mode(int mode);
// position = row * 256 + column.
void pc_video_set_cursor(int position);
// The BIOS cursor of pc_video_page as row * 256 + column.
int pc_video_get_cursor();
void pc_video_read_cursor(int* row, int* column);
// n >= 0 scrolls the rectangle up by n lines (0 blanks it), n < 0 down by -n;
// uncovered lines are blank in text_attribute.
void pc_video_scroll(int n, int top, int left, int bottom, int right);
// Writes the character count times in text_attribute from the BIOS cursor;
// the cursor does not move.  Nothing for a count below 1.
void pc_video_write_char(int ch, int count);
int pc_video_get_mode();
int pc_video_get_columns();
int pc_video_get_page();

// Rows of the display from the buffer length in the data area and the column
// count: above 43 counts as 25.
int pc_video_count_rows();

// --- The character writer. ---
// Backspace: one column left, never past column 0.
void pc_video_cursor_left();
// Line feed: one row down, the column kept; at the bottom the whole display
// scrolls up one line.
void pc_video_line_feed();
// One column right; past the last column, column 0 of the next row (scrolling
// at the bottom).
void pc_video_advance_cursor();
// NUL nothing, BEL the bell, BS, LF and CR move the cursor; any other byte is
// written in text_attribute and the cursor advances.
void pc_video_put_char(int ch);
void pc_video_put_string(const char* text);

// --- The screen heights. ---
// The EGA 43-line text screen (25 lines on an adapter without it), the
// cursor kept where it was.
void ega_43_line_mode();
// Back to the 25-line text mode; the display is cleared.
void ega_25_line_mode();
// The driver's state from the BIOS, a 43-line screen left behind by another
// program first returned to 25 lines.
void pc_video_setup();

}  // namespace wenx
