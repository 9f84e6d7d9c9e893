// Windows and the window ring.
//
// The screen above the message line is divided into windows stacked from top
// to bottom, each showing part of one buffer and ending in its own mode line.
// The windows form one circular, doubly linked ring in screen order.  Windows
// refer to buffers and never own them.
#pragma once

#include <cstdint>

namespace wenx {

struct Buffer;
struct Line;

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
    Window* prev = nullptr;  // the window above; the first window's is the last
    Window* next = nullptr;  // the window below; the last window's is the first
    Buffer* buffer = nullptr;
    // The line on the window's first text row; null only in the first window
    // before it is given its first buffer.
    Line* top_line = nullptr;
    Line* point_line = nullptr;  // the saved point
    std::int16_t point_char = 0;
    // Rows including the mode line; at least 2.
    std::int16_t height = 0;
    // 1-based number of top_line; kept only while window_number_lines is set.
    std::int16_t top_line_number = 0;
    // Screen column and row of point, set by redisplay.
    std::int16_t point_column = 0;
    std::int16_t point_row = 0;
    int flags = 0;
    // Horizontal scroll offset in columns.
    std::int16_t offset = 0;
};

extern Window* first_window;
extern Window* current_window;
// The rows given to windows, terminal_lines - 1; also the message line's row.
extern int window_rows;

}  // namespace wenx
