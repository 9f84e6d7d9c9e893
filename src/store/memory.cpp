// The editor's memory: the system's allocator, with the line pool's free
// chunks given back before a request is refused.  See memory.h.
#include "store/memory.h"

#include "platform/memory.h"
#include "store/errors.h"
#include "store/line_pool.h"

namespace wenx {

void* checked_alloc(std::size_t size) {
    if (size == 0) size = 1;
    void* block = platform::dos_alloc(size);
    if (block) return block;
    release_free_line_chunks();
    block = platform::dos_alloc(size);
    if (block) return block;
    out_of_memory();
}

void* checked_realloc(void* block, std::size_t size) {
    if (!block) return checked_alloc(size);
    if (size == 0) size = 1;
    void* grown = platform::dos_realloc(block, size);
    if (grown) return grown;
    release_free_line_chunks();
    grown = platform::dos_realloc(block, size);
    if (grown) return grown;
    out_of_memory();
}

void checked_free(void* block) { platform::dos_free(block); }

}  // namespace wenx
