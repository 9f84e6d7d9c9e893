// C brace indentation.  See c_indent.h.
#include "edit/c_indent.h"

#include "display/redisplay.h"
#include "edit/brackets.h"
#include "edit/insert.h"
#include "edit/misc.h"
#include "store/buffer.h"
#include "store/point.h"

namespace wenx {

Position* c_brace_indent(int step) {
    Position* found = find_matching_paren('}', -1, 0, 1);
    int base = 0;
    if (found) base = indentation_column(line_text(found->line));
    // The size of step is discarded: with tab stops every 8 columns, a base of 4 gives step 4 and
    // the line lands on column 8.
    if (step != 0) step = next_tab_stop(base) - base;
    indent_to_column(base + step);
    return found;
}

}  // namespace wenx
