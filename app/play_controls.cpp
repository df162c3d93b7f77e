#include "app/play_controls.h"

#include "app/board_view.h"

#include "core/game_script.h"
#include "rules/grid.h"
#include "core/play_aids.h"
#include "core/soil.h"
#include "rules/tile_templates.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "widgets/ui_scale_animation.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_events.h"

namespace rillmark::app {
namespace {

bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }

bool either(const Input& in, KeyCode a, KeyCode b) { return in.getKey(a) || in.getKey(b); }

// A tile-sized picture lying flat on the board, above the tiles.
GameObject* overTile(GameObject* o, const char* sprite, int order) {
  o->setLocalEulerAngles({90, 0, 0});
  auto* img = o->addComponent<Image>();
  img->sprite = sprite;
  img->size = {kTileWidth, kTileHeight};
  img->sortingOrder = order;
  // Keeps hit tests from stopping at the picture, so that soilUnder() can still reach the tile
  // below it.
  img->raycastTarget = false;
  return o;
}

}  // namespace

void PlayControls::remap(const RefMap& m) {
  m(game);
  m(focusRing);
  m(hintShown);
}

void PlayControls::toast(const std::string& text) {
  if (game && game->shareNotice) game->shareNotice->show(text);
}

bool PlayControls::hint() {
  if (!game || GameScript::isComplete || GameScript::isGameOver) return false;
  const int coins = storedCoins();
  if (coins < aids::kHintCost) {
    toast("A hint costs " + std::to_string(aids::kHintCost) + " coins");
    return false;
  }
  const auto h = game->findHint();
  Soil* s = h ? game->soilAt(h->cell) : nullptr;
  if (!s || !s->noWaterImg) {
    toast("No hint right now");
    return false;
  }
  Prefs::setInt("coins", coins - aids::kHintCost);
  Prefs::save();
  if (hintShown) engine().destroy(hintShown);
  // The glow lies flat over the cell; the ghost above it is the tile's pipes as they should stand.
  hintShown = engine().createObject("hint");
  hintShown->setParent(game->parentObject, false);
  hintShown->setLocalPosition(cellPosition(h->cell) + vec3(0, 3, 0));
  overTile(hintShown->createChild("glow"), "hint-glow", 30);
  GameObject* ghost = hintShown->createChild("ghost");
  const float turn = s->rotationAngle * float(h->back ? -h->turns : h->turns);
  ghost->setLocalRotation(s->gameObject()->localRotation() * glm::angleAxis(glm::radians(turn), vec3(0, 0, 1)));
  engine().instantiate(*s->noWaterImg, ghost);
  ghost->visit([](GameObject& o) {
    if (auto* i = o.getComponent<Image>()) {
      i->color = Color{0.85f, 1, 1, 0.8f};
      i->sortingOrder += 30;
      i->raycastTarget = false;
    }
  });
  cancelInvoke("hideHint");
  invoke("hideHint", kHintSeconds, [this] {
    if (hintShown) engine().destroy(hintShown);
    hintShown = nullptr;
  });
  return true;
}

void PlayControls::start() {
  if (!game) game = GameScript::instance;
  // Only a player's board needs the fewest taps: tools and tests build many without.
  if (game) game->prepareAids();
  // An existing ring is kept, so a second start doesn't make another.
  if (!game || !game->parentObject || focusRing) return;
  focusRing = overTile(engine().createObject("focusRing"), "focus-ring", 40);
  focusRing->setParent(game->parentObject, false);
  focusRing->setActive(false);
}

bool PlayControls::ringShown() const { return focusRing && focusRing->activeSelf(); }

bool PlayControls::visible(int cell) const {
  Soil* s = game ? game->soilAt(cell) : nullptr;
  return s && s->gameObject()->activeSelf();
}

bool PlayControls::panelOpen() const {
  return game && (shown(game->dialgoPause) || shown(game->dialogComplete) || shown(game->dialogGameOver) ||
                  shown(game->dialogNewFunction) || shown(game->dialogTutorial));
}

// The hit may be a child picture of a tile, so this climbs the parents to the nearest Soil; null
// when there is none.
Soil* PlayControls::soilUnder(vec2 screen) {
  for (GameObject* o = engine().ui().hitTest(screen); o; o = o->parent())
    if (auto* s = o->getComponent<Soil>()) return s;
  return nullptr;
}

// A negative cell, meaning none was found, changes nothing. The ring sits at height 2, below a
// hint at 3.
void PlayControls::showRing(int cell) {
  if (!focusRing || cell < 0) return;
  focus = cell;
  focusRing->setLocalPosition(cellPosition(cell) + vec3(0, 2, 0));
  focusRing->setActive(true);
}

// Leaves focus alone, so the keys can later bring the ring back to the same cell.
void PlayControls::hideRing() {
  if (focusRing) focusRing->setActive(false);
}

void PlayControls::update() {
  if (!game) return;
  pointers();
  keys();
}

void PlayControls::pointers() {
  const Input& in = engine().input();
  const bool pointerUsed = in.getMouseButtonDown(0) || in.getMouseButtonDown(1) || in.getMouseButtonDown(2) ||
                           in.touchCount() > 0 || in.scrollDelta() != 0 || glm::length(in.mouseDelta()) > 3;
  if (pointerUsed) hideRing();

  // Secondary button: the other way round. Middle button: pin. Both act on
  // release over the tile they were pressed on, as a click does.
  const vec2 at = in.mousePosition();
  auto tileAt = [&] {
    Soil* s = soilUnder(at);
    return s ? s->gameObject() : nullptr;
  };
  if (in.getMouseButtonDown(1)) backPressed_ = tileAt();
  if (in.getMouseButtonUp(1)) {
    GameObject* t = tileAt();
    if (t && t == backPressed_) t->getComponent<Soil>()->tapTurn(true);
    backPressed_ = nullptr;
  }
  if (in.getMouseButtonDown(2)) pinPressed_ = tileAt();
  if (in.getMouseButtonUp(2)) {
    GameObject* t = tileAt();
    if (t && t == pinPressed_) {
      Soil* s = t->getComponent<Soil>();
      s->setPinned(!s->pinned);
    }
    pinPressed_ = nullptr;
  }

  twoFingerTap(in);
  // A finger resting on a tile turns it back once the press is long enough.
  if (in.touchCount() == 0) {
    touching_ = false;
    return;
  }
  const Touch& t = in.touch(0);
  if (t.phase == TouchPhase::Began || !touching_) {
    touching_ = true;
    touchAt_ = t.position;
    touchStart_ = engine().time();
    touchSoil_ = soilUnder(t.position);
    touchFired_ = false;
  }
  if (glm::length(t.position - touchAt_) > kTapSlop) touchSoil_ = touchFired_ ? touchSoil_ : nullptr;
  if (pairSeen_ && !touchFired_) touchSoil_ = nullptr;  // two fingers make no long press
  if (t.phase == TouchPhase::Ended) {
    if (touchFired_ && touchSoil_) touchSoil_->endLongPress();
    touching_ = false;
    touchSoil_ = nullptr;
    return;
  }
  if (!touchFired_ && touchSoil_ && engine().time() - touchStart_ >= kLongPress - 1e-4) {
    touchFired_ = true;
    touchSoil_->longPress();
  }
}

void PlayControls::twoFingerTap(const Input& in) {
  // A new gesture once no finger is left from the last: the frame between may
  // never come (an idle game waits for the next touch).
  bool fresh = true;
  for (int i = 0; i < in.touchCount(); ++i) fresh = fresh && in.touch(i).phase == TouchPhase::Began;
  if (fresh) pairSeen_ = pairTaps_ = false;
  if (in.touchCount() == 0) return;
  if (in.touchCount() >= 2 && !pairSeen_) {
    pairSeen_ = true;
    // Only while the first finger is still a tap: not after its long press, nor once it has moved.
    pairTaps_ = in.touchCount() == 2 && !touchFired_ && glm::length(in.touch(0).position - touchAt_) <= kTapSlop;
    pairStart_ = engine().time();
    pairAt_[0] = in.touch(0).position;
    pairAt_[1] = in.touch(1).position;
    // Neither finger's touch is a tap on its own.
    engine().ui().cancelClick();
  }
  if (!pairTaps_) return;
  if (in.touchCount() > 2 || engine().time() - pairStart_ > kTwoFingerTap ||
      glm::length(in.touch(0).position - pairAt_[0]) > kTapSlop ||
      glm::length(in.touch(1).position - pairAt_[1]) > kTapSlop) {
    pairTaps_ = false;
    return;
  }
  if (in.touch(0).phase != TouchPhase::Ended && in.touch(1).phase != TouchPhase::Ended) return;
  pairTaps_ = false;
  // Both fingers on one tile have it between them too (a hexagon is convex).
  Soil* s = soilUnder((pairAt_[0] + pairAt_[1]) * 0.5f);
  if (!s) s = soilUnder(pairAt_[0]);
  if (s && !panelOpen()) s->setPinned(!s->pinned);
}

void PlayControls::keys() {
  // Letters typed into a name are not shortcuts.
  if (NameEntry::typing()) return;
  const Input& in = engine().input();
  const bool shift = either(in, KeyCode::LeftShift, KeyCode::RightShift);
  const bool ctrl = either(in, KeyCode::LeftControl, KeyCode::RightControl);

  // A card whose one button is its close (a notice, a tutorial) closes on Enter or Esc.
  if (in.getKeyDown(KeyCode::Escape) || in.getKeyDown(KeyCode::Return))
    for (GameObject* card : {game->dialogNewFunction, game->dialogTutorial}) {
      if (!shown(card)) continue;
      std::vector<Button*> buttons;
      card->visit([&](GameObject& o) {
        if (auto* b = o.getComponent<Button>(); b && o.activeInHierarchy()) buttons.push_back(b);
      });
      if (buttons.size() == 1) {
        buttons[0]->click();
        return;
      }
    }
  // Esc does what the pause button could: nothing while another panel covers it.
  if (in.getKeyDown(KeyCode::Escape)) {
    if (shown(game->dialgoPause)) {
      game->resumeGame();
    } else if (!GameScript::isComplete && !panelOpen() && !GameScript::isGameOver) {
      game->pauseGame();
    }
  }
  if (in.getKeyDown(KeyCode::R) && !ctrl) game->replay();
  if (in.getKeyDown(KeyCode::N) && shown(game->next_btn)) game->nextLevel();
  const bool undoKey = (in.getKeyDown(KeyCode::Z) && ctrl) || in.getKeyDown(KeyCode::Backspace);
  if (undoKey && !panelOpen()) game->undoTurn();
  if (in.getKeyDown(KeyCode::H) && !panelOpen()) hint();

  static constexpr std::pair<KeyCode, aids::FocusMove> moves[] = {
      {KeyCode::UpArrow, aids::FocusMove::Up},      {KeyCode::DownArrow, aids::FocusMove::Down},
      {KeyCode::LeftArrow, aids::FocusMove::Left},  {KeyCode::RightArrow, aids::FocusMove::Right},
      {KeyCode::W, aids::FocusMove::Up},            {KeyCode::E, aids::FocusMove::UpRight},
      {KeyCode::D, aids::FocusMove::DownRight},     {KeyCode::S, aids::FocusMove::Down},
      {KeyCode::A, aids::FocusMove::DownLeft},      {KeyCode::Q, aids::FocusMove::UpLeft},
  };
  if (panelOpen()) return;  // the panel's buttons have the keys now
  const bool turnKey = in.getKeyDown(KeyCode::Space) || in.getKeyDown(KeyCode::Return);
  bool moved = false;
  for (auto [key, move] : moves) {
    if (!in.getKeyDown(key) || ctrl) continue;
    if (!ringShown()) {
      moved = true;  // the first press only shows where the focus is
      continue;
    }
    const int next = aids::focusMove(focus, move, [this](int c) { return visible(c); });
    if (next >= 0) showRing(next);
  }
  if (!moved && !turnKey) return;
  if (!ringShown()) {
    // The focus comes back where it was, else on the first tile that turns.
    int cell = focus >= 0 && visible(focus) ? focus : -1;
    for (int c = 0; cell < 0 && c < int(game->soilList.size()); ++c)
      if (Soil* s = game->soilAt(c); s && visible(c) && turnableKind(s->soilID, s->isEnd)) cell = c;
    showRing(cell);
  }
  if (turnKey)
    if (Soil* s = game->soilAt(focus)) s->tapTurn(shift);
}

}  // namespace rillmark::app
