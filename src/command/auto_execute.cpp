// Auto-execute entries and the two commands that add them.
#include "command/auto_execute.h"

#include <cstring>

#include "command/command_name.h"
#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/executor.h"
#include "command/macros.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "search/search.h"
#include "store/errors.h"
#include "store/util.h"

namespace wenx {

// Keeps an ordered table of records to execute on a file-name change, each with an optional
// pattern. Both commands share add_auto_execute and differ just in the chooser they pass;
// run_auto_executes walks the first auto_execute_count entries, and forget_auto_executes_of closes
// the gaps. An entry owns its pattern copy but borrows its record, so a macro's entries must be
// forgotten before its record goes away.
AutoExecuteEntry auto_execute_table[auto_execute_limit];
int auto_execute_count = 0;

void add_auto_execute(const Record* (*chooser)(const char* prompt)) {
    // Checked before the prompts, so that a full table asks nothing; the 20th entry still fits, at
    // index 19.
    if (auto_execute_count >= auto_execute_limit)
        complain("Too many auto-executes, max %d.", auto_execute_limit);
    const Record* record = chooser(": %f ");
    if (!record) return;
    const char* answer = ask_with_callback("\r\n", nullptr, nullptr, ": %f %s ", record->name);
    if (answer) {
        for (int i = 0; i < auto_execute_count; ++i) {
            const AutoExecuteEntry& e = auto_execute_table[i];
            if (e.record == record && e.pattern && std::strcmp(e.pattern, answer) == 0) return;
        }
    }
    AutoExecuteEntry& entry = auto_execute_table[auto_execute_count];
    entry.pattern = answer ? copy_string(answer) : nullptr;
    entry.record = record;
    ++auto_execute_count;
}

void run_auto_executes(const char* new_name, const char* old_name) {
    set_arg_value(1);
    for (int i = 0; i < auto_execute_count; ++i) {
        const AutoExecuteEntry& e = auto_execute_table[i];
        if (e.pattern) {
            if (!new_name || !looking_at(e.pattern, new_name, 0)) continue;
            // Going from a.c to b.c does not run a pattern for .c names again; going from a.txt to
            // b.c does.
            if (old_name && looking_at(e.pattern, old_name, 0)) continue;
        }
        execute_command(e.record);
    }
}

void forget_auto_executes_of(const Record* macro) {
    int kept = 0;
    for (int i = 0; i < auto_execute_count; ++i) {
        AutoExecuteEntry& e = auto_execute_table[i];
        if (e.record == macro) {
            checked_free(e.pattern);
            continue;
        }
        auto_execute_table[kept++] = e;
    }
    // Entries moved down left copies of their pattern pointers behind; clearing them keeps one
    // owner for each.
    for (int i = kept; i < auto_execute_count; ++i) auto_execute_table[i] = AutoExecuteEntry{};
    auto_execute_count = kept;
}

namespace {

// Needed because read_command_name returns a CommandEntry pointer while the chooser type demands a
// Record pointer.
const Record* choose_command(const char* prompt) {
    return read_command_name(prompt);
}
const Record* choose_macro_record(const char* prompt) {
    return choose_macro(prompt);
}

}  // namespace

void cmd_auto_execute_command() {
    add_auto_execute(choose_command);
}
void cmd_auto_execute_macro() {
    add_auto_execute(choose_macro_record);
}

}  // namespace wenx
