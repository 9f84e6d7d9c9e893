// Bracket matching and its report.  The scan itself is still to come: until
// it is built no match is ever found and the status is left as it stands.
#include "edit/brackets.h"

#include "display/message.h"

namespace wenx {

std::int16_t paren_match_status = paren_matched;
Position paren_match_position;

Position* find_matching_paren(int /*c*/, int /*dir*/, int /*accept_mismatch*/,
                              int /*stop_at_line_start*/) {
    return nullptr;
}

void report_paren_match() {
    switch (paren_match_status) {
        case paren_mismatched:
            message("[Mismatched parentheses]");
            request_bell();
            break;
        case paren_unbalanced:
            message("[Unbalanced parenthesis]");
            request_bell();
            break;
        default:
            break;
    }
}

}  // namespace wenx
