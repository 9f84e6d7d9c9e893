// Path names and the directory stack.
//
// These routines alone make canonical names and keep the directory stack.
// Invariants kept here: every entry of the stack is a canonical name owned by
// the stack, the entries above directory_depth are null, and the top entry
// names the system's current directory (every change of directory made here
// records the new one, and a change that fails is followed by reading the
// system's directory again).  No name is ever cut to fit: a name too long for
// path storage is refused before anything is written.
#include "files/paths.h"

#include <cstring>
#include <string>
#include <utility>

#include "command/command_procs.h"
#include "command/file_prompt.h"
#include "command/startup.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "files/dir_scan.h"
#include "platform/directory.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/text.h"

namespace wenx {

char* directory_stack[directory_stack_size] = {};
int directory_depth = 0;

namespace {

constexpr int max_name = static_cast<int>(path_storage_size) - 1;

[[noreturn]] void path_too_long() {
    complain("[Path name too long]");
}

void copy_checked(char* out, const std::string& text) {
    if (text.size() > static_cast<std::size_t>(max_name)) path_too_long();
    std::memcpy(out, text.c_str(), text.size() + 1);
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool has_drive(const char* name) {
    return is_letter(name[0]) && name[1] == ':';
}

// A drive's root: letter, ':' and '/'.
bool is_drive_root(const char* name) {
    return has_drive(name) && name[2] == '/' && name[3] == '\0';
}

// The home directory is shown as "~" only when it is a real directory below a
// root: "/" (HOME unset), a drive's root and an empty HOME never are.
bool home_usable() {
    const char* home = home_directory;
    return home && home_directory_length > 0 && std::strcmp(home, "/") != 0 && !is_drive_root(home);
}

// The display form made with "~": room for "~" and any canonical name.
char home_form[path_storage_size + 1];

// Changes into the directory that has come to the top of the stack and shows
// the stack.  A directory the stack no longer reaches (removed meanwhile):
// the system stayed where it was, so the top entry is read from it again,
// and the message, failure formatted with the directory, says so instead.
void change_to_top(const char* failure) {
    if (change_directory(directory_stack[directory_depth]) == 0) {
        cmd_dirs();
        return;
    }
    std::string gone = directory_stack[directory_depth];
    get_cwd();
    message(failure, gone.c_str());
}

// The answer to cd or pushd: the prompt offers directories only while it is
// open, and files again however it ends.
void ask_directory(const char* default_name, char* out) {
    scan_attributes = scan_directories_only;
    ScopeExit restore([] { scan_attributes = scan_normal_attributes; });
    ask_file_name(nullptr, default_name, out);
}

}  // namespace

char* fold_path(char* path) {
    for (char* p = path; *p; ++p) {
        if (*p == '\\') *p = '/';
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
    return path;
}

const char* last_char_before(const char* start, const char* end, int c) {
    for (const char* p = end; p > start;) {
        --p;
        if (*p == static_cast<char>(c)) return p;
    }
    return start;
}

void absolute_path(char* name, char* out) {
    fold_path(name);
    // The name's parts, by the run-time library's rules: the drive is the
    // letter and its colon, the directory runs to the last '/'.
    std::string drive;
    const char* rest = name;
    if (has_drive(name)) {
        drive.assign(name, 2);
        rest = name + 2;
    }
    const char* slash = std::strrchr(rest, '/');
    std::string directory =
        slash ? std::string(rest, static_cast<std::size_t>(slash - rest + 1)) : "";
    const char* file = slash ? slash + 1 : rest;

    // There is one drive, so every drive's current directory is the system's.
    std::string cwd;
    {
        char here[path_storage_size];
        if (platform::dos_getcwd(here, sizeof here) == 0) {
            fold_path(here);
            cwd = here;
        } else {
            // The system's directory is gone: the stack's top is the last
            // one known.
            cwd = current_directory();
        }
    }
    std::string cwd_drive = has_drive(cwd.c_str()) ? cwd.substr(0, 2) : std::string("c:");
    std::string cwd_directory = has_drive(cwd.c_str()) ? cwd.substr(2) : cwd;
    if (cwd_directory.empty() || cwd_directory.back() != '/') cwd_directory += '/';

    std::string result = drive.empty() ? cwd_drive : drive;
    if (!directory.empty() && directory[0] == '/')
        result += directory;
    else
        result += cwd_directory + directory;
    result += file;
    if (result.size() > static_cast<std::size_t>(max_name)) path_too_long();
    std::memcpy(out, result.c_str(), result.size() + 1);
    fold_path(out);
}

void canonical_path(const char* name, char* out) {
    if (std::strlen(name) > static_cast<std::size_t>(max_name)) path_too_long();
    char work[path_storage_size];
    char copy[path_storage_size];
    std::strcpy(copy, name);
    absolute_path(copy, work);

    // work begins with the drive's root: letter, ':', '/'.
    std::string result(work, 3);
    const char* p = work + 3;
    while (*p) {
        const char* end = std::strchr(p, '/');
        if (!end) end = p + std::strlen(p);
        std::string component(p, static_cast<std::size_t>(end - p));
        p = *end ? end + 1 : end;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            const char* start = result.c_str();
            const char* cut = last_char_before(start + 2, start + result.size(), '/');
            std::size_t at = static_cast<std::size_t>(cut - start);
            result.resize(at <= 2 ? 3 : at);  // never above the root
            continue;
        }
        if (result.back() != '/') result += '/';
        result += component;
    }
    copy_checked(out, result);
}

void expand_file_name(const char* name, char* out) {
    if (!name || !*name) {
        out[0] = '\0';
        return;
    }
    std::string work;
    if (name[0] == '~' && (name[1] == '\0' || name[1] == '/')) {
        work = home_directory ? home_directory : "";
        ++name;
    }
    work += name;
    if (work.size() > static_cast<std::size_t>(max_name)) path_too_long();
    canonical_path(work.c_str(), out);
}

char* canonical_copy(const char* path) {
    if (!*path) return copy_string("");
    char out[path_storage_size];
    try {
        canonical_path(path, out);
    } catch (const Unwind&) {
        return copy_string(path);
    }
    return copy_string(out);
}

const char* display_file_name(const char* name, int use_home) {
    if (!name) return nullptr;
    const char* cwd = current_directory();
    std::size_t n = cwd ? std::strlen(cwd) : 0;
    if (n > 0 && std::strncmp(name, cwd, n) == 0 && name[n] == '/') return name + n + 1;
    if (use_home == 1 && home_usable()) {
        std::size_t h = static_cast<std::size_t>(home_directory_length);
        if (std::strncmp(name, home_directory, h) == 0 && (name[h] == '/' || name[h] == '\0')) {
            home_form[0] = '~';
            std::strcpy(home_form + 1, name + h);
            return home_form;
        }
    }
    return name;
}

const char* current_directory() {
    const char* top = directory_stack[directory_depth];
    return top ? top : "";
}

void set_cwd(const char* path) {
    // The new copy is made before the old one goes, so a refused allocation
    // leaves the entry as it was (and path may be the entry itself).
    std::size_t size = std::strlen(path) + 1;
    char* entry = static_cast<char*>(checked_alloc(size));
    std::memcpy(entry, path, size);
    checked_free(directory_stack[directory_depth]);
    directory_stack[directory_depth] = entry;
}

void get_cwd() {
    char here[path_storage_size];
    if (platform::dos_getcwd(here, sizeof here) == 0) {
        set_cwd(fold_path(here));
    } else if (!directory_stack[directory_depth]) {
        set_cwd("");
    }
}

int change_directory(const char* path) {
    if (has_drive(path)) {
        // The system has the one drive C:; selecting another one changes
        // nothing, as DOS did for a drive that does not exist.
        if (path[2] == '\0') return 0;
    }
    return platform::dos_chdir(path) == 0 ? 0 : -1;
}

void cmd_cd() {
    char name[path_storage_size];
    ask_directory(current_directory(), name);
    if (change_directory(name) != 0) {
        message("cd: cannot change into %s.", name);
        return;
    }
    mode_line_dirty = 1;
    set_cwd(name);
    cmd_pwd();
}

void cmd_pwd() {
    message(": %f => \"%s\"", current_directory());
}

void cmd_dirs() {
    message(": %f ");
    for (int i = directory_depth; i >= 0; --i)
        message_append("%s ", display_file_name(directory_stack[i], 1));
}

void cmd_pushd() {
    char name[path_storage_size];
    ask_directory("", name);
    mode_line_dirty = 1;
    if (!name[0]) {
        if (directory_depth == 0) complain("pushd: no other directory.");
        std::swap(directory_stack[directory_depth], directory_stack[directory_depth - 1]);
        change_to_top("pushd: cannot change into %s.");
        return;
    }
    if (directory_depth == directory_stack_size - 1)
        complain("pushd: full stack; max of %d pushes.", directory_stack_size);
    if (change_directory(name) != 0) {
        message("pushd: cannot change into %s.", name);
        return;
    }
    ++directory_depth;
    set_cwd(name);
    cmd_dirs();
}

void cmd_popd() {
    if (directory_depth == 0) complain("popd: directory stack is empty.");
    mode_line_dirty = 1;
    checked_free(directory_stack[directory_depth]);
    directory_stack[directory_depth] = nullptr;
    --directory_depth;
    change_to_top("popd: cannot change into %s.");
}

}  // namespace wenx
