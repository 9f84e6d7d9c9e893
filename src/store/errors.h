// The editor's error contexts.
//
// `error`, `complain`, `confirm` (answered no; it asks, so it is the prompt's,
// command/prompt.h) and `exit-wenx` unwind to the innermost catcher with a
// code: 1 error (the command loop reloads the point line from the store,
// discarding unstored edits), 2 complaint (the working line stays as it is),
// 3 leave.  Unwinding is a C++ exception carrying an
// `Unwind` value; each catcher is a try block that keeps its own restore list:
// what cannot fail goes in a ScopeExit, what can fail runs in the catch block
// before rethrowing or going on.
//
// Memory refused by the system becomes the error "[Out of memory] " wherever
// it is noticed (checked_alloc, or std::bad_alloc caught by a catcher through
// unwind_code_of).  No Unwind ever crosses a C callback.
#pragma once

#include <exception>
#include <new>
#include <utility>

#include "store/format_args.h"

namespace wenx {

enum UnwindCode : int { unwind_error = 1, unwind_complaint = 2, unwind_leave = 3 };

struct Unwind {
    int code;
};

// Format the text into message_buffer (when fmt is not null), request the
// bell, unwind with code 1 or 2.  A null fmt leaves the message line alone: a
// silent refusal that only rings the bell.
[[noreturn]] void error_v(const char* fmt, FormatArgs args);
[[noreturn]] void complain_v(const char* fmt, FormatArgs args);
// Unwind with code 3.
[[noreturn]] void exit_wenx_unwind();
// The catchers' view of an allocation failure: "[Out of memory] " into the
// message line, the bell, and code 1.
[[noreturn]] void out_of_memory();
// The two failures of a line that would grow past the working line's limit.
// how = 2: the complaint "[line too long]" (nothing changed); any other: the
// error "[line too long]" (the changed working line is discarded by the reload).
[[noreturn]] void line_too_long(int how);

template <class... A>
[[noreturn]] void error(const char* fmt, const A&... a) {
    error_v(fmt, format_args(a...));
}
template <class... A>
[[noreturn]] void complain(const char* fmt, const A&... a) {
    complain_v(fmt, format_args(a...));
}
[[noreturn]] inline void complain() { complain_v(nullptr, {}); }

// Runs the given function when the scope ends, by any way out.  For clean-up
// that cannot fail.
template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() {
        if (armed_) f_();
    }
    void release() { armed_ = false; }

private:
    F f_;
    bool armed_ = true;
};

// Saves a variable's value and puts it back when the scope ends.
template <class T>
class SaveRestore {
public:
    explicit SaveRestore(T& v) : ref_(v), saved_(v) {}
    SaveRestore(T& v, T now) : ref_(v), saved_(v) { ref_ = std::move(now); }
    SaveRestore(const SaveRestore&) = delete;
    SaveRestore& operator=(const SaveRestore&) = delete;
    ~SaveRestore() { ref_ = std::move(saved_); }

private:
    T& ref_;
    T saved_;
};

// The unwind code of the exception being handled in a catch (...) block: the
// Unwind's code, or 1 for an allocation failure (after setting the message as
// out_of_memory does).  Any other exception is passed on.
int unwind_code_of(std::exception_ptr e);

}  // namespace wenx
