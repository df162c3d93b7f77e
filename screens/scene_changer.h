#pragma once
// The background loader of a loading panel: loads its scene as soon as the
// panel is first shown, keeps it waiting, and switches when told.
#include <memory>

#include "platform/object.h"
#include "platform/scenes.h"

namespace rillmark {

class SceneChanger : public Behaviour<SceneChanger> {
 public:
  int scene_no = 0;
  std::shared_ptr<AsyncLoad> asyncOperation;

  void start() override { startTask(Load_scene()); }
  Task Load_scene();
  void scene_change();
};

}  // namespace rillmark
