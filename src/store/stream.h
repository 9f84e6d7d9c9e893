// Buffered streams: all file input and output of the editor, all terminal
// output of the termcap programs and all formatted text pass through here.
//
// A stream is a slot of a fixed table of twenty.  It buffers reads and writes,
// remembers end of file and errors, and every stream but the terminal's is
// closed en masse after a complaint.  The same record is the formatter's sink
// when it formats into a caller's memory (a string stream, which drops what
// does not fit).
#pragma once

#include <cstddef>
#include <cstdint>

namespace wenx {

enum StreamFlag : unsigned {
    stream_flag_read = 0x01,
    stream_flag_write = 0x02,
    stream_flag_append = 0x04,
    stream_flag_eof = 0x08,
    stream_flag_string = 0x10,
    stream_flag_error = 0x20,
    stream_flag_keep_open = 0x40,
    stream_flag_owns_buffer = 0x80,
    stream_flag_report_counts = 0x100,
    // A NUL byte was dropped from a line read with NulByte::dropped (or by the
    // store's line reader): what was read is not the file as it stands.
    stream_flag_nul_dropped = 0x200,
};

// What stream_read_line makes of a NUL byte.  Init files, the documentation
// and process output end a line there; the text files the editor edits drop
// the byte and keep the rest of the line (stream_flag_nul_dropped is set).
enum class NulByte { ends_line, dropped };

struct Stream {
    // Reading: bytes left unread in the buffer.  Writing: room left.  A get or
    // put decrements it first and takes the slow path when it goes negative.
    int count = 0;
    int size = 0;
    int handle = -1;  // -1 for a string stream
    unsigned flags = 0;  // 0: the slot is free
    unsigned char* ptr = nullptr;
    unsigned char* base = nullptr;
    char* name = nullptr;  // allocated copy of the name opened with
    // The system's error number of the read that set stream_flag_error.
    int read_error = 0;
};

inline constexpr int stream_table_size = 20;
extern Stream stream_table[stream_table_size];
extern Stream* terminal_stream;
// The terminal stream's buffer size, which redisplay also uses as the number of
// characters written between checks for typeahead: 1 at start, 512 once the
// terminal output stream is open.
extern int output_check_interval;

// The counts of the file being read or written: stream_fill adds the bytes it
// reads to file_char_count, stream_read_line one line per line end.
extern int file_line_count;
extern std::int32_t file_char_count;

// The permission bits of files the stream layer creates (the variable
// `file-creation-mode`, octal 666 by default).
extern int file_creation_mode;

Stream* stream_make(const char* name, unsigned flags, int handle, unsigned char* buffer, int size);
Stream* stream_attach(const char* name, unsigned flags, int handle, unsigned char* buffer,
                      int size);
// mode & 7: 1 read, 2 create or truncate (file-creation-mode), 4 append
// (created as for 2 when it cannot be opened).  Null when the file cannot be
// opened or created; nothing is reported.
Stream* stream_open(const char* path, unsigned mode, unsigned char* buffer, int size);
void stream_close(Stream* stream);
void close_all_streams();

int stream_fill(Stream* stream);
int stream_overflow(int byte, Stream* stream);
inline void stream_flush(Stream* stream) { stream_overflow(-1, stream); }
void stream_write(const void* data, int n, Stream* stream);
void stream_seek(Stream* stream, std::int32_t offset);
int stream_read_line(Stream* stream, char* out, int max, NulByte nul = NulByte::ends_line);
// Copies into out the bytes already in the buffer that come before its next
// LF, CR or NUL, at most max of them, and takes them from the stream; never
// refills.  Returns how many (0 when the buffer is empty or its next byte is
// one of those three).  The line readers' fast path: the bytes that need no
// decision.
int stream_take_plain(Stream* stream, char* out, int max);
void stream_skip_line(Stream* stream);

// A byte, 0 to 255, or -1 at end of file.
inline int stream_getc(Stream* s) {
    if (--s->count < 0) return stream_fill(s);
    return *s->ptr++;
}
// The byte stored, or -1 when the stream refuses it.
inline int stream_putc(int c, Stream* s) {
    if (--s->count < 0) return stream_overflow(c & 0xFF, s);
    *s->ptr = static_cast<unsigned char>(c);
    return *s->ptr++;
}

// Terminal output.
void terminal_put_char(int c);
void terminal_put_string(const char* text);
void flush_terminal();
// A termcap capability string with the number of lines it affects; nothing for
// a null capability.
void put_pad(const char* capability, int lines);
void open_terminal_output(unsigned char* buffer);

}  // namespace wenx
