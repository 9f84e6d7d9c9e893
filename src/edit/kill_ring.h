// Deletion, the kill ring and yank.
//
// A plain deletion throws text away; a kill moves it into the kill ring, ten
// slots of detached line lists from which yank inserts copies.  Detached
// lists are Line records linked by next (and, kept consistent, by prev) from
// a first record whose prev is null; their texts stay in the line store and
// are shared with buffer lines by address, never copied character by
// character except for a list's first and last line.
//
// This concern alone keeps these invariants: the ring owns every list in it
// and nothing else holds them; kill_ring_index is 0 to 9; a join of two
// lines, a yank and a merge of kills never build a line longer than 510
// characters: the length is checked before anything changes, and a refusal
// ("[line too long]", a complaint) leaves the buffer, the working line and
// the ring as they were.
#pragma once

#include <cstdint>

#include "store/point.h"

namespace wenx {

struct Buffer;
struct Line;
struct Mark;

inline constexpr int kill_ring_size = 10;
// The longest line a join, a yank or a merge of kills may build.
inline constexpr int longest_joined_line = 510;

// Each slot null (empty) or the first record of a detached list.
extern Line* kill_ring[kill_ring_size];
// The current slot; the first kill goes into slot 1.
extern std::int16_t kill_ring_index;
// Scratch room for copying line texts.
extern char scratch_line[line_buffer_size];

// Deletes the text from (line1, char1) to (line2, char2), in text order:
// point goes to (line1, char1), which takes over the rest of line2.  The
// records after line1 up to line2 stay linked for the caller, who takes them
// out through the line list, which tells the windows and every other holder.
// The marks are told here.
void close_region(Line* line1, int char1, Line* line2, int char2);
// Cuts the text between two positions (either order) out of the current
// buffer and returns it as a detached list; point goes to the start of the
// cut.  Equal positions or a null second line: a silent complaint.
Line* detach_region(Line* line1, int char1, Line* line2, int char2);
// Inserts a copy of the text from (first, first_char) to (last, last_char) of
// a line list at (target_line, target_char) of target_buffer, or of a
// detached list when target_buffer is null.  Returns the position just after
// the copy, valid until the next call.  The line_buffer is reloaded from the
// point line.
Position* yank_lines(Line* first, int first_char, Line* last, int last_char, Line* target_line,
                     int target_char, Buffer* target_buffer);
// Deletes n characters forward (dir 1) or backward (other dir), a line break
// counting as one; more than one goes into the kill ring.  A point that
// cannot move: a silent complaint.
void delete_chars(int dir, int n);
// Kills the text between point and pos into the ring.  moved is 1 when the
// command moved point away from pos: a kill that follows a kill is then
// appended when it went forward and prepended when it went backward.
void kill_to_ring(Position pos, int moved);
// Kills a word's worth forward (forward non-zero) or backward, by the numeric
// argument.
void kill_word(int forward);
// The mark's position with its index clamped to its line's length.
Position clamped_mark_position(const Mark* mark);

}  // namespace wenx
