// Buffers and the buffer list: creation, naming, the lookups by name, number
// and file, switching the current buffer, killing a buffer with the repair
// of everything that holds it, and the minor-mode toggle.  See buffer.h for
// the invariants kept here.
#include "store/buffer.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "command/auto_execute.h"
#include "command/command_loop.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "command/variables.h"
#include "display/format.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/insert.h"
#include "files/compile_errors.h"
#include "files/file_io.h"
#include "files/paths.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "store/block_cache.h"
#include "store/errors.h"
#include "store/line_pool.h"
#include "store/marks.h"
#include "store/point.h"
#include "store/util.h"

namespace wenx {

Buffer* buffer_list = nullptr;
Buffer* current_buffer = nullptr;
Buffer* previous_buffer = nullptr;
char default_buffer_name[] = "Sans un nom!";
const char* const buffer_type_names[4] = {"", "Scratch", "File", "Process"};

namespace {

// The name shown in the windows of a killed buffer when there is nothing
// better.  The fallback is recognised by this pointer, not by its text: a
// buffer that happens to be called "Main" is shown like any other.
const char fallback_buffer_name[] = "Main";

bool on_buffer_list(const Buffer* buffer) {
    for (const Buffer* b = buffer_list; b; b = b->next)
        if (b == buffer) return true;
    return false;
}

// The buffers the lookups see: every buffer but one being killed.
bool visible(const Buffer* b) {
    return !b->being_killed;
}

void lower_case_in_place(char* text) {
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

// Copies a text that fits in size bytes; false (out empty) when it does not.
bool copy_fitting(char* out, std::size_t size, const char* text) {
    std::size_t n = std::strlen(text);
    if (n >= size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text, n + 1);
    return true;
}

void free_buffer_record(Buffer* b) {
    free_lines(b->first_line);
    for (Mark* m = b->marks; m;) {
        Mark* next = m->next;
        checked_free(m);
        m = next;
    }
    if (b->name != default_buffer_name) checked_free(b->name);
    checked_free(b->file_name);
    b->~Buffer();
    checked_free(b);
}

// The error list holds lines of the parsed buffer and of the file buffers;
// it goes when any of them is killed.
void forget_buffer_in_error_list(const Buffer* killed) {
    bool holds = error_buffer == killed;
    for (const ErrorEntry* e = error_list_head; e && !holds; e = e->next)
        holds = e->file_buffer == killed;
    if (holds) free_error_list();
    if (error_buffer == killed) error_buffer = nullptr;
}

}  // namespace

Buffer* append_buffer_record() {
    Buffer* b = new (checked_alloc(sizeof(Buffer))) Buffer;
    Buffer** tail = &buffer_list;
    while (*tail) tail = &(*tail)->next;
    *tail = b;
    return b;
}

Buffer* new_buffer() {
    Buffer* b = append_buffer_record();
    b->file_name = nullptr;
    b->name = default_buffer_name;
    record_file_stamp(b);
    b->marks = nullptr;
    b->ring_index = 0;
    for (Mark*& slot : b->mark_ring) slot = nullptr;
    b->modified = 0;
    b->type = buffer_file;
    b->not_read = 0;
    b->minor_modes = 0;
    b->major_mode = 1;
    clear_buffer_text(b);
    return b;
}

void clear_buffer_text(Buffer* b) {
    free_lines(b->first_line);
    b->first_line = b->line = b->last_line = nullptr;
    // The pool has just had at least one record back, or grows here.
    Line* line = insert_line_after(b, nullptr);
    b->char_index = 0;
    set_all_marks(b, line, 0);
    reset_windows_of_buffer(b);
    if (b == current_buffer) {
        // Edits of the old point line went with it.
        line_buffer_changed = 0;
        line_buffer[0] = '\0';
    }
    line->address = put_line("");
    if (b == current_buffer) get_line(line->address, line_buffer);
}

char* resize_or_alloc(char* old, int size) {
    std::size_t n = size > 0 ? static_cast<std::size_t>(size) : 1;
    if (old) {
        if (void* grown = platform::dos_realloc(old, n)) return static_cast<char*>(grown);
        checked_free(old);
    }
    return static_cast<char*>(checked_alloc(n));
}

void set_buffer_name(Buffer* b, const char* name) {
    mode_line_dirty = 1;
    char* old = b->name == default_buffer_name ? nullptr : b->name;
    if (!name) {
        checked_free(old);
        b->name = nullptr;
        return;
    }
    std::size_t n = std::strlen(name) + 1;
    if (old && name >= old && name < old + std::strlen(old) + 1) {
        // A piece of its own name: it only shrinks in place.
        std::memmove(old, name, n);
        return;
    }
    b->name = resize_or_alloc(old, static_cast<int>(n));
    std::memcpy(b->name, name, n);
}

void set_buffer_file_name(Buffer* b, char* name) {
    Buffer* remembered = current_buffer;
    switch_to_buffer(b);
    try {
        mode_line_dirty = 1;
        char old[path_storage_size];
        bool had_old = b->file_name && copy_fitting(old, sizeof old, b->file_name);
        if (name) {
            lower_case_in_place(name);
            char expanded[path_storage_size];
            expand_file_name(name, expanded);
            std::size_t n = std::strlen(expanded) + 1;
            b->file_name = resize_or_alloc(b->file_name, static_cast<int>(n));
            std::memcpy(b->file_name, expanded, n);
        } else {
            checked_free(b->file_name);
            b->file_name = nullptr;
        }
        run_auto_executes(b->file_name, had_old ? old : nullptr);
        b->file_device = 0;
        b->file_inode = 0;
        b->file_mtime = 0;
    } catch (...) {
        if (on_buffer_list(remembered)) switch_to_buffer(remembered);
        throw;
    }
    switch_to_buffer(remembered);
}

void record_file_stamp(Buffer* b) {
    platform::FileStatus status;
    // By the full name, as the file itself is opened: with "-d" the directory stack's top need
    // not be the system's directory, so the short form could name another file.
    if (b->file_name && platform::dos_stat(b->file_name, &status) == 0) {
        b->file_device = status.device;
        b->file_inode = status.inode;
        b->file_mtime = status.mtime;
    } else {
        b->file_device = 0;
        b->file_inode = 0;
        b->file_mtime = 0;
    }
}

void set_buffer_name_from_file(Buffer* b) {
    if (!b->file_name) complain("[No file name]");
    // Room for the base name and ".%d" of any counter.
    char candidate[path_storage_size + 16];
    const char* base = base_name(b->file_name);
    copy_fitting(candidate, sizeof candidate, base);
    for (int n = 1; find_buffer_by_name(candidate); ++n) format_into(candidate, "%s.%d", base, n);
    set_buffer_name(b, candidate);
}

Buffer* find_buffer_by_name(const char* name) {
    if (!name) return nullptr;
    for (Buffer* b = buffer_list; b; b = b->next)
        if (visible(b) && b->name && std::strcmp(b->name, name) == 0) return b;
    int n = 0;
    if (parse_number(name, 10, 1, &n) != 0) return nullptr;
    int position = 1;
    for (Buffer* b = buffer_list; b; b = b->next) {
        if (!visible(b)) continue;
        if (position >= n) return b;
        ++position;
    }
    return nullptr;
}

Buffer* find_buffer_by_file(char* name) {
    if (!name) return nullptr;
    lower_case_in_place(name);
    char expanded[path_storage_size];
    expand_file_name(name, expanded);
    for (Buffer* b = buffer_list; b; b = b->next)
        if (visible(b) && b->file_name && std::strcmp(b->file_name, expanded) == 0) return b;
    return nullptr;
}

Buffer* find_file_buffer(Window* window, char* file_name, int read_now) {
    Buffer* b = find_buffer_by_file(file_name);
    if (!b) {
        b = new_buffer();
        set_buffer_file_name(b, file_name);
        set_buffer_name_from_file(b);
        record_file_stamp(b);
        b->not_read = 1;
    }
    if (read_now) {
        Buffer* remembered = current_buffer;
        switch_to_buffer(b);
        switch_to_buffer(remembered);
    }
    if (window) set_window_buffer(window, b);
    return b;
}

Buffer* find_or_create_buffer(Window* window, const char* name) {
    Buffer* b = find_buffer_by_name(name);
    if (!b) {
        b = new_buffer();
        // The auto-execute entries run for a buffer without a file name may
        // unwind (a command that fails, or leaves the editor).  The buffer is
        // on the list by then and gets its name all the same: else the next
        // look for the name makes another one, and runs them again (the
        // prompts' buffer, made for a leave question an entry answers by
        // leaving, would be made without end).
        try {
            set_buffer_file_name(b, nullptr);
        } catch (...) {
            set_buffer_name(b, name);
            throw;
        }
        set_buffer_name(b, name);
    }
    if (window) set_window_buffer(window, b);
    return b;
}

void switch_to_buffer(Buffer* b) {
    if (!b || b == current_buffer) return;
    if (!on_buffer_list(b))
        complain("Internal error: (0x%x) is not a valid buffer pointer!",
                 static_cast<int>(reinterpret_cast<std::uintptr_t>(b) & 0xFFFF));
    save_line_buffer();
    current_buffer = b;
    get_line(b->line->address, line_buffer);
    line_buffer_changed = 0;
    if (b->not_read) read_file(b->file_name, 0);
}

void set_previous_buffer(Buffer* b) {
    if (b) previous_buffer = b;
}

const char* replace_buffer_in_windows(Buffer* killed, Buffer* successor) {
    const char* name;
    if (previous_buffer == killed || !previous_buffer) {
        previous_buffer = nullptr;
        name = successor ? successor->name : fallback_buffer_name;
    } else {
        name = previous_buffer->name;
    }
    bool fallback = name == fallback_buffer_name;
    if (!first_window) return name;
    // Every window of the ring is visited once, in screen order from the
    // first; a deleted window's successor is the next one visited.
    int remaining = 0;
    Window* w = first_window;
    do {
        ++remaining;
        w = w->next;
    } while (w != first_window);
    for (w = first_window; remaining > 0; --remaining) {
        Window* after = w->next;
        if (w->buffer == killed) {
            if (w->next == w || !fallback)
                find_or_create_buffer(w, name);
            else
                delete_window(w);
        }
        w = after;
    }
    return name;
}

void kill_buffer(Buffer* b) {
    if (!b || b->being_killed) return;
    if (!on_buffer_list(b))
        complain("Internal error: (0x%x) is not a valid buffer pointer!",
                 static_cast<int>(reinterpret_cast<std::uintptr_t>(b) & 0xFFFF));
    Buffer* successor = b->next;
    while (successor && successor->being_killed) successor = successor->next;

    // The buffer stays on the list, unseen by the lookups, while its holders
    // are repaired: a window that is selected meanwhile may still switch to
    // it, and its lines are all there for the windows to leave.
    b->being_killed = 1;
    try {
        if (previous_buffer == b) set_previous_buffer(current_buffer);
        // Its working line's edits go with it.
        if (current_buffer == b) line_buffer_changed = 0;
        const char* replacement = replace_buffer_in_windows(b, successor);
        if (current_buffer == b) {
            Buffer* next = current_window ? current_window->buffer : nullptr;
            if (!next || next == b) next = find_or_create_buffer(nullptr, replacement);
            switch_to_buffer(next);
        }
    } catch (...) {
        b->being_killed = 0;
        throw;
    }
    if (previous_buffer == b) previous_buffer = nullptr;
    forget_buffer_in_error_list(b);
    recursive_edit_forget_buffer(b);
    prompt_forget_buffer(b);

    // Nothing holds the buffer any more.
    Buffer** link = &buffer_list;
    while (*link != b) link = &(*link)->next;
    *link = b->next;
    free_buffer_record(b);
}

void toggle_minor_mode(int bit) {
    if (is_an_arg()) {
        if (arg_value() != 0)
            current_buffer->minor_modes |= bit;
        else
            current_buffer->minor_modes &= ~bit;
    } else {
        current_buffer->minor_modes ^= bit;
    }
    mode_line_dirty = 1;
}

int modified_buffers_exist(int all) {
    for (const Buffer* b = buffer_list; b; b = b->next) {
        if (!b->modified) continue;
        if (b->type == buffer_file || (all && b->type == buffer_process)) return 1;
    }
    return 0;
}

const char* buffer_file_display_name(const Buffer* b) {
    if (!b->file_name) return "[No file]";
    return display_file_name(b->file_name, 1);
}

}  // namespace wenx
