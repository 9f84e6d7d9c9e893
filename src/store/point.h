// The point, the working line and the line primitives.
//
// The point is the current buffer's point line and character index.  The text
// of the point line is edited in one working copy, line_buffer; every other
// line is reached through the temporary line store.  This concern keeps the
// working line's invariants: while a buffer is current, line_buffer holds its
// point line's stored text, or an edited version of it with
// line_buffer_changed set; it holds at most 511 characters; every change of
// the point line stores an edited working line first.
#pragma once

#include "store/line.h"

namespace wenx {

inline constexpr int line_buffer_size = 512;
// The text of the current buffer's point line, at most 511 characters.
extern char line_buffer[line_buffer_size];
// Set by mark_modified: line_buffer may differ from the point line's stored text.
extern int line_buffer_changed;
// The length of the text last copied by get_line or copy_line_text.
extern int fetched_line_length;
// The number of lines between the two lines of the last line_order call.
extern int line_order_distance;
// The variable `mark-threshold`: a jump of at least this many lines pushes
// the point on the mark ring first.
extern int mark_threshold;

struct Position {
    Line* line = nullptr;  // for set_point_pos, null means the point line
    int char_index = 0;
};

// Moves the point; a null position does nothing.  A change of line stores
// the working line and loads the new one; the index is clamped to 0 and to
// the line's length.
void set_point_pos(const Position* position);
void set_point(Line* line, int char_index);
void get_point_pos(Position* out);
void go_to_buffer_start();
// The last line, after its last character.
void go_to_buffer_end();

// line_buffer for the point line, else the text inside the block cache, valid
// only until the next cache access.
const char* line_text(const Line* line);
// Copies the line's text into out (512 bytes) and returns out; sets
// fetched_line_length.
char* copy_line_text(const Line* line, char* out);
int line_length(const Line* line);

// The line n lines on (back for negative n), stopping at the end of its list;
// null for a null line.
Line* next_line(Line* line, int n);
Line* prev_line(Line* line, int n);
Line* last_line_of(Line* line);
// 1 when line is first or follows it by next.
int line_in_list(const Line* first, const Line* line);
// 1 when the second position follows the first, 0 when it does not, -1 when
// the lines are not in one list; sets line_order_distance.  Costs the
// distance between the lines, not the size of the buffer.
int line_order(const Line* line1, int char1, const Line* line2, int char2);
// The distance in lines either way; 0 for the same or unrelated lines.
int lines_between(const Line* line1, const Line* line2);
// Swaps the positions when the first does not precede the second and returns
// 1; 0 with nothing changed when it does or the lines are unrelated.
int order_positions(Line*& line1, int& char1, Line*& line2, int& char2);
// The 1-based number of the point line.
int current_line_number();
// Pushes the point on the mark ring when the target is mark-threshold lines
// away or more.
void push_mark_if_far(const Line* target);

void mark_modified();
void mark_unmodified();

// Opens a gap of count characters at text[index] filled with the character;
// complains "[line too long]" (nothing changed) when count plus the text's
// length reaches the limit.  A count of 0 or less does nothing.
void insert_chars_in_string(int c, char* text, int index, int count, int limit);
// Copies text with its NUL into buffer (512 bytes) from index on; a character
// that would go to index 510 or beyond is the error "[line too long]", raised
// before anything is copied.
void copy_into_line(char* buffer, int index, const char* text);
// 1 when the point line has two lines after it and both are empty.
int next_two_lines_empty();

}  // namespace wenx
