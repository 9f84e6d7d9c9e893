// Lisp support.  Not built yet: no enclosing list is ever found, so no line
// is changed.
#include "edit/lisp.h"

namespace wenx {

Position* lisp_indent() {
    return nullptr;
}

}  // namespace wenx
