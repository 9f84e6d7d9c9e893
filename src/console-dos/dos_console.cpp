// The console bodies of wenx-dos: keys are read and tested through DOS
// (interrupt 21h, functions 06h and 4406h), and the terminal stream leaves
// through the ordinary DOS write to handle 1.
//
// A NUL byte is a key like any other here: a key without a character code
// reaches the editor as 0 followed by its code.
#include "platform/files.h"
#include "platform/terminal.h"
#include "terminal/console.h"

namespace wenx {

namespace {

constexpr std::uint16_t dos_direct_console_io = 0x0600;
constexpr std::uint16_t dos_input_status = 0x4406;

}  // namespace

int console_key_ready() {
    if (idle_redisplay_active) return 0;
    platform::Registers regs;
    regs.ax = dos_input_status;
    regs.bx = 0;
    platform::dos_interrupt_21h(regs);
    return regs.ax & 1;
}

int console_read_key() {
    while (!console_key_ready()) {
        console_idle();
        if (!console_key_ready()) console_wait_idle();
    }
    platform::Registers regs;
    regs.ax = dos_direct_console_io;
    regs.dx = 0xFF;
    platform::dos_interrupt_21h(regs);
    return regs.ax & 0xFF;
}

int console_write(int handle, const void* data, std::size_t n) {
    return platform::dos_write(handle, data, n);
}

// The DOS write hands the bytes to the terminal at once.
void console_flush_output() {}

bool console_wait_key(std::int64_t timeout_ms) { return platform::terminal_wait_input(timeout_ms); }

}  // namespace wenx
