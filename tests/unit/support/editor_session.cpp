// The whole editor on the scripted console.
#include "support/editor_session.h"

#include "command/command_loop.h"
#include "command/command_table.h"
#include "command/executor.h"
#include "command/key_reader.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "command/startup.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/point.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "terminal/screen.h"
#if !WENX_PC
#include "support/termcap_session.h"
#endif

namespace wenx::test {

void start_editor() {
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
    install_default_bindings();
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

}  // namespace wenx::test
