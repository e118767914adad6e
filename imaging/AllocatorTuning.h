#pragma once

namespace zorvanta {

// Every photo of a batch allocates and frees large decode buffers on several threads (the batch's workers
// and libvips' own); a progressive JPEG's coefficients alone take up to 100 MB. glibc gives each thread a
// heap of its own that keeps what its thread freed. One heap for every thread, with every buffer of 4 MB or
// more mapped and handed back as soon as it is freed, gave the lowest and steadiest peak on bench/run.sh's
// corpora at 2 jobs: progressive 248 to 273 MB (glibc's defaults: 400 to 451 MB; heaps keeping buffers of
// up to 32 MB and trimming above 64 MB: 466 MB; one heap with glibc's adaptive thresholds: 271 to 292 MB),
// baseline 70 MB with 18,000 page faults (defaults: 99 MB and 89,000). Called first thing in main, before
// any thread starts; does nothing on other C libraries.
void TuneAllocatorForBatches();

} // namespace zorvanta
