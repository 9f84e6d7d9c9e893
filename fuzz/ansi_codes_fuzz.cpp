// ansi-codes under random input (wenx-fw and wenx-dos only).  ESC [ is bound
// to ansi-codes, as a terminal's init file binds it; then the input, cut at
// each NUL into at most 32 pieces, is typed as sequences ESC [ piece, on a
// screen that shows 30 lines of a file so that cursor-position reports land
// on text.  Sequences reach motion, paging, the mark, kill-region, the
// searches and replaces (whose questions the following keys answer),
// write-modified-files and exit-wenx, which ends the input.  Whatever the
// keys, nothing may crash and the store stays sound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/redisplay.h"
#include "fuzz/support/fuzz_session.h"
#include "store/buffer.h"
#include "support/editor_session.h"
#include "support/store_check.h"

using namespace wenx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::reset_editor();
    fuzz::check(test::run_init_line("bind-to-key ansi-codes ^[[") == 0, "ansi-codes is not bound");
    fuzz::write_work_file("shown.txt", "");
    Buffer* b = fuzz::show_lines("shown", test::numbered(30, "text line "));
    b->type = buffer_file;
    redisplay();
    std::string keys;
    for (const std::string& piece : fuzz::split_input(data, size, std::string(1, '\0'), 32))
        keys += "\x1b[" + piece;
    fuzz::run_guarded(fuzz::Keyboard::scripted, [&] { test::run_editor(keys); });
    fuzz::check_store_sound();
    return 0;
}
