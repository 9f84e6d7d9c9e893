// Tag files under random input, through both phases of the lookup.  An input
// is a flags byte, the tag up to the first NUL, and the tag file "tags";
// flag 1 puts 50 lines of a tag "!pad" before the file, so that even a short
// input is looked up by the binary search first, and flag 2 turns
// case-ignore-search on.  The work directory holds "defs.c" for the tag
// lines to name.  The tag is looked up alone, then found by find-tag's body
// (the file visited and the pattern searched for).  Whatever the input,
// nothing may crash, the results stay within their buffers, a lookup that
// fails leaves the point where it was, and the store stays sound.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/paths.h"
#include "fuzz/support/fuzz_session.h"
#include "search/regex_compile.h"
#include "search/search.h"
#include "search/tags.h"
#include "store/buffer.h"
#include "store/line.h"

using namespace wenx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FlaggedInput input = fuzz::start_flagged_input(data, size);
    if (input.empty) return 0;
    int flags = input.flags;
    fuzz::TwoTexts texts = fuzz::split_at_nul(input.text);
    std::string tag = texts.first;
    std::string file = texts.second;
    if (flags & 1) {
        std::string pad;
        for (int i = 0; i < 50; ++i) pad += "!pad\tdefs.c\t/^pad$/\n";
        file = pad + file;
    }
    case_ignore_search = flags & 2 ? 1 : 0;
    fuzz::write_work_file("tags", file);
    fuzz::write_work_file("defs.c", "int x;\nint main()\n{\n}\nstatic void f(void) {}\n");

    char pattern[tag_pattern_size + 8];
    char found_file[path_storage_size + 8];
    std::memset(pattern, 'x', sizeof pattern);
    std::memset(found_file, 'x', sizeof found_file);
    int found = 0;
    fuzz::run_guarded(fuzz::Keyboard::forbidden,
                      [&] { found = lookup_tag(pattern, found_file, tag.c_str(), "tags"); });
    if (found) {
        fuzz::check(std::memchr(pattern, '\0', tag_pattern_size) != nullptr, "the pattern overruns");
        fuzz::check(std::memchr(found_file, '\0', path_storage_size) != nullptr, "the file name overruns");
    }

    Buffer* before = current_buffer;
    Line* line = before->line;
    int index = before->char_index;
    fuzz::run_guarded(fuzz::Keyboard::forbidden, [&] { find_tag(tag.c_str(), 1); });
    if (!found) {
        fuzz::check(current_buffer == before && before->line == line && before->char_index == index,
                    "a failed lookup moved the point");
    }
    case_ignore_search = 0;
    fuzz::check_store_sound();
    return 0;
}
