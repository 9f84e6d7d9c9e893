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
#include "store/line_list.h"
#include "store/line_pool.h"
#include "store/marks.h"
#include "store/memory.h"
#include "store/point.h"
#include "store/text.h"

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
    // The holders of the old lines (windows, marks, the point) move to the
    // new one at index 0; the working line's edits of a current buffer go
    // with its line.
    Line* line = replace_buffer_lines(b);
    b->char_index = 0;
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
    // The entries run commands: either buffer may be killed by them.
    HeldBuffer remembered(current_buffer);
    HeldBuffer named(b);
    switch_to_buffer(b);
    try {
        mode_line_dirty = 1;
        char old[path_storage_size];
        bool had_old = b->file_name && copy_fitting(old, sizeof old, b->file_name);
        // The entries are matched against a copy: the buffer's own name goes
        // with it when an entry renames or kills it.
        char now[path_storage_size];
        bool has_now = false;
        if (name) {
            lower_case_in_place(name);
            expand_file_name(name, now);
            std::size_t n = std::strlen(now) + 1;
            b->file_name = resize_or_alloc(b->file_name, static_cast<int>(n));
            std::memcpy(b->file_name, now, n);
            has_now = true;
        } else {
            checked_free(b->file_name);
            b->file_name = nullptr;
        }
        run_auto_executes(has_now ? now : nullptr, had_old ? old : nullptr);
        if (Buffer* still = named.get()) {
            still->file_device = 0;
            still->file_inode = 0;
            still->file_mtime = 0;
        }
    } catch (...) {
        remembered.switch_back();
        throw;
    }
    remembered.switch_back();
    // The caller goes on with the buffer it named.
    named.live();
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

Buffer* find_buffer_by_exact_name(const char* name) {
    if (!name) return nullptr;
    for (Buffer* b = buffer_list; b; b = b->next)
        if (visible(b) && b->name && std::strcmp(b->name, name) == 0) return b;
    return nullptr;
}

Buffer* find_buffer_by_name(const char* name) {
    if (!name) return nullptr;
    if (Buffer* b = find_buffer_by_exact_name(name)) return b;
    // Read without wrapping: a number past the list names no buffer.
    int n = 0;
    if (parse_wide_number(name, 10, 1, &n) != 0) return nullptr;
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
        HeldBuffer made(b);
        // From the moment it has its file name the buffer is found by it, by
        // this and every later visit: however the naming ends, it is marked
        // unread, so that it reads the file when it first becomes current
        // rather than stand, empty, for the file that a save would overwrite.
        try {
            set_buffer_file_name(b, file_name);
        } catch (...) {
            if (Buffer* left = made.get(); left && left->file_name) left->not_read = 1;
            throw;
        }
        b->not_read = 1;
        set_buffer_name_from_file(b);
        record_file_stamp(b);
        // Current already only when the buffer it was made from went meanwhile.
        if (b == current_buffer) read_file(b->file_name, 0);
    }
    if (read_now) {
        Buffer* remembered = current_buffer;
        switch_to_buffer(b);
        switch_to_buffer(remembered);
    }
    // The naming may have deleted the window.
    if (window_in_ring(window)) set_window_buffer(window, b);
    return b;
}

Buffer* find_or_create_buffer(Window* window, const char* name) {
    Buffer* b = find_buffer_by_name(name);
    if (!b) b = create_named_buffer(name);
    // The naming may have deleted the window.
    if (window_in_ring(window)) set_window_buffer(window, b);
    return b;
}

Buffer* create_named_buffer(const char* name) {
    // Copied first: the entries may rename or kill the buffer whose name it
    // is, or answer a question into the storage it lies in.
    char* own = name ? copy_string(name) : nullptr;
    ScopeExit release([own] { checked_free(own); });
    Buffer* b = new_buffer();
    // The auto-execute entries run for a buffer without a file name may
    // unwind (a command that fails, or leaves the editor).  The buffer is on
    // the list by then and, unless they killed it, gets its name all the
    // same: else the next look for the name makes another one, and runs them
    // again (the prompts' buffer, made for a leave question an entry answers
    // by leaving, would be made without end).
    HeldBuffer made(b);
    try {
        set_buffer_file_name(b, nullptr);
    } catch (...) {
        if (Buffer* alive = made.get()) set_buffer_name(alive, own);
        throw;
    }
    set_buffer_name(b, own);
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
    // Each window of the killed buffer is found afresh from the first window:
    // making the fallback runs its auto-execute entries, which may split,
    // delete or select windows.  The windows dealt with show another buffer
    // by then, so the windows are still taken in screen order, and a deleted
    // window's successor is the next one taken.
    while (Window* w = window_of_buffer(killed)) {
        if (w->next == w || !fallback)
            find_or_create_buffer(w, name);
        else
            delete_window(w);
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
    // Whatever else holds the buffer or one of its lines lets go of it now.
    buffer_leaving(b);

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

Buffer* HeldBuffer::live() const {
    Buffer* b = get();
    if (!b) complain("[No such buffer]");
    return b;
}

Buffer* HeldBuffer::back() const {
    Buffer* b = get();
    if (!b && current_window) b = current_window->buffer;
    return b;
}

void HeldBuffer::switch_back() const {
    switch_to_buffer(back());
}

HeldBufferList::HeldBufferList() {
    for (Buffer* b = buffer_list; b; b = b->next)
        if (visible(b)) held_.emplace_back(b);
}

const char* buffer_file_display_name(const Buffer* b) {
    if (!b->file_name) return "[No file]";
    return display_file_name(b->file_name, 1);
}

}  // namespace wenx
