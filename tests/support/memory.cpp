#include "tests/support/memory.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEX_ASAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEX_ASAN_ALLOCATOR 1
#endif
#endif

#ifdef QUORVEX_ASAN_ALLOCATOR
// The sanitizer runtime's own count (GCC installs no header declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testsupport {

std::size_t heapBytesInUse()
{
#ifdef QUORVEX_ASAN_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // Small blocks from the arenas, large ones mapped on their own.
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace testsupport
