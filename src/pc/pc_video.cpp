// The PC video driver of wenx-pc.
#include "pc/pc_video.h"

#include <cstring>

#include "platform/terminal.h"

namespace wenx {

void pc_video_put_char(int c) {
    char ch = static_cast<char>(c);
    platform::terminal_write(&ch, 1);
}

void pc_video_put_string(const char* text) {
    for (; *text; ++text) pc_video_put_char(static_cast<unsigned char>(*text));
}

}  // namespace wenx
