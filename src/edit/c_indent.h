// C brace indentation: a line of C code indented from the block it is in.
// The block is found by the bracket matcher; this concern only turns the
// indentation of the block's "{" line into the point line's indentation.
#pragma once

#include "store/point.h"

namespace wenx {

// Indents the point line to the indentation of the line of the unmatched "{"
// before point (column 0 when there is none), plus one step when step is not
// 0: the step reaches the next multiple of internal-tabstop, so only its
// being 0 or not counts.  Returns the position of that "{" (the bracket
// matcher's paren_match_position), or null; paren_match_status tells why
// none was found.
Position* c_brace_indent(int step);

}  // namespace wenx
