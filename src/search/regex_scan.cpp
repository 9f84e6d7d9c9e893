// The scan plan of a compiled pattern.  See regex_scan.h for the invariants
// kept here.
//
// Every walk here follows the code the way the matcher runs it: an
// alternative is its items up to its first END at its own level, a set is
// stepped over by its members' length bytes.  What a walk concludes holds
// for every way the matcher can take through the code, since it only looks
// at what each way must consume.
#include "search/regex_scan.h"

#include <cstring>

#include "edit/char_class.h"

namespace wenx {

namespace {

constexpr int group_unset = 0, group_open = 1, group_closed = 2;

// The one plan kept, and what it was made from.
ScanPlan g_plan;
const unsigned char* g_plan_base = nullptr;
const unsigned char* g_plan_alternatives[alternatives_table_size] = {};
unsigned char g_plan_code[pattern_code_size];
int g_plan_extent = -1;  // bytes of code walked from the base; -1: no plan yet

void add_character(bool* set, unsigned char c, bool folded) {
    if (!folded) {
        set[c] = true;
        return;
    }
    unsigned char key = fold_upper(c);
    for (int b = 0; b < 256; ++b)
        if (fold_upper(b) == key) set[b] = true;
}

void add_range(bool* set, int from, int to) {
    for (int c = from; c <= to; ++c) set[c] = true;
}

void add_class(bool* set, const unsigned char* bitmap, bool members) {
    for (int c = 1; c < 256; ++c) {
        bool member = c < 128 && ((bitmap[c >> 3] >> (c & 7)) & 1);
        if (member == members) set[c] = true;
    }
}

// Adds to set the characters at which a match of the sequence from p can
// begin (0 for the end of the line).  Returns true when the sequence can
// reach its END without consuming a character; ok goes false when the code
// cannot be walked.
bool first_characters(const unsigned char* p, const unsigned char* limit, bool* set, bool& ok) {
    for (;;) {
        if (p >= limit) {
            ok = false;
            return false;
        }
        unsigned char op = *p;
        if (op == re::END) return true;
        int length = pattern_item_length(p, limit);
        if (length == 0) {
            ok = false;
            return false;
        }
        switch (op) {
            case re::BEGIN_LINE:
            case re::BEGIN_WORD:
            case re::END_WORD:
            case re::OPEN:
            case re::CLOSE:
                break;  // nothing consumed
            case re::END_LINE:
                set[0] = true;
                return false;
            case re::ANY:
                add_range(set, 1, 255);
                return false;
            case re::ANY + 1:
                add_range(set, 1, 255);
                break;
            case re::STRING:
            case re::STRING_FOLD:
                if (p[1] == 0) break;
                add_character(set, p[2], op == re::STRING_FOLD);
                return false;
            case re::STRING + 1:
            case re::STRING_FOLD + 1:
                add_character(set, p[1], op == re::STRING_FOLD + 1);
                break;
            case re::CLASS:
            case re::NOT_CLASS:
                add_class(set, p + 1, op == re::CLASS);
                return false;
            case re::CLASS + 1:
            case re::NOT_CLASS + 1:
                add_class(set, p + 1, op == re::CLASS + 1);
                break;
            case re::BACKREF:
            case re::BACKREF + 1:
                // A group's text may be anything, or nothing.
                add_range(set, 0, 255);
                return false;
            case re::SET: {
                bool empty_member = false;
                const unsigned char* member = p + 2;
                for (int k = 0; k < p[1]; ++k) {
                    if (first_characters(member + 1, limit, set, ok)) empty_member = true;
                    member += *member;
                }
                if (!ok) return false;
                if (!empty_member) return false;
                break;
            }
            default:
                ok = false;
                return false;
        }
        p += length;
    }
}

// The longest run of literal characters the alternative from p consumes one
// after another (only items that consume nothing may stand between them);
// the first of equally long runs.
void required_literal(const unsigned char* p, const unsigned char* limit, ScanLiteral& best) {
    ScanLiteral run;
    best.length = 0;
    auto close_run = [&] {
        if (run.length > best.length) {
            best.length = run.length;
            best.folded = run.folded;
            std::memcpy(best.text, run.text, std::size_t(run.length));
        }
        run.length = 0;
    };
    for (; p < limit && *p != re::END; p += pattern_item_length(p, limit)) {
        unsigned char op = *p;
        switch (op) {
            case re::STRING:
            case re::STRING_FOLD: {
                bool folded = op == re::STRING_FOLD;
                if (run.length > 0 && run.folded != folded) close_run();
                run.folded = folded;
                for (int k = 0; k < p[1] && run.length < pattern_code_size; ++k)
                    run.text[run.length++] = p[2 + k];
                break;
            }
            case re::BEGIN_LINE:
            case re::END_LINE:
            case re::BEGIN_WORD:
            case re::END_WORD:
            case re::OPEN:
            case re::CLOSE:
                break;
            default:
                close_run();
                break;
        }
    }
    close_run();
}

// Whether every back-reference of the sequence from p is met only after its
// group has been opened and closed on the way to it, so that it never finds
// the group unset; groups holds each group's state on the way in.
bool backrefs_always_set(const unsigned char* p, const unsigned char* limit, int* groups) {
    for (; p < limit && *p != re::END; p += pattern_item_length(p, limit)) {
        unsigned char op = *p;
        int n = p[1];
        switch (op) {
            case re::OPEN:
                if (n < max_groups) groups[n] = group_open;
                break;
            case re::CLOSE:
                if (n < max_groups && groups[n] == group_open) groups[n] = group_closed;
                break;
            case re::BACKREF:
            case re::BACKREF + 1:
                if (n >= max_groups || groups[n] != group_closed) return false;
                break;
            case re::SET: {
                const unsigned char* member = p + 2;
                for (int k = 0; k < p[1]; ++k) {
                    int inner[max_groups];
                    std::memcpy(inner, groups, sizeof inner);
                    if (!backrefs_always_set(member + 1, limit, inner)) return false;
                    // A group of a member may be set or not after the set.
                    for (int g = 0; g < max_groups; ++g)
                        if (inner[g] != groups[g]) groups[g] = group_unset;
                    member += *member;
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

bool holds_backref_zero(const unsigned char* p, const unsigned char* limit) {
    for (; p < limit && *p != re::END; p += pattern_item_length(p, limit)) {
        if ((*p == re::BACKREF || *p == re::BACKREF + 1) && p[1] == 0) return true;
        if (*p == re::SET) {
            const unsigned char* member = p + 2;
            for (int k = 0; k < p[1]; ++k) {
                if (holds_backref_zero(member + 1, limit)) return true;
                member += *member;
            }
        }
    }
    return false;
}

// How often a byte turns up in text, roughly: the anchor of a literal is its
// rarest byte, so that the search for it stops at few false starts.
int commonness(unsigned char c) {
    static const char letters[] = "etaoinshrdlucmfwypvbgkqjxz";
    if (c == ' ') return 100;
    if (c >= 'a' && c <= 'z') return 90 - 3 * int(std::strchr(letters, c) - letters);
    if (c >= 'A' && c <= 'Z') return (90 - 3 * int(std::strchr(letters, c - 'A' + 'a') - letters)) / 4;
    if (c >= '0' && c <= '9') return 15;
    if (c < 0x80) return 8;
    return 4;
}

void choose_anchor(ScanLiteral& lit) {
    int best = -1;
    int best_score = 0;
    for (int k = 0; k < lit.length; ++k) {
        bool bytes[256] = {};
        add_character(bytes, lit.text[k], lit.folded);
        int score = 0;
        for (int b = 0; b < 256; ++b)
            if (bytes[b]) score += commonness(static_cast<unsigned char>(b));
        if (best < 0 || score < best_score) {
            best = k;
            best_score = score;
        }
    }
    lit.anchor = best;
    std::memset(lit.anchor_bytes, 0, sizeof lit.anchor_bytes);
    add_character(lit.anchor_bytes, lit.text[best], lit.folded);
    lit.anchor_single = -1;
    int count = 0;
    for (int b = 0; b < 256; ++b)
        if (lit.anchor_bytes[b]) {
            ++count;
            lit.anchor_single = b;
        }
    if (count != 1) lit.anchor_single = -1;
}

// The end (just past its END) of the sequence from p, the members of its
// sets walked too; null when some item of it cannot be walked.  The other
// walks here run only over code this one has passed.
const unsigned char* sequence_end(const unsigned char* p, const unsigned char* limit) {
    while (p < limit && *p != re::END) {
        int length = pattern_item_length(p, limit);
        if (length == 0) return nullptr;
        if (*p == re::SET) {
            const unsigned char* member = p + 2;
            for (int k = 0; k < p[1]; ++k) {
                const unsigned char* end = sequence_end(member + 1, limit);
                if (!end || end > member + *member) return nullptr;
                member += *member;
            }
        }
        p += length;
    }
    return p < limit ? p + 1 : nullptr;
}

void make_plan(const unsigned char* base, const unsigned char* const* alternatives, ScanPlan& plan,
               int& extent) {
    const unsigned char* limit = base + pattern_code_size;
    plan.usable = false;
    plan.literal_filter = false;
    plan.first_filter = false;
    extent = 0;
    int count = 0;
    for (const unsigned char* const* alt = alternatives; *alt; ++alt) {
        if (count == max_alternatives || *alt < base || *alt >= limit) return;
        const unsigned char* end = sequence_end(*alt, limit);
        if (!end) return;
        if (end - base > extent) extent = int(end - base);
        ++count;
    }
    plan.alternative_count = count;

    bool ok = true;
    std::memset(plan.first, 0, sizeof plan.first);
    bool safe_backrefs = true;
    bool every_has_literal = count > 0;
    for (int k = 0; k < count; ++k) {
        const unsigned char* code = alternatives[k];
        if (first_characters(code, limit, plan.first, ok)) add_range(plan.first, 0, 255);
        int groups[max_groups] = {};
        if (!backrefs_always_set(code, limit, groups)) safe_backrefs = false;
        required_literal(code, limit, plan.literals[k]);
        if (plan.literals[k].length == 0) every_has_literal = false;
        const unsigned char* rest = nullptr;
        if (code[0] == re::OPEN && code[1] == 0 && code[2] == re::ANY + 1)
            rest = code + 3;
        else if (code[0] == re::ANY + 1)
            rest = code + 1;
        if (rest && holds_backref_zero(rest, limit)) rest = nullptr;
        plan.after_leading_any[k] = rest;
    }
    if (!ok) return;
    plan.usable = true;

    int members = 0;
    plan.first_single = -1;
    for (int c = 0; c < 256; ++c)
        if (plan.first[c]) {
            ++members;
            plan.first_single = c;
        }
    plan.first_filter = members < 256;
    if (members != 1 || plan.first_single == 0) plan.first_single = -1;

    plan.literal_filter = safe_backrefs && every_has_literal;
    if (plan.literal_filter)
        for (int k = 0; k < count; ++k) choose_anchor(plan.literals[k]);
}

bool literal_at(const ScanLiteral& lit, const unsigned char* at) {
    if (!lit.folded) return std::memcmp(at, lit.text, std::size_t(lit.length)) == 0;
    for (int k = 0; k < lit.length; ++k)
        if (fold_upper(at[k]) != fold_upper(lit.text[k])) return false;
    return true;
}

bool holds(const ScanLiteral& lit, const unsigned char* text, int from, int length) {
    if (lit.length > length - from) return false;
    // The anchor can stand from here to there (both included).
    const unsigned char* p = text + from + lit.anchor;
    const unsigned char* last = text + length - lit.length + lit.anchor;
    while (p <= last) {
        if (lit.anchor_single >= 0) {
            p = static_cast<const unsigned char*>(
                std::memchr(p, lit.anchor_single, std::size_t(last - p + 1)));
            if (!p) return false;
        } else {
            while (p <= last && !lit.anchor_bytes[*p]) ++p;
            if (p > last) return false;
        }
        if (literal_at(lit, p - lit.anchor)) return true;
        ++p;
    }
    return false;
}

}  // namespace

int pattern_item_length(const unsigned char* p, const unsigned char* limit) {
    if (p >= limit) return 0;
    long length;
    switch (*p) {
        case re::BEGIN_LINE:
        case re::END_LINE:
        case re::BEGIN_WORD:
        case re::END_WORD:
        case re::ANY:
        case re::ANY + 1:
            length = 1;
            break;
        case re::OPEN:
        case re::CLOSE:
        case re::STRING + 1:
        case re::STRING_FOLD + 1:
        case re::BACKREF:
        case re::BACKREF + 1:
            length = 2;
            break;
        case re::STRING:
        case re::STRING_FOLD:
            if (p + 1 >= limit) return 0;
            length = 2 + p[1];
            break;
        case re::CLASS:
        case re::CLASS + 1:
        case re::NOT_CLASS:
        case re::NOT_CLASS + 1:
            length = 1 + class_bitmap_size;
            break;
        case re::SET: {
            if (p + 1 >= limit) return 0;
            const unsigned char* member = p + 2;
            for (int k = 0; k < p[1]; ++k) {
                if (member >= limit || *member < 2) return 0;
                member += *member;
            }
            length = member - p;
            break;
        }
        default:
            return 0;
    }
    return p + length <= limit ? int(length) : 0;
}

const ScanPlan& scan_plan(const unsigned char* code_base, const unsigned char* const* alternatives) {
    if (g_plan_extent >= 0 && code_base == g_plan_base) {
        int k = 0;
        while (k < alternatives_table_size && alternatives[k] == g_plan_alternatives[k] &&
               alternatives[k])
            ++k;
        if (k < alternatives_table_size && !alternatives[k] && !g_plan_alternatives[k] &&
            std::memcmp(code_base, g_plan_code, std::size_t(g_plan_extent)) == 0)
            return g_plan;
    }
    int extent = 0;
    make_plan(code_base, alternatives, g_plan, extent);
    g_plan_base = code_base;
    int k = 0;
    for (; k < alternatives_table_size - 1 && alternatives[k]; ++k) g_plan_alternatives[k] = alternatives[k];
    g_plan_alternatives[k] = nullptr;
    if (alternatives[k]) g_plan.usable = false;  // a table without its end: nothing is trusted
    g_plan_extent = extent;
    std::memcpy(g_plan_code, code_base, std::size_t(extent));
    return g_plan;
}

bool line_holds_literal(const ScanPlan& plan, const unsigned char* text, int from, int length) {
    for (int k = 0; k < plan.alternative_count; ++k)
        if (holds(plan.literals[k], text, from, length)) return true;
    return false;
}

}  // namespace wenx
