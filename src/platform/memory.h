// DOS memory allocation.  Every request the editor makes of the system goes
// through here, so that tests can make the system refuse.
#pragma once

#include <cstddef>

namespace platform {

// malloc / realloc / free.  A refused request returns null.
void* dos_alloc(std::size_t size);
void* dos_realloc(void* block, std::size_t size);
void dos_free(void* block);

// Test hook: the next `count` requests (allocations and reallocations) are
// refused; then requests are granted again.  A negative count refuses every
// request until the hook is reset with 0.
void refuse_allocations(int count);
// Requests refused by the hook since refuse_allocations was last called.
int refused_allocations();

}  // namespace platform
