#include "app/level_scene.h"

#include <array>
#include <string>

#include "app/menu_scene.h"
#include "app/ui_kit.h"
#include "core/game_script.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/stored_int.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "screens/level_script.h"
#include "screens/screen_parts.h"

namespace rillmark::app {
namespace {

using ui::iconButton;
using ui::image;
using ui::label;

const char* const kSectionNames[] = {"Green Meadow", "Whispering Woods", "Desert Oasis", "Mountain Lake"};

// A level button's picture follows its state: locked while it cannot be
// chosen, done once the level is completed in the section in effect.
class LevelButtonLook : public Behaviour<LevelButtonLook> {
 public:
  int level = 0;  // index
  Button* button = nullptr;
  Label* number = nullptr;
  GameObject* lock = nullptr;
  std::array<Image*, 3> stars{};  // the best stars of the level, once it has any

  void start() override { refresh(); }
  void lateUpdate() override {
    if (button && button->interactable != shownOpen_) refresh();
  }
  void refresh() {
    if (!button) return;
    shownOpen_ = button->interactable;
    const bool done = Prefs::getInt("level" + std::to_string(LevelScript::sectionID) + "_" +
                                        std::to_string(level + 1), 0) != 0;
    button->setNormalSprite(!shownOpen_ ? "level-btn-locked" : done ? "level-btn-done" : "level-btn-open");
    if (number) number->gameObject()->setActive(shownOpen_);
    if (lock) lock->setActive(!shownOpen_);
    const int best = storedInt(GameScript::recordKey("stars", LevelScript::sectionID, level), 1, 3).value_or(0);
    for (int i = 0; i < 3; ++i) {
      if (!stars[size_t(i)]) continue;
      stars[size_t(i)]->sprite = i < best ? "star-full" : "star-empty";
      stars[size_t(i)]->gameObject()->setActive(shownOpen_ && best > 0);
    }
  }
  void remap(const RefMap& m) override {
    m(button);
    m(number);
    m(lock);
    for (auto*& st : stars) m(st);
  }

 private:
  bool shownOpen_ = true;
};

void levelButtons(GameObject* canvas, LevelScript* script) {
  GameObject* levels = ui::group(canvas, "_levels", {0, -22});
  script->_levels = levels;
  for (int i = 0; i < 30; ++i) {
    const int c = i % 5, r = i / 5;
    auto b = iconButton(levels, "level" + std::to_string(i + 1), "level-btn-open", "",
                        {-180.0f + 90.0f * float(c), 238.0f - 96.0f * float(r)}, 84,
                        [script, i] { script->select_level(i); });
    // Locked buttons show their own picture rather than a faded one.
    b.button->disabledColor = Color{1, 1, 1, 1};
    auto* look = b.object->addComponent<LevelButtonLook>();
    look->level = i;
    look->button = b.button;
    look->number = label(b.object, "number", std::to_string(i + 1), {0, 4}, 34, {80, 50});
    look->lock = image(b.object, "lock", "icon-lock", {0, 4}, {44, 44})->gameObject();
    look->lock->setActive(false);
    for (int k = 0; k < 3; ++k) {
      look->stars[size_t(k)] = image(b.object, "star" + std::to_string(k), "star-empty",
                                     {-22.0f + 22.0f * float(k), k == 1 ? -38.0f : -34.0f}, {24, 24});
      look->stars[size_t(k)]->gameObject()->setActive(false);
    }
  }
}

Image* cover(GameObject* canvas, const char* name, bool active) {
  Image* img = image(canvas, name, "dim", {0, 0}, kScreenSize, true);
  img->color = Color::rgb(20, 40, 20);
  if (!active) img->gameObject()->setActive(false);
  return img;
}

}  // namespace

void buildLevelScene(Engine& engine) {
  addTopCamera(engine, 70, 128, 60);
  addMusicPlayer(engine);

  GameObject* scriptObj = engine.createObject("LevelScript");
  auto* script = scriptObj->addComponent<LevelScript>();
  scriptObj->addComponent<AudioSource>()->clip = "click";
  for (int k = 1; k <= 5; ++k) script->bgList.push_back("level-bg-" + std::to_string(k));

  GameObject* canvas = ui::canvas(engine, "Canvas");
  script->sectionBg = image(canvas, "sectionBg", "level-bg-1", {0, 0}, kScreenSize);

  image(canvas, "ribbon", "ribbon", {0, 404}, {400, 112});
  Label* title = label(canvas, "title", "", {0, 414}, 30, {340, 56});
  Label* subtitle = label(canvas, "subtitle", "", {0, 340}, 26, {300, 40}, ui::kCream, ui::kOutline);
  iconButton(canvas, "back", "btn-round-blue", "icon-back", {-222, 430}, 72, [script] { script->backToSection(); });
  iconButton(canvas, "home", "btn-round-blue", "icon-home", {222, 430}, 72, [script] { script->goToHome(); });

  image(canvas, "board", "panel-large", {0, -18}, {500, 640}, true);
  levelButtons(canvas, script);

  auto next = ui::textButton(canvas, "nextSection", "btn-wide-orange", "Next section", {0, -410}, {300, 92},
                             [script] { script->nextSection(); });
  next.caption->fontSize = 30;

  // Opening: the cover fades out; its first frame sets the buttons for the
  // section the start-up has just read, its end takes the cover away.
  Image* show = cover(canvas, "showScene", true);
  script->showScene = show->gameObject();
  auto* opening = show->gameObject()->addComponent<ScreenFade>();
  opening->from = 1;
  opening->to = 0;
  opening->duration = 0.45f;
  GameObject* nextObj = next.object;
  opening->onBegin = [script, title, subtitle, nextObj] {
    const int s = LevelScript::sectionID;
    script->initLevelButtons(s);
    title->text = s >= 1 && s <= 4 ? kSectionNames[s - 1] : "Section " + std::to_string(s);
    subtitle->text = "Section " + std::to_string(s);
    // From the last section there is nowhere to go on to.
    nextObj->setActive(s < 4);
  };
  opening->onEnd = [script] { script->disableShowScene(); };

  // Changing section: the cover fades in, then the next section's screen loads.
  Image* change = cover(canvas, "changeScene", false);
  script->changeScene = change->gameObject();
  auto* closing = change->gameObject()->addComponent<ScreenFade>();
  closing->from = 0;
  closing->to = 1;
  closing->duration = 0.4f;
  closing->onEnd = [script] { script->changeSection(); };
}

}  // namespace rillmark::app
