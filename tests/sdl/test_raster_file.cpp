// Kept rasters: only a file that is exactly the picture asked for is used, the
// rest is removed; writes leave the store its room and the folder its bound.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "frame_check.h"
#include "platform/sdl/sdl_raster_file.h"

namespace rillmark::test {
namespace {

namespace fs = std::filesystem;

// A file in the cache's format, written by hand so that any part can be wrong.
// `checked` gives the sizes the header's check was made for (a hand-turned side
// keeps the old check).
std::string rasterBytes(std::string_view key, Uint32 w, Uint32 h, size_t pixelBytes, std::string_view magic = "RMP3",
                        std::pair<Uint32, Uint32> checked = {0, 0}) {
  std::string out(magic);
  const Uint32 head[3] = {Uint32(key.size()), w, h};
  out.append(reinterpret_cast<const char*>(head), sizeof head);
  const unsigned long long check =
      checked.first ? sdl::rasterHeaderCheck(key, checked.first, checked.second) : sdl::rasterHeaderCheck(key, w, h);
  out.append(reinterpret_cast<const char*>(&check), sizeof check);
  out += key;
  out.append(pixelBytes, '\x7f');
  return out;
}

void writeRaw(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

SDL_Surface* picture(int w, int h, Uint32 argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, argb);
  return s;
}

struct Limits {
  Limits(unsigned long long folder, unsigned long long floor) { sdl::setRasterLimits(folder, floor); }
  ~Limits() { sdl::setRasterLimits(0, 0); }
};

TEST(RasterFile, AWholeFileOfTheSizeAskedForIsRead) {
  Scratch dir;
  const std::string path = dir / "pic.argb";
  SDL_Surface* made = picture(8, 4, 0xff112233);
  sdl::writeRasterFile(path, "pic|8x4", made);
  SDL_FreeSurface(made);
  SDL_Surface* read = sdl::readRasterFile(path, "pic|8x4", {8, 4});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->w, 8);
  EXPECT_EQ(static_cast<Uint32*>(read->pixels)[31], 0xff112233u);
  SDL_FreeSurface(read);
  SDL_Surface* bounded = sdl::readRasterFile(path, "pic|8x4", {8, 100, false});
  EXPECT_TRUE(bounded) << "within a bound is enough where only a bound is known";
  SDL_FreeSurface(bounded);
  EXPECT_EQ(fs::file_size(path), 4u + 12u + 8u + 7u + 8u * 4u * 4u);
}

// Each of these is ignored and removed, and none makes a picture before its
// length proves the size: a header claiming 8192 x 8192 costs no 256 MiB.
TEST(RasterFile, AnythingButThePictureAskedForIsIgnoredAndRemoved) {
  Scratch dir;
  const std::string key = "pic|8x4";
  struct Case {
    const char* name;
    std::string bytes;
    sdl::RasterSize size;
  };
  const Case cases[] = {
      {"trailing bytes", rasterBytes(key, 8, 4, 8 * 4 * 4 + 1), {8, 4}},
      {"short body", rasterBytes(key, 8, 4, 8 * 4 * 4 - 1), {8, 4}},
      {"claims the largest size", rasterBytes(key, 8192, 8192, 100), {8, 4}},
      {"sides swapped", rasterBytes(key, 4, 8, 8 * 4 * 4), {8, 4}},
      {"sides turned by hand, within a bound", rasterBytes(key, 4, 8, 8 * 4 * 4, "RMP3", {8, 4}), {8, 8, false}},
      {"another picture", rasterBytes("pic|8x5", 8, 4, 8 * 4 * 4), {8, 4}},
      {"another key length", rasterBytes("pic|8x4x", 8, 4, 8 * 4 * 4), {8, 4}},
      {"an older format", rasterBytes(key, 8, 4, 8 * 4 * 4, "RMP2"), {8, 4}},
      {"past the bound", rasterBytes(key, 8, 40, 8 * 40 * 4), {8, 20, false}},
      {"empty", "", {8, 4}},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "pic.argb";
    writeRaw(path, c.bytes);
    bool made = false;
    EXPECT_FALSE(sdl::readRasterFile(path, key, c.size, [&](int w, int h) {
      made = true;
      return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    })) << c.name;
    EXPECT_FALSE(fs::exists(path)) << c.name << " was kept";
    if (std::string_view(c.name) != "trailing bytes") {
      EXPECT_FALSE(made) << c.name;
    }
  }

  // A folder of pictures that ships with the game is not the reader's to clean.
  writeRaw(dir / "shipped.argb", rasterBytes(key, 4, 8, 8 * 4 * 4));
  EXPECT_FALSE(sdl::readRasterFile(dir / "shipped.argb", key, {8, 4}, false));
  EXPECT_TRUE(fs::exists(dir / "shipped.argb"));
}

TEST(RasterFile, WhatIsNotARegularFileIsNeverOpenedForReading) {
  Scratch dir;
  const std::string key = "pic|8x4";
  ASSERT_EQ(::mkfifo((dir / "pipe.argb").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder.argb");
  writeRaw(dir / "real", rasterBytes(key, 8, 4, 8 * 4 * 4));
  fs::create_symlink(dir / "real", dir.path() / "link.argb");
  // A pipe with no writer would block an open for ever: this returns.
  for (const char* name : {"pipe.argb", "folder.argb", "link.argb"}) {
    EXPECT_FALSE(sdl::readRasterFile(dir / name, key, {8, 4})) << name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / name))) << name;
  }
  EXPECT_TRUE(fs::exists(dir / "real")) << "only the link goes";
}

TEST(RasterFile, WritesLeaveTheFreeSpaceFloorAndComeBackAfterTheFolderIsDeleted) {
  Scratch dir;
  const std::string folder = dir / "cache";
  SDL_Surface* made = picture(8, 4, 0xff00ff00);
  {
    Limits noRoom(0, 1ull << 62);  // more free space than any disk has
    sdl::writeRasterFile(folder + "/a.argb", "a", made);
    EXPECT_FALSE(fs::exists(folder + "/a.argb"));
  }
  sdl::writeRasterFile(folder + "/a.argb", "a", made);
  EXPECT_TRUE(fs::exists(folder + "/a.argb"));
  fs::remove_all(folder);
  sdl::writeRasterFile(folder + "/b.argb", "b", made);
  EXPECT_TRUE(fs::exists(folder + "/b.argb"));
  SDL_FreeSurface(made);
}

TEST(RasterFile, PastTheFolderLimitThePicturesUsedLongestAgoGo) {
  Scratch dir;
  const std::string folder = dir / "cache";
  const unsigned long long each = 4 + 12 + 8 + 1 + 16 * 16 * 4;
  Limits limits(each * 10, 0);
  SDL_Surface* made = picture(16, 16, 0xff0000ff);
  writeRaw(dir / "other", "not a picture");
  fs::create_directories(folder);
  fs::copy_file(dir / "other", folder + "/notes.txt");
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  for (const char* name : {"a", "b", "c"}) {
    sdl::writeRasterFile(folder + "/" + name + ".argb", name, made);
    // Last read three hours, a minute and two hours ago, each written earlier still.
    const long ago = name[0] == 'a' ? 3 * 3600 : name[0] == 'b' ? 60 : 2 * 3600;
    const struct timespec times[2] = {{now - ago, 0}, {now - 3 * 3600 - ago, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder + "/" + name + ".argb").c_str(), times, 0), 0);
  }
  // Room for two and a half: the next write makes it four, and two go.
  sdl::setRasterLimits(each * 5 / 2, 0);
  sdl::writeRasterFile(folder + "/d.argb", "d", made);
  EXPECT_FALSE(fs::exists(folder + "/a.argb"));
  EXPECT_FALSE(fs::exists(folder + "/c.argb"));
  EXPECT_TRUE(fs::exists(folder + "/b.argb"));
  EXPECT_TRUE(fs::exists(folder + "/d.argb"));
  EXPECT_TRUE(fs::exists(folder + "/notes.txt")) << "only pictures are the cache's to remove";
  SDL_FreeSurface(made);
}

TEST(RasterFile, AnOldCacheFolderLosesItsPicturesAndNothingElse) {
  Scratch dir;
  const std::string old = dir / "raster-cache";
  fs::create_directories(old);
  writeRaw(old + "/a.argb", "x");
  writeRaw(old + "/b.argb.tmp-1-2", "x");
  sdl::removeRasterFolder(old);
  EXPECT_FALSE(fs::exists(old));
  fs::create_directories(old);
  writeRaw(old + "/a.argb", "x");
  writeRaw(old + "/mine.txt", "kept");
  sdl::removeRasterFolder(old);
  EXPECT_FALSE(fs::exists(old + "/a.argb"));
  EXPECT_TRUE(fs::exists(old + "/mine.txt"));
}

}  // namespace
}  // namespace rillmark::test
