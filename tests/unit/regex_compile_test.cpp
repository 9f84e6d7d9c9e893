// The pattern compiler: the code each pattern compiles to, its limits and
// its complaints.
#include "search/regex_compile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/message.h"
#include "store/errors.h"
#include "support/regex_disasm.h"

namespace wenx {
namespace {

using test::compile_text;

// Compiles small patterns and compares the resulting code, byte counts and complaints with literal
// expectations. A case gives a pattern and its flags, and check_cases compares the text form of
// the code. Other tests compile first and then read the globals the compiler fills,
// alternatives_table, group_count and compiled_pattern. Each compilation overwrites these, so an
// expectation on them must directly follow the compilation it is about.
struct CompileCase {
    const char* pattern;
    // With 1, each alternative is wrapped in OPEN 0 and CLOSE 0, and the pattern's own groups
    // number from 1. With 0, the first alternative has no such wrapper, and its groups number from
    // 0.
    int regexp;
    int fold;
    // Alternatives are separated by " | ". In a set, the number before each colon is the member's
    // length in bytes, counting the length byte itself and the END: {6: STRING 2 "ab" END} is 1 +
    // 1 + 1 + 2 + 1.
    const char* code;
};

// EXPECT_EQ does not stop the loop, so one failing row does not hide the later ones. The pattern
// and flags are printed because all rows fail at the same source line.
void check_cases(const std::vector<CompileCase>& cases) {
    for (const CompileCase& c : cases)
        EXPECT_EQ(compile_text(c.pattern, c.regexp, c.fold), c.code)
            << "pattern '" << c.pattern << "' regexp " << c.regexp << " fold " << c.fold;
}

// The text form used by the other cases names opcodes without showing their numbers, so the
// numeric values are checked here.
TEST(RegexCompile, OpcodeNumbers) {
    // One pattern meeting every opcode, as raw bytes.
    compile_text("^.a*\\(b\\)[c]*[^d]\\1*\\<\\{e,f\\}\\>x\\1$", 1, 0);
    // OPEN 0, BEGIN_LINE, ANY, then STRING* with 'a', which carries no length byte. Next come
    // group 1 around the one-byte STRING "b" and the opcode of CLASS*, whose bitmap follows.
    std::vector<int> expected = {10, 0, 2, 16, 19, 'a', 10, 1, 18, 1, 'b', 12, 1, 23};
    // A class is its opcode plus 16 bitmap bytes, one bit for each of the 128 byte values below
    // 0x80. 'c' is 99 = 12 * 8 + 3, so byte 12 holds 1 << 3 = 8.
    for (int i = 0; i < 16; ++i) expected.push_back(i == 12 ? 8 : 0);  // 'c' is byte 12 bit 3
    // NOT_CLASS stores the listed characters, not their complement: only the bit for 'd' is set,
    // and the opcode carries the negation.
    expected.push_back(24);
    for (int i = 0; i < 16; ++i) expected.push_back(i == 12 ? 16 : 0);  // 'd' is bit 4
    // BACKREF* 1 and BEGIN_WORD come first, then SET with its member count 2. Each member starts
    // with length 5: the length byte, STRING, its count, one character and END. The final '$'
    // becomes opcode 4 just before CLOSE 0.
    std::vector<int> tail = {27,  1,  6, 14, 2, 5,   18, 1, 'e', 28, 5, 18, 1,
                             'f', 28, 8, 18, 1, 'x', 26, 1, 4,   12, 0, 28};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(test::code_bytes(alternatives_table), expected);

    // The star takes only the last character off the literal, so 'A' stays in a STRING_FOLD of
    // length 1 and 'b' gets the starred opcode, 21 against 20. The letters are stored as written,
    // with no case conversion.
    compile_text("Ab*", 1, 1);
    EXPECT_EQ(test::code_bytes(alternatives_table),
              (std::vector<int>{10, 0, 20, 1, 'A', 21, 'b', 12, 0, 28}));
}

TEST(RegexCompile, ExamplesOfTheSyntax) {
    // Some rows turn on details that are easy to miss. In "[a-]x]" the ']' is the end of a range,
    // not of the class; as 0x5D lies below 'a' (0x61), only the range's first character is kept,
    // as in "[c-a]". A backslash ending a range is likewise taken as itself. Members of a set use
    // regular-expression syntax even when regexp is 0, which is why "\{a.*,[b]\}" yields ANY* and
    // CLASS there.
    check_cases({
        // The empty pattern.
        {"", 1, 0, "OPEN 0 CLOSE 0 END"},
        {"", 0, 0, "END"},
        // Stars.
        {"ab*", 1, 0, "OPEN 0 STRING 1 \"a\" STRING* \"b\" CLOSE 0 END"},
        {"a*", 1, 0, "OPEN 0 STRING* \"a\" CLOSE 0 END"},
        {"abc*", 1, 0, "OPEN 0 STRING 2 \"ab\" STRING* \"c\" CLOSE 0 END"},
        {"*a", 1, 0, "OPEN 0 STRING 2 \"*a\" CLOSE 0 END"},
        {"^*", 1, 0, "OPEN 0 BEGIN_LINE STRING 1 \"*\" CLOSE 0 END"},
        {"a\t*", 1, 0, "OPEN 0 STRING 1 \"a\" STRING* \"\\t\" CLOSE 0 END"},
        {".*", 1, 0, "OPEN 0 ANY* CLOSE 0 END"},
        {"[a-c]*[^x]*", 1, 0, "OPEN 0 CLASS* [a-c] NOT_CLASS* [x] CLOSE 0 END"},
        {"\\(a\\)\\1*", 1, 0, "OPEN 0 OPEN 1 STRING 1 \"a\" CLOSE 1 BACKREF* 1 CLOSE 0 END"},
        {"\\(a\\)*", 1, 0, "OPEN 0 OPEN 1 STRING 1 \"a\" CLOSE 1 STRING 1 \"*\" CLOSE 0 END"},
        {"\\{ab,c\\}*", 1, 0,
         "OPEN 0 SET 2 {6: STRING 2 \"ab\" END} {5: STRING 1 \"c\" END} STRING 1 \"*\" CLOSE 0 "
         "END"},
        {"\\<*\\>*", 1, 0, "OPEN 0 BEGIN_WORD STRING 1 \"*\" END_WORD STRING 1 \"*\" CLOSE 0 END"},
        {"a$*", 1, 0, "OPEN 0 STRING 1 \"a\" STRING* \"$\" CLOSE 0 END"},
        {"x\\|*", 1, 0, "OPEN 0 STRING 1 \"x\" CLOSE 0 END | OPEN 0 STRING 1 \"*\" CLOSE 0 END"},
        // A star after a starred item changes nothing.
        {"x**", 1, 0, "OPEN 0 STRING* \"x\" CLOSE 0 END"},
        {"ab**c", 1, 0, "OPEN 0 STRING 1 \"a\" STRING* \"b\" STRING 1 \"c\" CLOSE 0 END"},
        {".**", 1, 0, "OPEN 0 ANY* CLOSE 0 END"},
        {"[a]***", 1, 0, "OPEN 0 CLASS* [a] CLOSE 0 END"},
        {"\\(a\\)\\1**", 1, 0, "OPEN 0 OPEN 1 STRING 1 \"a\" CLOSE 1 BACKREF* 1 CLOSE 0 END"},
        // '^' and '$' are special only where they can anchor.
        {"a^b", 1, 0, "OPEN 0 STRING 3 \"a^b\" CLOSE 0 END"},
        {"a$b", 1, 0, "OPEN 0 STRING 3 \"a$b\" CLOSE 0 END"},
        {"a$\\|b", 1, 0,
         "OPEN 0 STRING 1 \"a\" END_LINE CLOSE 0 END | OPEN 0 STRING 1 \"b\" CLOSE 0 END"},
        {"a\\|^b", 1, 0,
         "OPEN 0 STRING 1 \"a\" CLOSE 0 END | OPEN 0 BEGIN_LINE STRING 1 \"b\" CLOSE 0 END"},
        {"\\{^a,a$,a$\\}", 1, 0,
         "OPEN 0 SET 3 {6: STRING 2 \"^a\" END} {6: STRING 2 \"a$\" END}"
         " {6: STRING 1 \"a\" END_LINE END} CLOSE 0 END"},
        // Plain syntax: '.', '[' and '*' are literal, the rest keeps its meaning.
        {"a.b[c]*", 0, 0, "STRING 7 \"a.b[c]*\" END"},
        {"^a", 0, 0, "BEGIN_LINE STRING 1 \"a\" END"},
        {"b$", 0, 0, "STRING 1 \"b\" END_LINE END"},
        {"\\(x\\)", 0, 0, "OPEN 0 STRING 1 \"x\" CLOSE 0 END"},
        {"x\\|y", 0, 0, "STRING 1 \"x\" END | OPEN 0 STRING 1 \"y\" END"},
        {"a\\|\\(b\\)", 0, 0, "STRING 1 \"a\" END | OPEN 0 OPEN 1 STRING 1 \"b\" CLOSE 1 END"},
        {"x\\|^y", 0, 0, "STRING 1 \"x\" END | OPEN 0 BEGIN_LINE STRING 1 \"y\" END"},
        {"\\(a\\|b\\)", 0, 0,
         "OPEN 0 STRING 1 \"a\" CLOSE 0 END | OPEN 0 STRING 1 \"b\" CLOSE 0 END"},
        // Classes.
        {"[a-]x]", 1, 0, "OPEN 0 CLASS [ax] CLOSE 0 END"},
        {"[\\]]", 1, 0, "OPEN 0 CLASS [\\]] CLOSE 0 END"},
        {"[^a-c]", 1, 0, "OPEN 0 NOT_CLASS [a-c] CLOSE 0 END"},
        {"[c-a]", 1, 0, "OPEN 0 CLASS [c] CLOSE 0 END"},
        {"[-a]", 1, 0, "OPEN 0 CLASS [\\-a] CLOSE 0 END"},
        {"[a\\-z]", 1, 0, "OPEN 0 CLASS [\\-az] CLOSE 0 END"},
        {"[x-\\]", 1, 0, "OPEN 0 CLASS [x] CLOSE 0 END"},
        {"[^^]", 1, 0, "OPEN 0 NOT_CLASS [^] CLOSE 0 END"},
        // Groups, sets and back-references.
        {"\\(a\\)\\{\\(b\\),c\\}\\(d\\)", 1, 0,
         "OPEN 0 OPEN 1 STRING 1 \"a\" CLOSE 1 SET 2 {9: OPEN 2 STRING 1 \"b\" CLOSE 2 END}"
         " {5: STRING 1 \"c\" END} OPEN 3 STRING 1 \"d\" CLOSE 3 CLOSE 0 END"},
        {"\\{a,\\{b,c\\}\\}", 1, 0,
         "OPEN 0 SET 2 {5: STRING 1 \"a\" END}"
         " {14: SET 2 {5: STRING 1 \"b\" END} {5: STRING 1 \"c\" END} END} CLOSE 0 END"},
        {"\\{\\}", 1, 0, "OPEN 0 SET 1 {2: END} CLOSE 0 END"},
        {"\\{a.*,[b]\\}", 0, 0, "SET 2 {6: STRING 1 \"a\" ANY* END} {19: CLASS [b] END} END"},
        {"\\(a\\)\\|\\(b\\)\\2", 1, 0,
         "OPEN 0 OPEN 1 STRING 1 \"a\" CLOSE 1 CLOSE 0 END"
         " | OPEN 0 OPEN 1 STRING 1 \"b\" CLOSE 1 BACKREF 2 CLOSE 0 END"},
        {"\\<a\\>", 1, 0, "OPEN 0 BEGIN_WORD STRING 1 \"a\" END_WORD CLOSE 0 END"},
        // A backslash before any other character gives that character.
        {"\\\\\\.\\*\\[\\^\\$\\,\\0", 1, 0, "OPEN 0 STRING 8 \"\\\\.*[^$,0\" CLOSE 0 END"},
        {"a,b", 1, 0, "OPEN 0 STRING 3 \"a,b\" CLOSE 0 END"},
        // Folding is decided at compile time, for literal strings only.
        {"Abc", 1, 1, "OPEN 0 STRING_FOLD 3 \"Abc\" CLOSE 0 END"},
        {"Abc", 0, 1, "STRING_FOLD 3 \"Abc\" END"},
        {"A[b]\\(c\\)\\1", 1, 1,
         "OPEN 0 STRING_FOLD 1 \"A\" CLASS [b] OPEN 1 STRING_FOLD 1 \"c\" CLOSE 1 BACKREF 1"
         " CLOSE 0 END"},
        // Bytes of 0x80 and above: literal as they are, never class members.
        {"\xE9*", 1, 0, "OPEN 0 STRING* \"\\xE9\" CLOSE 0 END"},
        {"[\xE9"
         "a]",
         1, 0, "OPEN 0 CLASS [a] CLOSE 0 END"},
        {"[\x01-\xFF]", 1, 0, "OPEN 0 CLASS [\\x01-\\x7F] CLOSE 0 END"},
        {"[\xE9]", 1, 0, "OPEN 0 CLASS [] CLOSE 0 END"},
    });
}

TEST(RegexCompile, GroupCountAndTable) {
    compile_text("\\(a\\)\\(b\\)", 1, 0);
    // Group 0 is counted too: the wrapper plus two explicit groups. In plain syntax below, the
    // same pattern has only groups 0 and 1.
    EXPECT_EQ(group_count, 3);
    compile_text("\\(a\\)\\(b\\)", 0, 0);
    EXPECT_EQ(group_count, 2);
    // The count is that of the last alternative.
    compile_text("\\(a\\)\\(b\\)\\|c", 1, 0);
    EXPECT_EQ(group_count, 1);
    compile_text("x\\|\\(y\\)", 0, 0);
    // An alternative after "\|" begins with OPEN 0 in plain syntax too, so "\(y\)" becomes group 1
    // and the count is 2.
    EXPECT_EQ(group_count, 2);

    // Sixteen alternatives fill the table; a null entry ends it.
    std::string sixteen = "a";
    // Each alternative takes 8 bytes, 128 in all, so this reaches the table's limit well before
    // the code buffer's. The table needs a seventeenth slot for the null entry that the loop below
    // stops at.
    for (int i = 1; i < 16; ++i) sixteen += "\\|a";
    EXPECT_EQ(test::compile_complaint(sixteen.c_str(), 1), "");
    int n = 0;
    while (alternatives_table[n]) ++n;
    EXPECT_EQ(n, 16);
    // The first alternative's code starts at the very beginning of the buffer.
    EXPECT_EQ(alternatives_table[0], compiled_pattern);
}

TEST(RegexCompile, Complaints) {
    // Ten opens overflow only in regular-expression syntax, where group 0 already takes one of the
    // ten numbers. The closed variant is balanced, so in plain syntax it compiles and uses groups
    // 0 to 9.
    std::string ten_groups, ten_closed;
    for (int i = 0; i < 10; ++i) ten_groups += "\\(";
    for (int i = 0; i < 10; ++i) ten_closed += "\\(";
    for (int i = 0; i < 10; ++i) ten_closed += "\\)";
    std::string seventeen = "a";
    for (int i = 1; i < 17; ++i) seventeen += "\\|a";
    struct Case {
        std::string pattern;
        int regexp;
        const char* message;
    };
    // An empty message means the pattern must compile. Set members keep their own group balance:
    // "\)" inside a set cannot close group 0 outside it, and a group opened in a member must be
    // closed before that member ends.
    const Case cases[] = {
        {"a\\", 1, "Premature end of pattern."},
        {"[a]\\", 0, "Premature end of pattern."},
        // Group 0 counts in regular-expression syntax, not in plain syntax.
        {ten_groups, 1, "Too many ('s; max is 10."},
        {ten_closed, 0, ""},
        {ten_closed + "\\(", 0, "Too many ('s; max is 10."},
        {"a\\)\\)", 1, "Too many )'s."},
        {"a\\)", 0, "Too many )'s."},
        {"\\{\\)\\}", 1, "Too many )'s."},
        {"\\(a", 1, "Unmatched ()'s."},
        {"\\(a", 0, "Unmatched ()'s."},
        // A stray "\)" closed group 0.
        {"a\\)", 1, "Unmatched ()'s."},
        // Alternation splits the pattern, not the group.
        {"\\(a\\|b\\)", 1, "Unmatched ()'s."},
        {"\\{\\(a\\}", 1, "Unmatched ()'s."},
        {seventeen, 1, "Too many alternates; max 16."},
        {seventeen, 0, "Too many alternates; max 16."},
        {"[a", 1, "Missing ]."},
        {"[a\\", 1, "Missing ]."},
        {"[a-", 1, "Missing ]."},
        {"\\{[a\\}", 1, "Missing ]."},
        {"[]", 1, "Empty []."},
        {"[^]", 1, "Empty []."},
        {"[]a]", 1, "Empty []."},
        {"a\\}", 1, "Unexpected }."},
        {"a\\}", 0, "Unexpected }."},
        {"\\{a,b", 1, "Missing }."},
        {"\\{a", 0, "Missing }."},
        {"\\{a\\|b\\}", 1, "Unexpected \\| in set."},
        {"\\{a\\|b\\}", 0, "Unexpected \\| in set."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::compile_complaint(c.pattern.c_str(), c.regexp), c.message)
            << "pattern '" << c.pattern << "' regexp " << c.regexp;
}

TEST(RegexCompile, TheCodeNeverOutgrowsItsBuffer) {
    auto many = [](int n, const char* tail) { return std::string(n, 'a') + tail; };
    // 247 characters: the last is taken with 250 bytes in use.
    EXPECT_EQ(test::compile_complaint(many(247, "").c_str(), 1), "");
    // OPEN 0 takes 2 bytes, STRING and its count 2, the characters 247, CLOSE 0 2 and END 1, which
    // makes 254. One more character would be met with 251 bytes in use and is refused.
    EXPECT_EQ(test::code_bytes(alternatives_table).size(), 254u);
    EXPECT_EQ(test::compile_complaint(many(248, "").c_str(), 1), "Search string too long/complex.");
    EXPECT_EQ(test::compile_complaint(many(249, "").c_str(), 0), "");
    // Plain syntax has no group 0 here, so two more characters fit: 2 + 249 + 1 = 252.
    EXPECT_EQ(test::code_bytes(alternatives_table).size(), 252u);
    EXPECT_EQ(test::compile_complaint(many(250, "").c_str(), 0), "Search string too long/complex.");
    // A class whose bitmap, CLOSE 0 and END just fit; then too late for the
    // last END; then too late for the bitmap.
    EXPECT_EQ(test::compile_complaint(many(232, "[x]").c_str(), 1), "");
    // 2 + 2 + 232 bytes precede the class, which adds 17, and CLOSE 0 and END add 3, filling all
    // 256 bytes. With 233 characters the END would be byte 257.
    EXPECT_EQ(test::code_bytes(alternatives_table).size(), 256u);
    EXPECT_EQ(test::compile_complaint(many(233, "[x]").c_str(), 1),
              "Search string too long/complex.");
    EXPECT_EQ(test::compile_complaint(many(235, "[x]").c_str(), 1),
              "Search string too long/complex.");
    // The room is looked at before every pattern character, '*' included.
    EXPECT_EQ(test::compile_complaint(many(246, "b*").c_str(), 1),
              "Search string too long/complex.");
    // Items that end with several bytes at once, near the end.
    for (int n = 236; n <= 250; ++n) {
        // The tails cover a set, an empty group, nested empty sets, a second alternative and
        // starred items. Across these lengths a pattern may fit or not; what matters is that it
        // either stays within 256 bytes or gives exactly the length complaint.
        for (const char* tail : {"\\{x,y\\}", "\\(\\)", "\\{\\{\\}\\}", "x\\|y", ".*\\1*"}) {
            std::string pattern = many(n, tail);
            std::string result = test::compile_complaint(pattern.c_str(), 1);
            if (result.empty()) {
                EXPECT_LE(test::code_bytes(alternatives_table).size(), 256u) << pattern;
            } else {
                EXPECT_EQ(result, "Search string too long/complex.") << pattern;
            }
        }
    }
}

TEST(RegexCompile, AFailedCompilationLeavesNothingToRun) {
    // The unclosed group is noticed only at the end of the pattern, after code for "ab" has been
    // produced, so the first table entry must be null despite that partial code.
    EXPECT_EQ(test::compile_complaint("ab\\(", 1), "Unmatched ()'s.");
    EXPECT_EQ(alternatives_table[0], nullptr);
}

}  // namespace
}  // namespace wenx
