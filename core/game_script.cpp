#include "core/game_script.h"

#include <cmath>

#include "rules/board_model.h"
#include "rules/level_check.h"
#include "core/map_handler.h"
#include "core/play_resume.h"
#include "core/soil.h"
#include "rules/tile_templates.h"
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
  tapLog.clear();
  tapLogWhole = true;
  quickTurnsUsed = false;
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
  const auto cells = documentCells(doc, templates);
  size_t ends = 0;
  for (int i = 0; i < kCellCount; ++i) {
    if (isPlaceholder(i)) {
      GameObject* ph = engine().instantiate(*soilTemplates.at(0), self);
      ph->setActive(false);
      soilList.push_back(ph);
      continue;
    }
    const DocumentCell& c = cells[size_t(i)];
    const int id = c.tmpl;
    GameObject* obj = engine().instantiate(*soilTemplates.at(size_t(id)), self);
    obj->layer = self->layer;
    soils_.push_back(obj);
    obj->setParent(parentObject, true);
    obj->setLocalPosition(cellPosition(i));
    Soil* soil = obj->getComponent<Soil>();
    soil->onTurnFinished = [this, i](Soil& s) {
      turnCounted(i, s.turnAngle(), s.undoing());
      logTap(i, s);
      what_if();
      afterCountedTurn();
      resume::save(*this);
    };
    if (id == 1) {
      soil->setIsEnd(c.end);
      if (c.end) {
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
      soil->polutionID = c.polutionID;
      soil->purifierID = c.purifierID;
      if (const char* sprite = purifierSprite(soil->purifierID); sprite && soil->purifier)
        if (auto* img = soil->purifier->getComponent<Image>()) img->sprite = sprite;
      setPolutionColor(obj, lv, i);
    }
    if (c.usable) {
      soil->setHasPurifier(c.purifier);
      soil->setHasPolution(c.pump);
      if (c.rotation >= 0) setSoilRotation(c.rotation, obj);
      soil->setHasWater(c.wet);
    }
    if (id == 0) obj->setActive(false);
    soilList.push_back(obj);
  }
  invoke("checkconnection", 0.15f, [this] { checkconnection(); });
}

// ---- Water

namespace {

// A box sits on an edge when it points that way to within about a degree.
constexpr float kOnEdge = 0.9998f;

// Opening numbers on the hex edges where the tile's boxes sit now; false while
// the tile is between two orientations (or two boxes share an edge).
bool openingsNow(const Soil& s, std::array<int8_t, 6>& on) {
  static const std::array<vec2, 6> edges = [] {
    std::array<vec2, 6> out{};
    for (int e = 0; e < 6; ++e) out[size_t(e)] = edgeDirection(e);
    return out;
  }();
  on = {};
  // The boxes turn with the tile: where they point follows from its rotation
  // alone, without the whole transform of each box.
  const quat turn = s.gameObject()->rotation() * s.collisionCheck->localRotation();
  int k = 0;
  for (const BoxCollider* box : s.collider_length) {
    ++k;
    const vec3 d = turn * box->center;
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    if (length <= 0) return false;
    int best = 0;
    float bestDot = -2;
    for (int e = 0; e < 6; ++e) {
      const float dot = (d.x * edges[size_t(e)].x + d.z * edges[size_t(e)].y) / length;
      if (dot > bestDot) bestDot = dot, best = e;
    }
    if (bestDot < kOnEdge || on[size_t(best)]) return false;
    on[size_t(best)] = int8_t(k);
  }
  return true;
}

}  // namespace

void GameScript::readBoard(std::array<FlowTile, kCellCount>& tiles, FlowState& state) const {
  state = {};
  for (int i = 0; i < kCellCount; ++i) {
    const Soil* s = soilAt(i);
    if (!s) continue;
    FlowTile& t = tiles[size_t(i)];
    t = {};
    t.kind = s->soilID;
    t.shown = s->gameObject()->activeSelf();
    t.pump = s->hasPolution;
    t.purifier = s->hasPurifier;
    t.purifierID = s->purifierID;
    t.marks = s->allArms();
    // A tile without an opening check neither gives nor takes through pipes.
    if (s->collisionCheck) t.turning = !openingsNow(*s, t.opening);
    if (s->hasWater) state.wet |= 1ull << i;
    state.colour[size_t(i)] = s->polutionID;
    state.dirty[size_t(i)] = s->dirtyArms;
  }
}

void GameScript::showFlow(const FlowState& state) {
  for (int i = 0; i < kCellCount; ++i) {
    Soil* s = soilAt(i);
    if (!s) continue;
    // In the order a tile taking water sees them: colour, marks, then the water.
    if (const int c = state.colour[size_t(i)]; c != s->polutionID) s->setPolutionID(c);
    if (const uint8_t d = state.dirty[size_t(i)]; d != s->dirtyArms) s->setDirtyArms(d);
    if ((state.wet >> i & 1) && !s->hasWater) s->setHasWater(true);
  }
}

void GameScript::evaluate(int sweeps) {
  std::array<FlowTile, kCellCount> tiles{};
  FlowState state;
  readBoard(tiles, state);
  // A tile caught in mid-turn meets what its boxes meet at the angle it has now.
  const MidTurn boxes = [this](int from, int to, std::vector<std::pair<int, int>>& pairs) {
    const Soil* a = soilAt(from);
    const Soil* b = soilAt(to);
    if (!a || !b || !b->collisionCheck) return;
    for (size_t x = 0; x < a->collider_length.size(); ++x)
      for (size_t y = 0; y < b->collider_length.size(); ++y)
        if (a->collider_length[x]->worldBounds().intersects(b->collider_length[y]->worldBounds()))
          pairs.emplace_back(int(x) + 1, int(y) + 1);
  };
  flowWater(tiles, state, sweeps, boxes);
  if (state.doorReached) stopFan = false;
  showFlow(state);
}

void GameScript::checkconnection() {
  // As built: every tile the document marks wet gives water, nothing is reset.
  evaluate(kCellCount);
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
  evaluate(6);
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
