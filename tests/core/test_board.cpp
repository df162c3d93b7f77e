#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_script.h"
#include "core/map_handler.h"
#include "level_fixture.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/resources.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

TEST(Board, CellsStandOnTheGridAndEmptyCellsAreHidden) {
  Board b(std::map<int, Cell>{{0, pipe(Cap, 0)}, {1, pipe(Cap, 0)}, {30, pipe(Cap, 0)}, {32, pipe(Cap, 0)},
                              {34, pipe(Cap, 0)}});
  auto& g = b.game();
  EXPECT_EQ(g.soilList.size(), 35u);
  EXPECT_EQ(g.soils_.size(), 33u);
  const std::pair<int, vec3> spots[] = {{0, {-230, 0, 365}}, {1, {-115, 0, 302}}, {30, {-230, 0, -421}},
                                        {32, {0, 0, -421}},   {34, {230, 0, -421}}};
  for (auto [cell, at] : spots) {
    EXPECT_EQ(g.soilList[size_t(cell)]->localPosition(), at) << cell;
    EXPECT_EQ(g.soilList[size_t(cell)]->parent(), b.harness.board());
    EXPECT_TRUE(g.soilList[size_t(cell)]->activeSelf());
  }
  for (int cell : {2, 31, 33}) EXPECT_FALSE(g.soilList[size_t(cell)]->activeSelf()) << cell;
  EXPECT_NE(g.soilList[31]->parent(), b.harness.board());  // placeholders stay under the controller
}

TEST(Board, RotationStepsTurnLikeTapsAndNegativeKeepsTheTemplate) {
  Board b(std::map<int, Cell>{{0, pipe(Bend, 0)}, {1, pipe(Bend, 6)}, {2, pipe(Bend, -1)}, {3, pipe(Bend, 2)},
                              {20, sprout(0)}});  // a sprout keeps the level open
  auto rot = [&](int c) { return b.game().soilList[size_t(c)]->localRotation(); };
  EXPECT_NEAR(std::abs(glm::dot(rot(0), rot(1))), 1, 1e-5);
  EXPECT_NEAR(std::abs(glm::dot(rot(2), rot(0))), 1, 1e-5);  // templates lie flat
  // Two taps on cell 0 give the orientation of rotation 2.
  b.harness.tap(0);
  b.harness.tap(0);
  EXPECT_NEAR(std::abs(glm::dot(rot(0), rot(3))), 1, 1e-4);
}

TEST(Board, EndTilesComeFromTheFountainTemplateOnlyWithTheirStateBeforeWater) {
  std::map<int, Cell> cells{{0, {Fountain, 0, true, true}}, {1, {Cap, 0, true, false}}};
  cells[2] = pipe(Cap, 0);
  cells[2].purifierID = 7;
  cells[2].hasPurifier = true;
  Board b(cells);
  Soil& end = b.at(0);
  EXPECT_TRUE(end.isEnd);
  EXPECT_TRUE(end.fountain_end->activeSelf());
  // IsEnd was in place before HasWater: the wet end tile shows its fresh sprout.
  EXPECT_TRUE(end.sproutImg->find("fresh")->activeSelf());
  EXPECT_FALSE(end.props->activeSelf());  // a fountain's decoration is for sources
  EXPECT_FALSE(b.at(1).isEnd);
  EXPECT_EQ(b.game().endobj[0], b.game().soilList[0]);
  EXPECT_EQ(b.game().endobj[1], nullptr);
  // An unknown purifier colour leaves the template's picture.
  EXPECT_EQ(b.at(2).purifier->getComponent<Image>()->sprite, "purifier-water");
  EXPECT_TRUE(b.at(2).purifier->activeSelf());
}

TEST(Board, BrokenCellsBecomeEmptyWithOneLogLineEach) {
  std::string text = levelText({{0, source(3)}, {5, pipe(Straight, 0)}, {10, sprout(0)}});
  // Cell 5 loses its rotation, cell 10 names a template that does not exist.
  text.replace(text.find("\"rotation\": 0", text.find("\"soilID\": 5")), 13, "\"rotation\": \"x\"");
  const auto at10 = text.find("\"soilID\": 1", text.find("\"soilID\": 5"));
  text.replace(at10, 11, "\"soilID\": 99");
  log::LogCapture cap;
  Board b(text);
  EXPECT_TRUE(cap.contains("level 1: cell 5: \"rotation\" is not an integer"));
  EXPECT_TRUE(cap.contains("level 1: cell 10: \"soilID\" 99 has no tile template"));
  EXPECT_FALSE(b.game().soilList[5]->activeSelf());
  EXPECT_FALSE(b.game().soilList[10]->activeSelf());
  EXPECT_TRUE(b.wet(0));
}

TEST(Board, ValueRulesOfLevelDocuments) {
  Engine engine;
  BoardHarness h(engine);
  // Scalars by their text, whether strings or bare; booleans only for "true".
  const std::string text = R"({"turn": " 12 ", "soilList": [
      {"soilID": "1", "rotation": "+2", "isEnd": "True", "hasWater": true, "purifierID": 0, "polutionID": 0},
      {"soilID": 1, "rotation": 0, "isEnd": "true", "purifierID": "0", "polutionID": "0"},
      {"soilID": 1, "rotation": 0, "isEnd": true, "purifierID": 0, "polutionID": 0}
    ]})";
  ASSERT_TRUE(h.load(text));
  GameScript& g = h.game();
  EXPECT_EQ(g.getSoilID(0, 0), 1);
  EXPECT_EQ(g.getSoilRotation(0, 0), 2);
  EXPECT_FALSE(g.isEndSoil(0, 0));
  EXPECT_TRUE(g.isEndSoil(0, 1));
  EXPECT_TRUE(g.isEndSoil(0, 2));
  EXPECT_TRUE(g.soilHasWater(0, 0));
  EXPECT_FALSE(g.soilHasPurifier(0, 0));  // absent
  EXPECT_EQ(g.getTurn(0), 12);
  EXPECT_EQ(g.getTime(0), 0);  // absent
}

class LevelTable : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("rillmark-table-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    files::setPersistentDataPath(dir.string());
    // The tests stand in for some built-in levels; the rest of the process
    // gets the shipped ones back.
    for (const char* key : {"Level/lv1_2", "Level/lv1_3"}) shipped.emplace_back(key, resources::load(key).value_or(""));
  }
  void TearDown() override {
    for (const auto& [key, text] : shipped) resources::add(key, text);
    files::setPersistentDataPath("");
    std::filesystem::remove_all(dir);
  }
  std::vector<std::pair<std::string, std::string>> shipped;
  void store(int n, const std::string& text) { ASSERT_TRUE(files::writeAllBytes(dir.string() + "/lv1_" + std::to_string(n) + ".txt", text)); }
  std::filesystem::path dir;
};

TEST_F(LevelTable, BuiltInTextsUnlessAValidStoredFileIsThere) {
  // Built-in texts for levels 2 and 3 (the shipped ones, or these stand-ins).
  resources::add("Level/lv1_3", levelText({{0, source(3)}}, 5));
  resources::add("Level/lv1_2", levelText({{0, source(2)}}, 4));
  log::LogCapture cap;
  MapHandler::buildTable();
  EXPECT_TRUE(cap.contains(dir.string()));
  EXPECT_EQ(level::docInt(2, "turn"), 5);

  // A stored file spread over lines wins; a break between two digits joins them.
  std::string spread = levelText({{0, source(1)}}, 42);
  spread.replace(spread.find("42"), 2, "4\n2");
  spread.replace(spread.find("[") + 1, 0, "\r\n");
  store(3, spread);
  MapHandler::buildTable();
  EXPECT_EQ(level::docInt(2, "turn"), 42);
  EXPECT_EQ(level::cellInt(2, 0, "rotation"), 1);
  EXPECT_EQ(level::docInt(1, "turn"), 4);  // others still built in
  EXPECT_TRUE(MapHandler::section1LevelListText[2].has_value());
  EXPECT_FALSE(MapHandler::section1LevelList[2].has_value());

  // A damaged stored file is logged and the built-in level is used.
  store(3, "{\"soilList\": [");
  cap.clear();
  MapHandler::buildTable();
  EXPECT_TRUE(cap.contains("level 3: stored file"));
  EXPECT_EQ(level::docInt(2, "turn"), 5);
  EXPECT_EQ(MapHandler::jsonMapList.size(), 30u);
}

// A screen reads one level or two: the other built-in documents stay text.
TEST_F(LevelTable, ABuiltInDocumentIsParsedWhenFirstRead) {
  resources::add("Level/lv1_2", levelText({{0, source(2)}}, 4));
  resources::add("Level/lv1_3", "{\"soilList\": [");
  store(4, levelText({{0, source(1)}}, 9));
  log::LogCapture cap;
  MapHandler::buildTable();
  EXPECT_TRUE(MapHandler::jsonMapList[3].has_value()) << "a stored file is checked, so parsed, at once";
  EXPECT_FALSE(MapHandler::jsonMapList[1].has_value());
  EXPECT_FALSE(MapHandler::jsonMapList[2].has_value());
  EXPECT_EQ(level::docInt(1, "turn"), 4);
  EXPECT_TRUE(MapHandler::jsonMapList[1].has_value());
  EXPECT_FALSE(MapHandler::jsonMapList[0].has_value());
  EXPECT_FALSE(cap.contains("level 3: not valid JSON"));
  EXPECT_EQ(level::document(2), nullptr);
  EXPECT_TRUE(cap.contains("level 3: not valid JSON"));
  EXPECT_EQ(level::docInt(3, "turn"), 9);
}

}  // namespace
