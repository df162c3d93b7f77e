#pragma once
// The level select screen: the 30 level buttons of the section in effect over
// that section's background, and the way on to the next section. Also owns the
// section in effect for the whole program.
#include <string>
#include <vector>

#include "core/level_selection.h"
#include "platform/object.h"
#include "sync/server_level.h"

namespace rillmark {

class Image;

// The section in effect (`sectionID`) and the checks done (`checkLevelOnlineTime`)
// come with LevelSelection.
class LevelScript : public Behaviour<LevelScript>, public LevelSelection {
 public:

  // Set in the scene.
  Image* sectionBg = nullptr;
  std::vector<std::string> bgList;  // sprite per section number 1, 2, ...
  GameObject* _levels = nullptr;    // child i: the button of level index i
  GameObject* changeScene = nullptr;
  GameObject* showScene = nullptr;
  // The entries the last level catalogue check found out of date.
  std::vector<ServerLevel> needUpdateLevel;

  void start() override;
  void initLevelButtons(int section);
  void select_level(int level);
  void playLevel(int level);
  void backToSection();
  void goToHome();
  void nextSection();
  void changeSection();
  void disableShowScene();
  static void setSectionID(int id);
  static int getSectionID();
  void playClickSound();
  Task checkServerLevel();
  Task downloadLevel(ServerLevel item);

  void remap(const RefMap& m) override;
};

}  // namespace rillmark
