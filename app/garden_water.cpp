// The garden's water: the lake in the middle of the island, the shallows
// round it, the sky over the open sea, and the boat sailing round.
#include <cmath>
#include <vector>

#include "app/garden_build.h"
#include "app/garden_models.h"
#include "app/garden_parts.h"
#include "presentation/environment.h"

namespace rillmark::app::garden {
namespace {

// Reads built.lake, so that material must be set before the call; built.lakeCentre is valid only
// after it.
void buildLake(Engine& engine, Built& built) {
  GameObject* lake = engine.createObject("Lake");
  auto* level = lake->addComponent<LakeLevel>();
  level->material = built.lake;
  level->shape = lakeShape(kShore, kLakeBottom, kBowlRadius);
  // The full water line stays 0.07 below the shore.
  level->fullHeight = kShore - 0.07f;
  level->bed = lake->addComponent<MeshRenderer>();
  level->bed->mesh = lakeBedMesh(level->shape, 0);
  GameObject* surface = lake->createChild("LakeWater");
  level->surface = surface->addComponent<MeshRenderer>();
  level->surface->material = built.lake;
  // The surface has a material but no mesh yet, so it starts hidden.
  surface->setActive(false);
  built.lakeCentre = lake->createChild("LakeCentre");
  built.lakeCentre->setLocalPosition({0, kLakeBottom + 0.2f, 0});
}

void buildShallows(Engine& engine) {
  std::vector<vec2> cells;
  const int rings = kIslandRings + 2;
  for (int q = -rings; q <= rings; ++q)
    for (int r = -rings; r <= rings; ++r) {
      const Hex h{q, r};
      // The q and r loops span a rhombus of cells that reaches past the outer ring, so the test
      // keeps just the two rings beyond the island.
      if (ringOf(h) > kIslandRings && ringOf(h) <= rings) cells.emplace_back(cellCentre(h).x, cellCentre(h).z);
    }
  // Neighbouring cell centres lie sqrt(3) apart when a cell's corner radius is 1, so a ring count
  // times that gives a distance; the margins of 0.5 and 0.9 are added on top.
  const float inner = std::sqrt(3.0f) * float(kIslandRings) + 0.5f;
  const float outer = std::sqrt(3.0f) * float(rings) + 0.9f;
  engine.createObject("Shallows")->addComponent<MeshRenderer>()->mesh = shallowsMesh(cells, inner, outer);
  auto* sky = engine.createObject("Sky")->addComponent<MeshRenderer>();
  sky->mesh = skyMesh();
  sky->lit = false;
}

void buildBoat(Engine& engine) {
  GameObject* route = engine.createObject("BoatRoute");
  std::vector<GameObject*> waypoints;
  const int n = 10;
  for (int i = 0; i < n; ++i) {
    // A wobbly ring clear of the shallows, sailed anticlockwise seen from above.
    const float a = glm::radians(360.0f * float(i) / float(n));
    // The radius stays between 10.5 and 11.9 and swells three times a lap; waypoint 1, at 36
    // degrees, gets 11.2 + 0.7 * sin(108°), about 11.87.
    const float r = 11.2f + 0.7f * std::sin(3 * a);
    GameObject* w = route->createChild("Waypoint" + std::to_string(i));
    w->setLocalPosition({r * std::cos(a), 0, r * std::sin(a)});
    waypoints.push_back(w);
  }
  GameObject* boat = engine.createObject("Boat");
  // Starting on the last waypoint and facing the first puts the boat on the leg that closes the
  // ring.
  boat->setLocalPosition(waypoints.back()->localPosition());
  boat->lookAt(waypoints.front()->position());
  auto* navi = boat->addComponent<BoatNavi>();
  navi->waypoints = waypoints;
  navi->moveSpeed = 1.2f;
  navi->rotationSpeed = 1.5f;
  GameObject* hull = meshObject(boat, "Hull", boatMesh());
  // Bobbing sits on the hull, not on the boat that BoatNavi steers, so the two do not share a
  // transform; the sail hangs from the hull and moves with it.
  hull->addComponent<Bobbing>();
  meshObject(hull, "Sail", sailMesh());
}

}  // namespace

void buildWater(Engine& engine, Built& built) {
  buildShallows(engine);
  buildLake(engine, built);
  buildBoat(engine);
}

}  // namespace rillmark::app::garden
