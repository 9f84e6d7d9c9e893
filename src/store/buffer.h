// Buffers and the buffer list.
//
// A buffer is a named sequence of lines, optionally visiting a file.  All
// buffers are on one list in creation order; exactly one is current, and the
// point is the current buffer's point line and index.  This concern keeps
// these invariants: a buffer always has at least one line; its lines form one
// doubly linked list from first_line to last_line and its point line is one
// of them; it owns its lines, its marks, its name (unless it is the shared
// default) and its file name; nothing of a killed buffer is freed until every
// holder of it (windows, the previous buffer, recursive edits, the error
// list) has been repaired.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "store/line.h"
#include "store/line_list.h"

namespace wenx {

struct Mark;

enum BufferType : unsigned char { buffer_scratch = 1, buffer_file = 2, buffer_process = 3 };

enum MinorMode : int {
    minor_auto_indent = 0x01,
    minor_show_match = 0x02,
    minor_auto_fill = 0x04,
    minor_over_write = 0x08,
    minor_word_abbrev = 0x10,
};

struct Buffer {
    Buffer* next = nullptr;
    // An allocated copy, or the shared default_buffer_name.
    char* name = nullptr;
    // The visited file's full name (lower case, expanded); null for none.
    char* file_name = nullptr;
    // The file's status when it was last read or written; 0 for no stamp.
    std::uint64_t file_device = 0;
    std::uint64_t file_inode = 0;
    std::int64_t file_mtime = 0;
    Line* first_line = nullptr;
    Line* line = nullptr;  // the point's line
    Line* last_line = nullptr;
    int char_index = 0;  // the point's character index within its line
    Mark* mark_ring[8] = {};
    Mark* marks = nullptr;  // every mark of the buffer, newest first
    unsigned char ring_index = 0;
    unsigned char type = buffer_file;
    unsigned char not_read = 0;  // its file has not been read into it yet
    unsigned char modified = 0;
    int major_mode = 1;
    int minor_modes = 0;
    // Its file was not read whole: a line too long, a NUL inside a line, a
    // read error, or a read cut short by an error.  The reader of a file sets
    // it before the read starts and clears it only when the read ends
    // normally; saving over the file asks first while it is set.
    unsigned char not_read_whole = 0;
    // Set while kill_buffer repairs the holders of the buffer: the lookups by
    // name, number and file no longer see it.
    unsigned char being_killed = 0;
};

extern Buffer* buffer_list;
extern Buffer* current_buffer;
// The default of select-buffer; never a killed buffer.
extern Buffer* previous_buffer;
// "Sans un nom!", the name every new buffer starts with; never resized or freed.
extern char default_buffer_name[];
// "Scratch", "File", "Process", indexed by type.
extern const char* const buffer_type_names[4];

// A new buffer at the tail of the list: one empty line, type File, mode Text.
Buffer* new_buffer();
Buffer* append_buffer_record();
void set_buffer_name(Buffer* buffer, const char* name);
void record_file_stamp(Buffer* buffer);
// The first buffer with exactly that name, else null: never by number, for a
// name that is not the user's choice of a buffer (the first word of a
// command, say, which may well be a number).
Buffer* find_buffer_by_exact_name(const char* name);
// Ignores null.
void set_previous_buffer(Buffer* buffer);
// Removes the buffer: its windows show another buffer (or are deleted), the
// current buffer changes when it was current (both through the holders'
// buffer_going), and only then are its lines, marks and names freed.  When
// that fails the buffer stays as it was.
void kill_buffer(Buffer* buffer);
// A record not on the list is the complaint "Internal error: (0x%x) is not a
// valid buffer pointer!".
void require_on_buffer_list(const Buffer* buffer);
// The buffers the lookups see: every buffer but one being killed.
inline bool seen_by_lookups(const Buffer* buffer) { return !buffer->being_killed; }
// Empties the buffer to one empty line; modified and the file fields stay.
void clear_buffer_text(Buffer* buffer);
// The old block resized to size, or a fresh block (contents not kept).
char* resize_or_alloc(char* old, int size);
// 1 when a File buffer (all: a File or Process buffer) is modified.
int modified_buffers_exist(int all);

// A buffer held across a call that may run commands (a prompt, a recursive
// edit, the auto-execute entries of a naming), any of which may kill it.  The
// hold lets go when the buffer is killed, so a freed record whose memory went
// to a new buffer is never taken for it: compare with get(), never with a
// Buffer* kept beside it.
class HeldBuffer {
  public:
    explicit HeldBuffer(Buffer* buffer) : hold_(buffer, nullptr) {}
    // The buffer; null once it has been killed (or when none was held).
    Buffer* get() const { return hold_.buffer(); }
    // The buffer; "[No such buffer]" once it has been killed.
    Buffer* live() const;

  private:
    HeldPosition hold_;
};

// The buffers of the list when it is made, in list order, each held: for a
// walk that runs commands as it goes (questions, saves, kills).  A buffer
// killed meanwhile reads as null; one made meanwhile is not in it; a buffer
// being killed is left out, as the lookups leave it out.
class HeldBufferList {
  public:
    HeldBufferList();
    std::size_t size() const { return held_.size(); }
    Buffer* operator[](std::size_t i) const { return held_[i].get(); }

  private:
    // A deque: its elements never move, and a hold must not.
    std::deque<HeldBuffer> held_;
};

}  // namespace wenx
