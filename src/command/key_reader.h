// The key reader: every key the editor acts on comes through getch.
#pragma once

namespace wenx {

// 1 when a key can be had without waiting, else 0.
int input_pending();

}  // namespace wenx
