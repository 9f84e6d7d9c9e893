// Typeout over the screen or into a buffer.  Screen typeout writes through
// the screen image at its own rows and marks each row it touches unknown, so
// redisplay, suspended meanwhile, rewrites it afterwards.  The keys read at
// "--more--" and after "----------" come raw from the terminal; the one that
// ends a listing is pushed back to become the next command.
#include "display/typeout.h"

#include <cstring>

#include "command/key_reader.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/insert.h"
#include "files/buffer_files.h"
#include "store/buffer.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"
#include "terminal/screen.h"

namespace wenx {

int send_typeout_to_buffer = 0;
int in_typeout = 0;
int typeout_row = 0;
int typeout_column = 0;
int typeout_stopped = 0;
int typeout_whole_lines = 0;
Window* typeout_saved_window = nullptr;

namespace {

// The buffer of the running buffer typeout; null for a screen typeout.
Buffer* typeout_buffer = nullptr;

// A buffer that may be emptied for a typeout: none of the user's text is in
// it.
bool free_for_typeout(const Buffer* b) { return !b || (!b->modified && !b->file_name); }

// The name the typeout buffer takes: the asked one, or NAME.1, NAME.2, ...
// when a buffer of that name holds the user's text.
void typeout_buffer_name(const char* name, char* out, int size) {
    copy_string_n(out, name, size - 1);
    for (int n = 1; !free_for_typeout(find_buffer_by_name(out)); ++n)
        format_into_n(out, size, "%s.%d", name, n);
}

// The "--more--" pause of a full page: true when the listing goes on.
bool next_page() {
    typeout_row = 0;
    typeout_column = 0;
    message_now("--more--");
    int key = read_terminal_key();
    if (key != ' ') {
        typeout_stopped = 1;
        if (key != abort_char && key != 127) push_back_key(key);
        message_now("");
        return false;
    }
    message_now("");
    return true;
}

void screen_typeout(const char* text, bool end_line) {
    if (text) {
        screen_goto(typeout_row, typeout_column);
        screen_put_string(text, 0, 0);
        typeout_column = image_column;
    }
    physical_screen[typeout_row].identity = identity_unknown;
    if (end_line) {
        if (!text) screen_goto(typeout_row, typeout_column);
        clear_to_eol();
        flush_terminal();
        ++typeout_row;
        typeout_column = 0;
    }
}

void buffer_typeout(const char* text, bool end_line) {
    if (text) insert_string(text, 0);
    if (end_line) insert_newlines(1);
}

void put_typeout(const char* text, bool end_line) {
    if (typeout_stopped) return;
    if (typeout_buffer) {
        buffer_typeout(text, end_line);
        return;
    }
    if (typeout_row >= window_rows - 1 && !next_page()) return;
    screen_typeout(text, end_line);
}

}  // namespace

void typeout_start(const char* buffer_name, int whole_lines) {
    typeout_buffer = nullptr;
    if (send_typeout_to_buffer) {
        typeout_saved_window = current_window;
        char name[message_buffer_size];
        typeout_buffer_name(buffer_name, name, sizeof name);
        pop_to_buffer(name, 1, buffer_scratch);
        typeout_buffer = current_buffer;
    } else {
        in_typeout = 1;
    }
    typeout_row = 0;
    typeout_column = 0;
    typeout_stopped = 0;
    typeout_whole_lines = whole_lines;
}

void typeout_v(const char* fmt, FormatArgs args) {
    if (typeout_stopped) return;
    char line[typeout_line_size];
    if (fmt) format_to_buffer(line, typeout_line_size, fmt, args);
    put_typeout(fmt ? line : nullptr, !fmt || typeout_whole_lines);
}

void typeout_stop() {
    if (typeout_buffer) {
        Buffer* b = typeout_buffer;
        typeout_buffer = nullptr;
        if (b == current_buffer) {
            go_to_buffer_start();
            // The listing is not the user's text: the buffer may be emptied
            // for the next one.
            b->modified = 0;
            mode_line_dirty = 1;
        }
        // Making the typeout buffer runs its auto-execute entries, which may
        // have deleted the window.
        if (window_in_ring(typeout_saved_window)) set_current_window(typeout_saved_window);
        return;
    }
    if (!typeout_stopped) {
        if (typeout_column != 0) put_typeout(nullptr, true);
        put_typeout("----------", true);
        if (!typeout_stopped) {
            int key = read_terminal_key();
            if (key != ' ') push_back_key(key);
        }
    }
    in_typeout = 0;
}

}  // namespace wenx
