// Buffered streams over DOS file handles, and the terminal output stream.
//
// These are the only routines that move a file's bytes in or out, so they
// alone keep file_char_count and file_line_count.  A short write to a file
// marks the stream and raises the I/O error; a short write of the terminal
// stream is ignored (the firmware console reports no bytes written).
#include "store/stream.h"

#include <cstring>

#include "platform/files.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/reports.h"
#include "store/text.h"

namespace wenx {

Stream stream_table[stream_table_size];

namespace {

// Until the terminal output stream is open every character reaches the
// screen before the next one is put.
unsigned char startup_buffer[1];
Stream startup_terminal_stream = {0, 1, 1, stream_flag_write, startup_buffer, startup_buffer, nullptr};

}  // namespace

Stream* terminal_stream = &startup_terminal_stream;
int output_check_interval = 1;
int file_line_count = 0;
std::int32_t file_char_count = 0;
int file_creation_mode = 0666;

Stream* stream_make(const char* name, unsigned flags, int handle, unsigned char* buffer, int size) {
    Stream* s = nullptr;
    for (Stream& slot : stream_table)
        if (slot.flags == 0) {
            s = &slot;
            break;
        }
    if (!s) complain("[Too many open files!]");
    char* name_copy = copy_string(name ? name : "");
    if (!buffer) {
        try {
            buffer = static_cast<unsigned char*>(checked_alloc(static_cast<std::size_t>(size)));
        } catch (...) {
            checked_free(name_copy);
            throw;
        }
        flags |= stream_flag_owns_buffer;
    }
    s->count = 0;
    s->size = size;
    s->handle = handle;
    s->flags = flags;
    s->ptr = s->base = buffer;
    s->name = name_copy;
    return s;
}

Stream* stream_attach(const char* name, unsigned flags, int handle, unsigned char* buffer,
                      int size) {
    return stream_make(name, flags, handle, buffer, size);
}

Stream* stream_open(const char* path, unsigned mode, unsigned char* buffer, int size) {
    int handle = -1;
    switch (mode & 7) {
        case stream_flag_read: handle = platform::dos_open(path, platform::open_read); break;
        case stream_flag_write:
            handle = platform::dos_create(path, static_cast<unsigned>(file_creation_mode));
            break;
        case stream_flag_append:
            handle = platform::dos_open(path, platform::open_write);
            if (handle >= 0) {
                if (platform::dos_seek(handle, 0, platform::seek_end) < 0) {
                    platform::dos_close(handle);
                    handle = -1;
                }
            } else {
                handle = platform::dos_create(path, static_cast<unsigned>(file_creation_mode));
            }
            break;
        default: return nullptr;
    }
    if (handle < 0) return nullptr;
    platform::dos_set_binary(handle, true);
    try {
        return stream_make(path, mode, handle, buffer, size);
    } catch (...) {
        platform::dos_close(handle);  // nothing stays open
        throw;
    }
}

void stream_close(Stream* stream) {
    if (!stream || stream->flags == 0) return;
    // The slot is given back whatever the flush does: a failed flush still
    // raises its error, but leaves no half-closed stream behind.
    ScopeExit release([stream] {
        if (stream->handle >= 0 && !(stream->flags & stream_flag_string))
            platform::dos_close(stream->handle);
        if (stream->flags & stream_flag_owns_buffer) checked_free(stream->base);
        checked_free(stream->name);
        *stream = Stream{};
    });
    if (stream->flags & (stream_flag_write | stream_flag_append)) stream_flush(stream);
}

void close_all_streams() {
    for (Stream& slot : stream_table) {
        if (slot.flags == 0 || (slot.flags & stream_flag_keep_open)) continue;
        try {
            stream_close(&slot);
        } catch (const Unwind&) {
            // A stream whose flush fails now is dropped: its error has been
            // reported once already, or is reported by this message.
        }
    }
}

int stream_fill(Stream* stream) {
    if (stream->flags & (stream_flag_eof | stream_flag_error)) return -1;
    stream->ptr = stream->base;
    int n = platform::dos_read(stream->handle, stream->base, static_cast<std::size_t>(stream->size));
    if (n < 0) {
        stream->count = 0;
        stream->read_error = platform::last_error();
        terminal_printf("[Read error %d]", stream->read_error);
        stream->flags |= stream_flag_error;
        return -1;
    }
    stream->count = n;
    if (n == 0) {
        stream->flags |= stream_flag_eof;
        return -1;
    }
    file_char_count += n;
    --stream->count;
    return *stream->ptr++;
}

int stream_overflow(int byte, Stream* stream) {
    if (stream->flags & (stream_flag_read | stream_flag_string | stream_flag_error)) return -1;
    int buffered = static_cast<int>(stream->ptr - stream->base);
    if (buffered > 0) {
        int written = console_write(stream->handle, stream->base, static_cast<std::size_t>(buffered));
        if (written < buffered && stream != terminal_stream) {
            stream->flags |= stream_flag_error;
            stream->count = 0;
            stream->ptr = stream->base;
            error("[I/O error(%d); file = %s, fd = %d]", platform::last_error(), stream->name,
                  stream->handle);
        }
    }
    stream->count = stream->size;
    stream->ptr = stream->base;
    if (byte < 0) return -1;
    return stream_putc(byte, stream);
}

void stream_write(const void* data, int n, Stream* stream) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < n; ++i) stream_putc(bytes[i], stream);
}

void stream_seek(Stream* stream, std::int32_t offset) {
    if (stream->flags & (stream_flag_write | stream_flag_append)) stream_flush(stream);
    stream->count = 0;
    stream->ptr = stream->base;
    // The next get refills from the new place, also after end of file was seen.
    stream->flags &= ~stream_flag_eof;
    platform::dos_seek(stream->handle, offset, platform::seek_set);
}

int stream_take_plain(Stream* stream, char* out, int max) {
    if (stream->count <= 0 || max <= 0) return 0;
    std::size_t limit = static_cast<std::size_t>(stream->count < max ? stream->count : max);
    const unsigned char* from = stream->ptr;
    for (int stop : {'\n', '\r', '\0'})
        if (const void* at = std::memchr(from, stop, limit))
            limit = static_cast<std::size_t>(static_cast<const unsigned char*>(at) - from);
    std::memcpy(out, from, limit);
    stream->ptr += limit;
    stream->count -= static_cast<int>(limit);
    return static_cast<int>(limit);
}

int stream_read_line(Stream* stream, char* out, int max, NulByte nul) {
    if (stream->flags & stream_flag_eof) return -1;
    int stored = 0;
    int c = stream_getc(stream);
    for (;;) {
        if (c < 0) {
            out[stored] = '\0';
            // A read that failed is no end of the file.
            if (stored > 0 && !(stream->flags & stream_flag_error))
                report_append(" [Incomplete last line]");
            stream->flags |= stream_flag_eof;
            return -1;
        }
        if (c == '\0' && nul == NulByte::dropped) {
            stream->flags |= stream_flag_nul_dropped;
            c = stream_getc(stream);
            continue;
        }
        if (c == '\n' || c == '\0') {
            out[stored] = '\0';
            ++file_line_count;
            return 0;
        }
        int next = -2;  // the byte read after a CR, handled by the same rules
        if (c == '\r') {
            next = stream_getc(stream);
            if (next == '\n') {
                out[stored] = '\0';
                ++file_line_count;
                return 0;
            }
        }
        if (stored >= max - 1) {
            out[stored] = '\0';
            report_append(" [Line too long]");
            report_bell();
            return -1;
        }
        out[stored++] = static_cast<char>(c);
        c = next == -2 ? stream_getc(stream) : next;
    }
}

void stream_skip_line(Stream* stream) {
    if (stream->flags & stream_flag_eof) return;
    for (;;) {
        int c = stream_getc(stream);
        if (c < 0) {
            stream->flags |= stream_flag_eof;
            return;
        }
        if (c == '\n') return;
    }
}

void terminal_put_char(int c) { stream_putc(c, terminal_stream); }

void terminal_put_string(const char* text) {
    for (; *text; ++text) stream_putc(static_cast<unsigned char>(*text), terminal_stream);
}

void flush_terminal() { stream_flush(terminal_stream); }

void put_pad(const char* capability, int lines) {
    if (!capability) return;
    console_put_padded(capability, lines);
}

void open_terminal_output(unsigned char* buffer) {
    flush_terminal();
    output_check_interval = 512;
    terminal_stream = stream_attach("con", stream_flag_write | stream_flag_keep_open, 1, buffer, 512);
}

}  // namespace wenx
