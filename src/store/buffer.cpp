// Buffers and the buffer list: creation, naming, the lookup by exact name,
// and killing a buffer with the repair of everything that holds it, told
// through the line holders.  What reaches above the store (file names, the
// auto-execute entries, windows, reading a file on a switch) is in
// files/buffer_files.  See buffer.h for the invariants kept here.
#include "store/buffer.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "platform/files.h"
#include "platform/memory.h"
#include "store/block_cache.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/line_pool.h"
#include "store/marks.h"
#include "store/memory.h"
#include "store/point.h"
#include "store/reports.h"
#include "store/text.h"

namespace wenx {

Buffer* buffer_list = nullptr;
Buffer* current_buffer = nullptr;
Buffer* previous_buffer = nullptr;
char default_buffer_name[] = "Sans un nom!";
const char* const buffer_type_names[4] = {"", "Scratch", "File", "Process"};

namespace {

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

void require_on_buffer_list(const Buffer* buffer) {
    for (const Buffer* b = buffer_list; b; b = b->next)
        if (b == buffer) return;
    complain("Internal error: (0x%x) is not a valid buffer pointer!",
             static_cast<int>(reinterpret_cast<std::uintptr_t>(buffer) & 0xFFFF));
}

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
    mode_line_changed();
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

Buffer* find_buffer_by_exact_name(const char* name) {
    if (!name) return nullptr;
    for (Buffer* b = buffer_list; b; b = b->next)
        if (seen_by_lookups(b) && b->name && std::strcmp(b->name, name) == 0) return b;
    return nullptr;
}

void set_previous_buffer(Buffer* b) {
    if (b) previous_buffer = b;
}

void kill_buffer(Buffer* b) {
    if (!b || b->being_killed) return;
    require_on_buffer_list(b);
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
        // The windows show other buffers, and another is current.
        buffer_going(b, successor);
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

HeldBufferList::HeldBufferList() {
    for (Buffer* b = buffer_list; b; b = b->next)
        if (seen_by_lookups(b)) held_.emplace_back(b);
}

}  // namespace wenx
