#include "screens/scene_changer.h"

#include "platform/engine.h"

namespace rillmark {

Task SceneChanger::Load_scene() {
  asyncOperation = engine().scenes().loadAsync(scene_no);
  asyncOperation->allowSceneActivation = false;
  co_return;
}

void SceneChanger::scene_change() {
  if (asyncOperation) asyncOperation->allowSceneActivation = true;
}

}  // namespace rillmark
