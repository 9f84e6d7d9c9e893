// Marks and the mark ring: the only routines that make, move and release
// marks.  See marks.h for the invariants kept here.
#include "store/marks.h"

#include <algorithm>
#include <new>

#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/memory.h"
#include "store/point.h"
#include "store/reports.h"

namespace wenx {

// Keeps remembered positions attached to the text as it changes. A mark lives on its buffer's
// singly linked list and the ring slots only point at marks of that list, so a mark moved through
// the list is moved for the ring too. Pushing steps ring_index forward and popping steps it back,
// both modulo eight. The two fix-ups walk the current buffer's list, so the edited buffer must be
// the current one.
int marks_should_float = 1;

namespace {

// Set on the marks that fix_marks_on_delete has noted and not yet moved.
constexpr unsigned char mark_noted = 0x80;

// A mark still on a leaving line goes where the deleted text began.  The
// deletions of text fix their marks before the lines go (fix_marks_on_delete
// also moves the marks of the lines that stay); this catches every other way
// lines leave, such as a buffer emptied for new text.
void marks_lose_lines(Buffer* buffer, Position survivor) {
    if (!buffer) return;
    for (Mark* m = buffer->marks; m; m = m->next)
        if (line_is_leaving(m->line)) set_mark_position(m, survivor.line, survivor.char_index);
}

LineHolder mark_lines_holder(marks_lose_lines, nullptr);

}  // namespace

int ring_float_flag() {
    return marks_should_float ? 1 : 0;
}

Mark* make_mark(Line* line, int char_index, int floats) {
    Mark* mark = new (checked_alloc(sizeof(Mark))) Mark;
    mark->line = line;
    mark->char_index = char_index;
    mark->flags = floats ? mark_floats : 0;
    mark->next = current_buffer->marks;
    current_buffer->marks = mark;
    return mark;
}

// The ring is not searched here: a slot that holds the mark must be cleared by the caller, as
// cmd_pop_mark does.
void delete_mark(Mark* mark) {
    for (Mark** p = &current_buffer->marks; *p; p = &(*p)->next)
        if (*p == mark) {
            *p = mark->next;
            checked_free(mark);
            return;
        }
    complain("Unknown mark!");
}

void set_mark_position(Mark* mark, Line* line, int char_index) {
    mark->line = line;
    mark->char_index = char_index;
}

void set_all_marks(Buffer* buffer, Line* line, int char_index) {
    for (Mark* m = buffer->marks; m; m = m->next) set_mark_position(m, line, char_index);
}

void push_mark(Line* line, int char_index) {
    Buffer* b = current_buffer;
    b->ring_index = static_cast<unsigned char>((b->ring_index + 1) & 7);
    Mark*& slot = b->mark_ring[b->ring_index];
    if (!slot)
        slot = make_mark(line, char_index, ring_float_flag());
    else
        set_mark_position(slot, line, char_index);
    report("[Point pushed]");
}

void push_mark_at_point() {
    push_mark(current_buffer->line, current_buffer->char_index);
}

Mark* current_mark() {
    Mark* mark = current_buffer->mark_ring[current_buffer->ring_index];
    if (!mark) complain("No mark.");
    return mark;
}

void go_to_mark(const Mark* mark) {
    if (mark) set_point(mark->line, mark->char_index);
}

void fix_marks_on_insert(const Line* line1, int char1, Line* line2, int char2) {
    for (Mark* m = current_buffer->marks; m; m = m->next)
        if ((m->flags & mark_floats) && m->line == line1 && m->char_index > char1) {
            m->char_index = std::min(m->char_index - char1 + char2, mark_index_limit);
            m->line = line2;
        }
}

void fix_marks_on_delete(Line* line1, int char1, const Line* line2, int char2) {
    Mark* marks = current_buffer->marks;
    // Note the affected marks first, so that a mark moved onto line1 is not
    // taken again.
    for (const Line* l = line1; l; l = l->next) {
        for (Mark* m = marks; m; m = m->next)
            if (m->line == l) m->flags |= mark_noted;
        if (l == line2) break;
    }
    for (Mark* m = marks; m; m = m->next) {
        if (!(m->flags & mark_noted)) continue;
        m->flags &= static_cast<unsigned char>(~mark_noted);
        int index = m->char_index;
        if (m->line == line1 && index < char1) continue;
        if (line1 == line2) {
            m->char_index = index <= char2 ? char1 : index - (char2 - char1);
        } else if (m->line == line2 && index > char2) {
            set_mark_position(m, line1, std::min(char1 + index - char2, mark_index_limit));
        } else {
            set_mark_position(m, line1, char1);
        }
    }
}

}  // namespace wenx
