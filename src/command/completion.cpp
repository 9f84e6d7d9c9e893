// Name completion over a caller's list, on the working line of a prompt.
#include "command/completion.h"

#include <cstring>

#include "command/init_file.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/typeout.h"
#include "edit/char_class.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/point.h"
#include "store/text.h"

namespace wenx {

// Runs a prompt whose terminator keys pick one name from a caller's list. complete_name puts the
// list and flags in these globals and hands complete_name_key to ask_with_callback. The callback
// works on line_buffer directly and returns 0 to end the prompt or 1 to go on. A key that ends it
// must store completion_result first, because complete_name returns that global.
const char* const* completion_names = nullptr;
int completion_flags = 0;
int completion_result = 0;

namespace {

// The typed text becomes text (already cut to fit) with point at its end.
void replace_typed_text(const char* text, int length) {
    copy_string_n(line_buffer, text, length);
    current_buffer->char_index = length;
    current_buffer->line->address |= line_changed_bit;
    mark_modified();
}

void fold_typed_text() {
    bool changed = false;
    for (char* p = line_buffer; *p; ++p)
        if (downcase_char_at(p)) changed = true;
    // Folding keeps the length, so point needs no move, and a text already in lower case is not
    // marked modified.
    if (changed) mark_modified();
}

// With next-line and next-page in the list, ne grows to next- and nexx, which neither begins with,
// is cut back to nex.
int complete_prefix(int key) {
    const char* text = line_buffer;
    int length = static_cast<int>(std::strlen(text));
    int longest_shared = 0;
    int candidates = 0;
    int last = -1;
    int completion_length = 0;
    for (int i = 0; completion_names[i]; ++i) {
        const char* name = completion_names[i];
        int shared = common_prefix_length(name, text);
        if (shared > longest_shared) longest_shared = shared;
        if (shared < length) continue;
        // Every name that begins with the text is a candidate; the completion
        // is what all of them share, so it only ever shrinks.
        int reach = candidates == 0 ? static_cast<int>(std::strlen(name))
                                    : common_prefix_length(name, completion_names[last]);
        // Comparing with the previous candidate is enough: the smallest of these neighbour lengths
        // is what all the candidates share.
        if (candidates == 0 || reach < completion_length) completion_length = reach;
        ++candidates;
        last = i;
        // An equal name ends the scan, so names after it are not counted: with foo listed before
        // foo-bar, typing foo and Space accepts foo.
        if (std::strcmp(name, text) == 0) break;
    }
    if (candidates == 0) {
        request_bell();
        if (init_file_depth) complain("[\"%s\" unknown]", text);
        // text is line_buffer itself, so this shortens the line in place.
        if (longest_shared < length) replace_typed_text(text, longest_shared);
        return 1;
    }
    // Tab never accepts, even with a single candidate; it fills in the name and leaves the
    // accepting to Return.
    if (key == ' ' && candidates == 1) {
        completion_result = last;
        return 0;
    }
    replace_typed_text(completion_names[last], completion_length);
    if (completion_length == length) request_bell();
    return 1;
}

int accept_answer() {
    int r = match_name(completion_names, line_buffer);
    // An empty answer ends the prompt whatever the flags are, so callers must be ready for
    // completion_empty.
    if (r >= 0 || r == completion_empty || (completion_flags & completion_accept_any)) {
        completion_result = r;
        return 0;
    }
    if (init_file_depth) complain("[\"%s\" unknown]", line_buffer);
    request_bell();
    return 1;
}

void list_matches() {
    if (init_file_depth) complain();
    char text[line_buffer_size];
    copy_string_n(text, line_buffer, line_buffer_size - 1);
    std::size_t length = std::strlen(text);
    typeout_start("Completion", 1);
    for (int i = 0; completion_names[i]; ++i) {
        if (std::strncmp(completion_names[i], text, length) != 0) continue;
        typeout("%s", completion_names[i]);
        if (typeout_stopped) break;
    }
    typeout_stop();
}

}  // namespace

int match_name(const char* const* names, const char* text) {
    if (!*text) return completion_empty;
    std::size_t length = std::strlen(text);
    int count = 0;
    int only = -1;
    int exact = -1;
    for (int i = 0; names[i]; ++i) {
        if (std::strncmp(names[i], text, length) != 0) continue;
        ++count;
        only = i;
        // Remembered apart from the count, so that foo still selects foo when foo-bar also begins
        // with it, while fo is ambiguous.
        if (names[i][length] == '\0') exact = i;
    }
    if (count == 0) return completion_no_match;
    if (count == 1) return only;
    return exact >= 0 ? exact : completion_ambiguous;
}

int complete_name_key(int key) {
    if (completion_flags & completion_fold_lower) fold_typed_text();
    switch (key) {
        case -1: completion_result = completion_no_input; return 0;
        case ' ':
        case '\t': return complete_prefix(key);
        case '\r':
        case '\n': return accept_answer();
        case '?': list_matches(); return 1;
        default: return 1;
    }
}

int complete_name(const char* const* names, const char* prompt_format, int flags) {
    SaveRestore<const char* const*> saved_names(completion_names, names);
    SaveRestore<int> saved_flags(completion_flags, flags);
    // Stays the answer if the prompt ends without the callback storing another.
    completion_result = completion_empty;
    ask_with_callback("\r\n \t?", complete_name_key, "", prompt_format);
    return completion_result;
}

}  // namespace wenx
