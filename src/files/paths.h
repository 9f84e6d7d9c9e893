// Path names: the canonical absolute form in which the editor keeps every
// file name, the short form in which it shows one, and the directory stack
// whose top entry is the editor's current directory.
//
// A canonical name is a drive letter, ':', '/', then components separated by
// '/', all lower case, with no empty, "." or ".." component and no trailing
// '/' (the root of a drive is "c:/").  Names live in path_storage_size
// buffers; a name that would not fit is refused with the complaint
// "[Path name too long]", never cut.
#pragma once

namespace wenx {

inline constexpr int directory_stack_size = 5;

// The base entry (index 0) and the directories pushed over it; entries above
// directory_depth are null.  The top entry is canonical and names the
// system's current directory; the stack owns its strings.
extern char* directory_stack[directory_stack_size];
extern int directory_depth;

// Writes the canonical form of a typed name into out (path_storage_size
// bytes): "~" or a leading "~/" stands for the home directory.  An empty name
// gives the empty text.
void expand_file_name(const char* name, char* out);
// Writes the canonical form of name into out; no "~" processing.
void canonical_path(const char* name, char* out);
// Folds name in place and writes its absolute form into out: drive and full
// directory, folded, "." and ".." still in it.
void absolute_path(char* name, char* out);
// In place: every '\' becomes '/', then the text becomes lower case (ASCII).
char* fold_path(char* path);
// The last position in [start, end) that holds c, else start.
const char* last_char_before(const char* start, const char* end, int c);
// An allocated copy of path's canonical form, for the directories start-up
// takes from the environment (HOME): an empty text stays empty, and a name
// whose canonical form cannot be made is copied as it is.
char* canonical_copy(const char* path);

// The short form of a canonical name: the part after the current directory
// and a '/' when it lies below it; else, when use_home is 1, "~" and the rest
// when the home directory is followed by '/' or the end of the name; else
// the name itself.  Null for null.  The "~" form is a static text that the
// next call overwrites; the others point into the name.
const char* display_file_name(const char* name, int use_home);

// The top entry of the directory stack.
const char* current_directory();
// Replaces the top entry by a copy of path.
void set_cwd(const char* path);
// Asks the system for its current directory and makes its canonical form the
// top entry; when the system cannot say, the top entry stays as it was.
void get_cwd();
// Changes the system's drive and directory: 0, or -1 when it refuses.  A path
// that is only a drive letter and ':' succeeds without changing anything.
int change_directory(const char* path);

}  // namespace wenx
