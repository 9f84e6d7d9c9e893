// The command loop, the key reader, numeric arguments, prefix keys and the
// key echo, run for real on scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/command_loop.h"
#include "command/command_table.h"
#include "command/executor.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/numeric_arg.h"
#include "display/message.h"
#include "display/window.h"
#include "files/buffer_files.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/point.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/store_check.h"

namespace wenx {
namespace {

// What a probe command saw when it ran.
struct Seen {
    int kind;
    int value;
    int last;
};
std::vector<Seen> seen;
std::vector<int> probe_keys;

void probe() {
    seen.push_back({arg_kind(), arg_value(), last_command});
    probe_keys.push_back(last_key);
}
void probe_message() { message("from the probe"); }
void probe_error() {
    line_buffer[0] = 'X';
    line_buffer_changed = 1;
    error("[failed]");
}

const CommandEntry probe_entry{{record_command, "probe"}, probe};
const CommandEntry message_entry{{record_command, "probe-message"}, probe_message};
const CommandEntry error_entry{{record_command, "probe-error"}, probe_error};

class CommandLoop : public ::testing::Test {
protected:
    void SetUp() override {
        test::start_editor();
        seen.clear();
        probe_keys.clear();
        // q, w and e run the probes; plain letters are otherwise self-insert.
        main_keymap['q'] = &probe_entry;
        main_keymap['w'] = &message_entry;
        main_keymap['e'] = &error_entry;
    }
    void TearDown() override {
        EXPECT_EQ(test::console().reads_without_keys(), 0);
        test::console().reset();
        install_default_bindings();
        test::reset_store();
    }
};

struct ArgumentCase {
    const char* keys;  // typed before the probe command
    int kind;
    int value;
};

TEST_F(CommandLoop, NumericArguments) {
    const ArgumentCase cases[] = {
        {"", 0, 1},
        {"\x15", 1, 4},
        {"\x15\x15\x15", 1, 64},
        {"\x15\x15\x15\x15\x15\x15\x15", 1, 16384},
        {"\x15\x15\x15\x15\x15\x15\x15\x15\x15", 1, 16384},
        {"\x15" "12", 1, 12},
        {"\x15-", 2, -1},
        {"\x15-3", 1, -3},
        {"\x1b" "5", 1, 5},
        {"\x1b-", 2, -1},
        {"\x1b-\x1b" "5", 1, -5},
        {"\x1b" "1\x1b" "2", 1, 12},
        {"\x15\x1b" "5", 1, 45},
        {"\x1b" "12", 1, 12},
        // An unbound key after an argument drops it.
        {"\x1b" "5\x07", 0, 1},
    };
    for (const ArgumentCase& c : cases) {
        seen.clear();
        test::run_editor(std::string(c.keys) + "q\x18\x03");
        ASSERT_EQ(seen.size(), 1u) << c.keys;
        EXPECT_EQ(seen[0].kind, c.kind) << c.keys;
        EXPECT_EQ(seen[0].value, c.value) << c.keys;
    }
}

TEST_F(CommandLoop, ArgumentLastsOneCommand) {
    test::run_editor("\x1b" "7qq\x18\x03");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].value, 7);
    EXPECT_EQ(seen[1].kind, 0);
    EXPECT_EQ(seen[1].value, 1);
    // The command after an argument command sees the kind before it.
    EXPECT_EQ(seen[0].last, command_plain);
}

TEST_F(CommandLoop, PushedBackKeysComeFirstInReverse) {
    push_back_key('a');
    push_back_key('b');
    push_back_key('c');
    test::console().type("x");
    EXPECT_EQ(getch(), 'c');
    EXPECT_EQ(getch(), 'b');
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 'x');
    for (int i = 0; i < 10; ++i) push_back_key('0' + i);
    std::string popped;
    for (int k; (k = pop_back_key()) >= 0;) popped += static_cast<char>(k);
    EXPECT_EQ(popped, "876543210") << "the tenth key is dropped";
}

TEST_F(CommandLoop, MetaKeySplitsIntoEscape) {
    meta_key = 1;
    test::console().type("\xe6");
    EXPECT_EQ(getch(), 27);
    EXPECT_EQ(input_pending(), 1) << "the second half is waiting";
    EXPECT_EQ(getch(), 'f');
    meta_key = 0;
    test::console().type("\xe6");
    EXPECT_EQ(getch(), 0xE6);
    EXPECT_EQ(last_key, 0xE6);
}

#if WENX_PC
// In wenx-pc the prefix key and the scan code after it are one key in two
// halves: meta-key splits neither, though both may have bit 7 set.
TEST_F(CommandLoop, MetaKeyLeavesThePcPrefixAndItsScanCodeWhole) {
    meta_key = 1;
    // Left (75), Alt 9 (0x80), Ctrl PageUp (0x84), a meta key between them,
    // and the prefix twice in a row (the second is a scan code).
    test::console().type("\xff\x4b\xff\x80\xe6\xff\x84\xff\xff\xe6");
    std::vector<int> keys;
    while (test::console().pending() > 0 || input_pending()) keys.push_back(getch());
    EXPECT_EQ(keys,
              (std::vector<int>{255, 0x4b, 255, 0x80, 27, 'f', 255, 0x84, 255, 255, 27, 'f'}));
    meta_key = 0;
}
#endif

TEST_F(CommandLoop, MessagesStayForOneKey) {
    // w sets a message; it stays while the next key is awaited and is
    // cleared before the key after that.
    // Each key is typed while the editor waits for it, so that redisplay
    // has drawn the screen before it arrives.
    main_keymap['r'] = &probe_entry;
    test::console().type_after(10, 'w');
    dispatch_key(getch());
    EXPECT_STREQ(message_buffer, "from the probe");
    test::console().type_after(10, 'r');
    dispatch_key(getch());
    EXPECT_STREQ(message_buffer, "from the probe") << "drawn while r was awaited";
    test::console().type_after(10, 'r');
    dispatch_key(getch());
    EXPECT_STREQ(message_buffer, "");
}

TEST_F(CommandLoop, FailuresStayOnTheMessageLine) {
    // After an error the message survives the next key (sticky) and the
    // point line's unstored edits are thrown away.
    Position p;
    get_point_pos(&p);
    set_point(current_buffer->line, 0);
    copy_into_line(line_buffer, 0, "stored");
    mark_modified();
    save_line_buffer();
    mark_unmodified();
    test::run_editor("eq\x18\x03");
    EXPECT_EQ(std::string(line_buffer), "stored");
    EXPECT_EQ(test::message_text(), "[failed]");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].last, command_plain) << "the loop restarts its command kinds";
}

TEST_F(CommandLoop, UnboundKeys) {
    // In the main keymap: the bell, and a pending argument and the message
    // are dropped.
    test::run_editor("w\x03q\x18\x03");
    EXPECT_EQ(test::message_text(), "");
    // After a prefix: the keys typed so far are named.
    test::run_editor("\x1bh\x18\x03");
    EXPECT_EQ(test::message_text(), "[ESC h unbound]");
    test::run_editor("\x18\x11\x18\x03");
    EXPECT_EQ(test::message_text(), "[C-X C-Q unbound]");
    test::run_editor("\x1b\x07\x18\x03");
    EXPECT_EQ(test::message_text(), "[Aborted]");
    // A key with bit 7 after a prefix uses its low seven bits (meta-key off)
    // in the termcap programs.
    if constexpr (!pc_build) {
        prefix2_keymap['q'] = &message_entry;
        test::run_editor("\x18\xf1\x18\x03");
        EXPECT_EQ(test::message_text(), "from the probe");
    }
}

TEST_F(CommandLoop, KeyEchoAfterAPause) {
    // ESC, then a pause of two seconds before the second key: the echo shows.
    prefix1_keymap['q'] = &probe_entry;
    test::console().type("\x1b");
    test::console().type_after(2500, 'q');
    dispatch_key(getch());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::string(key_echo_buffer), "ESC q ");
    EXPECT_EQ(test::message_text(), "ESC q ");
    // Typed at once, nothing is shown.
    reset_key_echo();
    set_message("");
    test::console().type("\x1bq");
    dispatch_key(getch());
    EXPECT_EQ(test::message_text(), "");
}

TEST_F(CommandLoop, KeyEchoWrapsInsteadOfOverrunning) {
    reset_key_echo();
    for (int i = 0; i < 60; ++i) echo_key(27);
    EXPECT_LE(std::string(key_echo_buffer).size(), 99u);
    EXPECT_EQ(std::string(key_echo_buffer).substr(0, 4), "ESC ");
}

TEST_F(CommandLoop, InitFileLineEndNeverDispatches) {
    // While an init file is read, getch gives the rest of the line and then
    // -1, which a prefix key takes as the end of its input.
    init_file_depth = 1;
    input_string = "\x1b";
    EXPECT_EQ(getch(), 27);
    EXPECT_EQ(getch(), -1);
    execute_command(find_command_by_name("prefix-1"));
    EXPECT_EQ(pop_back_key(), -1) << "-1 is never pushed back";
    input_string = "5";
    execute_command(find_command_by_name("prefix-1"));
    EXPECT_EQ(arg_value(), 5);
    EXPECT_EQ(pop_back_key(), -1);
    init_file_depth = 0;
}

TEST_F(CommandLoop, ModeCommands) {
    execute_command(find_command_by_name("c-mode"));
    EXPECT_EQ(current_buffer->major_mode, 2);
    execute_command(find_command_by_name("auto-fill-mode"));
    EXPECT_EQ(current_buffer->minor_modes & 0x04, 0x04);
    execute_command(find_command_by_name("auto-fill-mode"));
    EXPECT_EQ(current_buffer->minor_modes & 0x04, 0);
    set_arg_value(0);
    current_buffer->minor_modes = 0x04;
    execute_command(find_command_by_name("auto-fill-mode"));
    EXPECT_EQ(current_buffer->minor_modes & 0x04, 0) << "an argument of 0 clears it";
    EXPECT_STREQ(current_command->name, "auto-fill-mode");
}

TEST_F(CommandLoop, RecursiveEditReturnsToItsBufferAndPoint) {
    test::make_buffer("work", {"one", "two", "three"});
    Buffer* work = current_buffer;
    set_point(test::nth_line(work, 1), 2);
    // Inside the level: move point and go to another buffer; then leave the
    // level, then the loop itself.
    struct Wander {
        static void run() {
            set_point(current_buffer->first_line, 0);
            switch_to_buffer(find_buffer_by_name("Main"));
        }
    };
    static const CommandEntry wander{{record_command, "wander"}, Wander::run};
    main_keymap['m'] = &wander;
    main_keymap['r'] = find_command_by_name("recursive-edit");
    test::run_editor("rm\x18\x03\x18\x03");
    EXPECT_EQ(current_buffer, work);
    EXPECT_EQ(current_buffer->line, test::nth_line(work, 1));
    EXPECT_EQ(current_buffer->char_index, 2);
    EXPECT_EQ(recursion_depth, 0);
    EXPECT_STORE_SOUND();
}

// A command that fails after going to another buffer: the window shows that
// buffer from then on, from its own lines, even when keys typed ahead keep the
// next redisplay from running before the next command pages.
TEST_F(CommandLoop, AFailureInAnotherBufferShowsItFromItsOwnLines) {
    Buffer* main = test::make_buffer("long", test::numbered(60));
    set_window_buffer(current_window, main);
    set_window_top(current_window, test::nth_line(main, 30));
    test::make_buffer("other", {"one", "two"});
    switch_to_buffer(main);
    struct Wanderer {
        static void run() {
            switch_to_buffer(find_buffer_by_name("other"));
            complain("[failed]");
        }
    };
    static const CommandEntry wanderer{{record_command, "wanderer"}, Wanderer::run};
    main_keymap['m'] = &wanderer;
    test::run_editor("m\x16\x18\x03");
    EXPECT_STREQ(current_buffer->name, "other");
    EXPECT_EQ(current_window->buffer, current_buffer);
    EXPECT_STORE_SOUND();
}

TEST_F(CommandLoop, RecursiveEditSurvivesItsBufferBeingKilled) {
    test::make_buffer("doomed", {"text"});
    Buffer* doomed = current_buffer;
    struct Killer {
        static void run() {
            Buffer* b = find_buffer_by_name("doomed");
            if (b) kill_buffer(b);
        }
    };
    static const CommandEntry killer{{record_command, "killer"}, Killer::run};
    main_keymap['k'] = &killer;
    main_keymap['r'] = find_command_by_name("recursive-edit");
    test::run_editor("rk\x18\x03\x18\x03");
    ASSERT_NE(current_buffer, nullptr);
    EXPECT_STREQ(current_buffer->name, "doomed");
    EXPECT_EQ(test::buffer_texts(current_buffer), std::vector<std::string>{""});
    (void)doomed;
    EXPECT_STORE_SOUND();
}

}  // namespace
}  // namespace wenx
