// The key notation of the binding commands under random input: one init-file
// line of bind-to-key, bind-macro-to-key (to a macro the target defines),
// unbind-key or describe-key, the first input byte choosing which, the rest
// of the input (up to its first line end) the key sequence.  Whatever the
// notation, nothing may crash or read the keyboard, every keymap slot holds
// nothing, a command of the table or a macro of the list, and a binding that
// fails leaves every keymap as it was.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "command/command_table.h"
#include "command/macros.h"
#include "fuzz/support/fuzz_session.h"
#include "support/editor_session.h"

using namespace wenx;

namespace {

bool is_known_record(const Record* r) {
    static const std::set<const Record*> commands = [] {
        std::set<const Record*> all;
        for (const CommandEntry* c = command_table; c->name; ++c) all.insert(c);
        return all;
    }();
    if (!r || commands.count(r)) return true;
    for (const Macro* m = macro_list; m; m = m->next)
        if (r == m) return true;
    return false;
}

struct Keymaps {
    Keymap main = main_keymap, p1 = prefix1_keymap, p2 = prefix2_keymap, p3 = prefix3_keymap;
    bool operator==(const Keymaps&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::reset_editor();
    if (size == 0) return 0;
    std::string keys(reinterpret_cast<const char*>(data + 1), size - 1);
    keys = keys.substr(0, keys.find_first_of("\n"));
    static const char* const commands[] = {"bind-to-key forward-word ", "bind-macro-to-key m ",
                                           "unbind-key ", "describe-key "};
    const char* command = commands[data[0] % 4];
    fuzz::check(test::run_init_line("define-macro m abc") == 0, "the macro is not defined");
    Keymaps before;
    int line_code = 0;
    fuzz::run_guarded(fuzz::Keyboard::forbidden,
                      [&] { line_code = test::run_init_line(command + keys); });
    Keymaps after;
    if (line_code != 0 && data[0] % 4 < 2) fuzz::check(after == before, "a failed binding changed a keymap");
    for (const Keymap* map : {&main_keymap, &prefix1_keymap, &prefix2_keymap, &prefix3_keymap})
        for (const Record* slot : *map) fuzz::check(is_known_record(slot), "a keymap slot holds a stray record");
    fuzz::check_store_sound();
    return 0;
}
