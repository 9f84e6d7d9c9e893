// The text store's invariant checker and the fixtures' helpers.
#include "support/store_check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/brackets.h"
#include "edit/insert.h"
#include "edit/kill_ring.h"
#include "edit/paragraph.h"
#include "files/buffer_files.h"
#include "files/compile_errors.h"
#include "platform/faults.h"
#include "platform/memory.h"
#include "search/search.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/line_list.h"
#include "store/line_pool.h"
#include "store/marks.h"
#include "store/memory.h"
#include "store/point.h"
#include "terminal/screen.h"

namespace wenx::test {

namespace {

// Records in use that no buffer holds when the store was reset.
int baseline_in_use = 0;

// Counts free and used records alike, since a chunk's count covers its whole array. Subtracting
// pool_free_records() gives the number in use, which both the baseline and the final balance are
// built on.
int pool_records() {
    int n = 0;
    for (const LineChunk* c = line_chunk_list; c; c = c->next) n += c->count;
    return n;
}

// Goes by the flag in each record and not by the free list's links, so check_store() can set this
// count against its own walk of that list and notice when the two disagree.
int pool_free_records() {
    int n = 0;
    for (const LineChunk* c = line_chunk_list; c; c = c->next)
        for (int i = 0; i < c->count; ++i) n += line_record(&c->records[i]).on_free_list ? 1 : 0;
    return n;
}

// The pool's chunks as address ranges in order, taken when a check starts
// (the chunks do not change while it runs): a buffer of many lines has many
// chunks, and every line is looked up.
std::vector<std::pair<const Line*, const Line*>> chunk_ranges;

// Each range is half-open, from the first record to one past the last. in_some_chunk() searches
// these by halves, so they must be sorted and taken again whenever chunks may have come or gone.
void take_chunk_ranges() {
    chunk_ranges.clear();
    for (const LineChunk* c = line_chunk_list; c; c = c->next)
        chunk_ranges.emplace_back(c->records, c->records + c->count);
    std::sort(chunk_ranges.begin(), chunk_ranges.end());
}

// Finds the last range starting at or below the address, then tests its end. With ranges 100-140
// and 200-240, address 210 falls to the second and passes, while 150 falls to the first and fails
// as it is not below 140. std::less is used because it orders pointers into unrelated arrays,
// which the plain operator need not do.
bool in_some_chunk(const Line* line) {
    auto after = std::upper_bound(chunk_ranges.begin(), chunk_ranges.end(), line,
                                  [](const Line* l, const auto& range) { return std::less<>()(l, range.first); });
    // No range starts at or below the address, or there are no chunks at all; stepping back from
    // begin() would be undefined.
    if (after == chunk_ranges.begin()) return false;
    const auto& range = *(after - 1);
    return !std::less<>()(line, range.first) && std::less<>()(line, range.second);
}

// The windows form a ring, so the walk starts at the second and stops on coming back to the first.
// The first is freed last because the loop keeps comparing against it and a ring of one must skip
// the loop.
void free_all_windows() {
    if (!first_window) return;
    Window* w = first_window->next;
    while (w != first_window) {
        Window* next = w->next;
        checked_free(w);
        w = next;
    }
    checked_free(first_window);
    first_window = current_window = nullptr;
}

void free_all_buffers() {
    for (Buffer* b = buffer_list; b;) {
        // Read before the buffer is freed, as its link goes with it.
        Buffer* next = b->next;
        // Whatever holds its lines lets go of them, as for a killed buffer.
        buffer_leaving(b);
        free_lines(b->first_line);
        for (Mark* m = b->marks; m;) {
            Mark* after = m->next;
            checked_free(m);
            m = after;
        }
        // The default name is shared and not this buffer's own allocation, so it is told apart by
        // pointer, not by its text.
        if (b->name != default_buffer_name) checked_free(b->name);
        checked_free(b->file_name);
        checked_free(b);
        b = next;
    }
    buffer_list = current_buffer = previous_buffer = nullptr;
}

// Checks one list of lines from first; adds its records to seen.
void check_list(std::ostream& out, const char* what, const Line* first, const Line* last,
                std::set<const Line*>& seen) {
    if (!first) {
        out << what << ": no first line\n";
        return;
    }
    // Records are read through the pool, so that a walk onto a freed record
    // is reported here rather than by the sanitizer.
    const Line* previous = nullptr;
    // Every early return below stops the walk because the next link can no longer be trusted to
    // lead along this list, while a wrong prev or a leaving mark is reported and the walk goes on.
    for (const Line* l = first; l;) {
        // Has to come before the record is read: an address outside the chunks has no record to
        // look at.
        if (!in_some_chunk(l)) {
            out << what << ": a line is not a pool record\n";
            return;
        }
        Line record = line_record(l);
        if (record.prev != previous)
            out << what << (l == first ? ": first line has a prev\n" : ": prev link broken\n");
        // From here next would lead along the free list, and its records would wrongly be counted
        // as held.
        if (record.on_free_list) {
            out << what << ": a line is on the free list\n";
            return;
        }
        if (record.leaving) out << what << ": a line is still marked as leaving\n";
        // The callers pass an empty set for each list, so a repeat means the walk came back to a
        // line it had passed. Returning here is what ends the walk on a cycle.
        if (!seen.insert(l).second) {
            out << what << ": a line is in two lists (or a cycle)\n";
            return;
        }
        previous = l;
        l = record.next;
    }
    // Lists known only by their first line, such as the kill ring's, pass null for last and skip
    // this test.
    if (last && previous != last) out << what << ": last line is not the end of the list\n";
}

}  // namespace

// Leaves the globals that tests share in a known state. Holders of lines are dropped first, then
// the lines themselves, then the chunks left empty, and the records still in use are counted at
// the end.
void reset_store() {
    // No injected fault outlives its test, nor fails the clean-up below.
    platform::clear_file_faults();
    free_all_windows();
    free_error_list();
    error_buffer = nullptr;
    free_all_buffers();
    for (Line*& slot : kill_ring) {
        free_lines(slot);
        slot = nullptr;
    }
    kill_ring_index = 0;
    minibuf_buffer = nullptr;
    minibuf_history_line = nullptr;
    line_buffer_changed = 0;
    line_buffer[0] = '\0';
    platform::refuse_allocations(0);
    std::string dir = std::filesystem::temp_directory_path().string();
    std::strcpy(tmp_file_pathname, dir.c_str());
    init_block_cache();
    // Comes after the buffers and the kill ring have given up their lines, since a chunk with a
    // record still in use is not wholly free.
    release_free_line_chunks();
    tmp_read_incomplete = 0;
    message_buffer[0] = '\0';
    bell_pending = 0;
    mode_line_dirty = 0;
    clear_arg();
    marks_should_float = 1;
    mark_threshold = 22;
    // Must follow all the freeing above, or lines about to go would be counted as held elsewhere.
    // If 128 records remain and 125 are free, the baseline is 3, and a later buffer of 10 lines
    // should bring the records in use to 13.
    baseline_in_use = pool_records() - pool_free_records();
}

// The order of the sections matters: the buffers' pass fills the sets of buffers and lines that
// the pool, window and holder checks look things up in. Most faults are noted and the checking
// goes on, so one call can report several.
std::string check_store(const StoreCheck& options) {
    std::ostringstream out;
    // Needed before the first check_list(), which tests each address against these ranges.
    take_chunk_ranges();
    std::set<const Line*> seen;

    // Buffers, their lines and marks.
    std::set<const Buffer*> buffers;
    std::map<const Buffer*, std::set<const Line*>> lines_of;
    for (const Buffer* b = buffer_list; b; b = b->next) {
        if (!buffers.insert(b).second) {
            out << "buffer list has a cycle\n";
            break;
        }
        std::string what = std::string("buffer ") + (b->name ? b->name : "(null)");
        if (b->being_killed) out << what << ": still marked as being killed\n";
        std::set<const Line*> own;
        check_list(out, what.c_str(), b->first_line, b->last_line, own);
        seen.insert(own.begin(), own.end());
        // For the current buffer only the line is checked here. Its index is compared with the
        // working line further down, because the stored text may be behind an edit not yet stored.
        if (!own.count(b->line)) {
            out << what << ": point line is not one of its lines\n";
        } else if (b != current_buffer &&
                   (b->char_index < 0 || b->char_index > line_length(b->line))) {
            out << what << ": point index outside its line\n";
        }
        std::set<const Mark*> marks;
        for (const Mark* m = b->marks; m; m = m->next) {
            if (!marks.insert(m).second) {
                out << what << ": mark list has a cycle\n";
                break;
            }
            if (!own.count(m->line)) out << what << ": a mark is not on a line of its buffer\n";
            // A mark is held to the longest possible line, 511 characters, and not to the present
            // length of its own line.
            if (m->char_index < 0 || m->char_index > 511)
                out << what << ": a mark index is out of range\n";
        }
        if (b->ring_index > 7) out << what << ": ring index out of range\n";
        // Moves the set away, so tests that use own have to stand above this.
        lines_of[b] = std::move(own);
        for (const Mark* slot : b->mark_ring)
            if (slot && !marks.count(slot))
                out << what << ": a ring slot holds a mark not on its list\n";
    }
    if (current_buffer && !buffers.count(current_buffer))
        out << "current buffer is not on the list\n";
    if (previous_buffer && !buffers.count(previous_buffer))
        out << "previous buffer is not on the list\n";
    if (current_buffer) {
        int length = static_cast<int>(std::strlen(line_buffer));
        if (length > 511) out << "working line longer than 511\n";
        // An index equal to the length is valid: it is the point after the last character.
        if (current_buffer->char_index < 0 || current_buffer->char_index > length)
            out << "point index outside the working line\n";
        // Unless marked changed, the working line is its line's stored text:
        // an edit that is not marked is never stored.
        if (!line_buffer_changed && current_buffer->line && length <= 511 &&
            stored_text(current_buffer->line->address) != line_buffer)
            out << "working line edited but not marked changed\n";
    }
    for (const Line* slot : kill_ring) {
        // An empty slot is normal here, whereas a null entry in options.detached is reported as a
        // list with no first line.
        if (!slot) continue;
        std::set<const Line*> own;
        check_list(out, "kill ring", slot, nullptr, own);
        seen.insert(own.begin(), own.end());
    }
    for (const Line* first : options.detached) {
        std::set<const Line*> own;
        check_list(out, "detached list", first, nullptr, own);
        // Adding these lines to seen lets the pool's count balance while a test holds lines
        // outside any buffer.
        seen.insert(own.begin(), own.end());
    }

    // The pool: the free list and the counts.
    int free_count = 0;
    const Line* previous = nullptr;
    for (const Line* l = line_free_list; l;) {
        if (!in_some_chunk(l)) {
            out << "free list: a record of no chunk\n";
            break;
        }
        Line record = line_record(l);
        if (record.prev != previous) out << "free list: prev link broken\n";
        if (!record.on_free_list) out << "free list: a record not flagged free\n";
        if (record.address != 0) out << "free list: a record with an address\n";
        previous = l;
        l = record.next;
        // A list without a cycle cannot be longer than the pool, so no set of visited records is
        // needed: with 64 records the 65th step proves a cycle.
        if (++free_count > pool_records()) {
            out << "free list: cycle\n";
            break;
        }
    }
    // The walk and the flags are independent counts. A record flagged free but cut off from the
    // list shows only here.
    if (free_count != pool_free_records())
        out << "free list length differs from the free records\n";
    int in_use = pool_records() - pool_free_records();
    // With 12 records in use, 9 seen and a baseline of 2, the sum is 11 and one record has been
    // lost. A list already held at the reset is part of the baseline, so also naming it in
    // options.detached would count it twice.
    if (in_use != static_cast<int>(seen.size()) + baseline_in_use)
        out << "pool: " << in_use << " records in use, " << seen.size() << " held\n";

    // The cache: LRU list, chains, last block.
    std::set<const CacheBlock*> lru;
    const CacheBlock* before = nullptr;
    for (const CacheBlock* b = cache_lru_head; b; before = b, b = b->lru_next) {
        if (b->lru_prev != before) out << "cache: LRU prev link broken\n";
        if (!lru.insert(b).second) {
            out << "cache: LRU cycle\n";
            break;
        }
    }
    // After a full walk before is the last block reached, or null for an empty list, and the tail
    // must agree in both cases.
    if (before != cache_lru_tail) out << "cache: LRU tail wrong\n";
    // Blocks that hold nothing must be on the list too, so its length is fixed.
    if (lru.size() != cache_block_count)
        out << "cache: " << lru.size() << " blocks on the LRU list\n";
    std::set<int> numbers;
    for (const CacheBlock& b : block_cache) {
        // An empty block belongs to no chain, so it skips the number and chain tests, but it may
        // carry neither unsaved data nor the last_block pointer.
        if (b.block == cache_no_block) {
            if (b.dirty) out << "cache: a block holding no block is dirty\n";
            if (&b == last_block) out << "cache: last_block holds no block\n";
            continue;
        }
        if (!numbers.insert(b.block).second) out << "cache: block " << b.block << " cached twice\n";
        // A block is looked for only on the chain its number selects: if there were 8 chains,
        // block 19 would have to be on chain 3. The loop after this one checks the other
        // direction, that a chain holds nothing foreign.
        bool chained = false;
        for (const CacheBlock* c = cache_hash[b.block % cache_hash_chains]; c; c = c->hash_next)
            chained = chained || c == &b;
        if (!chained) out << "cache: block " << b.block << " missing from its chain\n";
    }
    for (int h = 0; h < cache_hash_chains; ++h)
        for (const CacheBlock* c = cache_hash[h]; c; c = c->hash_next)
            if (c->block == cache_no_block || c->block % cache_hash_chains != h)
                out << "cache: chain " << h << " holds a wrong block\n";
    if (last_block && last_block != cache_lru_tail)
        out << "cache: last_block is not the LRU tail\n";

    // Windows.
    if (options.windows && first_window) {
        int n = 0;
        int rows = 0;
        const Window* w = first_window;
        do {
            // Testing one link per window is enough, as going round the ring covers each
            // neighbouring pair.
            if (w->next->prev != w) out << "window ring: links broken\n";
            rows += w->height;
            if (!buffers.count(w->buffer)) {
                out << "a window shows a buffer not on the list\n";
            } else {
                const std::set<const Line*>& own = lines_of[w->buffer];
                // A null top or point line is accepted; only a line that is set must belong to the
                // window's buffer.
                if (w->top_line && !own.count(w->top_line))
                    out << "a window's top line is not a line of its buffer\n";
                if (w->point_line && !own.count(w->point_line))
                    out << "a window's point line is not a line of its buffer\n";
                if (w->point_char < 0 || w->point_char > 511)
                    out << "a window's point index is out of range\n";
            }
            w = w->next;
            // Ends the walk when damaged links never lead back to the first window.
            if (++n > 100) break;
        } while (w != first_window);
        if (rows != window_rows) out << "window heights add up to " << rows << "\n";
        if (!current_window) out << "no current window\n";
    }

    // Every other holder of a line: on a line of its own buffer where it
    // knows one, else at least on a line that exists.
    auto in_buffer = [&](const char* what, const Buffer* b, const Line* l) {
        // Holding no line is always allowed, whatever the buffer is.
        if (!l) return;
        // Tested before lines_of is indexed, since indexing a map with an unknown key would add an
        // empty entry.
        if (!b || !buffers.count(b))
            out << what << ": its buffer is not on the list\n";
        else if (!lines_of[b].count(l))
            out << what << ": not a line of its buffer\n";
    };
    // For holders that do not record a buffer: the line may be in any list walked above, the kill
    // ring's and the detached ones included.
    auto live = [&](const char* what, const Line* l) {
        if (l && !seen.count(l)) out << what << ": not a live line\n";
    };
    if (error_list_head && !error_buffer) out << "error list without a parsed buffer\n";
    for (const ErrorEntry* e = error_list_head; e; e = e->next) {
        in_buffer("an error's message line", error_buffer, e->error_line);
        in_buffer("an error's file line", e->file_buffer, e->file_line);
        // in_buffer() returns early when the entry has no file line, so the buffer pointer needs a
        // test of its own.
        if (e->file_buffer && !buffers.count(e->file_buffer))
            out << "an error's file buffer is not on the list\n";
    }
    in_buffer("the prompt history line", minibuf_buffer, minibuf_history_line);
    for (const HeldPosition* h = HeldPosition::newest(); h; h = h->older())
        in_buffer("a held position", h->buffer(), h->line());
    live("the paragraph's head", para_head);
    live("the paragraph's tail", para_tail);
    live("the found position", found_position.line);
    live("the bracket match", paren_match_position.line);
    if (desired_screen && physical_screen)
        for (int row = 0; row < terminal_lines; ++row) {
            live("a desired row's line", desired_screen[row].line);
            live("a drawn row's line", physical_screen[row].line);
        }
    return out.str();
}

// A new buffer already has one line, which takes the first text; each further text gets an
// inserted line. Given "a" and "b", only "b" causes an insertion, and an empty vector leaves the
// single line as it was.
Buffer* make_buffer(const char* name, const std::vector<std::string>& lines) {
    Buffer* b = new_buffer();
    set_buffer_name(b, name);
    switch_to_buffer(b);
    Line* line = b->first_line;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) line = insert_line_after(b, line);
        line->address = put_line(lines[i].c_str());
    }
    set_point(b->first_line, 0);
    // The first line's text was stored behind the working line's back.
    get_line(b->first_line->address, line_buffer);
    return b;
}

std::vector<std::string> buffer_texts(const Buffer* b) {
    std::vector<std::string> texts;
    for (const Line* l = b->first_line; l; l = l->next) {
        // Edits to the point line live in line_buffer until they are stored, so the stored text
        // could be out of date. Reading it this way does not force a store.
        if (b == current_buffer && l == b->line)
            texts.emplace_back(line_buffer);
        else
            texts.push_back(stored_text(l->address));
    }
    return texts;
}

// Returns null when the buffer has n lines or fewer; a negative n gives the first line.
Line* nth_line(const Buffer* b, int n) {
    Line* l = b->first_line;
    while (n-- > 0 && l) l = l->next;
    return l;
}

int line_index(const Buffer* b, const Line* line) {
    int i = 0;
    for (const Line* l = b->first_line; l; l = l->next, ++i)
        if (l == line) return i;
    return -1;
}

std::vector<std::string> numbered(int n, const std::string& prefix) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back(prefix + std::to_string(i));
    return lines;
}

std::string stored_text(unsigned address) {
    // Room for 511 characters and the terminator. Using a local array leaves the working line
    // untouched.
    char text[512];
    get_line(address, text);
    return text;
}

// Splitting the last window each time keeps the ring in the order of shown. At least one buffer is
// needed, as at(0) throws on an empty vector.
Window* make_windows(const std::vector<Buffer*>& shown) {
    window_rows = 24;
    Window* first = make_first_window();
    set_window_buffer(first, shown.at(0));
    Window* last = first;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        last = split_window(last, 1);
        set_window_buffer(last, shown[i]);
    }
    return first;
}

int window_count() {
    if (!first_window) return 0;
    int n = 0;
    const Window* w = first_window;
    // The test is at the bottom because the walk starts on the very window that ends it; tested at
    // the top, the loop would count nothing.
    do {
        ++n;
        w = w->next;
    } while (w != first_window);
    return n;
}

std::vector<Buffer*> window_buffers() {
    std::vector<Buffer*> out;
    if (!first_window) return out;
    const Window* w = first_window;
    do {
        out.push_back(w->buffer);
        w = w->next;
    } while (w != first_window);
    return out;
}

std::vector<int> window_heights() {
    std::vector<int> out;
    if (!first_window) return out;
    const Window* w = first_window;
    do {
        out.push_back(w->height);
        w = w->next;
    } while (w != first_window);
    return out;
}

std::string message_text() {
    return message_buffer;
}

}  // namespace wenx::test
