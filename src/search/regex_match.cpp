// The backtracking matcher.  See regex_match.h for the invariants kept here.
//
// Every read of the text goes through at(), which indexes the current
// match_line_start: when a look at the keyboard lets the key reader run (and
// with it redisplay, which uses the block cache), a stored line's text is
// fetched again, and since positions are indices nothing else has to follow.
#include "search/regex_match.h"

#include <cstring>

#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/prompt.h"
#include "display/message.h"
#include "edit/char_class.h"
#include "search/regex_compile.h"
#include "search/regex_scan.h"
#include "store/block_cache.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/point.h"

namespace wenx {

int group_starts[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int group_ends[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
const char* match_line_start = nullptr;
int match_start_index = 0;
int match_end_index = 0;
int search_direction = 1;
char match_line_copy[match_line_copy_size];
std::uint64_t match_steps = 0;
int match_shortcuts = 1;

namespace {

// Steps between two looks at the keyboard (and at the step budget).
constexpr int check_interval = 1 << 16;
// Text positions the memo covers: every position of a line of the store.
constexpr int memo_columns = 512;

// Decides whether the text can be fetched again: only stored_line has a place in the store to go
// back to, while copy and caller text stays at one address.
enum class TextSource { none, stored_line, copy, caller };

TextSource text_source = TextSource::none;
Line* text_line = nullptr;

// The attempt in progress: one line of match_in_line, or one anchored test.
bool keyboard_checks = false;
// Counted from the start of the attempt, so steps taken before the budget is switched on count
// against it too.
long long attempt_steps = 0;
// Carries over from one attempt to the next. A search over many short lines, each far below 65,536
// steps, therefore still reaches a look at the keyboard.
int steps_to_check = check_interval;
const unsigned char* code_base = nullptr;
const unsigned char* const* attempt_alternatives = nullptr;
bool analysed = false;
bool budget_applies = false;
bool backref_message_shown = false;

// memo[item offset][position] == memo_stamp: that starred item, run from that
// position with the rest of its code, is known to fail on this text.
std::uint16_t memo[pattern_code_size][memo_columns];
// Starts at 0 like the memo itself. The first attempt raises it to 1, so untouched entries never
// look like remembered failures.
std::uint16_t memo_stamp = 0;
// Per item offset: the starred item there may use the memo (no
// back-reference runs after it in its code).
bool memo_allowed[pattern_code_size];

// A snapshot of both ends of the ten groups, kept on the stack of the match_code call that may
// have to undo its changes.
struct Groups {
    int starts[10];
    int ends[10];
};

void save_groups(Groups& g) {
    std::memcpy(g.starts, group_starts, sizeof group_starts);
    std::memcpy(g.ends, group_ends, sizeof group_ends);
}

void restore_groups(const Groups& g) {
    std::memcpy(group_starts, g.starts, sizeof group_starts);
    std::memcpy(group_ends, g.ends, sizeof group_ends);
}

// The cast keeps codes of 128 and above from turning negative where char is signed. The case
// folding, word tests and class bitmaps all expect 0 to 255.
inline unsigned char at(int i) {
    return static_cast<unsigned char>(match_line_start[i]);
}

void begin_attempt(const unsigned char* base, const unsigned char* const* alternatives) {
    // Raising the stamp forgets all remembered failures at once. After 65,535 attempts it wraps to
    // 0, where entries left from old attempts could equal a reused stamp, so the memo is cleared
    // and counting restarts at 1.
    if (++memo_stamp == 0) {
        std::memset(memo, 0, sizeof memo);
        memo_stamp = 1;
    }
    attempt_steps = 0;
    code_base = base;
    attempt_alternatives = alternatives;
    // The code is analysed again at the first star, since this attempt may run a different
    // pattern. Until then the budget stays off as well.
    analysed = false;
    budget_applies = false;
    backref_message_shown = false;
}

void refetch_text() {
    if (text_source == TextSource::stored_line) match_line_start = stored_line_text(text_line);
}

// A key typed during a long search: abort-char stops it, anything else is
// kept for the key reader.  Keys of an init file, of a text being handed out
// as keys and of a running macro are never taken here.
void look_at_keyboard() {
    if (init_file_depth || input_string || in_macro()) return;
    if (!input_pending()) return;
    int key = getch();
    // Must come before the match reads any more text: getch may have moved the block cache on,
    // leaving match_line_start pointing at other data.
    refetch_text();
    if (key == abort_char) complain("[Aborted]");
    push_back_key(key);
}

void periodic_check() {
    // Reset before anything that can complain, because complain does not return. A counter left at
    // 0 would go negative at the next step and miss its test for zero.
    steps_to_check = check_interval;
    // Tested only here, so an attempt can overrun the 4,194,304 steps by up to one interval of
    // 65,536.
    if (budget_applies && attempt_steps > match_step_budget)
        complain("Search string too long/complex.");
    if (keyboard_checks) look_at_keyboard();
}

inline void step() {
    ++match_steps;
    ++attempt_steps;
    if (--steps_to_check == 0) periodic_check();
}

[[noreturn]] void corrupt(int opcode) {
    complain("RE error match (%d).", opcode);
}

void not_specified(int n) {
    // Backtracking can reach the same unset group thousands of times in one attempt; only the
    // first is reported, whichever group it names.
    if (backref_message_shown) return;
    backref_message_shown = true;
    message("\\%d was not specified.", n);
}

// Meaningful only for a group that group_is_set accepts; with an unset end the difference is no
// length at all.
int group_length(int n) {
    return group_ends[n] - group_starts[n];
}

// Marks the starred items of one code sequence (to its END, set members
// included) that may use the memo, and returns whether the sequence holds a
// back-reference.  Code that cannot be walked clears ok.
bool analyse_sequence(const unsigned char* p, bool& ok) {
    const unsigned char* limit = code_base + pattern_code_size;
    unsigned char offsets[pattern_code_size];
    bool holds_backref[pattern_code_size];
    int n = 0;
    for (;;) {
        if (p < code_base || p >= limit || n >= pattern_code_size) {
            ok = false;
            return true;
        }
        unsigned char op = *p;
        if (op == re::END) break;
        int length = pattern_item_length(p, limit);
        if (length == 0) {
            ok = false;
            return true;
        }
        bool backref = op == re::BACKREF || op == re::BACKREF + 1;
        if (op == re::SET) {
            const unsigned char* member = p + 2;
            for (int k = 0; k < p[1]; ++k) {
                if (analyse_sequence(member + 1, ok)) backref = true;
                member += *member;
            }
        }
        offsets[n] = static_cast<unsigned char>(p - code_base);
        holds_backref[n] = backref;
        ++n;
        p += length;
    }
    bool follows = false;
    for (int k = n - 1; k >= 0; --k) {
        if (holds_backref[k]) follows = true;
        if (code_base[offsets[k]] & 1) memo_allowed[offsets[k]] = !follows;
    }
    return follows;
}

// Run at the first starred item of an attempt: only patterns with stars can
// take long, so only they pay for this.
void analyse_code() {
    analysed = true;
    std::memset(memo_allowed, 0, sizeof memo_allowed);
    bool ok = true;
    bool backref = false;
    for (const unsigned char* const* alt = attempt_alternatives; *alt && ok; ++alt)
        if (analyse_sequence(*alt, ok)) backref = true;
    // One alternative that cannot be walked withdraws the marks of all of them, and the budget
    // below takes over as the limit.
    if (!ok) std::memset(memo_allowed, 0, sizeof memo_allowed);
    if (backref || !ok) budget_applies = true;
}

int match_code(int i, const unsigned char* pc);

// A starred item at position i followed by the rest of its code: the longest
// run of repetitions first, then one fewer, down to none.
int match_star(int i, const unsigned char* pc) {
    if (!analysed) analyse_code();
    long offset = pc - code_base;
    bool remember = false;
    if (offset >= 0 && offset < pattern_code_size && memo_allowed[offset]) {
        if (i < memo_columns) {
            // The same star has already failed here during this attempt, reached by another path.
            // Its outcome depends only on the position, so all its back-offs can be skipped.
            if (memo[offset][i] == memo_stamp) return 0;
            remember = true;
        } else {
            // Beyond what the memo covers nothing is remembered.
            budget_applies = true;
        }
    }
    unsigned char op = *pc;
    const unsigned char* rest;
    int unit = 1;
    int count = 0;
    switch (op) {
        case re::ANY + 1:
            rest = pc + 1;
            while (at(i + count)) {
                step();
                ++count;
            }
            break;
        case re::STRING + 1: {
            rest = pc + 2;
            unsigned char c = pc[1];
            while (at(i + count) && at(i + count) == c) {
                step();
                ++count;
            }
            break;
        }
        case re::STRING_FOLD + 1: {
            rest = pc + 2;
            unsigned char c = fold_upper(pc[1]);
            // The test for NUL comes first, so the run cannot go past the end of the text.
            while (at(i + count) && fold_upper(at(i + count)) == c) {
                step();
                ++count;
            }
            break;
        }
        case re::CLASS + 1:
        case re::NOT_CLASS + 1: {
            rest = pc + 1 + class_bitmap_size;
            int want = op == re::CLASS + 1;
            // Needs no NUL test of its own: class_test returns 0 at the end of the line even for
            // NOT_CLASS.
            while (class_test(pc + 1, at(i + count), want)) {
                step();
                ++count;
            }
            break;
        }
        case re::BACKREF + 1: {
            rest = pc + 2;
            int n = pc[1];
            if (n >= max_groups) corrupt(op);
            if (!group_is_set(n)) {
                not_specified(n);
                return 0;
            }
            // One repetition is the whole group text. With group text "ab" and "abab" ahead at i =
            // 2, count becomes 2 and the rest is tried at 6, 4 and 2.
            unit = group_length(n);
            // An empty group would match forever without moving on, so the star counts as nothing
            // and the rest runs at once.
            if (unit == 0) return match_code(i, rest);
            while (backref_matches(n, i + count * unit)) {
                step();
                ++count;
            }
            break;
        }
        default:
            corrupt(op);
    }
    // With a starred ANY before the string "b" on "abcb", count is 4. The rest fails at 4, the end
    // of the line, then matches at 3. At k = 0 the star matches nothing.
    for (int k = count; k >= 0; --k) {
        step();
        if (match_code(i + k * unit, rest)) return 1;
    }
    // Reached only when every repetition count has failed. A success returns above and leaves no
    // mark.
    if (remember) memo[offset][i] = memo_stamp;
    return 0;
}

// The groups as match_code found them on entry: saved once, before the first
// item that changes them, and put back when the code fails.
class GroupsOnEntry {
  public:
    void save() {
        if (!saved_) {
            save_groups(groups_);
            saved_ = true;
        }
    }
    // Always 0: what a failing match_code returns.
    int fail() {
        if (saved_) restore_groups(groups_);
        return 0;
    }

  private:
    Groups groups_;
    bool saved_ = false;
};

// An item that matches once at one position or not at all (an anchor, ANY,
// a string, a class, a back-reference), run at position i: the code after
// it, with i moved past the text it matched, or null when it fails there.
// Any other opcode is corrupt code.
const unsigned char* match_item(int& i, const unsigned char* pc) {
    unsigned char op = *pc;
    unsigned char c = at(i);
    switch (op) {
        case re::BEGIN_LINE:
            if (i != 0) return nullptr;
            return pc + 1;
        case re::END_LINE:
            if (c) return nullptr;
            return pc + 1;
        case re::BEGIN_WORD:
            if (!c || !is_word_char(c) || (i > 0 && is_word_char(at(i - 1)))) return nullptr;
            return pc + 1;
        case re::END_WORD:
            if ((c && is_word_char(c)) || i == 0 || !is_word_char(at(i - 1))) return nullptr;
            return pc + 1;
        case re::ANY:
            if (!c) return nullptr;
            ++i;
            return pc + 1;
        case re::STRING:
        case re::STRING_FOLD: {
            int n = pc[1];
            const unsigned char* s = pc + 2;
            for (int k = 0; k < n; ++k) {
                unsigned char t = at(i + k);
                if (!t) return nullptr;
                if (op == re::STRING ? t != s[k] : fold_upper(t) != fold_upper(s[k]))
                    return nullptr;
            }
            i += n;
            return pc + 2 + n;
        }
        case re::CLASS:
        case re::NOT_CLASS:
            if (!class_test(pc + 1, c, op == re::CLASS)) return nullptr;
            ++i;
            return pc + 1 + class_bitmap_size;
        case re::BACKREF: {
            int n = pc[1];
            if (n >= max_groups) corrupt(op);
            if (!group_is_set(n)) {
                not_specified(n);
                return nullptr;
            }
            if (!backref_matches(n, i)) return nullptr;
            i += group_length(n);
            return pc + 2;
        }
        default:
            corrupt(op);
    }
}

// A set at position i: the first member that matches is taken for good.  The
// position after that member's text, or -1 when none matches; *next is the
// code after the set.
int match_set(int i, const unsigned char* pc, const unsigned char** next) {
    const unsigned char* member = pc + 2;
    int end = -1;
    for (int k = 0; k < pc[1]; ++k) {
        if (end < 0 && match_code(i, member + 1)) end = match_end_index;
        member += *member;
    }
    *next = member;
    return end;
}

// The code from pc run at position i: 1 when it reaches its END.  On failure
// the groups are as they were on entry.
int match_code(int i, const unsigned char* pc) {
    GroupsOnEntry entry;
    for (;;) {
        step();
        unsigned char op = *pc;
        switch (op) {
            case re::OPEN:
            case re::CLOSE: {
                int n = pc[1];
                if (n >= max_groups) corrupt(op);
                entry.save();
                (op == re::OPEN ? group_starts : group_ends)[n] = i;
                pc += 2;
                break;
            }
            case re::SET:
                entry.save();
                i = match_set(i, pc, &pc);
                if (i < 0) return entry.fail();
                break;
            case re::END:
                match_end_index = i;
                return 1;
            case re::ANY + 1:
            case re::STRING + 1:
            case re::STRING_FOLD + 1:
            case re::CLASS + 1:
            case re::NOT_CLASS + 1:
            case re::BACKREF + 1:
                if (match_star(i, pc)) return 1;
                return entry.fail();
            default:
                pc = match_item(i, pc);
                if (!pc) return entry.fail();
                break;
        }
    }
}

// The next position from pos on (forward) or back (backward) whose character
// can begin a match by the plan; -1 when none is left.  The end of the line
// is a position, with the character 0.
int next_start(const ScanPlan& plan, int pos, int length, bool forward) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(match_line_start);
    if (forward) {
        if (plan.first_single >= 0 && pos < length) {
            const void* at = std::memchr(text + pos, plan.first_single, std::size_t(length - pos));
            pos = at ? int(static_cast<const unsigned char*>(at) - text) : length;
        } else {
            while (pos < length && !plan.first[text[pos]]) ++pos;
        }
        return pos < length || plan.first[0] ? pos : -1;
    }
    if (pos == length && plan.first[0]) return pos;
    if (pos == length) --pos;
    if (plan.first_single >= 0 && pos >= 0) {
        const void* at = memrchr(text, plan.first_single, std::size_t(pos + 1));
        return at ? int(static_cast<const unsigned char*>(at) - text) : -1;
    }
    while (pos >= 0 && !plan.first[text[pos]]) --pos;
    return pos;
}

// Tries the alternatives at pos in table order; the first that matches wins.
//
// With a plan, an alternative that begins with '.*' is run only where it can
// match, which is known from its rest alone: it matches at pos exactly when
// the rest matches at pos or at a later position.  Forward, such an
// alternative that fails at one position fails at every later one and is not
// tried again (dead).  Backward, its rest is tried at each position once, from
// the end of the line down (tried_from: every position from there to the end
// failed), and the alternative itself is run only at the first position at or
// below which the rest matched.  Either way the rest is tried at exactly the
// positions where the plain matcher's '.*' would have tried it, so the match,
// its groups and the messages on the way are the same.
struct LeadingAnyState {
    bool dead[max_alternatives] = {};
    int tried_from[max_alternatives];
    int live = 0;
};

int try_alternatives(int pos, const unsigned char* const* alternatives, const ScanPlan* plan,
                     LeadingAnyState& state, bool forward) {
    step();
    for (int k = 0; alternatives[k]; ++k) {
        const unsigned char* rest = plan ? plan->after_leading_any[k] : nullptr;
        if (rest) {
            if (state.dead[k]) continue;
            if (!forward) {
                bool rest_matches = false;
                while (!rest_matches && state.tried_from[k] > pos) {
                    Groups saved;
                    save_groups(saved);
                    rest_matches = match_code(--state.tried_from[k], rest) != 0;
                    restore_groups(saved);
                }
                if (!rest_matches) continue;
                // Matched at tried_from: the alternative matches here, and
                // is run to give its groups.
                ++state.tried_from[k];
            }
        }
        if (match_code(pos, alternatives[k])) {
            match_start_index = pos;
            return 1;
        }
        if (rest && forward) {
            state.dead[k] = true;
            --state.live;
        }
    }
    return 0;
}

}  // namespace

int group_is_set(int n) {
    if (n < 0 || n >= max_groups) return 0;
    // Between its OPEN and its CLOSE a group still has -1 as its end and counts as unset, so a
    // back-reference inside the group itself does not match.
    return group_starts[n] >= 0 && group_ends[n] >= group_starts[n];
}

void clear_groups() {
    for (int n = 0; n < max_groups; ++n) group_starts[n] = group_ends[n] = -1;
}

int class_test(const unsigned char* bitmap, int c, int want) {
    c &= 0xFF;
    if (c == 0) return 0;
    // The byte is c / 8 and the bit c % 8, lowest first: 'A' is 65, so bit 1 of byte 8. The test
    // against 128 keeps the index within the 16 bytes.
    bool member = c < 128 && ((bitmap[c >> 3] >> (c & 7)) & 1);
    return member ? want : !want;
}

int backref_matches(int n, int index) {
    if (!group_is_set(n)) return 0;
    int start = group_starts[n];
    int length = group_length(n);
    for (int k = 0; k < length; ++k)
        if (at(index + k) != at(start + k)) return 0;
    return 1;
}

int match_in_line(Line* line, int index, const unsigned char* code,
                  const unsigned char* const* alternatives, int stored) {
    clear_groups();
    text_line = line;
    if (stored) {
        text_source = TextSource::stored_line;
        match_line_start = stored_line_text(line);
    } else {
        text_source = TextSource::copy;
        copy_line_text(line, match_line_copy);
        match_line_start = match_line_copy;
    }
    if (!alternatives[0]) return 0;
    int length = static_cast<int>(std::strlen(match_line_start));
    if (index < 0 || index > length) index = length;
    const unsigned char* base = code ? code : alternatives[0];
    begin_attempt(base, alternatives);
    keyboard_checks = true;
    step();

    const bool forward = search_direction >= 0;
    const ScanPlan* plan = match_shortcuts ? &scan_plan(base, alternatives) : nullptr;
    if (plan && !plan->usable) plan = nullptr;
    // Forward, a match begins at index or after it, and so does its literal.
    if (plan && plan->literal_filter &&
        !line_holds_literal(*plan, reinterpret_cast<const unsigned char*>(match_line_start),
                            forward ? index : 0, length))
        return 0;
    LeadingAnyState state;
    for (int k = 0; alternatives[k]; ++k) {
        state.tried_from[k] = length + 1;
        if (plan && plan->after_leading_any[k]) ++state.live;
    }
    const bool only_leading_any = plan && state.live == plan->alternative_count;
    if (forward) {
        for (int pos = index;; ++pos) {
            if (plan && plan->first_filter && (pos = next_start(*plan, pos, length, true)) < 0)
                return 0;
            if (try_alternatives(pos, alternatives, plan, state, true)) return 1;
            if (pos >= length || (only_leading_any && state.live == 0)) return 0;
        }
    }
    for (int pos = index; pos >= 0; --pos) {
        if (plan && plan->first_filter && (pos = next_start(*plan, pos, length, false)) < 0)
            return 0;
        if (try_alternatives(pos, alternatives, plan, state, false)) return 1;
    }
    return 0;
}

int match_at(const char* text, int index, const unsigned char* const* alternatives,
             int first_only) {
    clear_groups();
    text_source = TextSource::caller;
    text_line = nullptr;
    match_line_start = text;
    if (!alternatives[0]) return 0;
    int length = static_cast<int>(std::strlen(text));
    if (index < 0) index = 0;
    if (index > length) index = length;
    begin_attempt(alternatives[0], alternatives);
    // Without keyboard looks nothing can interrupt the test, but the step budget still applies to
    // it.
    keyboard_checks = false;
    for (const unsigned char* const* alt = alternatives; *alt; ++alt) {
        if (match_code(index, *alt)) {
            match_start_index = index;
            return 1;
        }
        if (first_only) break;
    }
    return 0;
}

namespace {

// The last match's groups are positions in its line's text: when the line
// leaves, a match read from the store has nothing left to refer to, so its
// groups go with it.  A match made on a copy keeps its text.
LineHolder matcher_holder([] {
    if (!line_is_leaving(text_line)) return;
    if (text_source == TextSource::stored_line) {
        clear_groups();
        text_source = TextSource::none;
    }
    text_line = nullptr;
});

}  // namespace

const char* matched_text() {
    switch (text_source) {
        case TextSource::stored_line:
            // The cache may have reused the block since the match, so the pointer is renewed here
            // as well as returned.
            match_line_start = stored_line_text(text_line);
            return match_line_start;
        case TextSource::copy:
            return match_line_copy;
        case TextSource::caller:
            return match_line_start;
        case TextSource::none:
            break;
    }
    return nullptr;
}

}  // namespace wenx
