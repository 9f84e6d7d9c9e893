// Buffers as the user reaches them.  See buffer_files.h.
#include "files/buffer_files.h"

#include <cstring>

#include "command/auto_execute.h"
#include "command/variables.h"
#include "display/format.h"
#include "display/window.h"
#include "files/file_io.h"
#include "files/paths.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/point.h"
#include "store/reports.h"
#include "store/text.h"

namespace wenx {

namespace {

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

}  // namespace

void set_buffer_file_name(Buffer* b, char* name) {
    // The entries run commands: either buffer may be killed by them.
    HeldBuffer remembered(current_buffer);
    HeldBuffer named(b);
    switch_to_buffer(b);
    try {
        mode_line_changed();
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
        switch_back(remembered);
        throw;
    }
    switch_back(remembered);
    // The caller goes on with the buffer it named.
    named.live();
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
    if (Buffer* b = find_buffer_by_exact_name(name)) return b;
    // Read without wrapping: a number past the list names no buffer.
    int n = 0;
    if (parse_wide_number(name, 10, 1, &n) != 0) return nullptr;
    int position = 1;
    for (Buffer* b = buffer_list; b; b = b->next) {
        if (!seen_by_lookups(b)) continue;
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
        if (seen_by_lookups(b) && b->file_name && std::strcmp(b->file_name, expanded) == 0)
            return b;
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
    require_on_buffer_list(b);
    save_line_buffer();
    current_buffer = b;
    get_line(b->line->address, line_buffer);
    line_buffer_changed = 0;
    if (b->not_read) read_file(b->file_name, 0);
}

Buffer* buffer_to_come_back_to(const HeldBuffer& held) {
    Buffer* b = held.get();
    if (!b && current_window) b = current_window->buffer;
    return b;
}

void switch_back(const HeldBuffer& held) {
    switch_to_buffer(buffer_to_come_back_to(held));
}

const char* buffer_file_display_name(const Buffer* b) {
    if (!b->file_name) return "[No file]";
    return display_file_name(b->file_name, 1);
}

}  // namespace wenx
