#include "core/tile_objects.h"

#include "core/soil.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "widgets/fill_water.h"

namespace rillmark {
namespace {

// Drawing layers across the whole board: neighbouring tiles overlap a little, so
// every tile's ground goes down before any pipe, and so on up.
enum Layer { Ground = 1, Arms, WetArms, Dirt, Props, Hub, Extra, Pool, Device, Sprout, Effects, Rays };

GameObject* picture(GameObject* parent, const std::string& name, const std::string& sprite, vec2 size,
                    Layer layer, bool active = true) {
  GameObject* o = parent->createChild(name);
  auto* img = o->addComponent<Image>();
  img->sprite = sprite;
  img->size = size;
  img->sortingOrder = layer;
  img->raycastTarget = false;
  if (!active) o->setActive(false);
  return o;
}

GameObject* holderObject(GameObject* parent, const std::string& name, bool active = true) {
  GameObject* o = parent->createChild(name);
  if (!active) o->setActive(false);
  return o;
}

// An arm picture pointing at hex edge k.
GameObject* arm(GameObject* parent, const std::string& name, const std::string& sprite, int edge, Layer layer) {
  GameObject* o = picture(parent, name, sprite, {kTileWidth, kTileHeight}, layer);
  o->setLocalEulerAngles({0, 0, -60.0f * float(edge)});
  return o;
}

RotationTween* spinner(GameObject* o) {
  auto* tw = o->addComponent<RotationTween>();
  tw->style = TweenStyle::Loop;
  tw->to = {0, 0, -360};
  tw->setEnabled(false);
  return tw;
}

const vec2 kFrame{kTileWidth, kTileHeight};

GameObject* buildTile(GameObject* holder, const TileTemplateInfo& t) {
  GameObject* root = holder->createChild("soil-" + t.name);
  root->setLocalEulerAngles({90, 0, 0});  // lying in the board plane
  auto* soil = root->addComponent<Soil>();
  soil->soilID = t.kind;
  if (t.number == 0) return root;  // the empty cell: no pictures, no openings

  // The tap: the hexagon the ground picture shows, still while the tile turns.
  auto* tap = root->addComponent<HexCollider>();
  tap->radius = kTapRadius;
  tap->apothem = kTapApothem;
  tap->upright = true;
  picture(root, "base", t.base, kFrame, Ground);

  soil->noWaterImg = holderObject(root, "pipes_dry");
  for (size_t k = 0; k < t.openings.size(); ++k)
    arm(soil->noWaterImg, "arm" + std::to_string(k + 1), "pipe-arm-dry", t.openings[k], Arms);
  picture(soil->noWaterImg, "hub", "pipe-hub-dry", {44, 44}, Hub);
  picture(soil->noWaterImg, "extra", "pipe-extra-dry", {64, 64}, Extra, false);

  // Water grows out of the centre along the arms.
  soil->inner_surface_water = holderObject(root, "water", false);
  for (size_t k = 0; k < t.openings.size(); ++k)
    arm(soil->inner_surface_water, "arm" + std::to_string(k + 1), "pipe-arm-wet", t.openings[k], WetArms);
  picture(soil->inner_surface_water, "hub", "pipe-hub-wet", {44, 44}, Hub);
  picture(soil->inner_surface_water, "pool", "water-pool", {40, 40}, Pool);
  auto* fill = soil->inner_surface_water->addComponent<FillWater>();
  fill->Resetscale = {0.02f, 0.02f, 1};
  fill->endscale = {1, 1, 1};
  soil->inner_surface_water->setLocalScale(fill->Resetscale);

  // One dirt mark per opening, named by opening number.
  soil->dirty = holderObject(root, "dirty");
  for (size_t k = 0; k < t.openings.size(); ++k) {
    GameObject* mark = holderObject(soil->dirty, "dirty" + std::to_string(k + 1), false);
    arm(mark, "stain", "dirty-black", t.openings[k], Dirt);
  }

  soil->hasWaterImg = holderObject(root, "pipes_wet");
  picture(soil->hasWaterImg, "extra", "pipe-extra-wet", {64, 64}, Extra, false);

  if (!t.door && !t.fountain) {
    soil->polution = picture(root, "pump", "dirty-pump-green", {58, 58}, Device, false);
    spinner(soil->polution);
    soil->purifier = picture(root, "purifier", "purifier-water", {58, 58}, Device, false);
    spinner(soil->purifier);
  }
  if (t.door) {
    picture(root, "door", "door", {90, 90}, Device);
    soil->fan = picture(root, "fan", "fan", {70, 70}, Device);
    spinner(soil->fan);
  }
  if (t.fountain) {
    soil->sproutImg = holderObject(root, "sprout", false);
    picture(soil->sproutImg, "dry", "sprout-dry", {60, 60}, Sprout);
    picture(soil->sproutImg, "fresh", "sprout-fresh", {60, 60}, Sprout, false);
    soil->fountain_start = picture(root, "spout", "fountain-spout", {70, 70}, Device, false);
    soil->props = picture(root, "props", "fountain-props", kFrame, Props, false);
    soil->fountain_end = holderObject(root, "fountain_end", false);
    GameObject* first = holderObject(soil->fountain_end, "effects");
    picture(first, "splash", "fountain-end-1", {80, 80}, Effects, false);
    picture(soil->fountain_end, "glow", "fountain-end-2", {80, 80}, Effects, false);
  }
  soil->hexa_props = picture(root, "hexa_props", "hexa-props", kFrame, Props, false);
  soil->G_rays = picture(root, "rays", "highlight-rays", kFrame, Rays, false);
  soil->pinImg = picture(root, "pin", "tile-pin", {44, 44}, Rays, false);

  soil->collisionCheck = holderObject(root, "openings");
  for (int edge : t.openings) {
    auto* box = soil->collisionCheck->addComponent<BoxCollider>();
    const vec2 d = edgeDirection(edge) * kOpeningDistance;
    box->center = {d.x, d.y, 0};
    box->size = vec3(kOpeningBox);
    box->pointerTarget = false;  // water only: a tap near an edge is the tile's own
  }
  soil->collider_length = soil->openings();
  return root;
}

}  // namespace

std::vector<GameObject*> buildTileTemplates(GameObject* holder) {
  holder->setActive(false);
  std::vector<GameObject*> out;
  for (const auto& t : tileTemplateInfos()) out.push_back(buildTile(holder, t));
  return out;
}

}  // namespace rillmark
