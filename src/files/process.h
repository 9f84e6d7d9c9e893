// Processes: a command run synchronously through the command interpreter,
// with a pipe emulated by two temporary files, and the commands built on it
// (compile-it, the shell commands and filter-region).
//
// The child's standard output and standard error go to the pipe file
// "Wenx-O" in `tmp-file-pathname`; when the child has ended that file is
// renamed "Wenx-I" and read back line by line into a buffer, onto the screen
// as typeout, or nowhere.  A region filter first writes the region into a
// pipe file that becomes the child's standard input.
//
// This concern alone keeps these promises:
// - a pipe file is created exclusively (never through an existing name,
//   symbolic link or not) with mode 0600, and is written and read back only
//   through descriptors of the file so created, never by opening its name
//   again, so nothing another user does to the names can put text into a
//   buffer or make the editor write through a link;
// - a name is removed only when it names a file of the user's own;
// - the pipe files are registered with the platform while they exist and
//   removed on every way out of a command: its end, an unwinding failure,
//   exit and the ending signals;
// - the standard handles 0, 1 and 2 are redirected only around the child and
//   are put back before the output is read and on every way out.
#pragma once

#include "store/text.h"

namespace wenx {

struct Buffer;

// The full names of the pipe files: "%s/%s" of `tmp-file-pathname` and
// "Wenx-I" or "Wenx-O".
extern char pipe_in_name[path_storage_size];
extern char pipe_out_name[path_storage_size];
// The handle of the pipe file currently open for the caller's use; -1 when
// none is.  Whoever closes it sets it to -1.
extern int pipe_handle;

// The command of compile-it (at most 127 characters), "make" at first.
inline constexpr int compile_command_size = 128;
extern char compile_command[compile_command_size];
// The default of the shell-command prompts (at most 127 characters).
inline constexpr int last_shell_command_size = 128;
extern char last_shell_command[last_shell_command_size];
// The result of command_buffer_name (at most 49 characters).
inline constexpr int command_name_buffer_size = 50;
extern char command_name_buffer[command_name_buffer_size];
// The variable `write-files-on-make`: compile-it first writes the modified
// file buffers.
extern int write_files_on_make;

// How run_command finds its output buffer by name: by the exact name only
// (the first word of a command names the buffer, and is a name even when it
// is a number), or, for a name the user gave as a buffer name, also by
// number as find_buffer_by_name does.
enum class OutputLookup { exact_name, name_or_number };

// Runs list[0] (the program, always `shell`) with the arguments that follow
// it in the null-terminated list; the child's own first argument is the
// program's base name.  With buffer_name the output is inserted at the point
// of the current buffer (shown in that buffer, found by lookup and made
// current, when show is 1; clear 1 confirms overwriting it and empties it
// first); without one it is shown as typeout (show 1) or dropped.  percent
// resizes the shown output window (0 leaves it).  Returns the child's exit
// status.  "cannot make pipe for filter" and "[Spawn failed]" complain with
// the standard handles and the pipe files already put right.
int run_command(const char* buffer_name, OutputLookup lookup, int show, int percent, int clear,
                const char* const* list);
// The message "[%s: completed successfully]" or "[%s: exited (%d)]"; when
// the last run_command's output was cut by a line too long, " [Line too
// long]" follows, so the cut is not hidden by the status.
void report_status(int status, const char* name);
// The command's first word without its directory, in command_name_buffer
// (cut to 49 characters: it only names a buffer).
const char* command_buffer_name(const char* command);
// Confirms "Over-write buffer %s?" when a buffer of that name (or number)
// exists and is not a Process buffer; a refusal unwinds.
void confirm_overwrite(const char* name);
// Creates "Wenx-O" and returns its handle (also in pipe_handle), or -1.
int make_pipe_files();
// "Wenx-O" becomes "Wenx-I", open for reading from its start: returns the
// handle (also in pipe_handle), or -1 with both files removed.
int pipe_turnaround();
// Removes both pipe files (those that name files of the user's own) and
// closes whatever this concern still holds of them.
void remove_pipe_files();
// Runs the command into the named buffer (found by lookup) and reports its
// status; with a numeric argument the buffer is neither confirmed nor
// emptied.
void shell_command_in_buffer(const char* buffer_name, OutputLookup lookup, const char* command);
// Replaces the region from the mark to the point by the command's output;
// the old text goes to the kill ring.  Every failure inside it is caught:
// standard input, the pipe files and the current window are always put back.
void filter_region(Buffer* buffer, const char* command);
// DOS's switch character.
char switch_character();

// out receives the path, the path's base name, the remaining items, then null;
// out needs room for the list's length + 2 pointers.  The child's argument
// vector as run_command hands it to the platform.
void build_argv(const char** out, const char* const* list);

}  // namespace wenx
