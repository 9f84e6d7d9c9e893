// The window commands: dividing the screen, moving between windows, changing
// their sizes and scrolling them sideways.
#pragma once

namespace wenx {

void cmd_previous_window();
void cmd_next_window();
void cmd_delete_current_window();
void cmd_delete_other_windows();
void cmd_split_current_window();
void cmd_grow_window();
void cmd_shrink_window();
void cmd_page_next_window();
void cmd_number_lines_in_window();
void cmd_visible_spaces_in_window();
void cmd_goto_window_with_buffer();
void cmd_window_find();
void cmd_scroll_left();
void cmd_scroll_right();

}  // namespace wenx
