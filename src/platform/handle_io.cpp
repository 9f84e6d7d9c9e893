// What stands behind a handle, and the reads, writes and seeks of a regular
// file that no one but its handle reaches.
//
// Invariants kept here alone:
//  - a handle's device test (terminal or not, the editor's terminal or not,
//    regular file or not) is taken at most once per descriptor the handle
//    names: it is forgotten when the handle is opened, closed or duplicated
//    (onto or from), and taken again at the next question.  The editor's own
//    descriptors 0, 1 and 2 are tested afresh every time, since they are not
//    this layer's to keep track of;
//  - a handle has its own offset only when it is a regular file opened or
//    created through this layer, numbered 3 or above (no child ever gets it)
//    and never duplicated.  Its offset is kept here, its reads and writes are
//    positioned at it (pread, pwrite) and a seek costs no system call; the
//    descriptor's own offset is left alone and is put right before the
//    handle is duplicated, after which it is the only offset again;
//  - the read-ahead buffer holds bytes of one handle opened for reading only,
//    exactly as the file had them at the offset it was filled from.  It is
//    dropped on every seek of that handle, on its close and when it is
//    duplicated, so a read returns what a read of the descriptor would have
//    returned: as many bytes as asked, fewer only at the end of the file.
//    Writes made meanwhile through another handle to the same file are not
//    seen in the bytes already read ahead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/internal.h"

namespace platform::internal {

namespace {

struct HandleState {
    bool made = false;    // opened or duplicated by this layer, not closed since
    bool shared = false;  // a standard handle or a duplicate: the descriptor's offset is the one
    bool tested = false;  // the device test below has been taken
    bool terminal = false;
    bool terminal_input = false;   // the same device as the editor's terminal input
    bool terminal_output = false;  // ... output
    bool own_offset = false;       // reads, writes and seeks go by `offset`
    bool read_ahead = false;       // opened for reading only: reads go through the buffer
    off_t offset = 0;
};

std::vector<HandleState> g_states;

// Read ahead in chunks of this size; reads of more go straight to the file.
constexpr std::size_t read_ahead_size = 32 * 1024;
struct ReadAhead {
    int handle = -1;  // whose bytes these are; -1 none
    off_t at = 0;     // the file offset of data[0]
    std::size_t length = 0;
    unsigned char data[read_ahead_size];
};
ReadAhead g_ahead;

HandleState* state_of(int handle) {
    if (handle < 0 || std::size_t(handle) >= g_states.size()) return nullptr;
    HandleState& s = g_states[std::size_t(handle)];
    return s.made ? &s : nullptr;
}

void drop_read_ahead(int handle) {
    if (g_ahead.handle == handle) {
        g_ahead.handle = -1;
        g_ahead.length = 0;
    }
}

bool same_terminal(int fd, int real) {
    if (!isatty(fd) || !isatty(real)) return false;
    if (fd == real) return true;
    struct stat a, b;
    return fstat(fd, &a) == 0 && fstat(real, &b) == 0 && a.st_rdev == b.st_rdev;
}

// The device test of a descriptor this layer owns: one fstat, and for a
// character device the terminal questions.
void take_device_test(HandleState& s, int handle, int fd) {
    s.tested = true;
    s.terminal = s.terminal_input = s.terminal_output = false;
    s.own_offset = s.read_ahead = false;
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    if (S_ISCHR(st.st_mode)) {
        s.terminal = isatty(fd) != 0;
        if (s.terminal) {
            s.terminal_input = same_terminal(fd, 0);
            s.terminal_output = same_terminal(fd, 1);
        }
        return;
    }
    if (!S_ISREG(st.st_mode) || s.shared || handle < 3) return;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return;
    s.own_offset = true;
    s.read_ahead = (flags & O_ACCMODE) == O_RDONLY;
}

// The tested state of a handle of ours; null for the editor's own
// descriptors 0, 1 and 2, which are asked afresh.
HandleState* tested_state(int handle, int fd) {
    if (fd < 3) return nullptr;
    HandleState* s = state_of(handle);
    if (s && !s->tested) take_device_test(*s, handle, fd);
    return s;
}

ssize_t pread_retrying(int fd, void* buffer, std::size_t n, off_t at) {
    for (;;) {
        ssize_t r = pread(fd, buffer, n, at);
        if (r >= 0 || errno != EINTR) return r;
    }
}

}  // namespace

void handle_made(int handle, bool duplicate) {
    if (handle < 0) return;
    if (std::size_t(handle) >= g_states.size()) g_states.resize(std::size_t(handle) + 1);
    drop_read_ahead(handle);
    HandleState& s = g_states[std::size_t(handle)];
    s = HandleState{};
    s.made = true;
    // A standard handle is what a child gets: its offset must be the descriptor's.
    s.shared = duplicate || handle < 3;
}

void handle_gone(int handle) {
    drop_read_ahead(handle);
    if (handle >= 0 && std::size_t(handle) < g_states.size())
        g_states[std::size_t(handle)] = HandleState{};
}

void handle_shares(int handle, int fd) {
    HandleState* s = state_of(handle);
    if (!s) return;
    drop_read_ahead(handle);
    if (s->own_offset) {
        // The copy starts where this handle stands.
        while (lseek(fd, s->offset, SEEK_SET) < 0 && errno == EINTR) {
        }
    }
    s->shared = true;
    s->tested = false;
}

bool is_terminal_input(int fd) { return same_terminal(fd, 0); }
bool is_terminal_output(int fd) { return same_terminal(fd, 1); }

bool handle_is_terminal(int handle, int fd) {
    if (HandleState* s = tested_state(handle, fd)) return s->terminal;
    return isatty(fd) != 0;
}
bool handle_reads_terminal(int handle, int fd) {
    if (HandleState* s = tested_state(handle, fd)) return s->terminal_input;
    return is_terminal_input(fd);
}
bool handle_writes_terminal(int handle, int fd) {
    if (HandleState* s = tested_state(handle, fd)) return s->terminal_output;
    return is_terminal_output(fd);
}

bool positioned_read(int handle, int fd, void* buffer, std::size_t n, int* result) {
    HandleState* s = tested_state(handle, fd);
    if (!s || !s->own_offset) return false;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        if (s->read_ahead && g_ahead.handle == handle && s->offset >= g_ahead.at &&
            s->offset < g_ahead.at + off_t(g_ahead.length)) {
            std::size_t from = std::size_t(s->offset - g_ahead.at);
            std::size_t take = g_ahead.length - from;
            if (take > n - done) take = n - done;
            std::memcpy(out + done, g_ahead.data + from, take);
            done += take;
            s->offset += off_t(take);
            continue;
        }
        bool through_buffer = s->read_ahead && n - done < read_ahead_size;
        ssize_t r = through_buffer ? pread_retrying(fd, g_ahead.data, read_ahead_size, s->offset)
                                   : pread_retrying(fd, out + done, n - done, s->offset);
        if (r < 0 && errno == ESPIPE && s->offset == 0 && done == 0) {
            // A regular file that cannot be read at an offset (some of /proc):
            // nothing has moved yet, so the descriptor's own offset is right.
            s->own_offset = s->read_ahead = false;
            return false;
        }
        if (r < 0) {
            // What was read stands; the error comes again with the next read.
            if (done > 0) break;
            *result = fail(errno);
            return true;
        }
        if (r == 0) break;
        if (through_buffer) {
            g_ahead.handle = handle;
            g_ahead.at = s->offset;
            g_ahead.length = std::size_t(r);
            continue;
        }
        done += std::size_t(r);
        s->offset += off_t(r);
        // A regular file gives all it has: a short read is its end.
        break;
    }
    *result = int(done);
    return true;
}

bool positioned_write(int handle, int fd, const void* data, std::size_t n, std::size_t* done,
                      int* error) {
    HandleState* s = tested_state(handle, fd);
    if (!s || !s->own_offset) return false;
    const char* p = static_cast<const char*>(data);
    *done = 0;
    *error = 0;
    while (*done < n) {
        ssize_t r = pwrite(fd, p + *done, n - *done, s->offset + off_t(*done));
        if (r > 0) {
            *done += std::size_t(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno == ESPIPE && s->offset == 0 && *done == 0) {
            s->own_offset = s->read_ahead = false;
            return false;
        }
        *error = r < 0 ? errno : EIO;
        break;
    }
    s->offset += off_t(*done);
    return true;
}

bool positioned_seek(int handle, int fd, long offset, int whence, long* result) {
    HandleState* s = tested_state(handle, fd);
    if (!s || !s->own_offset) return false;
    drop_read_ahead(handle);
    off_t target;
    if (whence == SEEK_END) {
        // Only the descriptor knows where the end is; its offset goes there too.
        target = lseek(fd, off_t(offset), SEEK_END);
        if (target < 0) {
            *result = fail(errno);
            return true;
        }
    } else {
        target = off_t(offset) + (whence == SEEK_CUR ? s->offset : 0);
        if (target < 0) {
            *result = fail(EINVAL);
            return true;
        }
    }
    s->offset = target;
    *result = long(target);
    return true;
}

}  // namespace platform::internal
