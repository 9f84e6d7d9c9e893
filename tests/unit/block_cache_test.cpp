// The temporary-file line store: the cache of 64 blocks, the file behind it,
// storing and reading texts, reading file lines straight into the store, and
// the store's failures.
#include "store/block_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/message.h"
#include "platform/directory.h"
#include "platform/faults.h"
#include "platform/terminal.h"
#include "store/build.h"
#include "store/line_pool.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

// A text of the length, different for each seed.
std::string text_of(int length, int seed) {
    // The letters run on from the seed and wrap after z: length 3 with seed 25 gives zab.
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>('a' + (seed + i) % 26);
    return s;
}

// The address is the one put_line returned, twice the byte offset of the text, so its low bit is
// free for a flag.
struct Stored {
    std::uint32_t address;
    std::string text;
};

class BlockCache : public ::testing::Test {
  protected:
    // The store is emptied before and after a test, and the temporary file goes to a directory of
    // the test's own. That is what lets tests check for stray files by asking whether the
    // directory is empty.
    void SetUp() override {
        test::reset_store();
        std::strcpy(tmp_file_pathname, dir.path().c_str());
    }
    void TearDown() override { test::reset_store(); }

    // Stores texts of the length until the next one would need the block.
    void fill_below_block(int block, int length) {
        // The extra 1 is the terminating zero. With block 64 and length 300 the loop stops when
        // 301 more bytes would pass the end of block 63, so the next text of that length must go
        // into block 64.
        while (next_tmp_offset + static_cast<std::uint32_t>(length) + 1 <=
               static_cast<std::uint32_t>(block) * cache_block_size)
            store(length);
    }
    // The seed is the number of texts stored so far, so neighbours differ. If put_line unwinds,
    // nothing is recorded, and the list holds only texts that really were stored.
    void store(int length) {
        std::string t = text_of(length, static_cast<int>(stored.size()));
        stored.push_back({put_line(t.c_str()), t});
    }
    // Every stored text reads back as it was stored.
    void expect_all_read_back() {
        for (const Stored& s : stored) ASSERT_EQ(test::stored_text(s.address), s.text) << s.address;
    }

    // What a failure must leave alone.
    struct Snapshot {
        // Block numbers and dirty flags are kept in slot order, the LRU list as pointers. A
        // failure that only reordered the list, or moved the append position, would thus also
        // show.
        std::vector<int> numbers, dirty;
        std::vector<const CacheBlock*> lru;
        std::uint32_t next_offset;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot snapshot() {
        Snapshot s;
        for (const CacheBlock& b : block_cache) {
            s.numbers.push_back(b.block);
            s.dirty.push_back(b.dirty);
        }
        for (const CacheBlock* b = cache_lru_head; b; b = b->lru_next) s.lru.push_back(b);
        s.next_offset = next_tmp_offset;
        return s;
    }

    // Every call of the kind on the temporary directory fails from now on.
    void fail_below_tmp(platform::FileCall call, int error) {
        // The fault lasts until clear_file_faults, so repeated attempts in a test meet the same
        // failure. The path limits it to files below the test's directory.
        platform::inject_file_fault({call, 1, error, true, dir.path()});
    }

    test::TempDir dir;
    std::vector<Stored> stored;
};

TEST_F(BlockCache, StartsWithBlocks63To0AndNoFile) {
    // Slot 0 holds block 63 and slot 63 holds block 0, all clean.
    for (int i = 0; i < cache_block_count; ++i) {
        EXPECT_EQ(block_cache[i].block, 63 - i);
        EXPECT_EQ(block_cache[i].dirty, 0);
    }
    // The list is walked from the least recently used end, so block 0 would be the first victim.
    // Ending at 64 shows that no block is missing from the list.
    int expected = 0;
    for (const CacheBlock* b = cache_lru_head; b; b = b->lru_next) EXPECT_EQ(b->block, expected++);
    EXPECT_EQ(expected, 64);
    EXPECT_EQ(cache_lru_tail->block, 63);
    // Each chain holds its numbers, pushed at the head as they were given:
    // the lowest first.
    for (int h = 0; h < cache_hash_chains; ++h) {
        // Starting at -1 lets block 0 pass the ascending check.
        int previous = -1;
        int count = 0;
        for (const CacheBlock* b = cache_hash[h]; b; b = b->hash_next, ++count) {
            EXPECT_EQ(b->block % 7, h);
            EXPECT_GT(b->block, previous);
            previous = b->block;
        }
        // A block's chain is its number modulo 7. As 64 is 7 * 9 + 1, chain 0 gets one more block
        // than the others: 0, 7 and so on up to 63.
        EXPECT_EQ(count, h == 0 ? 10 : 9);
    }
    EXPECT_EQ(highest_block, -1);
    EXPECT_EQ(next_tmp_offset, 1u);
    EXPECT_EQ(last_block, nullptr);
    EXPECT_EQ(tmp_file_handle, -1);
    // Until a transfer is needed, block_io points at the routine that also creates the file.
    EXPECT_EQ(block_io, &first_transfer_block);
    EXPECT_STORE_SOUND();
}

TEST_F(BlockCache, TextsAreAppendedFromOffsetOne) {
    // The text ends at the newline. Its 3 characters and the zero occupy offsets 1 to 4, so the
    // next free offset is 5, and the address is offset 1 doubled.
    EXPECT_EQ(put_line("abc\nrest"), 2u);
    EXPECT_EQ(next_tmp_offset, 5u);
    // An empty text still takes one byte for its zero while there is room: offset 5, address 10.
    // Starting at offset 1 keeps address 0 free for the empty text that is not stored.
    EXPECT_EQ(put_line(""), 10u);
    EXPECT_EQ(next_tmp_offset, 6u);
    EXPECT_EQ(test::stored_text(2), "abc");
    EXPECT_EQ(test::stored_text(10), "");
    // Address 0 reads as the empty text; the changed bit is ignored.
    EXPECT_EQ(test::stored_text(3), "abc");
    EXPECT_STORE_SOUND();
}

TEST_F(BlockCache, TextsNeverSpanBlocks) {
    struct Case {
        int left;    // bytes left in block 5 where the text goes
        int length;  // characters of the text
        bool moves;  // goes to the start of block 6
    };
    // The pairs sit on both sides of the limit. With 100 bytes left, 99 characters and the zero
    // fit exactly, while 100 characters need 101 bytes and move. With 1 byte left only the empty
    // text stays.
    const Case cases[] = {
        {100, 99, false}, {100, 100, true}, {512, 511, false}, {511, 511, true},
        {1, 0, false},    {1, 1, true},     {2, 1, false},
    };
    for (const Case& c : cases) {
        test::reset_store();
        std::uint32_t start = 6 * cache_block_size - static_cast<std::uint32_t>(c.left);
        // The append position is set by hand, so the cases need no filler texts in the blocks
        // before.
        next_tmp_offset = start;
        std::string t = text_of(c.length, c.left);
        std::uint32_t address = put_line(t.c_str());
        std::uint32_t offset = c.moves ? 6 * cache_block_size : start;
        EXPECT_EQ(address, offset * 2) << c.left << "/" << c.length;
        // A text that moves leaves the rest of block 5 unused: the next offset is counted from
        // where the text really went.
        EXPECT_EQ(next_tmp_offset, offset + static_cast<std::uint32_t>(c.length) + 1);
        EXPECT_EQ(test::stored_text(address), t);
        EXPECT_STORE_SOUND();
    }
}

TEST_F(BlockCache, NoFileWhileTheTextFitsInTheCache) {
    fill_below_block(64, 300);
    // Shows that the filling reached the last of the 64 cached blocks; otherwise the missing file
    // would prove little.
    EXPECT_GT(next_tmp_offset, 63u * cache_block_size);
    expect_all_read_back();
    EXPECT_EQ(tmp_file_handle, -1);
    EXPECT_EQ(block_io, &first_transfer_block);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // Closing must also work when no file was ever made, and leave the handle at -1.
    close_tmp_file();
    EXPECT_EQ(tmp_file_handle, -1);
    EXPECT_STORE_SOUND();
}

TEST_F(BlockCache, FileIsCreatedAtTheFirstTransferAndRemovedAtExit) {
    fill_below_block(64, 300);
    EXPECT_EQ(tmp_file_handle, -1);
    store(300);  // needs block 64: the dirty victim makes the first transfer
    ASSERT_NE(tmp_file_handle, -1);
    EXPECT_EQ(block_io, &transfer_block);
    ASSERT_NE(tmp_file_name, nullptr);
    // The name is copied because it is needed after close_tmp_file, when the store's own pointer
    // can no longer be relied on.
    std::string name = tmp_file_name;
    EXPECT_EQ(name.front(), '/');
    // The directory is made canonical for the comparison, since the path to it may contain
    // symbolic links.
    EXPECT_EQ(std::filesystem::path(name).parent_path(), std::filesystem::canonical(dir.path()));
    EXPECT_EQ(std::filesystem::path(name).filename().string().substr(0, 4), "wenx");
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    // Only the owner may read or write the file, as it holds the text being edited.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The burst wrote all 64 blocks.
    EXPECT_EQ(st.st_size, 64 * cache_block_size);
    // The texts now take more room than the cache has, so reading them all back has to fetch
    // evicted blocks from the file.
    for (int i = 0; i < 200; ++i) store(300);
    expect_all_read_back();
    EXPECT_STORE_SOUND();
    close_tmp_file();
    EXPECT_EQ(tmp_file_handle, -1);
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(BlockCache, RelativeDirectoryGivesAnAbsoluteName) {
    test::TempDir other;
    test::KeepWorkingDirectory cwd;
    ASSERT_EQ(platform::dos_chdir(dir.path().c_str()), 0);
    // With a relative directory the name must be made absolute when the file is created. Otherwise
    // the removal after the change of directory below would look in the wrong place.
    std::strcpy(tmp_file_pathname, ".");
    fill_below_block(65, 400);
    ASSERT_NE(tmp_file_handle, -1);
    std::string name = tmp_file_name;
    EXPECT_EQ(name.front(), '/');
    EXPECT_EQ(name.find("/./"), std::string::npos);
    EXPECT_EQ(std::filesystem::path(name).parent_path(), std::filesystem::canonical(dir.path()));
    // The working directory changes; the right file still goes.
    ASSERT_EQ(platform::dos_chdir(other.path().c_str()), 0);
    close_tmp_file();
    EXPECT_FALSE(std::filesystem::exists(name));
}

using BlockCacheDeathTest = BlockCache;

// GoogleTest runs suites whose names end in DeathTest before the others, which is the use of the
// alias.
TEST_F(BlockCacheDeathTest, TheFileGoesOnSigtermAndSighup) {
    for (int sig : {SIGTERM, SIGHUP}) {
        // The statement runs in a child process, so the parent's store stays empty for the second
        // signal. The exit codes tell the outcomes apart: 3 when no file was made, 2 when the
        // signal did not end the process, and 1 for the expected exit.
        EXPECT_EXIT(
            {
                platform::platform_init();
                fill_below_block(65, 300);
                if (tmp_file_handle < 0) _exit(3);
                raise(sig);
                _exit(2);
            },
            ::testing::ExitedWithCode(1), "")
            << sig;
        // The parent looks at the directory once the child is gone: the file must have been
        // removed on the way out.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << sig;
    }
}

TEST_F(BlockCache, BurstFlushWritesEveryDirtyBlock) {
    fill_below_block(65, 200);
    ASSERT_EQ(block_io, &transfer_block);
    // Dirty every cached block, newest first, so that the least recently used
    // block (the next victim) is the highest and LRU order is block order
    // reversed.
    std::vector<int> cached;
    for (const CacheBlock& b : block_cache) cached.push_back(b.block);
    std::sort(cached.rbegin(), cached.rend());
    // A write access marks the block dirty and makes it the most recently used. Going from the
    // highest number down leaves the highest at the head of the list, where the next victim is
    // taken.
    for (int n : cached) get_block(static_cast<std::uint32_t>(n) * cache_block_size, 1);
    ASSERT_EQ(cache_lru_head->block, cached.front());

    // Static, because block_io is a plain function pointer: only a lambda without captures
    // converts to one, and such a lambda can still use a static variable. It is cleared because it
    // would keep its contents if the test were repeated in one process.
    static std::vector<int> written;
    written.clear();
    block_io = [](CacheBlock* b, int operation) {
        if (operation == block_write) written.push_back(b->block);
        transfer_block(b, operation);
    };
    // The block above the highest cached one cannot be in the cache, so the dirty head must be
    // evicted, which sets off the burst.
    get_block(static_cast<std::uint32_t>(cached.front() + 1) * cache_block_size, 1);
    // The ordinary transfer is put back before the checks, since reading the texts back may need
    // transfers too.
    block_io = transfer_block;

    std::vector<int> expected = cached;                                   // LRU order from the head
    // The expected order depends on the build: ascending block numbers in the PC build, otherwise
    // the LRU order, which is descending here.
    if constexpr (pc_build) std::sort(expected.begin(), expected.end());  // block order
    EXPECT_EQ(written, expected);
    // The burst leaves the old blocks clean; the one dirty block is the new one, which was asked
    // for with a write access.
    for (const CacheBlock& b : block_cache)
        EXPECT_EQ(b.dirty, b.block == cached.front() + 1 ? 1 : 0) << b.block;
    expect_all_read_back();
    EXPECT_STORE_SOUND();
}

TEST_F(BlockCache, TheStoreEndsAt4096Blocks) {
    // The first offset outside the store. The byte before it is still valid, and is the only one
    // left in its block.
    const std::uint32_t end = static_cast<std::uint32_t>(tmp_file_max_blocks) * cache_block_size;
    EXPECT_EQ(test::unwind_code([&] { get_block(end - 1, 0); }), 0);
    EXPECT_EQ(block_bytes_left, 1);
    // A complaint: the working line, which may not fit any more, stays.
    EXPECT_EQ(test::unwind_code([&] { get_block(end, 0); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Tmp file too large.  Get help!");
    EXPECT_STORE_SOUND();

    // A text that does not fit the last block is refused, and stays refused.
    next_tmp_offset = end - 2;
    // Two bytes are left. Two characters need three with the zero and are refused; one character
    // fills the space exactly.
    EXPECT_EQ(store_can_take(2), 0);
    EXPECT_EQ(store_can_take(1), 1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        message_buffer[0] = '\0';
        EXPECT_EQ(test::unwind_code([] { put_line("ab"); }), unwind_complaint);
        EXPECT_EQ(test::message_text(), "Tmp file too large.  Get help!");
        // A refusal does not move the append position, so later attempts fail alike and a shorter
        // text can still be stored.
        EXPECT_EQ(next_tmp_offset, end - 2);
    }
    EXPECT_EQ(put_line("a"), (end - 2) * 2);
    // Full: an empty text is the one at address 0, and takes no room.
    EXPECT_EQ(store_can_take(0), 0);
    EXPECT_EQ(put_line(""), 0u);
    EXPECT_EQ(next_tmp_offset, end);
    EXPECT_STORE_SOUND();
}

TEST_F(BlockCache, CreationRefusedLeavesTheCacheAsItWas) {
    // The cache is full of dirty blocks, so the next text needs an eviction and with it the first
    // transfer, which is where the file is created.
    fill_below_block(64, 200);
    const Snapshot before = snapshot();
    // A file system that cannot take a new file.
    fail_below_tmp(platform::FileCall::open, ENOSPC);
    for (int attempt = 0; attempt < 3; ++attempt) {
        message_buffer[0] = '\0';
        EXPECT_EQ(test::unwind_code([this] { store(200); }), unwind_complaint);
        EXPECT_EQ(test::message_text(), "Warning: cannot create tmp file!");
        // Comparing with the state before the first attempt, not the previous one, catches damage
        // that builds up slowly.
        EXPECT_EQ(snapshot(), before) << attempt;
        // The creating routine stays in place, so the next transfer tries to create the file
        // again.
        EXPECT_EQ(block_io, &first_transfer_block);
        EXPECT_EQ(tmp_file_handle, -1);
        EXPECT_STORE_SOUND();
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    platform::clear_file_faults();
    // The same request succeeds once the fault is gone, and the texts stored before the failures
    // are still whole.
    store(200);
    EXPECT_NE(tmp_file_handle, -1);
    for (int i = 0; i < 100; ++i) store(200);
    expect_all_read_back();
    EXPECT_STORE_SOUND();
}

TEST_F(BlockCache, AMissingDirectoryIsACreationFailure) {
    fill_below_block(64, 200);
    const Snapshot before = snapshot();
    std::strcpy(tmp_file_pathname, dir.file("no-such-dir").c_str());
    EXPECT_EQ(test::unwind_code([this] { store(200); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Warning: cannot create tmp file!");
    EXPECT_EQ(snapshot(), before);
    // A directory name too long for a path is refused, never cut.
    std::string long_name = dir.path() + "/" + std::string(path_storage_size, 'x');
    // One character less than the array holds, so that strcpy has room for the terminating zero.
    long_name.resize(sizeof tmp_file_pathname - 1);
    std::strcpy(tmp_file_pathname, long_name.c_str());
    EXPECT_EQ(test::unwind_code([this] { store(200); }), unwind_complaint);
    EXPECT_EQ(snapshot(), before);
    // The next try, with a usable directory, creates the file.
    std::strcpy(tmp_file_pathname, dir.path().c_str());
    store(200);
    EXPECT_NE(tmp_file_handle, -1);
    expect_all_read_back();
    EXPECT_STORE_SOUND();
}

TEST_F(BlockCache, AShortWriteLeavesTheCacheAsItWas) {
    fill_below_block(64, 200);
    const Snapshot before = snapshot();
    // Only writes fail here, so the file itself is still created. Unlike a refused creation, this
    // unwinds with unwind_error.
    fail_below_tmp(platform::FileCall::write, ENOSPC);
    for (int attempt = 0; attempt < 2; ++attempt) {
        message_buffer[0] = '\0';
        EXPECT_EQ(test::unwind_code([this] { store(200); }), unwind_error);
        EXPECT_EQ(test::message_text(),
                  "[Tmp file WRITE error; to continue editing would be dangerous]");
        // No block may be marked clean or given a new number when its write failed, as the cache
        // then holds the only good copy.
        EXPECT_EQ(snapshot(), before) << attempt;
        EXPECT_STORE_SOUND();
    }
    // The file was made at the first attempt; the transfers now go to it.
    platform::clear_file_faults();
    EXPECT_NE(tmp_file_handle, -1);
    EXPECT_EQ(block_io, &transfer_block);
    for (int i = 0; i < 100; ++i) store(200);
    expect_all_read_back();
    EXPECT_STORE_SOUND();
}

TEST_F(BlockCache, AShortReadAbandonsOnlyTheBlockBeingLoaded) {
    // Seventy blocks do not fit in a cache of 64, so the earliest ones exist only in the file.
    fill_below_block(70, 200);
    ASSERT_NE(tmp_file_handle, -1);
    const Stored first = stored.front();  // in block 0, long evicted
    ASSERT_EQ(find_cached_block(0), nullptr);
    fail_below_tmp(platform::FileCall::read, EIO);
    for (int attempt = 0; attempt < 2; ++attempt) {
        message_buffer[0] = '\0';
        // A writer's access: the abandoned block must not be written back.
        EXPECT_EQ(test::unwind_code([&] { get_block(first.address / 2, 1); }), unwind_error);
        EXPECT_EQ(test::message_text(),
                  "[Tmp file READ error; to continue editing would be dangerous]");
        // The slot of the failed read has no block number and is not dirty, so its contents can be
        // neither found nor written over the good copy in the file. At the head of the list, it is
        // the next to be reused.
        EXPECT_EQ(cache_lru_head->block, cache_no_block);
        EXPECT_EQ(cache_lru_head->dirty, 0);
        EXPECT_NE(last_block, cache_lru_head);
        EXPECT_EQ(find_cached_block(0), nullptr);
        int abandoned = 0;
        for (const CacheBlock& b : block_cache) abandoned += b.block == cache_no_block ? 1 : 0;
        // Still one after the second attempt: the failed load reuses the abandoned slot instead of
        // costing the cache another.
        EXPECT_EQ(abandoned, 1);
        EXPECT_STORE_SOUND();
    }
    platform::clear_file_faults();
    // The block is read afresh from the file, which the failed attempts did not change.
    EXPECT_EQ(test::stored_text(first.address), first.text);
    // Evicting and flushing go on over the abandoned block; every text is
    // still the file's.
    for (int i = 0; i < 300; ++i) store(200);
    expect_all_read_back();
    EXPECT_STORE_SOUND();
}

class ReadLineToTmp : public BlockCache {
  protected:
    // One call's outcome: the text stored, and 0 when reading may go on or -1 when it ended.
    struct Read {
        std::string text;
        int result;
        bool operator==(const Read&) const = default;
    };
    // Reads lines until -1.
    std::vector<Read> read_all(const std::string& bytes) {
        // The reader reports through these globals, so they are reset for each input; a bell or
        // message from an earlier case would otherwise be counted again.
        message_buffer[0] = '\0';
        bell_pending = 0;
        file_line_count = 0;
        tmp_read_incomplete = 0;
        std::string path = dir.write("in.txt", bytes);
        Stream* s = stream_open(path.c_str(), stream_flag_read, nullptr, 512);
        EXPECT_NE(s, nullptr);
        std::vector<Read> reads;
        // The bound keeps a reader that never returns -1 from looping for ever.
        for (int i = 0; i < 10; ++i) {
            Line* line = new_line_record();
            int result = read_line_to_tmp(line, s);
            // Even an empty line gets a stored text here, not address 0.
            EXPECT_NE(line->address, 0u);
            reads.push_back({test::stored_text(line->address), result});
            free_line(line);
            if (result < 0) break;
        }
        // The flag is copied out before the stream is closed, because the stream must not be used
        // afterwards.
        nul_dropped = (s->flags & stream_flag_nul_dropped) != 0;
        stream_close(s);
        return reads;
    }
    bool nul_dropped = false;  // of the last read_all
    // Streams that a failed check left open are closed before the store is reset.
    void TearDown() override {
        close_all_streams();
        BlockCache::TearDown();
    }
};

TEST_F(ReadLineToTmp, LineEndsAndLengths) {
    // The seeds differ, so a text from one case cannot pass for that of another.
    const std::string s510 = text_of(510, 1), s511 = text_of(511, 2), s512 = text_of(512, 3);
    const std::string too_long = " [Line too long]", incomplete = " [Incomplete last line]";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Read> reads;
        int lines;
        std::string message;
        int bell;
        int not_whole;
    };
    // Only lines ended by LF are counted: a, LF, b gives a with 0, b with -1 and a count of 1. The
    // limit is 511 characters. A CR before LF is dropped and does not count, but a CR before other
    // text would be character 512, so that line is too long. The strings with NULs give their
    // lengths, 9 and 4, because a plain literal would end at the first NUL.
    const Case cases[] = {
        {"LF", "ab\ncd\n", {{"ab", 0}, {"cd", 0}, {"", -1}}, 2, "", 0, 0},
        {"CR LF", "ab\r\ncd\r\n", {{"ab", 0}, {"cd", 0}, {"", -1}}, 2, "", 0, 0},
        {"lone CR is text", "a\rb\n", {{"a\rb", 0}, {"", -1}}, 1, "", 0, 0},
        {"CR CR LF", "\r\r\n", {{"\r", 0}, {"", -1}}, 1, "", 0, 0},
        {"CR at end of file", "x\r", {{"x\r", -1}}, 0, incomplete, 0, 0},
        {"incomplete last line", "a\nb", {{"a", 0}, {"b", -1}}, 1, incomplete, 0, 0},
        {"empty file", "", {{"", -1}}, 0, "", 0, 0},
        {"510 then LF", s510 + "\n", {{s510, 0}, {"", -1}}, 1, "", 0, 0},
        {"511 then LF", s511 + "\nz\n", {{s511, 0}, {"z", 0}, {"", -1}}, 2, "", 0, 0},
        {"511 then CR LF", s511 + "\r\nz\n", {{s511, 0}, {"z", 0}, {"", -1}}, 2, "", 0, 0},
        {"511 then end of file", s511, {{s511, -1}}, 0, incomplete, 0, 0},
        {"511 then CR and text", s511 + "\rz\n", {{s511, -1}}, 0, too_long, 1, 1},
        {"512 characters", s512 + "\n", {{s512.substr(0, 511), -1}}, 0, too_long, 1, 1},
        // NULs are dropped, the rest of the line kept; they do not count
        // toward the limit.
        {"NUL inside a line",
         std::string("ab\0cd\nef\n", 9),
         {{"abcd", 0}, {"ef", 0}, {"", -1}},
         2,
         "",
         0,
         0},
        {"NULs after a CR and at the end",
         std::string("\r\0\n\0", 4),
         {{"\r", 0}, {"", -1}},
         1,
         "",
         0,
         0},
        {"511 and a NUL",
         s511.substr(0, 9) + std::string(1, '\0') + s511.substr(9) + "\n",
         {{s511, 0}, {"", -1}},
         1,
         "",
         0,
         0},
    };
    for (const Case& c : cases) {
        std::vector<Read> reads = read_all(c.bytes);
        EXPECT_EQ(reads, c.reads) << c.name;
        EXPECT_EQ(file_line_count, c.lines) << c.name;
        EXPECT_EQ(test::message_text(), c.message) << c.name;
        EXPECT_EQ(bell_pending, c.bell) << c.name;
        EXPECT_EQ(tmp_read_incomplete, c.not_whole) << c.name;
        // The flag must be set exactly when the input holds a NUL, so the expected value is worked
        // out from the bytes.
        EXPECT_EQ(nul_dropped, c.bytes.find('\0') != std::string::npos) << c.name;
        EXPECT_STORE_SOUND() << c.name;
    }
}

TEST_F(ReadLineToTmp, ALineThatOutgrowsItsBlockMovesWhole) {
    struct Case {
        int left;
        int length;
        bool moves;
    };
    // The length is not known when reading starts, so a line begins at the append position and
    // moves once it proves too long. With 100 bytes left, 99 characters and the zero stay; 100
    // characters go to the start of block 4.
    const Case cases[] = {{100, 99, false}, {100, 100, true}, {10, 511, true}, {512, 511, false}};
    for (const Case& c : cases) {
        test::reset_store();
        next_tmp_offset = 4 * cache_block_size - static_cast<std::uint32_t>(c.left);
        // Saved because reading the line advances the append position.
        std::uint32_t start = next_tmp_offset;
        std::string t = text_of(c.length, c.left);
        std::string path = dir.write("in.txt", t + "\n");
        Stream* s = stream_open(path.c_str(), stream_flag_read, nullptr, 64);
        Line* line = new_line_record();
        EXPECT_EQ(read_line_to_tmp(line, s), 0);
        std::uint32_t offset = c.moves ? 4 * cache_block_size : start;
        EXPECT_EQ(line->address, offset * 2) << c.left << "/" << c.length;
        // The position follows the line's final place, so the bytes first used in block 3 are not
        // counted as part of the text.
        EXPECT_EQ(next_tmp_offset, offset + static_cast<std::uint32_t>(c.length) + 1);
        EXPECT_EQ(test::stored_text(line->address), t);
        free_line(line);
        stream_close(s);
        EXPECT_STORE_SOUND();
    }
}

}  // namespace
}  // namespace wenx
