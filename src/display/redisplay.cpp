// Redisplay: the screen follows the buffers, points and windows.
#include "display/redisplay.h"

namespace wenx {

int mode_line_dirty = 0;

void redisplay() {
    // Drawn by the redisplay proper once windows and the screen image exist.
}

}  // namespace wenx
