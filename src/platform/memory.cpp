// DOS memory allocation over malloc, with the hook that lets tests make the
// system refuse.  The hook counts requests, not bytes: a refused request
// leaves a block given to dos_realloc as it was, as realloc does.
#include "platform/memory.h"

#include <cstdlib>

namespace platform {

namespace {

int g_refuse = 0;   // > 0: refuse that many more; < 0: refuse all
int g_refused = 0;  // refused since the hook was last set

bool refuse_this() {
    if (g_refuse == 0) return false;
    if (g_refuse > 0) --g_refuse;
    ++g_refused;
    return true;
}

}  // namespace

// A request for 0 bytes still gets a block of its own, so that null always
// means refusal.
void* dos_alloc(std::size_t size) {
    if (refuse_this()) return nullptr;
    return std::malloc(size ? size : 1);
}

void* dos_realloc(void* block, std::size_t size) {
    if (refuse_this()) return nullptr;
    return std::realloc(block, size ? size : 1);
}

void dos_free(void* block) {
    std::free(block);
}

void refuse_allocations(int count) {
    g_refuse = count;
    g_refused = 0;
}

int refused_allocations() {
    return g_refused;
}

}  // namespace platform
