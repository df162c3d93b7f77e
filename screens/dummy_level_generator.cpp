#include "screens/dummy_level_generator.h"

#include <algorithm>
#include <string>

#include "rules/board_model.h"
#include "core/game_script.h"
#include "core/level_selection.h"
#include "core/map_handler.h"
#include "core/soil.h"
#include "rules/tile_templates.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/render.h"

namespace rillmark {

void DummyLevelGenerator::remap(const RefMap& m) {
  for (auto*& t : soilTemplates) m(t);
  m(parentObject);
}

void DummyLevelGenerator::start() {
  invoke("level_Delay", 0.1f, [this] { level_Delay(); });
}

void DummyLevelGenerator::level_Delay() { initLevel(LevelSelection::storedLevel()); }

int DummyLevelGenerator::getSoilID(int lv, int i) const { return level::cellInt(lv, i, "soilID").value_or(0); }
bool DummyLevelGenerator::isEndSoil(int lv, int i) const { return level::cellBool(lv, i, "isEnd"); }
int DummyLevelGenerator::getSoilRotation(int lv, int i) const {
  return level::cellInt(lv, i, "rotation").value_or(0);
}
bool DummyLevelGenerator::soilHasWater(int lv, int i) const { return level::cellBool(lv, i, "hasWater"); }
int DummyLevelGenerator::getTurn(int lv) const { return level::docInt(lv, "turn"); }

GameObject* DummyLevelGenerator::getSoilTemplateById(int id) const {
  return id >= 0 && size_t(id) < soilTemplates.size() ? soilTemplates[size_t(id)] : nullptr;
}

void DummyLevelGenerator::setSoilRotation(int rotation, GameObject* soilObj) {
  soilObj->setLocalEulerAngles({90, 0, -60.0f * float(rotation)});
}

namespace {

void setSprite(GameObject* picture, const char* sprite) {
  if (!picture || !sprite) return;
  if (auto* img = picture->getComponent<Image>()) img->sprite = sprite;
}

}  // namespace

DummyLevelGenerator::Fit DummyLevelGenerator::fitFor(vec2 lo, vec2 hi) const {
  // Tiles are their sprite's size whichever way they are turned (a hexagon turned by 60 degrees covers itself).
  const vec2 span = hi - lo + vec2(kTileWidth, kTileHeight);
  const float scale = std::min({frameSize.x / span.x, frameSize.y / span.y, maxScale});
  return {scale, frameCentre - (lo + hi) * 0.5f * scale};
}

void DummyLevelGenerator::initLevel(int lv) {
  if (soilTemplates.empty() || !parentObject) return;
  const json::Value* doc = level::document(lv);
  if (!doc) log::write("preview of level " + std::to_string(lv + 1) + ": no document");
  // Built as the play board builds it: a cell it would leave empty is empty here too.
  const auto cells = documentCells(doc, int(soilTemplates.size()));
  GameObject* self = gameObject();
  vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (int i = 0; i < kCellCount; ++i) {
    if (isPlaceholder(i)) {
      engine().instantiate(*soilTemplates[0], self)->setActive(false);
      continue;
    }
    const DocumentCell& c = cells[size_t(i)];
    if (doc && !c.usable)
      log::write("preview of level " + std::to_string(lv + 1) + ": cell " + std::to_string(i) +
                 " cannot be built as written; shown empty");
    const int id = c.tmpl;
    GameObject* obj = engine().instantiate(*soilTemplates[size_t(id)], self);
    obj->setParent(parentObject, true);
    obj->setLocalPosition(cellPosition(i));
    // A still picture: its tiles must not turn when tapped.
    for (auto* box : obj->getComponentsInChildren<BoxCollider>(true)) box->setEnabled(false);
    for (auto* hex : obj->getComponentsInChildren<HexCollider>(true)) hex->setEnabled(false);
    Soil* soil = obj->getComponent<Soil>();
    if (id == 1 && soil) {
      soil->setIsEnd(c.end);
      if (soil->isEnd && soil->fountain_end) soil->fountain_end->setActive(true);
    }
    if (c.rotation >= 0) setSoilRotation(c.rotation, obj);
    if (soil) soil->setHasWater(c.wet);
    // Pumps and purifiers in their colours, as the play board shows them.
    if (soil && id >= 1) {
      setSprite(soil->purifier, GameScript::purifierSprite(c.purifierID));
      setSprite(soil->polution, GameScript::pumpSprite(c.polutionID));
      soil->setHasPurifier(c.purifier);
      soil->setHasPolution(c.pump);
    }
    if (id == 0) {
      obj->setActive(false);
      continue;
    }
    const vec2 at{obj->localPosition().x, obj->localPosition().z};
    lo = glm::min(lo, at);
    hi = glm::max(hi, at);
  }
  if (frameSize.x <= 0 || frameSize.y <= 0 || lo.x > hi.x) return;
  const Fit fit = fitFor(lo, hi);
  parentObject->setLocalScale(vec3(fit.scale));
  const vec3 was = parentObject->localPosition();
  parentObject->setLocalPosition({fit.at.x, was.y, fit.at.y});
}

}  // namespace rillmark
