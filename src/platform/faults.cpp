// Injected faults of the file services.  The file services ask here, once per
// call and before doing anything, whether the call is to fail; this file alone
// keeps the armed faults and their counts.
#include "platform/faults.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/internal.h"

namespace platform {

namespace {

struct Armed {
    FileFault fault;
    int seen = 0;
    int failed = 0;
};

std::vector<Armed> g_faults;

// Whether path lies below (or is) the directory.
bool lies_below(const std::string& path, const std::string& directory) {
    if (directory.empty()) return true;
    std::string prefix = directory;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    return path.size() == prefix.size() || path[prefix.size()] == '/' || prefix == "/";
}

// The name without symbolic links, as the kernel names an open file: the
// whole path when it exists, else its directory's and the last component.
std::string real_name(const std::string& path) {
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string r = real;
        std::free(real);
        return r;
    }
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return path;
    std::string directory = real_name(path.substr(0, slash));
    return directory + path.substr(slash);
}

// The file a descriptor has open now, as the kernel names it; empty when it
// cannot be told.
std::string file_of(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return std::string();
    return std::string(target, std::size_t(n));
}

// Counts the call against every matching fault; true (the error recorded)
// when one of them fails it.  where() gives the call's file, asked for only
// when a fault is limited to a directory.
template <class Where>
bool due(FileCall call, Where where) {
    if (g_faults.empty()) return false;
    int error = 0;
    bool known = false;
    std::string path;
    for (Armed& a : g_faults) {
        if (a.fault.call != call) continue;
        if (!a.fault.below.empty()) {
            if (!known) {
                path = where();
                known = true;
            }
            if (!lies_below(path, a.fault.below)) continue;
        }
        ++a.seen;
        bool fails = a.fault.nth > 0 &&
                     (a.seen == a.fault.nth || (a.fault.persistent && a.seen > a.fault.nth));
        if (fails && error == 0) {
            error = a.fault.error;
            ++a.failed;
        }
    }
    if (error == 0) return false;
    internal::fail(error);
    return true;
}

}  // namespace

int inject_file_fault(const FileFault& fault) {
    Armed armed{fault, 0, 0};
    if (!armed.fault.below.empty()) armed.fault.below = real_name(armed.fault.below);
    g_faults.push_back(armed);
    return int(g_faults.size()) - 1;
}

int file_fault_seen(int fault) {
    return fault >= 0 && std::size_t(fault) < g_faults.size() ? g_faults[std::size_t(fault)].seen
                                                              : 0;
}

int file_fault_failed(int fault) {
    return fault >= 0 && std::size_t(fault) < g_faults.size() ? g_faults[std::size_t(fault)].failed
                                                              : 0;
}

void clear_file_faults() {
    g_faults.clear();
}

namespace internal {

bool injected_fault_on_handle(FileCall call, int fd) {
    return due(call, [fd] { return file_of(fd); });
}

bool injected_fault_on_path(FileCall call, const std::string& native) {
    return due(call, [&native] {
        if (!native.empty() && native[0] == '/') return real_name(native);
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here)) return native;
        return real_name(std::string(here) + "/" + native);
    });
}

}  // namespace internal

}  // namespace platform
