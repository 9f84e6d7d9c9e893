// The error entry points.  They format into the message line directly (also
// while an init file is read: the init-file reader takes the text from there)
// and unwind to the innermost catcher.
#include "store/errors.h"

#include "display/message.h"

namespace wenx {

namespace {

[[noreturn]] void unwind_with(int code, const char* fmt, FormatArgs args) {
    if (fmt) {
        format_to_buffer(message_buffer, message_buffer_size, fmt, args);
        message_dirty = 1;
    }
    request_bell();
    throw Unwind{code};
}

}  // namespace

void error_v(const char* fmt, FormatArgs args) { unwind_with(unwind_error, fmt, args); }

void complain_v(const char* fmt, FormatArgs args) { unwind_with(unwind_complaint, fmt, args); }

void exit_wenx_unwind() { throw Unwind{unwind_leave}; }

void out_of_memory() { error("[Out of memory] "); }

void line_too_long(int how) {
    if (how == 2) complain("[line too long]");
    error("[line too long]");
}

int unwind_code_of(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Unwind& u) {
        return u.code;
    } catch (const std::bad_alloc&) {
        format_to_buffer(message_buffer, message_buffer_size, "[Out of memory] ", {});
        message_dirty = 1;
        request_bell();
        return unwind_error;
    }
}

}  // namespace wenx
