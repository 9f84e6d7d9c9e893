// Auto-execute: commands or keyboard macros run whenever a buffer gets a file
// name that matches a pattern (for instance C mode for names ending in ".c").
//
// The table is filled in the order entries are added and holds at most 20;
// an entry leaves it only when the macro it runs is deleted.  Every pattern
// in it compiles: it was compiled when it was added.  Patterns are compiled
// into storage of their own, never into the search commands' pattern.
#pragma once

#include "display/message.h"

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
// asked for; an empty pattern matches every name.  A pattern that does not
// compile is refused with the compiler's complaint and not added.  The same
// record with the same non-empty pattern is not added twice.
void add_auto_execute(const Record* (*chooser)(const char* prompt));

// Runs the entries for a file-name change of the current buffer, in table
// order, with an explicit numeric argument of 1 (so a minor mode is turned
// on, not toggled): an entry runs when its pattern matches new_name at its
// start and did not match old_name; an entry without a pattern always runs.
// A pattern is compiled at each use, so case-ignore-search is the one in
// force then.  Either name may be null.  A failure of one entry ends the
// walk; while a DeferredAutoExecuteFailure is alive it is kept there rather
// than unwinding through the name change.
void run_auto_executes(const char* new_name, const char* old_name);

// A failure of an auto-executed command must not cut short the visit or
// write whose name change ran it (leaving a buffer unnamed, unread or
// empty).  While one of these is alive such a failure is kept, not raised:
// the walk of the entries ends, the point line is reloaded after an error
// and the streams are closed, as the command loop would, and the name
// change goes on.  The driver of a command (the command loop, a prompt, an
// init-file line, an argument of the command line) makes one around it and
// calls raise_kept() once the command is done, which rings the bell, shows
// the message of the first failure kept that had one (a silent refusal
// leaves the message line alone) and unwinds: with a leave when one was
// kept, else as a complaint, so that what the command did since stays.  A
// scope that ends by unwinding drops what it kept: that failure is the one
// shown.  Scopes nest; the innermost keeps the failures.
class DeferredAutoExecuteFailure {
  public:
    DeferredAutoExecuteFailure();
    ~DeferredAutoExecuteFailure();
    DeferredAutoExecuteFailure(const DeferredAutoExecuteFailure&) = delete;
    DeferredAutoExecuteFailure& operator=(const DeferredAutoExecuteFailure&) = delete;

    void raise_kept();

  private:
    friend void run_auto_executes(const char* new_name, const char* old_name);
    // A failure with its unwind code; with_message when it set the message
    // line, whose text is taken.
    void keep(int code, bool with_message);

    DeferredAutoExecuteFailure* enclosing_;
    int code_ = 0;  // 0 while nothing is kept
    bool has_message_ = false;
    char message_[message_buffer_size] = {};
};

// A macro is about to be deleted: the entries that run it are removed.
void forget_auto_executes_of(const Record* macro);

}  // namespace wenx
