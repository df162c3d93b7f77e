#pragma once
// The intro story: text pages in a popup panel, a character that walks and
// floats, puffing smoke, a burst of effect frames and filling water, then the
// level select. Driven by delayed and repeating calls by name.
#include <vector>

#include "platform/object.h"

namespace rillmark {

class IntroControl : public Behaviour<IntroControl> {
 public:
  // Set in the scene.
  GameObject* water = nullptr;    // frames "n1" to "n8"
  GameObject* nhanvat = nullptr;  // the character: position tweens 0, 1, 2 by their order
  GameObject* khoito = nullptr;   // big smoke: "khoito1", "khoito2"
  GameObject* khoinho = nullptr;  // small smoke: "khoi1" to "khoi3"
  GameObject* hieuung = nullptr;  // the effect group
  GameObject* otext = nullptr;    // the text panel, with a UIScaleAnimation
  std::vector<GameObject*> textArray;
  std::vector<GameObject*> hieuungArray;
  GameObject* changeScene = nullptr;

  int khoinhocount = 1;
  int khoitocount = 1;
  int textCount = 1;
  int hieuUngCount = 0;
  int waterCount = 1;

  void start() override;
  void NextText();
  void showLastText();
  void FloatNhanVat();
  void toLevelScene();
  void AnimKhoiNho();
  void AnimKhoiTo();
  void AnimHieuUng();
  void AnimWater();
  void ChangeScene();

  void remap(const RefMap& m) override;

 private:
  void showPage();
  void playMovement(size_t i);
};

}  // namespace rillmark
