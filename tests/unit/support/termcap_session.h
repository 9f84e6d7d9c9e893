// A termcap screen set up for one test terminal of the tests' private
// TERMINFO, as start-up sets it up, with the screen layer's state as at
// start-up.  Termcap flavour only.
#pragma once

#if !WENX_PC

#include <string>

namespace wenx::test {

// Runs terminal_setup for the terminal (with no window size, so that the
// description's own size holds), compute_motion_costs and make_screen, and
// puts the terminal cursor, standout and insert mode as a freshly cleared
// terminal has them.  Nothing sent so far is kept.
void start_termcap_terminal(const char* name);

// Everything sent to the terminal since the last call.
std::string terminal_output();

// Row r of the character image as the characters shown (low seven bits).
std::string image_row(int r);
// The row without trailing blanks.
std::string image_row_text(int r);
bool image_standout(int r, int c);

}  // namespace wenx::test

#endif
