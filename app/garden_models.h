#pragma once
// The garden's models, built in code in the colours of the board art: hex
// tiles, the lake, the shallows and the sky, trees, decorations, the windmill,
// the fountain, the boat and small props. Units are tile radii; y is up.
#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/render.h"

namespace rillmark::app::garden {

// A small repeatable variation in -1..1. The terrain and the props draw from
// streams of their own, so that each keeps the places it was laid out with.
enum class NoiseStream { terrain, props };
float noise(NoiseStream stream, unsigned seed, unsigned i);

namespace palette {
inline const Color grass = Color::rgb(140, 205, 90);
inline const Color grassRim = Color::rgb(106, 172, 66);
inline const Color turf = Color::rgb(90, 156, 60);
inline const Color soil = Color::rgb(207, 150, 88);
inline const Color soilDeep = Color::rgb(138, 90, 43);
inline const Color sand = Color::rgb(242, 220, 166);
inline const Color sandWall = Color::rgb(216, 180, 122);
inline const Color copper = Color::rgb(217, 133, 64);
inline const Color copperDark = Color::rgb(160, 86, 31);
inline const Color water = Color::rgb(76, 188, 255);
inline const Color waterDeep = Color::rgb(31, 134, 224);
inline const Color foam = Color::rgb(200, 240, 255);
inline const Color shallows = Color::rgb(110, 210, 245);
inline const Color sea = Color::rgb(38, 140, 214);
inline const Color sky = Color::rgb(150, 212, 246);
inline const Color haze = Color::rgb(228, 246, 255);
inline const Color bark = Color::rgb(138, 90, 43);
inline const Color leaf = Color::rgb(79, 168, 61);
inline const Color leafLight = Color::rgb(122, 196, 80);
inline const Color leafDark = Color::rgb(52, 128, 48);
inline const Color dryLeaf = Color::rgb(201, 160, 74);
inline const Color dryLeafDark = Color::rgb(160, 112, 52);
inline const Color dryBark = Color::rgb(110, 78, 50);
inline const Color stone = Color::rgb(214, 209, 196);
inline const Color stoneDark = Color::rgb(160, 154, 142);
inline const Color wood = Color::rgb(176, 122, 69);
inline const Color cream = Color::rgb(246, 236, 212);
inline const Color roof = Color::rgb(192, 80, 46);
inline const Color gold = Color::rgb(255, 204, 51);
inline const Color goldDark = Color::rgb(217, 154, 26);
}  // namespace palette

enum class Ground { Grass, Sand, Soil };

// A hex tile of circumradius 1 with its top at `top`. The wall of edge k (the
// one facing 30 + 60k degrees) reaches down to floors[k], the top of whatever
// stands there, and is left out when that is not below the rim; `seed` varies
// the colours a little from tile to tile.
std::shared_ptr<Mesh> tileMesh(Ground ground, float top, const std::array<float, 6>& floors, unsigned seed);
// Copper pipe arms from the centre to the listed edges, for a tile top at y = 0,
// round a hub unless `hub` is false.
std::shared_ptr<Mesh> pipeMesh(const std::vector<int>& edges, bool hub = true);
// A bulge of water that wells up over a pipe hub.
std::shared_ptr<Mesh> springMesh();
// The seven-cell lake: a grass shore round a bowl whose bed rises from `bottom`
// in the middle to just under `shore` at `bowlRadius`.
struct LakeShape {
  float shore = 0.5f;
  float bottom = 0.08f;
  float bowlRadius = 1.8f;
  std::vector<vec2> outline;  // the cells' boundary, in order of angle

  float bedHeight(float r) const;
  // Where a water surface at height h meets the bed.
  float radiusAt(float h) const;
};
LakeShape lakeShape(float shore, float bottom, float bowlRadius);
// The bed that shows above water reaching out to `waterRadius` (0: all of it).
std::shared_ptr<Mesh> lakeBedMesh(const LakeShape& lake, float waterRadius);
// The water surface at height h, out to where it meets the bed; its edge has
// the bed's own vertices, so the two meet without overlapping.
std::shared_ptr<Mesh> lakeWaterMesh(const LakeShape& lake, float waterRadius, float h);
// Shallow water on the listed hex cells (centres in x-z), fading from the
// island's edge at `inner` to the open sea's colour at `outer`.
std::shared_ptr<Mesh> shallowsMesh(const std::vector<vec2>& cells, float inner, float outer);
// A band of sky far away; the camera background is the open sea below it.
std::shared_ptr<Mesh> skyMesh();

enum class TreeKind { Round, Pine };
std::shared_ptr<Mesh> treeMesh(TreeKind kind, bool dry, unsigned seed);
std::shared_ptr<Mesh> rockMesh(unsigned seed);
std::shared_ptr<Mesh> flowersMesh(unsigned seed);
std::shared_ptr<Mesh> mushroomMesh();
std::shared_ptr<Mesh> bushMesh(unsigned seed);
// Posts and rails along the x axis, from x = 0 to `length`.
std::shared_ptr<Mesh> fenceMesh(float length);
std::shared_ptr<Mesh> sproutMesh();

std::shared_ptr<Mesh> windmillMesh();  // tower and roof, front towards +z, the hub at (0, 1.86, 0.44)
std::shared_ptr<Mesh> sailsMesh();     // four sails in the y-z plane, turning about x
std::shared_ptr<Mesh> fountainMesh();
std::shared_ptr<Mesh> fountainPoolMesh();  // the basin's water, a disc at y = 0
std::shared_ptr<Mesh> fountainJetMesh();
std::shared_ptr<Mesh> boatMesh();
std::shared_ptr<Mesh> sailMesh();
std::shared_ptr<Mesh> coinMesh();
std::shared_ptr<Mesh> droneMesh();
std::shared_ptr<Mesh> rotorMesh();
std::shared_ptr<Mesh> signPostMesh();
std::shared_ptr<Mesh> signBoardMesh();  // centred on its origin, facing +z

}  // namespace rillmark::app::garden
