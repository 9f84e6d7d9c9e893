// The line pool: chunks of records, the free list, and the release of wholly
// free chunks when memory runs out.
#include "store/line_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/message.h"
#include "platform/memory.h"
#include "store/errors.h"
#include "store/memory.h"
#include "support/store_check.h"

namespace wenx {
namespace {

class LinePool : public ::testing::Test {
  protected:
    void SetUp() override {
        test::reset_store();
        // Every test starts from an empty pool.
        ASSERT_EQ(line_chunk_list, nullptr) << "line records held outside the store";
        ASSERT_EQ(line_free_list, nullptr);
    }
    void TearDown() override {
        platform::refuse_allocations(0);
        for (Line* l : held) free_line(l);
        test::reset_store();
    }

    // Takes a record the test holds, linked as a one-line detached list.
    Line* take() {
        Line* l = new_line_record();
        held.push_back(l);
        return l;
    }
    test::StoreCheck holding() const {
        test::StoreCheck c;
        for (const Line* l : held)
            if (!line_record(l).on_free_list) c.detached.push_back(l);
        return c;
    }

    std::vector<Line*> held;
};

int free_list_length() {
    int n = 0;
    for (const Line* l = line_free_list; l; l = line_record(l).next) ++n;
    return n;
}

TEST_F(LinePool, FirstRecordGrowsOneChunkAndIsItsLast) {
    Line* l = take();
    ASSERT_NE(line_chunk_list, nullptr);
    EXPECT_EQ(line_chunk_list->next, nullptr);
    EXPECT_EQ(line_chunk_list->count, 300);
    EXPECT_EQ(l, &line_chunk_list->records[299]);
    EXPECT_EQ(l->address, 0u);
    EXPECT_FALSE(line_record(l).on_free_list);
    EXPECT_EQ(free_list_length(), 299);
    EXPECT_EQ(line_record(line_free_list).prev, nullptr);
    EXPECT_STORE_SOUND(holding());
}

TEST_F(LinePool, FreedRecordIsTheHeadAndComesBackFirst) {
    Line* l = take();
    l->address = 42;
    free_line(l);
    EXPECT_EQ(line_record(l).address, 0u);
    EXPECT_TRUE(line_record(l).on_free_list);
    EXPECT_EQ(line_free_list, l);
    EXPECT_EQ(line_record(l).prev, nullptr);
    EXPECT_STORE_SOUND(holding());
    EXPECT_EQ(new_line_record(), l);
    EXPECT_STORE_SOUND(holding());
}

TEST_F(LinePool, FreeingTwiceKeepsTheListWhole) {
    Line* l = take();
    free_line(l);
    free_line(l);
    EXPECT_EQ(free_list_length(), 300);
    EXPECT_STORE_SOUND(holding());
}

// Links n records into a detached list and returns its first line.
Line* chain(int n, std::vector<Line*>& out) {
    Line* first = nullptr;
    Line* last = nullptr;
    for (int i = 0; i < n; ++i) {
        Line* l = new_line_record();
        l->prev = last;
        if (last) last->next = l;
        if (!first) first = l;
        last = l;
        out.push_back(l);
    }
    return first;
}

TEST_F(LinePool, FreeingRanges) {
    std::vector<Line*> lines;
    Line* first = chain(3, lines);
    test::StoreCheck c;
    c.detached = {first};
    EXPECT_STORE_SOUND(c);

    // One record as both ends: exactly it goes, and its former next comes back.
    Line* after = free_line_range(lines[1], lines[1]);
    EXPECT_EQ(after, lines[2]);
    EXPECT_TRUE(line_record(lines[1]).on_free_list);
    EXPECT_FALSE(line_record(lines[0]).on_free_list);
    EXPECT_FALSE(line_record(lines[2]).on_free_list);
    EXPECT_EQ(line_free_list, lines[1]);

    // free_lines of null does nothing; of a one-line list frees that line.
    int before = free_list_length();
    free_lines(nullptr);
    EXPECT_EQ(free_list_length(), before);
    lines[2]->prev = nullptr;
    free_lines(lines[2]);
    EXPECT_TRUE(line_record(lines[2]).on_free_list);
    lines[0]->next = nullptr;
    c.detached = {lines[0]};
    EXPECT_STORE_SOUND(c);
    free_lines(lines[0]);
    EXPECT_STORE_SOUND();
    EXPECT_EQ(free_list_length(), 300);
}

TEST_F(LinePool, FreeLinesFreesToTheEndOfTheList) {
    std::vector<Line*> lines;
    Line* first = chain(5, lines);
    free_lines(first);
    for (Line* l : lines) EXPECT_TRUE(line_record(l).on_free_list);
    EXPECT_STORE_SOUND();
}

TEST_F(LinePool, WhollyFreeChunksGoBackAndOthersStayWhole) {
    // Two chunks: the older with one record in use, the newer all free.
    std::vector<Line*> first_chunk;
    for (int i = 0; i < 300; ++i) first_chunk.push_back(new_line_record());
    Line* in_use = take();  // the first record of the second chunk
    ASSERT_NE(line_chunk_list->next, nullptr);
    LineChunk* newer = line_chunk_list;
    for (Line* l : first_chunk) free_line(l);
    // The older chunk is wholly free now; the newer holds in_use.  The record
    // in use has address 0: its text is not stored yet, and it must still
    // count as in use.
    EXPECT_EQ(in_use->address, 0u);
    release_free_line_chunks();
    EXPECT_EQ(line_chunk_list, newer);
    EXPECT_EQ(newer->next, nullptr);
    EXPECT_EQ(free_list_length(), 299);
    for (const Line* l = line_free_list; l; l = line_record(l).next)
        EXPECT_TRUE(l >= newer->records && l < newer->records + newer->count);
    EXPECT_STORE_SOUND(holding());

    free_line(in_use);
    held.clear();
    release_free_line_chunks();
    EXPECT_EQ(line_chunk_list, nullptr);
    EXPECT_EQ(line_free_list, nullptr);
    EXPECT_STORE_SOUND();
}

TEST_F(LinePool, CheckedAllocNeverReleasesAChunkInUse) {
    Line* l = take();
    LineChunk* chunk = line_chunk_list;
    platform::refuse_allocations(1);
    void* block = checked_alloc(64);
    checked_free(block);
    EXPECT_EQ(line_chunk_list, chunk);
    EXPECT_FALSE(line_record(l).on_free_list);
    EXPECT_STORE_SOUND(holding());
}

TEST_F(LinePool, ChunkSizeHalvesWhenMemoryIsShort) {
    struct Case {
        int refused;
        int count;
    };
    // 300 is asked twice before halving: 300, 300, 150, 75, 37, 18, 9, 4, 2, 1.
    const Case cases[] = {{0, 300}, {1, 300}, {2, 150}, {3, 75}, {4, 37}, {5, 18}, {9, 1}};
    for (const Case& c : cases) {
        test::reset_store();
        platform::refuse_allocations(c.refused);
        Line* l = new_line_record();
        platform::refuse_allocations(0);
        ASSERT_NE(line_chunk_list, nullptr) << c.refused;
        EXPECT_EQ(line_chunk_list->count, c.count) << c.refused;
        EXPECT_EQ(l, &line_chunk_list->records[c.count - 1]) << c.refused;
        test::StoreCheck check;
        check.detached = {l};
        EXPECT_STORE_SOUND(check) << c.refused;
        free_line(l);
    }
}

TEST_F(LinePool, NoRecordObtainableIsOutOfLines) {
    platform::refuse_allocations(10);
    int code = test::unwind_code([] { new_line_record(); });
    platform::refuse_allocations(0);
    EXPECT_EQ(code, unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Out of lines] ");
    EXPECT_EQ(line_chunk_list, nullptr);
    EXPECT_EQ(line_free_list, nullptr);
    EXPECT_STORE_SOUND();
}

TEST(CheckedAlloc, RetriesOnceThenFails) {
    platform::refuse_allocations(1);
    void* block = checked_alloc(64);
    EXPECT_NE(block, nullptr);
    checked_free(block);
    platform::refuse_allocations(2);
    int code = 0;
    try {
        checked_alloc(64);
    } catch (const Unwind& u) {
        code = u.code;
    }
    platform::refuse_allocations(0);
    EXPECT_EQ(code, unwind_error);
    EXPECT_STREQ(message_buffer, "[Out of memory] ");
}

}  // namespace
}  // namespace wenx
