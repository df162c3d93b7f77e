// The one fit of the logical screen onto a device's screen of any shape, and
// the mirrored copies that let scenery reach the edges.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui_events.h"

using namespace rillmark;

namespace {

TEST(ScreenFit, TheScreenIsScaledToFitTheSafeAreaAndCentredThere) {
  struct Case {
    const char* what;
    vec2 output;
    Insets safe;
    float scale;
    vec2 origin;
  } cases[] = {
      {"its own size", {540, 960}, {}, 1, {0, 0}},
      {"twice its size", {1080, 1920}, {}, 2, {0, 0}},
      {"a phone, taller (390x844 at 3)", {1170, 2532}, {}, 1170 / 540.0f, {0, 226}},
      {"a landscape tablet (1180x820 at 2)", {2360, 1640}, {}, 1640 / 960.0f, {719, 0}},
      {"a notch and a home bar", {1170, 2532}, {177, 0, 102, 0}, 1170 / 540.0f, {0, 264}},
      {"side insets of a turned phone", {2532, 1170}, {0, 132, 63, 132}, 1107 / 960.0f, {955, 0}},
      // Insets that leave nothing are the output's own mistake: the whole output serves.
      {"insets larger than the output", {540, 960}, {600, 0, 600, 0}, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    const ScreenFit f = ScreenFit::make(c.output, c.safe);
    EXPECT_NEAR(f.scale, c.scale, 1e-4) << c.what;
    EXPECT_NEAR(f.origin.x, c.origin.x, 0.51) << c.what;
    EXPECT_NEAR(f.origin.y, c.origin.y, 0.51) << c.what;
    // Inside the safe area, and round trips between pixels and logical points.
    const vec2 lo = f.toPixels({0, 0}), hi = f.toPixels(kScreenSize);
    if (c.safe.top < 600) {
      EXPECT_GE(lo.y, c.safe.top - 0.5f) << c.what;
      EXPECT_LE(hi.y, c.output.y - c.safe.bottom + 0.5f) << c.what;
      EXPECT_LE(hi.x, c.output.x - c.safe.right + 0.5f) << c.what;
    }
    const vec2 p(123, 456);
    EXPECT_NEAR(glm::distance(f.toLogical(f.toPixels(p)), p), 0, 1e-3) << c.what;
    // What the output shows contains the logical screen; the clip fit takes the
    // logical screen's corners to where its pixels are.
    EXPECT_LE(f.visibleMin().x, 0.01f);
    EXPECT_GE(f.visibleMax().y, kScreenSize.y - 0.01f);
    const mat4 m = f.clipFit();
    for (vec2 ndc : {vec2(-1, 1), vec2(1, -1)}) {
      const vec4 o = m * vec4(ndc, 0, 1);
      const vec2 px((o.x / o.w + 1) / 2 * c.output.x, (1 - o.y / o.w) / 2 * c.output.y);
      const vec2 want = ndc.x < 0 ? lo : hi;
      EXPECT_NEAR(px.x, want.x, 1e-2) << c.what;
      EXPECT_NEAR(px.y, want.y, 1e-2) << c.what;
    }
  }
}

// A picture on the logical screen seen through a fit, as the UI maps it.
std::function<std::optional<vec2>(vec2)> uiMap(vec2 centre) {
  return [centre](vec2 local) -> std::optional<vec2> { return vec2(centre.x + local.x, centre.y - local.y); };
}

TEST(FillTiles, MirroredCopiesCoverWhatTheOutputShowsAndNoMore) {
  const vec2 half = kScreenSize * 0.5f;
  // On a screen of its own shape the picture alone.
  EXPECT_EQ(fillTiles(uiMap(half), -half, half, ScreenFit::make({1080, 1920})).size(), 1u);
  for (vec2 output : {vec2(1170, 2532), vec2(2360, 1640), vec2(5120, 1080)}) {
    const ScreenFit f = ScreenFit::make(output);
    const auto tiles = fillTiles(uiMap(half), -half, half, f);
    ASSERT_GT(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].lo, -half);
    vec2 a(1e9f), b(-1e9f);
    for (const FillTile& t : tiles) {
      // Each copy shows some of the screen, and its neighbours are its mirror images:
      // the edge it shares with the picture is the same edge of the picture.
      const vec2 p0 = *uiMap(half)(t.lo), p1 = *uiMap(half)(t.hi);
      const vec2 lo = glm::min(p0, p1), hi = glm::max(p0, p1);
      EXPECT_TRUE(lo.x < f.visibleMax().x && hi.x > f.visibleMin().x && lo.y < f.visibleMax().y &&
                  hi.y > f.visibleMin().y);
      const int i = int(std::lround((t.lo.x + t.hi.x) / 2 / kScreenSize.x));
      const int j = int(std::lround((t.lo.y + t.hi.y) / 2 / kScreenSize.y));
      EXPECT_EQ(t.lo.x > t.hi.x, i % 2 != 0);
      EXPECT_EQ(t.lo.y > t.hi.y, j % 2 != 0);
      a = glm::min(a, lo);
      b = glm::max(b, hi);
    }
    EXPECT_LE(a.x, f.visibleMin().x);
    EXPECT_LE(a.y, f.visibleMin().y);
    EXPECT_GE(b.x, f.visibleMax().x);
    EXPECT_GE(b.y, f.visibleMax().y);
  }
}

TEST(UiEvents, AScreenFillingPictureTakesThePointerBeyondTheLogicalScreen) {
  Engine engine;
  GameObject* canvas = engine.createObject("canvas");
  canvas->addComponent<Canvas>();
  GameObject* dim = canvas->createChild("dim");
  auto* img = dim->addComponent<Image>();
  img->size = kScreenSize;
  GameObject* button = canvas->createChild("button");
  button->addComponent<Image>()->size = {100, 100};
  engine.input().setScreenFit(ScreenFit::make({1620, 960}));
  const vec2 beside(-200, 480);  // left of the logical screen, on the wide window
  EXPECT_EQ(engine.ui().hitTest(beside), nullptr);
  img->fillsScreen = true;
  EXPECT_EQ(engine.ui().hitTest(beside), dim);
  // Over the picture, what lies on top of it still wins.
  EXPECT_EQ(engine.ui().hitTest(kScreenSize * 0.5f), button);
}

}  // namespace
