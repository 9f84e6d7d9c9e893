// The colours of wenx-pc.
//
// text_attribute (the video driver's) is the normal attribute at all times
// except while a mode line is written: only mode_line_colors changes it to
// anything else, and the mode line's writer calls normal_colors after it.
#include "pc/pc_colors.h"

#include "pc/pc_video.h"

namespace wenx {

int foreground_color = 7;
int background_color = 0;
int mode_line_color = 0;

void set_text_colors(int foreground, int background) {
    text_attribute = (background & 15) * 16 + (foreground & 15);
}

void normal_colors() { set_text_colors(foreground_color, background_color); }

void mode_line_colors() {
    if (mode_line_color != 0)
        set_text_colors(mode_line_color & 15, (mode_line_color >> 4) & 15);
    else
        set_text_colors(background_color, foreground_color);
}

}  // namespace wenx
