// Core utilities that many concerns share: checked allocation, the two
// failures for a line that grows too long, the clock text, timed waits,
// case-insensitive comparisons, word motion to the next word character, the
// argument vector for spawning a program, the variable chooser and a handful
// of string routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace wenx {

// "Couldn't %s \"%s\"." formatted into the formatter's static buffer.
const char* couldnt_message(const char* verb, const char* name);

// The 24-character calendar text of a time (now when null) followed by a
// newline ("Sun Dec 27 09:05:30 2026\n"), English names whatever the locale,
// from index `from` up to but not including `to`; to = -1 means to the end with
// the newline removed.  Copied into out when given (out returned); otherwise a
// static text that the next call overwrites.
const char* time_string(const std::time_t* t, char* out, int from, int to);

// Brings the screen up to date, then waits until a key is pending or the time
// has passed: tenths of a second in wenx-fw and wenx-dos, BIOS clock ticks in
// wenx-pc.  Sets typeahead_seen to the pending-key test's last answer.
void sit_for(int count);

const char* number_text(int n);
// out receives the path, the path's base name, the remaining items, then null;
// out needs room for the list's length + 2 pointers.
void build_argv(const char** out, const char* const* list);

// direction 1: forward to the next word character; otherwise backward until
// the character before the point is a word character.
void to_word(int direction);

}  // namespace wenx
