// The display and paging commands: they move the current window over its
// buffer a page or a line at a time, move point to the top or bottom of the
// window, and force the screen to be drawn again.  They change only the
// window's top line (and point where it would leave the window); the next
// redisplay brings the screen up to date.
#pragma once

namespace wenx {

struct Window;

// Lines a page moves: the window's text rows less one, at least 1.
int page_size(const Window* window);
// Clears the terminal rows first .. last (inclusive) and marks them empty in
// both screen descriptions, so that the next redisplay draws them again.
void clear_window_rows(int first, int last);

void cmd_clear_and_redraw();
void cmd_redraw_display();
void cmd_next_page();
void cmd_previous_page();
void cmd_scroll_up();
void cmd_scroll_down();
void cmd_scroll_next_page();
void cmd_scroll_previous_page();
void cmd_beginning_of_window();
void cmd_end_of_window();

}  // namespace wenx
