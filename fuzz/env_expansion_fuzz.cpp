// $NAME expansion under random input.  An input is a flags byte, a value for
// the variable FZ up to the first NUL, and a text: as the line of a buffer
// (the point at the index the flags choose) it is expanded directly, and as
// the answer of a prompt with expand-environment-variables on.  Beside FZ the
// environment holds A ("alpha"), DOLLAR ("$A", never expanded again), EMPTY
// (""), LONG (300 characters) and, from flag 1 on, HUGE (600 characters, more
// than a line holds).  Whatever the input, nothing may crash or read the
// keyboard, the store stays sound, and an expansion that ends normally gives
// the text with each defined $NAME replaced by its value, once, left to
// right.  (A value with a line feed breaks the line where it is inserted, as
// every inserted line feed does; the text is then compared no further.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command/prompt.h"
#include "edit/char_class.h"
#include "fuzz/support/fuzz_session.h"
#include "store/buffer.h"
#include "store/point.h"
#include "support/editor_session.h"

using namespace wenx;

namespace {

std::string expanded(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '$') {
            out += text[i++];
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && syntax_word_char(text[end])) ++end;
        std::string name = text.substr(i + 1, end - i - 1);
        const char* value = name.empty() || name.size() >= 128 ? nullptr : std::getenv(name.c_str());
        if (value) {
            out += value;
        } else {
            out += text.substr(i, end - i);
        }
        i = end;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FlaggedInput input = fuzz::start_flagged_input(data, size);
    if (input.empty) return 0;
    int flags = input.flags;
    fuzz::TwoTexts texts = fuzz::split_at_nul(input.text);
    std::string value = texts.first;
    std::string text = texts.second;
    ::setenv("FZ", value.c_str(), 1);
    ::setenv("A", "alpha", 1);
    ::setenv("DOLLAR", "$A", 1);
    ::setenv("EMPTY", "", 1);
    ::setenv("LONG", std::string(300, 'L').c_str(), 1);
    if (flags & 1)
        ::setenv("HUGE", std::string(600, 'H').c_str(), 1);
    else
        ::unsetenv("HUGE");

    std::string line = fuzz::text_lines(text, 1)[0];
    Buffer* b = fuzz::show_lines("text", {line, "next"});
    set_point(b->first_line, std::min<int>(flags >> 1, static_cast<int>(line.size())));
    int code = fuzz::run_guarded(fuzz::Keyboard::forbidden, [] { expand_env_vars(); });
    fuzz::check_store_sound();
    std::string want = expanded(line);
    if (code == 0 && want.size() < line_buffer_size && value.find('\n') == std::string::npos)
        fuzz::check(line_buffer == want, "the expansion is not the text with its values");

    expand_environment_variables = 1;
    std::string answer = line.substr(0, line.find_first_of("\r\n"));
    fuzz::run_guarded(fuzz::Keyboard::forbidden, [&] { test::run_init_line("set tag-file " + answer); });
    expand_environment_variables = 0;
    fuzz::check_store_sound();
    return 0;
}
