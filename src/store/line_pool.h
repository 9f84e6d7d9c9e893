// Line records and the line pool.
//
// Every line the editor holds (buffer lines, the prompt history, the kill
// ring's detached lists) is a Line record carved from a chunk of up to 300
// records and recycled through one doubly linked free list.  This pool alone
// keeps these invariants: every record of every chunk is either on the free
// list (on_free_list set, address 0) or in use (on_free_list clear); the free
// list's head has a null prev; a chunk goes back to the system only when all
// of its records are free, judged by the flag, never by the address.
#pragma once

#include "store/line.h"

namespace wenx {

struct LineChunk {
    int count = 0;  // records in the chunk, 1 to 300
    Line* records = nullptr;
    LineChunk* next = nullptr;  // chunks are linked newest first
};

inline constexpr int line_chunk_records = 300;

// The first free record, null when none.
extern Line* line_free_list;
// The newest chunk.
extern LineChunk* line_chunk_list;

// A record from the pool with address 0; prev and next are for the caller to
// set.  When none can be had: the complaint "[Out of lines] ", nothing taken.
Line* new_line_record();
// Returns one record to the pool; a record already free is left alone.
void free_line(Line* line);
// Returns first to last inclusive (last reached from first by next) to the
// pool and returns the next that last had.
Line* free_line_range(Line* first, Line* last);
// Returns first and every line after it; null does nothing.
void free_lines(Line* first);
// 1 when a chunk was added, 0 when not even one record could be had.
int grow_line_pool();
// Gives every wholly free chunk of line records back to the system; called
// only by checked_alloc when the system refuses memory.
void release_free_line_chunks();
// Takes every record of the chunk off the free list.
void unlink_chunk_records(LineChunk* chunk);
// A copy of a record, free or in use.  In the sanitizer build a free record
// is poisoned, so that any walk onto a freed line is caught; checks of the
// pool look at free records through this.
Line line_record(const Line* line);

}  // namespace wenx
