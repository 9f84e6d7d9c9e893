// The mode-line and comment-format templates under random input.  An input
// is a flags byte, the mode-line template up to the first NUL, the comment
// format up to the second, and the text of a buffer (the point on the line
// and at the index the flags choose).  The mode line of the window showing
// that buffer is built and the screen redisplayed; then the comment format is
// parsed and fill-comment runs with it.  Whatever the input, nothing may
// crash, the mode line's text stays within its 255 characters, a format that
// is refused leaves the parts of the last good one, and the store stays
// sound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "display/mode_line.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/comment_fill.h"
#include "fuzz/support/fuzz_session.h"
#include "store/buffer.h"
#include "store/point.h"
#include "store/text.h"

using namespace wenx;

namespace {

struct Parts {
    std::string opening, header, trailer, closing, opening_text, closing_text;
    int newlines;
    Parts()
        : opening(comment_opening), header(comment_header), trailer(comment_trailer),
          closing(comment_closing), opening_text(comment_opening_text),
          closing_text(comment_closing_text), newlines(comment_newlines) {}
    bool operator==(const Parts&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::reset_editor();
    if (size == 0) return 0;
    int flags = data[0];
    auto pieces = fuzz::split_input(data + 1, size - 1, std::string(1, '\0'), 3);
    pieces.resize(3);
    copy_string_n(mode_line_template, pieces[0].c_str(), mode_line_template_size - 1);
    auto lines = fuzz::text_lines(pieces[2], 40);
    Buffer* b = fuzz::show_lines(flags & 1 ? "a-rather-long-buffer-name-for-the-mode-line" : "text", lines);
    b->major_mode = (flags >> 1) & 3;
    int line = (flags >> 3) % static_cast<int>(lines.size());
    Line* at = b->first_line;
    for (int i = 0; i < line; ++i) at = at->next;
    set_point(at, std::min<int>(flags >> 5, static_cast<int>(lines[line].size())));

    char text[256 + 16];
    std::memset(text, 'x', sizeof text);
    fuzz::run_guarded(fuzz::Keyboard::forbidden, [&] { build_mode_line(current_window, '-', text); });
    fuzz::check(std::memchr(text, '\0', 256) != nullptr, "the mode line overruns its 255 characters");
    mode_line_dirty = 1;
    fuzz::run_guarded(fuzz::Keyboard::forbidden, [] { redisplay(); });

    Parts before;
    std::string format = pieces[1];
    int code = fuzz::run_guarded(fuzz::Keyboard::forbidden, [&] { parse_comment_format(format.c_str()); });
    if (code != 0) fuzz::check(Parts() == before, "a refused comment format changed the parts");
    fuzz::run_guarded(fuzz::Keyboard::forbidden, [&] { fill_comment_with_format(format.c_str()); });
    fuzz::check_store_sound();
    mode_line_dirty = 1;
    fuzz::run_guarded(fuzz::Keyboard::forbidden, [] { redisplay(); });
    return 0;
}
