// The command line under random input: the input's NUL-separated words
// (at most 16) follow the program name, and start-up's reading of them runs:
// files visited into windows, "+n" and "-n" line targets, "-w" and "-wN"
// window splits, "-t" tags, "-p" error files and "-d".  The work directory
// holds a.c, b.txt, a tag file "tags" naming a.c, and "errs", compiler
// messages about a.c.  Whatever the words, nothing may crash or read the
// keyboard, and the store stays sound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command/startup.h"
#include "fuzz/support/fuzz_session.h"

using namespace wenx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::reset_editor();
    fuzz::write_work_file("a.c", "int a;\nint main()\n{\n    return a;\n}\n");
    fuzz::write_work_file("b.txt", "one\ntwo\nthree\n");
    fuzz::write_work_file("tags", "a\ta.c\t/^int a;$/\nmain\ta.c\t?^int main?\n");
    fuzz::write_work_file("errs", "a.c:2: warning\na.c:4: error\n\"a.c\", line 5: x\n");
    std::vector<std::string> words = fuzz::split_input(data, size, std::string(1, '\0'), 16);
    if (size == 0) words.clear();
    std::vector<std::vector<char>> storage;
    storage.emplace_back(std::begin("wenx"), std::end("wenx"));
    for (const std::string& w : words) {
        storage.emplace_back(w.begin(), w.end());
        storage.back().push_back('\0');
    }
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    fuzz::run_guarded(fuzz::Keyboard::forbidden,
                      [&] { process_command_line(static_cast<int>(storage.size()), argv.data()); });
    fuzz::check_store_sound();
    return 0;
}
