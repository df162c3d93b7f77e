// Drawing order, cropping and visibility rules of world sprites, UI and labels.
#include <gtest/gtest.h>

#include "frame_check.h"

namespace rillmark::test {
namespace {

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};

// One-colour test sprites in a scratch content folder, and a camera looking
// straight down: world (x, z) shows at screen (270 + x, 480 - z).
struct LayoutFixture : ::testing::Test {
  Scratch scratch;
  Engine engine;
  Camera* camera = nullptr;
  GameObject* canvas = nullptr;

  void SetUp() override {
    writeFile(scratch.path() / "sprites/red.svg", squareSvg("#ff0000"));
    writeFile(scratch.path() / "sprites/blue.svg", squareSvg("#0000ff"));
    writeFile(scratch.path() / "sprites/green.svg", squareSvg("#00ff00"));
    writeFile(scratch.path() / "sprites/halves.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"32\">"
              "<rect x=\"0\" y=\"0\" width=\"32\" height=\"32\" fill=\"#ff0000\"/>"
              "<rect x=\"32\" y=\"0\" width=\"32\" height=\"32\" fill=\"#0000ff\"/></svg>");
    GameObject* c = engine.createObject("Camera");
    c->setLocalPosition({0, 1000, 0});
    c->setLocalEulerAngles({90, 0, 0});
    camera = c->addComponent<Camera>();
    camera->background = Color::rgb(30, 30, 30);
  }

  GameObject* world(const std::string& sprite, vec2 xz, vec2 size, int order = 0) {
    GameObject* o = engine.createObject(sprite);
    o->setLocalPosition({xz.x, 0, xz.y});
    o->setLocalEulerAngles({90, 0, 0});
    auto* img = o->addComponent<Image>();
    img->sprite = sprite;
    img->size = size;
    img->sortingOrder = order;
    return o;
  }

  GameObject* ui(GameObject* parent, const std::string& sprite, vec2 at, vec2 size) {
    GameObject* o = engine.createObject(sprite, parent);
    o->setLocalPosition({at, 0});
    auto* img = o->addComponent<Image>();
    img->sprite = sprite;
    img->size = size;
    return o;
  }

  GameObject* newCanvas(int sortOrder) {
    GameObject* o = engine.createObject("Canvas");
    o->addComponent<Canvas>()->sortOrder = sortOrder;
    return o;
  }

  std::unique_ptr<Picture> shoot(const std::string& contentDir = "") {
    SdlBackend backend(hiddenWindow(contentDir.empty() ? scratch.path().string() : contentDir));
    if (!backend.ok()) return nullptr;
    engine.runFrames(1);
    return drawAndCapture(backend, engine, scratch / "shot.png");
  }
};

TEST_F(LayoutFixture, WorldSpritesGoBySortingOrderThenHierarchy) {
  world("red", {0, 0}, {100, 100}, 1);
  world("blue", {0, 0}, {100, 100}, 0);
  world("green", {60, 0}, {100, 100}, 1);  // later than red at the same order
  auto shot = shoot();
  ASSERT_TRUE(shot);
  EXPECT_LE(shot->at(250, 480).distance(kRed), 2) << shot->at(250, 480);
  EXPECT_LE(shot->at(300, 480).distance(kGreen), 2) << shot->at(300, 480);
}

TEST_F(LayoutFixture, CanvasesCoverTheWorldInSortOrder) {
  world("blue", {0, 0}, {300, 300});
  GameObject* front = newCanvas(5);
  GameObject* back = newCanvas(0);
  ui(front, "red", {0, 0}, {100, 100});
  ui(back, "green", {0, 0}, {200, 200});
  auto shot = shoot();
  ASSERT_TRUE(shot);
  EXPECT_LE(shot->at(270, 480).distance(kRed), 2) << shot->at(270, 480);
  EXPECT_LE(shot->at(270 + 80, 480).distance(kGreen), 2) << shot->at(350, 480);
  EXPECT_LE(shot->at(270 + 130, 480).distance(kBlue), 2) << shot->at(400, 480);
}

// An upright picture covers exactly the pixels whose centres it contains, on
// the first frame and later ones. A turned one goes through SDL's triangle
// filler, which is only good to a pixel (it snaps to half pixels and its
// rounding depends on the turn).
TEST_F(LayoutFixture, PicturesCoverTheirRectangle) {
  GameObject* c = newCanvas(0);
  ui(c, "red", {0.7f, 200}, {100, 60});       // x 220.7..320.7, y 250..310
  world("blue", {-150, 0.3f}, {100, 60});     // x 70..170, y 449.7..509.7
  world("green", {150.7f, -100}, {60, 100})   // turned a quarter: x 370.7..470.7, y 550..610
      ->setLocalEulerAngles({90, 0, 90});
  SdlBackend backend(hiddenWindow(scratch.path().string()));
  ASSERT_TRUE(backend.ok());
  engine.runFrames(1);
  const Rgba bg = Rgba::of(camera->background);
  for (int frames : {1, 3}) {
    auto shot = drawAndCapture(backend, engine, scratch / "edges.png", frames);
    ASSERT_TRUE(shot);
    // First and last covered pixel on each axis, and the margin allowed around them.
    auto edges = [&](int x0, int x1, int y0, int y1, Rgba inside, int slack) {
      const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
      auto expect = [&](int x, int y, Rgba want, const char* what) {
        EXPECT_LE(shot->at(x, y).distance(want), 2) << what << " at " << x << "," << y << ", frame " << frames;
      };
      expect(x0 + slack, my, inside, "left edge");
      expect(x0 - 1 - slack, my, bg, "left of the edge");
      expect(x1 - slack, my, inside, "right edge");
      expect(x1 + 1 + slack, my, bg, "right of the edge");
      expect(mx, y0 + slack, inside, "top edge");
      expect(mx, y0 - 1 - slack, bg, "above the edge");
      expect(mx, y1 - slack, inside, "bottom edge");
      expect(mx, y1 + 1 + slack, bg, "below the edge");
    };
    edges(221, 320, 250, 309, kRed, 0);
    edges(70, 169, 450, 509, kBlue, 0);
    edges(371, 470, 550, 609, kGreen, 1);
  }
}

TEST_F(LayoutFixture, FillAmountCropsThePictureWithoutSquashingIt) {
  GameObject* c = newCanvas(0);
  GameObject* bar = ui(c, "halves", {0, 0}, {200, 100});
  bar->getComponent<Image>()->fillAmount = 0.75f;
  auto shot = shoot();
  ASSERT_TRUE(shot);
  const Rgba bg = Rgba::of(camera->background);
  // 45% across is still the red half of the picture; squashed into 75% it would be blue.
  EXPECT_LE(shot->at(170 + 90, 480).distance(kRed), 2) << shot->at(260, 480);
  EXPECT_LE(shot->at(170 + 125, 480).distance(kBlue), 2) << shot->at(295, 480);
  EXPECT_LE(shot->at(170 + 175, 480).distance(bg), 2) << shot->at(345, 480);
}

TEST_F(LayoutFixture, InactiveObjectsAndDisabledPicturesAreNotDrawn) {
  GameObject* parent = engine.createObject("Hidden Parent");
  world("red", {-150, 0}, {80, 80})->setParent(parent, false);
  parent->setActive(false);
  world("green", {0, 0}, {80, 80})->getComponent<Image>()->setEnabled(false);
  world("blue", {150, 0}, {80, 80});
  GameObject* c = newCanvas(0);
  ui(c, "red", {0, 300}, {80, 80})->setActive(false);
  auto shot = shoot();
  ASSERT_TRUE(shot);
  const Rgba bg = Rgba::of(camera->background);
  EXPECT_LE(shot->at(120, 480).distance(bg), 2);
  EXPECT_LE(shot->at(270, 480).distance(bg), 2);
  EXPECT_LE(shot->at(270, 180).distance(bg), 2);
  EXPECT_LE(shot->at(420, 480).distance(kBlue), 2) << "the visible sprite is missing";
}

TEST_F(LayoutFixture, SpritesBehindTheCameraAreNotDrawn) {
  world("red", {0, 0}, {100, 100})->setLocalPosition({0, 1200, 0});
  world("blue", {150, 0}, {100, 100});
  auto shot = shoot();
  ASSERT_TRUE(shot);
  EXPECT_LE(shot->at(270, 480).distance(Rgba::of(camera->background)), 2) << shot->at(270, 480);
  EXPECT_LE(shot->at(420, 480).distance(kBlue), 2) << "the visible sprite is missing";
}

// Ink of a label: pixels far from the background, inside the label's rows.
struct Ink {
  int minX = 1 << 30, maxX = -1, count = 0, dark = 0;
};
Ink inkIn(const Picture& shot, Rgba bg, int y0, int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const Rgba p = shot.at(x, y);
      if (p.distance(bg) < 60) continue;
      ++ink.count;
      ink.minX = std::min(ink.minX, x);
      ink.maxX = std::max(ink.maxX, x);
      if (p.r + p.g + p.b < 90) ++ink.dark;
    }
  return ink;
}

TEST_F(LayoutFixture, LabelsAlignInsideTheirBoxAndOutlineWhenAsked) {
  camera->background = Color::rgb(120, 140, 160);  // far from both white text and a black outline
  GameObject* c = newCanvas(0);
  const TextAlign aligns[] = {TextAlign::Left, TextAlign::Center, TextAlign::Right};
  for (int i = 0; i < 3; ++i) {
    GameObject* o = engine.createObject("Label", c);
    o->setLocalPosition({0, 200 - 100.0f * i, 0});
    auto* l = o->addComponent<Label>();
    l->text = "Ag";
    l->fontSize = 40;
    l->size = {400, 60};
    l->align = aligns[i];
    if (i == 2) l->outline = Color{0, 0, 0, 1};
  }
  auto shot = shoot(RILLMARK_CONTENT_DIR);
  ASSERT_TRUE(shot);
  const Rgba bg = Rgba::of(camera->background);
  // Rows of each label: canvas y 200, 100, 0 are screen y 280, 380, 480.
  const Ink left = inkIn(*shot, bg, 250, 310), centre = inkIn(*shot, bg, 350, 410),
            right = inkIn(*shot, bg, 450, 510);
  ASSERT_GT(left.count, 50);
  ASSERT_GT(centre.count, 50);
  ASSERT_GT(right.count, 50);
  EXPECT_NEAR(left.minX, 70, 8);
  EXPECT_NEAR((centre.minX + centre.maxX) / 2.0, 270, 6);
  EXPECT_NEAR(right.maxX, 470, 8);
  EXPECT_EQ(left.dark, 0);
  EXPECT_GT(right.dark, 20) << "outline missing";
}

TEST_F(LayoutFixture, WorldLabelsLieWhereTheCameraShowsThem) {
  GameObject* o = engine.createObject("Sign");
  o->setLocalPosition({100, 0, 200});  // screen (370, 280)
  o->setLocalEulerAngles({90, 0, 0});
  auto* l = o->addComponent<Label>();
  l->text = "Rill";
  l->fontSize = 40;
  l->size = {200, 60};
  auto shot = shoot(RILLMARK_CONTENT_DIR);
  ASSERT_TRUE(shot);
  const Rgba bg = Rgba::of(camera->background);
  const Ink ink = inkIn(*shot, bg, 0, 960);
  ASSERT_GT(ink.count, 50);
  EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 370, 6);
  int minY = 960, maxY = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = ink.minX; x <= ink.maxX; ++x)
      if (shot->at(x, y).distance(bg) >= 60) {
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  EXPECT_NEAR((minY + maxY) / 2.0, 280, 8);
  EXPECT_GT(maxY - minY, 20) << "text drawn far too small";
  EXPECT_LT(maxY - minY, 60) << "text drawn far too large";
}

}  // namespace
}  // namespace rillmark::test
