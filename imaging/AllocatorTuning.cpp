#include "imaging/AllocatorTuning.h"

// <malloc.h> is what defines the C library's macros: test for glibc's options after including it, not
// before (a test of __GLIBC__ ahead of any header always failed, so the tuning never ran).
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace zorvanta {

void TuneAllocatorForBatches() {
#if defined(M_ARENA_MAX) && defined(M_MMAP_THRESHOLD)
    mallopt(M_ARENA_MAX, 1);
    // A fixed threshold also keeps the trim threshold at its default (128 KB): freed heap tops go back too.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}

} // namespace zorvanta
