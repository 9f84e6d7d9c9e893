// The temporary-file line store and its block cache: the only routines that
// store a line's text, read one back, or touch the temporary file.  See
// block_cache.h for the invariants kept here.
#include "store/block_cache.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/directory.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/point.h"
#include "store/reports.h"
#include "store/stream.h"
#include "store/text.h"

namespace wenx {

CacheBlock block_cache[cache_block_count];
CacheBlock* cache_lru_head = nullptr;
CacheBlock* cache_lru_tail = nullptr;
CacheBlock* cache_hash[cache_hash_chains] = {};
CacheBlock* last_block = nullptr;
int highest_block = -1;
int block_bytes_left = 0;
std::uint32_t next_tmp_offset = 1;
int tmp_file_handle = -1;
char* tmp_file_name = nullptr;
void (*block_io)(CacheBlock* block, int operation) = first_transfer_block;
char tmp_file_pathname[path_storage_size] = ".";
int tmp_read_incomplete = 0;

namespace {

constexpr const char* tmp_file_template = "wenxXXXXXX";
// The longest text a block takes: its characters and the NUL fill a block.
constexpr int longest_stored_text = cache_block_size - 1;

// The cleanup slot of the platform under which the file is registered.
int tmp_file_cleanup_slot = -1;
// A check value of each block as last written to the file (0: never
// written), so that a block read back that is not what was written (the file
// cut short from outside and lengthened again by a later write, with zeros)
// is a read error rather than texts.
std::uint32_t written_check[tmp_file_max_blocks];

std::uint32_t check_value(const unsigned char* data) {
    // FNV-1a; never 0, which stands for "never written".
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < cache_block_size; ++i) h = (h ^ data[i]) * 16777619u;
    return h ? h : 1;
}

CacheBlock*& hash_chain(int block) {
    return cache_hash[block % cache_hash_chains];
}

void hash_push(CacheBlock* b) {
    CacheBlock*& head = hash_chain(b->block);
    b->hash_next = head;
    head = b;
}

// Takes the block off the chain of its number; false when it is not there.
bool hash_remove(CacheBlock* b) {
    for (CacheBlock** p = &hash_chain(b->block); *p; p = &(*p)->hash_next)
        if (*p == b) {
            *p = b->hash_next;
            b->hash_next = nullptr;
            return true;
        }
    return false;
}

void lru_push_head(CacheBlock* b) {
    b->lru_prev = nullptr;
    b->lru_next = cache_lru_head;
    if (cache_lru_head)
        cache_lru_head->lru_prev = b;
    else
        cache_lru_tail = b;
    cache_lru_head = b;
}

void lru_append(CacheBlock* b) {
    b->lru_next = nullptr;
    b->lru_prev = cache_lru_tail;
    if (cache_lru_tail)
        cache_lru_tail->lru_next = b;
    else
        cache_lru_head = b;
    cache_lru_tail = b;
}

// A block whose read failed: its data is not the file's.  It is made clean,
// holds no block, leaves its chain and goes to the head of the LRU list, so
// it is the next block to be reused and can never be written over the file.
void abandon_block(CacheBlock* b) {
    hash_remove(b);
    b->block = cache_no_block;
    b->dirty = 0;
    lru_unlink(b);
    lru_push_head(b);
    if (last_block == b) last_block = nullptr;
}

void write_block(CacheBlock* b) {
    block_io(b, block_write);
    b->dirty = 0;
}

// The least recently used block that holds nothing unwritten, or null.
CacheBlock* least_recent_clean_block() {
    for (CacheBlock* b = cache_lru_head; b; b = b->lru_next)
        if (!b->dirty) return b;
    return nullptr;
}

// The victim of a miss: the least recently used block, whose eviction writes
// every dirty block first.  When that write fails (a full disk), a reader
// still gets its block in place of a clean one, which goes without a write:
// text already stored stays readable, so that it can still be saved.  A
// writer gets the error: what it would store has nowhere to go.
CacheBlock* choose_victim(int dirty) {
    CacheBlock* b = cache_lru_head;
    if (!b->dirty) return b;
    // The message line as it was, for a reader whose access goes on.
    KeptMessageLine kept;
    try {
        // One burst writes every dirty block, so the evictions that follow
        // find clean victims until blocks are written into again.
        flush_block_cache();
    } catch (const Unwind&) {
        CacheBlock* clean = dirty ? nullptr : least_recent_clean_block();
        if (!clean) throw;
        kept.put_back();
        return clean;
    }
    return b;
}

[[noreturn]] void cannot_create() {
    complain("Warning: cannot create tmp file!");
}

}  // namespace

void init_block_cache() {
    close_tmp_file();
    cache_lru_head = cache_lru_tail = nullptr;
    for (CacheBlock*& chain : cache_hash) chain = nullptr;
    for (int i = 0; i < cache_block_count; ++i) {
        CacheBlock* b = &block_cache[i];
        std::memset(b->data, 0, sizeof b->data);
        b->dirty = 0;
        b->block = cache_block_count - 1 - i;
        lru_push_head(b);
        hash_push(b);
    }
    last_block = nullptr;
    highest_block = -1;
    block_bytes_left = 0;
    next_tmp_offset = 1;
    block_io = first_transfer_block;
}

CacheBlock* find_cached_block(int block) {
    if (block < 0) return nullptr;
    for (CacheBlock* b = hash_chain(block); b; b = b->hash_next)
        if (b->block == block) return b;
    return nullptr;
}

void lru_unlink(CacheBlock* b) {
    if (b->lru_prev)
        b->lru_prev->lru_next = b->lru_next;
    else
        cache_lru_head = b->lru_next;
    if (b->lru_next)
        b->lru_next->lru_prev = b->lru_prev;
    else
        cache_lru_tail = b->lru_prev;
    b->lru_next = b->lru_prev = nullptr;
}

char* get_block(std::uint32_t offset, int dirty) {
    std::uint32_t number = offset / cache_block_size;
    int position = static_cast<int>(offset % cache_block_size);
    if (number >= static_cast<std::uint32_t>(tmp_file_max_blocks))
        complain(tmp_file_too_large_message);
    int block = static_cast<int>(number);
    block_bytes_left = cache_block_size - position;

    if (last_block && last_block->block == block) {
        last_block->dirty |= dirty;
        return reinterpret_cast<char*>(last_block->data + position);
    }
    CacheBlock* b = find_cached_block(block);
    if (b) {
        if (b != cache_lru_tail) {
            lru_unlink(b);
            lru_append(b);
        }
        if (block > highest_block) highest_block = block;
        b->dirty |= dirty;
    } else {
        b = choose_victim(dirty);
        evict_block(b);
        lru_append(b);
        b->dirty = dirty;
        b->block = block;
        hash_push(b);
        if (block > highest_block) {
            highest_block = block;
            std::memset(b->data, 0, sizeof b->data);
        } else {
            try {
                block_io(b, block_read);
            } catch (...) {
                abandon_block(b);
                throw;
            }
        }
    }
    last_block = b;
    return reinterpret_cast<char*>(b->data + position);
}

void evict_block(CacheBlock* b) {
    if (b->block == cache_no_block) {
        lru_unlink(b);
        return;
    }
    // A dirty victim is written while it is still on its lists, so a failed
    // write leaves the cache as it was.
    if (b->dirty) write_block(b);
    lru_unlink(b);
    if (!hash_remove(b)) {
        terminal_printf("\rBlock %d missing!", b->block);
        finish(1);
    }
}

void flush_block_cache() {
    if constexpr (pc_build) {
        // In block order: the dirty blocks of the cache sorted, rather than
        // every block of the file looked up.
        CacheBlock* dirty[cache_block_count];
        int count = 0;
        for (CacheBlock& b : block_cache)
            if (b.dirty && b.block >= 0 && b.block <= highest_block && find_cached_block(b.block) == &b)
                dirty[count++] = &b;
        std::sort(dirty, dirty + count,
                  [](const CacheBlock* x, const CacheBlock* y) { return x->block < y->block; });
        for (int i = 0; i < count; ++i) write_block(dirty[i]);
    } else {
        for (CacheBlock* b = cache_lru_head; b; b = b->lru_next)
            if (b->dirty) write_block(b);
    }
}

void transfer_block(CacheBlock* b, int operation) {
    long where = static_cast<long>(b->block) * cache_block_size;
    int done = -1;
    if (platform::dos_seek(tmp_file_handle, where, platform::seek_set) == where) {
        if (operation == block_read)
            done = platform::dos_read(tmp_file_handle, b->data, cache_block_size);
        else
            done = platform::dos_write(tmp_file_handle, b->data, cache_block_size);
    }
    std::uint32_t& check = written_check[b->block];
    if (done == cache_block_size) {
        if (operation == block_write)
            check = check_value(b->data);
        else if (check != 0 && check != check_value(b->data))
            done = -1;
    }
    if (done != cache_block_size)
        error("[Tmp file %s error; to continue editing would be dangerous]",
              operation == block_read ? "READ" : "WRITE");
}

void first_transfer_block(CacheBlock* b, int operation) {
    create_tmp_file();
    block_io = transfer_block;
    transfer_block(b, operation);
}

void create_tmp_file() {
    // The template, "%s/%s" of the directory and "wenxXXXXXX"; a directory
    // too long for it is refused, never cut.
    char name[path_storage_size];
    std::size_t dir_length = std::strlen(tmp_file_pathname);
    if (dir_length + 1 + std::strlen(tmp_file_template) >= sizeof name) cannot_create();
    std::memcpy(name, tmp_file_pathname, dir_length);
    name[dir_length] = '/';
    std::strcpy(name + dir_length + 1, tmp_file_template);

    // Chosen and created in one step, mode 0600, close-on-exec.
    int handle = platform::dos_make_temp(name);
    if (handle < 0) cannot_create();
    // The name kept absolute, so that it is removed wherever the editor
    // stands at exit.
    std::string absolute;
    int slot = -1;
    char* kept = nullptr;
    try {
        if (platform::absolute_native_path(name, absolute) && absolute.size() < path_storage_size)
            slot = platform::register_cleanup_file(absolute.c_str());
        if (slot >= 0) kept = copy_string(absolute.c_str());
    } catch (...) {
        platform::unregister_cleanup_file(slot);
        platform::dos_close(handle);
        platform::dos_remove(name);
        throw;
    }
    if (!kept) {
        platform::dos_close(handle);
        platform::dos_remove(name);
        cannot_create();
    }
    platform::dos_set_binary(handle, true);
    checked_free(tmp_file_name);
    tmp_file_name = kept;
    tmp_file_cleanup_slot = slot;
    tmp_file_handle = handle;
    std::fill(std::begin(written_check), std::end(written_check), 0u);
}

void close_tmp_file() {
    if (tmp_file_handle == -1) return;
    platform::dos_close(tmp_file_handle);
    tmp_file_handle = -1;
    platform::dos_remove(tmp_file_name);
    platform::unregister_cleanup_file(tmp_file_cleanup_slot);
    tmp_file_cleanup_slot = -1;
}

int store_can_take(int length) {
    std::uint32_t offset = next_tmp_offset;
    // As put_line places it: moved to the next block when the rest of this
    // one is too short.
    if (cache_block_size - static_cast<int>(offset % cache_block_size) < length + 1)
        offset = (offset / cache_block_size + 1) * cache_block_size;
    return offset / cache_block_size < static_cast<std::uint32_t>(tmp_file_max_blocks) ? 1 : 0;
}

std::uint32_t put_line(const char* text) {
    int length = 0;
    while (text[length] && text[length] != '\n') ++length;
    // A longer text would not fit in a block; no caller may hand one over.
    if (length > longest_stored_text) line_too_long(1);
    // Byte 0 is never a text's start and always holds 0.
    if (length == 0 && !store_can_take(0)) return 0;
    // The text may lie inside the cache itself (another line's stored text).
    char copy[cache_block_size];
    std::memcpy(copy, text, static_cast<std::size_t>(length));
    std::uint32_t offset = next_tmp_offset;
    char* p = get_block(offset, 1);
    if (block_bytes_left < length + 1) {
        // The rest of this block is abandoned; texts never span blocks.
        offset = (offset / cache_block_size + 1) * cache_block_size;
        p = get_block(offset, 1);
    }
    std::memcpy(p, copy, static_cast<std::size_t>(length));
    p[length] = '\0';
    next_tmp_offset = offset + static_cast<std::uint32_t>(length) + 1;
    return offset * 2;
}

int get_line(std::uint32_t address, char* out) {
    const char* p = get_block(address >> 1, 0);
    int limit = block_bytes_left - 1;
    int length = 0;
    while (length < limit && p[length]) {
        out[length] = p[length];
        ++length;
    }
    out[length] = '\0';
    fetched_line_length = length;
    return length;
}

const char* stored_line_text(const Line* line) {
    return get_block(line->address >> 1, 0);
}

void save_line_buffer() {
    if (!current_buffer || !line_buffer_changed) return;
    Line* line = current_buffer->line;
    if (std::strcmp(line_buffer, stored_line_text(line)) != 0)
        line->address = put_line(line_buffer);
    line_buffer_changed = 0;
}

void save_line_buffer_if_room() {
    if (!line_buffer_changed || store_can_take(static_cast<int>(std::strlen(line_buffer))))
        save_line_buffer();
}

int read_line_to_tmp(Line* line, Stream* stream) {
    // The line is gathered aside and placed when it is complete: at the
    // place next_tmp_offset names, or at the start of the next block when the
    // rest of this one cannot take it with its NUL.  The block is fetched
    // first, as a store that cannot be written must fail before the file is
    // read any further.
    char text[cache_block_size];
    int stored = 0;
    std::uint32_t offset = next_tmp_offset;
    char* p = get_block(offset, 1);
    const int room = block_bytes_left;

    enum { complete, end_of_file, too_long } how;
    int c = -2;  // -2: the next byte is still in the stream
    for (;;) {
        if (c == -2) {
            // The bytes up to the next one that needs a decision, in one go.
            if (stored < longest_stored_text)
                stored += stream_take_plain(stream, text + stored, longest_stored_text - stored);
            c = stream_getc(stream);
        }
        if (c < 0) {
            how = end_of_file;
            break;
        }
        if (c == '\n') {
            how = complete;
            break;
        }
        int after = -2;  // the byte read after a CR, handled by these same rules
        if (c == '\r') {
            after = stream_getc(stream);
            if (after == '\n') {
                how = complete;
                break;
            }
        }
        if (c == '\0') {
            // A stored NUL would end the text there and hide the rest of the
            // line: the byte is dropped instead, and the reader is told.
            stream->flags |= stream_flag_nul_dropped;
        } else {
            // Only a character to be stored makes a line too long: a line of
            // exactly 511 characters still ends at its LF, CR LF or end of
            // file.
            if (stored == longest_stored_text) {
                how = too_long;
                break;
            }
            text[stored++] = static_cast<char>(c);
        }
        c = after;
    }
    // stored is at most 511, so text and NUL fit: in this block or a fresh one.
    if (stored + 1 > room) {
        offset = (offset / cache_block_size + 1) * cache_block_size;
        p = get_block(offset, 1);
    }
    std::memcpy(p, text, static_cast<std::size_t>(stored));
    p[stored] = '\0';
    next_tmp_offset = offset + static_cast<std::uint32_t>(stored) + 1;
    line->address = offset * 2;

    switch (how) {
        case too_long:
            tmp_read_incomplete = 1;
            report_append(" [Line too long]");
            report_bell();
            return -1;
        case end_of_file:
            // A read that failed is no end of the file.
            if (stored > 0 && !(stream->flags & stream_flag_error))
                report_append(" [Incomplete last line]");
            return -1;
        case complete:
            break;
    }
    ++file_line_count;
    return 0;
}

}  // namespace wenx
