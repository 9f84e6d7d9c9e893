// Auto-execute: commands or keyboard macros run whenever a buffer gets a file
// name that matches a pattern (for instance C mode for names ending in ".c").
//
// The table is filled in the order entries are added and holds at most 20;
// an entry leaves it only when the macro it runs is deleted.
#pragma once

namespace wenx {

struct Record;

struct AutoExecuteEntry {
    char* pattern = nullptr;         // a regular expression; null matches every name
    const Record* record = nullptr;  // the command or macro to run
};

inline constexpr int auto_execute_limit = 20;
extern AutoExecuteEntry auto_execute_table[auto_execute_limit];
extern int auto_execute_count;

// The common body of auto-execute-command and auto-execute-macro: the
// chooser picks the record (null ends the command), then the pattern is
// asked for; an empty pattern matches every name.  The same record with the
// same non-empty pattern is not added twice.
void add_auto_execute(const Record* (*chooser)(const char* prompt));

// Runs the entries for a file-name change of the current buffer, in table
// order, with an explicit numeric argument of 1 (so a minor mode is turned
// on, not toggled): an entry runs when its pattern matches new_name at its
// start and did not match old_name; an entry without a pattern always runs.
// Either name may be null.  A failure of one entry ends the walk.
void run_auto_executes(const char* new_name, const char* old_name);

// A macro is about to be deleted: the entries that run it are removed.
void forget_auto_executes_of(const Record* macro);

}  // namespace wenx
