// Keyboard macros: recording, the keys dropped at the end of a definition,
// playback with counts (16-bit, wrapping), nesting, naming and deleting,
// define-macro bodies, macro files written and read back, interactive
// macros, and the limits that keep a runaway macro from taking everything.
#include "command/macros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "command/auto_execute.h"
#include "command/command_loop.h"
#include "command/command_name.h"
#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "command/variables.h"
#include "display/message.h"
#include "files/buffer_files.h"
#include "platform/memory.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/text.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/session_fixture.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

// Scripts are built from the bytes a terminal sends: a control key is its letter's code less 0x40,
// so C-X is 0x58 - 0x40 = 0x18. A script needs the C-X C-C of leave to end its session, and if
// named macros are then unsaved, the answer to the question must follow it.
const std::string cx = "\x18";
const std::string esc = "\x1b";
const std::string ret = "\r";
const std::string leave = "\x18\x03";

// The length is passed explicitly because a body is counted, not ended by a zero byte: key 0 (C-@)
// is a legal key, and a plain C string would stop there.
std::string body_of(const Macro* m) {
    return std::string(reinterpret_cast<const char*>(m->body), m->length);
}

// Running macros are cancelled before any record is deleted, so the stack holds no entry for them.
// The keyboard macro is the permanent head of the list: it is emptied, never deleted, and only the
// records after it go.
void reset_macros() {
    cancel_macros();
    while (kbd_macro.next) delete_macro_record(kbd_macro.next);
    // Only the length is cleared. The body and its size stay, so the next recording reuses the
    // storage already there.
    kbd_macro.length = 0;
    defining_macro = 0;
    macro_prompt_from_keyboard = 0;
}

// Each test starts with an empty keyboard macro, no named macros and a '~' key that appends the
// message then showing to messages_seen. That lets a script check a message in mid-session, before
// later keys replace it.
class Macros : public test::SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        init_keyboard_macro();
        reset_macros();
        // Leaving never asks about this buffer.
        current_buffer->type = buffer_scratch;
        test::messages_seen.clear();
        main_keymap['~'] = &test::message_probe;
    }
    // Tests rebind keys freely, some of them to macro records. The records are deleted and the
    // default bindings put back here, so that neither reaches the next test.
    void TearDown() override {
        reset_macros();
        install_default_bindings();
        SessionTest::TearDown();
    }
};

TEST_F(Macros, RecordsTheKeysBetweenBeginAndEndAndPlaysThemBack) {
    test::run_editor(cx + "(ab" + cx + ")" + cx + "e" + leave);
    EXPECT_EQ(body_of(&kbd_macro), "ab");  // C-X ) is dropped: C-X is a prefix key
    // Keys also run while they are being recorded, so the first "ab" comes from the typing and the
    // second from C-X e.
    EXPECT_EQ(test::current_buffer_text(), "abab\n");
    EXPECT_EQ(defining_macro, 0);
    // C-U C-X E runs it four times.
    test::run_editor("\x15" + cx + "E" + leave);
    // The buffer lives on between sessions: the 4 characters already there plus 4 passes of 2 keys
    // make 12.
    EXPECT_EQ(test::current_buffer_text(), "abababababab\n");
}

TEST_F(Macros, TheKeysThatEndTheDefinitionAreDropped) {
    // end-kbd-macro on a key of its own: that one key goes.
    main_keymap[3] = find_command_by_name("stop-remembering");
    // Here C-C alone ends the definition, while the C-C inside leave still exits, because after
    // C-X it is not looked up in main_keymap.
    test::run_editor(cx + "(xy\x03" + leave);
    EXPECT_EQ(body_of(&kbd_macro), "xy");

    // Run by name, nothing is dropped; replaying it runs every key and ends
    // with the complaint.
    test::run_editor(cx + "(z" + esc + "xend-kbd-macro" + ret + leave);
    EXPECT_EQ(body_of(&kbd_macro), "z" + esc + "xend-kbd-macro" + ret);
    test::run_editor(cx + "e~" + leave);
    // "xy" was typed in the first definition, one z while recording the second, and the last z is
    // the replay. The replayed end-kbd-macro then finds no definition open, and '~' catches its
    // complaint.
    EXPECT_EQ(test::current_buffer_text(), "xyzz\n");
    ASSERT_EQ(test::messages_seen.size(), 1u);
    EXPECT_EQ(test::messages_seen[0], "[end-kbd-macro: not currently defining macro!]");
}

TEST_F(Macros, BeginWhileDefiningOrRunning) {
    test::run_editor(cx + "(a~" + cx + "(~b" + cx + ")" + leave);
    ASSERT_EQ(test::messages_seen.size(), 2u);
    EXPECT_EQ(test::messages_seen[0], "Defining...");
    EXPECT_EQ(test::messages_seen[1], "[Already defining ... continue with definition]");
    // The refused C-X ( is recorded like any other key, and the definition keeps what came before
    // it; a restart would have left only "~b".
    EXPECT_EQ(body_of(&kbd_macro), "a~" + cx + "(~b");

    // Inside a running macro begin-kbd-macro does nothing: no definition
    // starts and the macro's other keys run.
    reset_macros();
    ASSERT_EQ(test::run_init_line("define-macro m q^X(r"), 0);
    // 'q' is given the command of 'a', which inserts whichever key was typed, so the macro adds
    // "qr" to the "ab" left by the first session.
    main_keymap['q'] = main_keymap['a'];
    test::run_editor(esc + "xexecute-macro" + ret + "m" + ret + leave);
    EXPECT_EQ(defining_macro, 0);
    EXPECT_EQ(test::current_buffer_text(), "abqr\n");
}

TEST_F(Macros, NestedMacrosGoOnWithTheOuterOne) {
    ASSERT_EQ(test::run_init_line("define-macro inner x"), 0);
    ASSERT_EQ(test::run_init_line("define-macro outer [^XE]"), 0);
    // The keyboard macro runs inner; outer runs the keyboard macro.
    test::run_editor(cx + "(" + esc + "xexecute-macro" + ret + "inner" + ret + cx + ")" + leave);
    EXPECT_EQ(body_of(&kbd_macro), esc + "xexecute-macro" + ret + "inner" + ret);
    // A macro record can be stored in a keymap directly, just as a command can.
    main_keymap['@'] = find_macro("outer");
    test::run_editor("@" + leave);
    // The first x was typed by the recording. '@' then plays '[', C-X E starts the keyboard macro,
    // which runs inner for the second x, and ']' shows that outer resumes at the key after the
    // call.
    EXPECT_EQ(test::current_buffer_text(), "x[x]\n");
    EXPECT_EQ(macro_stack, nullptr);
}

TEST_F(Macros, CountsArePassesAndWrapAtSixteenBits) {
    ASSERT_EQ(test::run_init_line("define-macro m ab"), 0);
    Macro* m = find_macro("m");
    struct Case {
        int count;
        long keys;
    };
    // Passes are counted down in 16 bits until zero is reached again: 0 wraps and gives 65536
    // passes, and -1 is 65535. With a body of two keys that makes 131072 and 131070 keys.
    for (Case c : {Case{1, 2}, Case{3, 6}, Case{0, 2L * 65536}, Case{-1, 2L * 65535}}) {
        push_macro(m, c.count);
        long n = 0;
        while (macro_next_key() >= 0) ++n;
        EXPECT_EQ(n, c.keys) << c.count;
        EXPECT_EQ(in_macro(), 0);
    }
    // An empty macro supplies no keys whatever its count.
    kbd_macro.length = 0;
    // Without a special case a count of 0 would mean 65536 passes over nothing. The first request
    // for a key must instead report the end and leave the stack empty.
    for (int count : {1, 0, -5}) {
        push_macro(&kbd_macro, count);
        EXPECT_EQ(macro_next_key(), -1);
        EXPECT_EQ(macro_stack, nullptr);
    }
}

TEST_F(Macros, AMacroThatRunsItselfEndsWithAComplaint) {
    // C-X E while defining runs the keys recorded so far, C-X E itself.
    test::run_editor(cx + "(" + cx + "e~" + cx + ")" + leave);
    ASSERT_FALSE(test::messages_seen.empty());
    EXPECT_EQ(test::messages_seen[0], "[Keyboard macros nested too deeply]");
    EXPECT_EQ(macro_stack, nullptr);
    // Only typed keys are recorded. Those supplied by the runaway playback are not, so the body
    // stays at C-X e and '~' however deep the nesting went.
    EXPECT_EQ(body_of(&kbd_macro), cx + "e~");

    ASSERT_EQ(test::run_init_line("define-macro m x"), 0);
    Macro* m = find_macro("m");
    // Exactly macro_stack_limit entries fit, and the next push unwinds with a complaint.
    // unwind_code returns the code of that unwind, or 0 when the call ends normally.
    for (int i = 0; i < macro_stack_limit; ++i) push_macro(m, 1);
    EXPECT_EQ(test::unwind_code([m] { push_macro(m, 1); }), unwind_complaint);
    cancel_macros();
    EXPECT_EQ(in_macro(), 0);
}

TEST_F(Macros, ABodyThatCannotGrowIsEmptiedAndTheDefinitionGoesOn) {
    defining_macro = 1;
    for (int i = 0; i < kbd_macro.size; ++i) record_macro_key('a');
    ASSERT_EQ(kbd_macro.length, kbd_macro.size);
    // A refused allocation is tried once more, so a single refusal would go unnoticed; it takes
    // two for the body's growth to fail.
    platform::refuse_allocations(2);
    EXPECT_EQ(test::unwind_code([] { record_macro_key('b'); }), unwind_complaint);
    platform::refuse_allocations(0);
    EXPECT_EQ(test::message_text(), "[Can't allocate storage for keyboard macro]");
    EXPECT_EQ(kbd_macro.length, 0);
    EXPECT_EQ(defining_macro, 1);
    // Recording works again straight after the failure, from an empty body: 0x1E9 is stored as
    // 0xE9.
    record_macro_key(0x1E9);  // the low 8 bits are kept
    EXPECT_EQ(body_of(&kbd_macro), "\xE9");
}

TEST_F(Macros, NamingTheKeyboardMacro) {
    // Nothing to name, or naming while defining.
    current_command = find_command_by_name("name-kbd-macro");
    // No name is queued on the console, so the complaint has to come before the prompt. The same
    // holds for the last call of this test, made while defining.
    EXPECT_EQ(test::unwind_code([] { cmd_name_kbd_macro(); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No keyboard macro to name!]");
    // Naming marks the macro unsaved, so leaving asks; the "y" and Return after leave answer that
    // question.
    test::run_editor(cx + "(ab" + cx + ")" + esc + "xname-kbd-macro" + ret + "m" + ret + leave +
                     "y" + ret);
    Macro* m = find_macro("m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(body_of(m), "ab");
    EXPECT_TRUE(m->flags & macro_unsaved);
    EXPECT_EQ(macros_unsaved(), 1);

    // Naming again with the same name keeps the record and its bindings.
    main_keymap['@'] = m;
    test::run_editor(cx + "(c" + cx + ")" + esc + "xname-kbd-macro" + ret + "m" + ret + "@" +
                     leave + "y" + ret);
    EXPECT_EQ(find_macro("m"), m);
    EXPECT_EQ(body_of(m), "c");
    // "ab" is left from the first session, one c was typed while recording, and '@' added the
    // other. The key holds the record's address, so naming again must refill that record rather
    // than replace it.
    EXPECT_EQ(test::current_buffer_text(), "abcc\n");
    EXPECT_EQ(main_keymap['@'], m);

    // "keyboard-macro" is not a name to give.
    test::console().type("keyboard-macro\r");
    EXPECT_EQ(test::unwind_code([] { cmd_name_kbd_macro(); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Can't name it that!]");
    defining_macro = 1;
    EXPECT_EQ(test::unwind_code([] { cmd_name_kbd_macro(); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Can't name while defining/executing]");
}

TEST_F(Macros, LeavingAsksAboutUnsavedMacros) {
    ASSERT_EQ(test::run_init_line("define-macro m x"), 0);
    EXPECT_EQ(macros_unsaved(), 0);  // from an init file
    // Typed at the keyboard it is unsaved, and leaving asks.
    test::run_editor(esc + "xdefine-macro" + ret + "n abc" + ret + leave + "n" + ret + "~" + leave +
                     "y" + ret);
    EXPECT_EQ(body_of(find_macro("n")), "abc");
    EXPECT_EQ(macros_unsaved(), 1);
    ASSERT_EQ(test::messages_seen.size(), 1u);
    EXPECT_EQ(test::console().pending(), 0u);
}

TEST_F(Macros, DefineMacroBodies) {
    struct Case {
        const char* line;
        // An empty string selects the complaint branch, so the nine control keys, which include a
        // zero byte, are given with their length. Letters are folded, then 0x40 is taken off: ^a
        // is 0x01, ^@ is 0x00 and ^_ is 0x1F. ^? is the exception, 0x7F. After '^', a backslash or
        // another '^' is the operand, not an escape.
        std::string keys;  // empty: the complaint below
        const char* complaint;
    };
    const Case cases[] = {
        {"m ^Ax\\^", "\x01x^", nullptr},
        {"m ^a^z^@^[^\\^]^^^_^?", std::string("\x01\x1a\x00\x1b\x1c\x1d\x1e\x1f\x7f", 9), nullptr},
        {"m \\\\\\ a b", "\\ a b", nullptr},
        {"m ^", "", "[Premature end of line]"},
        {"m ab\\", "", "[Premature end of line]"},
        {"m ^1", "", "Bad control-character: '1'"},
        {"m ^ ", "", "Bad control-character: ' '"},
        {"m", "", "[No default]"},
        {"keyboard-macro x", "", "[Can't name it that!]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_macros();
        int code = test::run_init_line(std::string("define-macro ") + c.line);
        if (!c.keys.empty()) {
            ASSERT_EQ(code, 0) << test::message_text();
            EXPECT_EQ(body_of(find_macro("m")), c.keys);
        } else {
            EXPECT_EQ(code, unwind_complaint);
            EXPECT_EQ(test::message_text(), c.complaint);
            // A rejected line must not leave a half-made macro in the list.
            EXPECT_EQ(find_macro("m"), nullptr);
        }
    }
    // In wenx-fw and wenx-dos a byte from 128 up is no letter.
    reset_macros();
    int code = test::run_init_line("define-macro m ^\x84");
    if constexpr (pc_build) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(body_of(find_macro("m")), "\x04");
    } else {
        EXPECT_EQ(code, unwind_complaint);
        EXPECT_EQ(test::message_text(), "Bad control-character: '\x84'");
    }
}

TEST_F(Macros, RedefiningKeepsTheRecordAndMovesItToTheEnd) {
    ASSERT_EQ(test::run_init_line("define-macro a 1"), 0);
    ASSERT_EQ(test::run_init_line("define-macro b 2"), 0);
    Macro* a = find_macro("a");
    main_keymap['@'] = a;
    ASSERT_EQ(test::run_init_line("define-macro a 3"), 0);
    EXPECT_EQ(find_macro("a"), a);
    EXPECT_EQ(body_of(a), "3");
    std::vector<std::string> names;
    for (const Macro* m = macro_list; m; m = m->next) names.push_back(m->name);
    EXPECT_EQ(names, (std::vector<std::string>{"keyboard-macro", "b", "a"}));
    // A failed redefinition changes nothing.
    EXPECT_EQ(test::run_init_line("define-macro a x^"), unwind_complaint);
    EXPECT_EQ(body_of(a), "3");
    test::run_editor("@" + leave);
    EXPECT_EQ(test::current_buffer_text(), "3\n");
}

TEST_F(Macros, MacroFilesAreWrittenAndReadBack) {
    test::TempDir dir;
    std::string all_keys;
    for (int k = 0; k < 256; ++k) all_keys += static_cast<char>(k);
    ASSERT_EQ(test::run_init_line("define-macro m ^Ax\\^"), 0);
    // Every key code survives the file: a macro of all 256.
    Macro* every = new (checked_alloc(sizeof(Macro))) Macro;
    every->name = copy_string("every key");
    every->body = static_cast<unsigned char*>(checked_alloc(256));
    std::memcpy(every->body, all_keys.data(), 256);
    every->length = every->size = 256;
    every->flags = macro_unsaved;
    add_macro(every);
    ASSERT_EQ(macros_unsaved(), 1);

    std::string name = dir.file("macros.wm");
    test::console().type(name + "\r");
    current_command = find_command_by_name("write-macros-to-file");
    ASSERT_EQ(test::unwind_code([] { cmd_write_macros_to_file(); }), 0) << test::message_text();
    EXPECT_EQ(macros_unsaved(), 0);
    std::string file = dir.read("macros.wm");
    std::string first = "define-macro m ^Ax\\^\n";
    ASSERT_EQ(file.substr(0, first.size()), first);
    std::string second = file.substr(first.size());
    EXPECT_EQ(second.rfind("define-macro every key ^@^A^B", 0), 0u) << second;
    EXPECT_EQ(second.back(), '\n');
    // One newline per macro: the newline and return keys inside the body are written as ^J and ^M,
    // so a body can never break its line.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2);
    EXPECT_EQ(file.find('\r'), std::string::npos);

    // Read back, the name with a blank keeps only its first word.
    reset_macros();
    ASSERT_EQ(read_init_file(name.c_str()), 1);
    EXPECT_EQ(find_buffer_by_name("RC errors"), nullptr) << "no line failed";
    ASSERT_NE(find_macro("m"), nullptr);
    EXPECT_EQ(body_of(find_macro("m")), "\x01x^");
    ASSERT_NE(find_macro("every"), nullptr);
    // The rest of the name becomes the start of the body: 4 keys for "key " and then the 256.
    EXPECT_EQ(body_of(find_macro("every")), "key " + all_keys);
    EXPECT_EQ(macros_unsaved(), 0);

    // Only the keyboard macro: an empty file.
    reset_macros();
    test::console().type(name + "\r");
    ASSERT_EQ(test::unwind_code([] { cmd_write_macros_to_file(); }), 0);
    EXPECT_EQ(dir.read("macros.wm"), "");
}

TEST_F(Macros, AFailedWriteLeavesTheMacrosUnsaved) {
    ASSERT_EQ(test::run_init_line("define-macro m x"), 0);
    // Macros from init lines count as saved, so the flag is set by hand to give the failed writes
    // something to preserve.
    find_macro("m")->flags |= macro_unsaved;
    current_command = find_command_by_name("write-macros-to-file");
    // This device opens normally but refuses the data, so the failure comes after the file was
    // opened. The flags may be cleared only once the write has succeeded.
    test::console().type("/dev/full\r");
    EXPECT_EQ(test::unwind_code([] { cmd_write_macros_to_file(); }), unwind_error);
    EXPECT_EQ(macros_unsaved(), 1);
    test::console().type("/nonexistent/dir/m.wm\r");
    EXPECT_EQ(test::unwind_code([] { cmd_write_macros_to_file(); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Couldn't create \"c:/nonexistent/dir/m.wm\".");
    EXPECT_EQ(macros_unsaved(), 1);
}

TEST_F(Macros, AMacroWhoseLineWouldPass511CharactersIsSkipped) {
    test::TempDir dir;
    // "define-macro " and a one-letter name and its blank are 15 characters;
    // each '^' key is written as two.
    const std::string fits(511 - 15, 'x');
    const std::string body_too_long(512 - 15, 'y');
    ASSERT_EQ(test::run_init_line("define-macro a " + fits), 0);
    ASSERT_EQ(test::run_init_line("define-macro b " + body_too_long), 0);
    ASSERT_EQ(test::run_init_line("define-macro c ok"), 0);
    // 249 keys, each written as two characters.
    std::string carets;
    for (int i = 0; i < 249; ++i) carets += "\\^";
    ASSERT_EQ(test::run_init_line("define-macro d " + carets), 0);
    for (Macro* m = kbd_macro.next; m; m = m->next) m->flags |= macro_unsaved;
    EXPECT_EQ(macro_line_length(find_macro("a")), 511);
    EXPECT_EQ(macro_line_length(find_macro("b")), 512);
    EXPECT_EQ(macro_line_length(find_macro("d")), 15 + 2 * 249);

    std::string name = dir.file("m.wm");
    test::console().type(name + "\r");
    current_command = find_command_by_name("write-macros-to-file");
    // The complaint waits until the whole list has been tried: c comes after the skipped b and is
    // still written. It names only b, although d, at 15 + 498 = 513 characters, is skipped too.
    EXPECT_EQ(test::unwind_code([] { cmd_write_macros_to_file(); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Macro \"b\" is too long to write]") << "the first skipped";
    EXPECT_EQ(dir.read("m.wm"), "define-macro a " + fits + "\ndefine-macro c ok\n");
    EXPECT_EQ(find_macro("a")->flags & macro_unsaved, 0);
    EXPECT_EQ(find_macro("b")->flags & macro_unsaved, macro_unsaved);
    EXPECT_EQ(find_macro("c")->flags & macro_unsaved, 0);
    EXPECT_EQ(find_macro("d")->flags & macro_unsaved, macro_unsaved);
    EXPECT_EQ(macros_unsaved(), 1);
    // The line of 511 characters is read back whole.
    reset_macros();
    ASSERT_EQ(read_init_file(name.c_str()), 1);
    EXPECT_EQ(find_buffer_by_name("RC errors"), nullptr);
    ASSERT_NE(find_macro("a"), nullptr);
    EXPECT_EQ(body_of(find_macro("a")), fits);
    EXPECT_NE(find_macro("c"), nullptr);
}

TEST_F(Macros, DeletingAMacroLeavesNothingPointingAtIt) {
    ASSERT_EQ(test::run_init_line("define-macro m x"), 0);
    ASSERT_EQ(test::run_init_line("auto-execute-macro m .*\\.c$"), 0);
    ASSERT_EQ(auto_execute_count, 1);
    Macro* m = find_macro("m");
    main_keymap['@'] = m;
    prefix2_keymap['@'] = m;
    // m lies beneath the keyboard macro on the stack, so deleting it must take out an inner entry
    // and relink the one above, not just pop the top.
    push_macro(m, 3);
    push_macro(&kbd_macro, 1);
    ASSERT_EQ(test::run_init_line("delete-macro m"), 0);
    EXPECT_EQ(find_macro("m"), nullptr);
    EXPECT_EQ(main_keymap['@'], nullptr);
    EXPECT_EQ(prefix2_keymap['@'], nullptr);
    EXPECT_EQ(auto_execute_count, 0);
    ASSERT_NE(macro_stack, nullptr);
    EXPECT_EQ(macro_stack->macro, &kbd_macro);
    EXPECT_EQ(macro_stack->next, nullptr);

    EXPECT_EQ(test::run_init_line("delete-macro keyboard-macro"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[It's illegal to delete the keyboard-macro!]");
    EXPECT_EQ(macro_list, &kbd_macro);
}

TEST_F(Macros, AnInteractiveMacroTakesThePromptsAnswerFromTheKeyboard) {
    auto* right_margin = static_cast<int*>(find_variable_by_name("right-margin")->value);
    int saved = *right_margin;
    // While defining, ESC I in the answer hands the rest of the prompt to the
    // keyboard: "40" and its Return are not recorded.
    test::run_editor(cx + "(" + esc + "xset" + ret + "right-margin" + ret + esc + "I40" + ret + cx +
                     ")" + leave);
    EXPECT_EQ(*right_margin, 40);
    EXPECT_EQ(body_of(&kbd_macro), esc + "xset" + ret + "right-margin" + ret + esc + "I");
    test::run_editor(cx + "e55" + ret + leave);
    EXPECT_EQ(*right_margin, 55);
    // The switch to the keyboard lasts for one prompt. Left set, it would carry over into later
    // prompts.
    EXPECT_EQ(macro_prompt_from_keyboard, 0);
    // Outside a prompt it does nothing.
    test::run_editor(esc + "i" + leave);
    EXPECT_EQ(macro_prompt_from_keyboard, 0);
    *right_margin = saved;
}

TEST_F(Macros, ExecuteMacroChoosesByName) {
    ASSERT_EQ(test::run_init_line("define-macro hello hi"), 0);
    // Tab completes the name.
    test::run_editor(esc + "xexecute-macro" + ret + "hel\t" + ret + leave);
    EXPECT_EQ(test::current_buffer_text(), "hi\n");
}

}  // namespace
}  // namespace wenx
