// The firmware console of wenx-fw (interrupt 18h) and the DOS console services
// of wenx-dos (interrupt 21h), both on the one terminal device.
//
// The firmware's character output is collected here and handed to the
// terminal in one write whenever the program may be about to wait for the
// user or give the terminal up (see terminal.h); this file owns that buffer
// and nothing else writes around it.  Both consoles read keys through
// terminal_read_byte, so they share its input buffer and its end-of-input
// handling, and neither translates a byte.
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "platform/clock.h"
#include "platform/internal.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace platform {

namespace {

// Static and trivially destructible: the exit hook flushes it after static
// destructors may have run.
char g_firmware_output[4096];
std::size_t g_firmware_pending = 0;

std::uint8_t low(std::uint16_t r) {
    return std::uint8_t(r & 0xFF);
}
std::uint8_t high(std::uint16_t r) {
    return std::uint8_t(r >> 8);
}
void set_low(std::uint16_t& r, unsigned v) {
    r = std::uint16_t((r & 0xFF00) | (v & 0xFF));
}
void set_high(std::uint16_t& r, unsigned v) {
    r = std::uint16_t((r & 0x00FF) | ((v & 0xFF) << 8));
}

}  // namespace

void firmware_flush_output() {
    if (g_firmware_pending == 0) return;
    std::size_t n = g_firmware_pending;
    // Emptied first: a write that fails (the terminal gone) drops the output
    // rather than trying it again at every later flush.
    g_firmware_pending = 0;
    int error;
    internal::write_loop(1, g_firmware_output, n, &error);
}

void firmware_interrupt_18h(Registers& regs) {
    switch (regs.di) {
        case 0:
            if (g_firmware_pending == sizeof g_firmware_output) firmware_flush_output();
            g_firmware_output[g_firmware_pending++] = char(low(regs.ax));
            break;
        case 2:
            firmware_flush_output();
            regs.ax = terminal_read_byte();
            break;
        case 4:
            firmware_flush_output();
            set_low(regs.cx, terminal_input_ready() ? 1 : 0);
            break;
        default:
            break;
    }
}

void dos_interrupt_21h(Registers& regs) {
    switch (high(regs.ax)) {
        case 0x06:  // direct console I/O
            if (low(regs.dx) == 0xFF) {
                firmware_flush_output();
                set_low(regs.ax, terminal_read_byte());
            } else {
                char c = char(low(regs.dx));
                terminal_write(&c, 1);
                set_low(regs.ax, low(regs.dx));
            }
            break;
        case 0x2A: {  // get date
            std::tm tm = local_time(calendar_now());
            regs.cx = std::uint16_t(tm.tm_year + 1900);
            set_high(regs.dx, unsigned(tm.tm_mon + 1));
            set_low(regs.dx, unsigned(tm.tm_mday));
            set_low(regs.ax, unsigned(tm.tm_wday));
            break;
        }
        case 0x2C: {  // get time
            TimeOfDay t = dos_get_time();
            set_high(regs.cx, unsigned(t.hour));
            set_low(regs.cx, unsigned(t.minute));
            set_high(regs.dx, unsigned(t.second));
            set_low(regs.dx, unsigned(t.hundredths));
            break;
        }
        case 0x33:  // Ctrl-Break checking: AL = 0 reads it into DL, AL = 1 sets it from DL
            if (low(regs.ax) == 0)
                set_low(regs.dx, unsigned(dos_get_break_checking()));
            else if (low(regs.ax) == 1)
                dos_set_break_checking(low(regs.dx));
            break;
        case 0x37:  // switch character
            if (low(regs.ax) == 0) set_low(regs.dx, unsigned(dos_switch_character()));
            break;
        case 0x44:  // IOCTL
            if (low(regs.ax) == 0x06) {
                // Input status: FFh when a read would not wait.
                int fd = internal::handle_fd(regs.bx);
                bool ready;
                if (fd < 0) {
                    ready = false;
                } else if (internal::handle_reads_terminal(regs.bx, fd)) {
                    ready = terminal_input_ready();
                } else {
                    pollfd p{fd, POLLIN, 0};
                    ready = poll(&p, 1, 0) > 0;
                }
                set_low(regs.ax, ready ? 0xFF : 0x00);
            }
            break;
        default:
            break;
    }
}

}  // namespace platform
