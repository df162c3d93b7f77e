#include "app/garden_scene.h"

#include <cmath>

#include "app/garden_build.h"
#include "app/garden_models.h"
#include "app/garden_parts.h"
#include "core/game_script.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "presentation/camera_facing.h"
#include "presentation/orbit_camera.h"

namespace rillmark::app {
namespace garden {

Hex neighbour(Hex h, int edge) {
  static constexpr Hex kSteps[6] = {{1, 0}, {0, 1}, {-1, 1}, {-1, 0}, {0, -1}, {1, -1}};
  const Hex s = kSteps[((edge % 6) + 6) % 6];
  return {h.q + s.q, h.r + s.r};
}

int ringOf(Hex h) { return (std::abs(h.q) + std::abs(h.r) + std::abs(h.q + h.r)) / 2; }

vec3 cellCentre(Hex h) { return {1.5f * float(h.q), 0, std::sqrt(3.0f) * (float(h.r) + float(h.q) / 2)}; }

float angleOf(Hex h) {
  const vec3 c = cellCentre(h);
  return wrapDegrees(glm::degrees(std::atan2(c.z, c.x)));
}

GameObject* meshObject(GameObject* parent, const std::string& name, std::shared_ptr<const Mesh> mesh, vec3 at,
                       float yaw) {
  GameObject* o = parent->createChild(name);
  o->setLocalPosition(at);
  if (yaw != 0) o->setLocalEulerAngles({0, yaw, 0});
  o->addComponent<MeshRenderer>()->mesh = std::move(mesh);
  return o;
}

Label* billboard(Engine& engine, const std::string& name, const std::string& text, vec3 at, float fontSize,
                 vec2 size) {
  GameObject* pivot = engine.createObject(name);
  pivot->setLocalPosition(at);
  pivot->addComponent<KeepOnScreen>()->halfSize = size / 2.0f;
  pivot->addComponent<FaceCamera>();
  pivot->addComponent<FixedScreenSize>();
  // The pivot's forward points at the camera; the text faces back along it.
  GameObject* face = pivot->createChild("text");
  face->setLocalEulerAngles({0, 180, 0});
  auto* l = face->addComponent<Label>();
  l->text = text;
  l->fontSize = fontSize;
  l->size = size;
  l->color = Color::rgb(255, 248, 230);
  l->outline = Color::rgb(60, 38, 20, 230);
  return l;
}

}  // namespace garden

namespace {

using namespace garden;

void buildCamera(Engine& engine, Built& built) {
  GameObject* focusObj = engine.createObject("CameraFocus");
  focusObj->setLocalPosition({0, kShore, 0});
  built.focus = focusObj->addComponent<TileFocus>();
  focusObj->addComponent<CenterOnObject>();

  GameObject* rig = engine.createObject("CameraRig");
  // The rig's own angles at start are the orbit's first yaw and pitch.
  rig->setLocalEulerAngles({36, 30, 0});
  rig->addComponent<Rigidbody>();
  GameObject* camObj = rig->createChild("Main Camera");
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographic = false;
  cam->fieldOfView = 55;
  cam->nearClip = 0.3f;
  cam->farClip = 1500;
  cam->background = palette::sea;

  auto* orbit = rig->addComponent<OrbitCamera>();
  built.orbit = orbit;
  orbit->target = focusObj;
  orbit->rotation = rig->localRotation();
  orbit->orbitKey = KeyCode::Mouse0;
  orbit->xSpeed = 0.08f;
  orbit->ySpeed = 0.06f;
  orbit->distance = 22;
  orbit->distanceMin = 8;
  orbit->distanceMax = 32;
  orbit->zoomSpeed = 0.4f;
  orbit->yMinLimit = 10;
  orbit->yMaxLimit = 80;
  // Both yaw limits 0: the garden can be circled without end.
  orbit->xMinLimit = 0;
  orbit->xMaxLimit = 0;
  orbit->enablePanning = true;
  orbit->panKey = KeyCode::Mouse1;
  orbit->panSpeed = 0.05f;
  orbit->LimitPan = true;
  orbit->PanLimitsLeftRight = {-6, 6};
  orbit->PanLimitsUpDown = {-4, 4};
  orbit->enableAutomaticOrbiting = true;
  orbit->orbitingSpeed = 0.12f;
  orbit->NoObjectsBetween = true;
  orbit->EnableGroundHovering = true;
  orbit->GroundHoverDistance = 2;
  orbit->UiBlocksInteraction = true;
  // The desktop build reads the mouse; a phone build of the same scene would use TOUCH.
  orbit->InputSelection = InputType::MOUSE;
  // Already on its orbit, so that the first frame's casts start from there.
  rig->setPosition(focusObj->position() + orbit->rotation * vec3(0, 0, -orbit->distance));

  // The sea floor, for the rig's ground hovering.
  GameObject* ground = engine.createObject("Ground");
  auto* box = ground->addComponent<BoxCollider>();
  box->center = {0, -0.5f, 0};
  box->size = {400, 1, 400};
}

}  // namespace

void buildGardenScene(Engine& engine) {
  // The garden's tiles count their turns like a level's; a lost or move-limited
  // level played before must not lock them.
  GameScript::resetLevelState();
  Built built;
  built.lake = std::make_shared<Material>();
  built.lake->color = Color{1, 1, 1, 1};
  built.lake->setFloat("_FillAmount", 0);
  buildCamera(engine, built);
  buildWater(engine, built);
  buildIsland(engine, built);
  buildHud(engine, built);
}

}  // namespace rillmark::app
