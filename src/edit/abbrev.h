// Word abbreviations: words that typing expands into longer texts.
#pragma once

namespace wenx {

// Expands the word before point when it is an abbreviation.  Called only
// with word-abbrev mode on and a word character before point.
void expand_abbrev();

struct Record;
// A keyboard macro is about to be deleted: every abbreviation whose hook it
// is loses its hook.
void forget_abbrev_hooks_of(const Record* macro);

}  // namespace wenx
