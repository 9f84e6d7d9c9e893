// Init files under random input: the input is an init file ("wenx.rc") and,
// after the first "\n\x01\n", a second one ("inc.rc") for its `source` lines
// to reach.  Lines may run any command, if/else/endif on the fixture programs
// true and false, nest files and source themselves (with six stream slots
// free, so that a file that sources itself twice ends after a few levels).  Whatever the input,
// nothing may crash or read the keyboard, the store stays sound, and the
// reader puts back what it promises to: the init-file depth, the input
// string and the prompt column.
#include <cstddef>
#include <cstdint>

#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/prompt.h"
#include "fuzz/support/fuzz_session.h"

using namespace wenx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::reset_editor();
    fuzz::HeldStreams held(6);
    auto files = fuzz::split_input(data, size, "\n\x01\n", 2);
    fuzz::write_work_file("wenx.rc", files[0]);
    if (files.size() > 1) fuzz::write_work_file("inc.rc", files[1]);
    fuzz::run_guarded(fuzz::Keyboard::forbidden, [] { read_init_file("wenx.rc"); });
    fuzz::check(init_file_depth == 0, "the init-file depth is not put back");
    fuzz::check(input_string == nullptr, "an input string is left behind");
    fuzz::check(prompt_column == 0, "the prompt column is not put back");
    fuzz::check_store_sound();
    return 0;
}
