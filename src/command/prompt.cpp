// Questions on the message line: the prompt reader with its own catcher, the
// *minibuf* buffer and its history, $NAME expansion, and the plain, callback
// and yes/no questions built on it.
#include "command/prompt.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "command/auto_execute.h"
#include "command/command_loop.h"
#include "command/executor.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/numeric_arg.h"
#include "command/record.h"
#include "display/message.h"
#include "display/typeout.h"
#include "display/window.h"
#include "edit/char_class.h"
#include "edit/insert.h"
#include "edit/kill_ring.h"
#include "files/buffer_files.h"
#include "files/dir_scan.h"
#include "platform/process.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/marks.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"
#include "terminal/screen.h"

namespace wenx {

int abort_char = 7;
int expand_environment_variables = 0;
int prompt_column = 0;
int prompt_active = 0;
char prompt_result[prompt_result_size];
Buffer* minibuf_buffer = nullptr;
Line* minibuf_history_line = nullptr;

namespace {

// The buffer that was current when the running prompt began; null when it is
// killed meanwhile.
Buffer* asking_buffer = nullptr;

constexpr const char* minibuf_name = "*minibuf*";
constexpr int key_next_history = 14;      // ^N
constexpr int key_previous_history = 16;  // ^P
constexpr int key_insert_default = 18;    // ^R

bool on_buffer_list(const Buffer* buffer) {
    for (const Buffer* b = buffer_list; b; b = b->next)
        if (b == buffer && !b->being_killed) return true;
    return false;
}


// The working line's text is the answer from now on: it is stored into the
// first line when point leaves it, and the first line is redrawn.
void answer_changed() {
    mark_modified();
    current_buffer->first_line->address |= line_changed_bit;
}

// ^N and ^P: the answer becomes a copy of a history line, never the answer
// line itself.
void walk_history(int key) {
    if (!minibuf_history_line) return;
    Buffer* mb = current_buffer;
    int n = arg_value();
    if (key == key_previous_history) n = -n;
    Line* line = next_line(minibuf_history_line, n);
    if (line == mb->first_line && line->next) line = line->next;
    minibuf_history_line = line;
    copy_line_text(line, line_buffer);
    answer_changed();
    current_buffer->char_index = static_cast<int>(std::strlen(line_buffer));
    this_command = command_plain;
}

// After each key: the prompt stays in *minibuf* and on its first line.  A
// move onto another *minibuf* line makes that line's text the answer.
void keep_to_answer_line() {
    Buffer* mb = get_minibuf_buffer();
    if (current_buffer != mb) switch_to_buffer(mb);
    if (mb->line != mb->first_line) {
        minibuf_history_line = mb->line;
        mb->line = mb->first_line;
        int length = static_cast<int>(std::strlen(line_buffer));
        if (mb->char_index > length) mb->char_index = length;
        answer_changed();
    }
}

// What the command loop's catcher repairs after a failed command, as far as
// a prompt that goes on needs it.  An error's reload of the point line spares
// the answer: the typed text stays for the user to mend.
void recover_in_prompt(int code) {
    if (code == unwind_error && current_buffer != minibuf_buffer) reload_point_line();
    close_all_streams();
    cancel_macros();
    in_typeout = 0;
    this_command = command_plain;
    last_command = command_plain;
}

enum class PromptEnd { answered, aborted, failed };

// The asking buffer's working line while a prompt runs, when the store is
// too full to take it: held here instead of stored, so that the prompt can
// switch to *minibuf* at all, and given back when the prompt returns to that
// buffer, so that the edits are still there for a save to write.
class HeldWorkingLine {
  public:
    void take() {
        if (!current_buffer || !line_buffer_changed) return;
        if (store_can_take(static_cast<int>(std::strlen(line_buffer)))) return;
        // The prompt runs commands, which may delete the line or kill the
        // buffer: the line is held, and let go of when it goes.
        line_.emplace(current_buffer, current_buffer->line, HeldPosition::OnLeave::drop);
        address_ = current_buffer->line->address & ~line_changed_bit;
        std::strcpy(text_, line_buffer);
        // Until the text comes back the line is its stored text, and the
        // point stays within it, for whatever switches to the buffer meanwhile.
        index_ = current_buffer->char_index;
        reload_point_line();
    }
    // back is the asking buffer, still alive, now current again.  The text
    // goes back only onto the same line with the same stored text: a line
    // changed meanwhile keeps its change.
    void give_back(Buffer* back) {
        if (!line_ || line_->buffer() != back || current_buffer != back) return;
        Line* line = line_->line();
        line_.reset();
        if (back->line != line || (line->address & ~line_changed_bit) != address_) return;
        std::strcpy(line_buffer, text_);
        line_buffer_changed = 1;
        int length = static_cast<int>(std::strlen(line_buffer));
        back->char_index = index_ < length ? index_ : length;
    }

  private:
    std::optional<HeldPosition> line_;
    std::uint32_t address_ = 0;
    int index_ = 0;
    char text_[line_buffer_size];
};

// Back from *minibuf* to a buffer on the list.  What the working line holds
// of *minibuf* (an answer, which the next prompt empties anyway, or a line
// of history) is dropped when the store is too full to take it, rather than
// keeping the editor in *minibuf*.
void return_from_minibuf(Buffer* back) {
    if (current_buffer == minibuf_buffer && line_buffer_changed &&
        !store_can_take(static_cast<int>(std::strlen(line_buffer))))
        reload_point_line();
    switch_to_buffer(back);
}

// Every way out of a prompt: back to the window and the buffer it started
// in (the current window's buffer when the asking buffer went meanwhile).
void leave_prompt(Buffer* asking, Window* window, HeldWorkingLine& held) {
    if (window != current_window && window_in_ring(window)) current_window = window;
    Buffer* back = asking;
    if (!on_buffer_list(back) && current_window) back = current_window->buffer;
    if (!on_buffer_list(back)) return;
    return_from_minibuf(back);
    if (back == asking) held.give_back(back);
}

// Steps 7 to 12 of a prompt: reads and handles keys until the answer ends.
PromptEnd edit_answer(const char* terminators, PromptCallback callback,
                      const char* default_answer, const char* prompt) {
    int prompt_length = static_cast<int>(std::strlen(prompt));
    for (;;) {
        try {
            begin_next_command();
            for (;;) {
                message("%s%s", prompt, line_buffer);
                prompt_column = current_buffer->char_index + prompt_length;
                if (prompt_column == 0) prompt_column = 1;
                int key = getch();
                if (key < 0 || (key > 0 && std::strchr(terminators, key))) {
                    if (expand_environment_variables) expand_env_vars();
                    if (!callback || !callback(key)) return PromptEnd::answered;
                } else if (key == abort_char) {
                    return PromptEnd::aborted;
                } else if (key == key_next_history || key == key_previous_history) {
                    walk_history(key);
                } else if (key == key_insert_default) {
                    if (default_answer)
                        insert_string(default_answer, 0);
                    else
                        request_bell();
                } else {
                    DeferredAutoExecuteFailure deferred;
                    dispatch_key(key);
                    deferred.raise_kept();
                }
                keep_to_answer_line();
                if (this_command != command_argument) break;
            }
        } catch (...) {
            int code = unwind_code_of(std::current_exception());
            if (code == unwind_leave) throw;
            if (init_file_depth) return PromptEnd::failed;
            recover_in_prompt(code);
            try {
                keep_to_answer_line();
            } catch (...) {
                // *minibuf* itself cannot be reached: the prompt cannot go on.
                unwind_code_of(std::current_exception());
                return PromptEnd::failed;
            }
        }
    }
}

}  // namespace

Buffer* get_minibuf_buffer() {
    // A record that is no longer *minibuf* (renamed, or freed without
    // kill_buffer and made anew for another buffer) is not used.
    if (minibuf_buffer && on_buffer_list(minibuf_buffer) && minibuf_buffer->name &&
        std::strcmp(minibuf_buffer->name, minibuf_name) == 0)
        return minibuf_buffer;
    minibuf_buffer = nullptr;
    minibuf_history_line = nullptr;
    Buffer* b = find_or_create_buffer(nullptr, minibuf_name);
    b->type = buffer_scratch;
    minibuf_buffer = b;
    return b;
}

namespace {

// The history line is a line of *minibuf* for as long as it is set: it lets go
// when its line leaves or *minibuf* is killed.
void prompt_loses_lines(Buffer*, Position) {
    if (line_is_leaving(minibuf_history_line)) minibuf_history_line = nullptr;
}

void prompt_loses_buffer(Buffer* buffer) {
    if (buffer == minibuf_buffer) {
        minibuf_buffer = nullptr;
        minibuf_history_line = nullptr;
    }
    if (buffer == asking_buffer) asking_buffer = nullptr;
}

LineHolder prompt_holder(prompt_loses_lines, prompt_loses_buffer);

}  // namespace

void add_minibuf_history(const char* text, int mark_as_start) {
    // Making *minibuf* runs its auto-execute entries, which may kill the
    // buffer to come back to.
    HeldBuffer remembered(current_buffer);
    Buffer* mb = get_minibuf_buffer();
    switch_to_buffer(mb);
    try {
        insert_newlines(1);
        insert_string(text, 0);
        if (mark_as_start) minibuf_history_line = current_buffer->line;
    } catch (...) {
        if (Buffer* back = buffer_to_come_back_to(remembered)) return_from_minibuf(back);
        throw;
    }
    if (Buffer* back = buffer_to_come_back_to(remembered)) return_from_minibuf(back);
}

void expand_env_vars() {
    Mark* mark = make_mark(current_buffer->line, current_buffer->char_index, 1);
    ScopeExit forget([mark] {
        go_to_mark(mark);
        delete_mark(mark);
    });
    int i = 0;
    while (line_buffer[i]) {
        if (line_buffer[i] != '$') {
            ++i;
            continue;
        }
        int start = i + 1;
        int end = start;
        while (line_buffer[end] && (syntax_class(static_cast<unsigned char>(line_buffer[end])) & class_word))
            ++end;
        // A name too long for the name buffer names no variable.
        constexpr int name_size = 128;
        int length = end - start;
        const char* value = nullptr;
        if (length > 0 && length < name_size) {
            char name[name_size];
            copy_string_n(name, line_buffer + start, length);
            value = platform::dos_getenv(name);
        }
        if (!value) {
            i = end;
            continue;
        }
        set_point(current_buffer->line, i);
        insert_string(value, 0);
        delete_chars(1, length + 1);
        i = current_buffer->char_index;
    }
}

const char* read_prompt_line(const char* terminators, PromptCallback callback,
                             const char* default_answer, const char* prompt) {
    Buffer* remembered = current_buffer;
    Window* remembered_window = current_window;
    const Record* saved_command = current_command;
    std::int16_t saved_arg_value = numeric_arg_value;
    int saved_arg_kind = numeric_arg_kind;
    int saved_this_command = this_command;
    int saved_last_command = last_command;
    int saved_scan_attributes = scan_attributes;
    if (prompt_active) complain();

    // The prompt text may live in a buffer that the keys overwrite.
    char shown[prompt_text_size];
    copy_string_n(shown, prompt ? prompt : "", prompt_text_size - 1);

    prompt_active = 1;
    asking_buffer = remembered;
    HeldWorkingLine held;
    held.take();
    PromptEnd end = PromptEnd::failed;
    bool empty = true;
    {
        ScopeExit restore([&] {
            current_command = saved_command;
            numeric_arg_value = saved_arg_value;
            numeric_arg_kind = saved_arg_kind;
            this_command = saved_this_command;
            last_command = saved_last_command;
            scan_attributes = saved_scan_attributes;
            macro_prompt_from_keyboard = 0;
            prompt_column = 0;
            prompt_active = 0;
        });
        try {
            Buffer* mb = get_minibuf_buffer();
            switch_to_buffer(mb);
            if (!minibuf_history_line) minibuf_history_line = mb->line;
            go_to_buffer_start();
            line_buffer[0] = '\0';
            mb->char_index = 0;
            answer_changed();
            end = edit_answer(terminators, callback, default_answer, shown);

            prompt_result[0] = '\0';
            if (current_buffer == minibuf_buffer)
                copy_string_n(prompt_result, line_buffer, prompt_result_size - 1);
            empty = prompt_result[0] == '\0';
        } catch (...) {
            Buffer* back = asking_buffer;
            asking_buffer = nullptr;
            leave_prompt(back, remembered_window, held);
            throw;
        }
        Buffer* back = asking_buffer;
        asking_buffer = nullptr;
        leave_prompt(back, remembered_window, held);
    }
    if (end == PromptEnd::aborted) complain("[Aborted]");
    if (end == PromptEnd::failed) complain("%s", message_buffer);
    if (!input_pending() && physical_screen) {
        move_cursor(window_rows, 0);
        flush_terminal();
    }
    return empty ? nullptr : prompt_result;
}

char* quote_percent(const char* text, char* out, int size) {
    int n = 0;
    for (; *text; ++text) {
        int needed = *text == '%' ? 2 : 1;
        if (n + needed > size - 1) break;
        out[n++] = *text;
        if (*text == '%') out[n++] = '%';
    }
    out[n] = '\0';
    return out;
}

const char* ask_v(const char* default_answer, const char* fmt, FormatArgs args) {
    char prompt[prompt_text_size];
    format_to_buffer(prompt, prompt_text_size, fmt, args);
    const char* answer = read_prompt_line("\r\n", nullptr, default_answer, prompt);
    if (answer) return answer;
    if (!default_answer) complain("[No default]");
    return default_answer;
}

const char* ask_with_callback_v(const char* terminators, PromptCallback callback,
                                const char* default_answer, const char* fmt, FormatArgs args) {
    char prompt[prompt_text_size];
    format_to_buffer(prompt, prompt_text_size, fmt, args);
    return read_prompt_line(terminators, callback, default_answer, prompt);
}

int ask_yes_no_v(const char* fmt, FormatArgs args) {
    char question[prompt_text_size];
    format_to_buffer(question, prompt_text_size, fmt, args);
    int length = static_cast<int>(std::strlen(question));
    for (;;) {
        set_message(question);
        int key;
        {
            SaveRestore<int> column(prompt_column, length > 0 ? length : 1);
            key = getch();
        }
        // An init-file line that ends before its answer says No.
        if (key < 0) return 0;
        if (key == abort_char) complain("[Aborted]");
        int answer = fold_upper(key);
        if (answer == 'N') return 0;
        if (answer == 'Y') return 1;
        message_append("[Type Y or N]");
        sit_for(10);
    }
}

void confirm_v(const char* fmt, FormatArgs args) {
    format_to_buffer(message_buffer, message_buffer_size, fmt, args);
    // The question is shown as formatted: a '%' in it is not read again.
    const char* answer = ask(nullptr, "%s", message_buffer);
    if (answer[0] == 'Y' || answer[0] == 'y') return;
    throw Unwind{unwind_complaint};
}

}  // namespace wenx
