// Line records and the line pool: the only routines that hand out and take
// back Line records.  See line_pool.h for the invariants kept here.
#include "store/line_pool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define WENX_POISON_FREE_LINES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WENX_POISON_FREE_LINES 1
#endif
#endif
#ifdef WENX_POISON_FREE_LINES
#include <sanitizer/asan_interface.h>
#endif

#include "platform/memory.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/point.h"

namespace wenx {

Line* line_free_list = nullptr;
LineChunk* line_chunk_list = nullptr;

namespace {

// In the sanitizer build a free record is poisoned, so that whatever still
// walks it is caught at once: records are recycled, so a freed line is soon
// another line and would otherwise go unnoticed.  The pool opens a free
// record only for the moment it uses the record's links.
void close_record(const Line* line) {
#ifdef WENX_POISON_FREE_LINES
    ASAN_POISON_MEMORY_REGION(line, sizeof(Line));
#else
    (void)line;
#endif
}

void open_record(const Line* line) {
#ifdef WENX_POISON_FREE_LINES
    ASAN_UNPOISON_MEMORY_REGION(line, sizeof(Line));
#else
    (void)line;
#endif
}

// A record opened for a moment; closed again when it is (still or now) free.
class Opened {
  public:
    explicit Opened(Line* line) : line_(line) {
        if (line_) open_record(line_);
    }
    ~Opened() {
        if (line_ && line_->on_free_list) close_record(line_);
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

  private:
    Line* line_;
};

}  // namespace

Line line_record(const Line* line) {
    Opened open(const_cast<Line*>(line));
    return *line;
}

Line* new_line_record() {
    if (!line_free_list && !grow_line_pool()) complain("[Out of lines] ");
    Line* line = line_free_list;
    open_record(line);
    line_free_list = line->next;
    if (line_free_list) {
        Opened head(line_free_list);
        line_free_list->prev = nullptr;
    }
    line->on_free_list = false;
    line->prev = nullptr;
    line->next = nullptr;
    return line;
}

void free_line(Line* line) {
    Opened open(line);
    if (line->on_free_list) return;
    line->address = 0;
    line->leaving = false;
    line->on_free_list = true;
    line->next = line_free_list;
    if (line_free_list) {
        Opened head(line_free_list);
        line_free_list->prev = line;
    }
    line->prev = nullptr;
    line_free_list = line;
}

Line* free_line_range(Line* first, Line* last) {
    Line* end = last->next;
    for (Line* line = first; line && line != end;) {
        Line* next = line->next;
        free_line(line);
        line = next;
    }
    return end;
}

void free_lines(Line* first) {
    if (first) free_line_range(first, last_line_of(first));
}

int grow_line_pool() {
    // The record array is asked of the system directly, without the release
    // of free chunks that checked_alloc would try: twice the full size, then
    // halving.  It is taken before the header so that a refusal of the array
    // is seen on its own; the header then comes from checked_alloc.
    int count = line_chunk_records;
    void* array = platform::dos_alloc(sizeof(Line) * static_cast<unsigned>(count));
    if (!array) array = platform::dos_alloc(sizeof(Line) * static_cast<unsigned>(count));
    while (!array && count > 1) {
        count /= 2;
        array = platform::dos_alloc(sizeof(Line) * static_cast<unsigned>(count));
    }
    if (!array) return 0;
    void* header;
    try {
        header = checked_alloc(sizeof(LineChunk));
    } catch (...) {
        platform::dos_free(array);
        throw;
    }
    LineChunk* chunk = new (header) LineChunk;
    chunk->count = count;
    chunk->records = static_cast<Line*>(array);
    for (int i = 0; i < count; ++i) {
        Line* line = new (&chunk->records[i]) Line;
        free_line(line);
    }
    chunk->next = line_chunk_list;
    line_chunk_list = chunk;
    return 1;
}

void unlink_chunk_records(LineChunk* chunk) {
    for (int i = 0; i < chunk->count; ++i) {
        Line* line = &chunk->records[i];
        open_record(line);
        if (!line->prev) {
            line_free_list = line->next;
        } else {
            Opened before(line->prev);
            line->prev->next = line->next;
        }
        if (line->next) {
            Opened after(line->next);
            line->next->prev = line->prev;
        }
        line->prev = line->next = nullptr;
        line->on_free_list = false;
    }
}

void release_free_line_chunks() {
    LineChunk* kept = nullptr;
    for (LineChunk* chunk = line_chunk_list; chunk;) {
        LineChunk* next = chunk->next;
        bool all_free = true;
        for (int i = 0; i < chunk->count && all_free; ++i)
            all_free = line_record(&chunk->records[i]).on_free_list;
        if (all_free) {
            if (kept)
                kept->next = next;
            else
                line_chunk_list = next;
            unlink_chunk_records(chunk);
            platform::dos_free(chunk->records);
            checked_free(chunk);
        } else {
            kept = chunk;
        }
        chunk = next;
    }
}

}  // namespace wenx
