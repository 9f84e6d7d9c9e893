// Init files: lines of editor commands read at start-up and by `source`.
#include "command/init_file.h"

namespace wenx {

int init_file_depth = 0;
const char* const default_init_file = "wenx.rc";

void read_init_file(const char*) {
    // Init-file reading comes with the init-file reader; until then no init
    // file is read.
}

}  // namespace wenx
