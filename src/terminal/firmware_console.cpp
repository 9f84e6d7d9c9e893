// The console bodies of wenx-fw: keys are read and tested, and handle 1 is
// written, through the machine's firmware (software interrupt 18h).
//
// The firmware reports no errors; a key read that delivers 0 is repeated, so
// a key whose code is 0 never reaches the editor in this program.
#include "platform/files.h"
#include "platform/terminal.h"
#include "terminal/console.h"

namespace wenx {

namespace {

enum FirmwareFunction : std::uint16_t { fw_write_char = 0, fw_read_key = 2, fw_key_status = 4 };

}  // namespace

int console_key_ready() {
    if (idle_redisplay_active) return 0;
    platform::Registers regs;
    regs.di = fw_key_status;
    platform::firmware_interrupt_18h(regs);
    return (regs.cx & 0xFF) != 0 ? 1 : 0;
}

int console_read_key() {
    while (!console_key_ready()) {
        console_idle();
        if (!console_key_ready()) console_wait_idle();
    }
    platform::Registers regs;
    do {
        regs = platform::Registers{};
        regs.di = fw_read_key;
        platform::firmware_interrupt_18h(regs);
    } while ((regs.ax & 0xFF) == 0);
    return regs.ax & 0xFF;
}

int console_write(int handle, const void* data, std::size_t n) {
    if (handle != 1) return platform::dos_write(handle, data, n);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        platform::Registers regs;
        regs.di = fw_write_char;
        regs.ax = bytes[i];
        platform::firmware_interrupt_18h(regs);
    }
    // The firmware gathers its characters for the screen's drawing.  With
    // the terminal's own settings back (the editor leaving, or a child about
    // to run) nothing is drawn any more: what was written reaches the
    // terminal now, before the editor goes on to remove its files.
    if (!platform::terminal_is_raw()) platform::firmware_flush_output();
    return 0;
}

void console_flush_output() { platform::firmware_flush_output(); }

bool console_wait_key(std::int64_t timeout_ms) {
    platform::firmware_flush_output();
    return platform::terminal_wait_input(timeout_ms);
}

}  // namespace wenx
