// Marks and the mark ring.
//
// A mark is a remembered position that stays attached to the text while the
// text around it is edited.  Every buffer keeps a list of all its marks
// (newest first) and a ring of eight of them whose current slot holds the
// mark that region commands use.  This concern keeps these invariants: every
// mark is on exactly one buffer's list and lies on a line of that buffer;
// every ring slot is null or a mark of the buffer's list; the insertion and
// deletion routines tell the marks of every change through the two fix-ups.
#pragma once

#include "store/line.h"
#include "store/point.h"

namespace wenx {

struct Buffer;

enum MarkFlag : unsigned char {
    mark_floats = 0x01,  // follows text inserted before it on its line
};

struct Mark {
    Line* line = nullptr;
    int char_index = 0;  // 0 to 511
    Mark* next = nullptr;
    unsigned char flags = 0;
};

inline constexpr int mark_ring_size = 8;
// The furthest a mark's index goes: the end of the longest line there can be.
// A mark may lie past its own line's end (the text there was deleted); the
// fix-ups never move it further than this, however much is inserted before
// it.
inline constexpr int mark_index_limit = line_buffer_size - 2;

// The variable `marks-should-float`: the float flag of the ring's marks.
extern int marks_should_float;
// The float flag a new mark of the ring gets: 1 while marks-should-float is on.
int ring_float_flag();

// A new mark at the position, floating when floats is 1, at the head of the
// current buffer's mark list.
Mark* make_mark(Line* line, int char_index, int floats);
// Unlinks the mark from the current buffer's list and releases it; a mark not
// on that list is refused with the complaint "Unknown mark!".
void delete_mark(Mark* mark);
void set_mark_position(Mark* mark, Line* line, int char_index);
void set_all_marks(Buffer* buffer, Line* line, int char_index);
// Pushes the position on the ring and shows "[Point pushed]".
void push_mark(Line* line, int char_index);
void push_mark_at_point();
// The mark of the ring's current slot; an empty slot is the complaint "No mark.".
Mark* current_mark();
// The point goes to the mark (index clamped to the line); null does nothing.
void go_to_mark(const Mark* mark);

// After text was inserted at (line1, char1), ending at (line2, char2).
void fix_marks_on_insert(const Line* line1, int char1, Line* line2, int char2);
// After the text from (line1, char1) to (line2, char2), in text order, was
// deleted and line1 took over the rest of line2; the lines from line1 to
// line2 must still be linked.
void fix_marks_on_delete(Line* line1, int char1, const Line* line2, int char2);

}  // namespace wenx
