// The message line.  While an init file is read the message operations are
// silent (message_now and the error entry points excepted), so that a running
// init file does not flash texts on the screen.
#include "display/message.h"

#include <cstring>

#include "command/init_file.h"
#include "display/redisplay.h"
#include "store/reports.h"
#include "store/text.h"

namespace wenx {

char message_buffer[message_buffer_size];
int message_dirty = 0;
int message_sticky = 0;
int bell_pending = 0;

void set_message(const char* text) {
    if (init_file_depth) return;
    message_dirty = 1;
    message_sticky = 0;
    if (text != message_buffer) copy_string_n(message_buffer, text, message_buffer_size - 1);
}

void message_v(const char* fmt, FormatArgs args) {
    if (init_file_depth) return;
    format_to_buffer(message_buffer, message_buffer_size, fmt, args);
    set_message(message_buffer);
}

void message_append_v(const char* fmt, FormatArgs args) {
    if (init_file_depth) return;
    int length = static_cast<int>(std::strlen(message_buffer));
    format_to_buffer(message_buffer + length, message_buffer_size - length, fmt, args);
    set_message(message_buffer);
}

void message_now_v(const char* fmt, FormatArgs args) {
    format_to_buffer(message_buffer, message_buffer_size, fmt, args);
    update_message_line(0);
    message_dirty = 1;
}

void request_bell() { bell_pending = 1; }

// The store's reports (store/reports.h) are the message line's own entries.
void report(const char* text) { message("%s", text); }

void report_append(const char* text) { message_append("%s", text); }

void report_bell() { request_bell(); }

void report_failure_v(const char* fmt, FormatArgs args) {
    if (fmt) {
        format_to_buffer(message_buffer, message_buffer_size, fmt, args);
        message_dirty = 1;
    }
    request_bell();
}

KeptMessageLine::KeptMessageLine() : dirty_(message_dirty), bell_(bell_pending) {
    std::memcpy(text_.data(), message_buffer, message_buffer_size);
}

void KeptMessageLine::put_back() const {
    std::memcpy(message_buffer, text_.data(), message_buffer_size);
    message_dirty = dirty_;
    bell_pending = bell_;
}

}  // namespace wenx
