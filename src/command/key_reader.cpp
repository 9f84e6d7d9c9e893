// The key reader.
#include "command/key_reader.h"

#include "command/init_file.h"
#include "terminal/console.h"

namespace wenx {

int input_pending() {
    if (init_file_depth) return 1;
    return console_key_ready();
}

}  // namespace wenx
