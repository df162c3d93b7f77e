#include "screens/menu_script.h"

#include <string>

#include "core/game_script.h"
#include "core/generated_play.h"
#include "core/level_selection.h"
#include "online/server_comunication.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "core/sound_switches.h"
#include "screens/level_script.h"
#include "screens/setting.h"

namespace rillmark {

void MenuScript::remap(const RefMap& m) {
  m(lvl_no_txt);
  m(dailyText);
  m(endlessText);
  m(setting_ins);
  m(setting_panel);
  m(menu_panel);
  m(loading_panel);
}

void MenuScript::onEnable() {
  newVersionHandler_ = ServerComunication::onNewVersion.add([this] { newversion(); });
}

void MenuScript::onDisable() {
  ServerComunication::onNewVersion.remove(newVersionHandler_);
  newVersionHandler_ = 0;
}

void MenuScript::start() {
  generated::stop();
  if (setting_ins) setting_ins->check_states();
  refreshGenerated();
  if (lvl_no_txt) lvl_no_txt->text = "Level " + std::to_string(LevelSelection::storedLevel() + 1);
}

void MenuScript::playLastLevel() {
  GameScript::selectedLevel = LevelSelection::storedLevel();
  resumeSection();
  if (loading_panel) loading_panel->setActive(true);
}

void MenuScript::refreshGenerated() {
  const std::string today = device::today();
  if (dailyText) {
    const int streak = generated::dailyStreak(today);
    dailyText->text = streak > 0 ? "Streak " + std::to_string(streak) : "Daily";
  }
  if (endlessText) {
    const int depth = generated::endlessDepth(), best = generated::endlessBest();
    endlessText->text = depth > 0 || best > 0 ? std::to_string(depth + 1) + " / best " + std::to_string(best)
                                              : "Endless";
  }
}

void MenuScript::playDaily() {
  if (!generated::startDaily(device::today())) return;
  if (loading_panel) loading_panel->setActive(true);
}

void MenuScript::playEndless() {
  if (!generated::startEndless()) return;
  if (loading_panel) loading_panel->setActive(true);
}

void MenuScript::playDemo() {
  resumeSection();
  engine().scenes().load("PlayScene");
}

void MenuScript::resumeSection() {
  // With no section chosen in this run the play screen would record progress
  // under section 0, which no screen shows: play in the section opened last.
  if (LevelScript::sectionID == 0) LevelScript::sectionID = LevelScript::getSectionID();
}

void MenuScript::openSectionScene() { engine().scenes().load("SectionScene"); }

void MenuScript::setting_panel_on() {
  if (setting_panel) setting_panel->setActive(true);
  if (menu_panel) menu_panel->setActive(false);
}

void MenuScript::setting_panel_of() {
  if (setting_panel) setting_panel->setActive(false);
  if (menu_panel) menu_panel->setActive(true);
}

void MenuScript::checkSoundState() {
  if (setting_ins) setting_ins->check_states();
}

void MenuScript::playClickSound() {
  if (!sound::effectsOn()) return;
  if (auto* s = gameObject()->getComponent<AudioSource>()) s->playOneShot(s->clip);
}

}  // namespace rillmark
