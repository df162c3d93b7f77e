#include "screens/intro_control.h"

#include <string>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "screens/constant.h"
#include "screens/screen_parts.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark {

void IntroControl::remap(const RefMap& m) {
  m(water);
  m(nhanvat);
  m(khoito);
  m(khoinho);
  m(hieuung);
  m(otext);
  for (auto*& t : textArray) m(t);
  for (auto*& h : hieuungArray) m(h);
  m(changeScene);
}

void IntroControl::start() {
  invokeRepeating("AnimKhoiNho", 0.2f, 0.2f, [this] { AnimKhoiNho(); });
  invokeRepeating("AnimKhoiTo", 0.2f, 0.2f, [this] { AnimKhoiTo(); });
  invoke("NextText", 8, [this] { NextText(); });
}

void IntroControl::AnimKhoiNho() {
  khoinhocount = khoinhocount > 2 ? 1 : khoinhocount + 1;
  showFrame(khoinho, "khoi" + std::to_string(khoinhocount));
}

void IntroControl::AnimKhoiTo() {
  khoitocount = khoitocount > 1 ? 1 : khoitocount + 1;
  showFrame(khoito, "khoito" + std::to_string(khoitocount));
}

void IntroControl::showPage() {
  for (GameObject* page : textArray)
    if (page) page->setActive(false);
  // A page beyond the list shows nothing.
  if (textCount >= 0 && size_t(textCount) < textArray.size() && textArray[size_t(textCount)])
    textArray[size_t(textCount)]->setActive(true);
  ++textCount;
  cancelInvoke("NextText");
  invoke("NextText", 8, [this] { NextText(); });
}

void IntroControl::playMovement(size_t i) {
  if (!nhanvat) return;
  auto moves = nhanvat->getComponents<PositionTween>();
  if (i < moves.size()) moves[i]->playForward();
}

void IntroControl::NextText() {
  if (textCount <= 2) {
    showPage();
    return;
  }
  if (otext)
    if (auto* anim = otext->getComponent<UIScaleAnimation>()) anim->close();
  playMovement(textCount == 3 ? 0 : 1);
}

void IntroControl::showLastText() {
  if (otext)
    if (auto* anim = otext->getComponent<UIScaleAnimation>()) anim->open();
  showPage();
}

void IntroControl::FloatNhanVat() {
  playMovement(2);
  invokeRepeating("AnimHieuUng", 0.2f, 0.2f, [this] { AnimHieuUng(); });
}

void IntroControl::AnimHieuUng() {
  if (hieuUngCount <= 7) {
    if (hieuUngCount >= 0 && size_t(hieuUngCount) < hieuungArray.size() && hieuungArray[size_t(hieuUngCount)])
      hieuungArray[size_t(hieuUngCount)]->setActive(true);
    ++hieuUngCount;
    return;
  }
  cancelInvoke("AnimHieuUng");
  if (hieuung) hieuung->setActive(false);
  invokeRepeating("AnimWater", 0.2f, 0.2f, [this] { AnimWater(); });
}

void IntroControl::AnimWater() {
  if (waterCount <= 8) {
    showFrame(water, "n" + std::to_string(waterCount));
    ++waterCount;
    return;
  }
  cancelInvoke("AnimWater");
  invoke("ChangeScene", 2, [this] { ChangeScene(); });
}

void IntroControl::ChangeScene() {
  if (changeScene) changeScene->setActive(true);
}

void IntroControl::toLevelScene() {
  Prefs::setInt(Constant::INTRO_SCENE_PLAYED, 1);
  Prefs::save();
  engine().scenes().load("LevelScene");
}

}  // namespace rillmark
