// What the window's backend leaves to the desktop when it starts, and what it
// prepares beside the video's start for the first frame.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frame_check.h"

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

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// A first frame's pictures, megabytes of them, are made in memory already
// faulted in while the video started, not page by page on the frame's thread;
// what the first frame leaves of it is given back.
TEST(BackendStart, AFirstFramesLargeAllocationsFindTheirPagesInMemory) {
  const size_t picture = 540 * 960 * 4;  // a picture the size of the window
  void* before = std::malloc(picture);
  const double untouched = residentShare(before, picture);
  std::free(before);
  ASSERT_LT(untouched, 0.1) << "a fresh large block has its pages only once written";

  SdlBackend backend{hiddenWindow(RILLMARK_CONTENT_DIR, 540, 960)};
  ASSERT_TRUE(backend.ok());
  void* first = std::malloc(picture);
  EXPECT_GT(residentShare(first, picture), 0.9);
  std::free(first);

  Engine engine;
  backend.render(engine);
  backend.render(engine);
  void* later = std::malloc(picture);
  EXPECT_LT(residentShare(later, picture), 0.5) << "the pages the first frame did not use were kept";
  std::free(later);
}
#endif

}  // namespace
}  // namespace rillmark::test
