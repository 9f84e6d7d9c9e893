// What a compiled pattern says, before it runs, about the lines and places it
// can match: the matcher's line scan uses it to skip lines and start
// positions where the pattern cannot match, and nothing else.
//
// This concern alone derives such facts from pattern code, and keeps these
// invariants:
// - every fact is a necessary condition of a match found by the backtracking
//   matcher, never a guess: a line or a position it rules out is one where the
//   matcher would fail, and would fail without reaching a back-reference whose
//   group is unset (so no "was not specified" message is lost);
// - a plan is a pure function of the code bytes it walked (and of the build's
//   constant upper_case_map): the one plan kept is used again only for code
//   that is byte for byte the same at the same place, so a code buffer
//   compiled anew, or copied back, is never run with a stale plan;
// - code that cannot be walked (a corrupt opcode, an item running past the
//   buffer) gives an unusable plan, and the matcher then runs plainly and
//   reports the corruption itself.
#pragma once

#include "search/regex_compile.h"

namespace wenx {

// The length in bytes of the item at p, a SET with all its members; 0 when
// the byte at p is no item's opcode (END included) or the item would run
// past limit.
int pattern_item_length(const unsigned char* p, const unsigned char* limit);

// A literal an alternative's every match holds, compared exactly or through
// upper_case_map, with the byte the search for it looks for first.
struct ScanLiteral {
    int length = 0;  // 0: the alternative requires none
    bool folded = false;
    unsigned char text[pattern_code_size];
    int anchor = 0;  // index in text of the byte searched for
    // The bytes that are the anchor (several when folded: its case pairs).
    bool anchor_bytes[256];
    int anchor_single = -1;  // the one anchor byte when there is just one
};

struct ScanPlan {
    // False when the code could not be walked: nothing below holds.
    bool usable = false;
    int alternative_count = 0;
    // When every alternative requires a literal: a line (or, forward, the part
    // from the first position tried) holding none of them has no match.
    bool literal_filter = false;
    ScanLiteral literals[max_alternatives];
    // first[c]: some alternative may match at a position whose character is c
    // (0: the end of the line).  When first_filter is false every position
    // may match.
    bool first_filter = false;
    bool first[256];
    int first_single = -1;  // the one character when there is just one (not 0)
    // For an alternative that begins with '.*' (after its OPEN 0): where its
    // code goes on after the '.*'.  It matches at a position exactly when
    // that rest matches at the position or at some later one of the line.
    const unsigned char* after_leading_any[max_alternatives] = {};
};

// The plan of the code whose alternatives the table lists (code_base the
// start of its 256-byte buffer).  Valid until the next call.
const ScanPlan& scan_plan(const unsigned char* code_base, const unsigned char* const* alternatives);

// Whether text (length characters, from `from` on) holds at least one of the
// plan's literals.  Only for a plan with literal_filter.
bool line_holds_literal(const ScanPlan& plan, const unsigned char* text, int from, int length);

}  // namespace wenx
