// Name completion: Space and Tab complete to what the candidates share,
// Return accepts an exact or unique name, '?' lists the candidates; and the
// command-name reader at the keyboard and from init-file lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/command_name.h"
#include "command/command_table.h"
#include "command/completion.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/typeout.h"
#include "store/buffer.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/store_check.h"

namespace wenx {
namespace {

const char* const set_names[] = {"set", "set-mark", "setq-x", nullptr};
const char* const shrinking_names[] = {"abcd", "abx", "abxy", nullptr};

class Completion : public ::testing::Test {
protected:
    void SetUp() override {
        test::start_editor();
        minibuf_buffer = nullptr;
        minibuf_history_line = nullptr;
        prompt_active = 0;
    }
    void TearDown() override {
        EXPECT_EQ(test::console().reads_without_keys(), 0);
        init_file_depth = 0;
        input_string = nullptr;
        send_typeout_to_buffer = 0;
        test::console().reset();
        test::reset_store();
        minibuf_buffer = nullptr;
        minibuf_history_line = nullptr;
    }
};

struct CompleteCase {
    const char* keys;
    int flags;
    int result;
    const char* answer;  // the text when the prompt ended
    int bell;
};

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
        int result = -99;
        int code = test::unwind_code([&] { result = complete_name(set_names, ": %f ", c.flags); });
        if (std::string(c.keys).back() == '\x07') {
            EXPECT_EQ(code, unwind_complaint) << c.keys;
            EXPECT_EQ(bell_pending, c.bell) << c.keys;
            continue;
        }
        EXPECT_EQ(code, 0) << c.keys;
        EXPECT_EQ(result, c.result) << c.keys;
        EXPECT_STREQ(prompt_result, c.answer) << c.keys;
        EXPECT_EQ(bell_pending, c.bell) << c.keys;
        EXPECT_EQ(completion_names, nullptr);
    }
}

TEST_F(Completion, TheCompletionIsWhatEveryCandidateShares) {
    test::console().type("a\t\r");
    EXPECT_EQ(complete_name(shrinking_names, ": ", completion_accept_any), completion_ambiguous);
    EXPECT_STREQ(prompt_result, "ab");
}

TEST_F(Completion, QuestionMarkListsTheCandidates) {
    send_typeout_to_buffer = 1;
    test::console().type("set-?\t\r");
    EXPECT_EQ(complete_name(set_names, ": ", 0), 1);
    Buffer* listing = find_buffer_by_name("Completion");
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(test::buffer_texts(listing), (std::vector<std::string>{"set-mark", ""}));

    test::console().type("?\r");
    complete_name(set_names, ": ", 0);
    EXPECT_EQ(test::buffer_texts(listing), (std::vector<std::string>{"set", "set-mark", "setq-x", ""}));
}

TEST_F(Completion, OnTheScreenTheListingIsATypeout) {
    test::console().type("set-? \r");  // the space after "----------" is dropped
    EXPECT_EQ(complete_name(set_names, ": ", 0), 1);
    EXPECT_EQ(in_typeout, 0);
}

struct MatchCase {
    const char* text;
    int expected;
};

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
        message_buffer[0] = '\0';
        int code = test::unwind_code([] { complete_name(set_names, ": ", 0); });
        init_file_depth = 0;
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
    EXPECT_EQ(test::message_text().substr(0, 5), "[\"set");
}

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

}  // namespace
}  // namespace wenx
