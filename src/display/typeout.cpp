// Typeout: listings shown over the screen page by page, or sent to a buffer.
#include "display/typeout.h"

namespace wenx {

int in_typeout = 0;

}  // namespace wenx
