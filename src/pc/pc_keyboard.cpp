// The PC keyboard bodies of wenx-pc: keys without a character code arrive as
// the prefix key 255 followed by their BIOS scan code.
#include "display/redisplay.h"
#include "platform/terminal.h"
#include "terminal/console.h"

namespace wenx {

int idle_redisplay_active = 0;

int console_key_ready() {
    if (idle_redisplay_active) return 0;
    return platform::terminal_input_ready() ? 1 : 0;
}

int console_read_key() {
    while (!console_key_ready()) {
        console_idle();
        if (!console_key_ready()) console_wait_key(60000);
    }
    return platform::terminal_read_byte();
}

void console_idle() {
    if (mode_line_dirty) {
        idle_redisplay_active = 1;
        redisplay();
        idle_redisplay_active = 0;
    }
}

bool console_wait_key(std::int64_t timeout_ms) { return platform::terminal_wait_input(timeout_ms); }

}  // namespace wenx
