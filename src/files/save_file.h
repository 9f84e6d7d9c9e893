// Writing over a file without losing it, and the ".bak" backups: how every
// write of a whole file (a buffer, a region, the editor's macro and
// abbreviation files) goes over what is at its name.
#pragma once

#include <functional>

#include "files/file_io.h"

namespace wenx {

// How a file is written: put puts its text into the stream, on the stream
// buffer given; backups as make-backup-files says, or none; quiet 1 shows
// nothing on opening and reports no counts.
struct FileWrite {
    std::function<void(Stream*)> put;
    unsigned char* buffer = file_io_buffer;
    bool backups = true;
    int quiet = 0;
};

// Writes the text over the file name: replaced as a whole where that keeps
// what the name refers to (and a failed write then leaves the old file as it
// was), else written in place with the backup (when on) made first and the
// old bytes put back when the write fails.  Counts and messages as open_file
// and close_file give them, unless how.quiet is 1.
void write_over(const char* name, const FileWrite& how);
// Appends the text to name in place; a failed write cuts the file back to
// its old length (a file the append created is removed).
void append_to(const char* name, const FileWrite& how);

// Writes one of the editor's own files (macros, abbreviations) as a save
// writes a buffer: put puts the whole text into the stream, which has the
// 512-byte buffer given.  No backup is made, nothing is shown on opening and
// no counts are reported.  A failure raises its error; wherever the file can
// be replaced as a whole the old one is then left as it was, and a file the
// write created is removed.
void write_file_whole(const char* name, unsigned char* buffer,
                      const std::function<void(Stream*)>& put);
// Renames an existing file to its backup name (".bak" in place of its
// extension; a base name whose only dot is its first character keeps it
// whole: ".profile.bak"); a name whose extension is ".bak" has none.
// Failures are ignored.  Whoever writes the file next gives it the old
// file's permission bits.
void make_backup_file(const char* name);

}  // namespace wenx
