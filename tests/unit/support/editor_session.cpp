// The whole editor on the scripted console.
#include "files/buffer_files.h"
#include "support/editor_session.h"

#include <filesystem>

#include "command/command_loop.h"
#include "command/command_name.h"
#include "command/command_table.h"
#include "command/executor.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "command/startup.h"
#include "display/message.h"

#include "display/redisplay.h"
#include "display/window.h"
#include "edit/abbrev.h"
#include "files/paths.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/point.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "terminal/screen.h"
#if !WENX_PC
#include "support/termcap_session.h"
#endif

namespace wenx::test {

namespace {

// Puts the editor's global state into a known condition on the scripted console and runs commands
// from there. start_editor builds the store, terminal, window, buffer and keymaps in that order,
// then clears pending input and messages; run_editor feeds typed keys to the real command loop.
// The probe command appends the message line to messages_seen, a list that start_editor leaves as
// it is.
void probe_message() {
    messages_seen.push_back(message_buffer);
}

}  // namespace

std::vector<std::string> messages_seen;
const CommandEntry message_probe{{record_command, "probe-message"}, probe_message};

void start_editor(bool bindings) {
    reset_store();
    console().reset();
#if !WENX_PC
    start_termcap_terminal("wenx-ansi");
#else
    terminal_lines = 25;
    terminal_columns = 80;
    make_screen();
#endif
    set_window_rows();
    make_first_window();
    switch_to_buffer(find_or_create_buffer(current_window, "Main"));
    if (bindings) install_default_bindings();
    while (pop_back_key() >= 0) {
    }
    input_string = nullptr;
    clear_arg();
    this_command = last_command = command_plain;
    recursion_depth = 0;
    reset_key_echo();
    message_buffer[0] = '\0';
    message_dirty = message_sticky = bell_pending = 0;
    prompt_column = 0;
    prompt_active = 0;
    meta_key = 0;
    redisplay();
    // The first drawing is thrown away, so a test sees just the output its own actions cause.
    console().take_output();
}

void run_editor(const std::string& keys) {
    console().type(keys);
    try {
        command_loop(1);
    } catch (const ScriptEnded&) {
    }
}

std::string current_buffer_text() {
    std::string text;
    for (const std::string& line : buffer_texts(current_buffer)) text += line + "\n";
    return text;
}

void clear_directory_stack() {
    for (char*& entry : directory_stack) {
        checked_free(entry);
        entry = nullptr;
    }
    directory_depth = 0;
}

void enter_directory(const std::string& path) {
    std::filesystem::current_path(path);
    // The stack must be empty before get_cwd, or the new directory would not be its only entry.
    clear_directory_stack();
    get_cwd();
}

void clear_abbrev_tables() {
    for (AbbrevTable& table : abbrev_tables)
        for (AbbrevEntry*& head : table)
            while (head) {
                AbbrevEntry* e = head;
                // head refers to the table's own slot, so advancing it before the frees leaves the
                // slot null at the end.
                head = e->next;
                checked_free(e->name);
                checked_free(e->phrase);
                checked_free(e);
            }
}

int run_init_line(const std::string& line) {
    std::string text = line + "\n";
    SaveRestore<int> depth(init_file_depth, init_file_depth + 1);
    input_string = text.c_str();
    int code = unwind_code([] { cmd_execute_named_command(); });
    // input_string points into the local text and must not outlive it; unwind_code returns even
    // when the command unwinds, so this line is reached.
    input_string = nullptr;
    return code;
}

}  // namespace wenx::test
