// Typeout: pages over the screen with "--more--", the keys that end a
// listing, pieces of lines, and typeout into a buffer that never empties a
// buffer holding the user's text.
#include "display/typeout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/key_reader.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/window.h"
#include "files/buffer_files.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/point.h"
#include "support/editor_session.h"
#include "support/probes.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

// The characters a screen row shows, trailing blanks dropped.
std::string screen_row(int r) {
    // The high bit of each cell is masked off, so the text compares as plain 7-bit characters.
    const unsigned char* cell = screen_text[r].start;
    std::string text;
    for (int c = 0; c < terminal_columns; ++c) text += static_cast<char>(cell[c] & 0x7F);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // the empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class Typeout : public ::testing::Test {
protected:
    void SetUp() override {
        test::start_editor();
        send_typeout_to_buffer = 0;
    }
    void TearDown() override {
        // A listing that waited for a key its test had not scripted is counted here and fails the
        // test.
        EXPECT_EQ(test::console().reads_without_keys(), 0);
        send_typeout_to_buffer = 0;
        in_typeout = 0;
        // pop_back_key gives a negative value once nothing is pushed back. Keys left over from a
        // listing would otherwise be read by the next test.
        while (pop_back_key() >= 0) {
        }
        test::console().reset();
        test::reset_store();
    }
    // Both ends are included: lines(1, 40) makes 40 typeout calls.
    static void lines(int first, int last) {
        for (int i = first; i <= last; ++i) typeout("line %d", i);
    }
};

TEST_F(Typeout, PagesWithMoreAndEndsWithDashes) {
    if constexpr (pc_build) GTEST_SKIP() << "the PC screen is drawn by its own writers";
    int page = window_rows - 1;  // text rows of one page
    // Both keys are queued before the listing starts: the space answers "--more--", and the x is
    // read by typeout_stop.
    test::console().type(" x");
    typeout_start("Listing", 1);
    EXPECT_EQ(in_typeout, 1);
    lines(1, page);
    for (int r = 0; r < page; ++r) EXPECT_EQ(screen_row(r), "line " + std::to_string(r + 1));
    // The new page starts again at row 0, so its seven lines fill rows 0 to 6 and the dashes land
    // on row 7.
    lines(page + 1, page + 7);  // the first of these waits at "--more--"
    for (int r = 0; r < 7; ++r) EXPECT_EQ(screen_row(r), "line " + std::to_string(page + 1 + r));
    typeout_stop();
    EXPECT_EQ(screen_row(7), "----------");
    EXPECT_EQ(in_typeout, 0);
    // Typeout has written over this row, so the record of what it shows must no longer match any
    // known line.
    EXPECT_EQ(physical_screen[7].identity, identity_unknown);
    EXPECT_EQ(pop_back_key(), 'x');  // the key after the listing is the next command
}

struct StopCase {
    int key;
    int pushed;  // the key pushed back, or -1
};

TEST_F(Typeout, AKeyOtherThanSpaceAtMoreStopsTheListing) {
    // An ordinary key stops the listing and is kept as the next command. Keys 7 and 127 stop it
    // too but are swallowed, so pop_back_key then gives -1.
    const StopCase cases[] = {{'x', 'x'}, {7, -1}, {127, -1}};
    for (const StopCase& c : cases) {
        test::console().type_key(c.key);
        typeout_start("Listing", 1);
        // The wait comes only if 40 lines overflow a page of window_rows - 1 rows. The calls made
        // after the stop must ask for no further key.
        lines(1, 40);
        EXPECT_EQ(typeout_stopped, 1);
        typeout_stop();  // nothing more is read
        EXPECT_EQ(in_typeout, 0);
        EXPECT_EQ(pop_back_key(), c.pushed) << c.key;
        EXPECT_EQ(test::console().pending(), 0u);
    }
}

TEST_F(Typeout, PiecesMakeOneLine) {
    if constexpr (pc_build) GTEST_SKIP() << "the PC screen is drawn by its own writers";
    test::console().type(" ");
    // With 0 as the second argument, calls add to the open line until a null format ends it. With
    // 1, as in the other tests, each call makes a line of its own.
    typeout_start("Listing", 0);
    typeout("ab");
    typeout("%d", 12);
    typeout("c");
    typeout(nullptr);
    typeout("next");
    typeout_stop();  // ends the open line first
    EXPECT_EQ(screen_row(0), "ab12c");
    EXPECT_EQ(screen_row(1), "next");
    EXPECT_EQ(screen_row(2), "----------");
}

TEST_F(Typeout, IntoABufferShownInAnotherWindow) {
    send_typeout_to_buffer = 1;
    Window* before = current_window;
    Buffer* main = current_buffer;
    typeout_start("Listing", 1);
    lines(1, 40);
    typeout_stop();
    Buffer* listing = find_buffer_by_name("Listing");
    ASSERT_NE(listing, nullptr);
    std::vector<std::string> texts = test::buffer_texts(listing);
    // The 40 lines each end with a newline, which leaves an empty 41st line.
    ASSERT_EQ(texts.size(), 41u);
    EXPECT_EQ(texts[0], "line 1");
    EXPECT_EQ(texts[39], "line 40");
    EXPECT_EQ(listing->type, buffer_scratch);
    // The point goes back to the start of the listing, although the text was added at its end.
    EXPECT_EQ(listing->line, listing->first_line);
    EXPECT_EQ(listing->char_index, 0);
    EXPECT_EQ(current_window, before);
    EXPECT_EQ(current_buffer, main);
    EXPECT_NE(window_of_buffer(listing), nullptr);
    EXPECT_EQ(in_typeout, 0);
    // A second listing replaces the first.
    typeout_start("Listing", 1);
    typeout("only");
    typeout_stop();
    EXPECT_EQ(test::buffer_texts(listing), (std::vector<std::string>{"only", ""}));
    EXPECT_STORE_SOUND();
}

// Making the listing's buffer runs its auto-execute entries, which may delete
// the window the listing started in: it is not selected again.
TEST_F(Typeout, AWindowDeletedWhileTheBufferIsMadeIsNotSelectedAgain) {
    send_typeout_to_buffer = 1;
    test::AutoExecuteFor entry(test::command_named("delete-other-windows"));
    typeout_start("Listing", 1);
    typeout("only");
    typeout_stop();
    ASSERT_EQ(test::window_count(), 1);
    EXPECT_EQ(current_window, first_window);
    EXPECT_STREQ(current_window->buffer->name, "Listing");
    EXPECT_EQ(current_buffer, current_window->buffer);
    EXPECT_STORE_SOUND();
}

TEST_F(Typeout, ABufferWithTheUsersTextIsNeverEmptied) {
    send_typeout_to_buffer = 1;
    // Two buffers stand in the way for different reasons: this one is modified, the next is
    // unmodified but has a file name. The listing must pass over both names and end up in
    // "Listing.2".
    Buffer* edited = test::make_buffer("Listing", {"my text"});
    edited->modified = 1;
    Buffer* visiting = test::make_buffer("Listing.1", {"file text"});
    char file[] = "c:/tmp/listing.1";
    set_buffer_file_name(visiting, file);
    visiting->modified = 0;
    switch_to_buffer(buffer_list);
    typeout_start("Listing", 1);
    typeout("typed out");
    typeout_stop();
    EXPECT_EQ(test::buffer_texts(edited), std::vector<std::string>{"my text"});
    EXPECT_EQ(test::buffer_texts(visiting), std::vector<std::string>{"file text"});
    Buffer* fresh = find_buffer_by_name("Listing.2");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(test::buffer_texts(fresh), (std::vector<std::string>{"typed out", ""}));
    EXPECT_STORE_SOUND();
}

}  // namespace
}  // namespace wenx
