// The refusal hook of the allocator.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace platform;

struct PlatformMemory : ::testing::Test {
    // The refusal count outlives a test, so it is cleared here lest later allocations fail.
    void TearDown() override { refuse_allocations(0); }
};

TEST_F(PlatformMemory, RefusesTheGivenNumberOfRequestsThenGrantsAgain) {
    refuse_allocations(2);
    EXPECT_EQ(dos_alloc(16), nullptr);
    // Realloc of a null pointer is a request like any other and uses up the second refusal.
    EXPECT_EQ(dos_realloc(nullptr, 16), nullptr);
    void* p = dos_alloc(16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(refused_allocations(), 2);
    dos_free(p);
}

TEST_F(PlatformMemory, NegativeCountRefusesUntilReset) {
    refuse_allocations(-1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dos_alloc(1), nullptr);
    EXPECT_EQ(refused_allocations(), 5);
    refuse_allocations(0);
    void* p = dos_alloc(1);
    EXPECT_NE(p, nullptr);
    // Setting a new count also clears the tally of refusals, here from 5 to 0.
    EXPECT_EQ(refused_allocations(), 0);
    dos_free(p);
}

TEST_F(PlatformMemory, RefusedReallocLeavesTheBlockIntact) {
    char* p = static_cast<char*>(dos_alloc(8));
    ASSERT_NE(p, nullptr);
    // Eight bytes take in the terminator, so the block can be compared as a string.
    std::memcpy(p, "abcdefg", 8);
    refuse_allocations(1);
    // On refusal the caller still owns the old block, so p stays valid and is passed in again
    // below.
    EXPECT_EQ(dos_realloc(p, 1 << 20), nullptr);
    EXPECT_STREQ(p, "abcdefg");
    char* q = static_cast<char*>(dos_realloc(p, 1 << 20));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "abcdefg");
    dos_free(q);
}

TEST_F(PlatformMemory, ZeroSizedRequestIsNotARefusal) {
    void* p = dos_alloc(0);
    EXPECT_NE(p, nullptr);
    dos_free(p);
}

}  // namespace
