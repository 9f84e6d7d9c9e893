// Termcap strings sent through tputs, which expands their padding.
//
// tputs hands each byte to a C callback, and no exception may cross it: the
// callbacks catch whatever the editor's side raises and it is raised again
// once tputs has returned.  A string without a delay is collected into room
// reserved before tputs is called and goes into the terminal stream
// afterwards, so that it costs no more writes than any other output.  A
// string with a delay ("$<...>") is where tputs sleeps between its bytes on
// a terminal without pad characters (the visible bell's flash and its end):
// each byte goes to the terminal at once, so that the pause falls between
// the halves the user is to see.
#include <termcap.h>

#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "store/stream.h"
#include "terminal/console.h"
#include "terminal/terminal_caps.h"

namespace wenx {

namespace {

std::string* padded_output = nullptr;
std::exception_ptr padded_failure;

int collect_padded(int c) {
    // Room for the string itself is always there; only padding characters
    // beyond the generous allowance could be dropped.
    if (padded_output && padded_output->size() < padded_output->capacity())
        padded_output->push_back(static_cast<char>(c));
    return c;
}

int send_padded_now(int c) {
    if (padded_failure) return c;
    try {
        terminal_put_char(static_cast<unsigned char>(c));
        // Pad characters are the delay itself on a terminal that takes them
        // (they cannot occur in the string): they stay buffered, or a delay
        // of thousands of them would be as many writes.
        if (static_cast<unsigned char>(c) != static_cast<unsigned char>(PC)) {
            flush_terminal();
            console_flush_output();
        }
    } catch (...) {
        padded_failure = std::current_exception();
    }
    return c;
}

}  // namespace

void console_put_padded(const char* capability, int lines) {
    if (!capability) return;
    if (std::strstr(capability, "$<")) {
        padded_failure = nullptr;
        tputs(capability, lines, send_padded_now);
        if (std::exception_ptr failure = std::exchange(padded_failure, nullptr))
            std::rethrow_exception(failure);
        return;
    }
    std::string bytes;
    bytes.reserve(std::strlen(capability) + 1024);
    padded_output = &bytes;
    tputs(capability, lines, collect_padded);
    padded_output = nullptr;
    for (char c : bytes) terminal_put_char(static_cast<unsigned char>(c));
}

bool console_request_cursor_position() {
    if (!cap::sp) return false;
    put_pad(cap::sp, 1);
    return true;
}

void console_put_text(const char* text) { terminal_put_string(text); }

const char* console_key_name(int) { return nullptr; }

}  // namespace wenx
