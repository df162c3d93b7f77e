#include "platform/ui_events.h"

#include <algorithm>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace rillmark {
namespace {

struct UiHit {
  GameObject* object;
  int order;
  size_t index;
};

// Hit area of a UI object: its RectBox, else its Image or Label.
bool uiArea(const GameObject& o, vec2& size, vec2& pivot) {
  pivot = {0.5f, 0.5f};
  if (auto* r = o.getComponent<RectBox>(); r && r->enabled()) {
    if (!r->raycastTarget) return false;
    size = r->size;
    pivot = r->pivot;
    return true;
  }
  if (auto* i = o.getComponent<Image>(); i && i->enabled() && i->raycastTarget) {
    size = i->size;
    return true;
  }
  return false;
}

}  // namespace

GameObject* UiEvents::hitUi(vec2 screen) {
  // Later in drawing order is on top: canvases by sortOrder, then hierarchy order.
  std::vector<UiHit> hits;
  size_t index = 0;
  const vec2 size = engine_.input().screenSize();
  for (size_t i = 0; i < engine_.root().childCount(); ++i) {
    GameObject* top = engine_.root().child(i);
    auto* canvas = top->getComponent<Canvas>();
    if (!canvas || !top->activeSelf() || top->destroying()) continue;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
      if (!o.activeSelf() || o.destroying()) return;
      vec2 s, p;
      // A screen-filling picture reaches every point the screen shows.
      const auto* fill = o.getComponent<Image>();
      const bool everywhere = fill && fill->fillsScreen && !o.getComponent<RectBox>();
      if (uiArea(o, s, p) && (everywhere || pointInQuad(screen, uiCorners(o, s, p, size))))
        hits.push_back({&o, canvas->sortOrder, index});
      ++index;
      for (size_t c = 0; c < o.childCount(); ++c) walk(*o.child(c));
    };
    walk(*top);
  }
  if (hits.empty()) return nullptr;
  auto best = std::max_element(hits.begin(), hits.end(), [](const UiHit& a, const UiHit& b) {
    return a.order != b.order ? a.order < b.order : a.index < b.index;
  });
  return best->object;
}

GameObject* UiEvents::hitWorld(vec2 screen) {
  Camera* cam = Camera::main(engine_);
  if (!cam) return nullptr;
  const Ray ray = cam->screenPointToRay(screen, engine_.input().screenSize());
  // Only objects that take pointer events (or sit under one) can be clicked.
  std::optional<RaycastHit> best;
  float bestOffCentre = 0;  // for hexagons met at the same distance
  engine_.root().visit([&](GameObject& o) {
    if (o.destroying() || !o.activeInHierarchy() || canvasOf(o)) return;
    if (!handlerOf(&o)) return;
    for (auto* box : o.getComponents<BoxCollider>()) {
      if (!box->enabled() || !box->pointerTarget) continue;
      auto t = physics::intersect(*box, ray.origin, ray.direction);
      if (t && (!best || *t < best->distance)) {
        best = RaycastHit{*t, {}, &o, box};
        bestOffCentre = 1e30f;
      }
    }
    for (auto* hex : o.getComponents<HexCollider>()) {
      if (!hex->enabled()) continue;
      auto t = physics::intersect(*hex, ray.origin, ray.direction);
      if (!t) continue;
      // Neighbouring tiles' outlines overlap by a hair; there the nearer centre wins.
      const vec3 at = ray.origin + ray.direction * *t;
      const float off = glm::distance(at, vec3(hex->frame() * vec4(hex->center, 1)));
      const bool tie = best && std::abs(*t - best->distance) <= 1e-3f * std::max(1.0f, *t);
      if (!best || (tie ? off < bestOffCentre : *t < best->distance)) {
        best = RaycastHit{*t, at, &o, hex};
        bestOffCentre = off;
      }
    }
  });
  return best ? best->object : nullptr;
}

GameObject* UiEvents::handlerOf(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->parent())
    for (auto& c : o->components())
      if (c->wantsPointer() && c->enabled()) return o;
  return nullptr;
}

GameObject* UiEvents::hitTest(vec2 screen) {
  if (GameObject* ui = hitUi(screen)) return ui;
  return hitWorld(screen);
}

bool UiEvents::isPointerOverUI(vec2 screen) { return hitUi(screen) != nullptr; }
bool UiEvents::isPointerOverUI() { return isPointerOverUI(engine_.input().mousePosition()); }

void UiEvents::send(GameObject* target, void (Component::*fn)(const PointerEvent&),
                    const PointerEvent& e) {
  if (!target || target->destroying()) return;
  std::vector<Component*> comps;
  for (auto& c : target->components())
    if (c->wantsPointer()) comps.push_back(c.get());
  for (Component* c : comps)
    if (c->isActiveAndEnabled()) (c->*fn)(e);
}

void UiEvents::dispatch() {
  for (const PointerAction& a : engine_.input().takePointerActions()) {
    const PointerEvent e{a.position, a.button};
    GameObject* hit = hitTest(a.position);
    GameObject* target = hit ? handlerOf(hit) : nullptr;
    if (target != hovered_) {
      send(hovered_, &Component::onPointerExit, e);
      hovered_ = target;
      send(hovered_, &Component::onPointerEnter, e);
    }
    if (a.button != 0) continue;
    if (a.kind == PointerAction::Down) {
      pressed_ = target;
      clickCancelled_ = false;
      send(target, &Component::onPointerDown, e);
    } else if (a.kind == PointerAction::Up) {
      GameObject* was = pressed_;
      const bool cancelled = clickCancelled_;
      pressed_ = nullptr;
      clickCancelled_ = false;
      send(was, &Component::onPointerUp, e);
      if (was && was == target && !cancelled) send(target, &Component::onPointerClick, e);
    }
  }
}

void UiEvents::forget(const GameObject* obj) {
  if (pressed_ == obj) pressed_ = nullptr;
  if (hovered_ == obj) hovered_ = nullptr;
}

}  // namespace rillmark
