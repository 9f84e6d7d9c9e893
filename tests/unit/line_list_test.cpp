// The line list: every way lines leave a buffer tells every holder of a line
// at once, so that no command run before the next redisplay (typeahead, a
// macro) walks a freed record.  Each case puts a holder on a line, takes the
// line out the way a command does, and checks where the holder went.
#include "files/buffer_files.h"
#include "store/line_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command/command_procs.h"
#include "command/prompt.h"
#include "display/window.h"
#include "edit/brackets.h"
#include "edit/paragraph.h"
#include "files/compile_errors.h"
#include "search/search.h"
#include "support/edit_fixture.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

using test::EditTest;

class LineList : public EditTest {
  protected:
    // Five lines "l0" .. "l4"; the point on l4.
    void SetUp() override {
        EditTest::SetUp();
        set_text("l0\nl1\nl2\nl3\nl4|");
    }
};

struct Deletion {
    const char* what;
    std::function<void()> run;
};

TEST_F(LineList, EveryHolderLeavesTheDeletedLines) {
    // The ways a command takes lines out, each leaving (line 1, index 2) as
    // the place where the deleted text began; lines 2 and 3 are gone.
    const Deletion deletions[] = {
        {"a kill over lines",
         [] {
             set_point(test::nth_line(current_buffer, 1), 2);
             push_mark(test::nth_line(current_buffer, 3), 0);
             run(cmd_kill_region);
         }},
        {"joins at a line's end",
         [] {
             set_point(test::nth_line(current_buffer, 1), 2);
             for (int i = 0; i < 4; ++i) run(cmd_delete_next_character);
         }},
        {"the line list itself, as a join does",
         [] {
             Line* kept = test::nth_line(current_buffer, 1);
             kept->address = put_line("l1l3");
             unlink_lines_after(current_buffer, kept, 2, test::nth_line(current_buffer, 3));
         }},
    };

    for (const Deletion& d : deletions) {
        set_text("l0\nl1\nl2\nl3\nl4|");
        Line* survivor = line(1);
        Line* gone = line(2);
        Window* w = current_window;
        set_window_top(w, gone);
        w->point_line = line(3);
        w->point_char = 1;
        w->flags = 0;
        Mark* mark = make_mark(gone, 1, 0);
        minibuf_history_line = nullptr;
        para_head = gone;
        para_tail = line(3);
        found_position = Position{gone, 1};
        paren_match_position = Position{line(3), 0};
        desired_screen[0].line = gone;
        physical_screen[1].line = line(3);
        HeldPosition follows(current_buffer, Position{gone, 1});
        HeldPosition drops(current_buffer, line(3), HeldPosition::OnLeave::drop);
        HeldPosition stays(current_buffer, Position{line(4), 1});

        d.run();
        ASSERT_EQ(test::buffer_texts(current_buffer),
                  (std::vector<std::string>{"l0", "l1l3", "l4"}))
            << d.what;

        EXPECT_EQ(w->top_line, survivor) << d.what;
        EXPECT_EQ(w->point_line, survivor) << d.what;
        EXPECT_EQ(w->point_char, 2) << d.what;
        EXPECT_EQ(w->flags & (window_recentre | window_take_point),
                  window_recentre | window_take_point)
            << d.what;
        EXPECT_EQ(mark->line, survivor) << d.what;
        EXPECT_EQ(para_head, nullptr) << d.what;
        EXPECT_EQ(para_tail, nullptr) << d.what;
        EXPECT_EQ(found_position.line, nullptr) << d.what;
        EXPECT_EQ(paren_match_position.line, nullptr) << d.what;
        EXPECT_EQ(desired_screen[0].line, nullptr) << d.what;
        EXPECT_EQ(physical_screen[1].line, nullptr) << d.what;
        EXPECT_EQ(follows.line(), survivor) << d.what;
        EXPECT_EQ(follows.char_index(), 2) << d.what;
        EXPECT_EQ(drops.line(), nullptr) << d.what;
        EXPECT_EQ(stays.line(), line(2)) << d.what;
        EXPECT_EQ(stays.char_index(), 1) << d.what;
        EXPECT_STORE_SOUND() << d.what;
        delete_mark(mark);
    }
}

// The point's own line leaving moves the point where the text went; the
// working line's edits of the leaving line go with it.
TEST_F(LineList, ThePointLeavesWithItsLine) {
    set_point(line(2), 1);
    line_buffer[0] = 'X';
    line_buffer_changed = 1;
    unlink_lines_after(current_buffer, line(1), 2, line(2));
    EXPECT_EQ(text(), "l0\nl1|\nl3\nl4");
    EXPECT_STORE_SOUND();
}

// Emptying a buffer moves every holder to its one new line at index 0.
TEST_F(LineList, EmptyingTheBufferMovesHoldersToItsNewLine) {
    Window* w = current_window;
    set_window_top(w, line(3));
    w->point_line = line(4);
    w->point_char = 2;
    Mark* mark = make_mark(line(2), 1, 1);
    HeldPosition held(current_buffer, Position{line(3), 2});
    clear_buffer_text(current_buffer);
    Line* only = current_buffer->first_line;
    EXPECT_EQ(text(), "|");
    EXPECT_EQ(w->top_line, only);
    EXPECT_EQ(w->point_line, only);
    EXPECT_EQ(w->point_char, 0);
    EXPECT_EQ(mark->line, only);
    EXPECT_EQ(mark->char_index, 0);
    EXPECT_EQ(held.line(), only);
    EXPECT_EQ(held.char_index(), 0);
    EXPECT_STORE_SOUND();
    delete_mark(mark);
}

// Killing a buffer: its holds and its lines' holders let go, and the error
// list that pointed into it goes.
TEST_F(LineList, KillingABufferLetsGoOfItsLines) {
    Buffer* main = current_buffer;
    Buffer* other = test::make_buffer("other", {"o0", "o1"});
    HeldPosition held(other, Position{other->first_line, 1});
    para_head = other->first_line;
    desired_screen[2].line = other->last_line;
    add_error(nullptr, main->first_line, other, other->last_line, 0);
    error_buffer = main;
    switch_to_buffer(main);
    kill_buffer(other);
    EXPECT_EQ(held.buffer(), nullptr);
    EXPECT_EQ(held.line(), nullptr);
    EXPECT_EQ(para_head, nullptr);
    EXPECT_EQ(desired_screen[2].line, nullptr);
    EXPECT_EQ(error_list_head, nullptr);
    EXPECT_STORE_SOUND();
}

// An error entry is never moved: the entry whose file line went is passed
// over from then on.
TEST_F(LineList, AnErrorEntryLosesItsDeletedLine) {
    Buffer* b = current_buffer;
    add_error(nullptr, line(0), b, line(2), 0);
    error_buffer = b;
    unlink_lines_after(b, line(1), 2, line(2));
    EXPECT_EQ(current_error->file_line, nullptr);
    EXPECT_EQ(current_error->error_line, line(0));
    EXPECT_EQ(error_is_valid(), 0);
    EXPECT_STORE_SOUND();
    free_error_list();
    error_buffer = nullptr;
}

}  // namespace
}  // namespace wenx
