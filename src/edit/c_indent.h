// C brace indentation: a line of C code indented from the block it is in.
#pragma once

#include "store/point.h"

namespace wenx {

// Indents the point line to the indentation of the line of the unmatched "{"
// before point, plus one step when step is not 0 (the step reaches the next
// multiple of internal-tabstop: only its being 0 or not counts).  Returns the
// position of that "{", or null when there is none.
Position* c_brace_indent(int step);

}  // namespace wenx
