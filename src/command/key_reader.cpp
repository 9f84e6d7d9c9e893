// The key reader and dispatch.  The sources of keys, in order: init-file text,
// the pushback stack, running macros, the console.  Keys from input_string
// are not echoed; keys from macros and the console are.
#include "command/key_reader.h"

#include <cstdint>

#include "command/command_loop.h"
#include "command/command_table.h"
#include "command/executor.h"
#include "command/init_file.h"
#include "command/macros.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "platform/clock.h"
#include "store/build.h"
#include "terminal/console.h"
#if WENX_PC
#include "pc/pc_keyboard.h"
#endif

namespace wenx {

int last_key = 0;
const char* input_string = nullptr;
int meta_key = 0;

namespace {

constexpr int pushback_capacity = 9;
unsigned char pushback_keys[pushback_capacity];
int pushback_count = 0;

// The terminal key buffer: holds the 7-bit half of a split meta key between
// two calls.
int terminal_key = 0;
int terminal_key_count = 0;
// Set while the buffered key is half of a PC key without a character: the
// prefix key 255 or the scan code that follows it (after_prefix: the
// console's next key is that scan code).  Neither is a meta key, though both
// may have bit 7 set (255 itself; Alt 9, Alt 0 and Ctrl PageUp among the
// scan codes).  Always false in the termcap programs.
bool terminal_key_whole = false;
#if WENX_PC
bool after_prefix = false;
#endif

}  // namespace

int getch() {
    if (input_string) {
        unsigned char c = static_cast<unsigned char>(*input_string);
        if (c) {
            ++input_string;
            last_key = c;
            return c;
        }
        input_string = nullptr;
    }
    if (init_file_depth) return -1;
    int key = pop_back_key();
    if (key >= 0) {
        last_key = key;
        return key;
    }
    if (!macro_prompt_from_keyboard) {
        key = macro_next_key();
        if (key >= 0) {
            echo_key(key);
            last_key = key;
            return key;
        }
    }
    // A message already on the screen and not marked to stay is cleared
    // before the wait, so a message stays for one key.
    if (!message_dirty && prompt_column == 0 && message_buffer[0] && !message_sticky)
        set_message("");
    redisplay();
    key = read_terminal_key();
    if (defining_macro && !macro_prompt_from_keyboard) record_macro_key(key);
    echo_key(key);
    last_key = key;
    return key;
}

void push_back_key(int key) {
    if (key < 0 || pushback_count >= pushback_capacity) return;
    pushback_keys[pushback_count++] = static_cast<unsigned char>(key & 0xFF);
}

int pop_back_key() {
    if (pushback_count == 0) return -1;
    return pushback_keys[--pushback_count];
}

int read_terminal_key() {
    if (terminal_key_count == 0) {
        terminal_key = console_read_key();
        terminal_key_count = 1;
        typeahead_seen = 0;
#if WENX_PC
        terminal_key_whole = after_prefix || terminal_key == pc_key_prefix;
        after_prefix = !after_prefix && terminal_key == pc_key_prefix;
#endif
    }
    if ((terminal_key & 0x80) && meta_key && !terminal_key_whole) {
        terminal_key &= 0x7F;
        return 27;
    }
    terminal_key_count = 0;
    return terminal_key;
}

int input_pending() {
    if (init_file_depth || terminal_key_count || input_string) return 1;
    return console_key_ready();
}

void dispatch_key(int key) {
    this_command = command_plain;
    const Record* binding = main_keymap[char_table_index(key)];
    if (!binding) {
        request_bell();
        clear_arg();
        message_sticky = 0;
        set_message("");
        return;
    }
    execute_command(binding);
}

namespace {

// The DOS time of day in tenths of a second since midnight.
[[maybe_unused]] int tenths_now() {
    platform::TimeOfDay now = platform::dos_get_time();
    return now.hour * 36000 + now.minute * 600 + now.second * 10 + now.hundredths / 10;
}

constexpr int tenths_per_day = 24 * 36000;

}  // namespace

void sit_for(int count) {
    redisplay();
    if constexpr (pc_build) {
        bool midnight = false;
        std::uint32_t deadline =
            platform::bios_ticks(&midnight) + static_cast<std::uint32_t>(count);
        for (;;) {
            typeahead_seen = input_pending();
            if (typeahead_seen) return;
            std::uint32_t now = platform::bios_ticks(&midnight);
            if (midnight || now >= deadline) return;
            console_wait_key(platform::ms_to_wait_for_ticks(deadline));
        }
    } else {
        int start = tenths_now();
        int deadline = start + count;
        for (;;) {
            typeahead_seen = input_pending();
            if (typeahead_seen) return;
            int now = tenths_now();
            if (now >= deadline || now < start) return;
            // Sleep until the deadline, or until midnight when the deadline
            // lies beyond it; a key ends the sleep early.
            int end = deadline < tenths_per_day ? deadline : tenths_per_day;
            console_wait_key(static_cast<std::int64_t>(end - now) * 100);
        }
    }
}

}  // namespace wenx
