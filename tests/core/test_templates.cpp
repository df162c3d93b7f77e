#include <gtest/gtest.h>

#include <set>

#include "core/game_script.h"
#include "core/soil.h"
#include "core/tile_objects.h"
#include "level_fixture.h"
#include "platform/engine.h"
#include "platform/physics.h"

using namespace rillmark;
using namespace rillmark::testing;

namespace {

// Every template pair, in every orientation, placed in every neighbour direction
// (from an even and an odd column): their boxes meet exactly when both have an
// opening on the shared edge; and tiles that are not neighbours never meet.
TEST(TileTemplates, OpeningBoxesMeetExactlyAcrossSharedPipeEnds) {
  Engine engine;
  GameObject* holder = engine.createObject("templates");
  auto templates = buildTileTemplates(holder);
  ASSERT_EQ(templates.size(), tileTemplateInfos().size());
  GameObject* board = engine.createObject("board");
  board->setLocalScale(vec3(0.8f));  // the play scene scales its board
  auto place = [&](int tmpl, int cell, int rotation) {
    GameObject* o = engine.instantiate(*templates[size_t(tmpl)], board);
    o->setLocalPosition(cellPosition(cell));
    GameScript::setSoilRotation(rotation, o);
    return o->getComponent<Soil>();
  };
  auto meets = [](Soil* a, Soil* b) {
    for (auto* x : a->openings())
      for (auto* y : b->openings())
        if (x->worldBounds().intersects(y->worldBounds())) return true;
    return false;
  };
  auto hasEdge = [](const TileTemplateInfo& t, int rotation, int edge) {
    for (int o : t.openings)
      if ((o + rotation) % 6 == edge) return true;
    return false;
  };
  const auto& infos = tileTemplateInfos();
  int checked = 0;
  for (int from : {12, 17}) {  // even and odd column, away from the rim
    for (int edge = 0; edge < 6; ++edge) {
      const int to = neighbour(from, edge);
      for (size_t ta = 1; ta < infos.size(); ++ta) {
        for (size_t tb = 1; tb < infos.size(); ++tb) {
          for (int ra = 0; ra < 6; ++ra) {
            Soil* a = place(int(ta), from, ra);
            for (int rb = 0; rb < 6; ++rb) {
              Soil* b = place(int(tb), to, rb);
              const bool expect = hasEdge(infos[ta], ra, edge) && hasEdge(infos[tb], rb, (edge + 3) % 6);
              ASSERT_EQ(meets(a, b), expect) << infos[ta].name << " r" << ra << " at " << from << ", "
                                             << infos[tb].name << " r" << rb << " at " << to;
              ++checked;
              engine.destroy(b->gameObject());
              engine.flushDestroyed();
            }
            engine.destroy(a->gameObject());
            engine.flushDestroyed();
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
  // Cells that are not neighbours never meet, even with openings everywhere.
  std::vector<Soil*> stars;
  for (int c = 0; c < kCellCount; ++c) stars.push_back(place(Star, c, 0));
  for (int a = 0; a < kCellCount; ++a) {
    std::set<int> near;
    for (int e = 0; e < 6; ++e) {
      const int n = neighbour(a, e);
      if (n >= 0) near.insert(n);
    }
    for (int b = a + 1; b < kCellCount; ++b) EXPECT_EQ(meets(stars[size_t(a)], stars[size_t(b)]), near.count(b) > 0) << a << " " << b;
  }
}

TEST(TileTemplates, CarryThePartsTheirKindUses) {
  Engine engine;
  auto templates = buildTileTemplates(engine.createObject("templates"));
  for (const auto& info : tileTemplateInfos()) {
    Soil* s = templates[size_t(info.number)]->getComponent<Soil>();
    ASSERT_NE(s, nullptr) << info.name;
    EXPECT_EQ(s->soilID, info.kind) << info.name;
    if (info.number == 0) continue;
    EXPECT_EQ(s->openings().size(), info.openings.size()) << info.name;
    ASSERT_NE(s->dirty, nullptr);
    EXPECT_EQ(s->dirty->childCount(), info.openings.size());
    for (size_t k = 0; k < info.openings.size(); ++k)
      EXPECT_NE(s->dirty->find("dirty" + std::to_string(k + 1)), nullptr);
    EXPECT_NE(s->hasWaterImg->find("extra"), nullptr);
    EXPECT_NE(s->noWaterImg->find("extra"), nullptr);
    EXPECT_NE(s->inner_surface_water, nullptr);
    EXPECT_NE(s->G_rays, nullptr);
    EXPECT_EQ(s->fan != nullptr, info.kind == kDoorKind) << info.name;
    EXPECT_EQ(s->sproutImg != nullptr, info.fountain) << info.name;
  }
  EXPECT_EQ(tileTemplateInfos()[1].kind, 0);
}

}  // namespace
