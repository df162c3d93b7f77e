#include "app/intro_scene.h"

#include <cmath>
#include <string>

#include "app/menu_scene.h"
#include "app/ui_kit.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "screens/intro_control.h"
#include "screens/screen_parts.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark::app {
namespace {

using ui::image;
using ui::label;

const char* const kPages[] = {
    "Long ago, little rills ran through every garden of the valley.",
    "Then the old pipes cracked. One by one the fountains fell silent, and the sprouts went thirsty.",
    "Dust blew over the dry beds... but one gardener still remembered where the water used to run.",
    "Turn the pipes, wake the fountains and bring water to every sprout!",
};

// Where the story's pictures stand on the intro background (canvas units).
constexpr vec2 kFountain{0, 100};  // the water frames line up with the dry basin here
constexpr vec2 kSparkleCentre{0, 70};
const vec3 kCharacterStart{-400, -80, 0};
const vec3 kCharacterMid{-196, -84, 0};
const vec3 kCharacterEnd{-168, -52, 0};

PositionTween* movement(GameObject* o, vec3 from, vec3 to, float duration, TweenStyle style) {
  auto* tw = o->addComponent<PositionTween>();
  tw->from = from;
  tw->to = to;
  tw->duration = duration;
  tw->style = style;
  tw->curve = AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
  tw->setEnabled(false);  // played by the story, not by the scene start
  return tw;
}

SpriteAtlas* atlas(GameObject* o, std::initializer_list<std::pair<const std::string, std::string>> frames) {
  auto* a = o->addComponent<SpriteAtlas>();
  a->sprites = frames;
  return a;
}

}  // namespace

void buildIntroScene(Engine& engine) {
  addTopCamera(engine, 242, 184, 120);
  addMusicPlayer(engine);

  GameObject* controlObj = engine.createObject("IntroControl");
  auto* intro = controlObj->addComponent<IntroControl>();

  GameObject* canvas = ui::canvas(engine, "Canvas");
  image(canvas, "background", "intro-bg", {0, 0}, kScreenSize)->fillsScreen = true;

  // Dust blowing over the dry beds, the whole time.
  Image* small = image(canvas, "khoinho", "smoke-1", {168, -262}, {150, 150});
  atlas(small->gameObject(), {{"khoi1", "smoke-1"}, {"khoi2", "smoke-2"}, {"khoi3", "smoke-3"}});
  intro->khoinho = small->gameObject();
  Image* big = image(canvas, "khoito", "smoke-3", {-150, -330}, {230, 230});
  atlas(big->gameObject(), {{"khoito1", "smoke-3"}, {"khoito2", "smoke-4"}});
  intro->khoito = big->gameObject();

  // The fountain comes back: no picture until the first frame.
  Image* water = image(canvas, "water", "", kFountain, {300, 300});
  atlas(water->gameObject(), {{"n1", "water-1"}, {"n2", "water-1"}, {"n3", "water-2"}, {"n4", "water-2"},
                              {"n5", "water-3"}, {"n6", "water-3"}, {"n7", "water-4"}, {"n8", "water-4"}});
  intro->water = water->gameObject();

  // The sparkle burst: eight frames in a ring, each staying once shown.
  GameObject* effects = ui::group(canvas, "hieuung", kSparkleCentre);
  intro->hieuung = effects;
  for (int k = 0; k < 8; ++k) {
    const float a = glm::radians(90.0f - 45.0f * float(k));
    const float r = k % 2 ? 92.0f : 120.0f;
    Image* e = image(effects, "effect" + std::to_string(k), "effect-" + std::to_string(k % 4 + 1),
                     {r * std::cos(a), r * std::sin(a) * 0.8f}, vec2(k % 2 ? 110.0f : 140.0f));
    e->gameObject()->setActive(false);
    intro->hieuungArray.push_back(e->gameObject());
  }

  // The gardener: walks in, walks to the basin, then floats as the water returns.
  Image* character = image(canvas, "nhanvat", "character", {kCharacterStart.x, kCharacterStart.y}, {180, 260});
  GameObject* nhanvat = character->gameObject();
  intro->nhanvat = nhanvat;
  movement(nhanvat, kCharacterStart, kCharacterMid, 2.4f, TweenStyle::Once)->onFinished = [intro] {
    intro->showLastText();
  };
  movement(nhanvat, kCharacterMid, kCharacterEnd, 1.4f, TweenStyle::Once)->onFinished = [intro] {
    intro->FloatNhanVat();
  };
  movement(nhanvat, kCharacterEnd, kCharacterEnd + vec3(0, 26, 0), 1.1f, TweenStyle::PingPong);

  // The story panel; built hidden so that it pops open when the scene starts.
  GameObject* otext = ui::group(canvas, "otext", {0, 300}, false);
  intro->otext = otext;
  GameObject* body = ui::group(otext, "body");
  image(body, "panel", "story-panel", {0, 0}, {480, 300}, true);
  for (int p = 0; p < 4; ++p) {
    Label* page = label(body, "page" + std::to_string(p), kPages[p], {0, 10}, 29, {390, 190}, ui::kInk,
                        {0, 0, 0, 0});
    page->gameObject()->setActive(p == 0);
    intro->textArray.push_back(page->gameObject());
  }
  ui::gestures(label(body, "hint", "Tap to continue", {0, -104}, 20, {300, 30}, Color::rgb(154, 106, 54), {0, 0, 0, 0}),
               "Tap to continue", "Click to continue");
  // A tap turns the page at once; a pending automatic turn must not follow it.
  body->addComponent<Button>()->addListener([intro] {
    intro->cancelInvoke("NextText");
    intro->NextText();
  });
  otext->addComponent<UIScaleAnimation>()->popupTarget = body;
  otext->setActive(true);

  auto skip = ui::textButton(canvas, "skip", "btn-wide-grey", "Skip", {186, -424}, {150, 64},
                             [intro] { intro->toLevelScene(); });
  skip.caption->fontSize = 26;

  // The end: a cover fades in, and its end goes on to the level select.
  Image* cover = image(canvas, "changeScene", "dim", {0, 0}, kScreenSize, true);
  cover->fillsScreen = true;
  cover->color = Color::rgb(20, 40, 20);
  auto* fade = cover->gameObject()->addComponent<ScreenFade>();
  fade->from = 0;
  fade->to = 1;
  fade->duration = 1;
  fade->onEnd = [intro] { intro->toLevelScene(); };
  cover->gameObject()->setActive(false);
  intro->changeScene = cover->gameObject();
}

}  // namespace rillmark::app
