#pragma once
// Small builders for the screens' user interface: canvases, pictures, labels,
// buttons and dialog panels, in the game's look.
#include <functional>
#include <string>

#include "core/tile_objects.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark::app::ui {

// Colours of the game's text.
inline const Color kCream = Color::rgb(255, 248, 230);
inline const Color kInk = Color::rgb(74, 52, 32);
inline const Color kOutline = Color::rgb(60, 38, 20, 230);

GameObject* canvas(Engine& engine, const std::string& name, int sortOrder = 0);
GameObject* group(GameObject* parent, const std::string& name, vec2 at = {0, 0}, bool active = true);
Image* image(GameObject* parent, const std::string& name, const std::string& sprite, vec2 at, vec2 size,
             bool blocksPointer = false);
Label* label(GameObject* parent, const std::string& name, const std::string& text, vec2 at, float fontSize,
             vec2 size, Color color = kCream, Color outline = kOutline);
// A full-screen dimmer that also keeps clicks off what lies below it.
Image* dimmer(GameObject* parent, float alpha = 0.55f);

struct ButtonParts {
  GameObject* object;
  Button* button;
  Image* plate;
  Label* caption;  // null for icon buttons
};
// A round plate with an icon.
ButtonParts iconButton(GameObject* parent, const std::string& name, const std::string& plate,
                       const std::string& icon, vec2 at, float size, std::function<void()> onClick);
// A wide plate with a caption.
ButtonParts textButton(GameObject* parent, const std::string& name, const std::string& plate,
                       const std::string& text, vec2 at, vec2 size, std::function<void()> onClick);

// A picture lying in the world's x-z plane, under everything clickable.
GameObject* worldPicture(Engine& engine, const char* name, const char* sprite, vec3 at, vec2 size, int order = -10);

// The tile templates, a board at `at` scaled by `scale`, and the component
// that builds the level's tiles onto it. Tiles are made under the builder and
// moved to the board keeping their world size, so the builder carries the
// board's scale too.
template <class Builder>
Builder* boardSetup(Engine& engine, const std::string& boardName, const std::string& builderName, vec3 at,
                    float scale) {
  auto templates = buildTileTemplates(engine.createObject("SoilTemplates"));
  GameObject* board = engine.createObject(boardName);
  board->setLocalPosition(at);
  board->setLocalScale(vec3(scale));
  GameObject* holder = engine.createObject(builderName);
  holder->setLocalScale(vec3(scale));
  auto* builder = holder->addComponent<Builder>();
  builder->soilTemplates = std::move(templates);
  builder->parentObject = board;
  return builder;
}

// A toast: a one-line message in a popup that closes itself.
ToastMessage* toast(GameObject* canvas, vec2 at, float fontSize);

// Runs a callback each time its object becomes enabled (panel events).
class EnableHook : public Behaviour<EnableHook> {
 public:
  std::function<void()> onEnabled;
  void onEnable() override {
    if (onEnabled) onEnabled();
  }
};

}  // namespace rillmark::app::ui
