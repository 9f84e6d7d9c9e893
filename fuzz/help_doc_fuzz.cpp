// The documentation file of help under random input.  An input is a flags
// byte and the documentation file; the flags choose describe-command or
// describe-variable and the name asked about (a command bound to keys, one
// bound to none, a variable), typed at the keyboard as a user types them and
// followed by blanks for every "--More--" of the typeout.  Whatever the
// file, nothing may crash and the store stays sound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "command/startup.h"
#include "fuzz/support/fuzz_session.h"
#include "store/text.h"
#include "support/editor_session.h"

using namespace wenx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FlaggedInput input = fuzz::start_flagged_input(data, size);
    if (input.empty) return 0;
    int flags = input.flags;
    fuzz::write_work_file("cmds.doc", input.text);
    copy_string_n(command_doc_file, "cmds.doc", path_storage_size - 1);
    static const char* const asked[] = {
        "describe-command\rforward-word\r",  "describe-command\rdate\r",
        "describe-command\rexit-wenx\r",     "describe-variable\rright-margin\r",
        "describe-variable\rmode-line\r",    "describe-command\rset-mark\r",
        "describe-variable\rerror-format-string\r", "describe-command\rapropos\r",
    };
    std::string keys = std::string("\x1bX") + asked[flags % 8] + std::string(40, ' ');
    fuzz::run_guarded(fuzz::Keyboard::scripted, [&] { test::run_editor(keys); });
    fuzz::check_store_sound();
    return 0;
}
