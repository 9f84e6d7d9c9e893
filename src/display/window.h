// Windows and the window ring.
//
// The screen above the message line is divided into windows stacked from top
// to bottom, each ending in its own mode line.  The windows form one circular,
// doubly linked ring in screen order, walked from first_window.  This concern
// alone keeps the ring's invariants: the heights add up to window_rows, no
// height is below 2, ring order is screen order, and a window record is
// created only by make_first_window or split_window and freed only by
// delete_window.  Windows refer to buffers and never own them.  A window's top
// line and saved point never lie on a freed line: the line list tells the
// windows before any line leaves its buffer.
#pragma once

#include "store/line.h"

namespace wenx {

struct Buffer;

enum WindowFlag : int {
    // At the next redisplay, recentre the window on its point (then cleared).
    window_recentre = 0x01,
    // At the next redisplay, copy the buffer's point into the window's saved
    // point (then cleared).
    window_take_point = 0x02,
    // Show each space as '_' and each tab as '>' followed by blanks.
    window_visible_spaces = 0x04,
    // Show each text row with an 8-column margin holding its line number.
    window_number_lines = 0x08,
};

struct Window {
    Window* prev = nullptr;    // the window above; the first window's is the last
    Window* next = nullptr;    // the window below; the last window's is the first
    Buffer* buffer = nullptr;  // the buffer shown
    // The line on the window's first text row; null only in the first window
    // before it is given its first buffer.
    Line* top_line = nullptr;
    Line* point_line = nullptr;  // the saved point line
    int point_char = 0;          // the saved point character index
    int height = 0;              // rows including the mode line; at least 2
    // 1-based number of top_line; kept only while window_number_lines is set.
    int top_line_number = 0;
    // Screen column of point, set by redisplay: includes the line-number
    // margin, before the horizontal offset is subtracted.
    int point_column = 0;
    int point_row = 0;  // screen row of point, set by redisplay
    int flags = 0;      // WindowFlag bits
    int offset = 0;     // horizontal scroll offset in columns
};

extern Window* first_window;    // the window at the top of the screen
extern Window* current_window;  // the selected window; its buffer is the current buffer
// Whether the ring holds a single window.
bool only_one_window();
// 1 when the window is one of the ring (a window held across a command may
// have been deleted meanwhile; it is only compared, never read).
bool window_in_ring(const Window* window);
// Rows given to windows: terminal lines - 1; also the message line's row.
extern int window_rows;
// The variable `scroll-step`: how a window moves when point has left it.  0
// recentres; n > 0 brings point back to the n-th row from the edge it left
// by; n < 0 counts from the window's height.  Point always lands inside.
extern int scroll_step;

// Creates the single window of window_rows rows at start-up; it becomes
// first_window and current_window.  Its buffer is given afterwards.
Window* make_first_window();
// The screen row of the window's first text row; complains "window?" when the
// window is not in the ring.
int window_top_row(const Window* window);
// The screen row on which the window shows the line, or -1.
int window_row_of_line(const Window* window, const Line* line);
// The first window from first_window on that shows the buffer; null for none.
Window* window_of_buffer(const Buffer* buffer);
// A window for showing the named buffer: the one showing it, else the first
// whose buffer has the given type, else null.
Window* find_window_for(const char* name, int type);
// Divides the window into n + 1 windows; returns the new window directly below
// it.  Complains "Resulting window would be too small." leaving things as they were.
Window* split_window(Window* window, int n);
// Removes the window and gives its rows to a neighbour.
void delete_window(Window* window);
// Grows (n > 0) or shrinks (n < 0) the window by n rows.
void resize_window(Window* window, int n);
// The window shows the current buffer, its saved point the buffer's point.
// A window that showed another buffer is recentred on that point at once, as
// redisplay would do, so that its top line is never a line of another buffer.
void window_shows_current_buffer(Window* window);
// The window's saved point becomes the buffer's point and it shows the
// buffer; a window that changes buffer is repositioned.
void set_window_buffer(Window* window, Buffer* buffer);
// Selects the window (switching to its buffer and its saved point); returns it.
// Trap: a window already current is left as it is, and while a prompt is
// answered the current buffer is then *minibuf*, not the window's.
Window* set_current_window(Window* window);
// set_current_window, and then the window's buffer current in any case: for a
// caller about to put the point on a line the window shows.
Window* set_current_window_and_buffer(Window* window);
// Sets top_line; with number_lines, recounts top_line_number.  Every change of
// a window's top line goes through here.
void set_window_top(Window* window, Line* line);
// Puts the window's saved point on its middle text row.
void recentre_window(Window* window);
// Chooses a new top line for a window whose point has left its text rows.
void reposition_window(Window* window);
// Shows the named buffer in some window other than the current one where
// possible, selects that window and switches to the buffer.  With clear
// non-zero the buffer is emptied.  type -1 leaves the buffer's type alone.
void pop_to_buffer(const char* name, int clear, int type);
// pop_to_buffer for the buffer of exactly that name, never one found by
// number.
void pop_to_exact_buffer(const char* name, int clear, int type);

// Shows a replacement in every window that shows the killed buffer, or
// deletes such windows when the replacement is the fallback "Main" and other
// windows remain, until no window shows it (making "Main" runs commands,
// which may make, delete or select windows).  Returns the name chosen.
const char* replace_buffer_in_windows(Buffer* killed, Buffer* successor);

}  // namespace wenx
