// Termcap strings sent through tputs, which expands their padding.
//
// tputs hands each byte to a C callback.  The callback only stores into room
// reserved before tputs is called (it never allocates and never reaches the
// editor), and the bytes go into the terminal stream after tputs has
// returned, so no exception can ever cross it.
#include <termcap.h>

#include <cstring>
#include <string>

#include "store/stream.h"
#include "terminal/console.h"

namespace wenx {

namespace {

std::string* padded_output = nullptr;

int collect_padded(int c) {
    // Room for the string itself is always there; only padding characters
    // beyond the generous allowance could be dropped.
    if (padded_output && padded_output->size() < padded_output->capacity())
        padded_output->push_back(static_cast<char>(c));
    return c;
}

}  // namespace

void console_put_padded(const char* capability, int lines) {
    if (!capability) return;
    std::string bytes;
    bytes.reserve(std::strlen(capability) + 1024);
    padded_output = &bytes;
    tputs(capability, lines, collect_padded);
    padded_output = nullptr;
    for (char c : bytes) terminal_put_char(static_cast<unsigned char>(c));
}

}  // namespace wenx
