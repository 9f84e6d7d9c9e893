// Variables: the table against the project's list of settings, the defaults,
// number reading, and set and print with their checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command/command_table.h"
#include "command/executor.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/prompt.h"
#include "command/variables.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "files/compile_errors.h"
#include "store/build.h"
#include "store/errors.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/session_fixture.h"
#include "support/store_check.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

// The settings of each program, in the order completion offers them.
std::vector<std::string> expected_names() {
    // The list is built in pieces because names of one build fall between the shared ones. Sorting
    // it would not do: "interrupt-character" stands after "physical-tabstop", and
    // "scroll-all-lines" after "scroll-step". The 37 shared names plus three colours make 40, and
    // plus "use-i/d-char" 38.
    std::vector<std::string> names = {"abort-char", "allow-bad-filenames", "auto-case-abbrev"};
    if (pc_build) names.push_back("background-color");
    for (const char* n : {"bad-filename-extensions", "c-indentation-increment", "case-ignore-search",
                          "comment-format", "display-bad-filenames", "error-format-string",
                          "error-window-size", "expand-environment-variables", "file-creation-mode",
                          "files-should-end-with-newline"})
        names.push_back(n);
    if (pc_build) names.push_back("foreground-color");
    for (const char* n : {"internal-tabstop", "left-margin", "make-backup-files", "mark-threshold",
                          "marks-should-float", "match-regular-expressions", "meta-key", "mode-line"})
        names.push_back(n);
    if (pc_build) names.push_back("mode-line-color");
    for (const char* n : {"mode-line-should-standout", "paren-flash-delay", "physical-tabstop",
                          "interrupt-character", "right-margin", "scroll-step", "scroll-all-lines",
                          "search-exit-char", "send-typeout-to-buffer", "shell", "shell-flags", "tag-file",
                          "tmp-file-pathname"})
        names.push_back(n);
    if (!pc_build) names.push_back("use-i/d-char");
    for (const char* n : {"visible-bell", "wrap-search", "write-files-on-make"}) names.push_back(n);
    return names;
}

TEST(VariableTable, HoldsTheProgramsSettingsInOrder) {
    std::vector<std::string> table;
    // A null name ends the table, so loops here need no count.
    for (const VariableEntry* v = variable_table; v->name; ++v) table.emplace_back(v->name);
    EXPECT_EQ(table, expected_names());
    EXPECT_EQ(static_cast<int>(table.size()), pc_build ? 40 : 38);
    // The count leaves out the closing entry and so is its index. That entry has no name but still
    // carries the record type.
    const VariableEntry& end = variable_table[variable_count];
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.type, record_variable);
    for (const VariableEntry* v = variable_table; v->name; ++v) {
        EXPECT_EQ(v->type, record_variable) << v->name;
        EXPECT_NE(v->value, nullptr) << v->name;
        int kind = v->flags & variable_kind_mask;
        // Taking kind & (kind - 1) clears the lowest set bit, so zero is left when just one bit
        // was set: 4 & 3 is 0, but 6 & 5 is 4. Code that picks a setting's storage type by its
        // kind depends on there being exactly one.
        EXPECT_TRUE(kind && (kind & (kind - 1)) == 0) << v->name << " has one kind";
        if (kind == variable_string || kind == variable_file_name) {
            // A text setting needs room for at least one character besides its terminator.
            EXPECT_GT(v->size, 1) << v->name;
        }
    }
}

// Every setting's storage, kept aside and put back around each test.
class Settings {
public:
    Settings() {
        for (const VariableEntry* v = variable_table; v->name; ++v) {
            int kind = v->flags & variable_kind_mask;
            // Text settings are copied as strings and the rest as ints, into two lists that both
            // follow the table's order. A new kind with other storage must be handled here and in
            // the destructor, or its bytes would be read as an int.
            if (kind == variable_string || kind == variable_file_name)
                texts_.emplace_back(static_cast<char*>(v->value));
            else
                numbers_.push_back(*static_cast<int*>(v->value));
        }
    }
    ~Settings() {
        // Two cursors, one for each list. They stay in step with the constructor because both walk
        // the same table with the same test on kind.
        std::size_t t = 0, n = 0;
        for (const VariableEntry* v = variable_table; v->name; ++v) {
            int kind = v->flags & variable_kind_mask;
            if (kind == variable_string || kind == variable_file_name)
                std::strcpy(static_cast<char*>(v->value), texts_[t++].c_str());
            else
                *static_cast<int*>(v->value) = numbers_[n++];
        }
    }

private:
    std::vector<std::string> texts_;
    std::vector<int> numbers_;
};

std::string value_of(const char* name) {
    char out[300];
    // The text starts empty, so a value for which nothing is written comes back as "".
    out[0] = '\0';
    format_variable_value(find_variable_by_name(name), out, sizeof out);
    return out;
}

struct DefaultCase {
    const char* name;
    const char* value;
};

TEST(VariableTable, Defaults) {
    // Values are compared as they are shown to the user: keys by name, booleans as on or off, and
    // the file mode in octal digits.
    const DefaultCase cases[] = {
        {"abort-char", "C-G"},
        {"allow-bad-filenames", "off"},
        {"auto-case-abbrev", "on"},
        {"bad-filename-extensions", ".obj .exe .com .bak .arc .lib .zoo"},
        {"c-indentation-increment", "8"},
        {"comment-format", "/*%n%! * %c%!%n */"},
        {"display-bad-filenames", "on"},
        {"error-window-size", "20"},
        {"file-creation-mode", "666"},
        {"files-should-end-with-newline", "on"},
        {"internal-tabstop", "8"},
        {"left-margin", "0"},
        {"mark-threshold", "22"},
        {"marks-should-float", "on"},
        {"mode-line", "%3c %w %[%sWENX (%M)   Buffer: %b  \"%f\" %]%s%m*- %((%t)%s%)%e"},
        {"paren-flash-delay", "5"},
        {"physical-tabstop", "8"},
        {"interrupt-character", "C-]"},
        {"right-margin", "78"},
        {"search-exit-char", "C-M"},
        {"send-typeout-to-buffer", "off"},
        {"shell-flags", "-c"},
        {"tag-file", "tags"},
        {"write-files-on-make", "on"},
    };
    for (const DefaultCase& c : cases) EXPECT_EQ(value_of(c.name), c.value) << c.name;
    EXPECT_EQ(std::strlen(error_format_string), 115u);
    // Comparing the lookup with the build flag checks both directions, that the name is there in
    // one build and absent in the other.
    EXPECT_EQ(find_variable_by_name("foreground-color") != nullptr, pc_build);
    EXPECT_EQ(find_variable_by_name("use-i/d-char") != nullptr, !pc_build);
    // The colour names can be looked up in this build alone, so their values are read under the
    // same condition.
    if constexpr (pc_build) {
        EXPECT_EQ(value_of("foreground-color"), "7");
        EXPECT_EQ(value_of("background-color"), "0");
        EXPECT_EQ(value_of("mode-line-color"), "0");
    }
}

struct NumberCase {
    const char* text;
    int base;
    // Non-zero makes trailing text an error: "12x" is then refused, and otherwise read as 12.
    int strict;
    // 0 when a number was read, -1 when the text was refused.
    int result;
    int value;  // parse_number's, in 16-bit arithmetic
    int wide;   // parse_wide_number's
};

TEST(ParseNumber, Cases) {
    // The narrow reading keeps the low 16 bits as a signed number: 40000 - 65536 is -25536, and
    // 65537 leaves 1. The wide one agrees until the value passes 32 bits and then stays at the
    // limit with its sign. An empty text or a lone minus counts as zero, not as an error.
    const NumberCase cases[] = {
        {"12", 10, 1, 0, 12, 12},
        {"-5", 10, 1, 0, -5, -5},
        {"", 10, 1, 0, 0, 0},
        {"-", 10, 1, 0, 0, 0},
        {"12x", 10, 1, -1, 0, 0},
        {"12x", 10, 0, 0, 12, 12},
        {"666", 8, 1, 0, 0666, 0666},
        {"40000", 10, 1, 0, -25536, 40000},
        {"-40000", 10, 1, 0, 25536, -40000},
        {"65537", 10, 1, 0, 1, 65537},
        {"2147483647", 10, 1, 0, -1, INT32_MAX},
        // Past 32 bits the wide reading holds at the limit, never wraps.
        {"2147483648", 10, 1, 0, 0, INT32_MAX},
        {"18446744073709551617", 10, 1, 0, 1, INT32_MAX},
        {"-2147483648", 10, 1, 0, 0, INT32_MIN},
        {"-99999999999", 10, 0, 0, 6145, INT32_MIN},
    };
    for (const NumberCase& c : cases) {
        int value = 0;
        int wide = 0;
        EXPECT_EQ(parse_number(c.text, c.base, c.strict, &value), c.result) << c.text;
        EXPECT_EQ(parse_wide_number(c.text, c.base, c.strict, &wide), c.result) << c.text;
        // The two outputs are compared only after success, so the zeros in the refused row promise
        // nothing about what a failed call stores.
        if (c.result == 0) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(wide, c.wide) << c.text;
        }
    }
    int value = 0;
    // A digit too large for the base is treated differently from a stray letter: it throws a
    // complaint that names the base instead of returning -1. In "19" it is the second digit that
    // trips it.
    EXPECT_EQ(test::unwind_code([&] { parse_number("8", 8, 1, &value); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "You must specify in base 8.");
    EXPECT_EQ(test::unwind_code([&] { parse_wide_number("19", 8, 1, &value); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "You must specify in base 8.");
}

class SetAndPrint : public test::SessionTest {
protected:
    // Runs set on the keys: "" when it ended normally, else "!" and the
    // complaint.
    static std::string run_set(const std::string& keys) {
        // The keys are queued before the command starts, since its prompts read them as it runs.
        test::console().type(keys);
        int code = test::unwind_code([] { execute_command(find_command_by_name("set")); });
        // The "!" keeps a complaint apart from a normal end, even if its text were empty.
        return code ? "!" + test::message_text() : "";
    }
    // As a member it is filled before SetUp and put back after TearDown, for a fixture object made
    // afresh for each test. The values return even when a test stops early.
    Settings settings;
};

struct SetCase {
    const char* keys;
    const char* variable;
    const char* value;    // the value afterwards
    const char* outcome;  // "" or "!" and the complaint
};

TEST_F(SetAndPrint, SetChecksAndStores) {
    // The rows share one session and build on each other: a refused answer must leave what the row
    // before stored, so "right-margin" stays -32768 through three refusals. Numbers outside the
    // 16-bit range are turned down here and not wrapped as parse_number would. The "abort-char"
    // row stays last, because the row above it needs C-G to abort.
    const SetCase cases[] = {
        {"visible-bell\rON\r", "visible-bell", "on", ""},
        {"visible-bell\roFF\r", "visible-bell", "off", ""},
        {"visible-bell\rOn\r", "visible-bell", "on", ""},
        {"visible-bell\ryes\r", "visible-bell", "on", "!Boolean variables must be ON or OFF."},
        {"right-margin\r12x\r", "right-margin", "78", "!That's not a number!"},
        {"right-margin\r-5\r", "right-margin", "-5", ""},
        {"right-margin\r32767\r", "right-margin", "32767", ""},
        {"right-margin\r-32768\r", "right-margin", "-32768", ""},
        {"right-margin\r32768\r", "right-margin", "-32768", "!That's not a number!"},
        {"right-margin\r40000\r", "right-margin", "-32768", "!That's not a number!"},
        {"right-margin\r\r", "right-margin", "-32768", "![No default]"},
        {"file-creation-mode\r8\r", "file-creation-mode", "666", "!You must specify in base 8."},
        {"file-creation-mode\r644\r", "file-creation-mode", "644", ""},
        {"internal-tabstop\r0\r", "internal-tabstop", "8", "![Tab stops must be at least 1]"},
        {"physical-tabstop\r-1\r", "physical-tabstop", "8", "![Tab stops must be at least 1]"},
        {"physical-tabstop\r4\r", "physical-tabstop", "4", ""},
        {"shell-flags\r\r", "shell-flags", "", ""},  // an empty answer empties a text
        {"shell-flags\r\x12x\r", "shell-flags", "x", ""},
        {"shell-flags\r12345678901234567890\r", "shell-flags", "123456789012345", ""},
        {"shell-flags\r-c\r", "shell-flags", "-c", ""},
        {"shell-flags\r\x12/k\r", "shell-flags", "-c/k", ""},  // ^R inserts the old value
        {"scroll-step\r3\x07", "scroll-step", "0", "![Aborted]"},
        {"abort-char\r\x01", "abort-char", "C-A", ""},
    };
    for (const SetCase& c : cases) {
        EXPECT_EQ(run_set(c.keys), c.outcome) << c.keys;
        // The value is checked after refusals as well, which shows that a complaint comes before
        // anything is stored.
        EXPECT_EQ(value_of(c.variable), c.value) << c.keys;
    }
}

TEST_F(SetAndPrint, ABooleanAnsweredWithReturnToggles) {
    // A known start matters, since an empty answer flips the value and does not set a fixed one.
    visible_bell = 0;
    EXPECT_EQ(run_set("visible-bell\r\r"), "");
    EXPECT_EQ(visible_bell, 1);
    // The finished prompt line shows the value that was chosen, although no answer was typed.
    EXPECT_EQ(test::message_text(), ": set visible-bell on");
    // The tab completes the name, so the first return accepts it and the second is the empty
    // answer.
    EXPECT_EQ(run_set("visible-b\t\r\r"), "");
    EXPECT_EQ(visible_bell, 0);
    EXPECT_EQ(test::message_text(), ": set visible-bell off");
}

TEST_F(SetAndPrint, ALongModeLineIsCutToItsStorage) {
    // Of the 200 characters 119 are kept. The cut is silent: the outcome is that of a normal end.
    std::string answer(200, 'm');
    EXPECT_EQ(run_set("mode-line\r" + answer + "\r"), "");
    EXPECT_EQ(value_of("mode-line"), std::string(119, 'm'));
    // The mode line has to be marked for redrawing, as its format has just changed.
    EXPECT_EQ(mode_line_dirty, 1);
}

TEST_F(SetAndPrint, AFileNameIsStoredExpandedAndItsPromptShownAsItIs) {
    // The old value holds a percent sign on purpose: it turns up in the prompt as the default, and
    // a prompt that took it as part of a format would garble it.
    std::strcpy(static_cast<char*>(find_variable_by_name("tag-file")->value), "/t%dx");
    EXPECT_EQ(run_set("tag-file\r/tmp/Tags\r"), "");
    // The stored name gains a drive and lower case, while the message below keeps what was typed.
    EXPECT_EQ(value_of("tag-file"), "c:/tmp/tags");
    EXPECT_EQ(test::message_text(), ": set tag-file (default /t%dx) /tmp/Tags");
}

TEST_F(SetAndPrint, AKeyFromAnInitFileLineMustBeGiven) {
    // A depth above zero makes the command take its answers from input_string and not from the
    // keyboard.
    init_file_depth = 1;
    input_string = "abort-char \n";
    EXPECT_EQ(test::unwind_code([] { cmd_set(); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Empty key sequence]");
    // 7 is the code of C-G, the default, so the refused line changed nothing.
    EXPECT_EQ(abort_char, 7);
}

TEST_F(SetAndPrint, FromAnInitFileAnUnknownNameIsAComplaint) {
    init_file_depth = 1;
    // No key can correct a misspelt name when the answers come from a file, so the command gives
    // up and quotes the name.
    input_string = "foreground-colour on\n";
    EXPECT_EQ(test::unwind_code([] { cmd_set(); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[\"foreground-colour\" unknown]");
}

TEST_F(SetAndPrint, FromAnInitFileTheAnswersComeFromTheLine) {
    init_file_depth = 1;
    // The space ends the name and the newline ends the value, as the two returns do at the
    // keyboard.
    input_string = "right-margin 65\n";
    EXPECT_EQ(test::unwind_code([] { cmd_set(); }), 0);
    EXPECT_EQ(value_of("right-margin"), "65");
}

struct PrintCase {
    const char* keys;
    const char* message;
};

TEST_F(SetAndPrint, PrintShowsTheValue) {
    // A fixed path makes the expected line independent of the value the setting starts with.
    std::strcpy(static_cast<char*>(find_variable_by_name("tag-file")->value), "c:/src/tags");
    // In "mark-t " the space completes the name and accepts it. The "t" is needed, as "mark" alone
    // would also fit "marks-should-float".
    const PrintCase cases[] = {
        {"right-margin\r", ": print right-margin => 78"},
        {"abort-char\r", ": print abort-char => C-G"},
        {"file-creation-mode\r", ": print file-creation-mode => 666"},
        {"tag-file\r", ": print tag-file => c:/src/tags"},
        {"mark-t ", ": print mark-threshold => 22"},
        {"\r", ""},  // no variable: nothing shown
    };
    for (const PrintCase& c : cases) {
        // The message is emptied for each row, so a row cannot pass on the text left by the one
        // before.
        message_buffer[0] = '\0';
        test::console().type(c.keys);
        execute_command(find_command_by_name("print"));
        if (*c.message) {
            EXPECT_EQ(test::message_text(), c.message) << c.keys;
        }
    }
}

}  // namespace
}  // namespace wenx
