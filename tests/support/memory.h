// The heap as the tests measure it: the bytes allocated and not yet freed, from
// the sanitizer's allocator when it runs and from the C library's otherwise, so a
// test can show that something repeated a thousand times does not grow memory.
#pragma once

#include <cstddef>

namespace testsupport {

std::size_t heapBytesInUse();

}  // namespace testsupport
