// Macro files under random input, and their round trip.  The input is a
// macro file (an init file of define-macro lines, run by `source`) and, after
// the first "\n\x01\n", the keys of one more macro, "fuzz-body", stored as
// they are.  As in the init-file target, six stream slots are left free.
// Whatever the input, nothing may crash or read the keyboard and
// the store stays sound.
//
// Then write-macros-to-file writes every macro, they are all deleted, and the
// file is read back.  The round trip covers the macros whose written form
// reads back: a name of printable characters without blanks, a body of at
// least one key whose line fits the init-file reader (511 characters), and,
// in wenx-fw and wenx-dos, no key from 128 to 159 nor 255 (written in the '^'
// form of a character that is no letter there).  Each such macro must come
// back with the same keys.  Others may come back otherwise (a blank cuts a
// name, a long line is refused) or not at all.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "command/init_file.h"
#include "command/macros.h"
#include "fuzz/support/fuzz_session.h"
#include "store/build.h"
#include "store/memory.h"
#include "store/text.h"
#include "support/editor_session.h"

using namespace wenx;

namespace {

using Bodies = std::map<std::string, std::string>;

bool reads_back(const Macro* m) {
    std::string name = m->name;
    if (name.empty() || name == kbd_macro.name) return false;
    for (unsigned char c : name)
        if (c <= ' ' || c >= 127) return false;
    if (m->length < 1 || macro_line_length(m) > init_line_longest) return false;
    if constexpr (!pc_build) {
        for (int i = 0; i < m->length; ++i)
            if ((m->body[i] >= 128 && m->body[i] < 160) || m->body[i] == 255) return false;
    }
    return true;
}

Bodies named_macros() {
    Bodies bodies;
    for (const Macro* m = macro_list; m; m = m->next)
        if (m != &kbd_macro) bodies[m->name] = std::string(reinterpret_cast<const char*>(m->body), m->length);
    return bodies;
}

void add_raw_macro(const std::string& keys) {
    std::string body = keys.substr(0, macro_body_limit);
    if (body.empty() || find_macro("fuzz-body")) return;
    Macro* m = new (checked_alloc(sizeof(Macro))) Macro;
    m->name = copy_string("fuzz-body");
    m->body = static_cast<unsigned char*>(checked_alloc(body.size()));
    std::memcpy(m->body, body.data(), body.size());
    m->length = m->size = static_cast<int>(body.size());
    add_macro(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::reset_editor();
    fuzz::HeldStreams held(6);
    auto pieces = fuzz::split_input(data, size, "\n\x01\n", 2);
    fuzz::write_work_file("macros.rc", pieces[0]);
    fuzz::run_guarded(fuzz::Keyboard::forbidden, [] { read_init_file("macros.rc"); });
    if (pieces.size() > 1) add_raw_macro(pieces[1]);
    fuzz::check_store_sound();

    Bodies expected;
    for (const Macro* m = macro_list; m; m = m->next)
        if (m != &kbd_macro && reads_back(m))
            expected[m->name] = std::string(reinterpret_cast<const char*>(m->body), m->length);
    // A name with a blank comes back as its first word, over a macro of that
    // name written before it.
    for (const Macro* m = macro_list; m; m = m->next)
        if (m != &kbd_macro && !reads_back(m)) expected.erase(std::string(m->name).substr(0, std::strcspn(m->name, " ")));
    // The input may have bound the keys of the file's name to other commands.
    fuzz::restore_keymaps();
    fuzz::run_guarded(fuzz::Keyboard::forbidden,
                      [] { test::run_init_line("write-macros-to-file written.rc"); });
    while (kbd_macro.next) delete_macro_record(kbd_macro.next);
    fuzz::run_guarded(fuzz::Keyboard::forbidden, [] { read_init_file("written.rc"); });
    Bodies back = named_macros();
    for (const auto& [name, body] : expected) {
        auto found = back.find(name);
        fuzz::check(found != back.end(), "a macro written is not read back");
        fuzz::check(found->second == body, "a macro is read back with other keys");
    }
    fuzz::check_store_sound();
    return 0;
}
