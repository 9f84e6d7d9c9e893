// Tags.  See tags.h for the invariants kept here.
#include "search/tags.h"

#include <cstdint>
#include <cstring>

#include "command/command_procs.h"
#include "command/file_prompt.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "display/format.h"
#include "display/message.h"
#include "display/window.h"
#include "edit/char_class.h"
#include "files/buffer_files.h"
#include "files/file_io.h"
#include "files/paths.h"
#include "platform/files.h"
#include "search/search.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/marks.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"

namespace wenx {

char tag_file[path_storage_size] = "tags";

namespace {

// The characters of a tag-file line that are read; the rest is left unread.
constexpr int tag_line_size = 512;
// Below this many bytes between the bounds the binary search gives way to
// the scan (and a file this small is only scanned).
constexpr std::int64_t scan_span = 512;
// The line pattern: the tag, the rest of its field, the file name (group 1)
// and the search pattern between its delimiters (group 2).
constexpr const char* line_pattern_format = "^%s[^\t]*\t*\\([^\t]*\\)\t*[?/]\\([^?/]*\\)[?/]";
constexpr int line_pattern_size = tag_size + 48;

enum class TagLine {
    whole,     // ended by LF or CR LF
    last,      // the last line, without a line end
    end,       // the end of the file: nothing read
    too_long,  // more than 511 characters: the first 511 read, the rest left
};

// Reads one line with the line-end rules of edited files (LF or CR LF; a lone
// CR is text).  Unlike the stream's line reader it adds nothing to the
// message line: a probe of the binary search may read any line.
TagLine read_tag_line(Stream* stream, char* out) {
    int n = 0;
    int c = stream_getc(stream);
    for (;;) {
        if (c < 0) {
            out[n] = '\0';
            return n ? TagLine::last : TagLine::end;
        }
        if (c == '\n') break;
        int next = -2;
        if (c == '\r') {
            next = stream_getc(stream);
            if (next == '\n') break;
        }
        if (n == tag_line_size - 1) {
            out[n] = '\0';
            return TagLine::too_long;
        }
        out[n++] = static_cast<char>(c);
        c = next == -2 ? stream_getc(stream) : next;
    }
    out[n] = '\0';
    return TagLine::whole;
}

// Splits a candidate line into the pattern and the file name.
void take_candidate(const char* line_pattern, const char* line, char* pattern_out, char* file_out) {
    if (!looking_at(line_pattern, line, 0)) complain("I thought I saw it!");
    copy_group(2, pattern_out, tag_pattern_size);
    copy_group(1, file_out, static_cast<int>(path_storage_size));
}

void check_tag_length(const char* tag) {
    if (std::strlen(tag) >= static_cast<std::size_t>(tag_size)) complain("[Tag too long]");
}

}  // namespace

int lookup_tag(char* pattern_out, char* file_out, const char* tag, const char* tag_file_name) {
    check_tag_length(tag);
    char line_pattern[line_pattern_size];
    format_into(line_pattern, line_pattern_format, tag);
    const int n = static_cast<int>(std::strlen(tag));

    Stream* stream = open_file(tag_file_name, file_io_buffer, file_mode_read, 0, 1);
    if (!stream) return 0;
    ScopeExit closed([stream] { close_file(stream); });

    char line[tag_line_size];
    platform::FileStatus status;
    std::int64_t size = -1;
    if (platform::dos_fstat(stream->handle, &status) == 0) size = status.size;
    // Offsets are 32 bits; what lies beyond is reached by the scan.
    if (size > INT32_MAX) size = INT32_MAX;

    // The scan starts after the line holding scan_start (at the file's start
    // when it is 0), or right here when the binary search left the stream at
    // the start of a line.
    std::int64_t scan_start = 0;
    bool scan_from_here = false;
    if (size >= scan_span) {
        std::int64_t low = 0;
        std::int64_t high = size;
        for (;;) {
            if (high - low < scan_span) {
                scan_start = low;
                break;
            }
            std::int64_t middle = (low + high) / 2;
            stream_seek(stream, static_cast<std::int32_t>(middle));
            stream_skip_line(stream);
            TagLine read = read_tag_line(stream, line);
            if (read == TagLine::too_long) {
                stream_skip_line(stream);
                scan_from_here = true;
                break;
            }
            if (read != TagLine::whole) {
                // The probe fell in the last line: whatever is sought starts
                // at or before the middle.
                high = middle;
                continue;
            }
            int p = common_prefix_length(line, tag);
            if (p == n && (line[p] == ' ' || line[p] == '\t')) {
                take_candidate(line_pattern, line, pattern_out, file_out);
                return 1;
            }
            int a = static_cast<unsigned char>(line[p]);
            int b = static_cast<unsigned char>(tag[p]);
            // A line of the tag alone sorts before the tag's own lines.
            if (a <= b)
                low = middle;
            else
                high = middle;
        }
    }

    if (!scan_from_here) {
        stream_seek(stream, static_cast<std::int32_t>(scan_start));
        if (scan_start != 0) stream_skip_line(stream);
    }
    for (;;) {
        TagLine read = read_tag_line(stream, line);
        if (read == TagLine::end || read == TagLine::too_long) break;
        if (static_cast<unsigned char>(line[0]) > static_cast<unsigned char>(tag[0])) break;
        // As unsigned bytes; a line that ends first compares lower.
        int order = std::strncmp(line, tag, static_cast<std::size_t>(n));
        if (order > 0) break;
        if (order == 0) {
            take_candidate(line_pattern, line, pattern_out, file_out);
            return 1;
        }
        if (read == TagLine::last) break;
    }
    message("Can't find tag \"%s\".", tag);
    return 0;
}

void find_tag(const char* tag, int use_default) {
    check_tag_length(tag);
    char wanted[tag_size];
    copy_string_n(wanted, tag, tag_size - 1);

    char asked[path_storage_size];
    const char* tags = tag_file;
    if (!use_default) {
        char shown[prompt_text_size];
        format_into(shown, "With tag file (%s default): ", tag_file);
        char quoted[2 * prompt_text_size];
        ask_file_name(quote_percent(shown, quoted, sizeof quoted), tag_file, asked);
        tags = asked;
    }

    char pattern[tag_pattern_size];
    char file[path_storage_size];
    if (!lookup_tag(pattern, file, wanted, tags)) return;

    push_mark_at_point();
    Buffer* b = find_file_buffer(current_window, file, 0);
    if (b != current_buffer) set_previous_buffer(current_buffer);
    switch_to_buffer(b);

    Position* found = search(pattern, -1, 0);
    if (!found) found = search(pattern, 1, 0);
    if (!found) {
        message("Well, I found the file, but the tag is missing.");
        return;
    }
    set_point(found->line, found->char_index);
}

void cmd_find_tag() {
    const char* answer = ask(nullptr, ": %f ");
    check_tag_length(answer);
    char tag[tag_size];
    copy_string_n(tag, answer, tag_size - 1);
    find_tag(tag, is_an_arg() ? 0 : 1);
}

void cmd_find_tag_at_point() {
    const char* text = line_buffer;
    int start = current_buffer->char_index;
    if (!is_word_char(static_cast<unsigned char>(text[start]))) complain("Not a tag!");
    int end = start;
    while (start > 0 && is_word_char(static_cast<unsigned char>(text[start - 1]))) --start;
    while (text[end] && is_word_char(static_cast<unsigned char>(text[end]))) ++end;
    if (end - start >= tag_size) complain("[Tag too long]");
    char tag[tag_size];
    copy_string_n(tag, text + start, end - start);
    find_tag(tag, is_an_arg() ? 0 : 1);
}

}  // namespace wenx
