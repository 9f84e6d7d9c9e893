// The buffer commands: choosing, renaming, emptying and killing buffers, and
// the buffer list in its row format.
#include "command/buffer_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/prompt.h"
#include "display/message.h"
#include "display/typeout.h"
#include "display/window.h"
#include "edit/insert.h"
#include "files/buffer_files.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/point.h"
#include "support/editor_session.h"
#include "support/probes.h"
#include "support/scripted_console.h"
#include "support/session_fixture.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

// Each test types answers ahead of a command and then inspects the buffer list, the current buffer
// and the message line. It starts with one ordinary buffer, "Main", which is current and kept in
// main for later comparison.
class BufferCommands : public test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        send_typeout_to_buffer = 0;
        main = current_buffer;
        // Without a previous buffer an empty answer has no default, which the bell test relies on.
        previous_buffer = nullptr;
    }
    // The listing tests turn this global on, so it is put back to 0 for whatever runs next.
    void TearDown() override {
        send_typeout_to_buffer = 0;
        SessionTest::TearDown();
    }
    // Names come in list order, the order that the numbered selection and the listing rows follow.
    // The minibuffer is left out, and a null name becomes "(null)" because a std::string cannot be
    // built from a null pointer.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const Buffer* b = buffer_list; b; b = b->next)
            if (b != minibuf_buffer) out.emplace_back(b->name ? b->name : "(null)");
        return out;
    }
    // The keys must be queued before the command starts, since it reads its answers from the
    // console while it runs. The result is 0 for a normal end, or the unwind code, such as
    // unwind_complaint.
    static int run(void (*command)(), const std::string& keys) {
        test::console().type(keys);
        return test::unwind_code(command);
    }
    // Creates the buffer without selecting it, so the current buffer stays as it was.
    static Buffer* named(const char* name) {
        Buffer* b = new_buffer();
        set_buffer_name(b, name);
        return b;
    }
    Buffer* main = nullptr;
};

TEST_F(BufferCommands, SelectBufferMakesANewBufferOrGoesToThePreviousOne) {
    EXPECT_EQ(run(cmd_select_buffer, "notes\r"), 0);
    Buffer* notes = current_buffer;
    EXPECT_STREQ(notes->name, "notes");
    EXPECT_EQ(notes->type, buffer_file);
    EXPECT_EQ(notes->major_mode, 1);
    EXPECT_EQ(current_window->buffer, notes);
    EXPECT_EQ(previous_buffer, main);
    // An empty answer goes to the previous buffer.
    EXPECT_EQ(run(cmd_select_buffer, "\r"), 0);
    EXPECT_EQ(current_buffer, main);
    EXPECT_EQ(previous_buffer, notes);
    // Completion over the names; an ambiguous text is a new name.
    named("notebook");
    // "not" begins both "notes" and "notebook", so completion cannot settle on one and a third
    // buffer is made.
    EXPECT_EQ(run(cmd_select_buffer, "not\r"), 0);
    EXPECT_STREQ(current_buffer->name, "not");
    EXPECT_STORE_SOUND();
}

TEST_F(BufferCommands, SelectBufferWithoutPreviousOnlyRingsTheBell) {
    message_buffer[0] = '\0';
    EXPECT_EQ(run(cmd_select_buffer, "\r"), unwind_complaint);
    EXPECT_EQ(current_buffer, main);
    EXPECT_EQ(bell_pending, 1);
    EXPECT_EQ(names(), std::vector<std::string>{"Main"});
}

TEST_F(BufferCommands, SelectBufferByNumber) {
    Buffer* second = named("second");
    // Only "Main" (1) and "second" (2) exist, so 3 fails and must leave the selection alone.
    EXPECT_EQ(run(cmd_select_buffer_3, ""), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No such buffer]");
    EXPECT_EQ(current_buffer, main);
    EXPECT_EQ(run(cmd_select_buffer_2, ""), 0);
    EXPECT_EQ(current_buffer, second);
    EXPECT_EQ(previous_buffer, main);
}

TEST_F(BufferCommands, RenameAsksAgainWhileTheNameIsTaken) {
    named("other");
    // Two answers are refused before "free" is taken: "other" is a name in use, and "2" is refused
    // although no buffer has that name; "other" is second in the list.
    EXPECT_EQ(run(cmd_rename_buffer, "other\r2\rfree\r"), 0);
    EXPECT_STREQ(main->name, "free");
    EXPECT_EQ(test::message_text(), "2 already exists; new name? free");
    EXPECT_EQ(run(cmd_rename_buffer, "\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No default]");
}

TEST_F(BufferCommands, EraseAndDeleteAskAboutAModifiedBuffer) {
    Buffer* text = test::make_buffer("text", {"one", "two"});
    text->modified = 1;
    // With main current, the commands below act on a buffer that is not selected.
    switch_to_buffer(main);
    EXPECT_EQ(run(cmd_erase_buffer, "text\rn\r"), unwind_complaint);
    EXPECT_EQ(test::buffer_texts(text), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(run(cmd_erase_buffer, "text\ry\r"), 0);
    // An erased buffer still holds one empty line, not zero lines.
    EXPECT_EQ(test::buffer_texts(text), std::vector<std::string>{""});
    EXPECT_EQ(text->modified, 0);
    EXPECT_EQ(run(cmd_erase_buffer, "nothing\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No such buffer]");
    // No "y" is queued here: erasing cleared the modified flag, so deletion asks nothing.
    EXPECT_EQ(run(cmd_delete_buffer, "text\r"), 0);
    EXPECT_EQ(names(), std::vector<std::string>{"Main"});
    EXPECT_STORE_SOUND();
}

// A command run while the answer is typed may kill the buffers the question
// offers or defaults to: the completion works on the names as they were, and
// a default that has gone is no default.
TEST_F(BufferCommands, ABufferNameQuestionOutlivesTheBuffersItOffers) {
    const std::string kill = test::probe_key_text;
    struct Case {
        const char* killed;
        std::string keys;
        int code;
        const char* current;  // its name afterwards
    };
    const Case cases[] = {
        {"alpha", kill + "alp\t\r", 0, "alpha"},
        {"beta", kill + "\r", unwind_complaint, "Main"},  // beta was the default
    };
    test::BoundKey probe(test::probe_key, &test::kill_probe);
    for (const Case& c : cases) {
        named("alpha");
        previous_buffer = named("beta");
        test::ProbeTargets targets({c.killed});
        EXPECT_EQ(run(cmd_select_buffer, c.keys), c.code) << c.killed;
        EXPECT_STREQ(current_buffer->name, c.current) << c.killed;
        EXPECT_EQ(current_window->buffer, current_buffer) << c.killed;
        EXPECT_STORE_SOUND() << c.killed;
        for (const char* name : {"alpha", "beta"})
            if (Buffer* b = find_buffer_by_exact_name(name)) kill_buffer(b);
        switch_to_buffer(main);
    }
}

// A buffer killed while a command asks about it is refused: no other buffer
// is emptied, killed or renamed in its place.
TEST_F(BufferCommands, ABufferKilledWhileItIsAskedAboutIsRefused) {
    const std::string kill = test::probe_key_text;
    struct Case {
        void (*command)();
        std::string keys;
    };
    const Case cases[] = {
        {cmd_erase_buffer, "text\r" + kill + "y\r"},  // modified: sure?
        {cmd_delete_buffer, "text\r" + kill + "y\r"},
        {cmd_rename_buffer, kill + "new\r"},
    };
    test::BoundKey probe(test::probe_key, &test::kill_probe);
    insert_string("main text", 0);
    for (const Case& c : cases) {
        Buffer* text = test::make_buffer("text", {"one"});
        text->modified = 1;
        test::ProbeTargets targets({"text"});
        EXPECT_EQ(run(c.command, c.keys), unwind_complaint) << c.keys;
        EXPECT_EQ(test::message_text(), "[No such buffer]") << c.keys;
        EXPECT_EQ(names(), std::vector<std::string>{"Main"}) << c.keys;
        EXPECT_EQ(current_buffer, main) << c.keys;
        EXPECT_EQ(test::buffer_texts(main), std::vector<std::string>{"main text"}) << c.keys;
        EXPECT_STORE_SOUND() << c.keys;
    }
}

// The save question and the save run commands, which may kill the buffers
// still to be offered and the buffer to come back to: those are not offered,
// and the walk ends on the window's buffer.
TEST_F(BufferCommands, KillSomeBuffersGoesOnPastBuffersKilledMeanwhile) {
    test::TempDir dir;
    Buffer* a = test::make_buffer("a", {"a text"});
    a->modified = 1;
    named("b");
    Buffer* c = named("c");
    switch_to_buffer(c);
    test::BoundKey probe(test::probe_key, &test::kill_probe);
    test::ProbeTargets targets({"b", "c"});
    // Main: no.  a: yes, save it: yes, and its save asks for a file name.
    std::string file = dir.file("a.txt");
    EXPECT_EQ(run(cmd_kill_some_buffers, "nyy\r" + file + test::probe_key_text + "\r"), 0)
        << test::message_text();
    EXPECT_EQ(test::console().pending(), 0u);
    EXPECT_EQ(names(), std::vector<std::string>{"Main"});
    EXPECT_EQ(current_buffer, main);
    EXPECT_EQ(current_window->buffer, main);
    EXPECT_EQ(dir.read("a.txt"), "a text\r\n");
    EXPECT_STORE_SOUND();
}

TEST_F(BufferCommands, KillSomeBuffersEndsWithAFreshMain) {
    named("a");
    named("b");
    // One Y per buffer; the fresh "Main" that killing makes is not offered.
    EXPECT_EQ(run(cmd_kill_some_buffers, "yyy"), 0);
    // Main, a and b use up the three keys exactly; a key left over would mean that a buffer was
    // not offered.
    EXPECT_EQ(test::console().pending(), 0u);
    EXPECT_EQ(names(), std::vector<std::string>{"Main"});
    EXPECT_NE(current_buffer, main);
    EXPECT_EQ(current_window->buffer, current_buffer);
    EXPECT_STORE_SOUND();
}

TEST_F(BufferCommands, KillSomeBuffersAnsweredNoKeepsThem) {
    named("a");
    // One "n" each for Main and a.
    EXPECT_EQ(run(cmd_kill_some_buffers, "nn"), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Main", "a"}));
}

TEST_F(BufferCommands, ListBuffersInItsRowFormat) {
    // Sends the listing into a buffer, where its lines can be read back.
    send_typeout_to_buffer = 1;
    main->modified = 1;
    char file[] = "c:/tmp/notes.txt";
    Buffer* notes = find_file_buffer(nullptr, file, 0);
    // The unread state is what puts the "+" in this buffer's row below.
    ASSERT_EQ(notes->not_read, 1);
    cmd_list_buffers();
    Buffer* listing = find_buffer_by_name("Buffer list");
    ASSERT_NE(listing, nullptr);
    std::vector<std::string> expected = {
        "(* means buffer needs saving)",
        "(+ means file hasn't been read yet)",
        "",
        "NO Lines Type          Name         File",
        "-- ----- ----          ----         ----",
        "1  1     File        * Main         [No file]",
        "2  1     File        + notes.txt    " + std::string(buffer_file_display_name(notes)),
    };
    std::vector<std::string> texts = test::buffer_texts(listing);
    ASSERT_GE(texts.size(), expected.size());
    // Only the leading lines are compared. The size check above matters because resize would pad a
    // short listing with empty strings.
    texts.resize(expected.size());
    EXPECT_EQ(texts, expected);
}

TEST_F(BufferCommands, ListBuffersWidensTheNameColumn) {
    send_typeout_to_buffer = 1;
    named("a-rather-long-name");
    cmd_list_buffers();
    std::vector<std::string> texts = test::buffer_texts(find_buffer_by_name("Buffer list"));
    ASSERT_GE(texts.size(), 7u);
    // The name column grows from 13 to 20 characters: the 18 of the long name plus two spaces.
    EXPECT_EQ(texts[3], "NO Lines Type          Name                File");
    EXPECT_EQ(texts[6], "2  1     File          a-rather-long-name  [No file]");
}

TEST_F(BufferCommands, ListBuffersMeasuresTheBufferItIsTypedInto) {
    // The user's text in "Buffer list": the listing goes into a fresh
    // "Buffer list.1", whose name is longer than 11 and widens the column.
    send_typeout_to_buffer = 1;
    cmd_list_buffers();
    Buffer* first = find_buffer_by_name("Buffer list");
    ASSERT_NE(first, nullptr);
    switch_to_buffer(first);
    insert_string("mine", 0);
    cmd_list_buffers();
    Buffer* listing = find_buffer_by_name("Buffer list.1");
    ASSERT_NE(listing, nullptr);
    std::vector<std::string> texts = test::buffer_texts(listing);
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(texts[3], "NO Lines Type          Name           File");
    // Every row's file column lines up with the heading's, the new buffer's
    // own row included.
    for (int r = 5; r < 8; ++r) EXPECT_EQ(texts[r].find("[No file]"), 38u) << texts[r];
    EXPECT_NE(texts[7].find("Buffer list.1  [No file]"), std::string::npos) << texts[7];
}

TEST(NumberText, Decimal) {
    EXPECT_STREQ(number_text(-12), "-12");
}

}  // namespace
}  // namespace wenx
