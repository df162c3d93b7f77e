#pragma once
// Memory for the first frame's pictures, faulted in ahead.
#include <cstddef>

namespace rillmark::sdl {

// A first frame's pictures are megabytes of new memory, every page of it a
// fault on the frame's own thread where it is first written. open() maps
// `bytes` and faults them in on another thread (while the video starts, say);
// until close(), SDL's large allocations on the calling thread are carved from
// them. A piece given back loses its pages; close() drops those never used.
// SDL's other allocations, and all of them after close(), go to the C library.
void openFirstFrameMemory(size_t bytes);
void closeFirstFrameMemory();
// Bytes still to hand out (tests).
size_t firstFrameMemoryLeft();

// Faults in `bytes` at `at` for writing, a piece at a time: each piece holds
// the process's memory map only briefly, so the frame's thread, mapping a
// thread's stack or growing its heap meanwhile, is not held up for the whole.
void faultInAhead(void* at, size_t bytes);

}  // namespace rillmark::sdl
