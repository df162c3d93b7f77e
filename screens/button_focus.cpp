#include "screens/button_focus.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_events.h"

namespace rillmark {
namespace {

// Esc presses the first of these a click could reach: a panel's way out first.
const char* const kBackNames[] = {"close", "resume", "ok", "back", "home", "skip"};

struct Placed {
  Button* button;
  vec2 centre;
};

}  // namespace

void ButtonFocus::remap(const RefMap& m) {
  m(frame);
  m(focused);
}

void ButtonFocus::start() {
  if (frame) return;
  GameObject* canvas = engine().createObject("ButtonFocusCanvas");
  canvas->addComponent<Canvas>()->sortOrder = 1000;
  frame = canvas->createChild("frame");
  auto* img = frame->addComponent<Image>();
  img->sprite = "ui-focus";
  img->raycastTarget = false;
  frame->setActive(false);
}

void ButtonFocus::onDestroy() { focused = nullptr; }

bool ButtonFocus::frameShown() const { return frame && frame->activeInHierarchy(); }

bool ButtonFocus::reaches(Button& b, vec2& centre, vec2& size) {
  GameObject* o = b.gameObject();
  if (!b.interactable || !b.isActiveAndEnabled() || !canvasOf(*o)) return false;
  vec2 area{0, 0}, pivot{0.5f, 0.5f};
  if (auto* r = o->getComponent<RectBox>(); r && r->enabled()) {
    area = r->size;
    pivot = r->pivot;
  } else if (auto* i = o->getComponent<Image>(); i && i->enabled()) {
    area = i->size;
  } else {
    return false;
  }
  const vec2 screen = engine().input().screenSize();
  const auto q = uiCorners(*o, area, pivot, screen);
  vec2 lo = q[0], hi = q[0];
  for (const vec2& p : q) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  centre = (lo + hi) * 0.5f;
  size = hi - lo;
  // A button scrolled off the screen, like the next section's card, is not there to press.
  if (centre.x < 0 || centre.y < 0 || centre.x > screen.x || centre.y > screen.y) return false;
  // Reachable when a click on its centre would land on it, not on a panel above.
  for (GameObject* h = engine().ui().hitTest(centre); h; h = h->parent())
    if (h == o) return true;
  return false;
}

std::vector<Button*> ButtonFocus::reachable() {
  std::vector<Placed> found;
  engine().root().visit([&](GameObject& o) {
    if (!o.activeInHierarchy() || o.destroying()) return;
    for (Button* b : o.getComponents<Button>()) {
      vec2 c, s;
      if (reaches(*b, c, s)) found.push_back({b, c});
    }
  });
  // Rows first (within a few pixels counts as one row), then left to right.
  std::stable_sort(found.begin(), found.end(), [](const Placed& a, const Placed& b) {
    if (std::abs(a.centre.y - b.centre.y) > 12) return a.centre.y < b.centre.y;
    return a.centre.x < b.centre.x;
  });
  std::vector<Button*> out;
  for (auto& p : found) out.push_back(p.button);
  return out;
}

void ButtonFocus::show(Button* b) {
  focused = b;
  vec2 centre, size;
  if (!frame || !b || !reaches(*b, centre, size)) {
    if (frame) frame->setActive(false);
    return;
  }
  const vec2 screen = engine().input().screenSize();
  frame->setLocalPosition({centre.x - screen.x / 2, screen.y / 2 - centre.y, 0});
  frame->getComponent<Image>()->size = size + vec2(16, 16);
  frame->setActive(true);
}

void ButtonFocus::update() {
  const Input& in = engine().input();
  if (in.getMouseButtonDown(0) || in.getMouseButtonDown(1) || in.touchCount() > 0 ||
      glm::length(in.mouseDelta()) > 3) {
    if (frame) frame->setActive(false);
  }
  if (activeWhen && !activeWhen()) {
    if (frame) frame->setActive(false);
    return;
  }
  const bool tab = in.getKeyDown(KeyCode::Tab);
  const bool enter = in.getKeyDown(KeyCode::Return);
  const bool esc = handlesEscape && in.getKeyDown(KeyCode::Escape);
  if (!tab && !enter && !esc) {
    // The framed button may have moved, gone or been covered since.
    if (frameShown()) show(focused);
    return;
  }
  const auto buttons = reachable();
  auto at = std::find(buttons.begin(), buttons.end(), focused);
  if (esc) {
    for (const char* name : kBackNames)
      for (Button* b : buttons)
        if (b->gameObject()->name == name) {
          b->click();
          return;
        }
    return;
  }
  if (buttons.empty()) return;
  if (!frameShown()) {
    // The first key only shows where the focus is.
    show(at != buttons.end() ? *at : buttons.front());
    return;
  }
  if (tab) {
    const bool back = in.getKey(KeyCode::LeftShift) || in.getKey(KeyCode::RightShift);
    const long n = long(buttons.size());
    long i = at == buttons.end() ? (back ? 0 : -1) : long(at - buttons.begin());
    i = ((i + (back ? -1 : 1)) % n + n) % n;
    show(buttons[size_t(i)]);
  } else if (enter && at != buttons.end()) {
    (*at)->click();
  }
}

}  // namespace rillmark
