// The commands of the mark ring.  See mark_commands.h.
#include "edit/mark_commands.h"

#include "command/numeric_arg.h"
#include "store/buffer.h"
#include "store/marks.h"

namespace wenx {

void cmd_exchange_point_and_mark() {
    Mark* mark = current_mark();
    // Saved first, since go_to_mark moves the point.
    Line* line = current_buffer->line;
    int index = current_buffer->char_index;
    go_to_mark(mark);
    set_mark_position(mark, line, index);
}

void cmd_pop_mark() {
    Buffer* b = current_buffer;
    int i = b->ring_index;
    if (!b->mark_ring[i]) return;
    // No free slot follows the current one, so mark and point swap in place.
    if (b->mark_ring[(i + 1) & 7]) {
        cmd_exchange_point_and_mark();
    } else {
        // The search ends at slot i + 1 at the latest, known empty here. With marks in 0 to 2 and
        // i = 2, the point goes into slot 7.
        int empty = (i - 1) & 7;
        while (b->mark_ring[empty]) empty = (empty - 1) & 7;
        // Must precede go_to_mark, while b still holds the old point.
        b->mark_ring[empty] = make_mark(b->line, b->char_index, ring_float_flag());
        Mark* popped = b->mark_ring[i];
        go_to_mark(popped);
        b->mark_ring[i] = nullptr;
        delete_mark(popped);
    }
    // The mask wraps slot 0 to 7.
    b->ring_index = static_cast<unsigned char>((i - 1) & 7);
}

void cmd_set_mark() {
    if (is_an_arg())
        cmd_pop_mark();
    else
        push_mark_at_point();
}

}  // namespace wenx
