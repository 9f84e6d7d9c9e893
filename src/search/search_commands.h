// The search commands: a string asked for on the message line and searched
// for in the current buffer, forward or backward, in the syntax that
// `match-regular-expressions` selects.
//
// This concern keeps these invariants: search_interactive is set only while
// the search itself runs and is cleared on every way out of it; a search that
// finds nothing leaves the point and the mark ring as they were; the answer is
// never cut to fit last_search_string: a longer one is refused.
#pragma once

namespace wenx {

// The common body of search-forward, search-reverse and their "-nd" forms:
// dir 1 forward, -1 backward; regexp selects regular-expression syntax;
// remember makes the answer the default of the next search.  A found match
// moves the point to its end (forward) or its start (backward), pushing the
// old point on the mark ring when the jump is mark-threshold lines or more.
void search_command(int dir, int regexp, int remember);

}  // namespace wenx
