// The PC video driver of wenx-pc: the BIOS video services it is built on.
#pragma once

namespace wenx {

// The driver's character writer: interprets CR, LF, BS and BEL and keeps its
// own cursor.
void pc_video_put_char(int c);
void pc_video_put_string(const char* text);

}  // namespace wenx
