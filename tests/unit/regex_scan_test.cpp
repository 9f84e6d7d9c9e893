// The scan plan's shortcuts against the plain matcher: on generated patterns
// and texts, searches with and without the shortcuts find the same match
// with the same groups, leave the same point and show the same messages;
// and the cases the shortcuts were made for, one by one.
#include "search/regex_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "display/message.h"
#include "search/regex_compile.h"
#include "search/regex_match.h"
#include "search/search.h"
#include "store/build.h"
#include "support/regex_fixture.h"

namespace wenx {
namespace {

class RegexScan : public test::RegexBuffer {
  protected:
    void TearDown() override {
        match_shortcuts = 1;
        RegexBuffer::TearDown();
    }

    // Everything a search leaves that anyone reads: where it stopped, the
    // match, its groups and the message line.
    struct Outcome {
        std::string found;
        int start = -1, end = -1;
        std::vector<int> groups;
        std::string message;
        bool operator==(const Outcome&) const = default;
    };

    // The search of the compiled shared pattern from (line n, index) in the
    // direction: by the buffer search, or within the one line.
    Outcome run(bool shortcuts, int n, int index, int dir, bool whole_buffer) {
        match_shortcuts = shortcuts;
        message_buffer[0] = '\0';
        buffer_.line = line(n);
        buffer_.char_index = index;
        get_line(buffer_.line->address, line_buffer);
        Outcome o;
        search_direction = dir;
        try {
            if (whole_buffer) {
                Position* p = search_from_point(dir, compiled_pattern, alternatives_table);
                o.found = p ? std::to_string(line_number(p->line)) + ":" +
                                  std::to_string(p->char_index)
                            : "none";
            } else {
                o.found = match_in_line(line(n), index, compiled_pattern, alternatives_table, 1)
                              ? "match"
                              : "none";
            }
        } catch (const Unwind&) {
            o.found = "complaint";
        }
        if (o.found != "none") {
            o.start = match_start_index;
            o.end = match_end_index;
            for (int g = 0; g < max_groups; ++g) {
                o.groups.push_back(group_is_set(g) ? group_starts[g] : -1);
                o.groups.push_back(group_is_set(g) ? group_ends[g] : -1);
            }
        }
        o.message = message_buffer;
        return o;
    }

    // Compiles; false when the pattern is refused.
    bool compiled(const std::string& pattern, int regexp, int fold) {
        case_ignore_search = fold;
        bool ok = true;
        try {
            compile_pattern(pattern.c_str(), regexp, compiled_pattern, alternatives_table);
        } catch (const Unwind&) {
            ok = false;
        }
        case_ignore_search = 0;
        return ok;
    }

    // Both ways from every start of every line, whole buffer and one line.
    void expect_same(const std::string& pattern, int regexp, int fold,
                     const std::vector<std::string>& texts) {
        if (!compiled(pattern, regexp, fold)) return;
        make(texts);
        for (int n = 0; n < static_cast<int>(texts.size()); ++n) {
            int length = static_cast<int>(texts[n].size());
            for (int index = 0; index <= length; ++index) {
                for (int dir : {1, -1}) {
                    for (bool whole : {true, false}) {
                        Outcome plain = run(false, n, index, dir, whole);
                        Outcome fast = run(true, n, index, dir, whole);
                        ASSERT_EQ(fast, plain)
                            << "pattern '" << pattern << "' regexp " << regexp << " fold " << fold
                            << " line " << n << " index " << index << " dir " << dir
                            << (whole ? " buffer" : " line") << ": found " << fast.found << " / "
                            << plain.found << ", " << fast.start << "-" << fast.end << " / "
                            << plain.start << "-" << plain.end << ", message '" << fast.message
                            << "' / '" << plain.message << "'";
                    }
                }
            }
        }
    }
};

TEST_F(RegexScan, GeneratedPatternsFindWhatThePlainMatcherFinds) {
    // Pieces of patterns over a small alphabet, so that matches are common
    // and every kind of item meets every other.
    const std::vector<std::string> pieces = {
        "a", "b", "ab", "ba", "A", "_", " ", ".", "*", ".*", "[ab]", "[^a]", "[a-z]*",
        "\\(", "\\)", "\\(a\\)", "\\(b*\\)", "\\|", "\\1", "\\2", "^", "$", "\\<", "\\>",
        "\\{a,b\\}", "\\{ab,a\\}", "\\{b*,_\\}",
    };
    std::string letters = "aabbA_ ";
    if constexpr (pc_build) letters += "\x84\x8e";  // a code-page-437 case pair
    std::mt19937 random(20270104);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 1500; ++round) {
        std::string pattern;
        for (int k = 1 + pick(6); k > 0; --k) pattern += pieces[pick(int(pieces.size()))];
        if (pc_build && pick(4) == 0) pattern += "\x84";
        std::vector<std::string> texts;
        for (int n = 1 + pick(3); n > 0; --n) {
            std::string text;
            for (int k = pick(9); k > 0; --k) text += letters[pick(int(letters.size()))];
            texts.push_back(text);
        }
        expect_same(pattern, pick(4) != 0, pick(3) == 0, texts);
        if (HasFatalFailure()) return;
    }
}

TEST_F(RegexScan, TheCasesTheShortcutsAreFor) {
    struct Case {
        const char* pattern;
        int regexp, fold;
        std::vector<std::string> texts;
    };
    const std::string longer = "xx needle42 yy needle42 zz";
    const Case cases[] = {
        // A literal every match holds, in lines that have it or not.
        {"state_machine", 0, 0, {"no such", "a state_machine here", "state_mach"}},
        {"State_Machine", 0, 1, {"STATE_MACHINE", "state_machin", "xstate_machinex"}},
        {"[0-9][0-9]*_[a-z]", 1, 0, {"12_ab", "_a 1_", "99_"}},
        // '.*' first: the first start that can match, both ways, from the
        // middle of a line too.
        {".*needle42", 1, 0, {longer, "needle4", "needle42"}},
        {".*\\(e\\)d", 1, 0, {"aedbed", "ed", "d"}},
        {".*x\\|b", 1, 0, {"abxb", "bbb", "x"}},
        // Word bounds, alternatives, stars between literals.
        {"\\<needle42\\>", 1, 0, {longer, "aneedle42", "needle42b needle42"}},
        {"alpha1\\|beta2\\|gamma3", 1, 0, {"xbeta2", "gamma", "alpha1 gamma3"}},
        {"[a-z]*qqq[a-z]*zzz", 1, 0, {"aqqqbzzz", "qqq zzz", "qqqzz"}},
        // A back-reference whose group is always set, and ones that are not:
        // the message is shown where the plain matcher shows it.
        {"\\(ab\\)c\\1x", 1, 0, {"abcabx", "abcab", "ababcabx"}},
        {"\\2ab", 1, 0, {"xab", "b"}},
        {"\\(a\\)\\|\\1b", 1, 0, {"bb", "ab"}},
        {"\\{\\(a\\),b\\}\\1c", 1, 0, {"bac", "aac"}},
        // Plain syntax: '.' and '*' are characters.
        {"a.b*", 0, 0, {"xa.b*y", "ab"}},
        {"$", 1, 0, {"ab", ""}},
    };
    for (const Case& c : cases) {
        expect_same(c.pattern, c.regexp, c.fold, c.texts);
        if (HasFatalFailure()) return;
    }
}

// The one plan kept serves only the code it was made from.
TEST_F(RegexScan, APlanServesOnlyTheCodeItWasMadeFrom) {
    make({"abc", "xyz"});
    compile_pattern("abc", 0, compiled_pattern, alternatives_table);
    EXPECT_NE(search_from_point(1, compiled_pattern, alternatives_table), nullptr);
    // The same buffer, compiled anew: the old literal must not rule lines out.
    compile_pattern("xyz", 0, compiled_pattern, alternatives_table);
    Position* p = search_from_point(1, compiled_pattern, alternatives_table);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(line_number(p->line), 1);
    // Code copied back in place, as query replace restores it.
    unsigned char saved[pattern_code_size];
    std::memcpy(saved, compiled_pattern, sizeof saved);
    compile_pattern("abc", 0, compiled_pattern, alternatives_table);
    EXPECT_NE(search_from_point(1, compiled_pattern, alternatives_table), nullptr);
    std::memcpy(compiled_pattern, saved, sizeof saved);
    p = search_from_point(1, compiled_pattern, alternatives_table);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(line_number(p->line), 1);
}

}  // namespace
}  // namespace wenx
