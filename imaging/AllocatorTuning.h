#pragma once

namespace zorvanta {

// Every photo of a batch allocates and frees the same few large decode buffers. glibc's defaults hand each
// of them to the kernel and back (a page fault per page, every photo) and give each worker thread its own
// heap; one heap that keeps buffers of up to 32 MB for the next photo costs a fifth less time and a quarter
// less peak memory on a batch of camera photos (see bench/run.sh). Called first thing in main, before any
// thread starts; does nothing on other C libraries.
void TuneAllocatorForBatches();

} // namespace zorvanta
