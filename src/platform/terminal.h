// The terminal device, and the consoles the three programs reach it through.
//
// The terminal is the editor's standard input and output (descriptors 0 and 1).
// Its settings are saved the first time the console is switched to binary
// mode (dos_set_binary(1, true)); binary mode is raw mode, set on standard
// input whenever it is a terminal, whatever standard output is, and on
// standard output when it is a terminal (of its own or the same): no
// echo, no canonical input, no signal keys, no flow control, no CR/LF
// translation in or out, 8-bit characters.  Text mode puts the saved settings
// back.  Both are set with TCSADRAIN.  The saved settings are put back on every
// way out: a normal exit, a fatal exit, the ending signals (SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL and
// SIGPWR, which also remove the registered files and exit with status 1), a
// crash, and around every child.  Settings that were never
// saved are never "restored".
//
// End of input or a hang-up on the terminal ends the program cleanly: the
// terminal is restored where it still exists, the registered files are
// removed, and the process exits with status 1 (see set_input_end_handler).
// A write to a terminal that has gone never raises an error.
//
// Waits block in poll(2) with a timeout; nothing spins.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Called once at program start: installs the handlers of the ending signals
// and the crash signals, the exit hook, ignores SIGXFSZ and SIGPIPE, and starts
// the clock (clock.h).
void platform_init();

// --- Files removed on every way out (temporary and half-written files). ---
// The name is copied into storage the signal handlers can use; it must be an
// absolute Linux path.  Returns a slot number for unregister_cleanup_file.
int register_cleanup_file(const char* native_path);
void unregister_cleanup_file(int slot);

// --- The terminal's settings. ---
bool terminal_is_raw();
// Puts the saved settings back if they were changed (safe to call any time).
void terminal_restore();
// Takes the terminal's foreground process group back (after a child), with
// SIGTTOU ignored meanwhile.
void terminal_reclaim_foreground();

// --- Input. ---
// 1 when a byte can be read from the terminal without waiting.
bool terminal_input_ready();
// Waits until a byte can be read or timeout_ms has passed (a negative timeout
// waits for ever).  Returns true when input is ready.  On a virtual clock
// (clock.h) with no input ready, the clock is advanced by the timeout and the
// call returns at once.
bool terminal_wait_input(std::int64_t timeout_ms);
// Reads one byte, waiting for it.  End of input or a hang-up calls the
// input-end handler, which does not return.
unsigned char terminal_read_byte();
// Reads a line in the terminal's current (normal, cooked) mode into out, at
// most size - 1 bytes kept, the rest of the line read and dropped; the line
// end is not stored.  Returns the number of bytes kept, -1 at end of input.
int terminal_read_line(char* out, std::size_t size);

// What end of input or a hang-up does.  The default handler restores the
// terminal, removes the registered files and exits with status 1.  An editor
// may install its own; it must not return.
using InputEndHandler = void (*)();
void set_input_end_handler(InputEndHandler handler);
[[noreturn]] void input_ended();

// --- Output. ---
// Writes bytes to the terminal (descriptor 1) with the write loop of files.h;
// stops quietly on a real error (EIO after a hang-up included).
void terminal_write(const void* data, std::size_t n);

// --- Exits. ---
// Flushes pending console output, restores the terminal, removes the
// registered files and ends the process with the status.
[[noreturn]] void platform_exit(int status);

// --- The firmware console of wenx-fw (software interrupt 18h). ---
struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};
// DI = 0: write the character in AL.  The firmware collects the characters and
//         hands them to the terminal before every key read or status call,
//         before anything reads handle 0, before a fatal exit, before a child
//         starts or the terminal's modes change, and at exit.
// DI = 2: read a key into AL, waiting for one; AL = 0 means no key was
//         delivered (the terminal sent a NUL byte).
// DI = 4: key status: CL non-zero when a key is waiting.
// The terminal's bytes are handed on unchanged.
void firmware_interrupt_18h(Registers& regs);
// Hands the collected firmware output to the terminal now.
void firmware_flush_output();

// --- The DOS console of wenx-dos (interrupt 21h). ---
// Function 06h with DL = FFh: AL = the waiting byte, returned without echo and
//   without acting on Ctrl-C (a NUL byte is returned as 0, like any other).
//   Waits when no byte is waiting.
// Function 44h subfunction 06h (AX = 4406h) with BX = 0: AL = FFh when input is
//   ready on handle 0, 00h when not.
void dos_interrupt_21h(Registers& regs);

}  // namespace platform
