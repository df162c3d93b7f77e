#pragma once
// The garden scene on the engine, with finders for its parts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/garden_scene.h"
#include "core/game_script.h"
#include "input_driver.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/ui_events.h"
#include "presentation/environment.h"
#include "presentation/hexa_mover.h"
#include "presentation/orbit_camera.h"

namespace rillmark::testing {

class GardenTest : public ::testing::Test {
 protected:
  Engine engine;
  InputDriver input{engine};
  OrbitCamera* orbit = nullptr;
  EnvironmentFiller* filler = nullptr;
  std::shared_ptr<Material> lake;

  void SetUp() override {
    GameScript::resetLevelState();
    HexaMover::rotated = 0;
    engine.scenes().add("GardenScene", 6, [](Engine& e) { app::buildGardenScene(e); });
    engine.scenes().add("MenuScene", 2, [](Engine& e) { e.createObject("menu"); });
    EXPECT_TRUE(engine.scenes().loadNow("GardenScene"));
    input.frame();
    orbit = engine.findObject("CameraRig")->getComponent<OrbitCamera>();
    filler = engine.findObject("Fountain")->getComponent<EnvironmentFiller>();
    lake = filler->imageToFill;
  }

  template <class T>
  std::vector<T*> all() {
    std::vector<T*> out;
    engine.root().visit([&](GameObject& o) {
      for (auto* c : o.getComponents<T>()) out.push_back(c);
    });
    return out;
  }
  // The screen point of a UI element of the garden's canvas.
  vec2 uiPoint(const std::string& name) {
    GameObject* o = engine.findObject("GardenCanvas")->findDeep(name);
    const vec3 p = o->position();
    return {kScreenSize.x / 2 + p.x, kScreenSize.y / 2 - p.y};
  }
  // Where a tile of the garden shows and takes the pointer, if it does.
  std::optional<vec2> tilePoint(GameObject* tile) {
    auto p = input.screenOf(tile->position() + vec3(0, 0.3f, 0));
    if (!p) return std::nullopt;
    GameObject* hit = engine.ui().hitTest(*p);
    if (!hit || (hit != tile && !hit->isChildOf(tile))) return std::nullopt;
    return p;
  }
  float fill() const { return lake->getFloat("_FillAmount"); }
  bool active(const char* name) {
    GameObject* o = nullptr;
    engine.root().visit([&](GameObject& g) {
      if (!o && g.name == name) o = &g;
    });
    return o && o->activeInHierarchy();
  }
};

}  // namespace rillmark::testing
