// C brace indentation.  See c_indent.h.
#include "edit/c_indent.h"

#include "display/redisplay.h"
#include "edit/brackets.h"
#include "edit/insert.h"
#include "edit/misc.h"
#include "store/buffer.h"

namespace wenx {

Position* c_brace_indent(int step) {
    Position* found = find_matching_paren('}', -1, 0, 1);
    int base = 0;
    if (found) {
        Position here;
        get_point_pos(&here);
        Position brace = *found;
        set_point_pos(&brace);
        cmd_first_non_blank();
        base = display_width(line_buffer, current_buffer->char_index);
        set_point_pos(&here);
    }
    if (step != 0) step = next_tab_stop(base) - base;
    indent_to_column(base + step);
    return found;
}

}  // namespace wenx
