// The mode line: the row that ends every window, built from the template in
// the variable `mode-line` for the window it ends, and the calendar text its
// clock is cut from.
#pragma once

#include <ctime>

namespace wenx {

struct Window;

// The variable `mode-line`: the template (119 characters at most).
inline constexpr int mode_line_template_size = 120;
extern char mode_line_template[mode_line_template_size];
// The variable `mode-line-should-standout`: mode lines in standout (termcap)
// or in the mode-line colours (wenx-pc).  Turned off for good by the first
// mode line drawn on a termcap terminal without standout.
extern int mode_line_should_standout;

// Where the next character of the mode line being built goes, and the limit
// it never reaches; both are set when a drawing starts.
extern char* mode_line_ptr;
extern char* mode_line_end;

// Appends a text at mode_line_ptr, dropping what does not fit before
// mode_line_end; mode_line_ptr then points at the text's terminating NUL.
void mode_line_puts(const char* text);
// Builds the window's mode-line text into out (room for 256 bytes: at most
// 255 characters and a NUL) from the template, with fill as the fill
// character.  Separate from the drawing so that the text can be checked alone.
void build_mode_line(const Window* window, int fill, char* out);
// Builds the window's mode line and writes it on the row where the image
// cursor stands (column 0 of the window's mode-line row); the rest of the row
// is cleared and the row recorded drawn unless a typed key cut it short.
void draw_mode_line(Window* window);

// The 24-character calendar text of a time (now when null) followed by a
// newline ("Sun Dec 27 09:05:30 2026\n"), English names whatever the locale,
// from index `from` up to but not including `to`; to = -1 means to the end with
// the newline removed.  Copied into out when given (out returned); otherwise a
// static text that the next call overwrites.  The mode line's %t shows its
// hours and minutes.
const char* time_string(const std::time_t* t, char* out, int from, int to);

}  // namespace wenx
