#include <gtest/gtest.h>

#include "level_fixture.h"
#include "platform/render.h"
#include "platform/ui.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

// A source at cell 0 pouring down column 0 into these cells (5, 10, 15, ...).
std::map<int, Cell> column(const std::vector<Cell>& below) {
  std::map<int, Cell> cells{{0, source(3)}, {4, pipe(Cap, 0)}};  // cell 4: a tile to tap aside
  for (size_t k = 0; k < below.size(); ++k) cells[int(5 + 5 * k)] = below[k];
  return cells;
}

std::vector<bool> marks(Soil& s) {
  std::vector<bool> out;
  for (size_t i = 0; i < s.dirty->childCount(); ++i) {
    out.push_back(s.dirty->child(i)->activeSelf());
    EXPECT_EQ(s.dirtyArm(int(i) + 1), out.back()) << "arm " << i + 1 << ": state and picture differ";
  }
  return out;
}

std::string markSprite(Soil& s, int opening) {
  return s.dirty->find("dirty" + std::to_string(opening))->child(0)->getComponent<Image>()->sprite;
}

const Cell straight = pipe(Straight, 0);  // opening 1 up (entry), opening 2 down (exit)

TEST(Pollution, APumpDirtiesEveryArmButItsEntry) {
  // A three-way pump turned so that water enters through its opening 2.
  std::map<int, Cell> cells{{0, source(3)}, {5, pump(FanThree, 5, 2)}, {1, pipe(Cap, 4)}};
  Board b(cells);
  EXPECT_EQ(marks(b.at(5)), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(b.at(5).polutionID, 2);
  EXPECT_EQ(b.at(1).polutionID, 2);
  EXPECT_EQ(marks(b.at(1)), (std::vector<bool>{true}));
  EXPECT_EQ(b.at(5).polution->getComponent<Image>()->sprite, "dirty-pump-red");
}

struct Case {
  const char* name;
  std::vector<Cell> below;   // cells 5, 10, 15 ...
  int cell;                  // the tile looked at
  std::vector<bool> marks;   // its marks after a turn evaluation
  int colour;                // the colour its water carries
};

class PollutionCases : public ::testing::TestWithParam<Case> {};

TEST_P(PollutionCases, AfterATurnEvaluation) {
  const Case& c = GetParam();
  Board b(column(c.below));
  b.harness.tap(4);  // an evaluation elsewhere: reset, sweeps, dirt colours
  Soil& s = b.at(c.cell);
  EXPECT_TRUE(s.hasWater);
  EXPECT_EQ(marks(s), c.marks);
  EXPECT_EQ(s.polutionID, c.colour);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PollutionCases,
    ::testing::Values(
        Case{"CleanWaterStaysClean", {straight, straight}, 10, {false, false}, 0},
        Case{"PlainTileAfterAPumpCarriesItsColour", {pump(Straight, 0, 3), straight}, 10, {true, true}, 3},
        Case{"MatchingPurifierShowsOnlyItsEntry", {pump(Straight, 0, 1), purifier(Straight, 0, 1)}, 10,
             {true, false}, 1},
        Case{"AfterAMatchingPurifierTheWaterIsClean",
             {pump(Straight, 0, 1), purifier(Straight, 0, 1), straight}, 15, {false, false}, 0},
        Case{"PurifierOfAnotherColourPassesTheColourOn",
             {pump(Straight, 0, 1), purifier(Straight, 0, 2), straight}, 15, {true, true}, 1},
        Case{"AnotherColourDirtiesEveryArmOfThePurifier", {pump(Straight, 0, 1), purifier(Straight, 0, 2)}, 10,
             {true, true}, 1},
        Case{"WaterPurifierCleansAnyColour", {pump(Straight, 0, 3), purifier(Straight, 0, 5), straight}, 15,
             {false, false}, 0},
        Case{"SecondPumpTakesTheFirstOnesColour", {pump(Straight, 0, 2), pump(Straight, 0, 3), straight}, 15,
             {true, true}, 2},
        Case{"ADirtyFedPumpStillMarksOnlyTheArmWaterLeavesBy", {pump(Straight, 0, 2), pump(Straight, 0, 3)}, 10,
             {false, true}, 2},
        Case{"NoDirtPassesAMatchingPurifierIntoAPump",
             {pump(Straight, 0, 1), purifier(Straight, 0, 1), pump(Straight, 0, 3), straight}, 20, {false, false}, 0},
        Case{"NoDirtPassesAMatchingPurifierIntoAPurifier",
             {pump(Straight, 0, 2), purifier(Straight, 0, 2), purifier(Straight, 0, 2), straight}, 15,
             {false, false}, 0},
        Case{"PumpAfterAPurifiersCleanExitLosesItsColour",
             {purifier(Straight, 0, 1), pump(Straight, 0, 4), straight}, 15, {false, false}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pollution, DirtColoursComeWithTheFirstTurnEvaluation) {
  Board b(column({pump(Straight, 0, 2), straight}));
  // Right after the build: marks shown, still the template's picture.
  EXPECT_EQ(marks(b.at(10)), (std::vector<bool>{true, true}));
  EXPECT_EQ(markSprite(b.at(10), 1), "dirty-black");
  b.harness.tap(4);
  EXPECT_EQ(markSprite(b.at(10), 1), "dirty-red");
  EXPECT_EQ(markSprite(b.at(10), 2), "dirty-red");
}

TEST(Pollution, DirtLeavesOnlyThroughAnArmThatShowsIt) {
  // A pipe the document marks wet with a colour but no pump: its marks are the
  // template's, all hidden, so the first evaluation passes its water on clean.
  Cell carrier = straight;
  carrier.hasWater = true;
  carrier.polutionID = 3;
  Board b(std::map<int, Cell>{{5, carrier}, {10, straight}});
  ASSERT_EQ(b.at(5).polutionID, 3);
  ASSERT_EQ(marks(b.at(5)), (std::vector<bool>{false, false}));
  EXPECT_TRUE(b.wet(10));
  EXPECT_EQ(b.at(10).polutionID, 0);
  EXPECT_EQ(marks(b.at(10)), (std::vector<bool>{false, false}));
}

TEST(Pollution, HiddenMarksTakeTheColourTooSoTheyShowItWhenTheyAppear) {
  // The pump's entry arm and the matching purifier's exit arm stay clean.
  Board b(column({pump(Straight, 0, 2), purifier(Straight, 0, 2)}));
  b.harness.tap(4);
  ASSERT_FALSE(b.at(5).dirtyArm(1));
  ASSERT_FALSE(b.at(10).dirtyArm(2));
  EXPECT_EQ(markSprite(b.at(5), 1), "dirty-red");
  EXPECT_EQ(markSprite(b.at(10), 2), "dirty-red");
}

TEST(Pollution, AHiddenPumpOrPurifierPictureStaysStillWhenShownLater) {
  Board b(column({pump(Straight, 0, 1), purifier(Straight, 0, 1)}));
  for (auto part : {&Soil::polution, &Soil::purifier}) {
    Soil& s = b.at(part == &Soil::polution ? 5 : 10);
    GameObject* picture = s.*part;
    auto* spinner = picture->getComponent<RotationTween>();
    ASSERT_TRUE(spinner->isActiveAndEnabled());
    s.stopRotatePolution();
    s.stopRotatePurifier();
    ASSERT_FALSE(spinner->enabled());
    picture->setActive(false);
    s.setHasWater(true);  // water would start it, were it shown
    s.rotatePolution();
    s.rotatePurifier();
    picture->setActive(true);
    EXPECT_FALSE(spinner->isActiveAndEnabled());
  }
}

TEST(Pollution, APumpOfColourFiveShowsTheGreenPumpAndNoDirtColour) {
  Board b(column({pump(Straight, 0, 5), straight}));
  EXPECT_EQ(b.at(5).polution->getComponent<Image>()->sprite, "dirty-pump-green");
  b.harness.tap(4);
  EXPECT_EQ(b.at(10).polutionID, 5);
  EXPECT_EQ(markSprite(b.at(10), 1), "dirty-black");  // the template's, never recoloured
}

TEST(Pollution, APumpKeepsATakenColourAcrossResets) {
  Board b(column({pump(Straight, 0, 2), pump(Straight, 0, 3)}));
  EXPECT_EQ(b.at(10).polutionID, 2);
  b.harness.tap(5);  // cut off the first pump: the second is now fed by nothing
  EXPECT_FALSE(b.at(10).hasWater);
  EXPECT_EQ(b.at(10).polutionID, 2);
  EXPECT_EQ(marks(b.at(10)), (std::vector<bool>{false, false}));
}

TEST(Pollution, PurifierAndPumpSpinOnlyWhileTheyWork) {
  auto spinning = [](GameObject* o) {
    auto* tw = o->getComponent<RotationTween>();
    return tw->isActiveAndEnabled();
  };
  Board b(column({pump(Straight, 0, 1), purifier(Straight, 0, 1), purifier(Straight, 0, 2)}));
  EXPECT_TRUE(spinning(b.at(5).polution));
  EXPECT_TRUE(spinning(b.at(10).purifier));   // matching colour
  EXPECT_FALSE(spinning(b.at(15).purifier));  // clean water reaches it
  // Drying stops a spinner only when no mark shows; the reset hides the marks
  // right after, so a cut-off purifier stops at the evaluation after.
  Soil& p = b.at(10);
  p.setHasWater(false);
  EXPECT_TRUE(spinning(p.purifier));  // its entry mark still shows
  p.setDirtyArm(1, false);
  p.setHasWater(false);
  EXPECT_FALSE(spinning(p.purifier));
  p.setHasWater(true);
  p.rotatePurifier();  // starting twice does not restart it
  b.harness.run(0.5);
  const float turned = p.purifier->getComponent<RotationTween>()->progress();
  p.rotatePurifier();
  EXPECT_FLOAT_EQ(p.purifier->getComponent<RotationTween>()->progress(), turned);
  EXPECT_GT(turned, 0.2f);
}

}  // namespace

namespace {

// Every colour's pictures: the pump and purifier set at the build, the dirt
// marks at a turn evaluation (the water colour has none of its own).
TEST(Pollution, EachColourShowsItsOwnPumpPurifierAndDirt) {
  struct Row {
    int colour;
    const char *pump, *purifier, *dirt;
  } rows[] = {{1, "dirty-pump-black", "purifier-black", "dirty-black"},
              {2, "dirty-pump-red", "purifier-red", "dirty-red"},
              {3, "dirty-pump-yellow", "purifier-yellow", "dirty-yellow"},
              {4, "dirty-pump-green", "purifier-green", "dirty-green"},
              {5, "dirty-pump-green", "purifier-water", "dirty-black"}};  // the template's dirt picture
  for (const Row& r : rows) {
    // Purifiers of the colour and of another one, so that dirt reaches both kinds of tile.
    Board b(column({pump(Straight, 0, r.colour), straight, purifier(Straight, 0, r.colour)}));
    EXPECT_EQ(b.at(5).polution->getComponent<Image>()->sprite, r.pump) << r.colour;
    EXPECT_EQ(b.at(15).purifier->getComponent<Image>()->sprite, r.purifier) << r.colour;
    b.harness.tap(4);
    ASSERT_EQ(b.at(10).polutionID, r.colour);
    EXPECT_EQ(markSprite(b.at(10), 1), r.dirt) << r.colour;
    EXPECT_EQ(markSprite(b.at(10), 2), r.dirt) << r.colour;
  }
}

}  // namespace
