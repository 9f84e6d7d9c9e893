// DOS file services by handle on POSIX descriptors.
//
// Invariants kept here alone:
//  - every descriptor this layer opens or duplicates is close-on-exec and
//    numbered 3 or above, so a handle of 3 or more is its own descriptor and
//    never collides with the standard handles;
//  - the standard handles 0..2 are slots of a table: a slot holds the real
//    descriptor of the same number (the editor's own), a descriptor this layer
//    owns (a redirection), or -1 (closed).  A new handle fills the lowest
//    closed slot first, as DOS gave out the lowest free handle, so "close 0,
//    dup the pipe" makes the pipe handle 0;
//  - the editor's real descriptors 0, 1 and 2 are never closed or replaced
//    here: they stay the terminal whatever the table says.
#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace platform {

namespace {

int g_last_error = 0;
int g_standard[3] = {0, 1, 2};
// Binary flags by handle number.
std::vector<unsigned char> g_binary;

void set_binary_flag(int handle, bool binary) {
    if (handle < 0) return;
    if (std::size_t(handle) >= g_binary.size()) {
        if (!binary) return;
        g_binary.resize(std::size_t(handle) + 1, 0);
    }
    g_binary[std::size_t(handle)] = binary;
}

bool is_standard_fd(int fd) {
    return fd >= 3 && (g_standard[0] == fd || g_standard[1] == fd || g_standard[2] == fd);
}

// Makes sure an fd we just got is 3 or above (only a process started with a
// standard descriptor closed can get a lower one).
int lift(int fd) {
    if (fd < 0 || fd >= 3) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int e = errno;
    close(fd);
    errno = e;
    return moved;
}

// Turns a descriptor we own into a handle: the lowest closed standard slot, or
// the descriptor itself.
int install(int fd) {
    for (int slot = 0; slot < 3; ++slot) {
        if (g_standard[slot] == -1) {
            g_standard[slot] = fd;
            set_binary_flag(slot, false);
            internal::handle_made(slot, false);
            return slot;
        }
    }
    set_binary_flag(fd, false);
    internal::handle_made(fd, false);
    return fd;
}

int open_flags(int access) {
    switch (access) {
        case open_read:
            return O_RDONLY;
        case open_write:
            return O_WRONLY;
        case open_read_write:
            return O_RDWR;
        default:
            return -1;
    }
}

bool is_device_name(const char* dos_name, const char* device) {
    // The last component, with an optional trailing ':' ("con:").
    const char* last = dos_name;
    for (const char* p = dos_name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') last = p + 1;
    if (*last == '\0' && last > dos_name && last[-1] == ':') {
        // "con:": step back over the colon to the name before it.
        const char* end = last - 1;
        const char* start = end;
        while (start > dos_name && start[-1] != '/' && start[-1] != '\\' && start[-1] != ':')
            --start;
        std::string name(start, end);
        return fold_equal(name.c_str(), device);
    }
    return fold_equal(last, device);
}

// DOS's device names, which name the device in any directory: CON is the
// terminal (the editor's descriptor 0 for reading, 1 for writing) and NUL the
// null device.  Returns the descriptor, -2 when the name is no device.
int open_device(const char* dos_name, int flags) {
    if (is_device_name(dos_name, "CON")) {
        int source = (flags & O_ACCMODE) == O_WRONLY ? 1 : 0;
        return fcntl(source, F_DUPFD_CLOEXEC, 3);
    }
    if (is_device_name(dos_name, "NUL")) {
        return lift(open("/dev/null", (flags & O_ACCMODE) | O_CLOEXEC | O_NOCTTY));
    }
    return -2;
}

// A descriptor just opened non-blocking, made a handle's: a regular file or
// a character device (what DOS could open), with blocking reads and writes
// again.  Anything else (a FIFO, a directory, a socket, a block device) is
// closed and refused: DOS had no such files, and a FIFO would hold a read or
// a write for ever.  Returns fd, or -1 with errno set.
int only_files_and_devices(int fd) {
    struct stat st;
    int e = 0;
    if (fstat(fd, &st) != 0)
        e = errno;
    else if (S_ISDIR(st.st_mode))
        e = EISDIR;
    else if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode))
        e = EACCES;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        e = errno;
    if (e == 0) return fd;
    close(fd);
    errno = e;
    return -1;
}

int open_named(const char* path, int flags, unsigned mode, Resolve how) {
    int fd = open_device(path, flags);
    if (fd == -2) {
        std::string native;
        if (!resolve_path(path, native, how)) return -1;
        if (internal::injected_fault_on_path(FileCall::open, native)) return -1;
        // No open waits: not for a FIFO's other end, nor for a device.
        fd = lift(open(native.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
        if (fd >= 0) fd = only_files_and_devices(fd);
    }
    if (fd < 0) return internal::fail(errno);
    // DOS opens no directory as a file; Linux reads one for reading and
    // fails only at the first read, after the caller has taken it for a file.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return internal::fail(EISDIR);
    }
    return install(fd);
}

void fill_status(const struct stat& st, FileStatus* out) {
    out->device = st.st_dev;
    out->inode = st.st_ino;
    out->mtime = st.st_mtime;
    out->size = st.st_size;
    out->mode = st.st_mode & 07777;
    out->uid = st.st_uid;
    out->gid = st.st_gid;
    out->links = unsigned(st.st_nlink);
    out->is_regular = S_ISREG(st.st_mode);
    out->is_directory = S_ISDIR(st.st_mode);
    out->is_char_device = S_ISCHR(st.st_mode);
    out->is_symlink = S_ISLNK(st.st_mode);
}

}  // namespace

namespace internal {

int fail(int error) {
    g_last_error = error;
    errno = error;
    return -1;
}

int handle_fd(int handle) {
    if (handle < 0) return fail(EBADF);
    if (handle < 3) {
        if (g_standard[handle] < 0) return fail(EBADF);
        return g_standard[handle];
    }
    // A descriptor the table owns is reached only through its slot.
    if (is_standard_fd(handle)) return fail(EBADF);
    return handle;
}

int standard_fd(int slot) {
    return g_standard[slot];
}

std::size_t write_loop(int fd, const void* data, std::size_t n, int* error) {
    const char* p = static_cast<const char*>(data);
    std::size_t done = 0;
    *error = 0;
    while (done < n) {
        ssize_t r = write(fd, p + done, n - done);
        if (r > 0) {
            done += std::size_t(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{fd, POLLOUT, 0};
            if (poll(&pfd, 1, -1) < 0 && errno != EINTR) {
                *error = errno;
                break;
            }
            continue;
        }
        // write() returning 0 for a non-empty request would loop for ever.
        *error = r < 0 ? errno : EIO;
        break;
    }
    return done;
}

}  // namespace internal

using internal::fail;
using internal::handle_fd;

int last_error() {
    return g_last_error;
}
void set_last_error(int e) {
    g_last_error = e;
}

int dos_open(const char* path, int access) {
    int flags = open_flags(access);
    if (flags < 0) return fail(EINVAL);
    return open_named(path, flags, 0, Resolve::existing);
}

int dos_create(const char* path, unsigned mode) {
    return open_named(path, O_WRONLY | O_CREAT | O_TRUNC, mode & 07777, Resolve::for_create);
}

int dos_create_new(const char* path, unsigned mode) {
    return open_named(path, O_RDWR | O_CREAT | O_EXCL, mode & 07777, Resolve::for_create);
}

int dos_close(int handle) {
    int fd = handle_fd(handle);
    if (fd < 0) return -1;
    // An injected failure closes the handle all the same, as Linux does.
    bool faulted = internal::injected_fault_on_handle(FileCall::close, fd);
    int injected = last_error();
    set_binary_flag(handle, false);
    internal::handle_gone(handle);
    if (handle < 3) {
        g_standard[handle] = -1;
        // The editor's own descriptor stays open: it is the terminal.
        if (fd == handle) return faulted ? fail(injected) : 0;
    }
    // The descriptor is gone even when close reports an error (Linux), so the
    // slot is not kept.
    if (close(fd) != 0 && errno != EINTR) return fail(errno);
    return faulted ? fail(injected) : 0;
}

int dos_read(int handle, void* buffer, std::size_t n) {
    int fd = handle_fd(handle);
    if (fd < 0) return -1;
    if (internal::injected_fault_on_handle(FileCall::read, fd)) return -1;
    if (n > std::size_t(INT_MAX)) n = INT_MAX;
    if (n == 0) return 0;
    if (internal::handle_reads_terminal(handle, fd)) {
        firmware_flush_output();
        std::size_t got = internal::terminal_take_buffered(buffer, n);
        if (got > 0) return int(got);
    }
    if (int got; internal::positioned_read(handle, fd, buffer, n, &got)) return got;
    for (;;) {
        ssize_t r = read(fd, buffer, n);
        if (r >= 0) return int(r);
        if (errno != EINTR) return fail(errno);
    }
}

int dos_write(int handle, const void* data, std::size_t n) {
    int fd = handle_fd(handle);
    if (fd < 0) return -1;
    if (internal::injected_fault_on_handle(FileCall::write, fd)) return -1;
    if (n > std::size_t(INT_MAX)) n = INT_MAX;
    int error = 0;
    std::size_t done;
    if (!internal::positioned_write(handle, fd, data, n, &done, &error))
        done = internal::write_loop(fd, data, n, &error);
    if (done < n) {
        fail(error);
        if (done == 0) return -1;
    }
    return int(done);
}

long dos_seek(int handle, long offset, int origin) {
    int fd = handle_fd(handle);
    if (fd < 0) return -1;
    int whence;
    switch (origin) {
        case seek_set:
            whence = SEEK_SET;
            break;
        case seek_current:
            whence = SEEK_CUR;
            break;
        case seek_end:
            whence = SEEK_END;
            break;
        default:
            return fail(EINVAL);
    }
    if (long kept; internal::positioned_seek(handle, fd, offset, whence, &kept)) return kept;
    off_t r = lseek(fd, off_t(offset), whence);
    if (r < 0) return fail(errno);
    return long(r);
}

int dos_truncate(int handle, long length) {
    int fd = handle_fd(handle);
    if (fd < 0) return -1;
    while (ftruncate(fd, off_t(length)) != 0)
        if (errno != EINTR) return fail(errno);
    return 0;
}

int dos_commit(int handle) {
    int fd = handle_fd(handle);
    if (fd < 0) return -1;
    if (internal::injected_fault_on_handle(FileCall::fsync, fd)) return -1;
    // A device or pipe has nothing to commit: DOS's commit succeeded there too.
    if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return fail(errno);
    return 0;
}

int dos_set_binary(int handle, bool binary) {
    int fd = handle_fd(handle);
    if (fd < 0) return -1;
    set_binary_flag(handle, binary);
    // Handle 1 is the console's: its binary mode is the terminal's raw mode,
    // which takes in the keyboard also when the output is redirected.
    if (handle == 1 || internal::handle_writes_terminal(handle, fd) ||
        internal::handle_reads_terminal(handle, fd))
        internal::terminal_set_raw(binary);
    return 0;
}

bool dos_is_binary(int handle) {
    return handle >= 0 && std::size_t(handle) < g_binary.size() && g_binary[std::size_t(handle)];
}

bool dos_is_terminal(int handle) {
    int fd = handle_fd(handle);
    return fd >= 0 && internal::handle_is_terminal(handle, fd);
}

int dos_dup(int handle) {
    int fd = handle_fd(handle);
    if (fd < 0) return -1;
    internal::handle_shares(handle, fd);
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return fail(errno);
    int made = install(copy);
    internal::handle_made(made, true);
    set_binary_flag(made, dos_is_binary(handle));
    return made;
}

int dos_dup2(int handle, int target) {
    int fd = handle_fd(handle);
    if (fd < 0) return -1;
    if (target < 0) return fail(EBADF);
    if (handle == target) return target;
    internal::handle_shares(handle, fd);
    if (target < 3) {
        int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (copy < 0) return fail(errno);
        int old = g_standard[target];
        g_standard[target] = copy;
        if (old >= 3) close(old);
        internal::handle_made(target, true);
        set_binary_flag(target, dos_is_binary(handle));
        return target;
    }
    if (is_standard_fd(target)) return fail(EBADF);
    while (dup3(fd, target, O_CLOEXEC) < 0)
        if (errno != EINTR && errno != EBUSY) return fail(errno);
    internal::handle_made(target, true);
    set_binary_flag(target, dos_is_binary(handle));
    return target;
}

void restore_standard_handles() {
    for (int slot = 0; slot < 3; ++slot) {
        if (g_standard[slot] >= 3) close(g_standard[slot]);
        g_standard[slot] = slot;
        internal::handle_gone(slot);
    }
}

int dos_stat(const char* path, FileStatus* out) {
    std::string native;
    if (!resolve_path(path, native)) return -1;
    struct stat st;
    if (stat(native.c_str(), &st) != 0) return fail(errno);
    fill_status(st, out);
    out->is_symlink = false;
    return 0;
}

int dos_lstat(const char* path, FileStatus* out) {
    std::string native;
    if (!resolve_path(path, native)) return -1;
    struct stat st;
    if (lstat(native.c_str(), &st) != 0) return fail(errno);
    fill_status(st, out);
    return 0;
}

int dos_fstat(int handle, FileStatus* out) {
    int fd = handle_fd(handle);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) return fail(errno);
    fill_status(st, out);
    return 0;
}

int dos_access(const char* path, int mode) {
    std::string native;
    if (!resolve_path(path, native)) return -1;
    int how = mode == access_exists ? F_OK : (mode & (R_OK | W_OK | X_OK));
    if (access(native.c_str(), how) != 0) return fail(errno);
    return 0;
}

int dos_remove(const char* path) {
    std::string native;
    if (!resolve_path(path, native)) return -1;
    if (unlink(native.c_str()) != 0) return fail(errno);
    return 0;
}

int dos_rename(const char* from, const char* to) {
    std::string source, target;
    if (!resolve_path(from, source)) return -1;
    if (!resolve_path(to, target, Resolve::for_create)) return -1;
    if (internal::injected_fault_on_path(FileCall::rename, source)) return -1;
    if (rename(source.c_str(), target.c_str()) != 0) return fail(errno);
    return 0;
}

int dos_link(const char* existing, const char* new_name) {
    std::string source, target;
    if (!resolve_path(existing, source)) return -1;
    if (!resolve_path(new_name, target, Resolve::for_create)) return -1;
    if (internal::injected_fault_on_path(FileCall::link, source)) return -1;
    if (link(source.c_str(), target.c_str()) != 0) return fail(errno);
    return 0;
}

int dos_chmod(const char* path, unsigned mode) {
    std::string native;
    if (!resolve_path(path, native)) return -1;
    if (chmod(native.c_str(), mode & 07777) != 0) return fail(errno);
    return 0;
}

int dos_fchown_group(int handle, unsigned gid) {
    int fd = handle_fd(handle);
    if (fd < 0) return -1;
    if (fchown(fd, uid_t(-1), gid_t(gid)) != 0) return fail(errno);
    return 0;
}

bool dos_is_owner(const FileStatus& status) {
    return status.uid == unsigned(geteuid());
}

int dos_make_temp(char* name_template) {
    std::size_t length = std::strlen(name_template);
    if (length < 6 || std::strcmp(name_template + length - 6, "XXXXXX") != 0) return fail(EINVAL);
    // The directory is looked up case-insensitively; the file's name is
    // ours and is created as spelled.
    std::size_t base = length;
    while (base > 0 && name_template[base - 1] != '/' && name_template[base - 1] != '\\' &&
           name_template[base - 1] != ':')
        --base;
    std::string native;
    std::string dir = base > 0 ? std::string(name_template, base) : std::string(".");
    if (!resolve_path(dir.c_str(), native)) return -1;
    if (native.back() != '/') native += '/';
    native.append(name_template + base);
    if (native.size() >= max_path) return fail(ENAMETOOLONG);
    if (internal::injected_fault_on_path(FileCall::open, native)) return -1;
    int fd = lift(mkostemp(native.data(), O_CLOEXEC));
    if (fd < 0) return fail(errno);
    std::memcpy(name_template + length - 6, native.data() + native.size() - 6, 6);
    return install(fd);
}

}  // namespace platform
