// Word motion to the next word character, on the current buffer's point.
// A word character is one with the word bit in the syntax_mode row of the
// class table.
#include <cstring>

#include "edit/char_class.h"
#include "store/buffer.h"
#include "store/point.h"
#include "store/util.h"

namespace wenx {

namespace {

}  // namespace

void to_word(int direction) {
    Buffer* b = current_buffer;
    if (direction == 1) {
        for (;;) {
            int i = b->char_index;
            while (line_buffer[i] && !syntax_word_char(line_buffer[i])) ++i;
            b->char_index = i;
            if (line_buffer[i] || !b->line->next) return;
            set_point(b->line->next, 0);
        }
    }
    for (;;) {
        int i = b->char_index;
        while (i > 0 && !syntax_word_char(line_buffer[i - 1])) --i;
        b->char_index = i;
        if (i > 0 || !b->line->prev) return;
        // To the end of the previous line (end-of-line).
        set_point(b->line->prev, 0);
        b->char_index = static_cast<int>(std::strlen(line_buffer));
    }
}

}  // namespace wenx
