// Questions on the message line: answers, defaults, the abort key, the
// history, $NAME expansion, the yes/no question, and what every way out of a
// prompt puts back.
#include "command/prompt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command/command_loop.h"
#include "command/command_table.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/numeric_arg.h"
#include "display/message.h"
#include "display/window.h"
#include "display/window_commands.h"
#include "files/buffer_files.h"
#include "files/dir_scan.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/point.h"
#include "support/editor_session.h"
#include "support/probes.h"
#include "support/scripted_console.h"
#include "support/session_fixture.h"
#include "support/store_check.h"

namespace wenx {
namespace {

// What the probe keys saw or did.
Buffer* switch_target = nullptr;
// -1 until the probe key has run, so a key that never reached the inner prompt cannot pass for a
// refused one.
int inner_prompt_code = -1;

// Catches the code of the inner question to record it, then throws it on, so that the outer prompt
// meets the complaint as it would from any other command run by a key.
void probe_inner_prompt() {
    inner_prompt_code = test::unwind_code([] { ask("x", "inner? "); });
    if (inner_prompt_code) throw Unwind{inner_prompt_code};
}
void probe_error() { error("[probe failed]"); }
void probe_switch() { switch_to_buffer(switch_target); }
// Changes the attributes and leaves them so: putting them back is the prompt's job.
void probe_scan_attributes() { scan_attributes = scan_directories_only; }
void probe_kill_minibuf() { clear_buffer_text(minibuf_buffer); }

const CommandEntry inner_prompt_entry{{record_command, "probe-inner-prompt"}, probe_inner_prompt};
const CommandEntry error_entry{{record_command, "probe-error"}, probe_error};
const CommandEntry switch_entry{{record_command, "probe-switch"}, probe_switch};
const CommandEntry scan_entry{{record_command, "probe-scan"}, probe_scan_attributes};
const CommandEntry clear_minibuf_entry{{record_command, "probe-clear"}, probe_kill_minibuf};

// Fixture for questions asked through ask and its relatives. SetUp binds the probe commands to q,
// !, &, ~ and |, which therefore run a probe inside a prompt instead of typing themselves. The
// tests press them in the middle of an answer to disturb it.
class Prompt : public test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        expand_environment_variables = 0;
        scan_attributes = scan_normal_attributes;
        inner_prompt_code = -1;
        main_keymap['q'] = &inner_prompt_entry;
        main_keymap['!'] = &error_entry;
        main_keymap['&'] = &switch_entry;
        main_keymap['~'] = &scan_entry;
        main_keymap['|'] = &clear_minibuf_entry;
        // The buffer the question is asked from, and the one that must be current again
        // afterwards.
        asker = current_buffer;
    }
    void TearDown() override {
        expand_environment_variables = 0;
        // Takes the probes off their keys, so that tests run later can type these characters
        // again.
        install_default_bindings();
        SessionTest::TearDown();
    }

    // Everything a prompt must give back, checked after each way out.
    void expect_restored() {
        // A prompt_active left set would have the next question refused as a prompt inside a
        // prompt.
        EXPECT_EQ(prompt_active, 0);
        EXPECT_EQ(prompt_column, 0);
        EXPECT_EQ(current_buffer, asker);
        EXPECT_EQ(scan_attributes, scan_normal_attributes);
    }

    // The answer of ask, or the message of its complaint prefixed by "!".
    static std::string answer(const std::string& keys, const char* default_answer = nullptr) {
        test::console().type(keys);
        std::string result;
        // Turns a thrown Unwind into its code, with 0 meaning that the question was answered.
        int code = test::unwind_code([&] { result = ask(default_answer, ": q "); });
        // The mark lets one table hold answers and complaints. It cannot be mistaken for typed
        // text, as the ! key runs a probe and inserts nothing.
        if (code) return "!" + test::message_text();
        return result;
    }

    Buffer* asker = nullptr;
};

struct AnswerCase {
    const char* keys;
    const char* default_answer;
    const char* expected;  // "!" and the message for a complaint
};

TEST_F(Prompt, AnswersDefaultsAndAbort) {
    // Return and line feed both end an answer, and an empty one takes the default or complains. In
    // the line with two ^B, point moves back over b and a, so X lands in front: "Xab". The abort
    // key wins over both the typed text and the default.
    const AnswerCase cases[] = {
        {"abc\r", nullptr, "abc"},
        {"abc\n", nullptr, "abc"},
        {"\r", "dflt", "dflt"},
        {"\r", nullptr, "![No default]"},
        {"x\x12y\r", "ZZ", "xZZy"},     // ^R inserts the default at point
        {"\x12\r", "ZZ", "ZZ"},
        {"ab\x07", "ZZ", "![Aborted]"},  // the abort key
        {"ab\x02\x02X\r", nullptr, "Xab"},  // editing with ordinary commands
        {"abc\x7f\r", nullptr, "ab"},
    };
    for (const AnswerCase& c : cases) {
        EXPECT_EQ(answer(c.keys, c.default_answer), c.expected) << c.keys;
        expect_restored();
    }
}

TEST_F(Prompt, CtrlRWithoutDefaultRingsTheBell) {
    // The string is split because the compiler would otherwise read the b as one more digit of the
    // hex escape.
    test::console().type("a\x12" "b\r");
    const char* result = ask_with_callback("\r", nullptr, nullptr, ": q ");
    EXPECT_STREQ(result, "ab");
    EXPECT_EQ(bell_pending, 1);
}

TEST_F(Prompt, EmptyAnswerOfACallbackQuestionIsNull) {
    test::console().type("\r");
    // Unlike ask, this call does not put in the default for an empty answer, even when one is
    // given: the caller gets null and must handle it.
    EXPECT_EQ(ask_with_callback("\r", nullptr, "d", ": q "), nullptr);
}

TEST_F(Prompt, APromptInsideAPromptIsRefusedAndTheOuterGoesOn) {
    // a is typed, q opens the inner question, which is refused, and b still reaches the outer
    // answer.
    EXPECT_EQ(answer("aqb\r"), "ab");
    EXPECT_EQ(inner_prompt_code, unwind_complaint);
    EXPECT_EQ(bell_pending, 1);
    expect_restored();
}

TEST_F(Prompt, TheAskingCommandKeepsItsArgumentAndState) {
    // Seven differs from the 3 typed inside the prompt, and the two command states differ from
    // each other, so a value that leaked out or was swapped would show.
    set_arg_value(7);
    this_command = command_kill;
    last_command = command_yank;
    const Record* asking = &switch_entry;
    current_command = asking;
    // C-U 3 x inserts three x; the argument typed inside does not leak out.
    EXPECT_EQ(answer("\x15" "3x\r"), "xxx");
    EXPECT_EQ(arg_value(), 7);
    EXPECT_EQ(arg_kind(), 1);
    EXPECT_EQ(this_command, command_kill);
    EXPECT_EQ(last_command, command_yank);
    EXPECT_EQ(current_command, asking);
    expect_restored();
}

TEST_F(Prompt, AnErrorOfAKeyRingsTheBellAndThePromptGoesOn) {
    // The bell is the only trace of the error: what was typed before and after the key is kept.
    EXPECT_EQ(answer("a!b\r"), "ab");
    EXPECT_EQ(bell_pending, 1);
    expect_restored();
}

TEST_F(Prompt, WhileAnInitFileIsReadAnErrorEndsThePromptWithItsMessage) {
    init_file_depth = 1;
    // The keys now come from this string and not from the console. The error at ! ends the prompt,
    // so b is never added.
    input_string = "a!b";
    EXPECT_EQ(answer(""), "![probe failed]");
    expect_restored();
}

TEST_F(Prompt, AtTheEndOfAnInitFileLineTheAnswerEnds) {
    init_file_depth = 1;
    // There is no return in the string: running out of characters ends the answer just as a return
    // would.
    input_string = "abc";
    EXPECT_EQ(answer(""), "abc");
    expect_restored();
}

TEST_F(Prompt, ACommandThatSwitchesBuffersDoesNotTakeThePromptWithIt) {
    switch_target = new_buffer();
    set_buffer_name(switch_target, "other");
    // The b is typed after the switch and must still land in the answer, not in the other buffer.
    EXPECT_EQ(answer("a&b\r"), "ab");
    expect_restored();
}

TEST_F(Prompt, TheWindowItStartedInIsPutBack) {
    Window* asking_window = current_window;
    struct Case {
        const char* keys;  // typed in the prompt
        bool window_kept;  // false: the keys deleted it
    };
    const Case cases[] = {
        {"a\x18" "2b\r", true},   // split: the new window becomes current
        {"a\x18" "2\x18o\r", true},
        {"\x18" "2\x18" "1\r", false},
    };
    for (const Case& c : cases) {
        test::console().type(c.keys);
        test::unwind_code([] { ask("d", ": q "); });
        EXPECT_EQ(test::console().pending(), 0u) << c.keys;
        if (c.window_kept) {
            EXPECT_EQ(current_window, asking_window) << c.keys;
        }
        EXPECT_EQ(current_window->buffer, asker) << c.keys;
        expect_restored();
        cmd_delete_other_windows();
    }
}

TEST_F(Prompt, AFullStoreNeitherKeepsThePromptNorLosesTheWorkingLine) {
    std::strcpy(line_buffer, "edited");
    current_buffer->char_index = 6;
    line_buffer_changed = 1;
    Line* point_line = current_buffer->line;
    next_tmp_offset = static_cast<std::uint32_t>(tmp_file_max_blocks) * cache_block_size;
    // While the edit is held aside the asking buffer is its stored line, with
    // its point within it, for whatever goes to the buffer during the prompt.
    static Buffer* asking;
    asking = current_buffer;
    struct Checker {
        static void run() {
            EXPECT_STORE_SOUND();
            EXPECT_EQ(asking->char_index, 0);
        }
    };
    static const CommandEntry checker{{record_command, "checker"}, Checker::run};
    test::BoundKey bound(test::probe_key, &checker);
    // Neither the asking buffer's edit nor the answer can be stored.
    EXPECT_EQ(answer("ab" + test::probe_key_text + "c\r"), "abc");
    expect_restored();
    EXPECT_EQ(current_buffer->line, point_line);
    EXPECT_STREQ(line_buffer, "edited");
    EXPECT_EQ(line_buffer_changed, 1);
    EXPECT_EQ(current_buffer->char_index, 6);
    // Aborted as well.
    EXPECT_EQ(answer("abc\x07"), "![Aborted]");
    expect_restored();
    EXPECT_STREQ(line_buffer, "edited");
    EXPECT_EQ(line_buffer_changed, 1);
    // A history line the store cannot take is dropped on the way back.
    line_buffer_changed = 0;
    test::unwind_code([] { add_minibuf_history("a.c", 1); });
    EXPECT_EQ(current_buffer, asker);
}

TEST_F(Prompt, DirectoryScanAttributesAreRestored) {
    // Checked for an answered question and for an aborted one, since each leaves the prompt by a
    // different way.
    EXPECT_EQ(answer("~\r", "d"), "d");
    expect_restored();
    EXPECT_EQ(answer("~\x07"), "![Aborted]");
    expect_restored();
}

TEST_F(Prompt, APercentInThePromptIsShownAsItIs) {
    test::console().type("x\r");
    // The percent signs come in as an argument. They would be misread if the finished prompt were
    // used as a format a second time.
    ask(nullptr, "%s", "50% of %d ");
    EXPECT_EQ(test::message_text(), "50% of %d x");
}

// Making *minibuf* for the history runs its auto-execute entries, which may
// kill the buffer the history comes back to: it comes back to the window's
// buffer, never stays in *minibuf*.
TEST_F(Prompt, HistoryWhoseBufferIsKilledComesBackToTheWindowsBuffer) {
    if (minibuf_buffer) kill_buffer(minibuf_buffer);
    test::make_buffer("doomed", {"text"});
    test::ProbeTargets targets({"doomed"});
    test::AutoExecuteFor entry(&test::kill_probe);
    EXPECT_EQ(test::unwind_code([] { add_minibuf_history("a.c", 1); }), 0) << test::message_text();
    EXPECT_EQ(find_buffer_by_name("doomed"), nullptr);
    EXPECT_EQ(current_buffer, asker);
    EXPECT_EQ(current_window->buffer, asker);
    EXPECT_STORE_SOUND();
}

struct HistoryCase {
    const char* keys;
    const char* expected;
};

TEST_F(Prompt, CtrlNAndCtrlPWalkTheHistory) {
    // History lines a (line 2) and b (line 3); the walk starts from b.
    const HistoryCase cases[] = {
        {"\x10\r", "a"},
        {"\x10\x10\r", "a"},
        {"\x0e\r", "b"},
        {"\x10\x0e\r", "b"},
        {"\x10x\r", "ax"},
    };
    for (const HistoryCase& c : cases) {
        // Each case needs the two lines at the same place, and the answers of the case before
        // would otherwise stand among them.
        if (minibuf_buffer) kill_buffer(minibuf_buffer);
        EXPECT_EQ(minibuf_buffer, nullptr);
        EXPECT_EQ(minibuf_history_line, nullptr);
        add_minibuf_history("a", 0);
        add_minibuf_history("b", 1);
        // Adding to the history works on another buffer but must not leave it current.
        EXPECT_EQ(current_buffer, asker);
        EXPECT_EQ(answer(c.keys), c.expected) << c.keys;
    }
}

TEST_F(Prompt, ANumericArgumentWalksThatManyLines) {
    // The walk starts from d, so two steps back pass c and end on b.
    for (const char* text : {"a", "b", "c", "d"}) add_minibuf_history(text, 1);
    EXPECT_EQ(answer("\x15" "2\x10\r"), "b");
}

TEST_F(Prompt, MovingOntoAHistoryLineMakesItTheAnswer) {
    add_minibuf_history("old", 1);
    // ESC > goes to the end of *minibuf*: its last line is the answer.
    EXPECT_EQ(answer("new\x1b>\r"), "old");
}

TEST_F(Prompt, AHistoryLineThatIsGoneIsNotWalked) {
    // Had the prompt kept a pointer to one of these lines, ^P would follow it to a line that was
    // freed. Instead the key does nothing and x alone is the answer.
    add_minibuf_history("a", 1);
    add_minibuf_history("b", 1);
    // The key empties *minibuf* under the prompt: its lines are gone.
    EXPECT_EQ(answer("|\x10x\r"), "x");
    expect_restored();
}

TEST_F(Prompt, KillingMinibufForgetsItAndANewOneIsMade) {
    EXPECT_EQ(answer("one\r"), "one");
    ASSERT_NE(minibuf_buffer, nullptr);
    kill_buffer(minibuf_buffer);
    // Both pointers must be cleared along with the buffer, because the next prompt uses them to
    // decide whether a new one has to be made.
    EXPECT_EQ(minibuf_buffer, nullptr);
    EXPECT_EQ(minibuf_history_line, nullptr);
    // A buffer made now may take the old record's place; it is not *minibuf*.
    Buffer* user = find_or_create_buffer(nullptr, "user");
    EXPECT_EQ(answer("two\r"), "two");
    EXPECT_NE(minibuf_buffer, user);
    EXPECT_STREQ(minibuf_buffer->name, "*minibuf*");
    EXPECT_EQ(minibuf_buffer->type, buffer_scratch);
    // The second answer was typed elsewhere, so this buffer keeps its single empty line.
    EXPECT_EQ(test::buffer_texts(user), std::vector<std::string>{""});
    EXPECT_STORE_SOUND();
}

struct ExpandCase {
    const char* typed;
    const char* expected;
};

TEST_F(Prompt, EnvironmentReferencesAreExpandedAtTheTerminator) {
    setenv("WENXHOMEDIR", "c:/u", 1);
    unsetenv("WENXNOSUCH");
    expand_environment_variables = 1;
    // A name ends at a character that cannot belong to it, such as '/' or the next '$', so two
    // references can follow each other directly. An unset name stays as typed with its '$', and a
    // '$' without a name is plain text.
    const ExpandCase cases[] = {
        {"$WENXHOMEDIR/x", "c:/u/x"},
        {"$WENXNOSUCH/x", "$WENXNOSUCH/x"},
        {"$WENXNOSUCH$WENXHOMEDIR", "$WENXNOSUCHc:/u"},
        {"a$WENXHOMEDIR$WENXHOMEDIR", "ac:/uc:/u"},
        {"$", "$"},
        {"$/x", "$/x"},
    };
    for (const ExpandCase& c : cases) EXPECT_EQ(answer(std::string(c.typed) + "\r"), c.expected) << c.typed;
    // Off, nothing is expanded.
    expand_environment_variables = 0;
    EXPECT_EQ(answer("$WENXHOMEDIR\r"), "$WENXHOMEDIR");
    unsetenv("WENXHOMEDIR");
}

TEST_F(Prompt, ANameTooLongForTheNameBufferIsLeftAsItIs) {
    expand_environment_variables = 1;
    // A name of 200 letters is not cut and looked up in part: the whole text comes back as typed.
    std::string typed = "$" + std::string(200, 'A');
    EXPECT_EQ(answer(typed + "\r"), typed);
}

struct YesNoCase {
    const char* keys;
    int expected;  // -1: complaint "[Aborted]"
};

TEST_F(Prompt, YesNoQuestions) {
    // One key answers without a return, in either case. In "xy" the x is no answer, so the
    // question goes on to the y.
    const YesNoCase cases[] = {
        {"y", 1}, {"Y", 1}, {"n", 0}, {"N", 0}, {"xy", 1}, {"\x07", -1},
    };
    for (const YesNoCase& c : cases) {
        test::console().type(c.keys);
        // Not a value the question can return, so a result that was never set fails the
        // comparison.
        int result = -2;
        int code = test::unwind_code([&] { result = ask_yes_no("Kill %s? ", "Main"); });
        if (c.expected < 0) {
            EXPECT_EQ(code, unwind_complaint) << c.keys;
            EXPECT_EQ(test::message_text(), "[Aborted]");
        } else {
            EXPECT_EQ(result, c.expected) << c.keys;
        }
        EXPECT_EQ(prompt_column, 0);
    }
}

TEST_F(Prompt, AnyOtherKeyAsksForYOrN) {
    test::console().type("x");
    // The answer comes after a pause, during which the prompt has dealt with the wrong key. In the
    // end the message line holds the bare question again.
    test::console().type_after(5000, 'n');
    EXPECT_EQ(ask_yes_no("Sure? "), 0);
    EXPECT_EQ(test::message_text(), "Sure? ");
}

TEST_F(Prompt, YesNoFromAnInitFileLineTakesItsEndAsNo) {
    init_file_depth = 1;
    input_string = "";
    EXPECT_EQ(ask_yes_no("Sure? "), 0);
    // x is no answer, and the line then ends, which counts as No. The question does not turn to
    // the console for another key.
    input_string = "x";
    EXPECT_EQ(ask_yes_no("Sure? "), 0);
    input_string = "y";
    EXPECT_EQ(ask_yes_no("Sure? "), 1);
}

}  // namespace
}  // namespace wenx
