// Word abbreviations.  Not built yet: no word is an abbreviation, so
// expansion leaves text and point alone.
#include "edit/abbrev.h"

namespace wenx {

void expand_abbrev() {}

void forget_abbrev_hooks_of(const Record*) {}

}  // namespace wenx
