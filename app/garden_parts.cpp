#include "app/garden_parts.h"

#include <cmath>
#include <numbers>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui_events.h"
#include "presentation/coins.h"
#include "presentation/environment.h"
#include "presentation/hexa_mover.h"

namespace rillmark::app::garden {

void LakeLevel::lateUpdate() {
  if (!bed || !surface || !material) return;
  const float f = clamp01(material->getFloat("_FillAmount"));
  if (std::abs(f - shown_) < 1e-4f) return;
  shown_ = f;
  const float h = shape.bottom + f * (fullHeight - shape.bottom);
  const float r = f > 0.002f ? std::max(shape.radiusAt(h), 0.05f) : 0.0f;
  bed->mesh = lakeBedMesh(shape, r);
  surface->mesh = r > 0 ? lakeWaterMesh(shape, r, shape.bedHeight(r)) : nullptr;
  if (surface->gameObject()->activeSelf() != (r > 0)) surface->gameObject()->setActive(r > 0);
}

void FillTrigger::lateUpdate() {
  if (fired || !material || material->getFloat("_FillAmount") < threshold) return;
  fired = true;
  for (GameObject* o : show)
    if (o) o->setActive(true);
}

void CoinFlight::start() {
  from_ = gameObject()->position();
  to_ = target ? target->position() : from_;
  const float a = glm::radians(float(device::randomRange(0, 360)));
  const float r = spread * float(device::randomRange(0, 101)) / 100.0f;
  to_ += vec3(std::cos(a) * r, 0, std::sin(a) * r);
}

void CoinFlight::update() {
  t_ += engine().deltaTime() / std::max(duration, 0.01f);
  GameObject* coin = gameObject();
  const float t = clamp01(t_);
  coin->setPosition(from_ + (to_ - from_) * t + vec3(0, 4 * height * t * (1 - t), 0));
  coin->setLocalEulerAngles({0, t * 540, 0});
  if (t_ >= 1) engine().destroy(coin);
}

void FixedScreenSize::lateUpdate() {
  Camera* cam = Camera::main(engine());
  if (!cam || cam->orthographic || pixelsPerUnit <= 0) return;
  GameObject* self = gameObject();
  const GameObject* eye = cam->gameObject();
  const float depth = glm::dot(self->position() - eye->position(), eye->forward());
  if (depth <= cam->nearClip) return;
  const float worldPerPixel = 2 * depth * std::tan(glm::radians(cam->fieldOfView) / 2) / kScreenSize.y;
  self->setLocalScale(vec3(worldPerPixel * pixelsPerUnit));
}

void KeepOnScreen::lateUpdate() {
  GameObject* self = gameObject();
  self->setLocalPosition(anchor_);
  Camera* cam = Camera::main(engine());
  const auto at = cam ? cam->worldToScreen(anchor_, kScreenSize) : std::nullopt;
  if (!at) return;
  const vec2 lo{side + halfSize.x, top + halfSize.y}, hi = kScreenSize - vec2(side + halfSize.x, bottom + halfSize.y);
  const vec2 shown{at->x, at->y}, want = glm::clamp(shown, lo, glm::max(lo, hi));
  if (want == shown) return;
  const GameObject* eye = cam->gameObject();
  const Ray ray = cam->screenPointToRay(want, kScreenSize);
  const float along = glm::dot(ray.direction, eye->forward());
  if (along <= 1e-4f) return;
  const float depth = glm::dot(anchor_ - ray.origin, eye->forward());
  self->setLocalPosition(ray.origin + ray.direction * (depth / along));
}

void FaceCamera::lateUpdate() {
  Camera* cam = Camera::main(engine());
  if (!cam) return;
  const GameObject* eye = cam->gameObject();
  GameObject* self = gameObject();
  self->lookAt(self->position() - eye->forward(), eye->up());
}

void Spinner::update() { gameObject()->rotateLocal(axis, degreesPerSecond * engine().deltaTime()); }

void Bobbing::update() {
  const float phase = float(engine().time()) * 2 * std::numbers::pi_v<float> / period;
  gameObject()->setLocalPosition(base_ + vec3(0, amplitude * std::sin(phase), 0));
  gameObject()->setLocalEulerAngles({rollDegrees * 0.4f * std::sin(phase * 0.5f), 0, rollDegrees * std::sin(phase + 1)});
}

void TileFocus::start() {
  home = gameObject()->position();
  goal_ = home;
}

void TileFocus::update() {
  Engine& e = engine();
  const Input& in = e.input();
  if (in.getMouseButtonDown(0)) pressedAt_ = in.mousePosition();
  if (in.getMouseButtonUp(0) && glm::distance(in.mousePosition(), pressedAt_) <= clickSlop &&
      !e.ui().isPointerOverUI()) {
    if (Camera* cam = Camera::main(e)) {
      const Ray ray = cam->screenPointToRay(in.mousePosition(), in.screenSize());
      if (auto hit = physics::raycast(e, ray.origin, ray.direction)) {
        for (GameObject* o = hit->object; o; o = o->parent()) {
          if (o->getComponent<HexaMover>() || o->getComponent<mover>()) {
            const vec3 p = o->position();
            goal_ = home + (vec3(p.x, home.y, p.z) - home) * pull;
            break;
          }
        }
      }
    }
  }
  GameObject* self = gameObject();
  const vec3 at = self->position();
  // At the goal it is left alone: writing the world position back through the
  // parent's transform would move it by a rounding error every frame.
  if (glm::distance(at, goal_) < 1e-4f) return;
  self->setPosition(at + (goal_ - at) * clamp01(rate * e.deltaTime()));
}

void GardenHud::remap(const RefMap& m) {
  m(filler);
  m(supply);
  m(fill);
  m(turns);
  m(tag);
}

void GardenHud::set(Label* label, const std::string& text) {
  // A new text costs a new texture, so only real changes are written.
  if (label && label->text != text) label->text = text;
}

void GardenHud::start() {
  refresh();
  invokeRepeating("refresh", 0.1f, 0.1f, [this] { refresh(); });
}

void GardenHud::refresh() {
  if (filler) {
    set(supply, coinText(filler->coins));
    set(tag, filler->coins > 0 ? "Hold to fill: " + coinText(filler->coins) : "The lake is full");
  }
  if (lake) set(fill, "Lake " + std::to_string(int(std::lround(clamp01(lake->getFloat("_FillAmount")) * 100))) + "%");
  set(turns, "Turns " + std::to_string(HexaMover::rotated));
}

}  // namespace rillmark::app::garden
