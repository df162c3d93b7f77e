// Landmarks of the island: the wishing fountain that fills the lake, the
// windmill with its survey drone, and the welcome sign.
#include "app/garden_build.h"
#include "app/garden_models.h"
#include "app/garden_parts.h"
#include "platform/physics.h"
#include "presentation/camera_facing.h"
#include "presentation/environment.h"
#include "widgets/fill_water.h"

namespace rillmark::app::garden {

void buildFountain(Engine& engine, Built& built, GameObject* deck, float top, GameObject* coinTemplate) {
  GameObject* fountain = deck->createChild("Fountain");
  fountain->setLocalPosition({0, top, 0});
  fountain->addComponent<MeshRenderer>()->mesh = fountainMesh();
  auto* box = fountain->addComponent<BoxCollider>();
  box->center = {0, 0.5f, 0};
  box->size = {1.3f, 1.0f, 1.3f};

  // The basin's water wells up when the fountain comes on.
  GameObject* pool = fountain->createChild("Pool");
  pool->setActive(false);
  pool->setLocalPosition({0, 0.05f, 0});
  pool->addComponent<MeshRenderer>()->mesh = fountainPoolMesh();
  auto* rise = pool->addComponent<FillWater>();
  rise->isend = true;
  rise->endPosition = {0, 0.2f, 0};
  rise->dduration = 1.2f;
  pool->setActive(true);
  meshObject(fountain, "Jet", fountainJetMesh())->addComponent<Spinner>()->degreesPerSecond = 50;

  auto* filler = fountain->addComponent<EnvironmentFiller>();
  filler->imageToFill = built.lake;
  filler->coins = 120;  // enough to fill the lake, with the level catching up
  filler->fillSpeed = 10;
  filler->coinTemplate = coinTemplate;
  built.filler = filler;
  built.fountainTag =
      billboard(engine, "FountainTag", "Hold to fill: 120", fountain->position() + vec3(0, 1.6f, 0), 26, {300, 40});
}

void buildWindmill(Engine& engine, vec3 base, float angleRoundIsland) {
  // The drone keeps 15 units per active part of the windmill beside it; the
  // yard is a tenth of world size, so that comes to 1.5 world units a part.
  GameObject* yard = engine.createObject("WindmillYard");
  yard->setLocalPosition(base);
  yard->setLocalScale(vec3(0.1f));
  const float hub = 1.86f;
  GameObject* mill = yard->createChild("Windmill");
  mill->setLocalPosition({0, hub * 10, 0});
  mill->setLocalScale(vec3(10));
  // Facing the middle of the island.
  mill->setLocalEulerAngles({0, 90 - (angleRoundIsland + 180), 0});
  GameObject* body = meshObject(mill, "Body", windmillMesh(), {0, -hub, 0});
  auto* box = body->addComponent<BoxCollider>();
  box->center = {0, 1.15f, 0};
  box->size = {0.8f, 2.3f, 0.8f};

  GameObject* sails = meshObject(mill, "Sails", sailsMesh(), {0, 0, 0.45f}, -90);
  auto* spin = sails->addComponent<Spinner>();
  spin->axis = {1, 0, 0};
  spin->degreesPerSecond = 35;

  GameObject* drone = yard->createChild("Drone");
  drone->setLocalPosition({12, hub * 10 + 2, 4});
  drone->setLocalScale(vec3(10));
  drone->setLocalEulerAngles({0, 30, 0});
  auto* lens = drone->addComponent<Camera>();
  lens->orthographic = false;
  lens->depth = -10;  // never the one the garden is seen through
  GameObject* frame = meshObject(drone, "Frame", droneMesh());
  frame->addComponent<Bobbing>()->amplitude = 0.05f;
  for (int k = 0; k < 4; ++k) {
    const float a = glm::radians(45.0f + 90.0f * float(k));
    GameObject* rotor = meshObject(frame, "Rotor", rotorMesh(), {0.3f * std::cos(a), 0.085f, -0.3f * std::sin(a)});
    rotor->addComponent<Spinner>()->degreesPerSecond = 700;
  }

  auto* turn = sails->addComponent<CameraMovement>();
  turn->targetObject = mill;
  turn->mainCamera = drone;
  turn->rotationSpeed = 0.5f;
}

void buildSign(GameObject* deck, float top) {
  GameObject* post = meshObject(deck, "Sign", signPostMesh(), {0.35f, top, 0.1f});
  GameObject* board = meshObject(post, "Board", signBoardMesh(), {0, 0.66f, 0});
  // Turned to the camera once, as the garden opens.
  board->addComponent<LookAtCamera>()->lookOnlyOnAwake = true;
  GameObject* text = board->createChild("Text");
  text->setLocalPosition({0, 0, 0.04f});
  text->setLocalEulerAngles({0, 180, 0});
  text->setLocalScale(vec3(0.0036f));
  auto* l = text->addComponent<Label>();
  l->text = "Rillmark";
  l->fontSize = 56;
  l->size = {230, 80};
  l->color = Color::rgb(74, 52, 32);
}

}  // namespace rillmark::app::garden
