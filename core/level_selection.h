#pragma once
// The section in effect and the catalogue checks done, shared by every screen.
// They are the level select's fields (`LevelScript` inherits them); they live
// here so that the play rules can read them without the screen above them.
namespace rillmark {

struct LevelSelection {
  // The section in effect (0 until a section is chosen in this run).
  static int sectionID;
  // Level update checks finished in this run.
  static int checkLevelOnlineTime;
  // The stored level to go on with ("Levels"), 0 when it is not a level index.
  static int storedLevel();
};

}  // namespace rillmark
