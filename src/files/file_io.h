// Reading and writing files: the edited text file with CR LF between lines,
// read into buffers and written from them, with ".bak" backups and the
// question before another file is overwritten.
//
// The file format: bytes without conversion; on reading a line ends at LF or
// CR LF (a lone CR is text); on writing CR LF stands between two lines and
// nothing follows the last one.
#pragma once

#include <cstdint>

namespace wenx {

struct Line;
struct Stream;

// The stream buffer of every file opened through open_file; at most one such
// stream is open at a time.
inline constexpr int file_io_buffer_size = 512;
extern unsigned char file_io_buffer[file_io_buffer_size];
// The characters write-file refuses in a new file name (besides control
// characters and DEL): "*|<>? ".
extern const char* const bad_filename_chars;

// The variables `allow-bad-filenames` (off: write-file refuses a new name
// with a character not allowed in file names), `files-should-end-with-newline`
// (on) and `make-backup-files` (off).
extern int allow_bad_filenames;
extern int files_should_end_with_newline;
extern int make_backup_files;

enum FileMode : int { file_mode_read = 1, file_mode_write = 2, file_mode_append = 4 };

// Opens a file (mode 1 read, 2 create or truncate, 4 append, creating it when
// missing) on the caller's 512-byte buffer and sets the file counts to 0.
// Failure: the message "Couldn't %s \"%s\"." ("open" or "create"); with
// complain_mode 2 it unwinds as that complaint, else returns null with the
// system's error number left for platform::last_error().  Only a regular
// file is opened for reading; for writing a character device too (the
// platform refuses the rest, and no open waits).  Unless quiet is 1 the
// display name (and " [Read only]") is shown at once and the counts are
// reported on close.  old_length, when given, receives the length of a file
// opened for appending, or -1 when the append created it.
Stream* open_file(const char* name, unsigned char* buffer, int mode, int complain_mode, int quiet,
                  long* old_length = nullptr);
// The stream of a handle opened for name by other means (a new file that is
// to replace it), made as open_file makes it; the file counts are left
// alone.  The handle is closed when this fails.
Stream* attach_file_stream(const char* name, int handle, int mode, unsigned char* buffer,
                           int quiet);
// Appends the counts when the stream reports them, then closes it; null does
// nothing.
void close_file(Stream* stream);
// Appends " %D lines, %D characters." with the file counts to the message
// line: the report close_file gives.
void report_file_counts();
// Whether two file names, either of which may be null, are the same name.
bool same_file_name(const char* a, const char* b);
// Copies a file name into path storage (path_storage_size bytes); a longer
// one is refused with "[Path name too long]".
void copy_file_name(char* out, const char* name);

// insert 0 fills the current buffer (which the caller has emptied) from the
// file and clears its not-yet-read flag; 1 inserts the file at point, leaving
// the point at the start of the inserted text and a mark at its end.  What is
// not a regular file is refused as a file that cannot be opened.  A
// replacing read marks the buffer not read whole until it ends normally.
// NUL bytes are dropped from the lines, the rest of each line kept; the
// message then ends with " [NUL removed]" and the buffer is not read whole.
void read_file(const char* name, int insert);
// Reads every line of the stream into the current buffer at point, leaving
// the point after the inserted text.  The text after the point stays after
// it: joined with the last line read when that fits the working line, else
// on a line of its own.  Returns 1 when every line was read whole (no line
// too long, no NUL byte dropped, no read error).
int read_into_buffer(Stream* stream);
// Writes the text from (line1, char1) to (line2, char2) and flushes the
// stream, which stays open; order non-zero first puts the positions in text
// order.  The working line is stored first, so an error of the write cannot
// discard its edits; a store too full to take it does not stop the write,
// whose point line comes from the working line.
void write_lines(Stream* stream, Line* line1, int char1, Line* line2, int char2, int order);
// Writes the whole current buffer to name, replacing the file (append 0) or
// adding to its end (append 1).  A buffer whose own file was not read whole
// asks before it is written over it.  A failed write leaves the old file as
// it was wherever the file can be replaced as a whole (see save_file.h).
void write_buffer_file(const char* name, int append);
// The body of write-region (0) and append-region (1).
void write_region_to_file(int append);
// Returns when writing name may go on; otherwise the refused answer unwinds.
// An existing name that is neither a regular file nor a character device is
// refused at once with "Couldn't create \"%s\".".
void confirm_file_overwrite(const char* name);

// "Couldn't %s \"%s\"." formatted into the formatter's static buffer: the
// text of every failure to open, create or read a file by name.
const char* couldnt_message(const char* verb, const char* name);

}  // namespace wenx
