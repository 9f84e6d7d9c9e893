// The temporary-file line store and its block cache.
//
// The editor keeps no line text in memory but the working copy of the point
// line: every stored text lives in one temporary file of 512-byte blocks,
// reached through a cache of 64 blocks.  These are the only routines that
// store a text, and they keep these invariants:
// - a stored text is its characters and a NUL, inside one block, at most 511
//   characters; texts are appended at next_tmp_offset (which starts at 1, so
//   byte 0 is always 0 and address 0 reads as the empty text) and are never
//   overwritten, so several lines may share one stored text;
// - every cache block is on the LRU list at all times; a block holding a
//   block number is on the hash chain of that number; a block that holds no
//   block (cache_no_block, after a failed read) is clean, on no chain and
//   never last_block;
// - the file exists only once the cache has had to transfer a block; until
//   then the 64 blocks numbered 63..0 at start-up are the store;
// - no offset reaches tmp_file_max_blocks blocks;
// - a block read back from the file is the block last written there, or the
//   read fails: a file cut short from outside (and lengthened again with
//   zeros by a later write) never reads back as texts;
// - a reader's miss is served while any cached block is clean, even when the
//   dirty ones cannot be written (a full disk): what is stored stays
//   readable, so that it can be saved.
// The file's name is absolute and registered with the platform, so it is
// removed at exit and on the ending signals, whatever the working directory.
#pragma once

#include <cstdint>

#include "store/line.h"
#include "store/text.h"

namespace wenx {

struct Stream;

inline constexpr int cache_block_size = 512;
inline constexpr int cache_block_count = 64;
inline constexpr int cache_hash_chains = 7;
// The number of a cache block that holds no block of the file.
inline constexpr int cache_no_block = -1;
// The store's limit: 4096 blocks, 2 MiB.
inline constexpr int tmp_file_max_blocks = 4096;
inline constexpr const char* tmp_file_too_large_message = "Tmp file too large.  Get help!";

struct CacheBlock {
    int dirty = 0;  // data differs from the file
    int block = 0;  // the block number held, or cache_no_block
    unsigned char data[cache_block_size] = {};
    CacheBlock* lru_next = nullptr;  // the next more recently used; null at the tail
    CacheBlock* lru_prev = nullptr;  // the next less recently used; null at the head
    CacheBlock* hash_next = nullptr;
};

enum BlockOperation : int { block_read = 0, block_write = 1 };

extern CacheBlock block_cache[cache_block_count];
extern CacheBlock* cache_lru_head;  // least recently used
extern CacheBlock* cache_lru_tail;  // most recently used
extern CacheBlock* cache_hash[cache_hash_chains];
extern CacheBlock* last_block;  // the block of the most recent access
extern int highest_block;       // the highest block number handed out; -1 at start
extern int block_bytes_left;    // set by get_block: 512 minus the offset's position
extern std::uint32_t next_tmp_offset;
extern int tmp_file_handle;  // -1 while the file is not open
extern char* tmp_file_name;  // the file's absolute name, once created
// Transfers one cache block: first_transfer_block until the file exists, then
// transfer_block.
extern void (*block_io)(CacheBlock* block, int operation);

// The variable `tmp-file-pathname`: the directory of the temporary files
// (start-up takes TMP into it), "." by default.
extern char tmp_file_pathname[path_storage_size];

// Set by read_line_to_tmp when a file line was cut, being longer than 511
// characters.  Whoever reads a file clears it first.  (A NUL byte, which a
// stored text cannot hold, is dropped from the line and marks the stream
// with stream_flag_nul_dropped instead.)
extern int tmp_read_incomplete;

// Sets the cache up as at start: blocks 63..0, all clean and zero, no file
// (an open one is closed and removed), next_tmp_offset 1.
void init_block_cache();
// The cached byte at the offset; dirty 1 for a caller that writes into the
// block.  Sets block_bytes_left.  Valid until the next get_block.  An offset
// of 4096 blocks or more is refused with "Tmp file too large.  Get help!",
// as a complaint: nothing was stored, and the working line, which may hold
// edits the store can no longer take, is kept for a save to write.
char* get_block(std::uint32_t offset, int dirty);
CacheBlock* find_cached_block(int block);
// Writes every dirty block (in block order in wenx-pc).
void flush_block_cache();
void lru_unlink(CacheBlock* block);
void evict_block(CacheBlock* block);
void transfer_block(CacheBlock* block, int operation);
void first_transfer_block(CacheBlock* block, int operation);
void create_tmp_file();
void close_tmp_file();

// 1 when put_line can store a text of that many characters, 0 when the store
// is too full for it.
int store_can_take(int length);
// Stores a copy of the text (ending at its first NUL or newline, at most 511
// characters) and returns its address (offset x 2).  An empty text that the
// store is too full to take is the text at address 0, which always reads as
// empty: an empty line never needs room.
std::uint32_t put_line(const char* text);
// Copies the stored text and its NUL into out (512 bytes); sets
// fetched_line_length and returns the length.
int get_line(std::uint32_t address, char* out);
// The line's text inside the cache, valid until the next cache access.
const char* stored_line_text(const Line* line);
// Stores the working line back when it was changed and differs from the
// point line's stored text.  When the store cannot take it, it stays the
// working line, unstored and changed, and "Tmp file too large.  Get help!"
// complains.
void save_line_buffer();
// save_line_buffer, except that a working line the store is too full to take
// stays the working line without a complaint: for the writers of files, which
// take the point line's text from the working line.
void save_line_buffer_if_room();
// Reads one line of a file from the stream into the store and sets the
// line's address: 0 after a complete line, -1 at end of file or after a line
// too long (" [Line too long]" and the bell).  A line of exactly 511
// characters is complete when LF or CR LF follows it.  NUL bytes are dropped
// (see stream_flag_nul_dropped); they count neither as characters of the
// line nor toward its limit.
int read_line_to_tmp(Line* line, Stream* stream);

}  // namespace wenx
