// The colours of wenx-pc: the attribute in which text and mode lines are
// written, computed from the colour settings.
#pragma once

namespace wenx {

// The settings (decimal variables).
extern int foreground_color;  // `foreground-color`: normal text, 0 to 15 (7)
extern int background_color;  // `background-color`: its background, 0 to 15 (0)
// `mode-line-color`: the mode line's whole attribute byte; 0 means the normal
// colours exchanged (0).
extern int mode_line_color;

// text_attribute = (background & 15) * 16 + (foreground & 15).
void set_text_colors(int foreground, int background);
// Text is written in the normal colours.
void normal_colors();
// Text is written in the mode-line colours: the low byte of `mode-line-color`,
// or the normal colours exchanged when it is 0.
void mode_line_colors();

}  // namespace wenx
