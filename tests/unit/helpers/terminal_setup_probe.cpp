// The terminal set-up of the termcap programs alone, as a program: its
// failures end the process, so the unit tests run it in a pseudo-terminal of
// their own and look at its exit status, its output and the terminal's
// settings.  On success it reports what the set-up found on one line.
#include <cstdio>

#include "platform/terminal.h"
#include "store/stream.h"
#include "terminal/console.h"
#include "terminal/screen.h"
#include "terminal/terminal_types.h"

int main() {
    platform::platform_init();
    wenx::terminal_setup();
    wenx::flush_terminal();
    const char* type = "none";
    for (const wenx::TerminalType* t = wenx::terminal_types; t->name; ++t)
        if (t->insert_lines == wenx::insert_lines_handler) type = t->name;
    std::printf("\nset up: columns=%d lines=%d glitch=%d can_scroll=%d type=%s\n",
                wenx::terminal_columns, wenx::terminal_lines, wenx::standout_glitch,
                wenx::can_scroll, type);
    std::fflush(stdout);
    platform::platform_exit(0);
}
