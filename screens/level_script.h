#pragma once
// The level select screen.
#include "platform/object.h"

namespace rillmark {

class LevelScript : public Behaviour<LevelScript> {
 public:
  // The section in effect, shared by every screen (0 until a section is chosen in this run).
  static int sectionID;
  // Level update checks finished in this run.
  static int checkLevelOnlineTime;
};

}  // namespace rillmark
