// What the window's backend leaves to the desktop when it starts, and what it
// prepares beside the video's start for the first frame.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "frame_check.h"
#include "platform/sdl/sdl_first_frame_memory.h"

namespace rillmark::test {
namespace {

// The screen sleeps as the desktop decides until the game asks otherwise, and
// that request waits for the first frame to be up.
TEST(BackendStart, TheScreenSaverIsLeftAloneUntilTheGameKeepsTheScreenOnAfterItsFirstFrame) {
  SdlBackend backend{hiddenWindow(RILLMARK_CONTENT_DIR, 540, 960)};
  ASSERT_TRUE(backend.ok());
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "the video's start keeps it as it was";
  backend.setKeepScreenOn(true);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "asked before the first frame";
  Engine engine;
  backend.render(engine);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "not in the first frame either";
  backend.render(engine);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  backend.setKeepScreenOn(false);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "later requests go at once";
}

// Pages of a block not yet written are not in memory; mincore tells which are.
double residentShare(void* block, size_t bytes) {
  const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const uintptr_t from = (uintptr_t(block) + page - 1) & ~(page - 1), to = (uintptr_t(block) + bytes) & ~(page - 1);
  std::vector<unsigned char> in((to - from) / page);
  if (in.empty() || ::mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return -1;
  size_t resident = 0;
  for (unsigned char c : in) resident += c & 1;
  return double(resident) / double(in.size());
}

// A first frame's pictures, megabytes of them, are made in memory already
// faulted in while the video started, not page by page on the frame's thread;
// what the first frame leaves of it is given back.
TEST(BackendStart, AFirstFramesPicturesAreMadeInMemoryFaultedInAhead) {
  const size_t picture = 540 * 960 * 4;  // a picture the size of the window
  void* before = SDL_malloc(picture);
  const double untouched = residentShare(before, picture);
  SDL_free(before);
  ASSERT_LT(untouched, 0.1) << "a fresh large block has its pages only once written";

  SdlBackend backend{hiddenWindow(RILLMARK_CONTENT_DIR, 540, 960)};
  ASSERT_TRUE(backend.ok());
  // What the window took already leaves room for a few pictures.
  const size_t piece = sdl::firstFrameMemoryLeft() / 4;
  ASSERT_GE(piece, 64u * 1024);
  void* first = SDL_malloc(piece);
  EXPECT_GT(residentShare(first, piece), 0.9);
  std::memset(first, 0x5a, piece);
  auto* grown = static_cast<unsigned char*>(SDL_realloc(first, piece + 4096));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown[0], 0x5a);
  EXPECT_EQ(grown[piece - 1], 0x5a) << "a grown block keeps what it held";
  void* aside = nullptr;
  std::thread([&] { aside = SDL_malloc(piece); }).join();
  EXPECT_LT(residentShare(aside, piece), 0.1) << "only the frame's own thread takes from it";
  SDL_free(aside);

  Engine engine;
  backend.render(engine);
  const size_t left = sdl::firstFrameMemoryLeft();
  EXPECT_GT(left, 0u) << "still there while the first frame is up";
  backend.render(engine);
  EXPECT_EQ(sdl::firstFrameMemoryLeft(), 0u);
  void* later = SDL_malloc(picture);
  EXPECT_LT(residentShare(later, picture), 0.1) << "later pictures come from the C library";
  SDL_free(later);
  const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
  void* grownPage = reinterpret_cast<void*>(uintptr_t(grown) & ~(page - 1));
  SDL_free(grown);
  // Given back, its addresses stay the pool's: a block the C library mapped
  // there would pass for one of the pool's when freed.
  void* taken = ::mmap(grownPage, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  EXPECT_EQ(taken, MAP_FAILED);
  if (taken != MAP_FAILED) ::munmap(taken, page);
}

}  // namespace
}  // namespace rillmark::test
