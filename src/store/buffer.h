// Buffers and the buffer list.
#pragma once

#include <cstdint>

#include "store/line.h"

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
    std::uint64_t file_device = 0;
    std::uint64_t file_inode = 0;
    std::int64_t file_mtime = 0;
    Line* first_line = nullptr;
    Line* line = nullptr;  // the point's line
    Line* last_line = nullptr;
    int char_index = 0;    // the point's character index within its line
    Mark* mark_ring[8] = {};
    Mark* marks = nullptr;
    unsigned char ring_index = 0;
    unsigned char type = buffer_file;
    unsigned char not_read = 0;
    unsigned char modified = 0;
    int major_mode = 1;
    int minor_modes = 0;
};

extern Buffer* buffer_list;
extern Buffer* current_buffer;
extern Buffer* previous_buffer;
extern char default_buffer_name[];

}  // namespace wenx
