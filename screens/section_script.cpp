#include "screens/section_script.h"
#include "widgets/sound_button.h"

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "screens/constant.h"
#include "screens/level_script.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark {
void SectionScript::remap(const RefMap& m) {
  m(scrollView);
  for (auto*& e : sectionList) m(e);
  m(toast);
  m(buttonSound);
}

void SectionScript::start() {
  checkSoundState();
  if (Prefs::getInt(Constant::BUY_SECTION_2, 0) == 0 && sectionList.size() > 1 && sectionList[1]) {
    const Color grey{0.5f, 0.5f, 0.5f, 1};
    if (auto* b = sectionList[1]->getComponent<Button>()) {
      b->normalColor = grey;
      b->pressedColor = grey;
    }
    // The button tints its picture only on its next press, so show the grey now.
    if (auto* img = sectionList[1]->getComponent<Image>()) img->color = grey;
  }
  clickedSection = 0;
  invoke("centerOnLastSection", 0.2f, [this] { centerOnLastSection(); });
}

void SectionScript::centerOnLastSection() {
  // The section in effect: the one chosen in this run, else the one stored (1 at first).
  const int s = LevelScript::sectionID >= 1 && LevelScript::sectionID <= 4 ? LevelScript::sectionID
                                                                          : LevelScript::getSectionID();
  int entry = s == 5 ? 3 : s - 1;
  // Never open on a card the player cannot open.
  if (entry == 1 && Prefs::getInt(Constant::BUY_SECTION_2, 0) == 0) entry = 0;
  if (entry < 0 || size_t(entry) >= sectionList.size() || !scrollView) return;
  scrollView->centerOn(sectionList[size_t(entry)], true);
}

void SectionScript::openSection(int n) {
  clickedSection = n;
  LevelScript::setSectionID(n);
  engine().scenes().load("LevelScene");
}

void SectionScript::openSection2() {
  clickedSection = 2;
  if (Prefs::getInt(Constant::BUY_SECTION_2, 0) == 0) {
    if (auto* t = toast ? toast->getComponent<ToastMessage>() : nullptr) t->show(Constant::SECTION_2_LOCKED);
    return;
  }
  LevelScript::setSectionID(2);
  engine().scenes().load("LevelScene");
}

void SectionScript::goToHome() { engine().scenes().load("MenuScene"); }

void SectionScript::playClickSound() {
  if (auto* s = gameObject()->getComponent<AudioSource>()) s->playOneShot(s->clip);
}

void SectionScript::checkSoundState() { soundOn = soundbutton::check(engine(), buttonSound); }

void SectionScript::changeSoundState() { soundOn = soundbutton::change(engine(), buttonSound); }

}  // namespace rillmark
