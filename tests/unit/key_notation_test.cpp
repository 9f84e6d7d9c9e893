// The key notation of init files, key sequences read at the keyboard, and the
// binding commands that store, follow and empty keymap slots.
#include "command/key_notation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/binding_commands.h"
#include "command/command_loop.h"
#include "command/command_name.h"
#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/prompt.h"
#include "display/message.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/errors.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/session_fixture.h"
#include "support/store_check.h"

namespace wenx {
namespace {

// Checks how keys are spelled, read and looked up. Init file lines go through read_key_spec and
// the binding commands directly, while keyboard cases script a whole editor session with the
// strings below. The results are read from the global keymaps, where a prefix key leads from
// main_keymap into prefix1_keymap (ESC) or prefix2_keymap (C-X). What a command displayed in
// mid-session is caught by binding '~' to a probe and typing it after the command. As the keymaps
// are shared by all the tests, the fixture puts the default bindings back afterwards.
const std::string cx = "\x18";
const std::string esc = "\x1b";
const std::string ret = "\r";
// C-X C-C, bound to exit-wenx by default; it ends a scripted session, so a test that changes
// bindings must leave this path working.
const std::string leave = "\x18\x03";

// Keymap slots hold record pointers, so a binding is checked by comparing a slot with this result.
const Record* command(const char* name) {
    return find_command_by_name(name);
}

class KeySequences : public test::SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        current_buffer->type = buffer_scratch;
        // The probe's list is global and would otherwise still hold messages from an earlier test.
        test::messages_seen.clear();
    }
    void TearDown() override {
        // Done while the session still exists, before the base class takes it down.
        install_default_bindings();
        SessionTest::TearDown();
    }
};

TEST_F(KeySequences, InitFileTextGivesKeys) {
    struct Case {
        std::string text;
        std::vector<int> keys;  // up to the -1 of the line's end
    };
    // A caret keeps the low five bits of the next character, so ^a and ^A both give 1; ^? is the
    // exception and gives 127. A backslash makes the next character plain, and an unescaped blank
    // is a key of its own.
    const Case cases[] = {
        {"^a^A^z", {1, 1, 26}},
        {"^@^[^\\^]^^^_^?", {0, 27, 28, 29, 30, 31, 127}},
        {"\\^\\\\\\ \\a", {'^', '\\', ' ', 'a'}},
        {"a b", {'a', ' ', 'b'}},
        {"", {}},
        {"\x7f\xe6", {127, 0xE6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string line = c.text + "\n";
        // A depth above 0 makes read_key_spec take its keys from input_string instead of the
        // keyboard; the old depth returns at the end of each round.
        SaveRestore<int> depth(init_file_depth, 1);
        // Only a pointer into the line is stored, so the string must live as long as the reads
        // below.
        input_string = line.c_str();
        std::vector<int> keys;
        for (int key; (key = read_key_spec()) >= 0;) keys.push_back(key);
        EXPECT_EQ(keys, c.keys);
        // Reading again at the end must give -1 again and not run past the newline.
        EXPECT_EQ(read_key_spec(), -1) << "the line is used up";
    }
}

TEST_F(KeySequences, BadNotationComplains) {
    struct Case {
        std::string text;
        // Null where the notation is valid.
        const char* complaint;
    };
    const Case cases[] = {
        {"^1", "[Unknown control character]"},
        {"^", "[Unknown control character]"},
        {"^ ", "[Unknown control character]"},
        {"\\", "[Premature end of line]"},
        {std::string("^\x84"), pc_build ? nullptr : "[Unknown control character]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string line = c.text + "\n";
        SaveRestore<int> depth(init_file_depth, 1);
        input_string = line.c_str();
        // Neither a key nor the -1 of the line's end, so a key that was never assigned shows up.
        int key = -2;
        int code = test::unwind_code([&key] { key = read_key_spec(); });
        if (c.complaint) {
            EXPECT_EQ(code, unwind_complaint);
            EXPECT_EQ(test::message_text(), c.complaint);
        } else {
            // In wenx-pc a code-page-437 letter has a control form.
            EXPECT_EQ(code, 0);
            // 0x84 & 0x1F is 4, the same rule as for ASCII letters.
            EXPECT_EQ(key, 0x84 & 0x1F);
        }
    }
}

TEST_F(KeySequences, AtTheKeyboardTheKeysAreNamedAsTheyAreTyped) {
    // Stands in for a command's prompt; each key read adds its name and a blank to it.
    set_message(": x ");
    test::console().type("\x18\x07");
    EXPECT_EQ(read_key_spec(), 0x18);
    EXPECT_EQ(read_key_spec(), 7);  // the abort key is a key like any other
    EXPECT_EQ(test::message_text(), ": x C-X C-G ");
    EXPECT_EQ(prompt_column, 0);
}

TEST_F(KeySequences, BindToKeyFromAnInitFile) {
    ASSERT_EQ(test::run_init_line("bind-to-key forward-word ^F"), 0);
    EXPECT_EQ(main_keymap[6], command("forward-word"));
    // The first key selects the keymap and the last one the slot: ^X leads to prefix2_keymap, ^C
    // is slot 3.
    ASSERT_EQ(test::run_init_line("bind-to-key exit-wenx ^X^C"), 0);
    EXPECT_EQ(prefix2_keymap[3], command("exit-wenx"));
    EXPECT_EQ(main_keymap[0x18], command("prefix-2")) << "a prefix key stays a prefix key";
    ASSERT_EQ(test::run_init_line("bind-to-key backward-word \\^"), 0);
    EXPECT_EQ(main_keymap['^'], command("backward-word"));
    // The blank after the name ends the name; a second one is the key.
    ASSERT_EQ(test::run_init_line("bind-to-key set-mark  "), 0);
    EXPECT_EQ(main_keymap[' '], command("set-mark"));
    // A code above 127 binds the slot of its low 7 bits in wenx-fw and
    // wenx-dos, its own slot in wenx-pc.
    ASSERT_EQ(test::run_init_line("bind-to-key date \\\xe6"), 0);
    EXPECT_EQ(main_keymap[char_table_index(0xE6)], command("date"));
    if constexpr (!pc_build) {
        // 0xE6 without its top bit is 0x66, so the binding lands on the plain letter f.
        EXPECT_EQ(main_keymap[0x66], command("date"));
    }
}

TEST_F(KeySequences, BindingFailuresLeaveTheKeymapsAlone) {
    struct Case {
        const char* line;
        const char* complaint;
    };
    const Case cases[] = {
        {"bind-to-key forward-word", "[Empty key sequence]"},
        {"bind-to-key forward-word ^X", "[Premature end of key sequence]"},
        {"bind-to-key forward-word ^X^1", "[Unknown control character]"},
        {"bind-to-key forward-word \\", "[Premature end of line]"},
        {"bind-to-key no-such-command ^F", "[\"no-such-command\" unknown]"},
        {"bind-macro-to-key nothing ^F", "[\"nothing\" unknown]"},
    };
    // Full copies, taken once before the loop. The ^X^1 case fails only at its second key, so the
    // whole sequence has to be read before a slot is written.
    Keymap main_before = main_keymap, prefix2_before = prefix2_keymap;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(test::run_init_line(c.line), unwind_complaint);
        EXPECT_EQ(test::message_text(), c.complaint);
        EXPECT_TRUE(main_keymap == main_before);
        EXPECT_TRUE(prefix2_keymap == prefix2_before);
    }
}

TEST_F(KeySequences, BindAMacroToAKey) {
    ASSERT_EQ(test::run_init_line("define-macro hi hello"), 0);
    // Macros and commands share the keymaps: the slot holds the macro's record, and typing C-X h
    // then inserts its text.
    ASSERT_EQ(test::run_init_line("bind-macro-to-key hi ^Xh"), 0);
    EXPECT_EQ(prefix2_keymap['h'], find_macro("hi"));
    test::run_editor(cx + "h" + leave);
    EXPECT_EQ(test::current_buffer_text(), "hello\n");
    // Macro definitions are global too, so this one is removed before the next test.
    delete_macro_record(find_macro("hi"));
}

TEST_F(KeySequences, BindToKeyAtTheKeyboardShowsEachKey) {
    main_keymap['~'] = &test::message_probe;
    // The message is shown while the keys are read: a probe bound in the
    // prefix keymap cannot see it, so the last key read is looked at after.
    test::run_editor(esc + "xbind-to-key" + ret + "backward-word" + ret + esc + "f~" + leave);
    EXPECT_EQ(prefix1_keymap['f'], command("backward-word"));
    // Upper and lower case have separate slots; binding ESC f leaves ESC F alone.
    EXPECT_EQ(prefix1_keymap['F'], command("forward-word"));
    ASSERT_EQ(test::messages_seen.size(), 1u);
    EXPECT_EQ(test::messages_seen[0], ": bind-to-key backward-word ESC f ");
}

TEST_F(KeySequences, UnbindKeyTakesTheRawKeys) {
    main_keymap['~'] = &test::message_probe;
    // ESC alone empties its slot; prefix1_keymap is then unreachable.
    test::run_editor(esc + "xunbind-key" + ret + esc + ret + leave);
    EXPECT_EQ(main_keymap[27], nullptr);
    EXPECT_EQ(prefix1_keymap['f'], command("forward-word"));
    // With ESC unbound, ESC x could no longer start the next unbind-key. The probe is bound again
    // after the defaults are in place.
    install_default_bindings();
    main_keymap['~'] = &test::message_probe;
    // C-X C-F through the prefix.
    test::run_editor(esc + "xunbind-key" + ret + cx + "\x06" + ret + leave);
    EXPECT_EQ(prefix2_keymap[6], nullptr);
    // a b: a is no prefix key.
    Keymap before = main_keymap;
    // The refusal is shown in mid-session, so '~' is typed straight after it to record the
    // message.
    test::run_editor(esc + "xunbind-key" + ret + "ab" + ret + "~" + leave);
    ASSERT_EQ(test::messages_seen.size(), 1u);
    EXPECT_EQ(test::messages_seen[0], "That's not a legitimate key sequence.");
    EXPECT_TRUE(main_keymap == before);
    // An empty answer does nothing.
    test::run_editor(esc + "xunbind-key" + ret + ret + leave);
    EXPECT_TRUE(main_keymap == before);
}

TEST_F(KeySequences, DescribeKeyFollowsPrefixKeys) {
    main_keymap['~'] = &test::message_probe;
    // The described keys are only looked up: if C-X C-C ran here, the session would end before the
    // other two descriptions.
    test::run_editor(cx + "?" + cx + "\x03~" + cx + "?" + esc + "h~" + cx + "?\x03~" + leave);
    ASSERT_EQ(test::messages_seen.size(), 3u);
    EXPECT_EQ(test::messages_seen[0], ": describe-key C-X C-C is bound to exit-wenx.");
    // An unbound key after a prefix is still named in full, with its prefix.
    EXPECT_EQ(test::messages_seen[1], ": describe-key ESC h is unbound.");
    EXPECT_EQ(test::messages_seen[2], ": describe-key C-C is unbound.");
}

TEST_F(KeySequences, DescribeKeyFromAnInitFileLine) {
    EXPECT_EQ(test::run_init_line("describe-key"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Empty key sequence]");
    // A lone prefix key is an unfinished sequence, unlike the empty line above, and has its own
    // complaint.
    EXPECT_EQ(test::run_init_line("describe-key ^X"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Premature end of key sequence]");
    EXPECT_EQ(test::run_init_line("describe-key ^X^C"), 0);
}

}  // namespace
}  // namespace wenx
