// The buffer commands.  They work through the buffer operations of the
// buffer list; each asks its questions before it changes anything, so an
// aborted question leaves every buffer as it was.
#include "command/buffer_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "command/command_procs.h"
#include "command/completion.h"
#include "command/file_prompt.h"
#include "command/prompt.h"
#include "display/format.h"
#include "display/typeout.h"
#include "display/window.h"
#include "edit/char_class.h"
#include "files/buffer_files.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/text.h"

namespace wenx {

namespace {

bool visible(const Buffer* b) {
    return !b->being_killed;
}

// The names of the buffers when a question begins, copied: the commands run
// while it is answered may rename or kill buffers, and with them free the
// names the completion reads at each key.
class BufferNames {
public:
    BufferNames() {
        std::vector<const char*> shared(static_cast<std::size_t>(buffer_count()) + 1);
        collect_buffer_names(shared.data());
        for (const char* const* name = shared.data(); *name; ++name) copies_.emplace_back(*name);
        for (const std::string& name : copies_) names_.push_back(name.c_str());
        names_.push_back(nullptr);
    }
    const char** get() { return names_.data(); }

  private:
    std::vector<std::string> copies_;
    std::vector<const char*> names_;
};

void select_named_buffer(const char* name) {
    set_previous_buffer(current_buffer);
    Buffer* b = find_or_create_buffer(current_window, name);
    switch_to_buffer(b);
}

}  // namespace

int buffer_count() {
    int n = 0;
    for (const Buffer* b = buffer_list; b; b = b->next) ++n;
    return n;
}

void collect_buffer_names(const char** out) {
    for (const Buffer* b = buffer_list; b; b = b->next)
        if (visible(b) && b->name) *out++ = b->name;
    *out = nullptr;
}

const char* ask_buffer_name(Buffer* default_buffer) {
    // The answer outlives the list it was chosen from.
    static char chosen[prompt_result_size];
    // The default is a buffer, not a name: held, and its name read once the
    // answer is in (the commands run meanwhile may rename or kill it).
    HeldBuffer fallback(default_buffer);
    const char* default_name = default_buffer ? default_buffer->name : nullptr;
    // The prompt is a format in which only %f is a directive: a '%' in the
    // default's name is shown as it is.
    char format[2 * prompt_text_size];
    if (default_name) {
        char quoted[2 * prompt_text_size];
        format_into(format, ": %%f (default %s) ", quote_percent(default_name, quoted, sizeof quoted));
    } else {
        format_into(format, ": %%f ");
    }

    BufferNames names;
    int r = complete_name(names.get(), format, completion_accept_any);
    if (r >= 0) {
        copy_string_n(chosen, names.get()[r], prompt_result_size - 1);
        return chosen;
    }
    if (r == completion_ambiguous || r == completion_no_match) {
        copy_string_n(chosen, prompt_result, prompt_result_size - 1);
        return chosen;
    }
    if (r == completion_empty && fallback.get() && fallback.get()->name) {
        copy_string_n(chosen, fallback.get()->name, prompt_result_size - 1);
        return chosen;
    }
    complain();
}

Buffer* ask_existing_buffer() {
    const char* name = ask_buffer_name(current_buffer);
    HeldBuffer chosen(find_buffer_by_name(name));
    if (!chosen.get()) complain("[No such buffer]");
    // The question runs commands, which may kill the buffer.
    if (chosen.get()->modified) confirm("%s modified, are you sure? ", name);
    return chosen.live();
}

void select_buffer_number(int n) {
    BufferNames names;
    for (int i = 0; i < n; ++i)
        if (!names.get()[i]) complain("[No such buffer]");
    select_named_buffer(names.get()[n - 1]);
}

char* buffer_line_count_text(const Buffer* buffer, char* out) {
    int count = 0;
    for (const Line* line = buffer->first_line; line; line = line->next) ++count;
    return format_into_n(out, 12, "%D", count);
}

void cmd_select_buffer() { select_named_buffer(ask_buffer_name(previous_buffer)); }
void cmd_select_buffer_1() { select_buffer_number(1); }
void cmd_select_buffer_2() { select_buffer_number(2); }
void cmd_select_buffer_3() { select_buffer_number(3); }
void cmd_select_buffer_4() { select_buffer_number(4); }
void cmd_select_buffer_5() { select_buffer_number(5); }
void cmd_select_buffer_6() { select_buffer_number(6); }
void cmd_select_buffer_7() { select_buffer_number(7); }
void cmd_select_buffer_8() { select_buffer_number(8); }
void cmd_select_buffer_9() { select_buffer_number(9); }
void cmd_select_buffer_10() { select_buffer_number(10); }

void cmd_find_file() {
    char name[path_storage_size];
    ask_file_name(nullptr, current_buffer->file_name, name);
    set_previous_buffer(current_buffer);
    Buffer* b = find_file_buffer(current_window, name, 0);
    switch_to_buffer(b);
}

void cmd_rename_buffer() {
    // The questions run commands, which may kill the buffer.
    HeldBuffer renamed(current_buffer);
    char name[prompt_result_size];
    copy_string_n(name, ask(nullptr, ": %f "), prompt_result_size - 1);
    while (find_buffer_by_name(name))
        copy_string_n(name, ask(nullptr, "%s already exists; new name? ", name), prompt_result_size - 1);
    set_buffer_name(renamed.live(), name);
}

void cmd_erase_buffer() {
    Buffer* b = ask_existing_buffer();
    clear_buffer_text(b);
    b->modified = 0;
}

void cmd_delete_buffer() { kill_buffer(ask_existing_buffer()); }

void cmd_kill_some_buffers() {
    // Only the buffers there now are offered: a buffer that killing makes
    // (a fresh "Main") is not.  The save question, the save and each kill
    // run commands, which may kill buffers still to be offered, or the one
    // to come back to.
    HeldBufferList offered;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        Buffer* b = offered[i];
        if (!b || !ask_yes_no("Kill %s? ", b->name ? b->name : "")) continue;
        if (b->modified) {
            const char* answer =
                ask("No", "%s modified; should I save it? ", b->name ? b->name : "");
            b = offered[i];
            if (!b) continue;
            if (fold_upper(answer[0]) == 'Y') {
                HeldBuffer remembered(current_buffer);
                switch_to_buffer(b);
                try {
                    cmd_save_file();
                } catch (...) {
                    switch_back(remembered);
                    throw;
                }
                switch_back(remembered);
                b = offered[i];
                if (!b) continue;
            }
        }
        kill_buffer(b);
    }
}

void cmd_list_buffers() {
    constexpr const char* row = "%-2s %-5s %-11s %-1s %-*s  %-s";
    // Typeout into a buffer may make one ("Buffer list.1" when the user's
    // text is in "Buffer list"): the name column is measured after it, so
    // that its own row lines up too.
    typeout_start("Buffer list", 1);
    int width = 11;
    for (const Buffer* b = buffer_list; b; b = b->next)
        if (visible(b) && b->name) {
            int length = static_cast<int>(std::strlen(b->name));
            if (length > width) width = length;
        }
    typeout("(* means buffer needs saving)");
    typeout("(+ means file hasn't been read yet)");
    typeout("");
    typeout(row, "NO", "Lines", "Type", "", width, "Name", "File");
    typeout(row, "--", "-----", "----", "", width, "----", "----");
    int number = 0;
    for (const Buffer* b = buffer_list; b && !typeout_stopped; b = b->next) {
        if (!visible(b)) continue;
        ++number;
        char count[12];
        const char* flag = b->modified ? "*" : b->not_read ? "+" : "";
        typeout(row, number_text(number), buffer_line_count_text(b, count),
                buffer_type_names[b->type & 3], flag, width, b->name ? b->name : "",
                buffer_file_display_name(b));
    }
    typeout_stop();
}

const char* number_text(int n) {
    static char text[16];
    return format_into(text, "%d", n);
}

}  // namespace wenx
