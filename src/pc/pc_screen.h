// The screen of wenx-pc: its set-up and the writers of the character image
// and the display, on the PC video driver (the bodies of the screen
// operations of terminal/console.h and terminal/screen.h).
#pragma once

namespace wenx {

// The 43-line EGA screen was chosen at set-up (the environment has `EGA`, or
// `TERM` is "EGA" in any case); terminal_start and terminal_stop switch it on
// and off again.
extern int ega_mode;
// Set only while a row writer writes standout text, or a row in other colours
// than it shows: screen_put_char then rewrites every character, even one the
// image already holds.
extern int force_char_write;

}  // namespace wenx
