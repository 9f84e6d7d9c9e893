// The command loop, its catcher, recursive-edit and exit-wenx.
#include "command/command_loop.h"

#include <cstring>
#include <vector>

#include "command/auto_execute.h"
#include "command/command_procs.h"
#include "command/executor.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "command/startup.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/typeout.h"
#include "display/window.h"
#include "edit/char_class.h"
#include "files/buffer_files.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/marks.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"

namespace wenx {

int this_command = command_plain;
int last_command = command_plain;
int recursion_depth = 0;

namespace {

// What each active recursive-edit level remembers of where it was entered.
struct RecursiveEditLevel {
    Buffer* buffer;
    char name[128];
    Mark* mark;  // null once the buffer has been killed
};
std::vector<RecursiveEditLevel*> recursive_edit_levels;


void recover() {
    close_all_streams();
    message_sticky = 1;
    cancel_macros();
    prompt_column = 0;
    if (current_window && current_buffer) window_shows_current_buffer(current_window);
    in_typeout = 0;
    try {
        redisplay();
    } catch (...) {
        // A failure while showing the failure is not retried here; the next
        // key's redisplay tries again.
        unwind_code_of(std::current_exception());
    }
}

bool answer_is_yes(const char* answer) { return answer && fold_upper(answer[0]) == 'Y'; }

// The leave questions; true when the editor may end.
bool may_leave() {
    if (macros_unsaved()) {
        request_bell();
        if (!answer_is_yes(ask("No", "Some MACROS haven't been saved; leave anyway? "))) return false;
    }
    if (modified_buffers_exist(0)) {
        request_bell();
        if (!answer_is_yes(ask("No", "Some buffers haven't been saved; leave anyway? "))) return false;
    }
    return true;
}

}  // namespace

void reload_point_line() {
    if (!current_buffer || !current_buffer->line) return;
    try {
        get_line(current_buffer->line->address, line_buffer);
        line_buffer_changed = 0;
        int length = fetched_line_length;
        if (current_buffer->char_index > length) current_buffer->char_index = length;
    } catch (...) {
        // The message of this second failure replaces the first; the working
        // line stays as it was.
        unwind_code_of(std::current_exception());
    }
}

void begin_next_command() {
    if (this_command == command_argument) return;
    clear_arg();
    last_command = this_command;
    reset_key_echo();
}

void command_loop(int nested) {
    int code = 0;
    for (;;) {
        try {
            switch (code) {
                case 0:
                    if (!nested) process_command_line(saved_argc, saved_argv);
                    break;
                case unwind_error:
                    reload_point_line();
                    recover();
                    break;
                case unwind_complaint: recover(); break;
                case unwind_leave:
                    if (recursion_depth != 0) return;
                    if (may_leave()) return;
                    break;
                default: break;
            }
            last_command = command_plain;
            this_command = command_plain;
            for (;;) {
                begin_next_command();
                int key = getch();
                if (key < 0) {
                    // An init file's line is used up and no key will come
                    // until the line is left: a level entered from that
                    // line ends there, as its exit would end it.
                    if (recursion_depth != 0) return;
                    continue;
                }
                DeferredAutoExecuteFailure deferred;
                dispatch_key(key);
                deferred.raise_kept();
            }
        } catch (...) {
            code = unwind_code_of(std::current_exception());
        }
    }
}

namespace {

// A level entered in a buffer that is killed forgets its mark there (freed
// with the buffer) and will recreate the buffer empty under its old name.  Its
// mark follows deletions as every mark does.
void levels_lose_buffer(Buffer* buffer) {
    for (RecursiveEditLevel* level : recursive_edit_levels)
        if (level->buffer == buffer) {
            level->buffer = nullptr;
            level->mark = nullptr;
        }
}

LineHolder recursive_edit_holder(nullptr, levels_lose_buffer);

}  // namespace

void cmd_recursive_edit() {
    recursive_edit_returning_to(current_buffer->line, current_buffer->char_index);
}

void recursive_edit_returning_to(Line* line, int char_index) {
    RecursiveEditLevel level{};
    level.buffer = current_buffer;
    copy_string_n(level.name, current_buffer->name, 127);
    level.mark = make_mark(line, char_index, 1);
    recursive_edit_levels.push_back(&level);
    ScopeExit pop([] { recursive_edit_levels.pop_back(); });
    ++recursion_depth;
    mode_line_dirty = 1;
    {
        ScopeExit leave_level([] {
            mode_line_dirty = 1;
            --recursion_depth;
        });
        command_loop(1);
    }
    // Back to the buffer the level was entered in: under its new name when it
    // was renamed, recreated empty under its old name when it was killed.
    Buffer* back = level.buffer ? level.buffer : find_or_create_buffer(current_window, level.name);
    if (back != current_buffer) switch_to_buffer(back);
    if (current_window) set_window_buffer(current_window, back);
    if (level.mark) {
        if (!is_an_arg()) go_to_mark(level.mark);
        delete_mark(level.mark);
    }
}

void cmd_exit_wenx() { exit_wenx_unwind(); }

}  // namespace wenx
