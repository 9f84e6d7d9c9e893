// The test fence: where names land while it is up, which of them may be
// used, and which programs may be started.
//
// Invariants kept here alone: the root and the listed programs are real paths
// (no symbolic link, no "." or "..", no trailing '/'); a name is mapped
// lexically, so that ".." can never climb above the root whatever the disk
// holds, and only then is it looked up; the disk is asked only to follow
// symbolic links, and what they reach must still be the root or below it.
#include "platform/fence.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/internal.h"
#include "platform/paths.h"

namespace platform {

using internal::fail;

namespace {

// Records the error and answers no.
bool refuse(int error) {
    fail(error);
    return false;
}

struct Fence {
    bool up = false;
    std::string root;
    std::vector<std::string> programs;
};
Fence g_fence;

// The real path of an existing name, or empty.
std::string real_path(const std::string& name) {
    char* real = ::realpath(name.c_str(), nullptr);
    if (!real) return {};
    std::string out = real;
    std::free(real);
    return out;
}

bool inside_root(const std::string& real) {
    const std::string& root = g_fence.root;
    if (root == "/") return true;
    return real.compare(0, root.size(), root) == 0 &&
           (real.size() == root.size() || real[root.size()] == '/');
}

// The working directory below the root ("" for the root itself); the root
// when the process stands outside it (the editor cannot get there, a test
// could).
std::string working_directory_below_root() {
    char here[max_path];
    if (!::getcwd(here, sizeof here)) return {};
    std::string cwd = here;
    if (!inside_root(cwd)) return {};
    return g_fence.root == "/" ? cwd : cwd.substr(g_fence.root.size());
}

void take_components(std::string_view path, std::vector<std::string_view>& parts) {
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
}

}  // namespace

bool fence_enter(const std::string& root, const std::vector<std::string>& programs) {
    std::string real_root = real_path(root);
    struct stat st;
    if (real_root.empty() || ::stat(real_root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return refuse(ENOENT);
    std::vector<std::string> real_programs;
    for (const std::string& program : programs) {
        std::string real = real_path(program);
        if (real.empty()) return refuse(ENOENT);
        real_programs.push_back(real);
    }
    g_fence.root = real_root;
    g_fence.programs = std::move(real_programs);
    g_fence.up = true;
    if (!inside_root(real_path("."))) {
        if (::chdir(g_fence.root.c_str()) != 0) {
            int e = errno;
            fence_leave();
            return refuse(e);
        }
    }
    return true;
}

void fence_leave() {
    g_fence = Fence{};
}

bool fence_active() {
    return g_fence.up;
}

const std::string& fence_root() {
    return g_fence.root;
}

namespace internal {

bool fence_map(const std::string& spelled, std::string& real) {
    std::string cwd;
    std::vector<std::string_view> parts;
    if (spelled.empty() || spelled[0] != '/') {
        cwd = working_directory_below_root();
        take_components(cwd, parts);
    }
    take_components(spelled, parts);
    std::string out = g_fence.root == "/" ? std::string() : g_fence.root;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    if (out.empty()) out.push_back('/');
    // A trailing separator says the name is a directory; it is kept.
    if (!parts.empty() && !spelled.empty() && spelled.back() == '/') out += '/';
    if (out.size() >= max_path) return refuse(ENAMETOOLONG);
    real = std::move(out);
    return true;
}

bool fence_admits(const std::string& real) {
    struct stat st;
    if (::lstat(real.c_str(), &st) == 0) {
        // A link whose target is missing resolves to nothing: refused too, or
        // creating through it would make a file wherever it points.
        std::string reached = real_path(real);
        if (reached.empty() || !inside_root(reached)) return refuse(EACCES);
        return true;
    }
    if (errno != ENOENT) return refuse(errno);
    // A name still to be made: where its directory really is decides.
    std::string dir = real;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::size_t slash = dir.rfind('/');
    dir = slash == 0 ? "/" : dir.substr(0, slash);
    std::string reached = real_path(dir);
    if (reached.empty()) return refuse(ENOENT);
    if (!inside_root(reached)) return refuse(EACCES);
    return true;
}

std::string fence_working_directory() {
    std::string below = working_directory_below_root();
    return below.empty() ? "/" : below;
}

bool fence_allows_program(const std::string& program) {
    std::string real = real_path(program);
    for (const std::string& listed : g_fence.programs)
        if (!real.empty() && real == listed) return true;
    return refuse(ENOENT);
}

}  // namespace internal

}  // namespace platform
