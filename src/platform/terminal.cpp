// The terminal device: its raw and saved settings, the input buffer every
// console reads through, the files removed on every way out, and the ways out.
//
// Invariants kept here alone:
//  - the settings are captured once, at the first switch to raw mode, and are
//    the only settings ever put back; a terminal never switched to raw is
//    never written to, so whatever others set on it stays;
//  - raw mode is set on the keyboard (standard input) whenever it is a
//    terminal, whatever standard output is, and on the screen (standard
//    output) when it is a terminal too, so that keys never echo or signal
//    and output is never translated;
//  - `g_raw` is true exactly while the terminal may hold our raw settings: it
//    is raised before the raw settings are applied and lowered only after the
//    saved ones are back, so a signal arriving in between restores too much
//    rather than too little;
//  - what the signal handlers touch (saved settings, descriptor, cleanup file
//    names) lives in static storage written before it is marked valid; the
//    handlers call only async-signal-safe functions.
#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/internal.h"
#include "platform/paths.h"

namespace platform {

namespace {

// --- Settings, shared with the signal handlers. ---
// The terminals the editor sets raw: the keyboard (standard input) when it
// is a terminal, and the screen (standard output) when it is a terminal of
// its own; each with the settings found on it.
struct SavedTerminal {
    termios settings;
    int fd;
};
SavedTerminal g_saved[2];
volatile sig_atomic_t g_saved_count = 0;
volatile sig_atomic_t g_saved_valid = 0;
volatile sig_atomic_t g_raw = 0;

// --- Files removed on the way out. ---
constexpr int cleanup_slots = 16;
char g_cleanup_names[cleanup_slots][max_path];
volatile sig_atomic_t g_cleanup_used[cleanup_slots];

// --- Input read from the terminal and not yet handed out. ---
unsigned char g_input[4096];
std::size_t g_input_start = 0;
std::size_t g_input_end = 0;

InputEndHandler g_input_end_handler = nullptr;

// The terminal the editor's session runs on: the keyboard's, else the
// screen's; -1 when neither is a terminal.
int terminal_fd() {
    if (g_saved_valid) return g_saved[0].fd;
    if (isatty(0)) return 0;
    if (isatty(1)) return 1;
    return -1;
}

bool same_device(int a, int b) {
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

// Captures the settings of the terminals once: false when there is none.
bool capture_settings() {
    if (g_saved_valid) return true;
    int count = 0;
    for (int fd : {0, 1}) {
        if (!isatty(fd) || (count > 0 && same_device(fd, g_saved[0].fd))) continue;
        if (tcgetattr(fd, &g_saved[count].settings) != 0) continue;
        g_saved[count].fd = fd;
        ++count;
    }
    if (count == 0) return false;
    g_saved_count = count;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_saved_valid = 1;
    return true;
}

termios raw_settings(const termios& from) {
    termios t = from;
    t.c_iflag &=
        ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

int set_settings(int fd, const termios& t) {
    int r;
    do r = tcsetattr(fd, TCSADRAIN, &t);
    while (r != 0 && errno == EINTR);
    return r;
}

void put_saved_settings() {
    if (!g_saved_valid || !g_raw) return;
    for (int i = 0; i < g_saved_count; ++i) set_settings(g_saved[i].fd, g_saved[i].settings);
    g_raw = 0;
}

// Async-signal-safe: the handlers call it.
void restore_from_signal() {
    if (!g_saved_valid || !g_raw) return;
    for (int i = 0; i < g_saved_count; ++i)
        tcsetattr(g_saved[i].fd, TCSADRAIN, &g_saved[i].settings);
}

// Async-signal-safe: the handlers call it.
void remove_cleanup_files() {
    for (int i = 0; i < cleanup_slots; ++i) {
        if (g_cleanup_used[i]) {
            unlink(g_cleanup_names[i]);
            g_cleanup_used[i] = 0;
        }
    }
}

// The signals that end the editor as a fatal end: the terminal given back,
// the registered files removed, exit status 1.  Their default would kill the
// process with the terminal raw and the files left.  SIGINT, SIGPIPE and
// SIGXFSZ are ignored instead; crashes keep their own signal.
constexpr int ending_signals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR};

bool is_ending_signal(int sig) {
    for (int s : ending_signals)
        if (s == sig) return true;
    return false;
}

extern "C" void on_ending_signal(int sig) {
    internal::bios_release_from_signal();
    restore_from_signal();
    remove_cleanup_files();
    // A request to end is a fatal end of the editor, which reports it by its
    // exit status; a crash keeps its signal.
    if (is_ending_signal(sig)) _exit(1);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(1);
}

void at_exit_hook() {
    firmware_flush_output();
    internal::bios_finish_display();
    terminal_restore();
    remove_cleanup_files();
}

std::int64_t monotonic_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Polls descriptor 0.  Returns 1 when something is there to read (or the
// input has ended, which a read will then report), 0 on timeout.
int poll_input(int timeout_ms) {
    std::int64_t deadline = timeout_ms >= 0 ? monotonic_ms() + timeout_ms : 0;
    for (;;) {
        pollfd p{0, POLLIN, 0};
        int r = poll(&p, 1, timeout_ms);
        if (r > 0) return 1;
        if (r == 0) return 0;
        if (errno != EINTR) return 1;  // let the read see what is wrong
        if (timeout_ms >= 0) {
            std::int64_t left = deadline - monotonic_ms();
            timeout_ms = left > 0 ? int(left) : 0;
        }
    }
}

std::size_t buffered() {
    return g_input_end - g_input_start;
}

}  // namespace

namespace internal {

void terminal_set_raw(bool raw) {
    if (raw) {
        if (g_raw) return;
        firmware_flush_output();
        if (!capture_settings()) return;
        g_raw = 1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        bool any = false;
        for (int i = 0; i < g_saved_count; ++i)
            if (set_settings(g_saved[i].fd, raw_settings(g_saved[i].settings)) == 0) any = true;
        if (!any) g_raw = 0;
    } else {
        if (!g_raw) return;
        firmware_flush_output();
        put_saved_settings();
    }
}

std::size_t terminal_take_buffered(void* out, std::size_t n) {
    std::size_t take = buffered() < n ? buffered() : n;
    std::memcpy(out, g_input + g_input_start, take);
    g_input_start += take;
    return take;
}

bool terminal_suspend_for_child() {
    firmware_flush_output();
    bios_release_terminal();
    bool was_raw = g_raw;
    put_saved_settings();
    return was_raw;
}

void terminal_resume_after_child(bool was_raw) {
    // Foreground first: setting modes from a background group would stop us.
    terminal_reclaim_foreground();
    if (was_raw) terminal_set_raw(true);
}

}  // namespace internal

void platform_init() {
    static bool done = false;
    if (done) return;
    done = true;
    clock_start();

    struct sigaction sa {};
    sa.sa_handler = on_ending_signal;
    // No ending signal may interrupt another's handler.
    sigemptyset(&sa.sa_mask);
    for (int sig : ending_signals) sigaddset(&sa.sa_mask, sig);
    for (int sig : ending_signals) sigaction(sig, &sa, nullptr);
    // A crash must not leave the terminal raw either; but a handler someone
    // else installed (a sanitizer's) is left alone.
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL &&
            !(old.sa_flags & SA_SIGINFO))
            sigaction(sig, &sa, nullptr);
    }

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);

    std::atexit(at_exit_hook);
}

int register_cleanup_file(const char* native_path) {
    std::size_t length = std::strlen(native_path);
    if (native_path[0] != '/') return internal::fail(EINVAL);
    if (length >= max_path) return internal::fail(ENAMETOOLONG);
    for (int i = 0; i < cleanup_slots; ++i) {
        if (g_cleanup_used[i]) continue;
        std::memcpy(g_cleanup_names[i], native_path, length + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        g_cleanup_used[i] = 1;
        return i;
    }
    return internal::fail(EMFILE);
}

void unregister_cleanup_file(int slot) {
    if (slot >= 0 && slot < cleanup_slots) g_cleanup_used[slot] = 0;
}

bool terminal_is_raw() {
    return g_raw;
}

void terminal_restore() {
    if (!g_raw) return;
    firmware_flush_output();
    put_saved_settings();
}

void terminal_reclaim_foreground() {
    int fd = terminal_fd();
    if (fd < 0) return;
    pid_t group = getpgrp();
    pid_t foreground = tcgetpgrp(fd);
    if (foreground < 0 || foreground == group) return;
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &old);
    tcsetpgrp(fd, group);
    sigaction(SIGTTOU, &old, nullptr);
}

bool terminal_input_ready() {
    return buffered() > 0 || poll_input(0) > 0;
}

bool terminal_wait_input(std::int64_t timeout_ms) {
    if (buffered() > 0) return true;
    if (clock_is_virtual() && timeout_ms >= 0) {
        if (poll_input(0) > 0) return true;
        advance_virtual_clock(timeout_ms);
        return false;
    }
    if (timeout_ms > INT32_MAX) timeout_ms = INT32_MAX;
    return poll_input(timeout_ms < 0 ? -1 : int(timeout_ms)) > 0;
}

unsigned char terminal_read_byte() {
    for (;;) {
        if (buffered() > 0) return g_input[g_input_start++];
        pollfd p{0, POLLIN, 0};
        int r = poll(&p, 1, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            input_ended();
        }
        if (p.revents & POLLNVAL) input_ended();
        ssize_t n = read(0, g_input, sizeof g_input);
        if (n > 0) {
            g_input_start = 0;
            g_input_end = std::size_t(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // 0 is end of input (also what a hung-up terminal reads), EIO a
        // terminal whose other side has gone.
        input_ended();
    }
}

int terminal_read_line(char* out, std::size_t size) {
    firmware_flush_output();
    // In raw mode the Return key sends CR, and no line would ever end.
    bool cr_ends = g_raw;
    std::size_t kept = 0;
    bool any = false;
    for (;;) {
        if (buffered() == 0) {
            ssize_t n = read(0, g_input, sizeof g_input);
            if (n > 0) {
                g_input_start = 0;
                g_input_end = std::size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (!any) {
                if (size > 0) out[0] = '\0';
                return -1;
            }
            break;  // a last line without its end
        }
        char c = char(g_input[g_input_start++]);
        any = true;
        if (c == '\n' || (cr_ends && c == '\r')) break;
        if (kept + 1 < size) out[kept++] = c;
    }
    if (size > 0) out[kept] = '\0';
    return int(kept);
}

void set_input_end_handler(InputEndHandler handler) {
    g_input_end_handler = handler;
}

void input_ended() {
    if (InputEndHandler handler = g_input_end_handler) handler();
    // The default, and the fall-back for a handler that broke its contract.
    at_exit_hook();
    std::exit(1);
}

void terminal_write(const void* data, std::size_t n) {
    firmware_flush_output();
    int error;
    internal::write_loop(1, data, n, &error);
}

void platform_exit(int status) {
    at_exit_hook();
    std::exit(status);
}

}  // namespace platform
