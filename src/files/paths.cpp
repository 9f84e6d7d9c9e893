// Path names and the directory stack.
//
// Stand-in bodies until the canonical form and the directory stack are
// built: names are kept as they are typed and shown as they are kept, and
// the stack holds its top entry only.
#include "files/paths.h"

#include <cstring>

#include "platform/directory.h"
#include "store/util.h"

namespace wenx {

namespace {

char top_directory[path_storage_size] = "";

void copy_fitting(char* out, const char* text) {
    std::size_t n = std::strlen(text);
    if (n >= path_storage_size) n = 0;  // refused, never cut: nothing kept
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

void expand_file_name(const char* name, char* out) {
    copy_fitting(out, name ? name : "");
}

const char* display_file_name(const char* name, int) {
    return name;
}

const char* current_directory() {
    return top_directory;
}

void set_cwd(const char* path) {
    copy_fitting(top_directory, path);
}

void get_cwd() {
    char cwd[path_storage_size];
    if (platform::dos_getcwd(cwd, sizeof cwd) == 0) set_cwd(cwd);
}

}  // namespace wenx
