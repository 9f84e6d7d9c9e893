// The formatter's directives and the key notation.
#include <gtest/gtest.h>

#include <string>

#include "command/record.h"
#include "display/format.h"
#include "display/message.h"
#include "store/buffer.h"
#include "store/errors.h"

namespace wenx {
namespace {

// Copies the result into a std::string before the local buffer goes away, so many results can
// stand side by side in one table.
template <class... A>
std::string fmt(const char* f, const A&... a) {
    char out[130];
    format_into(out, f, a...);
    return out;
}

// The text is formatted while the table is being built, so a directive that throws ends the test
// before any row is compared.
struct Case {
    std::string got;
    const char* expected;
};

TEST(Formatter, DirectivesGiveTheirTexts) {
    // A typed pointer is needed here: a bare nullptr would be deduced as std::nullptr_t, not as a
    // C string.
    const char* null_text = nullptr;
    // These rows fix the less obvious rules. Zero padding ignores the sign, so -42 in "%05d" gives
    // "00-42", and with '-' the zeros go to the right. A precision counts the sign, so -7 in
    // "%.3d" gives "0-7". A null string is cut and padded like ordinary text, while %c ignores its
    // width. %n yields an "s" for 2 and nothing, not even padding, for 1. The 16-bit case 70000
    // leaves 70000 - 65536 = 4464.
    const Case cases[] = {
        {fmt("%5s", "ab"), "   ab"},
        {fmt("%-5s|", "ab"), "ab   |"},
        {fmt("%.2s", "abcdef"), "ab"},
        {fmt("%05s", "ab"), "   ab"},
        {fmt("%s", null_text), "(null)"},
        {fmt("%3.1s", null_text), "  ("},
        {fmt("%d", -32768), "-32768"},
        {fmt("%D", 100000L), "100000"},
        {fmt("%X", 255L), "ff"},
        {fmt("%x", 255), "ff"},
        {fmt("%.3d", 7), "007"},
        {fmt("%.3d", -7), "0-7"},
        {fmt("%5.3d", 7), "    7"},
        {fmt("%-4d|", 5), "5   |"},
        {fmt("%*d", 4, 5), "   5"},
        {fmt("%05d", -42), "00-42"},
        {fmt("%-05d|", 5), "50000|"},
        {fmt("%n", 1), ""},
        {fmt("%5n|", 1), "|"},
        {fmt("%3n", 2), "  s"},
        {fmt("%p", 0), "C-@"},
        {fmt("%p", 13), "C-M"},
        {fmt("%p", 27), "ESC"},
        {fmt("%p", 127), "^?"},
        {fmt("%p", 'a'), "a"},
        {fmt("%c", 65), "A"},
        {fmt("%5c", 65), "A"},
        {fmt("%ld", 100000L), "100000"},
        {fmt("%lx", 255L), "ff"},
        {fmt("%%%d%%", 5), "%5%"},
        {fmt("%o", 8), "10"},
        // All number conversions are signed, and the 16-bit ones take the low
        // 16 bits of their argument.
        {fmt("%x", 0xFFFF), "-1"},
        {fmt("%o", 0x8000), "-100000"},
        {fmt("%d", 70000), "4464"},
        {fmt("%D", -5L), "-5"},
        {fmt("%8s|%-3d|%c", "x", 12, 'z'), "       x|12 |z"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Formatter, BufferAndCommandNames) {
    Buffer b;
    char name[] = "Main";
    b.name = name;
    EXPECT_EQ(fmt("[%b]", &b), "[Main]");
    EXPECT_EQ(fmt("%-6b|", &b), "Main  |");
    Record r{record_command, "forward-word"};
    // %f reads this global and needs no argument. It must be put back before the test returns,
    // since r is a local.
    const Record* saved = current_command;
    current_command = &r;
    EXPECT_EQ(fmt(": %f ", 0), ": forward-word ");
    current_command = nullptr;
    EXPECT_EQ(fmt("%f"), "(null)");
    current_command = saved;
}

TEST(Formatter, BufferCutsSoThatTheNulFits) {
    // The array starts full of x's, so the terminating NUL has to come from the call. The size
    // counts that NUL: 4 leaves room for three characters, 1 for none.
    char out[8] = "xxxxxxx";
    format_into_n(out, 4, "abcdef");
    EXPECT_STREQ(out, "abc");
    format_into_n(out, 1, "abcdef");
    EXPECT_STREQ(out, "");
}

TEST(Formatter, TargetMayBeAnArgument) {
    char text[130] = "file.c";
    format_into(text, "\"%s\" [Incomplete last line]", text);
    EXPECT_STREQ(text, "\"file.c\" [Incomplete last line]");
    // Here the argument starts inside the target, just past the opening quote, so writing straight
    // into the target would overwrite text still to be read.
    format_into(text, "%s and %s", text + 1, "x");
    EXPECT_STREQ(text, "file.c\" [Incomplete last line] and x");
}

TEST(Formatter, StaticBufferIsReusedAndCut) {
    // Both calls return the same address, so a result must be used or copied before the next call;
    // first now reads "2" as well.
    const char* first = format_static("%d", 1);
    const char* second = format_static("%d", 2);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "2");
    std::string long_text(150, 'y');
    EXPECT_EQ(std::string(format_static("%s", long_text)).size(), 99u);
}

struct BadCase {
    const char* format;
    std::string expected_message;
};

TEST(Formatter, BadDirectivesAndArgumentsComplain) {
    // The l modifier is folded into an upper-case letter, which is why "%ls" is reported as "%S".
    // A missing star width is reported before the conversion letter is reached.
    const BadCase cases[] = {
        {"%q", "Unknown format directive: \"%q\""},
        {"%ls", "Unknown format directive: \"%S\""},
        {"%d", "Missing argument for format directive: \"%d\""},
        {"%s and %s", "Missing argument for format directive: \"%s\""},
        {"%*d", "Missing argument for format directive: \"%*\""},
    };
    for (const BadCase& c : cases) {
        char out[130] = "unchanged";
        int code = 0;
        try {
            // One argument satisfies the first %s, so the failure comes midway and shows that no
            // partial output reaches the target.
            if (std::string(c.format) == "%s and %s")
                format_into(out, c.format, "one");
            else
                format_into(out, c.format);
        } catch (const Unwind& u) {
            code = u.code;
        }
        EXPECT_EQ(code, unwind_complaint) << c.format;
        EXPECT_EQ(std::string(message_buffer), c.expected_message) << c.format;
        EXPECT_STREQ(out, "unchanged") << "a failed format leaves its target alone: " << c.format;
    }
    int code = 0;
    try {
        char out[130];
        format_into(out, "%d", "text");
    } catch (const Unwind& u) {
        code = u.code;
    }
    EXPECT_EQ(code, unwind_complaint);
    EXPECT_STREQ(message_buffer, "Wrong argument for format directive: \"%d\"");
    // The expected message names %s, so the one left by the %d case above cannot satisfy the
    // check.
    try {
        char out[130];
        format_into(out, "%s", 12);
    } catch (const Unwind&) {
    }
    EXPECT_STREQ(message_buffer, "Wrong argument for format directive: \"%s\"");
}

TEST(KeyNotation, NamesEveryControlKey) {
    char name[key_name_size];
    for (int key = 0; key < 32; ++key) {
        // A control key is shown as the character 64 above it: 1 gives "C-A" and 0 gives "C-@".
        // Key 27 would be "C-[" but has its own name.
        key_name(key, name);
        if (key == 27)
            EXPECT_STREQ(name, "ESC");
        else
            EXPECT_EQ(std::string(name), std::string("C-") + char(key + 64)) << key;
    }
    key_name(28, name);
    EXPECT_STREQ(name, "C-\\");
    key_name(31, name);
    EXPECT_STREQ(name, "C-_");
    key_name(127, name);
    EXPECT_STREQ(name, "^?");
    key_name(' ', name);
    EXPECT_STREQ(name, " ");
}

}  // namespace
}  // namespace wenx
