#include "app/section_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/menu_scene.h"
#include "app/ui_kit.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "screens/constant.h"
#include "screens/section_script.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark::app {
namespace {

using ui::iconButton;
using ui::image;
using ui::label;

constexpr float kCardSpacing = 460;
constexpr vec2 kCardSize{420, 280};
constexpr float kListY = 70;
const Color kNoOutline{0, 0, 0, 0};

struct SectionLook {
  const char* plate;  // fits the name plate of the card
  const char* line;
};
const SectionLook kSections[] = {
    {"Meadow", "Where the first rills run"},
    {"Woods", "Pipes among the old roots"},
    {"Oasis", "Every drop counts"},
    {"Lake", "Fill the lake at the top"},
};
// The card's name plate, from its picture (360 x 240) scaled to the card.
constexpr float kPlateY = -110;

// The arrows beside the list centre the entry next to the one in the middle;
// the dots under it show which one that is.
class SectionCarousel : public Behaviour<SectionCarousel> {
 public:
  ScrollView* view = nullptr;
  std::vector<GameObject*> entries;
  std::vector<Image*> dots;

  void step(int by) {
    if (!view || entries.empty()) return;
    const int next = std::clamp(int(middle()) + by, 0, int(entries.size()) - 1);
    view->centerOn(entries[size_t(next)], true);
  }
  void lateUpdate() override {
    const size_t mid = middle();
    for (size_t i = 0; i < dots.size(); ++i) dots[i]->color = i == mid ? Color{1, 1, 1, 1} : Color{0.9f, 0.9f, 0.9f, 0.45f};
  }
  void remap(const RefMap& m) override {
    m(view);
    for (auto*& e : entries) m(e);
    for (auto*& d : dots) m(d);
  }

 private:
  size_t middle() const {
    if (!view || entries.empty()) return 0;
    const float mid = view->gameObject()->position().x;
    size_t nearest = 0;
    for (size_t i = 1; i < entries.size(); ++i)
      if (std::abs(entries[i]->position().x - mid) < std::abs(entries[nearest]->position().x - mid)) nearest = i;
    return nearest;
  }
};

int completedLevels(int section) {
  int n = 0;
  for (int k = 1; k <= 30; ++k)
    n += Prefs::getInt("level" + std::to_string(section) + "_" + std::to_string(k), 0) != 0;
  return n;
}

std::function<void()> clicked(SectionScript* s, std::function<void()> then) {
  return [s, then = std::move(then)] {
    s->playClickSound();
    then();
  };
}

GameObject* sectionEntry(GameObject* content, SectionScript* script, int section, bool locked) {
  const float x = kCardSpacing * float(section - 1);
  Image* card = image(content, "section" + std::to_string(section), "section-" + std::to_string(section),
                      {x, 0}, kCardSize, true);
  GameObject* entry = card->gameObject();
  const SectionLook& look = kSections[section - 1];
  label(entry, "name", look.plate, {0, kPlateY + 1}, 24, {180, 34});
  label(entry, "section", "Section " + std::to_string(section), {0, -194}, 38, {380, 56}, ui::kCream,
        ui::kOutline);
  label(entry, "line", look.line, {0, -240}, 25, {400, 40}, ui::kCream, Color::rgb(30, 50, 20, 200));
  if (locked) {
    image(entry, "locked", "section-locked", {0, 0}, kCardSize);
    image(entry, "lock", "icon-lock", {0, 22}, {96, 96});
    label(entry, "hint", "Complete level " + std::to_string(Constant::SECTION_2_OPENED_BY), {0, -50}, 26,
          {360, 44}, ui::kCream, ui::kOutline);
  } else {
    image(entry, "badge", "coin-plate", {0, 112}, {190, 52});
    image(entry, "star", "star-full", {-62, 114}, {40, 40});
    label(entry, "progress", std::to_string(completedLevels(section)) + " / 30", {16, 114}, 26, {120, 44});
  }
  auto* b = entry->addComponent<Button>();
  b->addListener(clicked(script, [script, section] {
    switch (section) {
      case 1: script->openSection1(); break;
      case 2: script->openSection2(); break;
      case 3: script->openSection3(); break;
      default: script->openSection4(); break;
    }
  }));
  return entry;
}

}  // namespace

void buildSectionScene(Engine& engine) {
  addTopCamera(engine, 70, 128, 60);
  addMusicPlayer(engine);

  GameObject* scriptObj = engine.createObject("SectionScript");
  auto* script = scriptObj->addComponent<SectionScript>();
  scriptObj->addComponent<AudioSource>()->clip = "click";

  GameObject* canvas = ui::canvas(engine, "Canvas");
  image(canvas, "background", "section-map-bg", {0, 0}, kScreenSize)->fillsScreen = true;
  image(canvas, "ribbon", "ribbon", {0, 400}, {440, 120});
  label(canvas, "title", "Choose a garden", {0, 410}, 38, {400, 60});

  // The list: a strip as wide as the screen whose content slides sideways.
  GameObject* viewObj = ui::group(canvas, "Scroll View", {0, kListY});
  viewObj->addComponent<RectBox>()->size = {kScreenSize.x, 560};
  auto* view = viewObj->addComponent<ScrollView>();
  view->horizontal = true;
  view->vertical = false;
  view->smoothRate = 7;
  view->content = ui::group(viewObj, "Content");
  script->scrollView = view;
  const bool section2Closed = Prefs::getInt(Constant::BUY_SECTION_2, 0) == 0;
  for (int s = 1; s <= 4; ++s) script->sectionList.push_back(sectionEntry(view->content, script, s, s == 2 && section2Closed));

  auto* carousel = viewObj->addComponent<SectionCarousel>();
  carousel->view = view;
  carousel->entries = script->sectionList;
  for (int i = 0; i < 4; ++i)
    carousel->dots.push_back(image(canvas, "dot" + std::to_string(i), "level-btn-open",
                                   {-66.0f + 44.0f * float(i), kListY - 300}, {34, 34}));
  iconButton(canvas, "previous", "btn-round-orange", "icon-back", {-226, kListY}, 70,
             clicked(script, [carousel] { carousel->step(-1); }));
  iconButton(canvas, "next", "btn-round-orange", "icon-next", {226, kListY}, 70,
             clicked(script, [carousel] { carousel->step(1); }));

  iconButton(canvas, "home", "btn-round-blue", "icon-home", {-196, -404}, 88,
             clicked(script, [script] { script->goToHome(); }));
  auto sound = iconButton(canvas, "buttonSound", "buuton-sound-1", "", {196, -404}, 88, nullptr);
  sound.button->addListener([script] { script->changeSoundState(); });
  script->buttonSound = sound.object;

  // Messages such as why section 2 is still closed.
  script->toast = ui::toast(canvas, {0, -300}, 26)->gameObject();
}

}  // namespace rillmark::app
