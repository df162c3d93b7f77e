#include "core/level_selection.h"

namespace rillmark {

int LevelSelection::sectionID = 0;
int LevelSelection::checkLevelOnlineTime = 0;

}  // namespace rillmark
