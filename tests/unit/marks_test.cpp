// Marks, the mark ring and its commands, and the marks following insertions
// and deletions.
#include "edit/mark_commands.h"
#include "files/buffer_files.h"
#include "store/line_list.h"
#include "store/marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "command/numeric_arg.h"
#include "display/message.h"
#include "edit/insert.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/point.h"
#include "support/store_check.h"

namespace wenx {
namespace {

// Each test gets a fresh store and a current buffer b with lines of 11, 11, 19 and 1 characters.
// The one-character last line makes clamping visible, since a point sent to any index above 1
// there must land on 1.
class Marks : public ::testing::Test {
  protected:
    void SetUp() override {
        test::reset_store();
        b = test::make_buffer("text", {"line A text", "line B text", "line C text is long", "D"});
    }
    void TearDown() override { test::reset_store(); }

    Line* line(int n) { return test::nth_line(b, n); }
    // A position compares equal only when it names the same Line record and the same index, so two
    // lines with equal text still differ.
    struct At {
        Line* line;
        int index;
        bool operator==(const At&) const = default;
    };
    static At at(const Mark* m) { return {m->line, m->char_index}; }
    At point() const { return {b->line, b->char_index}; }

    Buffer* b = nullptr;
};

TEST_F(Marks, SetMarkThenExchange) {
    // With no mark yet, the exchange unwinds instead of returning, so it has to run inside
    // unwind_code, which turns the unwind into a value to compare.
    EXPECT_EQ(test::unwind_code([] { cmd_exchange_point_and_mark(); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "No mark.");
    set_point(line(1), 3);
    cmd_set_mark();
    EXPECT_EQ(test::message_text(), "[Point pushed]");
    set_point(line(2), 7);
    cmd_exchange_point_and_mark();
    EXPECT_EQ(point(), (At{line(1), 3}));
    // The exchange is a swap: point goes to the mark's (1, 3) and the mark takes over the point's
    // old place (2, 7), so a second exchange would lead back.
    EXPECT_EQ(at(current_mark()), (At{line(2), 7}));
    EXPECT_TRUE(current_mark()->flags & mark_floats);
    EXPECT_STORE_SOUND();
}

TEST_F(Marks, RingMarksFloatAsTheVariableSays) {
    marks_should_float = 0;
    push_mark(line(0), 1);
    EXPECT_FALSE(current_mark()->flags & mark_floats);
    // The variable is read when a mark is pushed, so a change takes effect from the next push on.
    marks_should_float = 1;
    push_mark(line(0), 2);
    EXPECT_TRUE(current_mark()->flags & mark_floats);
}

// The ring has eight slots, and a push advances ring_index before it stores. Push 0 therefore
// fills slot 1, push 7 wraps round to slot 0, and push 8 lands on slot 1 again. It takes over the
// mark found there, so the buffer's list stays at eight marks and slot 2 still holds push 1.
TEST_F(Marks, NinePushesReuseTheFirstSlot) {
    for (int i = 0; i < 9; ++i) {
        // Cleared on each round so that every push has to write the message itself.
        message_buffer[0] = '\0';
        push_mark(line(0), i);
        EXPECT_EQ(test::message_text(), "[Point pushed]");
    }
    int count = 0;
    for (Mark* m = b->marks; m; m = m->next) ++count;
    EXPECT_EQ(count, 8);
    EXPECT_EQ(b->ring_index, 1);
    EXPECT_EQ(b->mark_ring[1]->char_index, 8);
    EXPECT_EQ(b->mark_ring[2]->char_index, 1);
    EXPECT_STORE_SOUND();
}

// The three pushes fill slots 1 to 3. The pops walk down through 3, 2 and 1, and the fourth
// reaches slot 0, where the first pop filed the starting point, so the walk ends where it began.
TEST_F(Marks, PopMarkVisitsTheMarksAndThenTheFiledPoint) {
    push_mark(line(0), 1);
    push_mark(line(1), 2);
    push_mark(line(2), 3);
    set_point(line(3), 1);
    cmd_pop_mark();
    EXPECT_EQ(point(), (At{line(2), 3}));
    // The point is filed behind the oldest mark.
    EXPECT_EQ(at(b->mark_ring[0]), (At{line(3), 1}));
    EXPECT_STORE_SOUND();
    cmd_pop_mark();
    EXPECT_EQ(point(), (At{line(1), 2}));
    cmd_pop_mark();
    EXPECT_EQ(point(), (At{line(0), 1}));
    cmd_pop_mark();
    EXPECT_EQ(point(), (At{line(3), 1}));
    EXPECT_STORE_SOUND();
}

TEST_F(Marks, PopMarkWithAFullRingSwaps) {
    for (int i = 0; i < 8; ++i) push_mark(line(i % 4), i);
    ASSERT_EQ(b->ring_index, 0);
    set_point(line(3), 0);
    cmd_pop_mark();
    EXPECT_EQ(point(), (At{line(3), 1}));  // the mark at index 7, clamped
    // No slot is free behind the oldest mark, so the old point takes the slot of the mark just
    // visited, and ring_index then wraps from 0 back to 7.
    EXPECT_EQ(at(b->mark_ring[0]), (At{line(3), 0}));
    EXPECT_EQ(b->ring_index, 7);
    EXPECT_STORE_SOUND();
}

// On a fresh ring the slot at index 0 is null. The pop must then leave point and index alone and
// must not file the point either, which is why the mark list is still empty.
TEST_F(Marks, PopMarkWithAnEmptySlotDoesNothing) {
    set_point(line(1), 1);
    cmd_pop_mark();
    EXPECT_EQ(point(), (At{line(1), 1}));
    EXPECT_EQ(b->ring_index, 0);
    EXPECT_EQ(b->marks, nullptr);
}

TEST_F(Marks, SetMarkWithAnArgumentPops) {
    push_mark(line(2), 4);
    set_point(line(0), 0);
    // The command reads its argument from shared state, so the test sets it before the call and
    // clears it afterwards.
    set_arg_value(4);
    cmd_set_mark();
    clear_arg();
    EXPECT_EQ(point(), (At{line(2), 4}));
}

TEST_F(Marks, GoToMarkClampsAndDeleteRefusesStrangers) {
    // The mark itself may hold index 40 on a one-character line. Only the point is limited, to 1,
    // when it goes there.
    Mark* m = make_mark(line(3), 40, 0);
    go_to_mark(m);
    EXPECT_EQ(point(), (At{line(3), 1}));
    go_to_mark(nullptr);
    EXPECT_EQ(point(), (At{line(3), 1}));
    set_mark_position(m, line(1), 2);
    EXPECT_EQ(at(m), (At{line(1), 2}));
    delete_mark(m);
    EXPECT_EQ(b->marks, nullptr);
    EXPECT_STORE_SOUND();

    Buffer* other = test::make_buffer("other", {"x"});
    Mark* foreign = make_mark(other->first_line, 0, 0);
    // Making a buffer also makes it current, so b has to be selected again before foreign counts
    // as the mark of another buffer.
    switch_to_buffer(b);
    EXPECT_EQ(test::unwind_code([&] { delete_mark(foreign); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Unknown mark!");
    // The refusal comes before any unlinking: the mark is still at the head of its own buffer's
    // list.
    EXPECT_EQ(other->marks, foreign);
    EXPECT_STORE_SOUND();
}

TEST_F(Marks, SetAllMarksMovesEveryMark) {
    Mark* m1 = make_mark(line(0), 3, 1);
    Mark* m2 = make_mark(line(2), 5, 0);
    // Fixed marks move here as well as floating ones, and the flags of each are left as they were.
    set_all_marks(b, line(3), 1);
    EXPECT_EQ(at(m1), (At{line(3), 1}));
    EXPECT_EQ(at(m2), (At{line(3), 1}));
    EXPECT_EQ(m1->flags, mark_floats);
    EXPECT_EQ(m2->flags, 0);
}

TEST_F(Marks, InsertionMovesOnlyFloatingMarksAfterIt) {
    // Typing a character at index 4 of line A.
    struct Case {
        int index;
        bool floats;
        int after;
    };
    const Case cases[] = {{5, true, 6}, {4, true, 4}, {3, true, 3}, {5, false, 5}, {9, true, 10}};
    for (const Case& c : cases) {
        Mark* m = make_mark(line(0), c.index, c.floats ? 1 : 0);
        // The insertion runs from index 4 to index 5, so floating marks beyond 4 gain 5 - 4 = 1,
        // as in 9 to 10. A mark exactly at 4 stays in front of the new character.
        fix_marks_on_insert(line(0), 4, line(0), 5);
        EXPECT_EQ(at(m), (At{line(0), c.after})) << c.index << c.floats;
        delete_mark(m);
    }
    // A mark on another line stays.
    Mark* other = make_mark(line(1), 9, 1);
    fix_marks_on_insert(line(0), 4, line(0), 5);
    EXPECT_EQ(at(other), (At{line(1), 9}));
}

TEST_F(Marks, AMarkPastItsLineEndNeverPassesTheLongestLine) {
    // A mark left far past the end of its line (the text there was deleted)
    // moves with what is inserted before it, or joined onto the line before,
    // only as far as the longest line reaches.
    struct Case {
        int index;
        int after;
    };
    const Case inserted[] = {
        {400, 420}, {490, 510}, {505, mark_index_limit}, {510, mark_index_limit}};
    for (const Case& c : inserted) {
        Mark* m = make_mark(line(0), c.index, 1);
        // Twenty characters go in at index 4. 490 becomes exactly 510, while 505 would become 525
        // and is held at the limit.
        fix_marks_on_insert(line(0), 4, line(0), 24);
        EXPECT_EQ(at(m), (At{line(0), c.after})) << c.index;
        delete_mark(m);
    }
    Mark* joined = make_mark(line(1), 500, 0);
    // Joining would carry the mark to 300 + (500 - 2) = 798, which is again held at the limit. The
    // mark does not float, yet a deletion moves it all the same.
    fix_marks_on_delete(line(0), 300, line(1), 2);
    EXPECT_EQ(at(joined), (At{line(0), mark_index_limit}));
    EXPECT_EQ(mark_index_limit, 510);
}

TEST_F(Marks, BreakingALineTakesFloatingMarksToTheNewLine) {
    Mark* floating = make_mark(line(1), 8, 1);
    Mark* fixed = make_mark(line(1), 8, 0);
    Mark* before = make_mark(line(1), 2, 1);
    // The break at index 5: the text after it goes to a new line.
    set_point(line(1), 5);
    Line* added = insert_line_after(b, line(1));
    added->address = put_line("text");
    line_buffer[5] = '\0';
    mark_modified();
    fix_marks_on_insert(line(1), 5, added, 0);
    // The floating mark keeps its distance from the break: 8 - 5 = 3 characters into the new line.
    // The fixed one keeps line and index, although its line now ends at 5.
    EXPECT_EQ(at(floating), (At{added, 3}));
    EXPECT_EQ(at(fixed), (At{line(1), 8}));
    EXPECT_EQ(at(before), (At{line(1), 2}));
    EXPECT_STORE_SOUND();
}

// Unlike an insertion, a deletion moves fixed marks too. Marks inside the deleted range collapse
// to its start, and marks behind it keep their distance from its end: (C, 6) becomes (A, 3 + 6 -
// 2) = (A, 7).
TEST_F(Marks, DeletionPullsMarksToItsStart) {
    struct Case {
        int line;
        int index;
        bool floats;
        int to_line;
        int to_index;
    };
    // Deleting from (A, 3) to (C, 2), A taking over the rest of C.
    const Case across[] = {
        {1, 5, true, 0, 3}, {2, 1, false, 0, 3}, {2, 6, true, 0, 7},  {2, 2, true, 0, 3},
        {0, 2, true, 0, 2}, {0, 3, true, 0, 3},  {0, 8, false, 0, 3}, {3, 0, true, 3, 0},
    };
    std::vector<Mark*> marks;
    for (const Case& c : across)
        marks.push_back(make_mark(line(c.line), c.index, c.floats ? 1 : 0));
    Line* a = line(0);
    // Only the marks are adjusted. The lines themselves stay in the buffer, so line(n) still finds
    // the same records when the results are checked.
    fix_marks_on_delete(a, 3, line(2), 2);
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(at(marks[i]), (At{line(across[i].to_line), across[i].to_index})) << i;
    for (Mark* m : marks) delete_mark(m);

    // Deleting two characters at index 4 of one line.
    const Case within[] = {
        {1, 5, true, 1, 4}, {1, 9, false, 1, 7}, {1, 4, true, 1, 4},
        {1, 6, true, 1, 4}, {1, 3, true, 1, 3},
    };
    marks.clear();
    for (const Case& c : within)
        marks.push_back(make_mark(line(c.line), c.index, c.floats ? 1 : 0));
    // On a single line the same rule gives 9 - 2 = 7, while 5 and 6 both fall to 4.
    fix_marks_on_delete(line(1), 4, line(1), 6);
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(at(marks[i]), (At{line(within[i].to_line), within[i].to_index})) << i;
    for (const Mark* m : marks) EXPECT_EQ(m->flags & ~mark_floats, 0);
    EXPECT_STORE_SOUND();
}

}  // namespace
}  // namespace wenx
