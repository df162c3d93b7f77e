#include "platform/sdl/sdl_first_frame_memory.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace rillmark::sdl {
namespace {

// Smaller blocks come from the C library's heap, mostly faulted in already.
constexpr size_t kSmallest = 64 * 1024;
// Room before each block for its size; keeps SDL's own alignment of what follows.
constexpr size_t kHeader = 64;

size_t pageSize() {
  static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
  return page;
}
size_t pagesFor(size_t bytes) { return (bytes + pageSize() - 1) / pageSize() * pageSize(); }

// Written by the opening thread only; read by any thread that frees.
std::atomic<char*> base{nullptr};
std::atomic<size_t> mapped{0};
size_t used = 0;
std::thread::id owner;
std::atomic<bool> handingOut{false};
std::thread faulter;

bool inPool(const void* p) {
  const char* b = base.load();
  return b && p >= b && p < b + mapped.load();
}
size_t blockSize(const void* p) {
  size_t n;
  std::memcpy(&n, static_cast<const char*>(p) - kHeader, sizeof n);
  return n;
}

// Its pages go, its addresses stay ours: unmapped, they could be handed to a
// block of the C library's, which would then pass for one of the pool's.
void release(char* from, size_t bytes) { ::madvise(from, bytes, MADV_DONTNEED); }

void* fromPool(size_t n) {
  if (n < kSmallest || !handingOut.load(std::memory_order_relaxed) || std::this_thread::get_id() != owner) return nullptr;
  const size_t span = pagesFor(n + kHeader);
  if (used + span > mapped.load()) return nullptr;
  // Long done by the time a frame asks, in a start: the video takes far longer.
  if (faulter.joinable()) faulter.join();
  char* block = base.load() + used;
  used += span;
  std::memcpy(block, &n, sizeof n);
  return block + kHeader;
}

void* poolMalloc(size_t n) {
  if (void* p = fromPool(n)) return p;
  return std::malloc(n);
}
void* poolCalloc(size_t count, size_t each) {
  // Pool pages are never handed out twice, so they are still zero.
  if (each != 0 && count <= SIZE_MAX / each)
    if (void* p = fromPool(count * each)) return p;
  return std::calloc(count, each);
}
void poolFree(void* p) {
  if (!inPool(p)) {
    std::free(p);
    return;
  }
  char* block = static_cast<char*>(p) - kHeader;
  release(block, pagesFor(blockSize(p) + kHeader));
}
void* poolRealloc(void* p, size_t n) {
  if (!inPool(p)) return std::realloc(p, n);
  void* moved = poolMalloc(n);
  if (moved) {
    std::memcpy(moved, p, std::min(n, blockSize(p)));
    poolFree(p);
  }
  return moved;
}

}  // namespace

void faultInAhead(void* at, size_t bytes) {
  // Whole: one call holds the map for the millisecond or more the faults take.
  constexpr size_t kPiece = size_t(128) << 10;
  for (size_t done = 0; done < bytes; done += kPiece)
    if (::madvise(static_cast<char*>(at) + done, std::min(kPiece, bytes - done), MADV_POPULATE_WRITE) != 0) return;
}

void openFirstFrameMemory(size_t bytes) {
  if (base.load() || bytes == 0) return;
  const size_t size = pagesFor(bytes);
  void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return;
  // SDL may already hold blocks from the C library: they are freed by it still.
  if (SDL_SetMemoryFunctions(poolMalloc, poolCalloc, poolRealloc, poolFree) != 0) {
    ::munmap(at, size);
    return;
  }
  owner = std::this_thread::get_id();
  used = 0;
  mapped = size;
  base = static_cast<char*>(at);
  handingOut = true;
  faulter = std::thread([at, size] { faultInAhead(at, size); });
}

void closeFirstFrameMemory() {
  if (!handingOut.exchange(false)) return;
  if (faulter.joinable()) faulter.join();
  // Blocks still in use keep their pages; the rest goes back now.
  if (used < mapped.load()) release(base.load() + used, mapped.load() - used);
}

size_t firstFrameMemoryLeft() { return handingOut.load() ? mapped.load() - used : 0; }

}  // namespace rillmark::sdl
