// File-name prompts and completion: a file name asked for on the message
// line, completed against the directory and handed back expanded.
//
// Space and Tab extend the typed base name to what every matching file
// shares, and add a '/' after a unique directory; '?' lists the matching
// files in columns.  Files with a bad extension are never chosen by
// completion: they are listed with a "!" or left out.
#pragma once

namespace wenx {

// The variable `bad-filename-extensions`: words separated by blanks; a file
// whose name ends with one of them has a bad extension.
inline constexpr int bad_filename_extensions_size = 128;
extern char bad_filename_extensions[bad_filename_extensions_size];
// The variable `display-bad-filenames`: on, files with a bad extension are
// listed with "!" and skipped by completion; off, they are not scanned.
extern int display_bad_filenames;
// Where the typed base name begins in the typed text (the working line).
extern int completion_base;

// Asks for a file name and stores its expanded form in out (path_storage_size
// bytes); returns out.  The prompt is fmt (formatted with no arguments) when
// given, else ": %f (default %s) " with default_name's display form, or
// ": %f " without one.  An empty answer takes the default; without one it
// complains "[No default file name]".
char* ask_file_name(const char* fmt, const char* default_name, char* out);
// The key callback of ask_file_name: 0 ends the prompt, 1 goes on.
int file_name_completion_key(int key);
// The filter of the directory scan: 1 keeps the name.
int file_completion_filter(const char* name);
// Space and Tab completion of the typed base name over the scanned names.
void complete_file_prefix(char** names, int count);
// 1 when name ends with a word of list and is longer than it.  The list is
// split at its blanks in place: pass a copy.
int has_bad_extension(const char* name, char* list);
// 1 when the expanded name is a directory.
int is_directory(const char* name);

}  // namespace wenx
