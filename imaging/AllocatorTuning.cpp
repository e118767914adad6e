#include "imaging/AllocatorTuning.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zorvanta {

void TuneAllocatorForBatches() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace zorvanta
