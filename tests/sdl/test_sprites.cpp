// Sprite rasters: sizes read without rasterising, the disk cache, pictures in motion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "frame_check.h"
#include "platform/sdl/sdl_sprites.h"
#include "platform/sdl/sdl_text.h"

namespace rillmark::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SvgSize, MatchesTheLoadersOwnSizeForEveryShippedSprite) {
  int checked = 0;
  for (const auto& f : fs::directory_iterator(fs::path(RILLMARK_CONTENT_DIR) / "sprites")) {
    if (f.path().extension() != ".svg") continue;
    const std::string text = slurp(f.path());
    auto size = sdl::svgNativeSize(text);
    ASSERT_TRUE(size) << f.path();
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
    SDL_Surface* s = IMG_LoadSVG_RW(rw);
    SDL_RWclose(rw);
    ASSERT_TRUE(s) << f.path();
    EXPECT_EQ(size->first, s->w) << f.path();
    EXPECT_EQ(size->second, s->h) << f.path();
    SDL_FreeSurface(s);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(SvgSize, ReadsUnitsAndViewBoxesAndRefusesWhatItCannotTell) {
  struct Case {
    const char* svg;
    std::optional<std::pair<int, int>> size;
  };
  const Case cases[] = {
      {R"(<svg xmlns="x" width="100" height="50">)", std::pair{100, 50}},
      {R"(<?xml?><svg width='64px' height = "32px" viewBox="0 0 8 8">)", std::pair{64, 32}},
      {R"(<svg viewBox="0,0,30,20">)", std::pair{30, 20}},
      {R"(<svg stroke-width="3" viewBox="0 0 30 20">)", std::pair{30, 20}},
      {R"(<svg width="50%" height="20">)", std::nullopt},
      {R"(<svg width="2in" height="1in">)", std::nullopt},
      {R"(<svg>)", std::nullopt},
      {"no svg here", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sdl::svgNativeSize(c.svg), c.size) << c.svg;
}

class SpriteFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = SDL_CreateWindow("t", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window_);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_TRUE(renderer_);
    fs::create_directories(scratch_.path() / "sprites");
    writeSvg("#00ff00");
  }
  void TearDown() override {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }
  void writeSvg(const char* fill) {
    std::ofstream(scratch_.path() / "sprites" / "pic.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
        << R"(<rect width="40" height="20" fill=")" << fill << R"("/><circle cx="10" cy="10" r="6"/></svg>)";
  }
  std::unique_ptr<sdl::SpriteCache> cache() {
    return std::make_unique<sdl::SpriteCache>(renderer_, scratch_ / "sprites", scratch_ / "rasters", nullptr);
  }
  std::vector<Uint32> pixels(SDL_Texture* t) {
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    std::vector<Uint32> out(size_t(w * h));
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, t, nullptr, nullptr);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(target);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return out;
  }

  Scratch scratch_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(SpriteFixture, ALaterStartReadsItsRastersFromDiskUntilThePictureChanges) {
  std::vector<Uint32> first;
  {
    auto a = cache();
    SDL_Texture* t = a->get("pic", {80, 40});
    ASSERT_TRUE(t);
    EXPECT_EQ(a->get("pic", {80, 40}), t);
    EXPECT_EQ(a->rasterisations(), 1) << "learning the size must not rasterise";
    first = pixels(t);
  }
  {
    auto b = cache();
    SDL_Texture* t = b->get("pic", {80, 40});
    ASSERT_TRUE(t);
    EXPECT_EQ(b->rasterisations(), 0);
    EXPECT_EQ(pixels(t), first);
    b->get("pic", {60, 30});  // a new size is new work
    EXPECT_EQ(b->rasterisations(), 1);
  }
  writeSvg("#ff0000");
  auto c = cache();
  SDL_Texture* t = c->get("pic", {80, 40});
  EXPECT_EQ(c->rasterisations(), 1) << "changed art must not come from the old raster";
  EXPECT_NE(pixels(t), first);
}

TEST_F(SpriteFixture, PicturesAtACamerasPassingSizesAreNotKeptOnDisk) {
  cache()->get("pic", {83, 41}, false, {0, 0}, false);
  auto b = cache();
  b->get("pic", {83, 41}, false, {0, 0}, false);
  EXPECT_EQ(b->rasterisations(), 1);
  EXPECT_FALSE(fs::exists(scratch_.path() / "rasters"));
}

TEST_F(SpriteFixture, ADamagedRasterFileIsRasterisedAgain) {
  cache()->get("pic", {80, 40});
  for (const auto& f : fs::directory_iterator(scratch_.path() / "rasters")) fs::resize_file(f.path(), 100);
  auto b = cache();
  EXPECT_TRUE(b->get("pic", {80, 40}));
  EXPECT_EQ(b->rasterisations(), 1);
}

TEST_F(SpriteFixture, AGrowingPictureIsDrawnFromMadeSizesUntilItRests) {
  auto a = cache();
  SDL_Texture* small = a->get("pic", {8, 4});  // first seen: made at its size
  SDL_Texture* resting = nullptr;
  for (int w = 10; w < 80; w += 3) {
    SDL_Texture* t = a->get("pic", {float(w), float(w) / 2}, true, {80, 40});
    if (!resting && t != small) resting = t;
    a->endFrame();
  }
  EXPECT_EQ(a->rasterisations(), 2) << "its first size and the size it comes to rest at";
  ASSERT_TRUE(resting);
  EXPECT_EQ(a->get("pic", {80, 40}), resting);
  EXPECT_EQ(a->get("pic", {50, 25}, true), resting) << "the nearest made size";
  EXPECT_EQ(a->rasterisations(), 2);
  EXPECT_NE(a->get("pic", {50, 25}), resting) << "at rest, its own size";
  EXPECT_EQ(a->rasterisations(), 3);
}

// Water filling an arm starts a few pixels across at whatever size the first
// frame catches it: a made size stands in, so a first start never waits for it.
TEST_F(SpriteFixture, APictureAFewPixelsAcrossNeverWaitsForItsOwnSize) {
  {
    auto made = cache();
    ASSERT_TRUE(made->get("pic", {40, 20}));
  }
  auto a = cache();
  a->rasteriseAside(1);
  a->beginFrame();
  SDL_Texture* kept = a->get("pic", {40, 20});
  ASSERT_TRUE(kept) << "read from disk within the frame";
  for (vec2 tiny : {vec2{2, 2}, vec2{3, 1}, vec2{8, 4}}) {
    EXPECT_EQ(a->get("pic", tiny), kept) << tiny.x << "x" << tiny.y;
    EXPECT_FALSE(a->waiting()) << tiny.x << "x" << tiny.y;
  }
  EXPECT_EQ(a->rasterisations(), 0);
  EXPECT_EQ(a->helperThreads(), 0) << "a frame of kept pictures starts no raster thread";
  EXPECT_EQ(a->get("pic", {9, 4}), nullptr) << "larger: its own size, made aside";
  EXPECT_TRUE(a->waiting());
  EXPECT_EQ(a->helperThreads(), 1);
  a->endFrame();
  a->finishWaiting();

  // Seen before any size of it is made: left out of the frame, which goes on.
  auto fresh = std::make_unique<sdl::SpriteCache>(renderer_, scratch_ / "sprites", "", nullptr);
  fresh->rasteriseAside(1);
  fresh->beginFrame();
  EXPECT_EQ(fresh->get("pic", {3, 2}), nullptr);
  EXPECT_FALSE(fresh->waiting());
  fresh->endFrame();
  fresh->finishWaiting();
  fresh->beginFrame();
  EXPECT_TRUE(fresh->get("pic", {3, 2})) << "made aside meanwhile";
}

// An animation's first frames at a first start: nothing made yet, the sizes
// that ship stand in for the sizes it passes, and nothing is rasterised.
TEST_F(SpriteFixture, APictureInMotionWithNothingMadeDrawsFromTheNearestShippedSize) {
  std::vector<Uint32> large;
  {
    auto a = cache();
    ASSERT_TRUE(a->get("pic", {16, 8}));
    large = pixels(a->get("pic", {80, 40}));
  }
  fs::rename(scratch_ / "rasters", scratch_ / "shipped");
  // A file whose name says another size than it holds proves nothing.
  for (const auto& f : fs::directory_iterator(scratch_ / "shipped"))
    if (f.path().filename().string().starts_with("pic-16x8-"))
      fs::copy_file(f.path(), fs::path(scratch_ / "shipped") / "pic-60x30-0000000000000000.argb");
  auto b = cache();
  b->readShippedFrom(scratch_ / "shipped");
  b->rasteriseAside(1);
  b->beginFrame();
  SDL_Texture* t = b->get("pic", {70, 35}, true);
  ASSERT_TRUE(t);
  EXPECT_FALSE(b->waiting());
  EXPECT_EQ(pixels(t), large) << "80x40 is nearer than 16x8";
  EXPECT_EQ(b->rasterisations(), 0);
  b->endFrame();

  auto c = cache();
  c->readShippedFrom(scratch_ / "shipped");
  c->rasteriseAside(1);
  c->beginFrame();
  EXPECT_EQ(c->get("pic", {61, 30}, true), nullptr) << "the misnamed file is not a size of it";
  c->endFrame();
  c->finishWaiting();
  EXPECT_EQ(c->rasterisations(), 1);
}

// Made aside: nothing until taken in, then the picture a frame would have made
// itself, kept on disk for a later start.
TEST_F(SpriteFixture, PicturesMadeAsideComeInWholeAndAreKept) {
  std::vector<Uint32> atOnce;
  {
    sdl::SpriteCache sync(renderer_, scratch_ / "sprites", "", nullptr);
    atOnce = pixels(sync.get("pic", {80, 40}));
  }
  auto a = cache();
  a->rasteriseAside(2);
  a->beginFrame();
  EXPECT_EQ(a->get("pic", {80, 40}), nullptr);
  EXPECT_EQ(a->get("pic", {60, 30}), nullptr);
  EXPECT_TRUE(a->waiting());
  a->endFrame();
  a->finishWaiting();
  EXPECT_FALSE(a->waiting());
  SDL_Texture* t = a->get("pic", {80, 40});
  ASSERT_TRUE(t);
  EXPECT_TRUE(a->get("pic", {60, 30}));
  EXPECT_FALSE(a->waiting());
  EXPECT_EQ(pixels(t), atOnce);
  EXPECT_EQ(a->rasterisations(), 2);

  auto later = cache();
  later->rasteriseAside(2);
  later->beginFrame();
  EXPECT_TRUE(later->get("pic", {80, 40})) << "read from disk within the frame";
  EXPECT_FALSE(later->waiting());
  EXPECT_EQ(later->rasterisations(), 0);
}

// Growing while its sizes are made aside: it waits for the size it comes to rest
// at, not for every size it passes.
TEST_F(SpriteFixture, AGrowingPictureMadeAsideWaitsOnlyForItsRestingSize) {
  auto a = cache();
  a->rasteriseAside(1);
  a->beginFrame();
  EXPECT_EQ(a->get("pic", {10, 5}, true, {80, 40}), nullptr);
  EXPECT_TRUE(a->waiting());
  a->endFrame();
  a->finishWaiting();
  SDL_Texture* resting = a->get("pic", {20, 10}, true, {80, 40});
  ASSERT_TRUE(resting);
  for (int w = 24; w < 80; w += 3) {
    a->beginFrame();
    EXPECT_EQ(a->get("pic", {float(w), float(w) / 2}, true, {80, 40}), resting);
    EXPECT_FALSE(a->waiting());
    a->endFrame();
  }
  EXPECT_EQ(a->rasterisations(), 1);
}

// Rasterised or read from disk at a later start alike.
TEST_F(SpriteFixture, OneColourAndOpaquePicturesAreKnownAsSuch) {
  std::ofstream(scratch_.path() / "sprites" / "flat.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="#102030"/></svg>)";
  std::ofstream(scratch_.path() / "sprites" / "holed.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="8" height="16" fill="#102030"/></svg>)";
  // At 540 pixels across, its clear edge lies only in the last few columns.
  std::ofstream(scratch_.path() / "sprites" / "edged.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="15.9" height="16" fill="#102030"/></svg>)";
  for (int start : {1, 2}) {
    SCOPED_TRACE(start);
    auto a = cache();
    SDL_Color c{};
    SDL_Texture* flat = a->get("flat", {540, 960});
    ASSERT_TRUE(a->solid(flat, c));
    EXPECT_EQ(std::tuple(c.r, c.g, c.b, c.a), std::tuple(0x10, 0x20, 0x30, 0xff));
    EXPECT_TRUE(a->opaque(flat));
    EXPECT_FALSE(a->solid(a->get("pic", {40, 20}), c));
    EXPECT_TRUE(a->opaque(a->get("pic", {40, 20})));
    EXPECT_FALSE(a->opaque(a->get("holed", {32, 32})));
    SDL_Texture* edged = a->get("edged", {540, 960});
    EXPECT_FALSE(a->opaque(edged));
    EXPECT_FALSE(a->solid(edged, c));
    EXPECT_EQ(a->rasterisations(), start == 1 ? 4 : 0);
  }
}

}  // namespace
}  // namespace rillmark::test

namespace rillmark::test {
namespace {

TEST_F(SpriteFixture, ALaterStartReadsItsTextsFromDisk) {
  const std::string fonts = std::string(RILLMARK_CONTENT_DIR) + "/fonts";
  auto pixelsOf = [&](sdl::TextCache& c, const std::string& text) {
    const sdl::TextImage* t = c.get(text, 30, Color{1, 1, 1, 1}, Color{0, 0, 0, 1}, true, 200, TextAlign::Center);
    return t ? std::make_tuple(t->width, t->height, pixels(t->texture)) : std::make_tuple(0, 0, std::vector<Uint32>{});
  };
  sdl::TextCache first(renderer_, fonts, nullptr, scratch_ / "rasters");
  const auto drawn = pixelsOf(first, "Level 12");
  EXPECT_EQ(first.renders(), 1);
  ASSERT_GT(std::get<0>(drawn), 0);
  sdl::TextCache later(renderer_, fonts, nullptr, scratch_ / "rasters");
  EXPECT_EQ(pixelsOf(later, "Level 12"), drawn);
  EXPECT_EQ(later.renders(), 0);
  pixelsOf(later, "Level 13");
  EXPECT_EQ(later.renders(), 1);
}

// A frame that renders the texts of several labels new on screen is held back;
// labels already on screen (a counter going up, a growing title) never hold one.
TEST_F(SpriteFixture, SeveralNewLabelsHoldTheirFrameBack) {
  sdl::TextCache texts(renderer_, std::string(RILLMARK_CONTENT_DIR) + "/fonts", nullptr);
  texts.spreadRenders();
  auto ask = [&](const std::string& text, bool appearing, int size = 30) {
    return texts.get(text, size, Color{1, 1, 1, 1}, Color{0, 0, 0, 0}, false, 200, TextAlign::Center, true,
                     appearing);
  };
  // Frames go on while the font library opens aside: until then they hold their texts.
  for (int tries = 0; tries < 1000; ++tries) {
    texts.beginFrame();
    if (ask("Wait", false)) break;
    EXPECT_TRUE(texts.waiting());
    SDL_Delay(2);
  }
  for (int n = 1; n <= 5; ++n) {
    texts.beginFrame();
    EXPECT_TRUE(ask(std::to_string(n), false) && ask("Title", false, 20 + n));
    EXPECT_FALSE(texts.waiting()) << n;
  }
  texts.beginFrame();
  EXPECT_TRUE(ask("Sprout", true));
  EXPECT_FALSE(texts.waiting()) << "one new label";
  ask("Fountain", true);
  EXPECT_TRUE(texts.waiting());
  texts.beginFrame();
  EXPECT_TRUE(ask("Sprout", true) && ask("Fountain", true));
  EXPECT_FALSE(texts.waiting()) << "made last frame";
  texts.beginFrame(true);
  ask("Pump", true);
  ask("Purifier", true);
  EXPECT_FALSE(texts.waiting()) << "a frame that must be drawn renders all it asks for";
}

}  // namespace
}  // namespace rillmark::test

namespace rillmark::test {
namespace {

// The rasters the build makes are read first, wherever the game is installed
// (the fonts in another folder, with other times); the folder is never written,
// and changed art is not taken from it.
TEST_F(SpriteFixture, ShippedRastersAreReadBeforeTheCacheAndNeverWritten) {
  const fs::path built = scratch_ / "built-fonts", installed = scratch_ / "installed-fonts";
  for (const fs::path& d : {built, installed}) {
    fs::create_directories(d);
    fs::copy_file(fs::path(RILLMARK_CONTENT_DIR) / "fonts" / "Comfortaa-Bold.ttf", d / "Comfortaa-Bold.ttf");
  }
  fs::last_write_time(installed / "Comfortaa-Bold.ttf", fs::file_time_type::clock::now() - std::chrono::hours(50));
  auto text = [&](sdl::TextCache& c) {
    const sdl::TextImage* t = c.get("Level 1", 30, Color{1, 1, 1, 1}, Color{0, 0, 0, 1}, true, 200, TextAlign::Center);
    return t ? pixels(t->texture) : std::vector<Uint32>{};
  };
  std::vector<Uint32> picture, label;
  {
    // As the build does: a start that keeps what it made, then its folder shipped.
    auto a = cache();
    picture = pixels(a->get("pic", {80, 40}));
    sdl::TextCache texts(renderer_, built.string(), nullptr, scratch_ / "rasters");
    label = text(texts);
    ASSERT_FALSE(label.empty());
  }
  fs::rename(scratch_ / "rasters", scratch_ / "shipped");
  auto count = [&] { return std::distance(fs::directory_iterator(scratch_ / "shipped"), fs::directory_iterator{}); };
  const auto shipped = count();

  auto b = cache();
  b->readShippedFrom(scratch_ / "shipped");
  EXPECT_EQ(pixels(b->get("pic", {80, 40})), picture);
  EXPECT_EQ(b->rasterisations(), 0);
  sdl::TextCache texts(renderer_, installed.string(), nullptr, scratch_ / "rasters");
  texts.readShippedFrom(scratch_ / "shipped");
  EXPECT_EQ(text(texts), label);
  EXPECT_EQ(texts.renders(), 0) << "the same font elsewhere is the same font";

  b->get("pic", {60, 30});
  EXPECT_EQ(b->rasterisations(), 1);
  EXPECT_EQ(count(), shipped) << "new sizes go to the cache";
  EXPECT_TRUE(fs::exists(scratch_ / "rasters"));

  writeSvg("#ff0000");
  auto c = cache();
  c->readShippedFrom(scratch_ / "shipped");
  EXPECT_NE(pixels(c->get("pic", {80, 40})), picture);
  EXPECT_EQ(c->rasterisations(), 1);
}

}  // namespace
}  // namespace rillmark::test
