#include "core/level_selection.h"

#include "core/map_handler.h"
#include "platform/stored_int.h"

namespace rillmark {

int LevelSelection::sectionID = 0;
int LevelSelection::checkLevelOnlineTime = 0;

int LevelSelection::storedLevel() { return storedInt("Levels", 0, kLevelCount - 1).value_or(0); }

}  // namespace rillmark
