// The point, the working line and the line primitives.
#include "edit/motion.h"
#include "files/buffer_files.h"
#include "store/point.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/marks.h"
#include "support/store_check.h"

namespace wenx {
namespace {

// Every test begins with a reset store and the five lines below, numbered from 0 by line(). The
// tests count on make_buffer leaving its buffer current with the point on the first line: the
// first one edits line_buffer without setting the point before.
class Point : public ::testing::Test {
  protected:
    void SetUp() override {
        test::reset_store();
        b = test::make_buffer("text", {"alpha", "beta", "", "", "gamma delta"});
    }
    void TearDown() override { test::reset_store(); }

    Line* line(int n) { return test::nth_line(b, n); }

    // Belongs to the store, not to the fixture, so it is not freed here; after reset_store it must
    // no longer be used.
    Buffer* b = nullptr;
};

// The stored line has 5 characters but the edited one in line_buffer has 8, and 50 is clamped to
// 8: the limit is the pending text. The edit stays pending, as the unchanged address, the
// unchanged temporary offset and the flag still at 1 show.
TEST_F(Point, SettingThePointOnItsLineClampsAndStoresNothing) {
    std::strcpy(line_buffer, "alphabet");
    mark_modified();
    std::uint32_t address = line(0)->address;
    std::uint32_t offset = next_tmp_offset;
    set_point(line(0), 50);
    EXPECT_EQ(b->char_index, 8);
    EXPECT_EQ(line(0)->address, address);
    EXPECT_EQ(next_tmp_offset, offset);
    EXPECT_EQ(line_buffer_changed, 1);
    EXPECT_STORE_SOUND();
    set_point(line(0), -3);
    EXPECT_EQ(b->char_index, 0);
}

TEST_F(Point, LeavingAnEditedLineStoresItOnlyWhenItDiffers) {
    // An edit stores the new text at a new address.
    std::strcpy(line_buffer, "alphas");
    mark_modified();
    std::uint32_t address = line(0)->address;
    set_point(line(1), 2);
    EXPECT_NE(line(0)->address, address);
    EXPECT_EQ(test::stored_text(line(0)->address), "alphas");
    EXPECT_STREQ(line_buffer, "beta");
    EXPECT_EQ(b->char_index, 2);
    EXPECT_EQ(line_buffer_changed, 0);
    EXPECT_STORE_SOUND();

    // An edit undone stores nothing.
    std::strcpy(line_buffer, "betas");
    mark_modified();
    // Cuts "betas" back to "beta" after the change was flagged. The flag alone would have the line
    // stored; only a comparison with the stored text tells that nothing differs.
    line_buffer[4] = '\0';
    address = line(1)->address;
    std::uint32_t offset = next_tmp_offset;
    set_point(line(4), 0);
    EXPECT_EQ(line(1)->address, address);
    EXPECT_EQ(next_tmp_offset, offset);
    EXPECT_EQ(line_buffer_changed, 0);
    EXPECT_EQ(test::buffer_texts(b),
              (std::vector<std::string>{"alphas", "beta", "", "", "gamma delta"}));
    EXPECT_STORE_SOUND();
}

// A null line stands for the current one, but unlike set_point on the same line this stores the
// pending edit before the text is loaded again. A null Position pointer is accepted as well.
TEST_F(Point, ANullPositionLineReloadsTheSameLine) {
    set_point(line(4), 3);
    std::strcpy(line_buffer, "gam");
    mark_modified();
    Position p{nullptr, 99};
    set_point_pos(&p);
    EXPECT_EQ(b->line, line(4));
    EXPECT_STREQ(line_buffer, "gam");
    EXPECT_EQ(b->char_index, 3);
    EXPECT_EQ(test::stored_text(line(4)->address), "gam");
    set_point_pos(nullptr);
    EXPECT_EQ(b->char_index, 3);
    Position got;
    get_point_pos(&got);
    EXPECT_EQ(got.line, line(4));
    EXPECT_EQ(got.char_index, 3);
    EXPECT_STORE_SOUND();
}

// The end of the buffer is the index after the last character, 11 for "gamma delta". Line numbers
// count from 1, so line(3) is number 4.
TEST_F(Point, BufferStartAndEnd) {
    go_to_buffer_end();
    EXPECT_EQ(b->line, line(4));
    EXPECT_EQ(b->char_index, 11);
    go_to_buffer_start();
    EXPECT_EQ(b->line, line(0));
    EXPECT_EQ(b->char_index, 0);
    EXPECT_EQ(current_line_number(), 1);
    set_point(line(3), 0);
    EXPECT_EQ(current_line_number(), 4);
    EXPECT_STORE_SOUND();
}

// Steps beyond either end stop at the last or first line, and a negative count walks the other
// way: line(3) with -2 gives line(1). line_in_list searches forward only, starting with its first
// argument, so a line is found from itself but not from a later one.
TEST_F(Point, WalkingLines) {
    EXPECT_EQ(next_line(line(4), 5), line(4));
    EXPECT_EQ(next_line(line(0), 2), line(2));
    EXPECT_EQ(next_line(line(3), -2), prev_line(line(3), 2));
    EXPECT_EQ(prev_line(line(1), 7), line(0));
    EXPECT_EQ(prev_line(line(1), -1), line(2));
    EXPECT_EQ(next_line(nullptr, 1), nullptr);
    EXPECT_EQ(prev_line(nullptr, 1), nullptr);
    EXPECT_EQ(last_line_of(line(1)), line(4));
    EXPECT_EQ(line_in_list(line(1), line(3)), 1);
    EXPECT_EQ(line_in_list(line(1), line(0)), 0);
    EXPECT_EQ(line_in_list(line(1), line(1)), 1);
}

TEST_F(Point, OrderingPositions) {
    Buffer* other = test::make_buffer("other", {"x"});
    switch_to_buffer(b);
    // `order` is 1 only when the first position is strictly before the second, so equal positions
    // give 0. The character index counts only within one line: {0,9} precedes {3,0}. `distance` is
    // the number of lines apart in either direction, left in the global line_order_distance by the
    // call.
    struct Case {
        int l1, c1, l2, c2;
        int order, distance;
    };
    const Case cases[] = {
        {1, 2, 1, 2, 0, 0}, {1, 2, 1, 3, 1, 0}, {1, 3, 1, 2, 0, 0},
        {0, 9, 3, 0, 1, 3}, {3, 0, 0, 9, 0, 3}, {4, 0, 0, 0, 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_order(line(c.l1), c.c1, line(c.l2), c.c2), c.order) << c.l1 << c.l2;
        EXPECT_EQ(line_order_distance, c.distance);
    }
    // Lines of different buffers have no order: the result is -1, and the distance is reset to 0
    // instead of keeping the 4 of the last case.
    EXPECT_EQ(line_order(line(0), 0, other->first_line, 0), -1);
    EXPECT_EQ(line_order_distance, 0);
    EXPECT_EQ(lines_between(line(1), line(3)), 2);
    EXPECT_EQ(lines_between(line(3), line(1)), 2);
    EXPECT_EQ(lines_between(line(2), line(2)), 0);
    EXPECT_EQ(lines_between(line(2), other->first_line), 0);

    // Equal positions do not precede each other: swapped, with no change seen.
    Line* l1 = line(1);
    // order_positions changes its arguments in place, so they have to be variables.
    Line* l2 = line(1);
    int c1 = 2, c2 = 2;
    EXPECT_EQ(order_positions(l1, c1, l2, c2), 1);
    // Line and index are swapped together: (3,1) and (1,4) become (1,4) and (3,1), and a second
    // call finds them in order and returns 0.
    l1 = line(3), c1 = 1, l2 = line(1), c2 = 4;
    EXPECT_EQ(order_positions(l1, c1, l2, c2), 1);
    EXPECT_EQ(l1, line(1));
    EXPECT_EQ(c1, 4);
    EXPECT_EQ(l2, line(3));
    EXPECT_EQ(c2, 1);
    EXPECT_EQ(order_positions(l1, c1, l2, c2), 0);
    // Unrelated lines also give 0 and stay as they are, so 0 does not prove that two positions are
    // in order.
    Line* unrelated = other->first_line;
    EXPECT_EQ(order_positions(l1, c1, unrelated, c2), 0);
    EXPECT_EQ(l1, line(1));
    EXPECT_STORE_SOUND();
}

// The current line is read from line_buffer, pending edit included, and other lines from the
// store. Both ways must leave the length in fetched_line_length.
TEST_F(Point, LineTexts) {
    set_point(line(1), 0);
    std::strcpy(line_buffer, "bet");
    mark_modified();
    char out[line_buffer_size];
    EXPECT_STREQ(line_text(line(1)), "bet");
    EXPECT_STREQ(line_text(line(4)), "gamma delta");
    EXPECT_EQ(copy_line_text(line(1), out), out);
    EXPECT_STREQ(out, "bet");
    EXPECT_EQ(fetched_line_length, 3);
    copy_line_text(line(0), out);
    EXPECT_STREQ(out, "alpha");
    EXPECT_EQ(fetched_line_length, 5);
    // Source and destination are the same memory here, and the pending edit must come through
    // unharmed.
    copy_line_text(line(1), line_buffer);
    EXPECT_STREQ(line_buffer, "bet");
    EXPECT_EQ(fetched_line_length, 3);
    EXPECT_EQ(line_length(line(4)), 11);
    EXPECT_EQ(line_length(line(1)), 3);
}

TEST_F(Point, FarJumpsPushTheMark) {
    Buffer* big = test::make_buffer("big", std::vector<std::string>(40, "x"));
    struct Case {
        int distance;
        bool pushes;
    };
    // The threshold lies between 21 and 22 lines, in both directions. The buffer's 40 lines leave
    // room for each jump, 30 - 22 = 8 for the backward one; otherwise next_line would stop at an
    // end and shorten the distance.
    for (const Case& c : {Case{21, false}, Case{22, true}, Case{-22, true}, Case{30, true}}) {
        Line* from = test::nth_line(big, c.distance < 0 ? 30 : 0);
        set_point(from, 0);
        // Cleared so that the message of an earlier round cannot pass for this one's.
        message_buffer[0] = '\0';
        int ring_index = big->ring_index;
        push_mark_if_far(next_line(from, c.distance));
        EXPECT_EQ(big->ring_index != ring_index, c.pushes) << c.distance;
        EXPECT_EQ(test::message_text(), c.pushes ? "[Point pushed]" : "") << c.distance;
        if (c.pushes) {
            // The mark keeps the place being left, not the target of the jump.
            EXPECT_EQ(current_mark()->line, from);
        }
    }
    EXPECT_STORE_SOUND();
}

// The mode line is marked for redrawing only when the modified flag really changes, while
// line_buffer_changed is set by every mark_modified call. Both globals are cleared by hand between
// the steps to tell the calls apart.
TEST_F(Point, TheModifiedFlag) {
    mode_line_dirty = 0;
    line_buffer_changed = 0;
    mark_modified();
    EXPECT_EQ(b->modified, 1);
    EXPECT_EQ(mode_line_dirty, 1);
    mode_line_dirty = 0;
    line_buffer_changed = 0;
    mark_modified();
    EXPECT_EQ(mode_line_dirty, 0);
    EXPECT_EQ(line_buffer_changed, 1);
    mark_unmodified();
    EXPECT_EQ(b->modified, 0);
    EXPECT_EQ(mode_line_dirty, 1);
    mode_line_dirty = 0;
    mark_unmodified();
    EXPECT_EQ(mode_line_dirty, 0);
}

// The limit of 512 counts the terminator: 510 characters plus one make 511 and still fit, one more
// does not. A refused insertion leaves the text untouched, so the check has to come before
// anything is moved. INT_MAX covers a count whose sum with the length does not fit in an int.
TEST_F(Point, InsertingCharactersStaysWithinTheLimit) {
    char text[line_buffer_size];
    std::string s510(510, 'x');
    std::strcpy(text, s510.c_str());
    insert_chars_in_string('y', text, 3, 1, 512);
    EXPECT_EQ(std::strlen(text), 511u);
    EXPECT_EQ(text[3], 'y');
    std::string before = text;
    for (int count : {1, 2, 600, INT_MAX}) {
        message_buffer[0] = '\0';
        EXPECT_EQ(test::unwind_code([&] { insert_chars_in_string('z', text, 0, count, 512); }),
                  unwind_complaint)
            << count;
        EXPECT_EQ(test::message_text(), "[line too long]");
        EXPECT_EQ(before, text);
    }
    std::strcpy(text, "abc");
    // A zero or negative count inserts nothing and raises no complaint.
    insert_chars_in_string('-', text, 1, 0, 512);
    insert_chars_in_string('-', text, 1, -4, 512);
    EXPECT_STREQ(text, "abc");
    // Index 3 is the terminator of "abc", so this appends.
    insert_chars_in_string('-', text, 3, 2, 512);
    EXPECT_STREQ(text, "abc--");
    insert_chars_in_string('+', text, 0, 2, 512);
    EXPECT_STREQ(text, "++abc--");
}

TEST_F(Point, CopyingIntoTheLineStopsAt510) {
    char text[line_buffer_size];
    std::strcpy(text, "start");
    // The copy overwrites from index 4 on, and the text ends where the copy ends: 4 + 505 = 509
    // characters.
    std::string piece(505, 'p');
    copy_into_line(text, 4, piece.c_str());  // the last character at 508
    EXPECT_EQ(std::strlen(text), 509u);
    std::string s(506, 'q');
    copy_into_line(text, 4, s.c_str());  // ends exactly at 509
    EXPECT_EQ(std::strlen(text), 510u);
    std::string before = text;
    // Now 4 + 507 = 511 would pass the limit of 510, and the call unwinds before changing the
    // text.
    s += 'r';
    EXPECT_EQ(test::unwind_code([&] { copy_into_line(text, 4, s.c_str()); }), unwind_error);
    EXPECT_EQ(test::message_text(), "[line too long]");
    EXPECT_EQ(before, text);
    copy_into_line(text, 510, "");
    EXPECT_EQ(std::strlen(text), 510u);
}

// From line(1) both followers are empty. From line(2) the second is "gamma delta", and from
// line(3) only one line follows at all.
TEST_F(Point, NextTwoLinesEmpty) {
    set_point(line(1), 0);
    EXPECT_EQ(next_two_lines_empty(), 1);
    set_point(line(2), 0);
    EXPECT_EQ(next_two_lines_empty(), 0);
    set_point(line(3), 0);
    EXPECT_EQ(next_two_lines_empty(), 0);
}

TEST_F(Point, AWindowTakesTheBuffersPoint) {
    Buffer* other = test::make_buffer("other", {"one", "two", "three"});
    Window* w = test::make_windows({b});
    // Gives the other buffer a point away from its start, so the window cannot match it by
    // default.
    set_point(test::nth_line(other, 2), 1);
    mode_line_dirty = 0;
    set_window_buffer(w, other);
    EXPECT_EQ(mode_line_dirty, 1);
    EXPECT_EQ(w->buffer, other);
    EXPECT_EQ(w->point_line, test::nth_line(other, 2));
    EXPECT_EQ(w->point_char, 1);
    // A new buffer's window is recentred on its point.
    EXPECT_TRUE(line_in_list(other->first_line, w->top_line));
    EXPECT_STORE_SOUND();
}

// Going forward, the point stops on a word character; going backward, just after one. Blanks,
// punctuation and empty lines are passed over: from the comma at (1,5) forward to 'e' at (4,0),
// and back from there to (1,5), just behind 'd'.
TEST_F(Point, ToWordCrossesLines) {
    Buffer* w = test::make_buffer("words", {"ab  ", "   cd,", "", "  ", "e"});
    // Forward from the end of a line whose next line begins with blanks.
    set_point(test::nth_line(w, 0), 4);
    to_word(1);
    EXPECT_EQ(w->line, test::nth_line(w, 1));
    EXPECT_EQ(w->char_index, 3);
    // Forward over empty and blank lines.
    set_point(test::nth_line(w, 1), 5);
    to_word(1);
    EXPECT_EQ(w->line, test::nth_line(w, 4));
    EXPECT_EQ(w->char_index, 0);
    // Forward at the end of the last line does nothing.
    set_point(test::nth_line(w, 4), 1);
    to_word(1);
    EXPECT_EQ(w->line, test::nth_line(w, 4));
    EXPECT_EQ(w->char_index, 1);
    // Backward: until the character before the point is a word character.
    set_point(test::nth_line(w, 4), 0);
    to_word(-1);
    EXPECT_EQ(w->line, test::nth_line(w, 1));
    EXPECT_EQ(w->char_index, 5);
    set_point(test::nth_line(w, 1), 3);
    to_word(-1);
    EXPECT_EQ(w->line, test::nth_line(w, 0));
    EXPECT_EQ(w->char_index, 2);
    set_point(test::nth_line(w, 0), 0);
    to_word(0);
    EXPECT_EQ(w->line, test::nth_line(w, 0));
    EXPECT_EQ(w->char_index, 0);
    EXPECT_STORE_SOUND();
}

}  // namespace
}  // namespace wenx
