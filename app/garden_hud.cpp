// The garden's canvas: back to the menu, reset the view, and what the player
// has done so far.
#include "app/garden_build.h"
#include "app/garden_parts.h"
#include "app/ui_kit.h"
#include "platform/scenes.h"
#include "presentation/orbit_camera.h"

namespace rillmark::app::garden {

void buildHud(Engine& engine, Built& built) {
  GameObject* canvas = ui::canvas(engine, "GardenCanvas", 0);
  ui::iconButton(canvas, "back", "btn-round-orange", "icon-back", {-206, 410}, 92,
                 [&engine] { engine.scenes().load("MenuScene"); });
  OrbitCamera* orbit = built.orbit;
  TileFocus* focus = built.focus;
  ui::iconButton(canvas, "resetView", "btn-round-blue", "icon-replay", {206, 410}, 92, [orbit, focus] {
    orbit->ResetValues();
    focus->recentre();
  });
  ui::label(canvas, "title", "Garden", {0, 420}, 48, {300, 70});
  Label* turns = ui::label(canvas, "turns", "Turns 0", {0, 372}, 26, {260, 40});

  // What the fountain has left to pour: its own stock, on a plate of its own
  // with the fountain's picture, so it is not taken for the player's coins.
  GameObject* supply = ui::group(canvas, "fountainSupply", {-128, -414});
  ui::image(supply, "plate", "ui-moves", {0, 0}, {220, 70}, true);
  ui::image(supply, "fountain", "fountain-spout", {-78, 0}, {56, 56});
  Label* stock = ui::label(supply, "supply", "120", {20, 2}, 30, {140, 50});
  ui::label(supply, "caption", "Fountain supply", {0, 44}, 20, {220, 26});

  GameObject* gauge = ui::group(canvas, "lake", {128, -414});
  ui::image(gauge, "plate", "coin-plate", {0, 0}, {220, 70}, true);
  ui::image(gauge, "drop", "pipe-hub-wet", {-78, 0}, {50, 50});
  Label* fill = ui::label(gauge, "fill", "Lake 0%", {22, 2}, 28, {150, 50});

  // A soft band under the hints keeps them readable over any part of the island.
  ui::image(canvas, "hintBand", "dim", {0, -318}, {540, 78})->color = Color{1, 1, 1, 0.28f};
  ui::label(canvas, "hint", "Hold the fountain to fill the lake", {0, -334}, 24, {500, 36});
  ui::gestures(ui::label(canvas, "hint2", "Drag to orbit, right-drag to pan, scroll to zoom", {0, -302}, 20, {500, 32}),
               "Drag to orbit, pinch to zoom, two fingers to pan", "Drag to orbit, right-drag to pan, scroll to zoom");

  auto* hud = canvas->addComponent<GardenHud>();
  hud->filler = built.filler;
  hud->lake = built.lake;
  hud->supply = stock;
  hud->fill = fill;
  hud->turns = turns;
  hud->tag = built.fountainTag;
}

}  // namespace rillmark::app::garden
