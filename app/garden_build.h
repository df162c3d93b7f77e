#pragma once
// Shared by the files that build the garden scene: the island's hex grid, the
// objects the parts hand to each other, and a helper for mesh objects.
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/render.h"

namespace rillmark {
class EnvironmentFiller;
class OrbitCamera;
}  // namespace rillmark

namespace rillmark::app::garden {

class TileFocus;

// Axial hex coordinates of flat-topped cells, one tile radius apart.
struct Hex {
  int q = 0, r = 0;
  bool operator==(const Hex&) const = default;
};
// The neighbour across edge k (the edge facing 30 + 60k degrees).
Hex neighbour(Hex h, int edge);
int ringOf(Hex h);
vec3 cellCentre(Hex h);
// Angle of the cell's centre round the island, degrees in [0, 360).
float angleOf(Hex h);

inline constexpr int kIslandRings = 3;
inline constexpr float kShore = 0.5f;       // the lake's rim
inline constexpr float kLakeBottom = 0.08f;
inline constexpr float kBowlRadius = 1.8f;

// What the builders hand to each other.
struct Built {
  OrbitCamera* orbit = nullptr;
  TileFocus* focus = nullptr;
  GameObject* lakeCentre = nullptr;
  std::shared_ptr<Material> lake;
  EnvironmentFiller* filler = nullptr;
  Label* fountainTag = nullptr;
};

// A child of `parent` showing `mesh`, turned by `yaw` degrees.
GameObject* meshObject(GameObject* parent, const std::string& name, std::shared_ptr<const Mesh> mesh,
                       vec3 at = {0, 0, 0}, float yaw = 0);
// A label in the world that faces the main camera and keeps its size on
// screen; font size and box are in screen pixels.
Label* billboard(Engine& engine, const std::string& name, const std::string& text, vec3 at, float fontSize,
                 vec2 size);

void buildIsland(Engine& engine, Built& built);
// Landmarks standing on the island's tiles; `deck` is the tile's model.
void buildFountain(Engine& engine, Built& built, GameObject* deck, float top, GameObject* coinTemplate);
void buildWindmill(Engine& engine, vec3 base, float angleRoundIsland);
void buildSign(GameObject* deck, float top);
void buildWater(Engine& engine, Built& built);
void buildHud(Engine& engine, Built& built);

}  // namespace rillmark::app::garden
