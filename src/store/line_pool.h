// Line records and the line pool.
#pragma once

#include "store/line.h"

namespace wenx {

// Gives every wholly free chunk of line records back to the system; called
// only by checked_alloc when the system refuses memory.
void release_free_line_chunks();

}  // namespace wenx
