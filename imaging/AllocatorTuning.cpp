#include "imaging/AllocatorTuning.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zorvanta {

void TuneAllocatorForBatches() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
    // A fixed threshold also keeps the trim threshold at its default (128 KB): freed heap tops go back too.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}

} // namespace zorvanta
