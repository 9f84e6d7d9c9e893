// Line records and the line pool.
#include "store/line_pool.h"

namespace wenx {

void release_free_line_chunks() {}

}  // namespace wenx
