// Taps on the play screen land on the tile whose hexagon the player sees under
// the finger: never a neighbour, and nothing outside every hexagon.
#include <cmath>
#include <numbers>
#include <set>

#include "rules/grid.h"
#include "core/soil.h"
#include "platform/input.h"
#include "platform/render.h"
#include "screens_fixture.h"
#include "../core/level_fixture.h"

namespace rillmark::testing {
namespace {

class PlayTaps : public ScreensTest {
 protected:
  GameScript* game = nullptr;

  // Every usable cell holds a turnable tile; one sprout with no source, so the
  // level never finishes and every tap can turn something.
  void openFullBoard() {
    std::map<int, Cell> cells;
    for (int i = 0; i < kCellCount; ++i)
      if (!isPlaceholder(i)) cells[i] = pipe(i % 2 ? Bend : YThree, i % 6);
    cells[17] = sprout(0);
    writeData("lv1_1.txt", levelText(cells));
    Prefs::setInt("tutorial", 1);
    open("PlayScene");
    step(0.3);
    game = GameScript::instance;
    ASSERT_NE(game, nullptr);
  }

  Soil* soil(int i) { return game->soilAt(i); }

  // A point of cell i's drawn hexagon, (u, v) in the picture's own units (v up
  // the screen), on the logical screen. The outline is the ground picture's
  // frame less half a unit of line.
  vec2 screenPoint(int i, float u, float v) {
    GameObject* tile = soil(i)->gameObject();
    const vec3 local = tile->localPosition() + vec3(u, 0, v);
    const vec3 world = game->parentObject->transformPoint(local);
    auto p = Camera::main(engine)->worldToScreen(world, engine.input().screenSize());
    return {p->x, p->y};
  }
  static float halfWidth() { return kTileWidth / 2 - 0.5f; }
  static float halfHeight() { return kTileHeight / 2 - 0.5f; }

  void tap(vec2 p) {
    engine.input().moveMouse(p);
    engine.input().setMouseButton(0, true);
    engine.runFrames(1);
    engine.input().setMouseButton(0, false);
    engine.runFrames(1);
  }
  std::set<int> turning() {
    std::set<int> out;
    for (int i = 0; i < kCellCount; ++i)
      if (Soil* s = soil(i); s && s->isRotating) out.insert(i);
    return out;
  }
  // The cells that started a turn with this tap.
  std::set<int> tapTurns(vec2 p) {
    const std::set<int> before = turning();
    tap(p);
    std::set<int> started;
    for (int i : turning())
      if (!before.count(i)) started.insert(i);
    return started;
  }
  std::vector<int> tiles() {
    std::vector<int> out;
    for (int i = 0; i < kCellCount; ++i)
      if (!isPlaceholder(i)) out.push_back(i);
    return out;
  }
};

TEST_F(PlayTaps, EveryPointOfEveryTileTurnsThatTile) {
  openFullBoard();
  const float w = halfWidth(), h = halfHeight();
  const float deg = std::numbers::pi_v<float> / 180;
  // Hexagon-local points: the centre, then near each edge's middle, each corner,
  // a quarter along each edge, and half way out between centre and corner.
  std::vector<std::pair<vec2, std::string>> points{{{0, 0}, "centre"}};
  const vec2 corners[6] = {{w, 0}, {w / 2, -h}, {-w / 2, -h}, {-w, 0}, {-w / 2, h}, {w / 2, h}};
  for (int k = 0; k < 6; ++k) {
    const vec2 a = corners[k], b = corners[(k + 1) % 6];
    points.push_back({(a + b) * 0.5f * 0.9f, "edge " + std::to_string(k)});
    points.push_back({a * 0.9f, "corner " + std::to_string(k)});
    points.push_back({(a * 0.75f + b * 0.25f) * 0.9f, "along edge " + std::to_string(k)});
    const float ang = (30.0f + 60.0f * float(k)) * deg;
    points.push_back({vec2(std::cos(ang), std::sin(ang)) * h * 0.5f, "inside " + std::to_string(k)});
  }
  // Points outer, tiles inner: each tile's turn has ended before it is tapped
  // again, while its neighbours are still turning (their hexagons stay put).
  for (const auto& [uv, what] : points)
    for (int i : tiles()) EXPECT_EQ(tapTurns(screenPoint(i, uv.x, uv.y)), std::set<int>{i}) << "cell " << i << ", " << what;
}

TEST_F(PlayTaps, PointsOutsideEveryHexagonTurnNothing) {
  openFullBoard();
  const float h = halfHeight();
  int checked = 0;
  // Just past each outer edge of the board, and on the two empty cells of the last row.
  for (int i : tiles())
    for (int e = 0; e < 6; ++e) {
      const int n = neighbour(i, e);
      if (n >= 0 && !isPlaceholder(n)) continue;
      const vec2 dir = edgeDirection(e);
      EXPECT_EQ(tapTurns(screenPoint(i, dir.x * h * 1.1f, dir.y * h * 1.1f)), std::set<int>{})
          << "cell " << i << " edge " << e;
      ++checked;
    }
  EXPECT_GT(checked, 10);
  for (int gap : {31, 33}) {
    const vec3 at = game->parentObject->transformPoint(cellPosition(gap));
    auto p = Camera::main(engine)->worldToScreen(at, engine.input().screenSize());
    EXPECT_EQ(tapTurns({p->x, p->y}), std::set<int>{}) << gap;
  }
}

}  // namespace
}  // namespace rillmark::testing
