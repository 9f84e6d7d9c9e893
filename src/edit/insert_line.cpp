// Linking a new line into a buffer or a detached list.  The buffer's first,
// last and point lines are kept right here as the line goes in.
#include "edit/insert.h"
#include "store/buffer.h"
#include "store/line_pool.h"

namespace wenx {

Line* insert_line_after(Buffer* buffer, Line* after) {
    Line* line = new_line_record();
    link_line_after(buffer, after, line);
    return line;
}

void link_line_after(Buffer* buffer, Line* after, Line* line) {
    if (after) {
        line->prev = after;
        line->next = after->next;
        if (after->next) after->next->prev = line;
        after->next = line;
    } else {
        line->prev = nullptr;
        line->next = buffer->first_line;
        if (buffer->first_line) buffer->first_line->prev = line;
        buffer->first_line = line;
    }
    if (buffer) {
        if (!line->next) buffer->last_line = line;
        if (!buffer->line) buffer->line = line;
    }
}

}  // namespace wenx
