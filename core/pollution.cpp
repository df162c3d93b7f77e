// Pollution on screen: pump and purifier pictures, the reset of carried colours
// and the dirt colours. What colour water carries is the board model's flowWater.
#include "core/game_script.h"
#include "core/soil.h"
#include "platform/render.h"

namespace rillmark {
namespace {

const char* dirtSprite(int id) {
  switch (id) {
    case 1: return "dirty-black";
    case 2: return "dirty-red";
    case 3: return "dirty-yellow";
    case 4: return "dirty-green";
    default: return nullptr;
  }
}

}  // namespace

const char* GameScript::pumpSprite(int id) {
  switch (id) {
    case 1: return "dirty-pump-black";
    case 2: return "dirty-pump-red";
    case 3: return "dirty-pump-yellow";
    case 4: case 5: return "dirty-pump-green";
    default: return nullptr;
  }
}

const char* GameScript::purifierSprite(int id) {
  static const char* const sprites[] = {"purifier-black", "purifier-red", "purifier-yellow", "purifier-green",
                                        "purifier-water"};
  return id >= 1 && id <= 5 ? sprites[id - 1] : nullptr;
}

void GameScript::setPolutionColor(GameObject* soilObj, int lv, int i) {
  Soil* s = soilObj->getComponent<Soil>();
  const char* sprite = pumpSprite(getPolutionID(lv, i));
  if (!s || !s->polution || !sprite) return;
  if (auto* img = s->polution->getComponent<Image>()) img->sprite = sprite;
}

void GameScript::resetDirty(int i) {
  Soil* s = soilAt(i);
  if (!s || s->polutionID < 1) return;
  if (!s->hasPolution) {
    s->setPolutionID(0);
  } else {
    s->setDirtyArms(0);
  }
}

void GameScript::setDirtyColor(GameObject* soilObj) {
  Soil* s = soilObj ? soilObj->getComponent<Soil>() : nullptr;
  if (!s || !s->dirty || s->polutionID < 1 || s->polutionID > 4) return;
  const char* sprite = dirtSprite(s->polutionID);
  for (size_t m = 0; m < s->dirty->childCount(); ++m) {
    GameObject* markObj = s->dirty->child(m);
    for (size_t k = 0; k < markObj->childCount(); ++k)
      if (auto* img = markObj->child(k)->getComponent<Image>()) img->sprite = sprite;
  }
}

}  // namespace rillmark
