#include "screens/level_script.h"

namespace rillmark {

int LevelScript::sectionID = 0;
int LevelScript::checkLevelOnlineTime = 0;

}  // namespace rillmark
