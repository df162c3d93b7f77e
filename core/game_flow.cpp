// The play controller's start, completion watch and completion.
#include "core/game_script.h"
#include "core/soil.h"

namespace rillmark {

void GameScript::start() {
  instance = this;
  initLevel(selectedLevel);
  sproutCount = countSprout();
}

void GameScript::onDestroy() {
  if (instance == this) instance = nullptr;
}

void GameScript::lateUpdate() {
  if (isFinish && !isComplete) completeGame();
}

void GameScript::clicked_hexa() {}

void GameScript::completeGame() {
  isComplete = true;
  if (last_ob) last_ob->setActive(false);
  num = 0;
  for (GameObject* t : soils_) {
    Soil* s = t->getComponent<Soil>();
    if (!s) continue;
    if (s->hexa_props && s->hasWater) s->hexa_props->setActive(true);
    if (s->hasWater) ++num;
  }
  for (GameObject* e : endobj) {
    if (!e) continue;
    Soil* s = e->getComponent<Soil>();
    if (!s || !s->fountain_end) continue;
    if (GameObject* c0 = s->fountain_end->child(0); c0 && c0->child(0)) c0->child(0)->setActive(true);
    if (GameObject* c1 = s->fountain_end->child(1)) c1->setActive(true);
  }
  isFinish = false;
}

}  // namespace rillmark
