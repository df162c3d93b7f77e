#pragma once
// The tile templates as data, from content/templates/tiles.json: each one's
// kind and openings, and the tile's geometry. The object trees the board copies
// are built from it in tile_objects.h; their opening boxes sit on the edge
// midpoints, so neighbouring tiles meet exactly when both have a pipe end on
// the shared edge.
#include <string>
#include <vector>

#include "platform/math.h"

namespace rillmark {

struct TileTemplateInfo {
  int number = 0;
  std::string name;
  int kind = 0;
  std::vector<int> openings;  // hex edges in opening-number order
  std::string base;
  bool fountain = false;
  bool door = false;
};

// The template table from the built-in data (loaded once).
const std::vector<TileTemplateInfo>& tileTemplateInfos();
int tileTemplateCount();

// Tile geometry in the tile's own plane (x right, y up): the hex is flat-topped.
inline constexpr float kTileWidth = 156;
inline constexpr float kTileHeight = 136;
// The hexagon outline of the ground picture: corner and edge-middle distances.
inline constexpr float kTapRadius = 77.5f;
inline constexpr float kTapApothem = 67.5f;
inline constexpr float kOpeningDistance = 62;  // centre to opening box centre
inline constexpr float kOpeningBox = 20;       // edge of the cubic opening box
// Direction of hex edge k in the tile plane (edge 0 up, clockwise).
vec2 edgeDirection(int edge);


}  // namespace rillmark
