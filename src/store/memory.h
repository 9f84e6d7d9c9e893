// The editor's memory.
//
// Every allocation of the editor goes through these routines, the one road to
// the system's memory.  None of them returns null: when the system refuses,
// the line pool gives back its wholly free chunks of line records
// (release_free_line_chunks) and the request is made once more; a second
// refusal is the error "[Out of memory] ".
#pragma once

#include <cstddef>

namespace wenx {

void* checked_alloc(std::size_t size);
// Resizes a block from checked_alloc; same failure rule.
void* checked_realloc(void* block, std::size_t size);
void checked_free(void* block);

}  // namespace wenx
