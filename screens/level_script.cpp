#include "screens/level_script.h"

#include "rules/level_check.h"
#include "core/game_script.h"
#include "core/generated_play.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/stored_int.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "screens/constant.h"

namespace rillmark {


void LevelScript::remap(const RefMap& m) {
  m(sectionBg);
  m(_levels);
  m(changeScene);
  m(showScene);
}

void LevelScript::start() {
  generated::stop();
  sectionID = getSectionID();
  if (sectionID >= 1 && sectionID <= 5 && sectionBg && size_t(sectionID) <= bgList.size())
    sectionBg->sprite = bgList[size_t(sectionID - 1)];
  // The level select asks for newer level files too, under the play screen's rule.
  if (checkLevelOnlineTime <= 5) startTask(checkServerLevel());
}

void LevelScript::initLevelButtons(int section) {
  if (!_levels) return;
  for (int i = 0; i < 30; ++i) {
    GameObject* child = _levels->child(size_t(i));
    Button* button = child ? child->getComponent<Button>() : nullptr;
    // The key of level number i marks index i open: completing a level opens the next.
    const int value = Prefs::getInt("level" + std::to_string(section) + "_" + std::to_string(i), 0);
    if (value != 0) {
      if (button) button->interactable = true;
      if (i == Constant::SECTION_2_OPENED_BY) {
        Prefs::setInt(Constant::BUY_SECTION_2, 1);
        Prefs::save();
      }
    } else if (button) {
      button->interactable = i == 0;
    }
  }
}

void LevelScript::select_level(int level) {
  playClickSound();
  GameScript::selectedLevel = level;
  engine().scenes().load("PlayScene");
}

void LevelScript::playLevel(int level) { select_level(level); }

void LevelScript::backToSection() { engine().scenes().load("SectionScene"); }

void LevelScript::goToHome() { engine().scenes().load("MenuScene"); }

void LevelScript::nextSection() {
  if (sectionID >= 4) return;
  if (sectionID == 3) {
    sectionID = 4;
  } else if (sectionID == 2) {
    sectionID = 3;
  } else if (sectionID == 1) {
    sectionID = Prefs::getInt(Constant::BUY_SECTION_2, 0) == 1 ? 2 : 3;
  }
  // The new section is stored only once the transition has played (changeSection).
  if (changeScene) changeScene->setActive(true);
}

void LevelScript::changeSection() {
  setSectionID(sectionID);
  engine().scenes().load("LevelScene");
}

void LevelScript::disableShowScene() {
  if (showScene) showScene->setActive(false);
}

void LevelScript::setSectionID(int id) {
  sectionID = id;
  Prefs::setInt(Constant::SECTION_ID, id);
  Prefs::save();
}

// Sections 1 to 4 (5 has a background of its own); anything else is the first.
int LevelScript::getSectionID() { return storedInt(Constant::SECTION_ID, 1, 5).value_or(1); }

Task LevelScript::checkServerLevel() {
  return levelsync::check(
      levelsync::kLevelSelect, sectionID, needUpdateLevel,
      [this](const ServerLevel& item) { startTask(downloadLevel(item)); }, [] { ++checkLevelOnlineTime; });
}

Task LevelScript::downloadLevel(ServerLevel item) {
  return levelsync::download(levelsync::kLevelSelect, std::move(item), levelFileProblem);
}

void LevelScript::playClickSound() {
  // A one-shot outlives the scene load that follows the click.
  if (auto* s = gameObject()->getComponent<AudioSource>()) s->playOneShot(s->clip);
}

}  // namespace rillmark
