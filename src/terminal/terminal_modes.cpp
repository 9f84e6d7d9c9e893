// Taking the terminal's screen over and giving it back, in the termcap
// programs: the terminal's own mode strings around the editor's use of it.
#include "command/startup.h"
#include "display/format.h"
#include "display/window.h"
#include "store/stream.h"
#include "terminal/char_insert_delete.h"
#include "terminal/console.h"
#include "terminal/screen.h"
#include "terminal/terminal_caps.h"

namespace wenx {

void terminal_start() {
    put_pad(cap::ti, 1);
    put_pad(cap::vs, 1);
    put_pad(cap::ks, 1);
    reset_console_output();
    set_console_output_mode(1);
}

void terminal_stop(const char* message) {
    // The terminal is given back without standout, whatever was last drawn.
    set_standout_mode(0);
    set_console_output_mode(0);
    put_pad(cap::ke, 1);
    put_pad(cap::ve, 1);
    put_pad(cap::te, 1);
    set_insert_mode(0);
    move_cursor(window_rows, 0);
    terminal_printf("%s", message);
    put_pad(cap::ce, 1);
    flush_terminal();
}

}  // namespace wenx
