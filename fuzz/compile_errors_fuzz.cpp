// Compiler output under random input, through parse-errors and the walk over
// the list it builds.  An input is a flags byte, then (unless flag 1 keeps the
// default pattern) an error-format-string up to the first NUL, then the
// compiler's output, one buffer line per line.  The work directory holds
// foo.c and bar.c, ten lines each, for the messages to name.  After
// parse-errors, next-error and previous-error step through the list with the
// numeric arguments the other flag bits choose, 0 and negative ones included.
// Whatever the input, nothing may crash, hang or read the keyboard, and the
// store stays sound: every entry on lines of its buffers or without them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "command/command_procs.h"
#include "command/numeric_arg.h"
#include "files/compile_errors.h"
#include "fuzz/support/fuzz_session.h"
#include "store/buffer.h"
#include "store/text.h"

using namespace wenx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FlaggedInput input = fuzz::start_flagged_input(data, size);
    if (input.empty) return 0;
    int flags = input.flags;
    std::string rest = input.text;
    if (!(flags & 1)) {
        fuzz::TwoTexts texts = fuzz::split_at_nul(rest);
        copy_string_n(error_format_string, texts.first.c_str(), error_format_string_size - 1);
        rest = texts.second;
    }
    std::string ten;
    for (int i = 1; i <= 10; ++i) ten += "line " + std::to_string(i) + "\n";
    fuzz::write_work_file("foo.c", ten);
    fuzz::write_work_file("bar.c", ten);
    Buffer* errors = fuzz::show_lines("errors", fuzz::text_lines(rest, 200));
    errors->type = buffer_scratch;
    fuzz::run_guarded(fuzz::Keyboard::forbidden, [] { cmd_parse_errors(); });
    fuzz::check_store_sound();
    static const int args[] = {1, 2, 0, -1, 100, 1, 3, -5};
    for (int step = 0; step < 4; ++step) {
        int arg = args[((flags >> 1) + step) % 8];
        fuzz::run_guarded(fuzz::Keyboard::forbidden, [&] {
            set_arg_value(arg);
            if ((flags >> (4 + step)) & 1)
                cmd_previous_error();
            else
                cmd_next_error();
        });
        clear_arg();
        fuzz::check_store_sound();
    }
    return 0;
}
