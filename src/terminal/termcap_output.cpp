// Termcap strings sent through tputs.  tputs hands each byte to a C callback;
// the callback only collects, and the bytes go into the terminal stream after
// tputs has returned, so no unwinding can ever cross it.
#include <termcap.h>

#include <string>

#include "store/stream.h"
#include "terminal/console.h"

namespace wenx {

namespace {

std::string* padded_output = nullptr;

int collect_padded(int c) {
    if (padded_output) padded_output->push_back(static_cast<char>(c));
    return c;
}

}  // namespace

void console_put_padded(const char* capability, int lines) {
    if (!capability) return;
    std::string bytes;
    padded_output = &bytes;
    tputs(capability, lines, collect_padded);
    padded_output = nullptr;
    for (char c : bytes) terminal_put_char(static_cast<unsigned char>(c));
}

}  // namespace wenx
