// Path names: the canonical absolute form in which the editor keeps every
// file name, the short form in which it shows one, and the directory stack
// whose top entry is the editor's current directory.
#pragma once

namespace wenx {

// Writes the canonical form of a typed name into out (path_storage_size
// bytes); an empty name gives the empty text.
void expand_file_name(const char* name, char* out);
// The short form of a canonical name: relative to the current directory
// where it lies below it, else with a leading home directory shown as "~"
// when use_home is 1; null for null.  May point into the name or into a
// static text that the next call overwrites.
const char* display_file_name(const char* name, int use_home);

// The top entry of the directory stack.
const char* current_directory();
// Replaces the top entry by a copy of path.
void set_cwd(const char* path);
// Asks the system for its current directory and makes it the top entry.
void get_cwd();

}  // namespace wenx
