// Auto-execute entries and the two commands that add them.
#include "command/auto_execute.h"

#include <cstring>
#include <exception>

#include "command/command_loop.h"
#include "command/command_name.h"
#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/executor.h"
#include "command/macros.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "search/regex_compile.h"
#include "search/regex_match.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/stream.h"
#include "store/text.h"

namespace wenx {

// Keeps a table of records, each with an optional pattern, and runs those that apply when a name
// is given or changed. Both commands at the end add entries through add_auto_execute, and
// run_auto_executes walks them in the order they were added. A failure during the walk unwinds to
// the caller, unless a DeferredAutoExecuteFailure is in force: then it is stored there until
// raise_kept throws it.
AutoExecuteEntry auto_execute_table[auto_execute_limit];
int auto_execute_count = 0;

namespace {

// The innermost scope that keeps failures; null when they unwind.
DeferredAutoExecuteFailure* deferring = nullptr;

// 1 when the pattern matches the name at its start.
bool matches(const char* pattern, const char* name) {
    const OwnPattern compiled(pattern);
    return match_at(name, 0, compiled.alternatives, 0) != 0;
}

}  // namespace

DeferredAutoExecuteFailure::DeferredAutoExecuteFailure() : enclosing_(deferring) {
    deferring = this;
}

DeferredAutoExecuteFailure::~DeferredAutoExecuteFailure() {
    // Does nothing after raise_kept, which has already put the enclosing scope back.
    if (deferring == this) deferring = enclosing_;
}

void DeferredAutoExecuteFailure::keep(int code, bool with_message) {
    // The first code stays, except that unwind_leave replaces whatever is held: an error followed
    // by a complaint stays an error, but followed by a leave it becomes a leave.
    if (code_ == 0 || code == unwind_leave) code_ = code;
    // Only the first message is stored, so a later leave can be raised with an earlier failure's
    // text.
    if (with_message && !has_message_) {
        copy_string_n(message_, message_buffer, message_buffer_size - 1);
        has_message_ = true;
    }
}

void DeferredAutoExecuteFailure::raise_kept() {
    if (deferring == this) deferring = enclosing_;
    if (code_ == 0) return;
    int code = code_;
    // Cleared before the throw, so a second call finds nothing to raise.
    code_ = 0;
    if (has_message_) {
        copy_string_n(message_buffer, message_, message_buffer_size - 1);
        message_dirty = 1;
    }
    request_bell();
    throw Unwind{code == unwind_leave ? unwind_leave : unwind_complaint};
}

void add_auto_execute(const Record* (*chooser)(const char* prompt)) {
    if (auto_execute_count >= auto_execute_limit)
        complain("Too many auto-executes, max %d.", auto_execute_limit);
    const Record* record = chooser(": %f ");
    if (!record) return;
    const char* answer = ask_with_callback("\r\n", nullptr, nullptr, ": %f %s ", record->name);
    if (answer) {
        // Compiled once here so that a bad pattern is refused now, with the
        // compiler's own complaint, not at every visit; the text is what is
        // kept, since case-ignore-search may differ when it is used.
        const OwnPattern compiled(answer);
        for (int i = 0; i < auto_execute_count; ++i) {
            const AutoExecuteEntry& e = auto_execute_table[i];
            if (e.record == record && e.pattern && std::strcmp(e.pattern, answer) == 0) return;
        }
    }
    AutoExecuteEntry& entry = auto_execute_table[auto_execute_count];
    // The table owns this copy; forget_auto_executes_of frees it. The count goes up last, so an
    // unwind before that adds no entry.
    entry.pattern = answer ? copy_string(answer) : nullptr;
    entry.record = record;
    ++auto_execute_count;
}

void run_auto_executes(const char* new_name, const char* old_name) {
    set_arg_value(1);
    for (int i = 0; i < auto_execute_count; ++i) {
        const AutoExecuteEntry& e = auto_execute_table[i];
        DeferredAutoExecuteFailure* keeper = deferring;
        // A failure that leaves the message as it was is a silent one.
        char before[message_buffer_size];
        if (keeper) copy_string_n(before, message_buffer, message_buffer_size - 1);
        // Matching is inside the try as well, since the pattern is compiled again here and may
        // fail like the command itself.
        try {
            if (e.pattern) {
                if (!new_name || !matches(e.pattern, new_name)) continue;
                // Runs only when the name starts to match: if old and new names both match, the
                // entry is skipped. A null old name counts as no match.
                if (old_name && matches(e.pattern, old_name)) continue;
            }
            execute_command(e.record);
        } catch (...) {
            if (!keeper) throw;
            int code = unwind_code_of(std::current_exception());
            if (code == unwind_error) reload_point_line();
            close_all_streams();
            keeper->keep(code, std::strcmp(before, message_buffer) != 0);
            // A kept failure still ends the walk; the entries after it are not run.
            return;
        }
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
        // Closes the gaps in place, keeping the order: A, M, B without M becomes A, B.
        auto_execute_table[kept++] = e;
    }
    // The slots left over still hold pattern pointers that were moved down or freed, so they are
    // blanked without freeing.
    for (int i = kept; i < auto_execute_count; ++i) auto_execute_table[i] = AutoExecuteEntry{};
    auto_execute_count = kept;
}

namespace {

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
