// The error entry points.  They format into the message line directly (also
// while an init file is read: the init-file reader takes the text from there)
// and unwind to the innermost catcher.
#include "store/errors.h"

#include "store/reports.h"

namespace wenx {

namespace {

[[noreturn]] void unwind_with(int code, const char* fmt, FormatArgs args) {
    report_failure_v(fmt, args);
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
        report_failure_v("[Out of memory] ", {});
        return unwind_error;
    }
}

}  // namespace wenx
