// C brace indentation.  Not built yet: no brace is found and the line is left
// as it is.
#include "edit/c_indent.h"

namespace wenx {

Position* c_brace_indent(int /*step*/) {
    return nullptr;
}

}  // namespace wenx
