// The island: hex tiles in three rings round the lake, and what stands on them.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/garden_build.h"
#include "app/garden_models.h"
#include "app/garden_parts.h"
#include "platform/physics.h"
#include "presentation/environment.h"
#include "widgets/fill_water.h"
#include "presentation/hexa_mover.h"
#include "presentation/mesh_builder.h"

namespace rillmark::app::garden {
namespace {

enum class Role { Lake, Sand, Hill, Grass, Orchard, Windmill, Bed, Pipe, Sprout, Fountain };
// Single bits, so a tile can carry several: kBush | kFence is 24, and buildCell() tests each bit
// separately.
enum Prop : unsigned { kRock = 1, kPine = 2, kPines = 4, kBush = 8, kFence = 16, kMushroom = 32, kSign = 64, kBlossom = 128 };

// What one cell shows. `soilID` is passed on only for tiles that get a HexaMover.
struct Plan {
  Role role = Role::Grass;
  unsigned props = 0;
  std::vector<int> pipes = {};  // edges with a pipe arm
  int soilID = 0;
};

// Round the second ring from 0 degrees (east), anticlockwise seen from above;
// the camera starts at 240 degrees, so the pipes and the fountain are in front.
const Plan kRing2[12] = {
    {Role::Bed},      {Role::Orchard}, {Role::Windmill}, {Role::Orchard},           {Role::Orchard},
    {Role::Bed},      {Role::Pipe, 0, {1, 3, 5}, 4},     {Role::Pipe, 0, {1, 4}, 2}, {Role::Pipe, 0, {0, 2}, 3},
    {Role::Fountain}, {Role::Pipe, 0, {2, 4}, 3},        {Role::Sprout, 0, {2}, 0},
};
// The beach ring: sand in front, grassy hills with pines behind.
const Plan kRing3[18] = {
    {Role::Sand, kRock},  {Role::Hill, kPine},    {Role::Hill, kBush | kFence},     {Role::Hill, kPines},
    {Role::Hill, kPine},  {Role::Hill, kMushroom | kFence}, {Role::Hill, kPine}, {Role::Hill, kBush},
    {Role::Sand, kBlossom}, {Role::Sand, kRock},  {Role::Sand, kBlossom},           {Role::Sand, kBush},
    {Role::Sand, kSign},  {Role::Sand, kBlossom}, {Role::Sand},                     {Role::Sand, kRock},
    {Role::Sand, kBlossom}, {Role::Hill, kPine},
};

// Height of the tile's top above the ground. floorsOf() compares these heights between neighbours,
// so changing one also changes the walls next to it.
float topOf(Role r) {
  switch (r) {
    case Role::Lake: return kShore;
    case Role::Sand: return 0.3f;
    case Role::Hill: return 0.44f;
    case Role::Windmill: return 0.66f;
    default: return 0.58f;
  }
}

Ground groundOf(Role r) {
  if (r == Role::Sand) return Ground::Sand;
  if (r == Role::Pipe || r == Role::Sprout) return Ground::Soil;
  return Ground::Grass;
}

// Roles whose tile can move. Their walls, and those of their neighbours facing them, go down to
// the ground, because a turn can bring any side into view.
bool turns(Role r) { return r == Role::Pipe || r == Role::Sprout || r == Role::Fountain || r == Role::Bed; }

// The offsets keep both factors positive for q and r in -3..3, and the result differs for every
// cell of the island. Cell (2, 0) gives 13 * 131 + 17 * 31 = 2230, so a yaw of 70 degrees in
// buildCell().
unsigned seedOf(Hex h) { return unsigned((h.q + 11) * 131 + (h.r + 17) * 31); }

// Ring n has 6n cells, so rings 2 and 3 give 12 and 18, the lengths of the plan tables. Sorting by
// angle is what matches a cell to its table row.
std::vector<Hex> ring(int n) {
  std::vector<Hex> out;
  for (int q = -n; q <= n; ++q)
    for (int r = -n; r <= n; ++r)
      if (ringOf({q, r}) == n) out.push_back({q, r});
  std::sort(out.begin(), out.end(), [](Hex a, Hex b) { return angleOf(a) < angleOf(b); });
  return out;
}

// Turns the two plan tables into tiles and decorations. While the cells are built, whatever should
// appear with the filling lake is collected in onFill_, and build() hands that list to the
// FillTrigger at the end.
class IslandBuilder {
 public:
  // built.lakeCentre is read here and built.lake later, so both must be set before the island is
  // built.
  IslandBuilder(Engine& engine, Built& built) : engine_(engine), built_(built) {
    const auto r2 = ring(2), r3 = ring(3);
    for (size_t i = 0; i < r2.size(); ++i) cells_.push_back({r2[i], kRing2[i]});
    for (size_t i = 0; i < r3.size(); ++i) cells_.push_back({r3[i], kRing3[i]});
    root_ = engine.createObject("Island");
    // Off until the lake fills; its switch-on swaps the trees.
    GameObject* h = engine.createObject("Harvest");
    // Switched off before Harvesting is added, so that its first switch-on is the one at the fill.
    h->setActive(false);
    harvest_ = h->addComponent<Harvesting>();
    onFill_.push_back(h);
    coinTemplate_ = engine.createObject("CoinTemplate");
    coinTemplate_->setActive(false);
    coinTemplate_->addComponent<MeshRenderer>()->mesh = coinMesh();
    coinTemplate_->addComponent<CoinFlight>()->target = built.lakeCentre;
  }

  void build() {
    // This loop has to finish before the trigger gets onFill_, since buildCell() is what adds the
    // springs and hidden decorations to it.
    for (const auto& [hex, plan] : cells_) buildCell(hex, plan);
    GameObject* events = engine_.createObject("FillEvents");
    auto* trigger = events->addComponent<FillTrigger>();
    trigger->material = built_.lake;
    trigger->threshold = 0.6f;
    trigger->show = onFill_;
  }

 private:
  // Returns null for the lake's cells and the open sea, which have no plan. The pointer stays
  // valid because cells_ no longer changes after the constructor.
  const Plan* planAt(Hex h) const {
    for (const auto& [hex, plan] : cells_)
      if (hex == h) return &plan;
    return nullptr;
  }

  std::array<float, 6> floorsOf(Hex h, const Plan& p) const {
    std::array<float, 6> f{};
    for (int k = 0; k < 6; ++k) {
      const Hex n = neighbour(h, k);
      const Plan* np = planAt(n);
      // The lake has to be tested first: its cells have no plan either and would otherwise be
      // taken for open sea, with a wall down to 0.
      if (ringOf(n) <= 1) f[size_t(k)] = kShore - 0.02f;
      else if (!np || turns(p.role) || turns(np->role)) f[size_t(k)] = 0;
      else f[size_t(k)] = topOf(np->role) - 0.07f;  // down to the neighbour's rim
    }
    return f;
  }

  // Makes the tile and returns the object its decorations stand on (y = 0 on the ground).
  GameObject* makeTile(Hex h, const Plan& p) {
    const vec3 at = cellCentre(h);
    const float top = topOf(p.role);
    auto mesh = tileMesh(groundOf(p.role), top, floorsOf(h, p), seedOf(h));
    const std::string name = "Tile " + std::to_string(h.q) + "," + std::to_string(h.r);
    // A bed spins through its own `mover` and keeps y up, so its decorations stand on the tile
    // itself.
    if (p.role == Role::Bed) {
      GameObject* tile = meshObject(root_, name, mesh, at);
      addCollider(tile, top);
      tile->addComponent<mover>();
      return tile;
    }
    if (!turns(p.role)) return meshObject(root_, name, mesh, at);
    // Like a board tile, the turning tile lies with its own z axis vertical.
    GameObject* tile = root_->createChild(name);
    tile->setLocalPosition(at);
    tile->setLocalEulerAngles({90, 0, 0});
    auto* hexa = tile->addComponent<HexaMover>();
    hexa->soilID = p.soilID;
    hexa->isEnd = p.role == Role::Sprout;
    tile->addComponent<HexaPointer>();
    GameObject* model = meshObject(tile, "Model", mesh);
    // Cancels the parent's 90 degrees: the mesh stands upright while the tile still turns about
    // its own z. Decorations go on this model, so they turn with the tile.
    model->setLocalEulerAngles({-90, 0, 0});
    addCollider(model, top);
    return model;
  }

  // The prism the tile shows, so a tap near a corner lands on this tile.
  static void addCollider(GameObject* o, float top) {
    auto* hex = o->addComponent<HexCollider>();
    hex->axis = HexCollider::Y;
    // Centred at half the height, the prism spans 0 to `top`; for a top of 0.58 the centre is at
    // 0.29.
    hex->center = {0, top / 2, 0};
    hex->height = top;
    hex->radius = 1;
    hex->apothem = std::sqrt(3.0f) / 2;
  }

  void buildCell(Hex h, const Plan& p) {
    GameObject* deck = makeTile(h, p);
    const float top = topOf(p.role);
    const unsigned s = seedOf(h);
    const float yaw = float(s % 360);
    if (!p.pipes.empty()) {
      meshObject(deck, "Pipes", pipeMesh(p.pipes, p.role != Role::Sprout), {0, top, 0});
      // A sprout has a pipe arm too, but only real pipes get a spring, which rises from 0.02 to
      // 0.17 above the deck once the lake fills.
      if (p.role == Role::Pipe) {
        GameObject* spring = deck->createChild("Spring");
        spring->setActive(false);
        spring->setLocalPosition({0, top + 0.02f, 0});
        spring->addComponent<MeshRenderer>()->mesh = springMesh();
        auto* rise = spring->addComponent<FillWater>();
        rise->isend = true;
        rise->endPosition = {0, top + 0.17f, 0};
        rise->dduration = 0.6f;
        onFill_.push_back(spring);
      }
    }
    switch (p.role) {
      case Role::Sprout: meshObject(deck, "Sprout", sproutMesh(), {0, top, 0}); break;
      case Role::Orchard:
        treePair(deck, {-0.38f, top, 0.22f}, TreeKind::Round, s);
        treePair(deck, {0.36f, top, -0.24f}, TreeKind::Round, s + 1);
        break;
      case Role::Bed: {
        meshObject(deck, "Fence", fenceMesh(0.86f), vec3(hexagon(0.84f)[0].x, top, hexagon(0.84f)[0].y), -120);
        randomGroup(deck, {0, top, 0}, true, s);
        break;
      }
      case Role::Fountain: buildFountain(engine_, built_, deck, top, coinTemplate_); break;
      // The windmill is made in world space rather than under the deck, so it needs the cell's
      // centre and top height added up.
      case Role::Windmill: buildWindmill(engine_, cellCentre(h) + vec3(0, top, 0), angleOf(h)); break;
      default: break;
    }
    if (p.props & kPine) treePair(deck, {0.1f, top, 0.05f}, TreeKind::Pine, s);
    if (p.props & kPines) {
      treePair(deck, {-0.3f, top, 0.25f}, TreeKind::Pine, s);
      treePair(deck, {0.35f, top, -0.2f}, TreeKind::Pine, s + 5);
    }
    if (p.props & kRock) meshObject(deck, "Rock", rockMesh(s), {0.2f, top, -0.1f}, yaw);
    if (p.props & kBush) meshObject(deck, "Bush", bushMesh(s), {-0.15f, top, 0.1f}, yaw);
    if (p.props & kMushroom) meshObject(deck, "Mushrooms", mushroomMesh(), {0.15f, top, 0.2f}, yaw);
    if (p.props & kBlossom) randomGroup(deck, {0, top, 0}, false, s);
    if (p.props & kFence) seaFence(h, deck, top);
    if (p.props & kSign) buildSign(deck, top);
  }

  // Both trees share place, yaw and seed, so swapping them looks like one tree reviving. They are
  // pushed together, which keeps equal indexes in the two lists on the same tree.
  void treePair(GameObject* deck, vec3 at, TreeKind kind, unsigned seed) {
    const float yaw = float((seed * 37) % 360);
    GameObject* dry = meshObject(deck, "DryTree", treeMesh(kind, true, seed), at, yaw);
    GameObject* fresh = meshObject(deck, "FreshTree", treeMesh(kind, false, seed), at, yaw);
    fresh->setActive(false);
    harvest_->dry_tress.push_back(dry);
    harvest_->fresh_tress.push_back(fresh);
  }

  // Three candidates; the group shows one of them each time it is switched on.
  void randomGroup(GameObject* deck, vec3 at, bool now, unsigned seed) {
    GameObject* g = deck->createChild("Decor");
    // The group stays off until its candidates are listed, so that RandomObjects has them all when
    // it is switched on, either below or by the fill trigger.
    g->setActive(false);
    g->setLocalPosition(at);
    auto* pick = g->addComponent<RandomObjects>();
    for (auto mesh : {flowersMesh(seed), bushMesh(seed), mushroomMesh()}) {
      GameObject* o = meshObject(g, "Candidate", mesh, {0, 0, 0}, float(seed % 360));
      o->setActive(false);
      pick->objs.push_back(o);
    }
    if (now) g->setActive(true);
    else onFill_.push_back(g);
  }

  // Along the first edge of the tile that faces the open sea.
  void seaFence(Hex h, GameObject* deck, float top) {
    for (int k = 0; k < 6; ++k) {
      // Cells beyond the last ring are open sea. A corner tile has three such edges, but the
      // return below leaves it with one fence.
      if (ringOf(neighbour(h, k)) <= kIslandRings) continue;
      const vec2 c = hexagon(0.84f)[size_t(k)];
      // The fence starts at corner k and is turned to run along that edge: -120 degrees for edge
      // 0, -240 for edge 2. Its length equals the radius because a regular hexagon's side is as
      // long as its circumradius.
      meshObject(deck, "Fence", fenceMesh(0.84f), {c.x, top, c.y}, -(60.0f * float(k) + 120.0f));
      return;
    }
  }

  Engine& engine_;
  Built& built_;
  std::vector<std::pair<Hex, Plan>> cells_;
  GameObject* root_ = nullptr;
  Harvesting* harvest_ = nullptr;
  GameObject* coinTemplate_ = nullptr;
  // Inactive objects to show when the lake reaches the threshold: the harvest switch, the pipe
  // springs and the blossom groups.
  std::vector<GameObject*> onFill_;
};

}  // namespace

// The builder is needed only during this call. Building the fountain also sets built.filler and
// built.fountainTag, which buildHud() reads, so the HUD has to come after the island.
void buildIsland(Engine& engine, Built& built) {
  IslandBuilder island(engine, built);
  island.build();
}

}  // namespace rillmark::app::garden
