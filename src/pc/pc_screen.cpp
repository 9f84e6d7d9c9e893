// The PC screen bodies of wenx-pc: the screen is written through the BIOS,
// never through a terminal stream or termcap.
//
// The PC video driver, its set-up and its screen output are not part of this
// program yet: wenx-pc says so and ends before it takes the terminal over.
#include <cstdio>

#include "platform/files.h"
#include "platform/terminal.h"
#include "terminal/console.h"
#include "terminal/screen.h"

namespace wenx {

int console_write(int handle, const void* data, std::size_t n) {
    return platform::dos_write(handle, data, n);
}

// There is no termcap in wenx-pc: capability strings send nothing.
void console_put_padded(const char*, int) {}

void terminal_setup() {
    static const char text[] = "wenx-pc: the PC video driver is not built yet\n";
    platform::terminal_write(text, sizeof text - 1);
    platform::platform_exit(1);
}

void compute_motion_costs() {}
void terminal_start() {}
void terminal_stop(const char*) {}
void move_cursor(int, int) {}
void ring_bell(int) {}
void clear_screen(int) {}
void clear_to_eol() {}
void screen_put_char(int) {}
int screen_put_string(const char*, int, int) { return 1; }
int screen_put_line(int) { return 1; }
void screen_insert_lines(int, int, int) {}
void screen_delete_lines(int, int, int) {}

}  // namespace wenx
