#pragma once
// The section map: the four sections in a scrolling list, centred on the one
// opened last; section 2 stays greyed and refused until "buy_section_2" is 1.
#include <vector>

#include "platform/object.h"

namespace rillmark {

class ScrollView;

class SectionScript : public Behaviour<SectionScript> {
 public:
  // Set in the scene.
  ScrollView* scrollView = nullptr;
  std::vector<GameObject*> sectionList;  // entry 0 is section 1
  GameObject* toast = nullptr;           // carries a ToastMessage
  GameObject* buttonSound = nullptr;

  int clickedSection = 0;
  int soundOn = 1;

  void start() override;
  void centerOnLastSection();
  void openSection1() { openSection(1); }
  void openSection2();
  void openSection3() { openSection(3); }
  void openSection4() { openSection(4); }
  void goToHome();
  void playClickSound();
  void checkSoundState();
  void changeSoundState();

  void remap(const RefMap& m) override;

 private:
  void openSection(int n);
};

}  // namespace rillmark
