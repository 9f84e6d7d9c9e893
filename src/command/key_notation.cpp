// The key notation reader.  The notation is read one character at a time
// through getch, so an init-file line and a prompt answer are read alike.
#include "command/key_notation.h"

#include <cstring>

#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/prompt.h"
#include "display/message.h"
#include "edit/char_class.h"
#include "store/build.h"
#include "store/errors.h"

namespace wenx {

int control_key_for(int c) {
    if (c < 0) return -1;
    if (c == '?') return 127;
    if (c != 0 && std::strchr("@[\\]^_", c)) return c & 0x1F;
    // The termcap programs' class table covers codes 0 to 127 only.
    if (!pc_build && c >= 0x80) return -1;
    if (screen_class(c) & (class_upper | class_lower)) return c & 0x1F;
    return -1;
}

int read_key_spec() {
    if (init_file_depth) {
        int c = getch();
        if (c == '\n' || c < 0) return -1;
        if (c == '\\') {
            c = getch();
            if (c == '\n' || c < 0) complain("[Premature end of line]");
            return c;
        }
        if (c == '^') {
            int key = control_key_for(getch());
            if (key < 0) complain("[Unknown control character]");
            return key;
        }
        return c;
    }
    int key;
    {
        // The cursor waits after the message, which getch must not clear.
        int column = static_cast<int>(std::strlen(message_buffer));
        SaveRestore<int> waiting(prompt_column, column > 0 ? column : prompt_column);
        key = getch();
    }
    message_append("%p ", key);
    return key;
}

}  // namespace wenx
