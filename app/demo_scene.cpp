/*
 * Lays out nineteen hex tiles from a fixed table, placing each by adding edge steps from the board
 * centre, then puts a canvas with labels and one button over them. One helper makes the board's
 * sprites and another makes the labels, while the canvas images are set up in place. The only
 * behaviour added here is the button's listener. It keeps pointers to the centre tile, the sound
 * source and the moves label, plus a reference to the engine, so all of these have to outlive the
 * button.
 */
#include "app/demo_scene.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace rillmark::app {
namespace {

// Tile circumradius in world units; the camera shows one unit per logical pixel.
constexpr float kTileRadius = 52;
// Distance between the centres of two cells that share an edge, about 90.07 units; it is also the
// height of a flat-topped tile.
const float kRowStep = std::sqrt(3.0f) * kTileRadius;

// Screen direction of hex edge k, counted clockwise from the top edge.
vec3 edgeDirection(int k) {
  // Edge 0 gives 90 degrees, which is +z and up on screen; edge 1 gives 30 degrees, up and to the
  // right.
  const float a = glm::radians(90.0f - 60.0f * float(k));
  return vec3(std::cos(a), 0, std::sin(a));
}

// One table row. Only the first `count` entries of `steps` are used, so {3, 0} with count 1 is a
// single step down and its 0 is padding. A count of 0 is the centre.
struct Cell {
  int steps[2];  // edge steps from the board centre to the cell
  int count;
  const char* sprite;
  int turns;  // 60-degree turns about local z: counter-clockwise on screen
};

// A spring at the bottom feeds the sprout at the upper right once the centre
// bend is turned one step clockwise; the other cells are scenery.
const Cell kTiles[] = {
    {{0, 0}, 0, "demo-pipe-bend", 0},       {{3, 3}, 2, "demo-source", 0},
    {{3, 0}, 1, "demo-pipe-straight", 0},   {{1, 0}, 1, "demo-pipe-straight", 5},
    {{1, 1}, 2, "demo-sprout", 2},          {{0, 0}, 1, "demo-pipe-bend", 3},
    {{2, 0}, 1, "demo-tile", 0},            {{4, 0}, 1, "demo-pipe-straight", 2},
    {{5, 0}, 1, "demo-pipe-bend", 5},       {{0, 0}, 2, "demo-tile", 2},
    {{0, 1}, 2, "demo-pipe-straight", 1},   {{1, 2}, 2, "demo-pipe-bend", 1},
    {{2, 2}, 2, "demo-tile", 4},            {{2, 3}, 2, "demo-pipe-bend", 4},
    {{3, 4}, 2, "demo-pipe-straight", 0},   {{4, 4}, 2, "demo-tile", 1},
    {{4, 5}, 2, "demo-pipe-bend", 0},       {{5, 5}, 2, "demo-pipe-straight", 2},
    {{5, 0}, 2, "demo-tile", 3},
};

// Makes a sprite that lies flat on the board. A higher `order` is drawn later: ripples use -2, the
// plate -1 and the tiles 0.
GameObject* worldSprite(Engine& engine, GameObject* parent, const std::string& name,
                        const std::string& sprite, vec3 position, vec2 size, float turn, int order) {
  GameObject* o = engine.createObject(name, parent);
  o->setLocalPosition(position);
  // Lying in the board plane, like every board tile; z turns the picture.
  o->setLocalEulerAngles({90, 0, turn});
  auto* img = o->addComponent<Image>();
  img->sprite = sprite;
  img->size = size;
  img->sortingOrder = order;
  return o;
}

Label* label(Engine& engine, GameObject* parent, const std::string& name, const std::string& text,
             vec2 at, float fontSize, Color color, Color outline) {
  GameObject* o = engine.createObject(name, parent);
  o->setLocalPosition({at, 0});
  auto* l = o->addComponent<Label>();
  l->text = text;
  l->fontSize = fontSize;
  l->color = color;
  l->outline = outline;
  // The box height follows the font, so a size of 54 gets about 86 units.
  l->size = {440, fontSize * 1.6f};
  return l;
}

}  // namespace

void buildDemoScene(Engine& engine) {
  GameObject* camObj = engine.createObject("Main Camera");
  camObj->setLocalPosition({0, 1000, 0});
  camObj->setLocalEulerAngles({90, 0, 0});
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 480;
  cam->background = Color::rgb(38, 110, 132);

  GameObject* board = engine.createObject("Board");
  board->setLocalPosition({0, 0, 6});
  worldSprite(engine, board, "Ripple A", "demo-ripple", {-205, -20, 330}, {150, 150}, 0, -2);
  worldSprite(engine, board, "Ripple B", "demo-ripple", {215, -20, -300}, {120, 120}, 40, -2);
  worldSprite(engine, board, "Plate", "demo-board", {0, -10, 0}, {470, 540}, 0, -1);
  GameObject* centre = nullptr;
  for (const Cell& t : kTiles) {
    vec3 p(0);
    // Steps {1, 2} add up to 30 and -30 degrees: the z parts cancel and the cell lands about 156
    // units to the right.
    for (int i = 0; i < t.count; ++i) p += edgeDirection(t.steps[i]) * kRowStep;
    GameObject* tile = worldSprite(engine, board, "Tile", t.sprite, p, {2 * kTileRadius, kRowStep},
                                   60.0f * float(t.turns), 0);
    // The first table row becomes the tile the button turns, so the centre bend has to stay first
    // in kTiles.
    if (!centre) centre = tile;
  }
  centre->name = "Centre Tile";

  GameObject* canvasObj = engine.createObject("Canvas");
  canvasObj->addComponent<Canvas>();

  GameObject* panel = engine.createObject("Title Panel", canvasObj);
  panel->setLocalPosition({0, 372, 0});
  auto* panelImg = panel->addComponent<Image>();
  panelImg->sprite = "demo-panel";
  panelImg->size = {460, 132};
  panelImg->raycastTarget = false;
  const Color deep = Color::rgb(12, 48, 64);
  label(engine, panel, "Title", "Rillmark", {0, 16}, 54, Color::rgb(255, 248, 231), deep);
  label(engine, panel, "Subtitle", "Level 1  ·  First Spring", {0, -34}, 22, Color::rgb(191, 230, 242),
        {0, 0, 0, 0});

  Label* moves = label(engine, canvasObj, "Moves", "Moves  0", {0, -292}, 28, Color::rgb(232, 246, 251),
                       Color::rgb(20, 70, 90));

  GameObject* buttonObj = engine.createObject("Turn Button", canvasObj);
  buttonObj->setLocalPosition({0, -378, 0});
  auto* buttonImg = buttonObj->addComponent<Image>();
  buttonImg->sprite = "demo-button";
  buttonImg->size = {300, 100};
  auto* button = buttonObj->addComponent<Button>();
  auto* sound = buttonObj->addComponent<AudioSource>();
  GameObject* icon = engine.createObject("Icon", buttonObj);
  icon->setLocalPosition({-88, 4, 0});
  auto* iconImg = icon->addComponent<Image>();
  iconImg->sprite = "demo-icon-turn";
  iconImg->size = {46, 46};
  // The icon lies over the button, so it must not take the pointer from it.
  iconImg->raycastTarget = false;
  Label* caption = label(engine, buttonObj, "Label", "Turn", {26, 4}, 36, Color::rgb(255, 255, 255),
                         Color::rgb(150, 72, 8));
  // The 440 units that label() sets would be wider than the 300-unit button.
  caption->size = {180, 60};

  // Shared ownership keeps the counter alive after this function returns, and copies of the
  // listener go on counting in the same int.
  auto count = std::make_shared<int>(0);
  button->addListener([&engine, centre, sound, moves, count] {
    // A turn already under way finishes first, so the tile stays on its 60-degree steps.
    if (engine.tweens().isTweening(centre, TweenProperty::Rotation)) return;
    // Minus 60 degrees about local z is one clockwise step on screen. Presses ignored above make
    // no sound and are not counted.
    engine.tweens().turnLocalAxis(centre, {0, 0, 1}, -60, 1.0f, ease::spring);
    sound->playOneShot("demo-click");
    moves->text = "Moves  " + std::to_string(++*count);
  });
}

}  // namespace rillmark::app
