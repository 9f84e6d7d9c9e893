// The colours of wenx-pc: the attribute in which text and mode lines are
// written.
#pragma once

namespace wenx {

// Text is written in the normal colours (`foreground-color`, `background-color`).
void normal_colors();
// Text is written in the mode-line colours (`mode-line-color`, or the normal
// colours exchanged when it is 0).
void mode_line_colors();

}  // namespace wenx
