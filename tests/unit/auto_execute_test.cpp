// Auto-execute: entries added from init-file lines, run when a buffer's file
// name comes to match, in the order added, with minor modes turned on rather
// than toggled, and the table's limit.
#include "command/auto_execute.h"

#include <gtest/gtest.h>

#include <string>

#include "command/command_name.h"
#include "command/command_table.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "display/message.h"
#include "edit/char_class.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/util.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/store_check.h"

namespace wenx {
namespace {

void clear_auto_executes() {
    for (int i = 0; i < auto_execute_count; ++i) {
        checked_free(auto_execute_table[i].pattern);
        auto_execute_table[i] = AutoExecuteEntry{};
    }
    auto_execute_count = 0;
}

// Gives the current buffer a file name; the unwind code (0 when none).
int name_file(const char* name) {
    std::string copy = name ? name : "";
    char* text = name ? copy.data() : nullptr;
    return test::unwind_code([text] { set_buffer_file_name(current_buffer, text); });
}

class AutoExecute : public ::testing::Test {
  protected:
    void SetUp() override {
        test::start_editor();
        clear_auto_executes();
        b = current_buffer;
        b->major_mode = mode_text;
    }
    void TearDown() override {
        clear_auto_executes();
        cancel_macros();
        while (kbd_macro.next) delete_macro_record(kbd_macro.next);
        init_file_depth = 0;
        input_string = nullptr;
        test::console().reset();
        test::reset_store();
    }
    Buffer* b = nullptr;
};

TEST_F(AutoExecute, AnEntryRunsWhenTheNameComesToMatch) {
    ASSERT_EQ(test::run_init_line("auto-execute-command c-mode .*\\.c$"), 0);
    ASSERT_EQ(auto_execute_count, 1);
    EXPECT_STREQ(auto_execute_table[0].pattern, ".*\\.c$");
    ASSERT_EQ(name_file("foo.c"), 0);
    EXPECT_EQ(b->major_mode, mode_c);
    // From foo.c to bar.c the old name matched already.
    b->major_mode = mode_text;
    ASSERT_EQ(name_file("bar.c"), 0);
    EXPECT_EQ(b->major_mode, mode_text);
    ASSERT_EQ(name_file("bar.h"), 0);
    EXPECT_EQ(b->major_mode, mode_text);
    ASSERT_EQ(name_file("baz.c"), 0);
    EXPECT_EQ(b->major_mode, mode_c);
    // No name at all: a pattern matches nothing.
    b->major_mode = mode_text;
    run_auto_executes(nullptr, nullptr);
    EXPECT_EQ(b->major_mode, mode_text);
}

TEST_F(AutoExecute, EntriesAreAddedOnceForAPatternAndAlwaysWithoutOne) {
    ASSERT_EQ(test::run_init_line("auto-execute-command c-mode .*\\.c$"), 0);
    ASSERT_EQ(test::run_init_line("auto-execute-command c-mode .*\\.c$"), 0);
    EXPECT_EQ(auto_execute_count, 1);
    ASSERT_EQ(test::run_init_line("auto-execute-command c-mode .*\\.h$"), 0);
    ASSERT_EQ(test::run_init_line("auto-execute-command lisp-mode .*\\.c$"), 0);
    EXPECT_EQ(auto_execute_count, 3);
    // Empty patterns are not compared.
    ASSERT_EQ(test::run_init_line("auto-execute-command text-mode"), 0);
    ASSERT_EQ(test::run_init_line("auto-execute-command text-mode "), 0);
    EXPECT_EQ(auto_execute_count, 5);
    EXPECT_EQ(auto_execute_table[3].pattern, nullptr);
    EXPECT_EQ(auto_execute_table[4].pattern, nullptr);
}

TEST_F(AutoExecute, ABufferMadeWhileAnEntryUnwindsStillGetsItsName) {
    // An entry for every name that leaves the editor: a new buffer runs it
    // before it is named.
    ASSERT_EQ(test::run_init_line("auto-execute-command exit-wenx"), 0);
    EXPECT_EQ(test::unwind_code([] { find_or_create_buffer(nullptr, "made"); }), unwind_leave);
    Buffer* made = find_buffer_by_name("made");
    ASSERT_NE(made, nullptr);
    int code =
        test::unwind_code([made] { EXPECT_EQ(find_or_create_buffer(nullptr, "made"), made); });
    EXPECT_EQ(code, 0) << "found, not made again";

    // The leave question's prompt buffer is made once: the entry leaves, the
    // question is asked again and answered.
    b->type = buffer_file;
    b->modified = 1;
    test::run_editor("\x18\x03n\r\x18\x03y\r");
    EXPECT_EQ(test::console().pending(), 0u);
    int prompt_buffers = 0;
    for (const Buffer* x = buffer_list; x; x = x->next)
        prompt_buffers += std::string(x->name) == "*minibuf*" ? 1 : 0;
    EXPECT_EQ(prompt_buffers, 1);
}

TEST_F(AutoExecute, EntriesRunInTheOrderAdded) {
    ASSERT_EQ(test::run_init_line("auto-execute-command lisp-mode"), 0);
    ASSERT_EQ(test::run_init_line("auto-execute-command c-mode"), 0);
    ASSERT_EQ(name_file("a"), 0);
    EXPECT_EQ(b->major_mode, mode_c);
    clear_auto_executes();
    ASSERT_EQ(test::run_init_line("auto-execute-command c-mode"), 0);
    ASSERT_EQ(test::run_init_line("auto-execute-command lisp-mode"), 0);
    ASSERT_EQ(name_file("b"), 0);
    EXPECT_EQ(b->major_mode, mode_lisp);
    // Also when the name goes.
    b->major_mode = mode_text;
    ASSERT_EQ(name_file(nullptr), 0);
    EXPECT_EQ(b->major_mode, mode_lisp);
}

TEST_F(AutoExecute, AMinorModeIsTurnedOnNotToggled) {
    ASSERT_EQ(test::run_init_line("auto-execute-command auto-fill-mode"), 0);
    b->minor_modes = minor_auto_fill;
    ASSERT_EQ(name_file("x.txt"), 0);
    EXPECT_EQ(b->minor_modes, minor_auto_fill);
    b->minor_modes = 0;
    ASSERT_EQ(name_file("y.txt"), 0);
    EXPECT_EQ(b->minor_modes, minor_auto_fill);
    EXPECT_EQ(arg_kind(), 1);
    EXPECT_EQ(arg_value(), 1);
}

TEST_F(AutoExecute, AMacroEntryPushesTheMacro) {
    ASSERT_EQ(test::run_init_line("define-macro m x"), 0);
    ASSERT_EQ(test::run_init_line("auto-execute-macro m .*\\.txt$"), 0);
    ASSERT_EQ(name_file("x.txt"), 0);
    ASSERT_NE(macro_stack, nullptr);
    EXPECT_EQ(macro_stack->macro, find_macro("m"));
    EXPECT_EQ(macro_stack->count, 1);
    EXPECT_EQ(macro_next_key(), 'x');
    EXPECT_EQ(macro_next_key(), -1);
}

TEST_F(AutoExecute, TheTableHoldsTwenty) {
    for (int i = 0; i < auto_execute_limit; ++i)
        ASSERT_EQ(test::run_init_line("auto-execute-command c-mode x" + std::to_string(i)), 0);
    EXPECT_EQ(test::run_init_line("auto-execute-command c-mode y"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Too many auto-executes, max 20.");
    EXPECT_EQ(auto_execute_count, auto_execute_limit);
}

TEST_F(AutoExecute, AFailureEndsTheWalk) {
    ASSERT_EQ(test::run_init_line("auto-execute-command c-mode \\(x"), 0);
    ASSERT_EQ(test::run_init_line("auto-execute-command lisp-mode"), 0);
    EXPECT_NE(name_file("x.c"), 0);
    EXPECT_EQ(b->major_mode, mode_text) << "the entry after the failure did not run";
    // Nothing is chosen: nothing is added.
    EXPECT_EQ(test::run_init_line("auto-execute-command"), 0);
    EXPECT_EQ(auto_execute_count, 2);
}

}  // namespace
}  // namespace wenx
