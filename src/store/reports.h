// What the store tells the user, and the display state its changes touch.
//
// The store lies below the message line, the mode line and the console, and
// includes none of them.  These are the few entries it needs of them, with the
// store's contract; their owners give the bodies (the message line, the mode
// line and the formatter in src/display, finish in start-up, the console in
// each program's console bodies).  The reports and the kept message line
// never unwind.
#pragma once

#include <array>
#include <cstddef>

#include "store/format_args.h"

namespace wenx {

// The message line becomes the text; nothing while an init file is read.
void report(const char* text);
// The text goes behind the message line's text, the whole staying within the
// line; nothing while an init file is read.
void report_append(const char* text);
// Rings the bell at the next redisplay.
void report_bell();
// The text of a failure into the message line, also while an init file is
// read (the init-file reader takes it from there), and the bell: what the
// error entry points show before they unwind.  A null fmt rings the bell only.
void report_failure_v(const char* fmt, FormatArgs args);
// The mode line must be redrawn: a buffer's name, modified flag or modes
// changed.
void mode_line_changed();

// The size of the message line's text, its NUL included.
inline constexpr int message_buffer_size = 128;

// The message line as it stands (its text, whether it must be redrawn, the
// bell), kept aside for a failure the store recovers from: put back, the
// failure leaves no trace on the screen.
class KeptMessageLine {
  public:
    KeptMessageLine();
    void put_back() const;

  private:
    std::array<char, message_buffer_size> text_;
    int dirty_;
    int bell_;
};

// Straight to the terminal at its cursor: through the terminal stream in the
// termcap programs, through the video driver's character writer in wenx-pc.
void terminal_printf_v(const char* fmt, FormatArgs args);
template <class... A>
void terminal_printf(const char* fmt, const A&... a) {
    terminal_printf_v(fmt, format_args(a...));
}

// The writer the stream layer uses for a full buffer: returns the number of
// bytes written (the firmware console reports 0 for handle 1).  Each program
// links its own body.
int console_write(int handle, const void* data, std::size_t n);
// Sends a termcap capability string with the number of lines it affects
// (tputs); the padded bytes go into the terminal stream.  A string with a
// delay is flushed to the terminal byte by byte as tputs writes it, so that
// tputs' pause falls where the string has it.  Nothing for null.
void console_put_padded(const char* capability, int lines);

// Gives the console back, removes the temporary file and ends the process:
// status 0 after a normal exit, 1 after a fatal end (start-up's, which also
// ends the store's fatal failures).
[[noreturn]] void finish(int code);

}  // namespace wenx
