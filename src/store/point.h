// The point, the working line and the line primitives.
//
// The point is the current buffer's point line and character index.  The text
// of the point line is edited in one working copy, line_buffer; every other
// line is reached through the temporary line store.
#pragma once

#include "store/line.h"

namespace wenx {

struct Buffer;
struct Window;

inline constexpr int line_buffer_size = 512;
// The text of the current buffer's point line, at most 511 characters.
extern char line_buffer[line_buffer_size];
// Set by mark_modified: line_buffer may differ from the point line's stored text.
extern int line_buffer_changed;
// The length of the text last copied by get_line or copy_line_text.
extern int fetched_line_length;
// The number of lines between the two lines of the last line_order call.
extern int line_order_distance;

struct Position {
    Line* line = nullptr;  // for set_point_pos, null means the point line
    int char_index = 0;
};

void set_point_pos(const Position* position);
void set_point(Line* line, int char_index);
void get_point_pos(Position* out);
void go_to_buffer_start();
void go_to_buffer_end();

// line_buffer for the point line, else the text inside the block cache, valid
// only until the next cache access.
const char* line_text(const Line* line);
char* copy_line_text(const Line* line, char* out);
int line_length(const Line* line);

Line* next_line(Line* line, int n);
Line* prev_line(Line* line, int n);
Line* last_line_of(Line* line);
int line_in_list(const Line* first, const Line* line);
int line_order(const Line* line1, int char1, const Line* line2, int char2);
int lines_between(const Line* line1, const Line* line2);
int order_positions(Line*& line1, int& char1, Line*& line2, int& char2);
int current_line_number();
void push_mark_if_far(const Line* target);

void mark_modified();
void mark_unmodified();
void set_window_buffer(Window* window, Buffer* buffer);

// Opens a gap of count characters at text[index] filled with the character;
// complains "[line too long]" (nothing changed) when count plus the text's
// length reaches the limit.
void insert_chars_in_string(int c, char* text, int index, int count, int limit);
// Copies text with its NUL into buffer from index on; a character placed at
// index 510 or beyond is the error "[line too long]".
void copy_into_line(char* buffer, int index, const char* text);
int next_two_lines_empty();

}  // namespace wenx
