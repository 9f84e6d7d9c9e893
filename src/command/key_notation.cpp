// The key notation.  For now one key is read as it comes: at the keyboard the
// key itself, from an init file the next character of the line (its line
// feed ends the sequence); the '^' and '\' forms are not read yet.
#include "command/key_notation.h"

#include <cstring>

#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/prompt.h"
#include "display/message.h"
#include "store/errors.h"

namespace wenx {

int read_key_spec() {
    if (init_file_depth) {
        int c = getch();
        return c == '\n' ? -1 : c;
    }
    int key;
    {
        // The cursor waits after the message, which getch must not clear.
        SaveRestore<int> column(prompt_column, static_cast<int>(std::strlen(message_buffer)));
        key = getch();
    }
    message_append("%p ", key);
    return key;
}

}  // namespace wenx
