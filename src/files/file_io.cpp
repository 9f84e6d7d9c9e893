// Reading and writing files: opening them for the rest of the editor, reading
// a file into a buffer or at point, and writing a buffer or a region (how a
// write goes over a file without losing it is save_file.cpp's concern).
//
// These are the only routines that move a buffer's text to or from a file.
// Invariants kept here:
// - a file is opened by its full name, so what is opened never depends on
//   the system's current directory agreeing with the directory stack;
// - the working line is stored before anything is written, so an error of
//   the write (code 1, which reloads the point line) never loses its edits;
//   only a store too full to take it leaves it unstored, and the point
//   line's text is then written from the working line all the same.
#include "files/file_io.h"

#include <cerrno>
#include <cstring>

#include "command/file_prompt.h"
#include "command/prompt.h"
#include "display/format.h"
#include "display/message.h"
#include "edit/insert.h"
#include "files/paths.h"
#include "files/save_file.h"
#include "platform/files.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/marks.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"

namespace wenx {

unsigned char file_io_buffer[file_io_buffer_size];
const char* const bad_filename_chars = "*|<>? ";

int allow_bad_filenames = 0;
int files_should_end_with_newline = 1;
int make_backup_files = 0;

namespace {

// The longest text the working line holds.
constexpr int working_line_limit = line_buffer_size - 1;

const char* verb_of(int mode) {
    return mode == file_mode_read ? "open" : "create";
}

// Opens the handle for a mode.  *old_length receives the length of a file
// opened for appending, or -1 when the append created it.
int open_handle(const char* name, int mode, long* old_length) {
    *old_length = -1;
    switch (mode) {
        case file_mode_read:
            return platform::dos_open(name, platform::open_read);
        case file_mode_write:
            return platform::dos_create(name, static_cast<unsigned>(file_creation_mode));
        case file_mode_append: {
            int handle = platform::dos_open(name, platform::open_write);
            if (handle < 0) {
                // Only a missing file is created: any other refusal stands.
                if (platform::last_error() != ENOENT) return -1;
                return platform::dos_create(name, static_cast<unsigned>(file_creation_mode));
            }
            long end = platform::dos_seek(handle, 0, platform::seek_end);
            if (end < 0) {
                int e = platform::last_error();
                platform::dos_close(handle);
                platform::set_last_error(e);
                return -1;
            }
            *old_length = end;
            return handle;
        }
        default:
            platform::set_last_error(EINVAL);
            return -1;
    }
}

// A file opened for reading must be a regular file: a device read as a
// file would wait on it, or never end.  -1 (the handle closed, the error
// EACCES) for anything else.
int only_regular(int handle) {
    platform::FileStatus status;
    if (platform::dos_fstat(handle, &status) == 0 && status.is_regular) return handle;
    platform::dos_close(handle);
    platform::set_last_error(EACCES);
    return -1;
}

// files-should-end-with-newline: a buffer whose last line is not empty gains
// an empty last line; the point stays where it is.
void end_buffer_with_newline() {
    Buffer* b = current_buffer;
    if (!files_should_end_with_newline || line_length(b->last_line) == 0) return;
    Line* last = b->last_line;
    int length = line_length(last);
    Line* added = insert_line_after(b, last);
    added->address = put_line("");
    fix_marks_on_insert(last, length, added, 0);
    mark_modified();
}

// What a write goes over: the text between two positions, or (whole) the
// current buffer, whose positions are taken once the final line end has been
// added.
struct WriteText {
    bool whole = false;
    Line* line1 = nullptr;
    int char1 = 0;
    Line* line2 = nullptr;
    int char2 = 0;
    int order = 0;
};

void write_text(Stream* stream, WriteText& text) {
    if (text.whole) {
        end_buffer_with_newline();
        Buffer* b = current_buffer;
        text.line1 = b->first_line;
        text.char1 = 0;
        text.line2 = b->last_line;
        text.char2 = line_length(b->last_line);
        text.order = 0;
    }
    write_lines(stream, text.line1, text.char1, text.line2, text.char2, text.order);
}

// The writing of text of the current buffer.
FileWrite text_write(WriteText& text) {
    FileWrite how;
    how.put = [&text](Stream* stream) { write_text(stream, text); };
    return how;
}

}  // namespace

// The stream's name, which the stream layer's I/O error shows, is the user's
// file in its short form, whatever file the handle is.
Stream* attach_file_stream(const char* name, int handle, int mode, unsigned char* buffer,
                           int quiet) {
    platform::dos_set_binary(handle, true);
    Stream* stream;
    try {
        stream = stream_attach(display_file_name(name, 0), static_cast<unsigned>(mode), handle,
                               buffer, file_io_buffer_size);
    } catch (...) {
        platform::dos_close(handle);
        throw;
    }
    if (quiet != 1) {
        bool read_only = platform::dos_access(name, platform::access_write) != 0 &&
                         platform::last_error() != ENOENT;
        stream->flags |= stream_flag_report_counts;
        message_now("\"%s\"%s", display_file_name(name, 1), read_only ? " [Read only]" : "");
    }
    return stream;
}

Stream* open_file(const char* name, unsigned char* buffer, int mode, int complain_mode, int quiet,
                  long* old_length) {
    long unasked;
    if (!old_length) old_length = &unasked;
    file_line_count = 0;
    file_char_count = 0;
    int handle = open_handle(name, mode, old_length);
    if (handle >= 0 && mode == file_mode_read) handle = only_regular(handle);
    if (handle < 0) {
        int e = platform::last_error();
        if (complain_mode == 2) complain("Couldn't %s \"%s\".", verb_of(mode), name);
        message("Couldn't %s \"%s\".", verb_of(mode), name);
        platform::set_last_error(e);
        return nullptr;
    }
    return attach_file_stream(name, handle, mode, buffer, quiet);
}

// The line count is shown in 32 bits like the character count: a file of
// more than 32,767 lines is no rarity.
void report_file_counts() {
    message_append(" %D lines, %D characters.", file_line_count, file_char_count);
}

bool same_file_name(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

void copy_file_name(char* out, const char* name) {
    if (std::strlen(name) >= path_storage_size) complain("[Path name too long]");
    std::strcpy(out, name);
}

void close_file(Stream* stream) {
    if (!stream) return;
    if (stream->flags & stream_flag_report_counts) report_file_counts();
    stream_close(stream);
}

void read_file(const char* name, int insert) {
    Buffer* b = current_buffer;
    if (!insert) {
        b->not_read = 0;
        record_file_stamp(b);
    }
    if (!insert) b->not_read_whole = 1;
    Stream* stream = open_file(name, file_io_buffer, file_mode_read, 0, 0);
    if (!stream) {
        if (!insert && platform::last_error() == ENOENT) {
            set_message("(new file)");
            b->not_read_whole = 0;
        }
        return;
    }
    Line* start_line = b->line;
    int start_index = b->char_index;
    int whole = read_into_buffer(stream);
    if (insert && file_char_count > 0) {
        mark_modified();
        push_mark_at_point();
    }
    // Back to the start of the inserted text, with the working line as stored.
    save_line_buffer();
    b->line = start_line;
    b->char_index = start_index;
    get_line(start_line->address, line_buffer);
    line_buffer_changed = 0;
    bool nul_dropped = (stream->flags & stream_flag_nul_dropped) != 0;
    int read_error = (stream->flags & stream_flag_error) ? stream->read_error : 0;
    close_file(stream);
    // Said after the counts, which still count every byte of the file.
    if (nul_dropped) message_append(" [NUL removed]");
    // The stream showed the read error on the terminal, where the next
    // redisplay overwrites it; the message keeps it, so that what was read
    // is not taken for the whole file.
    if (read_error) message_append(" [Read error %d]", read_error);
    if (!insert && whole) b->not_read_whole = 0;
}

int read_into_buffer(Stream* stream) {
    Buffer* b = current_buffer;
    // Stored first: an error of the read reloads the point line from the
    // store, which then holds every edit.
    save_line_buffer();
    tmp_read_incomplete = 0;
    Line* start_line = b->line;
    int start_index = b->char_index;
    char tail[line_buffer_size];
    std::strcpy(tail, line_buffer + start_index);
    int tail_length = static_cast<int>(std::strlen(tail));

    int whole = 1;
    int more = stream_read_line(stream, line_buffer + start_index, line_buffer_size - start_index,
                                NulByte::dropped);
    if (more != 0 && !(stream->flags & stream_flag_eof)) whole = 0;  // too long
    try {
        start_line->address = put_line(line_buffer);
    } catch (...) {
        // Nothing is read: the point line is as it was stored.
        get_line(start_line->address, line_buffer);
        line_buffer_changed = 0;
        throw;
    }
    line_buffer_changed = 0;

    Line* last = start_line;
    try {
        while (more == 0) {
            last = insert_line_after(b, last);
            more = read_line_to_tmp(last, stream);
        }
    } catch (...) {
        // The rest of the point line goes after what was read, on a line of
        // its own, rather than being lost with the read.
        if (tail_length > 0) {
            try {
                Line* rest = insert_line_after(b, last);
                rest->address = put_line(tail);
                fix_marks_on_insert(start_line, start_index, rest, 0);
            } catch (...) {
            }
        }
        get_line(start_line->address, line_buffer);
        line_buffer_changed = 0;
        throw;
    }
    if (tmp_read_incomplete || (stream->flags & (stream_flag_error | stream_flag_nul_dropped)))
        whole = 0;

    // The point goes to the end of the inserted text, where the old rest of
    // the line follows: joined with the last line read when the working line
    // holds both, else on a line of its own.  That line's text is left in
    // the working line, stored when the point leaves it, so that a store too
    // full for it loses nothing.
    Line* end_line = last;
    int end_index = line_length(last);
    if (tail_length > 0 && end_index + tail_length > working_line_limit) {
        end_line = insert_line_after(b, last);  // the empty text until it is stored
        end_index = 0;
    }
    if (end_line != start_line) get_line(end_line->address, line_buffer);
    std::memcpy(line_buffer + end_index, tail, static_cast<std::size_t>(tail_length) + 1);
    b->line = end_line;
    b->char_index = end_index;
    line_buffer_changed = tail_length > 0 ? 1 : 0;
    fix_marks_on_insert(start_line, start_index, end_line, end_index);
    return whole;
}

void write_lines(Stream* stream, Line* line1, int char1, Line* line2, int char2, int order) {
    save_line_buffer_if_room();
    if (order) order_positions(line1, char1, line2, char2);
    char text[line_buffer_size];
    for (Line* line = line1; line; line = line->next) {
        copy_line_text(line, text);
        int length = static_cast<int>(std::strlen(text));
        int from = line == line1 ? char1 : 0;
        int to = line == line2 ? char2 : length;
        if (from < 0) from = 0;
        if (to > length) to = length;
        if (to > from) {
            stream_write(text + from, to - from, stream);
            file_char_count += to - from;
        }
        if (line == line2) break;
        stream_putc('\r', stream);
        stream_putc('\n', stream);
        ++file_line_count;
        ++file_char_count;
    }
    stream_flush(stream);
}

void write_buffer_file(const char* name, int append) {
    save_line_buffer_if_room();
    Buffer* b = current_buffer;
    char target[path_storage_size];
    copy_file_name(target, name);
    WriteText text;
    text.whole = true;
    if (append) {
        append_to(target, text_write(text));
        record_file_stamp(b);
        return;
    }
    bool own_file = same_file_name(target, b->file_name);
    if (own_file && b->not_read_whole) {
        // The question runs commands: a buffer killed meanwhile is not
        // written, nor the buffer current instead of it.
        HeldBuffer written(b);
        confirm("\"%s\" was not read whole; write it anyway? ", display_file_name(target, 1));
        b = written.live();
    }
    write_over(target, text_write(text));
    record_file_stamp(b);
    // The file now holds the buffer's text.
    if (own_file) b->not_read_whole = 0;
}

void write_region_to_file(int append) {
    current_mark();
    char name[path_storage_size];
    ask_file_name(nullptr, nullptr, name);
    // The region is taken only after the questions: commands run while they
    // are answered may have moved its ends or deleted its lines.
    if (!append) confirm_file_overwrite(name);
    Mark* mark = current_mark();
    WriteText text;
    text.line1 = mark->line;
    text.char1 = mark->char_index;
    text.line2 = current_buffer->line;
    text.char2 = current_buffer->char_index;
    text.order = 1;
    if (append)
        append_to(name, text_write(text));
    else
        write_over(name, text_write(text));
}

void confirm_file_overwrite(const char* name) {
    if (!name || same_file_name(name, current_buffer->file_name)) return;
    platform::FileStatus status;
    if (platform::dos_stat(name, &status) != 0) return;
    // Only a file or a device is written: anything else (a FIFO, which would
    // hold the write, a directory) is refused before the question, as its
    // open would refuse it.
    if (!status.is_regular && !status.is_char_device)
        complain("Couldn't %s \"%s\".", "create", name);
    // A device (the console, the printer) is written without a question.
    if (status.is_char_device) return;
    request_bell();
    confirm("\"%s\" already exists; overwrite it? ", name);
}

const char* couldnt_message(const char* verb, const char* name) {
    return format_static("Couldn't %s \"%s\".", verb, name);
}

}  // namespace wenx
