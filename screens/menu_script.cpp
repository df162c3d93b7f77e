#include "screens/menu_script.h"

#include <string>

#include "core/game_script.h"
#include "online/server_comunication.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "screens/level_script.h"
#include "screens/setting.h"

namespace rillmark {

void MenuScript::remap(const RefMap& m) {
  m(lvl_no_txt);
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
  if (setting_ins) setting_ins->check_states();
  if (lvl_no_txt) lvl_no_txt->text = "Level " + std::to_string(Prefs::getInt("Levels", 0) + 1);
}

void MenuScript::playLastLevel() {
  GameScript::selectedLevel = Prefs::getInt("Levels", 0);
  resumeSection();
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
  if (Prefs::getInt("MusicState", 0) != 1) return;
  if (auto* s = gameObject()->getComponent<AudioSource>()) s->playOneShot(s->clip);
}

}  // namespace rillmark
