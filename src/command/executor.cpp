// The record executor and the key echo.
#include "command/executor.h"

#include <cstring>

#include "command/command_table.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/numeric_arg.h"
#include "display/format.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "platform/clock.h"
#include "store/buffer.h"
#include "terminal/console.h"

namespace wenx {

const Record* current_command = nullptr;
char key_echo_buffer[key_echo_size];

namespace {

// Where the next key name goes in key_echo_buffer.
int key_echo_end = 0;
// The flag of the caller of wait_key_with_echo, or null.
int* echo_shown_flag = nullptr;

}  // namespace

void execute_command(const Record* record) {
    current_command = record;
    if (!record) return;
    std::uint16_t type = record->type;
    if (type & record_major_mode) {
        if (current_buffer) current_buffer->major_mode = type >> 8;
        mode_line_dirty = 1;
        return;
    }
    if (type & record_minor_mode) {
        toggle_minor_mode(type >> 8);
        return;
    }
    switch (type & record_kind_mask) {
        case record_command: {
            CommandProc p = static_cast<const CommandEntry*>(record)->procedure;
            if (p) p();
            return;
        }
        case record_macro: run_macro(record); return;
        default: return;  // a variable's record does nothing
    }
}

void reset_key_echo() {
    key_echo_end = 0;
    key_echo_buffer[0] = '\0';
}

void echo_key(int key) {
    char name[key_name_size];
    key_name(key, name);
    int needed = static_cast<int>(std::strlen(name)) + 1;
    if (key_echo_end > 94 || key_echo_end + needed + 1 > key_echo_size) key_echo_end = 0;
    format_into_n(key_echo_buffer + key_echo_end, key_echo_size - key_echo_end, "%s ", name);
    key_echo_end += needed;
}

void show_key_echo() {
    if (echo_shown_flag) *echo_shown_flag = 1;
    message_now("%s", key_echo_buffer);
}

int wait_key_with_echo(int* shown) {
    echo_shown_flag = shown;
    if (shown) *shown = 0;
    // Show the echo once the clock's second has moved on twice without a key,
    // so after one to two seconds; a pending key or a running macro ends the
    // wait at once.
    platform::TimeOfDay start = platform::dos_get_time();
    int limit = start.hour * 3600 + start.minute * 60 + start.second + 1;
    for (;;) {
        if (input_pending() || in_macro()) break;
        platform::TimeOfDay now = platform::dos_get_time();
        int seconds = now.hour * 3600 + now.minute * 60 + now.second;
        if (seconds > limit || seconds < limit - 1) {
            show_key_echo();
            break;
        }
        std::int64_t to_next_second = 1000 - now.hundredths * 10;
        console_wait_key(to_next_second > 0 ? to_next_second : 10);
    }
    return getch();
}

void toggle_minor_mode(int bit) {
    if (is_an_arg()) {
        if (arg_value() != 0)
            current_buffer->minor_modes |= bit;
        else
            current_buffer->minor_modes &= ~bit;
    } else {
        current_buffer->minor_modes ^= bit;
    }
    mode_line_dirty = 1;
}

}  // namespace wenx
