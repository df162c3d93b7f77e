#include "core/game_script.h"

#include "core/level_check.h"
#include "core/map_handler.h"
#include "core/soil.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace rillmark {

GameScript* GameScript::instance = nullptr;
int GameScript::selectedLevel = 0;
bool GameScript::isGameOver = false;
bool GameScript::isComplete = false;
bool GameScript::hasRotateCount = false;
bool GameScript::hasTimeRequire = false;
int GameScript::rotateCount = 0;
int GameScript::timeRequire = 0;

void GameScript::resetLevelState() {
  isGameOver = false;
  isComplete = false;
  hasRotateCount = false;
  hasTimeRequire = false;
  rotateCount = 0;
  timeRequire = 0;
}

bool GameScript::countTurn() {
  if (isGameOver) return false;
  if (hasRotateCount) {
    if (rotateCount <= 0) return false;
    --rotateCount;
  } else if (rotateCount > 0) {
    --rotateCount;  // a limit left from before still runs down
  }
  return true;
}

// ---- Level table accessors: a member that cannot be read gives 0 (an empty cell).

int GameScript::getSoilID(int lv, int i) const { return level::cellInt(lv, i, "soilID").value_or(0); }
int GameScript::getSoilRotation(int lv, int i) const { return level::cellInt(lv, i, "rotation").value_or(0); }
int GameScript::getPurifierID(int lv, int pos) const { return level::cellInt(lv, pos, "purifierID").value_or(0); }
int GameScript::getPolutionID(int lv, int pos) const { return level::cellInt(lv, pos, "polutionID").value_or(0); }
bool GameScript::isEndSoil(int lv, int i) const { return level::cellBool(lv, i, "isEnd"); }
bool GameScript::soilHasWater(int lv, int i) const { return level::cellBool(lv, i, "hasWater"); }
bool GameScript::soilHasPurifier(int lv, int i) const { return level::cellBool(lv, i, "hasPurifier"); }
bool GameScript::soilHasPolution(int lv, int i) const { return level::cellBool(lv, i, "hasPolution"); }
int GameScript::getTurn(int lv) const { return level::docInt(lv, "turn"); }
int GameScript::getTime(int lv) const { return level::docInt(lv, "time"); }

// ---- Board

GameObject* GameScript::getSoilTemplateById(int id) const {
  return id >= 0 && size_t(id) < soilTemplates.size() ? soilTemplates[size_t(id)] : nullptr;
}

void GameScript::setSoilRotation(int rotation, GameObject* soilObj) {
  soilObj->setLocalEulerAngles({90, 0, -60.0f * float(rotation)});
}

Soil* GameScript::soilAt(int i) const {
  if (i < 0 || size_t(i) >= soilList.size() || !soilList[size_t(i)]) return nullptr;
  return soilList[size_t(i)]->getComponent<Soil>();
}

void GameScript::initLevel(int lv) {
  isFinish = false;
  resetLevelState();
  soilList.clear();
  turnHistory.clear();
  tapsMade = 0;
  startTime_ = engine().time();
  const json::Value* doc = level::document(lv);
  const int templates = int(soilTemplates.size());
  if (!doc) {
    log::write("level " + std::to_string(lv + 1) + ": no document, the board stays empty");
  } else if (!reportedProblems_) {
    reportedProblems_ = true;
    for (const auto& p : checkLevel(*doc, templates))
      log::write("level " + std::to_string(lv + 1) + ": " + describe(p));
  }
  GameObject* self = gameObject();
  size_t ends = 0;
  for (int i = 0; i < kCellCount; ++i) {
    if (isPlaceholder(i)) {
      GameObject* ph = engine().instantiate(*soilTemplates.at(0), self);
      ph->setActive(false);
      soilList.push_back(ph);
      continue;
    }
    // A cell that cannot be built as written becomes an empty cell.
    const bool usable = doc && cellUsable(*doc, i, templates);
    const int id = usable ? getSoilID(lv, i) : 0;
    GameObject* obj = engine().instantiate(*soilTemplates.at(size_t(id)), self);
    obj->layer = self->layer;
    soils_.push_back(obj);
    obj->setParent(parentObject, true);
    obj->setLocalPosition(cellPosition(i));
    Soil* soil = obj->getComponent<Soil>();
    soil->onTurnFinished = [this, i](Soil& s) {
      turnCounted(i, s.turnAngle(), s.undoing());
      what_if();
      afterCountedTurn();
    };
    if (id == 1) {
      const bool end = isEndSoil(lv, i);
      soil->setIsEnd(end);
      if (end) {
        if (soil->fountain_end) soil->fountain_end->setActive(true);
        if (ends < endobj.size()) {
          endobj[ends] = obj;
        } else if (ends == endobj.size()) {
          log::write("level " + std::to_string(lv + 1) + ": more than 10 end tiles; cell " +
                     std::to_string(i) + " and later ones are not tracked");
        }
        ++ends;
      }
    }
    if (id >= 1) {
      soil->polutionID = getPolutionID(lv, i);
      soil->purifierID = getPurifierID(lv, i);
      if (const char* sprite = purifierSprite(soil->purifierID); sprite && soil->purifier)
        if (auto* img = soil->purifier->getComponent<Image>()) img->sprite = sprite;
      setPolutionColor(obj, lv, i);
    }
    if (usable) {
      soil->setHasPurifier(soilHasPurifier(lv, i));
      soil->setHasPolution(soilHasPolution(lv, i));
      const int rotation = getSoilRotation(lv, i);
      if (rotation >= 0) setSoilRotation(rotation, obj);
      soil->setHasWater(soilHasWater(lv, i));
    }
    if (id == 0) obj->setActive(false);
    soilList.push_back(obj);
  }
  invoke("checkconnection", 0.15f, [this] { checkconnection(); });
}

// ---- Water

void GameScript::checkWater(int i) {
  Soil* s = soilAt(i);
  if (!s || !s->hasWater || !s->gameObject()->activeSelf()) return;
  for (int e = 0; e < 6; ++e) {
    const int n = neighbour(i, e);
    Soil* nb = soilAt(n);
    if (!nb || !nb->collisionCheck || !nb->gameObject()->activeSelf() || nb->hasWater) continue;
    const auto& source = openingBounds(i);
    const auto& recv = openingBounds(n);
    for (size_t a = 0; a < source.size(); ++a) {
      for (size_t b = 0; b < recv.size(); ++b) {
        if (!source[a].intersects(recv[b])) continue;
        transferPollution(*s, int(a) + 1, *nb, int(b) + 1);
        nb->setHasWater(true);
        if (nb->soilID == kDoorKind) stopFan = false;
      }
    }
  }
}

void GameScript::checkWaterInDoor(int i) {
  Soil* s = soilAt(i);
  if (!s || s->soilID != kDoorKind || !s->hasWater) return;
  for (int k = 0; k < int(soilList.size()); ++k) {
    Soil* d = soilAt(k);
    if (!d || d->soilID != kDoorKind) continue;
    d->setHasWater(true);
    if (s->polutionID != 0) d->setPolutionID(s->polutionID);
  }
}

void GameScript::sweep() {
  const int n = int(soilList.size());
  for (int k = 0; k < n; ++k) {
    checkWater(k);
    checkWaterInDoor(k);
  }
  for (int k = n - 1; k >= 1; --k) {
    checkWater(k);
    checkWaterInDoor(k);
  }
}

const std::vector<Bounds>& GameScript::openingBounds(int i) {
  // Tiles do not move during one evaluation, so their boxes are measured once in it.
  if (boundsCache_.size() != soilList.size()) boundsCache_.assign(soilList.size(), {});
  auto& entry = boundsCache_[size_t(i)];
  if (!entry.valid || !evaluating_) {
    entry.bounds.clear();
    if (Soil* s = soilAt(i))
      for (BoxCollider* box : s->collider_length) entry.bounds.push_back(box->worldBounds());
    entry.valid = true;
  }
  return entry.bounds;
}

void GameScript::beginEvaluation() {
  evaluating_ = true;
  for (auto& e : boundsCache_) e.valid = false;
}

void GameScript::checkconnection() {
  beginEvaluation();
  const int n = int(soilList.size());
  for (int s = 0; s < n; ++s) sweep();
  evaluating_ = false;
}

void GameScript::resetWater(int i) {
  Soil* s = soilAt(i);
  if (!s) return;
  if (s->soilID > kFountainKind || (s->soilID == kFountainKind && s->isEnd)) s->setHasWater(false);
}

void GameScript::what_if() {
  stopFan = true;
  // A completed board stays as it was completed: a turn that lands after it
  // (started before the finish) changes nothing.
  if (isFinish || isComplete) {
    if (!isComplete) completeGame();
    return;
  }
  const int n = int(soilList.size());
  for (int i = 0; i < n; ++i) {
    resetWater(i);
    resetDirty(i);
  }
  beginEvaluation();
  for (int s = 0; s < 6; ++s) sweep();
  evaluating_ = false;
  for (int i = 0; i < n; ++i) {
    setDirtyColor(soilList[size_t(i)]);
    if (stopFan)
      if (Soil* s = soilAt(i)) s->stopRotateFan();
  }
  if (countFreshSprout() == sproutCount) isFinish = true;
}

int GameScript::countSprout() const {
  int n = 0;
  for (size_t i = 0; i < soilList.size(); ++i)
    if (Soil* s = soilAt(int(i)); s && s->isEnd) ++n;
  return n;
}

int GameScript::countFreshSprout() const {
  int n = 0;
  for (size_t i = 0; i < soilList.size(); ++i)
    if (Soil* s = soilAt(int(i)); s && s->isEnd && s->hasWater) ++n;
  return n;
}

}  // namespace rillmark
