// Auto-execute: entries added from init-file lines, run when a buffer's file
// name comes to match, in the order added, with minor modes turned on rather
// than toggled, and the table's limit.
#include "command/auto_execute.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command/command_name.h"
#include "command/command_table.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/window.h"
#include "edit/char_class.h"
#include "files/buffer_files.h"
#include "search/regex_compile.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/text.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

// Resetting a slot after freeing its pattern keeps a second call, as in TearDown, from meeting a
// stale pointer. Only the slots below the count are visited, so the count must be cleared last.
void clear_auto_executes() {
    for (int i = 0; i < auto_execute_count; ++i) {
        checked_free(auto_execute_table[i].pattern);
        auto_execute_table[i] = AutoExecuteEntry{};
    }
    auto_execute_count = 0;
}

// Gives the current buffer a file name; the unwind code (0 when none).
int name_file(const char* name) {
    // The setter is handed a writable pointer, so the name goes into a local string first. A null
    // name is passed on as null, which takes the name away rather than setting an empty one.
    std::string copy = name ? name : "";
    char* text = name ? copy.data() : nullptr;
    return test::unwind_code([text] { set_buffer_file_name(current_buffer, text); });
}

class AutoExecute : public ::testing::Test {
  protected:
    // The table is emptied after the editor has started, so a test counts from 0 whatever the
    // start left there. Text mode is the neutral mode: a test that then finds C or Lisp mode knows
    // that an entry ran.
    void SetUp() override {
        test::start_editor();
        clear_auto_executes();
        b = current_buffer;
        b->major_mode = mode_text;
    }
    void TearDown() override {
        clear_auto_executes();
        // A pushed macro is referred to by pointer (macro_stack->macro), so the running macros are
        // cancelled before the loop below deletes the records.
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
    // C++ halves the doubled backslash: the init line holds .*\.c$, a name that ends in a real dot
    // and c.
    ASSERT_EQ(test::run_init_line("auto-execute-command c-mode .*\\.c$"), 0);
    ASSERT_EQ(auto_execute_count, 1);
    EXPECT_STREQ(auto_execute_table[0].pattern, ".*\\.c$");
    ASSERT_EQ(name_file("foo.c"), 0);
    EXPECT_EQ(b->major_mode, mode_c);
    // From foo.c to bar.c the old name matched already.
    b->major_mode = mode_text;
    ASSERT_EQ(name_file("bar.c"), 0);
    EXPECT_EQ(b->major_mode, mode_text);
    // The new name does not match, so the mode stays. It also makes the old name a non-matching
    // one, which is why baz.c below counts as coming to match again.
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
    // The same command with the same pattern is already there, so the count stays 1. A new pattern
    // or a new command makes another entry, giving 2 and then 3.
    ASSERT_EQ(test::run_init_line("auto-execute-command c-mode .*\\.c$"), 0);
    EXPECT_EQ(auto_execute_count, 1);
    ASSERT_EQ(test::run_init_line("auto-execute-command c-mode .*\\.h$"), 0);
    ASSERT_EQ(test::run_init_line("auto-execute-command lisp-mode .*\\.c$"), 0);
    EXPECT_EQ(auto_execute_count, 3);
    // Empty patterns are not compared.
    ASSERT_EQ(test::run_init_line("auto-execute-command text-mode"), 0);
    // A trailing blank counts as no pattern, just like the line before it. Both are added, in
    // slots 3 and 4, with a null pattern.
    ASSERT_EQ(test::run_init_line("auto-execute-command text-mode "), 0);
    EXPECT_EQ(auto_execute_count, 5);
    EXPECT_EQ(auto_execute_table[3].pattern, nullptr);
    EXPECT_EQ(auto_execute_table[4].pattern, nullptr);
}

TEST_F(AutoExecute, ABufferMadeWhileAnEntryUnwindsStillGetsItsName) {
    // An entry for every name that leaves the editor: a new buffer runs it
    // before it is named.
    ASSERT_EQ(test::run_init_line("auto-execute-command exit-wenx"), 0);
    // Naming the new buffer runs the entry, so the creation itself unwinds with the leave code.
    // The buffer must be in the list by then, under its name, or the next request would make a
    // second one.
    EXPECT_EQ(test::unwind_code([] { find_or_create_buffer(nullptr, "made"); }), unwind_leave);
    Buffer* made = find_buffer_by_name("made");
    ASSERT_NE(made, nullptr);
    int code =
        test::unwind_code([made] { EXPECT_EQ(find_or_create_buffer(nullptr, "made"), made); });
    EXPECT_EQ(code, 0) << "found, not made again";

    // The leave question's prompt buffer is made once: the entry leaves, the
    // question is asked again and answered.
    b->type = buffer_file;
    // A modified file buffer is what makes leaving ask a question. The keys are C-X C-C answered
    // n, then C-X C-C answered y; nothing may be left pending.
    b->modified = 1;
    test::run_editor("\x18\x03n\r\x18\x03y\r");
    EXPECT_EQ(test::console().pending(), 0u);
    // The whole list is counted by name, because a lookup by name would return one buffer and hide
    // a duplicate.
    int prompt_buffers = 0;
    for (const Buffer* x = buffer_list; x; x = x->next)
        prompt_buffers += std::string(x->name) == "*minibuf*" ? 1 : 0;
    EXPECT_EQ(prompt_buffers, 1);
}

TEST_F(AutoExecute, EntriesRunInTheOrderAdded) {
    // Neither entry has a pattern, so both run for one naming and the later one overwrites the
    // mode of the earlier. The final mode therefore tells the order: Lisp then C ends in C, and
    // the swapped table ends in Lisp.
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
    // The bit is set beforehand, so a toggle would clear it. Starting from 0 afterwards shows that
    // the same entry also turns the mode on.
    b->minor_modes = minor_auto_fill;
    ASSERT_EQ(name_file("x.txt"), 0);
    EXPECT_EQ(b->minor_modes, minor_auto_fill);
    b->minor_modes = 0;
    ASSERT_EQ(name_file("y.txt"), 0);
    EXPECT_EQ(b->minor_modes, minor_auto_fill);
    // The entry leaves a numeric argument of 1 behind, the explicit argument that goes with
    // turning a mode on.
    EXPECT_EQ(arg_kind(), 1);
    EXPECT_EQ(arg_value(), 1);
}

TEST_F(AutoExecute, AMacroEntryPushesTheMacro) {
    ASSERT_EQ(test::run_init_line("define-macro m x"), 0);
    ASSERT_EQ(test::run_init_line("auto-execute-macro m .*\\.txt$"), 0);
    ASSERT_EQ(name_file("x.txt"), 0);
    // Naming the buffer only pushes the macro; its keys have not been read yet. The test takes
    // them itself: x, the whole body, and then -1 for the end.
    ASSERT_NE(macro_stack, nullptr);
    EXPECT_EQ(macro_stack->macro, find_macro("m"));
    EXPECT_EQ(macro_stack->count, 1);
    EXPECT_EQ(macro_next_key(), 'x');
    EXPECT_EQ(macro_next_key(), -1);
}

TEST_F(AutoExecute, TheTableHoldsTwenty) {
    // The patterns x0 to x19 all differ, since a repeated one would be dropped as a duplicate and
    // the table would not fill.
    for (int i = 0; i < auto_execute_limit; ++i)
        ASSERT_EQ(test::run_init_line("auto-execute-command c-mode x" + std::to_string(i)), 0);
    // The twenty-first entry is refused with a complaint, and the count stays at the limit.
    EXPECT_EQ(test::run_init_line("auto-execute-command c-mode y"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Too many auto-executes, max 20.");
    EXPECT_EQ(auto_execute_count, auto_execute_limit);
}

TEST_F(AutoExecute, AFailureEndsTheWalk) {
    // No macro is being defined, so end-kbd-macro is sure to fail. The second entry has no pattern
    // and would set Lisp mode if the walk went on.
    ASSERT_EQ(test::run_init_line("auto-execute-command end-kbd-macro .*\\.c$"), 0);
    ASSERT_EQ(test::run_init_line("auto-execute-command lisp-mode"), 0);
    EXPECT_EQ(name_file("x.c"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[end-kbd-macro: not currently defining macro!]");
    EXPECT_EQ(b->major_mode, mode_text) << "the entry after the failure did not run";
    // Nothing is chosen: nothing is added.
    EXPECT_EQ(test::run_init_line("auto-execute-command"), 0);
    EXPECT_EQ(auto_execute_count, 2);
}

TEST_F(AutoExecute, APatternIsCompiledWhenAddedAndNeverIntoTheSearchPattern) {
    // The search commands' pattern, as a search left it.
    compile_pattern("abc", 1, compiled_pattern, alternatives_table);
    // Both arrays are copied by value, as a pointer to the globals would follow any change and the
    // comparison would always hold.
    const std::vector<unsigned char> code(compiled_pattern, compiled_pattern + pattern_code_size);
    const std::vector<const unsigned char*> alternatives(
        alternatives_table, alternatives_table + alternatives_table_size);
    auto search_pattern_kept = [&] {
        return std::vector<unsigned char>(compiled_pattern, compiled_pattern + pattern_code_size) ==
                   code &&
               std::vector<const unsigned char*>(alternatives_table,
                                                 alternatives_table + alternatives_table_size) ==
                   alternatives;
    };
    // Each of these is refused by the compiler, for instance [a-z for its missing bracket. Adding
    // an entry must report the same complaint, so the expected text is taken from compiling the
    // pattern directly.
    for (const char* bad : {".*\\.\\(", "[a-z", "x\\{", "\\)"}) {
        // The compiler's own complaint.
        EXPECT_EQ(test::unwind_code([&] { const OwnPattern p(bad); }), unwind_complaint) << bad;
        const std::string complaint = test::message_text();
        // Without clearing the message, the text left by the direct compile would satisfy the
        // comparison below even if the init line said nothing.
        message_buffer[0] = '\0';
        EXPECT_EQ(test::run_init_line(std::string("auto-execute-command lisp-mode ") + bad),
                  unwind_complaint)
            << bad;
        EXPECT_EQ(test::message_text(), complaint) << bad;
        EXPECT_EQ(auto_execute_count, 0) << bad << " is not stored";
        EXPECT_TRUE(search_pattern_kept()) << bad;
    }
    ASSERT_EQ(test::run_init_line("auto-execute-command c-mode .*\\.c$"), 0);
    ASSERT_EQ(name_file("foo.c"), 0);
    EXPECT_EQ(b->major_mode, mode_c);
    // Matching a name, like adding the entry, leaves the search pattern untouched.
    EXPECT_TRUE(search_pattern_kept());

    // Folding is that of each use.
    b->major_mode = mode_text;
    // The name is taken away first, so that FOO.C comes to match from a state that did not. The
    // entry was added before folding was switched on here, yet it matches .*\.c$ because the
    // setting is looked at when the pattern is used.
    ASSERT_EQ(name_file(nullptr), 0);
    case_ignore_search = 1;
    ASSERT_EQ(name_file("FOO.C"), 0);
    // The setting is global, so it is put back before the check.
    case_ignore_search = 0;
    EXPECT_EQ(b->major_mode, mode_c);
}

// A failing entry while the editor visits or writes a file: the visit or
// write is done, then the failure is shown.
class AutoExecuteInTheEditor : public AutoExecute {
  protected:
    void SetUp() override {
        AutoExecute::SetUp();
        test::messages_seen.clear();
        // The probe bound to ~ records the message a command left, as later keys could replace it.
        main_keymap['~'] = &test::message_probe;
        // The tests type bare names such as a.txt, which resolve against the working directory.
        test::enter_directory(dir.path());
        dir.write("a.txt", "hello\n");
    }
    void TearDown() override {
        // The working directory is left before the fixture's members, the temporary directory
        // among them, are destroyed.
        test::enter_directory(saved.string());
        AutoExecute::TearDown();
    }
    // Taken when the fixture is constructed, before SetUp changes the directory.
    std::filesystem::path saved = std::filesystem::current_path();
    test::TempDir dir;
};

TEST_F(AutoExecuteInTheEditor, AFailingEntryLetsTheVisitOrWriteComplete) {
    const std::string leave = "\x18\x03";
    const std::string failure = "[end-kbd-macro: not currently defining macro!]";
    struct Case {
        const char* entry;
        const char* keys;  // the command; ~ shows the message it left
        const char* message;
    };
    // The literals are split before a.txt because a is a hexadecimal digit: written together,
    // \x06a would be read as one longer escape.
    const Case cases[] = {
        {"end-kbd-macro", "\x18\x06" "a.txt\r~", failure.c_str()},  // find-file
        {"end-kbd-macro .*a\\.txt$", "\x18\x16" "a.txt\r~", failure.c_str()},  // visit-file
        // An entry that asks, answered with C-G.
        {"set", "\x18\x06" "a.txt\r\x07~", "[Aborted]"},
    };
    for (const Case& c : cases) {
        clear_auto_executes();
        while (kbd_macro.next) delete_macro_record(kbd_macro.next);
        test::start_editor();
        // The binding is made again after each start of the editor, so the test does not rely on
        // it surviving the start.
        main_keymap['~'] = &test::message_probe;
        test::messages_seen.clear();
        ASSERT_EQ(test::run_init_line(std::string("auto-execute-command ") + c.entry), 0);
        test::run_editor(std::string(c.keys) + leave);
        // Exactly one ~ was typed, so one message must have been seen; more or fewer would mean
        // that keys went to a different prompt.
        ASSERT_EQ(test::messages_seen.size(), 1u) << c.entry;
        EXPECT_EQ(test::messages_seen[0], c.message) << c.entry;
        Buffer* visited = current_buffer;
        ASSERT_NE(visited->file_name, nullptr) << c.entry;
        EXPECT_EQ(base_name(visited->file_name), std::string("a.txt")) << c.entry;
        // The entry failed while the buffer was being named, yet the contents were read: hello,
        // and the empty line after its line feed.
        EXPECT_EQ(visited->not_read, 0) << c.entry;
        EXPECT_EQ(test::buffer_texts(visited), (std::vector<std::string>{"hello", ""})) << c.entry;
        EXPECT_EQ(current_window->buffer, visited) << c.entry;
        EXPECT_EQ(test::console().pending(), 0u) << c.entry;
    }
    // find-file names the buffer after its file.
    EXPECT_EQ(std::string(current_buffer->name), "a.txt");

    // write-file writes, under the new name.
    clear_auto_executes();
    test::start_editor();
    main_keymap['~'] = &test::message_probe;
    test::messages_seen.clear();
    ASSERT_EQ(test::run_init_line("auto-execute-command end-kbd-macro"), 0);
    // The text new is typed, then C-X C-W writes it to b.txt. The failure must not stop the write,
    // which stores the line with CR LF, or leave the buffer marked as modified.
    test::run_editor("new\x18\x17" "b.txt\r~" + leave);
    ASSERT_EQ(test::messages_seen.size(), 1u);
    EXPECT_EQ(test::messages_seen[0], failure);
    EXPECT_EQ(dir.read("b.txt"), "new\r\n");
    ASSERT_NE(current_buffer->file_name, nullptr);
    EXPECT_EQ(base_name(current_buffer->file_name), std::string("b.txt"));
    EXPECT_EQ(current_buffer->modified, 0);
    EXPECT_STORE_SOUND();
}

}  // namespace
}  // namespace wenx
