// Lisp support: lines of Lisp code indented from the list that encloses them.
#pragma once

#include "store/point.h"

namespace wenx {

// Indents the point line as Lisp code; the point keeps its place in the text.
// Returns the position of the opening parenthesis of the enclosing list, or
// null when there is none (then nothing changes).
Position* lisp_indent();

}  // namespace wenx
