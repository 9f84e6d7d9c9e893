// The command-name reader.  Both of its indexes are built on first use and
// kept for the run: the name list for completion, and the first-letter index
// into the command table, which is grouped by first letter.
#include "command/command_name.h"

#include <cstring>

#include "command/command_table.h"
#include "command/completion.h"
#include "command/executor.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "edit/char_class.h"
#include "store/errors.h"

namespace wenx {

namespace {

const char* command_names[command_count + 1];
bool command_names_built = false;

constexpr int first_letter_slots = 'z' + 1;
const CommandEntry* first_letter_index[first_letter_slots];
bool first_letter_index_built = false;

void build_command_names() {
    int n = 0;
    for (const CommandEntry* c = command_table; c->name; ++c) command_names[n++] = c->name;
    command_names[n] = nullptr;
    command_names_built = true;
}

void build_first_letter_index() {
    int previous = -1;
    for (const CommandEntry* c = command_table; c->name; ++c) {
        int first = static_cast<unsigned char>(c->name[0]);
        if (first != previous && first < first_letter_slots) first_letter_index[first] = c;
        previous = first;
    }
    first_letter_index_built = true;
}

// The word buffer: at most 127 characters; the rest of a longer word is read
// and dropped, and such a word names no command.
constexpr int word_size = 128;

const CommandEntry* read_init_file_command() {
    if (!first_letter_index_built) build_first_letter_index();
    char word[word_size];
    int length = 0;
    bool too_long = false;
    int c;
    for (;;) {
        c = getch();
        if (c < 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
        if (length == word_size - 1) {
            too_long = true;
            continue;
        }
        char ch = static_cast<char>(c);
        downcase_char_at(&ch);
        word[length++] = ch;
    }
    word[length] = '\0';
    if (c < 0 || length == 0) return nullptr;
    int first = static_cast<unsigned char>(word[0]);
    const CommandEntry* found = nullptr;
    int count = 0;
    if (!too_long && first >= 'a' && first <= 'z') {
        for (const CommandEntry* e = first_letter_index[first]; e && e->name && e->name[0] == word[0]; ++e) {
            if (std::strncmp(e->name, word, static_cast<std::size_t>(length)) != 0) continue;
            if (e->name[length] == '\0') return e;
            ++count;
            found = e;
        }
    }
    if (count > 1) complain("[\"%s\" ambiguous]", word);
    if (count == 0) complain("[\"%s\" unknown]", word);
    return found;
}

}  // namespace

const CommandEntry* read_command_name(const char* prompt) {
    if (init_file_depth) return read_init_file_command();
    if (!command_names_built) build_command_names();
    int chosen = complete_name(command_names, prompt, completion_fold_lower);
    if (chosen < 0) return nullptr;
    return &command_table[chosen];
}

void cmd_execute_named_command() {
    const CommandEntry* entry = read_command_name(": ");
    if (entry) execute_command(entry);
}

}  // namespace wenx
