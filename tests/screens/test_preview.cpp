// The main menu's still preview of the level the player goes on with.
#include <map>

#include "rules/grid.h"
#include "core/map_handler.h"
#include "core/soil.h"
#include "platform/input.h"
#include "platform/json.h"
#include "platform/render.h"
#include "platform/ui_events.h"
#include "screens_fixture.h"

namespace rillmark::testing {
namespace {

struct Cell {
  int soilID = 0, rotation = 0;
  bool isEnd = false, hasWater = false, hasPolution = false;
  int polutionID = 0;
  bool hasPurifier = false;
  int purifierID = 0;
};

std::string levelText(const std::map<int, Cell>& cells) {
  std::string s = "{\"soilList\": [";
  for (int i = 0; i < kCellCount; ++i) {
    auto it = cells.find(i);
    const Cell c = it == cells.end() ? Cell{} : it->second;
    auto b = [](bool v) { return v ? "true" : "false"; };
    s += (i ? ", " : "") + std::string("{\"soilID\": ") + std::to_string(c.soilID) +
         ", \"rotation\": " + std::to_string(c.rotation) + ", \"isEnd\": " + b(c.isEnd) +
         ", \"hasWater\": " + b(c.hasWater) + ", \"hasPurifier\": " + b(c.hasPurifier) + ", \"hasPolution\": " + b(c.hasPolution) +
         ", \"purifierID\": " + std::to_string(c.purifierID) + ", \"polutionID\": " + std::to_string(c.polutionID) + "}";
  }
  return s + "]}";
}

// A fountain at 17 facing 12 with a straight pipe on it that play would fill;
// a wet pipe at 0 that nothing feeds; a sprout at 7; a red pump at 22 and a
// yellow purifier at 2.
const std::map<int, Cell> kFirst = {
    {17, {1, 0, false, true}}, {12, {5, 0}}, {0, {5, 1, false, true}}, {7, {1, 3, true}},
    {22, {5, 0, false, false, true, 2}}, {2, {5, 0, false, false, false, 0, true, 3}},
};
const std::map<int, Cell> kSecond = {{3, {3, 2}}};

class Preview : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    writeData("lv1_1.txt", levelText(kFirst));
    writeData("lv1_2.txt", levelText(kSecond));
  }
  GameObject* board() { return find("PreviewBoard"); }
  // The preview tile standing on cell i, if any.
  Soil* tile(int i) {
    const vec3 at = cellPosition(i);
    for (size_t k = 0; k < board()->childCount(); ++k) {
      GameObject* t = board()->child(k);
      if (glm::length(t->localPosition() - at) < 0.01f) return t->getComponent<Soil>();
    }
    return nullptr;
  }
  int shownTiles() {
    int n = 0;
    for (size_t k = 0; k < board()->childCount(); ++k) n += board()->child(k)->activeSelf();
    return n;
  }
};

TEST_F(Preview, ShowsTheResumeLevelAsItsDocumentLaysItOut) {
  open("MenuScene");
  step(0.05);
  EXPECT_EQ(board()->childCount(), 0u) << "built before its delay";
  step(2);
  EXPECT_EQ(shownTiles(), 6);
  EXPECT_EQ(board()->childCount(), 33u);
  // Marked wet: wet, although nothing feeds it; reachable in play: still dry.
  ASSERT_NE(tile(0), nullptr);
  EXPECT_TRUE(tile(0)->hasWater);
  EXPECT_FALSE(tile(12)->hasWater);
  // The end tile shows its effect object and a dry sprout.
  Soil* end = tile(7);
  EXPECT_TRUE(end->isEnd);
  EXPECT_TRUE(end->fountain_end->activeSelf());
  EXPECT_TRUE(end->sproutImg->find("dry")->activeSelf());
  EXPECT_FALSE(end->sproutImg->find("fresh")->activeSelf());
  // Pumps and purifiers show in their colours, as on the play board; a plain
  // pipe shows neither.
  Soil* pump = tile(22);
  EXPECT_TRUE(pump->polution->activeSelf());
  EXPECT_EQ(pump->polution->getComponent<Image>()->sprite, "dirty-pump-red");
  Soil* purifier = tile(2);
  EXPECT_TRUE(purifier->purifier->activeSelf());
  EXPECT_EQ(purifier->purifier->getComponent<Image>()->sprite, "purifier-yellow");
  EXPECT_FALSE(tile(12)->polution->activeSelf());
  EXPECT_FALSE(tile(12)->purifier->activeSelf());
  // Turned as the play board turns it.
  const quat want = eulerToQuat({90, 0, -180});
  EXPECT_NEAR(std::abs(glm::dot(tile(7)->gameObject()->localRotation(), want)), 1, 1e-4);
}

TEST_F(Preview, FollowsTheStoredResumeLevel) {
  Prefs::setInt("Levels", 1);
  open("MenuScene");
  step(0.5);
  EXPECT_EQ(shownTiles(), 1);
  ASSERT_NE(tile(3), nullptr);
  EXPECT_TRUE(tile(3)->gameObject()->activeSelf());
}

// A cell the play board cannot build as written is empty on the preview too.
TEST_F(Preview, LeavesEmptyTheCellsThePlayBoardLeavesEmpty) {
  std::string text = levelText({{3, {3, 2}}, {7, {5, 1}}, {12, {5, 2}}});
  // Cell 7's rotation is no number; cell 12 names no template.
  std::vector<size_t> starts;
  for (size_t at = text.find("{\"soilID\""); at != std::string::npos; at = text.find("{\"soilID\"", at + 1))
    starts.push_back(at);
  text.replace(starts[12], 12, "{\"soilID\": 90");  // the later one first: the offsets stay true
  text.replace(text.find("\"rotation\": 1", starts[7]), 13, "\"rotation\": \"x\"");
  // The level table refuses such a file from the data folder; a table built
  // some other way must still not show what the play board would not.
  open("MenuScene");
  MapHandler::jsonMapList.at(0) = json::parse(text);
  step(0.5);
  EXPECT_EQ(shownTiles(), 1);
  ASSERT_NE(tile(3), nullptr);
  EXPECT_TRUE(tile(3)->gameObject()->activeSelf());
  for (int i : {7, 12}) EXPECT_TRUE(!tile(i) || !tile(i)->gameObject()->activeSelf()) << i;
}

TEST_F(Preview, TilesIgnoreTaps) {
  open("MenuScene");
  step(0.5);
  GameObject* t = tile(12)->gameObject();
  const quat before = t->localRotation();
  auto at = Camera::main(engine)->worldToScreen(t->position(), kScreenSize);
  ASSERT_TRUE(at);
  EXPECT_EQ(engine.ui().hitTest(vec2(*at)), nullptr);
  engine.input().moveMouse(vec2(*at));
  engine.input().setMouseButton(0, true);
  engine.runFrames(1);
  engine.input().setMouseButton(0, false);
  step(2);
  EXPECT_EQ(t->localRotation(), before);
}

}  // namespace
}  // namespace rillmark::testing
