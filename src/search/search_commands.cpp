// The search commands.  See search_commands.h for the invariants kept here.
#include "search/search_commands.h"

#include <cstring>

#include "command/command_procs.h"
#include "command/prompt.h"
#include "search/search.h"
#include "store/errors.h"
#include "store/point.h"

namespace wenx {

void search_command(int dir, int regexp, int remember) {
    const char* answer = ask(last_search_string, ": %f ");
    // The answer lives in the prompt's storage only until the next question.
    char pattern[last_search_string_size];
    keep_answer(pattern, last_search_string_size, answer, "Search string too long/complex.");
    // Remembered before the search runs, so a string that is not found still becomes the next
    // default; an answer refused above does not.
    if (remember) remember_search(pattern);

    Position* found = interactive_search(pattern, dir, regexp);
    if (!found) {
        // With wrapping on, the search was not limited to one direction, so the message names
        // none. Both complaints unwind, which is why found is not null below.
        if (wrap_search) complain("No \"%s\" in buffer.", pattern);
        complain("No \"%s\" found to %s.", pattern, dir < 0 ? "top" : "bottom");
    }
    // The mark has to be pushed while the point is still at its old place.
    push_mark_if_far(found->line);
    set_point(found->line, found->char_index);
}

void cmd_search_forward() {
    search_command(1, match_regular_expressions, 1);
}
void cmd_search_reverse() {
    search_command(-1, match_regular_expressions, 1);
}
void cmd_search_forward_nd() {
    search_command(1, match_regular_expressions, 0);
}
void cmd_search_reverse_nd() {
    search_command(-1, match_regular_expressions, 0);
}

}  // namespace wenx
