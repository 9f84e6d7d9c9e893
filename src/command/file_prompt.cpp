// File-name prompts and completion.  The typed text is the prompt's working
// line; completion edits it there.  Every scanned name list is given back
// before the key callback returns, however it returns.
#include "command/file_prompt.h"

#include <cstring>

#include "command/key_reader.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/typeout.h"
#include "edit/char_class.h"
#include "edit/insert.h"
#include "files/dir_scan.h"
#include "files/paths.h"
#include "platform/files.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/point.h"
#include "store/text.h"
#include "terminal/screen.h"

namespace wenx {

// Asks for a file name and completes it against the directory being typed. ask_file_name builds
// the prompt and passes file_name_completion_key to read_prompt_line. On Space, Tab or '?', that
// callback splits line_buffer into directory and last component, scans the directory through
// file_completion_filter, and then either extends the text or lists the names. The split point
// travels to the filter and the completer in completion_base, so it must be set before the scan.
// Names ending in one of these blank-separated extensions are held back from completion.
char bad_filename_extensions[bad_filename_extensions_size] = ".obj .exe .com .bak .arc .lib .zoo";
// Nonzero lists the names with a bad extension, marked "!", but never completes to them; zero
// makes the filter drop them altogether.
int display_bad_filenames = 1;
// Offset in line_buffer of the last path component: 4 for src/ma.
int completion_base = 0;

namespace {

bool bad_extension(const char* name) {
    char list[bad_filename_extensions_size];
    // A fresh copy for each call, because has_bad_extension writes terminators into the list it is
    // given.
    copy_string_n(list, bad_filename_extensions, bad_filename_extensions_size - 1);
    return has_bad_extension(name, list) != 0;
}

// The scanned names of one key, given back when it is handled.
struct ScannedNames {
    char** names = nullptr;
    int count = 0;
    ~ScannedNames() {
        // The null test covers a scan that failed or never ran.
        if (names) free_name_list(&names, count);
    }
};

void list_files(const char* directory, char** names, int count) {
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        int length = static_cast<int>(std::strlen(names[i]));
        if (length > longest) longest = length;
    }
    int width = longest + 4;
    // However long the names, there is at least one column.
    int columns = (terminal_columns - 2) / width;
    if (columns < 1) columns = 1;
    // Always gives enough cells: 10 names in 4 columns make 3 rows, and the last column holds one
    // name.
    int rows = count / columns + 1;

    typeout_start("Completion", 0);
    typeout("(! means file will not be chosen unless typed explicitly)");
    typeout(nullptr);
    typeout(nullptr);
    typeout("Possible completions (in %s):", directory);
    typeout(nullptr);
    typeout(nullptr);
    for (int r = 0; r < rows && !typeout_stopped; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Names run down the columns, so with 3 rows the first row shows names 0, 3, 6 and 9.
            // The index grows along a row, so the first one past the end finishes it.
            int i = c * rows + r;
            if (i >= count) break;
            // The mark takes one cell and the padding gives one up, which keeps the columns
            // aligned.
            if (display_bad_filenames && bad_extension(names[i]))
                typeout("%s%-*s", "!", width - 1, names[i]);
            else
                typeout("%s%-*s", "", width, names[i]);
        }
        typeout(nullptr);
    }
    typeout_stop();
}

}  // namespace

int has_bad_extension(const char* name, char* list) {
    std::size_t name_length = std::strlen(name);
    char* word = list;
    while (*word) {
        char* end = std::strchr(word, ' ');
        if (end) *end = '\0';
        std::size_t length = std::strlen(word);
        // The name must be longer than the extension, so a file called just .obj is not bad. The
        // comparison heeds case, and empty words from doubled blanks are skipped.
        if (length > 0 && name_length > length && std::strcmp(name + name_length - length, word) == 0)
            return 1;
        if (!end) break;
        word = end + 1;
    }
    return 0;
}

int is_directory(const char* name) {
    char expanded[path_storage_size];
    expand_file_name(name, expanded);
    platform::FileStatus status;
    // A name whose status cannot be read counts as no directory.
    return platform::dos_stat(expanded, &status) == 0 && status.is_directory ? 1 : 0;
}

int file_completion_filter(const char* name) {
    if (!display_bad_filenames && bad_extension(name)) return 0;
    const char* base = line_buffer + completion_base;
    int length = static_cast<int>(std::strlen(base));
    // Ignores case, so read also finds README; an empty last component lets every name through.
    if (length > 0 && casefold_ncompare(name, base, length) != 0) return 0;
    return 1;
}

void complete_file_prefix(char** names, int count) {
    int eligible = 0;
    int completion_length = 0;
    const char* last = nullptr;
    for (int i = 0; i < count; ++i) {
        const char* name = names[i];
        if (display_bad_filenames && bad_extension(name)) continue;
        // What all eligible names share: it only ever shrinks.
        int reach = eligible == 0 ? static_cast<int>(std::strlen(name)) : common_prefix_length(name, last);
        if (eligible == 0 || reach < completion_length) completion_length = reach;
        last = name;
        ++eligible;
    }
    // Happens when each name found has a bad extension; the typed text is left as it is.
    if (eligible == 0) {
        request_bell();
        return;
    }
    // Moves point to the end of the line first, as the lengths below and the inserted slash count
    // from there.
    current_buffer->char_index = static_cast<int>(std::strlen(line_buffer));
    int base_length = current_buffer->char_index - completion_base;
    bool added = false;
    // For src/ma with main.cpp and main.h, the shared main. has 5 characters against 2 typed, so
    // point moves to 4 + 5 = 9.
    if (completion_length > base_length) {
        if (completion_base + completion_length >= line_buffer_size - 1) line_too_long(2);
        // Writes over the whole last component, so the typed letters take on the file's own case.
        copy_string_n(line_buffer + completion_base, last, completion_length);
        current_buffer->char_index = completion_base + completion_length;
        current_buffer->line->address |= line_changed_bit;
        mark_modified();
        added = true;
    }
    bool slash = false;
    int point = current_buffer->char_index;
    // Tests the full line, after any completion, so the directory part is included. The slash lets
    // the next key look inside that directory.
    if (eligible == 1 && point > 0 && line_buffer[point - 1] != '/' && is_directory(line_buffer)) {
        insert_char('/', 1);
        slash = true;
    }
    if (!added && !slash) {
        // Goes by every name found, the held-back ones included.
        message_append(count == 1 ? " [Unique]" : " [Ambiguous]");
        sit_for(7);
    }
}

int file_name_completion_key(int key) {
    // Ends the prompt with the text as typed; whether such a file exists is not checked.
    if (key == '\r' || key == '\n' || key < 0) return 0;
    completion_base = static_cast<int>(base_name(line_buffer) - line_buffer);
    char directory[path_storage_size];
    if (completion_base > 0) {
        char typed[path_storage_size];
        // Keeps the slash: src/ma gives src/.
        copy_string_n(typed, line_buffer, completion_base);
        expand_file_name(typed, directory);
    } else {
        copy_string_n(directory, ".", 1);
    }
    ScannedNames scan;
    int count = scan_directory(directory, &scan.names, file_completion_filter, compare_names);
    if (count < 0) {
        // Stops the destructor from freeing a list after a failed scan.
        scan.names = nullptr;
        message_append(" [Unknown directory: %s]", directory);
        sit_for(7);
        return 1;
    }
    scan.count = count;
    if (count == 0) {
        message_append(" [No match]");
        sit_for(7);
    } else if (key == ' ' || key == '\t') {
        complete_file_prefix(scan.names, count);
    } else {
        list_files(directory, scan.names, count);
    }
    return 1;
}

char* ask_file_name(const char* fmt, const char* default_name, char* out) {
    char shown_copy[path_storage_size];
    const char* shown = display_file_name(default_name, 1);
    if (shown) {
        // A private copy, so the default stays valid while the prompt runs and can still serve as
        // the answer afterwards.
        copy_string_n(shown_copy, shown, path_storage_size - 1);
        shown = shown_copy;
    }
    char prompt[prompt_text_size];
    if (fmt)
        format_into(prompt, fmt);
    else if (shown && *shown)
        format_into(prompt, ": %f (default %s) ", shown);
    else
        format_into(prompt, ": %f ");
    const char* answer = read_prompt_line("\r\n \t?", file_name_completion_key, shown, prompt);
    // A null answer selects the default, which is then expanded in the same way as typed text.
    if (!answer) {
        if (!shown) complain("[No default file name]");
        answer = shown;
    }
    expand_file_name(answer, out);
    return out;
}

}  // namespace wenx
