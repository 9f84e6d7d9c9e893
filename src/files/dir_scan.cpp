// The directory scan over the system's find-first and find-next.
//
// A name list handed out is always whole: the array holds exactly count
// allocated names and a null after them.  When memory is refused half way,
// everything the scan took is given back before it complains, so no list and
// no name outlive a failed scan.
#include "files/dir_scan.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/directory.h"
#include "platform/memory.h"
#include "store/errors.h"

namespace wenx {

int scan_attributes = scan_normal_attributes;

namespace {

constexpr int list_step = 10;

// What the scan has taken so far; given back unless handed to the caller.
struct PartialList {
    char** names = nullptr;
    int count = 0;
    int size = 0;
    ~PartialList() {
        if (!names) return;
        for (int i = 0; i < count; ++i) platform::dos_free(names[i]);
        platform::dos_free(names);
    }
};

[[noreturn]] void scan_refused() {
    complain("[Malloc failed: cannot scandir]");
}

void resize(PartialList& list, int size) {
    void* grown = platform::dos_realloc(list.names, sizeof(char*) * static_cast<std::size_t>(size));
    if (!grown) scan_refused();
    list.names = static_cast<char**>(grown);
    list.size = size;
}

}  // namespace

int scan_directory(const char* directory, char*** list, ScanFilter filter, ScanCompare compare) {
    std::string pattern = directory;
    std::size_t n = pattern.size();
    bool bare_drive = n == 2 && pattern[1] == ':';
    if (bare_drive || (n > 0 && (pattern[n - 1] == '/' || pattern[n - 1] == '\\')))
        pattern += "*.*";
    else
        pattern += "/*.*";

    platform::FindEntry entry;
    if (platform::dos_find_first(pattern.c_str(), static_cast<unsigned>(scan_attributes), &entry) !=
        0)
        return -1;

    PartialList names;
    names.names = static_cast<char**>(platform::dos_alloc(sizeof(char*) * list_step));
    if (!names.names) scan_refused();
    names.size = list_step;
    do {
        if (scan_attributes == scan_directories_only &&
            !(entry.attributes & platform::attr_directory))
            continue;
        std::string name = entry.name;
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (filter && !filter(name.c_str())) continue;
        if (names.count == names.size) resize(names, names.size + list_step);
        char* copy = static_cast<char*>(platform::dos_alloc(name.size() + 1));
        if (!copy) scan_refused();
        std::memcpy(copy, name.c_str(), name.size() + 1);
        names.names[names.count++] = copy;
    } while (platform::dos_find_next(&entry) == 0);

    if (names.size != names.count + 1) resize(names, names.count + 1);
    if (compare)
        std::sort(names.names, names.names + names.count,
                  [compare](const char* a, const char* b) { return compare(&a, &b) < 0; });
    names.names[names.count] = nullptr;
    *list = names.names;
    int count = names.count;
    names.names = nullptr;  // handed over
    return count;
}

void free_name_list(char*** list, int count) {
    if (!*list) return;
    for (int i = 0; i < count; ++i) platform::dos_free((*list)[i]);
    platform::dos_free(*list);
    *list = nullptr;
}

int compare_names(const char* const* a, const char* const* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(*a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(*b);
    while (*x && *x == *y) ++x, ++y;
    return *x - *y;
}

}  // namespace wenx
