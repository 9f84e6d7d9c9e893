// The init-file reader, its if/else/endif, the record of failed lines, and
// the source command.
#include "command/init_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "command/auto_execute.h"
#include "command/command_loop.h"
#include "command/command_name.h"
#include "command/command_procs.h"
#include "command/file_prompt.h"
#include "command/key_reader.h"
#include "command/prompt.h"
#include "command/startup.h"
#include "display/message.h"
#include "edit/char_class.h"
#include "edit/insert.h"
#include "files/buffer_files.h"
#include "files/file_io.h"
#include "files/paths.h"
#include "platform/process.h"
#include "search/search.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"

namespace wenx {

int init_file_depth = 0;
const char* const default_init_file = "wenx.rc";
const char* const init_errors_buffer_name = "RC errors";

namespace {

// The line reader's limit: at most 511 characters of a line are read.
constexpr int init_line_limit = init_line_longest + 1;
// Room for the longest line, the line feed appended to it and the NUL.
constexpr int init_line_size = init_line_limit + 2;

// The words of a condition, and the null that ends them.
constexpr int condition_word_limit = 11;
constexpr int condition_size = 128;

enum class IfState { outside, running, skipping };

// A line begins with the keyword, compared without regard to case.
bool begins_with(const char* line, const char* keyword) {
    return casefold_ncompare(line, keyword, static_cast<int>(std::strlen(keyword))) == 0;
}

// The longest record, its final line feed included, as far as the line's
// text can be cut to keep it so.
constexpr std::size_t record_limit = format_static_size - 1;

// What a line of the buffer holds: the name of a file may not push a record
// past it.
constexpr std::size_t longest_record_line = line_buffer_size - 2;

// Room left of a limit once `used` characters are taken.
std::size_t room_within(std::size_t limit, std::size_t used) {
    return used < limit ? limit - used : 0;
}

// The record of a failed line in "RC errors": the file, the line number, the
// line (with its line feed when it was run) and the message.  The line's
// text is cut to keep the record within record_limit; the message, which
// says what went wrong, is never cut, nor the number.  Only a file name too
// long for a line of the buffer is cut.
void record_init_error(const char* name, int number, const char* line) {
    // Making "RC errors" runs its auto-execute entries, which may kill the
    // buffer to come back to.
    HeldBuffer remembered(current_buffer);
    std::string_view text = line;
    bool was_run = !text.empty() && text.back() == '\n';
    if (was_run) text.remove_suffix(1);
    std::string where = display_file_name(name, 1);
    std::string number_text = ":" + std::to_string(number) + ":";
    std::string tail = std::string(was_run ? "\n" : "") + "\t" + message_buffer + "\n";
    std::size_t fixed = number_text.size() + tail.size();
    where.resize(std::min(where.size(), room_within(longest_record_line, fixed)));
    std::string record = where + number_text;
    record.append(text.substr(0, room_within(record_limit, where.size() + fixed)));
    record += tail;
    switch_to_buffer(find_or_create_buffer(nullptr, init_errors_buffer_name));
    try {
        insert_string(record.c_str(), 0);
    } catch (...) {
        mark_unmodified();
        switch_back(remembered);
        throw;
    }
    mark_unmodified();
    switch_back(remembered);
}

// Handles one line of a file: a comment, a line of the if syntax, or a
// command line.  line has room for the line feed appended to it.
void handle_line(char* line, IfState& state) {
    if (line[0] == '#') return;
    if (begins_with(line, "if")) {
        if (state != IfState::outside) complain("[Cannot have nested if's]");
        if (!looking_at("if[ \t]*\\(.*\\)$", line, 0)) complain("[If syntax error]");
        char condition[condition_size];
        copy_group(1, condition, condition_size);
        state = run_if_condition(condition) ? IfState::running : IfState::skipping;
        return;
    }
    if (begins_with(line, "else")) {
        if (state == IfState::outside) complain("[Unexpected `else']");
        state = state == IfState::running ? IfState::skipping : IfState::running;
        return;
    }
    if (begins_with(line, "endif")) {
        if (state == IfState::outside) complain("[Unexpected `endif']");
        state = IfState::outside;
        return;
    }
    if (state == IfState::skipping) return;
    std::strcat(line, "\n");
    const char* text = line;
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '\n') return;
    input_string = text;
    // As if typed after ESC X: the line is the next command, so what the
    // line before left (a numeric argument, a pending argument command)
    // reaches this command as it would at the keyboard, never the keys of
    // its questions.
    begin_next_command();
    this_command = command_plain;
    cmd_execute_named_command();
}

}  // namespace

int read_init_file(const char* name) {
    unsigned char stream_buffer[init_line_limit];
    Stream* stream = open_file(name, stream_buffer, file_mode_read, 0, 1);
    if (!stream) return 0;
    // The files being read survive the clean-up after a failed line, which
    // closes whatever the line left open.
    stream->flags |= stream_flag_keep_open;
    ++init_file_depth;
    IfState state = IfState::outside;
    {
        ScopeExit done([stream] {
            stream_close(stream);
            input_string = nullptr;
            prompt_column = 0;
            --init_file_depth;
        });
        char line[init_line_size];
        for (int number = 1;; ++number) {
            int status = stream_read_line(stream, line, init_line_limit);
            // The reader stops short of the end of the file only for a line
            // that does not fit: its beginning is not run.
            bool too_long = status < 0 && !(stream->flags & (stream_flag_eof | stream_flag_error));
            try {
                // Recorded in the words the line reader uses for a file.
                if (too_long) complain(" [Line too long]");
                DeferredAutoExecuteFailure deferred;
                handle_line(line, state);
                deferred.raise_kept();
            } catch (...) {
                int code = unwind_code_of(std::current_exception());
                if (code == unwind_leave) throw;
                input_string = nullptr;
                close_all_streams();
                record_init_error(name, number, line);
                prompt_column = 0;
            }
            if (status < 0) break;
        }
    }
    if (state != IfState::outside) complain("[Missing endif]");
    return 1;
}

int run_if_condition(const char* command) {
    char words[condition_size];
    copy_string_n(words, command, condition_size - 1);
    char* argv[condition_word_limit + 1];
    int count = 0;
    for (char* p = words;;) {
        if (count == condition_word_limit) complain("[Too many words in if condition]");
        argv[count++] = p;
        char* blank = std::strchr(p, ' ');
        if (!blank) break;
        *blank = '\0';
        p = blank + 1;
    }
    argv[count] = nullptr;
    int status = argv[0][0] ? platform::dos_spawn_wait(argv[0], argv, true) : -1;
    if (status < 0) complain("[Spawn failed: if]");
    return status == 0 ? 1 : 0;
}

void cmd_source() {
    char default_name[path_storage_size];
    // A value that does not fit offers the usual name instead.
    if (!take_environment("WENXRC", default_name, sizeof default_name))
        copy_string_n(default_name, default_init_file, static_cast<int>(sizeof default_name) - 1);
    char name[path_storage_size];
    ask_file_name(nullptr, default_name, name);
    if (!read_init_file(name)) complain("%s", couldnt_message("read", name));
}

}  // namespace wenx
