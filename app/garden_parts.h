#pragma once
// Scene glue of the garden: the lake surface that follows its material's fill
// level, events on fill levels, flying coins, spinning and bobbing props, the
// camera's focus on a clicked tile, and the heads-up labels.
#include <memory>
#include <string>
#include <vector>

#include "app/garden_models.h"
#include "platform/object.h"

namespace rillmark {
class EnvironmentFiller;
class Label;
class Material;
class MeshRenderer;
}  // namespace rillmark

namespace rillmark::app::garden {

// Shows the lake's water at the level "_FillAmount" of `material` gives: the
// surface rises in the bowl and widens to where it meets the bed. Bed and water
// are rebuilt together when the level changes, so that they never overlap.
class LakeLevel : public Behaviour<LakeLevel> {
 public:
  std::shared_ptr<Material> material;
  LakeShape shape;
  MeshRenderer* bed = nullptr;
  MeshRenderer* surface = nullptr;
  float fullHeight = 0.44f;  // water height at a fill of 1

  void lateUpdate() override;
  void remap(const RefMap& m) override {
    m(bed);
    m(surface);
  }

 private:
  float shown_ = -1;
};

// Switches objects on once a material's "_FillAmount" reaches `threshold`.
class FillTrigger : public Behaviour<FillTrigger> {
 public:
  std::shared_ptr<Material> material;
  float threshold = 0.5f;
  std::vector<GameObject*> show;
  bool fired = false;

  void lateUpdate() override;
  void remap(const RefMap& m) override {
    for (auto*& o : show) m(o);
  }
};

// A spent coin: arcs from where it was placed into `target`, then goes.
class CoinFlight : public Behaviour<CoinFlight> {
 public:
  GameObject* target = nullptr;
  float duration = 0.8f;
  float height = 1.6f;
  float spread = 0.9f;  // landing points scatter this far round the target

  void start() override;
  void update() override;
  bool busy() const override { return true; }
  void remap(const RefMap& m) override { m(target); }

 private:
  vec3 from_{0, 0, 0}, to_{0, 0, 0};
  float t_ = 0;
};

class Spinner : public Behaviour<Spinner> {
 public:
  vec3 axis{0, 1, 0};
  float degreesPerSecond = 90;
  void update() override;
  bool ambient() const override { return true; }
};

// Gentle up-and-down and rocking of a floating or hovering model.
class Bobbing : public Behaviour<Bobbing> {
 public:
  float amplitude = 0.03f;
  float period = 2.2f;
  float rollDegrees = 3;
  void start() override { base_ = gameObject()->localPosition(); }
  void update() override;
  bool ambient() const override { return true; }

 private:
  vec3 base_{0, 0, 0};
};

// Keeps a world object the same size on screen however far the camera is, so
// that a tag's text keeps one size (a new size is a new texture): one local
// unit shows as `pixelsPerUnit` screen pixels.
class FixedScreenSize : public Behaviour<FixedScreenSize> {
 public:
  float pixelsPerUnit = 1;
  void lateUpdate() override;
};

// Keeps a world label inside the screen, clear of the bands the canvas takes at
// the top and bottom: where its anchor would put it past an edge, it slides
// along the screen (at the anchor's depth) until it fits.
class KeepOnScreen : public Behaviour<KeepOnScreen> {
 public:
  vec2 halfSize{150, 20};  // screen pixels either side of the label's centre
  float side = 8, top = 130, bottom = 190;

  void start() override { anchor_ = gameObject()->localPosition(); }
  void lateUpdate() override;

 private:
  vec3 anchor_{0, 0, 0};
};

// Keeps a world label square to the main camera and upright on the screen,
// from any side and from straight above (a look-at with the world's up
// would roll it there). Forward points at the camera, as a look-at's would.
class FaceCamera : public Behaviour<FaceCamera> {
 public:
  void lateUpdate() override;
};

// Glides the orbit target to a tile the player clicks (a release close to the
// press), and back home on `recentre`.
class TileFocus : public Behaviour<TileFocus> {
 public:
  vec3 home{0, 0, 0};
  float rate = 2.5f;         // per second
  float clickSlop = 8;       // pixels the pointer may move for a click
  float pull = 0.6f;         // how far towards the tile the focus goes

  void start() override;
  void update() override;
  void recentre() { goal_ = home; }
  vec3 goal() const { return goal_; }

 private:
  vec3 goal_{0, 0, 0};
  vec2 pressedAt_{0, 0};
};

// The canvas labels: the fountain's own supply, the lake's fill and the turns made.
// Refreshed ten times a second: every new text is a new texture to draw.
class GardenHud : public Behaviour<GardenHud> {
 public:
  EnvironmentFiller* filler = nullptr;
  std::shared_ptr<Material> lake;
  Label* supply = nullptr;  // the filler's purse, never the player's coins
  Label* fill = nullptr;
  Label* turns = nullptr;
  Label* tag = nullptr;  // the billboard over the fountain

  void start() override;
  void refresh();
  void remap(const RefMap& m) override;

 private:
  static void set(Label* label, const std::string& text);
};

}  // namespace rillmark::app::garden
