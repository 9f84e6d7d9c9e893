// Small commands that share no data.
#include "edit/misc.h"

#include "command/command_procs.h"
#include "store/buffer.h"
#include "store/point.h"

namespace wenx {

int first_non_blank_index(const char* text) {
    int i = 0;
    while (text[i] == ' ' || text[i] == '\t') ++i;
    return i;
}

void cmd_first_non_blank() {
    current_buffer->char_index = first_non_blank_index(line_buffer);
}

}  // namespace wenx
