// Name completion: a name chosen from a caller's list on the message line.
//
// Space and Tab complete the typed text to the longest prefix that every name
// beginning with it shares, '?' lists those names, Return accepts an exact or
// a unique name.  The list and flags of a running completion are restored
// when it ends, however it ends, so a completion refused inside another
// leaves the outer one whole.
#pragma once

namespace wenx {

enum CompletionFlag : int {
    // Accept a text that names nothing or more than one name: its negative
    // code is returned instead of insisting.
    completion_accept_any = 1,
    // Fold the typed text to lower case before each terminator.
    completion_fold_lower = 4,
};

enum CompletionCode : int {
    completion_no_input = -1,
    completion_ambiguous = -2,
    completion_no_match = -4,
    completion_empty = -5,
};

extern const char* const* completion_names;
extern int completion_flags;
extern int completion_result;

// Asks for a name of the null-terminated list; the prompt format is formatted
// with no arguments (it may use %f).  Returns the index of the chosen name, or
// a negative code: -1 end of input, -5 empty answer, and with
// completion_accept_any -2 ambiguous and -4 no match.
int complete_name(const char* const* names, const char* prompt_format, int flags);
// The key callback of complete_name: 0 ends the prompt, nonzero goes on.
int complete_name_key(int key);
// -5 for an empty text; -4 when no name begins with it; the index of the only
// name that begins with it; of several, the one equal to it, else -2.
int match_name(const char* const* names, const char* text);

}  // namespace wenx
