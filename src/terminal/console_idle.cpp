// The idle routine of wenx-fw and wenx-dos, and the wait of their key-read
// loop.  While the editor waits for a key, the idle routine keeps the clock of
// the mode lines current: it notices a new minute and redraws the mode lines
// on the call after that.
#include "display/redisplay.h"
#include "platform/clock.h"
#include "terminal/console.h"

namespace wenx {

int idle_redisplay_active = 0;

// The minute (0 to 59) of the time of day that console_idle saw last.
static unsigned char last_clock_minute = 0;

void console_idle() {
    if (mode_line_dirty) {
        // The key-ready test answers 0 meanwhile, so typeahead never cuts this
        // redisplay short; a key typed now is read by the next pass of the
        // wait loop.
        idle_redisplay_active = 1;
        struct Clear {
            ~Clear() { idle_redisplay_active = 0; }
        } clear;
        redisplay();
        return;
    }
    platform::TimeOfDay now = platform::dos_get_time();
    if (now.minute != last_clock_minute) {
        mode_line_dirty = 1;
        last_clock_minute = static_cast<unsigned char>(now.minute);
    }
}

void console_wait_idle() {
    if (mode_line_dirty) return;  // the idle routine has work at once
    platform::TimeOfDay now = platform::dos_get_time();
    std::int64_t to_next_minute = (59 - now.second) * 1000 + (100 - now.hundredths) * 10;
    console_wait_key(to_next_minute);
}

}  // namespace wenx
