// The PC screen bodies of wenx-pc: the screen is written through the BIOS,
// never through a terminal stream or termcap.
#include "platform/files.h"
#include "terminal/console.h"

namespace wenx {

int console_write(int handle, const void* data, std::size_t n) {
    return platform::dos_write(handle, data, n);
}

// There is no termcap in wenx-pc: capability strings send nothing.
void console_put_padded(const char*, int) {}

}  // namespace wenx
