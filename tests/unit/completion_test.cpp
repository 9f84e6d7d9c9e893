// Name completion: Space and Tab complete to what the candidates share,
// Return accepts an exact or unique name, '?' lists the candidates; and the
// command-name reader at the keyboard and from init-file lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command/command_name.h"
#include "command/command_table.h"
#include "command/completion.h"
#include "command/file_prompt.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/typeout.h"
#include "files/buffer_files.h"
#include "files/paths.h"
#include "store/buffer.h"
#include "store/point.h"
#include "store/text.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/session_fixture.h"
#include "support/store_check.h"
#include "support/temp_dir.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

// Feeds the name prompts scripted keys or an init-file line, then checks the returned index or
// code, the text left in prompt_result, the bell and the message. Keyboard tests queue their keys
// before the call that reads them, while init-file tests set init_file_depth and input_string
// instead. Complaints leave by unwinding, so calls expected to complain run inside
// test::unwind_code. Listings are read back from the buffer "Completion" once
// send_typeout_to_buffer is set. The file-name tests add a real directory, made current for both
// the process and the editor.
const char* const set_names[] = {"set", "set-mark", "setq-x", nullptr};
// The first two names share only "ab" but the last two share "abx", so a shared prefix taken from
// the latest pair alone would come out too long.
const char* const shrinking_names[] = {"abcd", "abx", "abxy", nullptr};

class Completion : public test::SessionTest {
protected:
    void TearDown() override {
        // Listing tests turn this on and leave it on, so it is cleared here even when an assertion
        // ends a test early.
        send_typeout_to_buffer = 0;
        SessionTest::TearDown();
    }
};

struct CompleteCase {
    const char* keys;
    int flags;
    // An index into set_names, or one of the completion_ codes when no name was chosen.
    int result;
    const char* answer;  // the text when the prompt ended
    int bell;
};

// An accepted abbreviation stays as typed: "set-m" and Return give index 1 but the answer "set-m",
// so the full name has to come from the index. In "se\rt\r" the first Return fits three names and
// the prompt goes on; the t makes "set", which the second Return accepts. With
// completion_accept_any the same ambiguous Return ends the prompt with a code.
TEST_F(Completion, SpaceTabAndReturn) {
    const CompleteCase cases[] = {
        {"se\t\r", 0, 0, "set", 0},
        {"se\t\t\r", 0, 0, "set", 1},  // a Tab that adds nothing rings the bell
        {"set ", 0, 0, "set", 0},       // the walk stops at the equal name
        {"set- ", 0, 1, "set-", 0},     // one candidate: chosen at once
        {"set-\t\r", 0, 1, "set-mark", 0},
        {"setz\t\r", 0, 0, "set", 1},   // no candidate: the tail is rubbed out
        {"xyz\t\x07", 0, 0, "", 1},
        {"se\rt\r", 0, 0, "set", 1},     // ambiguous Return: bell, go on
        {"set-m\r", 0, 1, "set-m", 0},
        {"setq\r", 0, 2, "setq", 0},
        {"\r", 0, completion_empty, "", 0},
        {"xyz\r", completion_accept_any, completion_no_match, "xyz", 0},
        {"se\r", completion_accept_any, completion_ambiguous, "se", 0},
        {"SET\r", completion_fold_lower, 0, "set", 0},
        {"Set-M\t\r", completion_fold_lower, 1, "set-mark", 0},
    };
    for (const CompleteCase& c : cases) {
        bell_pending = 0;
        test::console().type(c.keys);
        // No valid index, so a call that unwinds before returning cannot pass for a result.
        int result = -99;
        int code = test::unwind_code([&] { result = complete_name(set_names, ": %f ", c.flags); });
        // A case ending in ^G abandons the prompt, so there is no result or answer to compare,
        // only the unwind code and the bell.
        if (std::string(c.keys).back() == '\x07') {
            EXPECT_EQ(code, unwind_complaint) << c.keys;
            EXPECT_EQ(bell_pending, c.bell) << c.keys;
            continue;
        }
        EXPECT_EQ(code, 0) << c.keys;
        EXPECT_EQ(result, c.result) << c.keys;
        EXPECT_STREQ(prompt_result, c.answer) << c.keys;
        EXPECT_EQ(bell_pending, c.bell) << c.keys;
        // The candidate list must not stay set once the prompt is over.
        EXPECT_EQ(completion_names, nullptr);
    }
}

// Tab extends "a" to "ab" and no further, because "abcd" parts from the others there. Return then
// still fits all three names.
TEST_F(Completion, TheCompletionIsWhatEveryCandidateShares) {
    test::console().type("a\t\r");
    EXPECT_EQ(complete_name(shrinking_names, ": ", completion_accept_any), completion_ambiguous);
    EXPECT_STREQ(prompt_result, "ab");
}

// Listing neither ends the prompt nor changes the typed text: after '?' the Tab still completes
// "set-" to "set-mark", and Return gives index 1.
TEST_F(Completion, QuestionMarkListsTheCandidates) {
    send_typeout_to_buffer = 1;
    test::console().type("set-?\t\r");
    EXPECT_EQ(complete_name(set_names, ": ", 0), 1);
    Buffer* listing = find_buffer_by_name("Completion");
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(test::buffer_texts(listing), (std::vector<std::string>{"set-mark", ""}));

    test::console().type("?\r");
    complete_name(set_names, ": ", 0);
    // With nothing typed every name is listed. The same buffer now holds only the new list, so a
    // listing replaces the one before it.
    EXPECT_EQ(test::buffer_texts(listing), (std::vector<std::string>{"set", "set-mark", "setq-x", ""}));
}

TEST_F(Completion, OnTheScreenTheListingIsATypeout) {
    test::console().type("set-? \r");  // the space after "----------" is dropped
    EXPECT_EQ(complete_name(set_names, ": ", 0), 1);
    // The typeout must be over by the time the prompt returns.
    EXPECT_EQ(in_typeout, 0);
}

struct MatchCase {
    const char* text;
    int expected;
};

// An exact name wins over longer ones: "set" gives 0 although it also begins "set-mark" and
// "setq-x". Without an exact match a prefix must fit one name only, as "setq" does; "se" fits
// three.
TEST_F(Completion, MatchName) {
    const MatchCase cases[] = {
        {"", completion_empty}, {"x", completion_no_match}, {"se", completion_ambiguous},
        {"set", 0},             {"set-", 1},                {"setq", 2},
        {"set-mark", 1},        {"set-markz", completion_no_match},
    };
    for (const MatchCase& c : cases) EXPECT_EQ(match_name(set_names, c.text), c.expected) << c.text;
}

struct InitFileCase {
    const char* line;
    const char* message;  // the complaint, or "" when it returns
};

TEST_F(Completion, FromAnInitFileAnUnknownNameIsAComplaint) {
    const InitFileCase cases[] = {
        {"setz ", "[\"setz\" unknown]"},
        {"setz\n", "[\"setz\" unknown]"},
        {"set ", ""},
        {"set-m\n", ""},
        {"se?", ""},  // no listing from an init file: a silent complaint
    };
    for (const InitFileCase& c : cases) {
        init_file_depth = 1;
        input_string = c.line;
        // Emptied so that the silent complaint of "se?" can be told from a message left by an
        // earlier case.
        message_buffer[0] = '\0';
        int code = test::unwind_code([] { complete_name(set_names, ": ", 0); });
        init_file_depth = 0;
        // The '?' case expects no message yet must still unwind, so an empty message alone does
        // not mean success.
        if (*c.message || std::string(c.line).back() == '?') {
            EXPECT_EQ(code, unwind_complaint) << c.line;
            EXPECT_EQ(test::message_text(), c.message) << c.line;
        } else {
            EXPECT_EQ(code, 0) << c.line;
        }
    }
}

struct CommandWordCase {
    const char* line;
    const char* command;  // null: nothing; "!" and the complaint
};

// A unique beginning is enough ("bind-to") and capitals are folded ("Forward-Word"). The two null
// cases return normally without an entry; in " set\n" the leading space already ends an empty
// word.
TEST_F(Completion, CommandNamesFromAnInitFile) {
    const CommandWordCase cases[] = {
        {"set \n", "set"},
        {"bind-to \n", "bind-to-key"},
        {"Forward-Word\n", "forward-word"},
        {"del \n", "![\"del\" ambiguous]"},
        {"2x \n", "![\"2x\" unknown]"},
        {"zzz\n", "![\"zzz\" unknown]"},
        {"set", nullptr},  // the line ended without a delimiter
        {" set\n", nullptr},
    };
    for (const CommandWordCase& c : cases) {
        init_file_depth = 1;
        input_string = c.line;
        const CommandEntry* entry = nullptr;
        int code = test::unwind_code([&] { entry = read_command_name(": "); });
        init_file_depth = 0;
        // Drops whatever the reader left of the line, such as the newline after "set ".
        input_string = nullptr;
        if (!c.command) {
            EXPECT_EQ(code, 0) << c.line;
            EXPECT_EQ(entry, nullptr) << c.line;
        } else if (c.command[0] == '!') {
            EXPECT_EQ(code, unwind_complaint) << c.line;
            EXPECT_EQ(test::message_text(), c.command + 1) << c.line;
        } else {
            ASSERT_NE(entry, nullptr) << c.line;
            EXPECT_STREQ(entry->name, c.command) << c.line;
        }
    }
}

TEST_F(Completion, ALongWordNamesNoCommand) {
    std::string line = "set" + std::string(300, 'x') + " \n";
    init_file_depth = 1;
    input_string = line.c_str();
    EXPECT_EQ(test::unwind_code([] { read_command_name(": "); }), unwind_complaint);
    // Only the start is compared, so the test does not fix how much of the long word the message
    // shows.
    EXPECT_EQ(test::message_text().substr(0, 5), "[\"set");
}

// Capitals are folded here as well, and a bare Return gives null rather than a complaint.
TEST_F(Completion, CommandNamesAtTheKeyboard) {
    test::console().type("FORWARD-W \r");
    const CommandEntry* entry = read_command_name(": ");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "forward-word");
    test::console().type("\r");
    EXPECT_EQ(read_command_name(": "), nullptr);
}

TEST_F(Completion, ExecuteNamedCommandWithAnEmptyAnswerRunsNothing) {
    test::console().type("\r");
    cmd_execute_named_command();
    EXPECT_EQ(test::current_buffer_text(), "\n");
}

// File names, completed in a directory holding foo.c, foo.h, foo.obj and the
// directory src with main.c in it.
class FileNames : public Completion {
protected:
    void SetUp() override {
        Completion::SetUp();
        dir.write("foo.c", "");
        dir.write("foo.h", "");
        dir.write("foo.obj", "");
        std::filesystem::create_directory(dir.file("src"));
        dir.write("src/main.c", "");
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        // Must follow the change of directory, so that the editor's current directory agrees with
        // the process's.
        get_cwd();
        display_bad_filenames = 1;
    }
    void TearDown() override {
        // The process leaves the directory before dir is destroyed, which happens after TearDown.
        std::filesystem::current_path(old_cwd);
        get_cwd();
        display_bad_filenames = 1;
        Completion::TearDown();
    }
    // The message after one completion key on the typed text.
    static std::string note(const char* typed, int key = '\t') {
        // Sets up the typed text and the cursor behind it directly, with no prompt running, then
        // hands over a single key. The bell is cleared first, so a caller can check it after the
        // call.
        std::strcpy(line_buffer, typed);
        current_buffer->char_index = static_cast<int>(std::strlen(typed));
        message_buffer[0] = '\0';
        bell_pending = 0;
        EXPECT_EQ(file_name_completion_key(key), 1);
        return test::message_text();
    }
    static std::string expanded(const char* name) {
        char out[path_storage_size];
        expand_file_name(name, out);
        return out;
    }
    test::TempDir dir;
    std::filesystem::path old_cwd;
};

struct FileCase {
    const char* keys;
    const char* answer;  // the typed text when the prompt ended
};

// prompt_result keeps the name as completed while out gets the full path. In "sr\tm \r" the Tab
// gives "src/", then m and Space give "src/main.c".
TEST_F(FileNames, SpaceAndTabComplete) {
    const FileCase cases[] = {
        {"fo\t\r", "foo."},       // foo.obj takes no part
        {"FO\t\r", "foo."},       // the prefix test ignores case
        {"foo.c\t\r", "foo.c"},
        {"sr\t\r", "src/"},       // a unique directory gets its '/'
        {"sr\tm \r", "src/main.c"},
        {"src/\t\r", "src/"},     // "." and ".." are in src as well
        {"zz\t\r", "zz"},
        {"foo.ob\t\r", "foo.ob"},  // only a bad extension matches: nothing chosen
    };
    for (const FileCase& c : cases) {
        test::console().type(c.keys);
        char out[path_storage_size];
        ask_file_name(": ", nullptr, out);
        EXPECT_STREQ(prompt_result, c.answer) << c.keys;
        EXPECT_EQ(out, expanded(c.answer)) << c.keys;
    }
}

// "foo.ob" matches only the excluded foo.obj, which rings the bell without a note, unlike "zz",
// which matches nothing at all.
TEST_F(FileNames, CompletionNotes) {
    EXPECT_EQ(note("foo."), " [Ambiguous]");
    EXPECT_EQ(note("foo.c"), " [Unique]");
    EXPECT_EQ(note("zz"), " [No match]");
    EXPECT_EQ(note("nodir/x"), " [Unknown directory: " + expanded("nodir/") + "]");
    EXPECT_EQ(note("foo.ob"), "");
    EXPECT_EQ(bell_pending, 1);
    EXPECT_EQ(note("foo.", ' '), " [Ambiguous]");
}

// The default is passed as a full path but shown as "a.c", and ^R inserts that short form, so a
// further x gives "a.cx". An empty answer without a default is a complaint.
TEST_F(FileNames, TheDefaultAndItsAbsence) {
    char out[path_storage_size];
    test::console().type("\r");
    ask_file_name(nullptr, expanded("a.c").c_str(), out);
    EXPECT_EQ(out, expanded("a.c"));
    EXPECT_NE(test::message_text().find("(default a.c) "), std::string::npos) << test::message_text();
    test::console().type("\x12x\r");  // ^R inserts the default as shown
    ask_file_name(nullptr, expanded("a.c").c_str(), out);
    EXPECT_EQ(out, expanded("a.cx"));
    test::console().type("\r");
    EXPECT_EQ(test::unwind_code([&] { ask_file_name(nullptr, nullptr, out); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No default file name]");
}

// A column is the longest listed name plus four, counting the '!' when there is one: foo.obj gives
// 7 + 4 = 11. With the bad names hidden, foo.c gives 5 + 4 = 9, and the heading about '!' still
// appears.
TEST_F(FileNames, ListingInColumns) {
    send_typeout_to_buffer = 1;
    test::console().type("foo?\r");
    char out[path_storage_size];
    ask_file_name(": ", nullptr, out);
    std::vector<std::string> expected = {
        "(! means file will not be chosen unless typed explicitly)",
        "",
        "Possible completions (in .):",
        "",
        "foo.c      foo.h      !foo.obj   ",
        "",
    };
    EXPECT_EQ(test::buffer_texts(find_buffer_by_name("Completion")), expected);

    display_bad_filenames = 0;
    test::console().type("foo?\r");
    ask_file_name(": ", nullptr, out);
    expected[4] = "foo.c    foo.h    ";  // the longest listed name sets the width
    EXPECT_EQ(test::buffer_texts(find_buffer_by_name("Completion")), expected);
}

TEST_F(FileNames, ANarrowScreenStillListsOneNamePerRow) {
    send_typeout_to_buffer = 1;
    // Eight columns are fewer than the 11 one entry takes, so a plain division would give no
    // entries per row; at least one must be kept.
    SaveRestore<int> columns(terminal_columns, 8);
    test::console().type("foo?\r");
    char out[path_storage_size];
    ask_file_name(": ", nullptr, out);
    std::vector<std::string> texts = test::buffer_texts(find_buffer_by_name("Completion"));
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[4], "foo.c      ");
    EXPECT_EQ(texts[5], "foo.h      ");
    EXPECT_EQ(texts[6], "!foo.obj   ");
}

// The extension test respects case, unlike the prefix test in completion. A name that is nothing
// but the extension is not bad, and extra blanks in the list must not act as an empty extension
// that fits every name.
TEST_F(FileNames, HasBadExtension) {
    struct Case {
        const char* name;
        const char* list;
        int bad;
    };
    const Case cases[] = {
        {"foo.obj", ".obj .exe", 1}, {"foo.exe", ".obj .exe", 1}, {".obj", ".obj", 0},
        {"foo.OBJ", ".obj", 0},      {"foo.c", ".obj  .exe ", 0}, {"a.bak", " .bak", 1},
    };
    for (const Case& c : cases) {
        // Each call gets its own writable copy of the list, not the string literal.
        char list[64];
        std::strcpy(list, c.list);
        EXPECT_EQ(has_bad_extension(c.name, list), c.bad) << c.name << " in " << c.list;
    }
}

}  // namespace
}  // namespace wenx
