#pragma once
// Draws a scene: the world through the main camera (meshes depth-sorted, then
// sprites and labels in hierarchy order by sortingOrder), then every root
// Canvas on top in ascending sortOrder. Positions come from the same
// projection helpers the hit tests use. A frame is gathered first and drawn
// only when it differs from the last one drawn.
#include <SDL.h>

#include <chrono>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/sdl/sdl_mesh.h"
#include "platform/sdl/sdl_quads.h"
#include "platform/sdl/sdl_sprites.h"
#include "platform/sdl/sdl_text.h"

namespace rillmark {
class Engine;
}

namespace rillmark::sdl {

// Logical screen position of a point in an object's local x-y plane; nullopt
// when it cannot be shown (behind the camera).
using Mapper = std::function<std::optional<vec2>(vec2 local)>;

class SceneRenderer {
 public:
  // `rasterDir`: where rasterised sprites are kept between runs (empty: nowhere).
  SceneRenderer(SDL_Renderer* renderer, const std::string& contentDir, const std::string& rasterDir = {});

  // Draws into the current render target, the whole output, with the logical
  // screen where `fit` puts it. Draws nothing and returns false when the
  // frame is the one drawn last time, unless `force`.
  // Draws nothing and returns false, too, while pictures of the frame are
  // still being rasterised aside: the screen keeps its last whole frame.
  // Those are waited for until `waitUntil` (by default kWaitInFrame from now)
  // before the frame is held back.
  using Clock = std::chrono::steady_clock;
  // Most pictures come in time, and the frame, drawn after the wait, still
  // takes no more than a display's would (a full new screen draws in up to 10 ms).
  static constexpr std::chrono::milliseconds kWaitInFrame{6};
  bool draw(Engine& engine, const ScreenFit& fit, bool force = false,
            std::optional<Clock::time_point> waitUntil = std::nullopt);
  // The frame held back last, drawn now: waits for its pictures, and settles.
  void finish(Engine& engine, const ScreenFit& fit);
  // True when the last frame was held back for its pictures.
  bool held() const { return held_ > 0; }
  // Pictures not yet made are rasterised on `threads` helper threads, and new
  // texts are rendered a few at a time; a frame waits until it has them all.
  void rasteriseAside(int threads) {
    sprites_.rasteriseAside(threads);
    if (threads > 0) texts_.spreadRenders();
  }
  // Rasters made when the game was built, read before the raster cache.
  void readShippedFrom(const std::string& dir) {
    sprites_.readShippedFrom(dir);
    texts_.readShippedFrom(dir);
  }
  const SpriteCache& sprites() const { return sprites_; }
  const TextCache& texts() const { return texts_; }

 private:
  struct WorldItem {
    const Component* component;
    int order;
  };

  // One textured quad of a frame: the local rectangle lo..hi with the
  // texture's left `u1` part, its corners in logical pixels.
  struct Op {
    SDL_Texture* texture;
    vec2 lo, hi;
    std::array<vec2, 4> corners;
    float u1;
    Color color;
    bool clip;  // kept inside the logical screen (buttons and panels)
    bool operator==(const Op&) const = default;
  };

  void gather(Engine& engine);
  bool drawFrame(Engine& engine, bool force, bool wait, Clock::time_point waitUntil = {});
  void collectWorld(GameObject& obj, const Camera& camera);
  void gatherUi(GameObject& obj);
  void gatherComponent(const Component& c, const Mapper& map, bool ui);
  void gatherImage(const Image& image, const Mapper& map, bool ui);
  void gatherLabel(const Label& label, const Mapper& map, bool ui);
  void gatherQuad(SDL_Texture* texture, const Mapper& map, vec2 lo, vec2 hi, float u1, Color color, bool clip);
  void quad(const Op& op, const Mapper& map);

  SDL_Renderer* renderer_;
  QuadPainter painter_;  // before the caches: they report to it while they are destroyed
  SpriteCache sprites_;
  TextCache texts_;
  float scale_ = 1;
  ScreenFit fit_, lastFit_;
  bool keepWorld_ = false;  // the world's pictures are kept on disk too
  std::vector<WorldItem> world_;
  std::vector<MeshTriangle> triangles_, lastTriangles_;
  std::vector<Op> ops_, lastOps_;
  std::vector<Mapper> maps_;
  SDL_Color background_{0, 0, 0, 255}, lastBackground_{0, 0, 0, 0};
  bool drawnOnce_ = false;
  // Each picture's pixel size in the last frame: one that changes is in motion.
  std::unordered_map<const Image*, std::pair<int, int>> sizes_, lastSizes_;
  // Labels on screen in this frame and the last.
  std::unordered_set<const Label*> labels_, lastLabels_;
  // What lastSizes_ was when the held frame was gathered, to gather it alike.
  std::unordered_map<const Image*, std::pair<int, int>> heldSizes_;
  int held_ = 0;  // frames held back in a row
  std::chrono::steady_clock::time_point heldSince_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};


}  // namespace rillmark::sdl
