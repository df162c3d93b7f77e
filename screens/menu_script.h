#pragma once
// The main menu: shows the level the player goes on with, resumes it through
// the loading panel, opens the section map, and swaps in the settings panel.
#include "platform/object.h"

namespace rillmark {

class Label;
class Setting;

class MenuScript : public Behaviour<MenuScript> {
 public:
  // Set in the scene.
  Label* lvl_no_txt = nullptr;
  Label* dailyText = nullptr;    // the streak
  Label* endlessText = nullptr;  // the run's depth and best
  Setting* setting_ins = nullptr;
  GameObject* setting_panel = nullptr;
  GameObject* menu_panel = nullptr;
  GameObject* loading_panel = nullptr;  // carries the SceneChanger that loads the play screen

  void start() override;
  void playLastLevel();
  void playDemo();
  // Today's generated level, and the endless run where it stands.
  void playDaily();
  void playEndless();
  void openSectionScene();
  void setting_panel_on();
  void setting_panel_of();
  void checkSoundState();
  void playClickSound();
  // Handler of the web service client's new-version event; nothing to do.
  void newversion() {}
  void onEnable() override;
  void onDisable() override;

  void remap(const RefMap& m) override;

 private:
  void resumeSection();
  void refreshGenerated();
  int newVersionHandler_ = 0;
};

}  // namespace rillmark
