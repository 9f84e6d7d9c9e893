// Redisplay: the screen follows the buffers, points and windows.
#include "display/redisplay.h"

namespace wenx {

int mode_line_dirty = 0;
int typeahead_seen = 0;

void redisplay() {
    // Drawn by the redisplay proper once windows and the screen image exist.
}

void update_message_line(int) {}

}  // namespace wenx
