// DOS file services by handle, played on POSIX descriptors.
//
// Handles are small integers like DOS's.  The standard handles 0, 1 and 2 are
// indirect: each names a descriptor through a table, so that duplicating a
// file onto handle 1 (as the process commands do around a child) changes only
// the table; the child gets the redirection through its spawn actions, and the
// editor's own descriptors 0, 1 and 2 stay the terminal.  Every other handle is
// the descriptor itself.  Every descriptor this layer opens is close-on-exec.
//
// Every call that fails returns -1 and leaves the DOS error number (the errno
// value) for last_error().  Reads and writes are retried on EINTR, and writes
// are retried over partial writes until all is written or a real error stops
// them.
//
// Path names are DOS names: see paths.h for how they reach the Linux file
// system (one drive "c:", '\' as a separator, case-insensitive components).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The DOS error number of the last failed call of this layer.
int last_error();
void set_last_error(int e);

enum OpenAccess : int { open_read = 0, open_write = 1, open_read_write = 2 };

// The DOS device names CON (the terminal: the editor's descriptor 0 when
// opened for reading, 1 when for writing) and NUL (the null device) name the
// device in every directory, as they did on DOS; "con:" too.
//
// The opens never wait (a FIFO's other end, a device that is not ready), and
// open only regular files and character devices, as DOS knew them (symbolic
// links followed): a directory is refused with EISDIR, as DOS refused it, a
// FIFO, a socket or a block device with EACCES.
//
// Opens an existing file.  Returns a handle or -1.
int dos_open(const char* path, int access);
// Creates a file, or truncates an existing one, for writing; mode holds the
// permission bits a new file gets (the umask applies).  Returns a handle or -1.
int dos_create(const char* path, unsigned mode);
// Creates a file that must not exist yet (O_EXCL), for reading and writing.
int dos_create_new(const char* path, unsigned mode);
int dos_close(int handle);

// Reads up to n bytes; 0 at end of file, -1 on error.  A read from a handle
// that is the terminal flushes pending firmware console output first.
int dos_read(int handle, void* buffer, std::size_t n);
// Writes n bytes, looping over partial writes and EINTR.  Returns the number of
// bytes written: n, or fewer when a real error (ENOSPC, EIO, EFBIG, ...) stopped
// the loop, with last_error() set; -1 when nothing at all could be written.
int dos_write(int handle, const void* data, std::size_t n);

enum SeekOrigin : int { seek_set = 0, seek_current = 1, seek_end = 2 };
// Returns the new offset, or -1.
long dos_seek(int handle, long offset, int origin);
int dos_truncate(int handle, long length);
// Flushes the file's data to the disk.
int dos_commit(int handle);

// Text or binary mode is kept per handle as a flag.  Files are bytes either
// way; handle 1, and any handle that is a terminal, is the console, whose
// binary mode is the terminal's raw mode (see terminal.h).
int dos_set_binary(int handle, bool binary);
bool dos_is_binary(int handle);
bool dos_is_terminal(int handle);

// Handle duplication; the copy has the mode flag of the original, as the
// run-time library's dup had.  dos_dup2 onto 0, 1 or 2 redirects that
// standard handle for the editor's own reads and writes and for every child
// started meanwhile; dos_dup2 of a saved copy back restores it.
//
// A new handle, from dos_dup or from opening a file, takes the lowest closed
// standard handle when there is one, as DOS gave out the lowest free handle:
// after dos_close(0) the next handle made is 0.  Closing a standard handle
// leaves the editor's own descriptor open (it is the terminal).
int dos_dup(int handle);
int dos_dup2(int handle, int target);
// Puts the standard handles back on the editor's own descriptors 0, 1 and 2,
// closing any redirection (a way back that needs no saved copy).
void restore_standard_handles();

struct FileStatus {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t mtime = 0;   // seconds since the epoch
    std::int64_t size = 0;
    unsigned mode = 0;        // permission bits (07777)
    unsigned uid = 0;
    unsigned gid = 0;
    unsigned links = 0;
    bool is_regular = false;
    bool is_directory = false;
    bool is_char_device = false;
    bool is_symlink = false;  // only from dos_lstat
};

int dos_stat(const char* path, FileStatus* out);
int dos_lstat(const char* path, FileStatus* out);
int dos_fstat(int handle, FileStatus* out);

enum AccessMode : int { access_exists = 0, access_write = 2, access_read = 4 };
int dos_access(const char* path, int mode);
int dos_remove(const char* path);
int dos_rename(const char* from, const char* to);
// A second name for an existing file (used for backups that keep the old file).
int dos_link(const char* existing, const char* new_name);
int dos_chmod(const char* path, unsigned mode);
int dos_fchown_group(int handle, unsigned gid);
bool dos_is_owner(const FileStatus& status);

// Makes a unique file from a template whose last six characters are 'X', in
// one step (no window between choosing the name and creating it), with mode
// 0600.  The template is rewritten in place with the real name.  Returns a
// handle open for reading and writing, or -1.
int dos_make_temp(char* name_template);

}  // namespace platform
