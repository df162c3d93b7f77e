#pragma once
// The tile templates as object trees that the board copies: pictures, dirt
// marks, spinners and opening boxes on the edge midpoints, from the data in
// tile_templates.h.
#include <vector>

#include "rules/tile_templates.h"
#include "platform/object.h"

namespace rillmark {

// Builds every template under `holder` (kept inactive) and returns them by number.
std::vector<GameObject*> buildTileTemplates(GameObject* holder);

}  // namespace rillmark
