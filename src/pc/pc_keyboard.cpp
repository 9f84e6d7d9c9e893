// The PC keyboard bodies of wenx-pc: the key read, the key-ready test, the
// timed wait and the idle routine, on the BIOS keyboard (interrupt 16h) and
// timer (interrupt 1Ah).
//
// This file alone keeps pending_scan_code and last_key_was_scan_code: a key
// without a character is handed out as the prefix key and, on the next read,
// its scan code, and last_key_was_scan_code names the scan code while it is
// the latest key read, so that key_name shows it by its PC name.  Waiting for
// a key blocks in the BIOS stand-in's wait, never in a loop of status calls.
#include "pc/pc_keyboard.h"

#include "display/redisplay.h"
#include "pc/pc_key_names.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "store/errors.h"
#include "terminal/console.h"

namespace wenx {

int idle_redisplay_active = 0;
int pending_scan_code = 0;
std::uint32_t last_idle_ticks = 0;

namespace {

// About one minute of BIOS timer ticks (18.2 a second).
constexpr std::uint32_t ticks_per_minute = 1092;

// Blocks until a key is waiting or the idle routine has work again: the mode
// lines are to be drawn, their minute is up, or the day ends.
void wait_for_key_or_idle_work() {
    if (mode_line_dirty) return;
    console_wait_key(platform::ms_to_wait_for_ticks(last_idle_ticks + ticks_per_minute + 1));
}

}  // namespace

int console_read_key() {
    last_key_was_scan_code = pending_scan_code;
    if (pending_scan_code != 0) {
        pending_scan_code = 0;
        return last_key_was_scan_code;
    }
    while (!console_key_ready()) {
        console_idle();
        if (!console_key_ready()) wait_for_key_or_idle_work();
    }
    platform::Registers regs;
    regs.ax = 0x0000;
    platform::bios_keyboard_interrupt_16h(regs);
    if ((regs.ax & 0xFF) == 0) {
        pending_scan_code = regs.ax >> 8;
        return pc_key_prefix;
    }
    return regs.ax & 0xFF;
}

int console_key_ready() {
    if (idle_redisplay_active) return 0;
    if (pending_scan_code != 0) return 1;
    platform::Registers regs;
    regs.ax = 0x0100;
    bool zero_flag = platform::bios_keyboard_interrupt_16h(regs);
    return zero_flag ? 0 : 1;
}

void console_idle() {
    if (mode_line_dirty) {
        // The key-ready test answers 0 meanwhile, so nothing cuts this
        // redisplay short; a key typed now is read by the next pass of the
        // wait loop.
        idle_redisplay_active = 1;
        ScopeExit clear([] { idle_redisplay_active = 0; });
        redisplay();
        return;
    }
    bool midnight = false;
    std::uint32_t now = platform::bios_ticks(&midnight);
    // A count below the last one is a new day too: another reader of the
    // clock may have taken the BIOS's midnight flag.
    if (midnight || now < last_idle_ticks || last_idle_ticks + ticks_per_minute < now) {
        last_idle_ticks = now;
        mode_line_dirty = 1;
    }
}

bool console_wait_key(std::int64_t timeout_ms) {
    if (pending_scan_code != 0) return true;
    return platform::bios_wait_keystroke(timeout_ms);
}

}  // namespace wenx
