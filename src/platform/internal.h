// What the files of the platform layer share among themselves and show to no
// one else: the handle table, the write loop, the terminal's input buffer and
// mode switches around a child.  Nothing outside src/platform includes this.
#pragma once

#include <cstddef>
#include <string>

#include "platform/faults.h"

namespace platform::internal {

// Records a failure: sets both last_error() and errno.  Returns -1 so that a
// caller can `return fail(EBADF);`.
int fail(int error);

// The descriptor behind a handle, or -1 (EBADF recorded) for a handle that is
// not open.  Handles 0..2 go through the standard-handle table.
int handle_fd(int handle);
// The descriptor a child gets as its descriptor `slot` (0..2): the table's
// entry, -1 when the standard handle is closed.
int standard_fd(int slot);

// Writes all of data to fd, retrying on EINTR and partial writes and waiting
// in poll when the descriptor is non-blocking.  Returns the number of bytes
// written; when that is short of n, *error holds the errno that stopped it.
// Never raises SIGPIPE by itself (the editor ignores it; see terminal.cpp).
std::size_t write_loop(int fd, const void* data, std::size_t n, int* error);

// Injected faults (faults.h): asked once per call, before anything is done.
// True when the call is to fail; the error is then recorded as by fail().
// The path is the Linux name the call reaches, relative or absolute.
bool injected_fault_on_handle(FileCall call, int fd);
bool injected_fault_on_path(FileCall call, const std::string& native);

// True when fd is a terminal and the same device as the editor's terminal
// input (descriptor 0) or output (descriptor 1), asked of the descriptor now.
bool is_terminal_input(int fd);
bool is_terminal_output(int fd);

// What handle_io.cpp keeps per handle.  A handle was made (opened, or a
// duplicate of another); it was closed; it is about to be duplicated (onto
// another handle or for a child), after which its descriptor's offset is the
// one that counts.
void handle_made(int handle, bool duplicate);
void handle_gone(int handle);
void handle_shares(int handle, int fd);
// The device test of handle (whose descriptor is fd), taken once per handle.
bool handle_is_terminal(int handle, int fd);
bool handle_reads_terminal(int handle, int fd);
bool handle_writes_terminal(int handle, int fd);
// Reads, writes and seeks of a handle that keeps its own offset (a regular
// file no one else reaches), with the results read(), the write loop and
// lseek() would give; false when the handle keeps none and the caller does
// the plain call.
bool positioned_read(int handle, int fd, void* buffer, std::size_t n, int* result);
bool positioned_write(int handle, int fd, const void* data, std::size_t n, std::size_t* done,
                      int* error);
bool positioned_seek(int handle, int fd, long offset, int whence, long* result);

// The console's binary mode is the terminal's raw mode (terminal.cpp).
void terminal_set_raw(bool raw);

// Bytes already read from the terminal and not yet handed out: the consoles,
// terminal_read_line and dos_read on the terminal all take from them first,
// so no typed byte is lost or reordered between them.
std::size_t terminal_take_buffered(void* out, std::size_t n);

// Around a child: cooked settings (when raw) and pending console output
// flushed before; raw settings back and the foreground group taken back after.
bool terminal_suspend_for_child();
void terminal_resume_after_child(bool was_raw);

// The PC BIOS display of wenx-pc (bios.cpp), where it has taken the terminal:
// before a child, drawn and the terminal's colours and margins given back (the
// next drawing takes the terminal again and draws it whole); on the way out the
// same, drawn even when it never was.  The signal handlers' form only gives the
// modes back and is async-signal-safe.
void bios_release_terminal();
void bios_finish_display();
void bios_release_from_signal();

// The test fence (fence.cpp), used only while fence_active().
// The Linux spelling of a name (native_spelling's) onto the real path it
// reaches inside the root, before any lookup: a relative name joined to the
// working directory, "." and ".." taken by their text with ".." stopping at
// the root, a trailing '/' kept.  False (ENAMETOOLONG) when it does not fit.
bool fence_map(const std::string& spelled, std::string& real);
// Whether a resolved real path, its symbolic links followed, stays at or
// below the root; a name still to be made is judged by its directory.  False
// with EACCES (a link out) or ENOENT when not.
bool fence_admits(const std::string& real);
// The working directory as the fenced editor sees it: "/" for the root.
std::string fence_working_directory();
// Whether the program (a real path) is one of the listed ones; false with
// ENOENT, as for a missing program, when not.
bool fence_allows_program(const std::string& program);

}  // namespace platform::internal
