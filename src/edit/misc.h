// Small commands that share no data: the date, a key inserted as an octal
// escape, the length of a quoted string, transposition of characters and
// lines, saving every modified file, motion to the first non-blank character
// and to a line by number, the margins taken from the cursor's column, the
// modified flag cleared, and (termcap programs only) the escape sequences
// that a terminal sends for its cursor and function keys.
#pragma once

namespace wenx {

// The index of the first character of a text that is neither a blank nor a
// TAB (the text's length when there is none).
int first_non_blank_index(const char* text);
// The display column of that character: the text's indentation.
int indentation_column(const char* text);

// first-non-blank: point goes to that character of the point line.
void cmd_first_non_blank();

// Writes every modified File buffer to its file, asking "Write %s? " first
// when ask is non-zero; a buffer without a file name is given one by a
// question, or skipped on an empty answer.  The buffer that was current is
// current again at the end.  A failed write (or a refused overwrite) stops
// the walk at that buffer, which stays current; the buffers written before
// stay written.
void save_modified_buffers(int ask);

#if !WENX_PC
// Moves point to what the physical screen shows at (row, column): the buffer
// line of that row, or of the nearest row above it that shows one, at the
// index reached at that display column (the horizontal offset is not added).
// A row outside the windows, a mode line, or a row whose content the screen
// cannot vouch for is refused with the bell alone.
void goto_screen_position(int row, int column);
#endif

}  // namespace wenx
