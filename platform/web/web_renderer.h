#pragma once
// Draws a scene with WebGL in the desktop renderer's order: the world through
// the main camera (meshes with a depth buffer, then sprites and labels by
// sortingOrder), then every root Canvas in ascending sortOrder. Sprites and
// text are rasterised by the browser at the size they are seen. As on the
// desktop, a frame is gathered first and drawn only when it differs from the
// last one drawn, and pictures are made a few milliseconds' worth a frame: a
// frame still missing some is held back and the last whole one stays up.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/render.h"

namespace rillmark {
class Engine;
}

namespace rillmark::web {

class SceneRenderer {
 public:
  // Draws into the current target, the whole of it, with the logical screen
  // where `fit` puts it; draws nothing and returns false when the frame is the
  // last one drawn, unless `force`, or when it still lacks pictures, unless
  // `all` (then every picture is made now).
  bool draw(Engine& engine, const ScreenFit& fit, bool force = false, bool all = false);
  // The frame drawn whole into another target (a capture), every picture at
  // its own size; what moves on screen is not told by it.
  void drawAside(Engine& engine, const ScreenFit& fit) {
    auto sizes = std::move(lastSizes_);
    lastSizes_.clear();
    const int held = held_;
    draw(engine, fit, true, true);
    lastSizes_ = std::move(sizes);
    held_ = held;
  }
  // True while the last frame was held back for its pictures.
  bool held() const { return held_ > 0; }

 private:
  struct Vertex {
    vec4 clip;
    vec2 uv;
    Color color;
  };
  struct Run {
    int texture, first, count;
    int clip;  // 1: kept inside the logical screen (buttons and panels)
  };
  // One mesh draw: its model, view-projection and normal matrices, tint, camera
  // position and forward, as rm_mesh_draw takes them.
  struct MeshDraw {
    int id;
    float params[51];
    int lit, smooth, ortho, blended;
  };
  struct Sized {
    int texture = 0;
    long long lastUsed = 0;
  };
  struct Sprite {
    int kind = 0;  // 0 missing, 1 bitmap, 2 SVG
    vec2 native{0, 0};
    std::map<std::pair<int, int>, Sized> sizes;
  };
  struct Text {
    int texture = 0, width = 0, height = 0;
    long long lastUsed = 0;
  };
  // A text's renderings, by pixel size and wrapping width.
  struct TextSizes {
    std::map<std::pair<int, int>, Text> sizes;
  };
  struct GpuMesh {
    std::weak_ptr<const Mesh> mesh;
    int id = 0;
    size_t vertices = 0, indices = 0;
    bool translucent = false;
    long long lastUsed = 0;
  };
  // Where a point of an object's local x-y plane lands, in clip space.
  using Mapper = std::function<std::optional<vec4>(vec2 local)>;

  void collectWorld(GameObject& obj);
  void drawUi(GameObject& obj);
  void drawComponent(const Component& c, const Mapper& map, bool ui);
  void drawImage(const Image& image, const Mapper& map, bool ui);
  void drawLabel(const Label& label, const Mapper& map, bool ui);
  void quad(int texture, const Mapper& map, vec2 lo, vec2 hi, float u1, Color color);
  void gatherMeshes(const Camera& camera);
  int spriteTexture(const std::string& name, vec2 pixels, bool moving, vec2 resting);
  // The texture at w x h, made now if the frame's budget allows (0 if not).
  Sized* makeSprite(Sprite& s, const std::string& name, int w, int h);
  // The rendering to draw, and its pixel size (which differs from the one asked
  // for while the label is in motion).
  // `size` and `resting`: pixel size and wrapping width.
  const Text* text(const Label& label, std::pair<int, int> size, std::pair<int, int> resting, bool moving,
                   bool appearing, int& madeAt);
  bool overBudget();
  void spent(double since);
  GpuMesh& gpuMesh(const std::shared_ptr<const Mesh>& mesh);
  bool sameAsLast() const;
  void endFrame();

  float scale_ = 1;
  ScreenFit fit_;
  mat4 fitClip_{1};
  bool clip_ = false;  // for the quads that follow
  long long frame_ = 0;
  std::vector<std::pair<const Component*, int>> world_;
  std::vector<const MeshRenderer*> meshes_;
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  std::vector<MeshDraw> meshDraws_;
  Color background_{0, 0, 0, 1};
  // The last frame drawn.
  bool drawnOnce_ = false;
  std::vector<Vertex> lastVertices_;
  std::vector<Run> lastRuns_;
  std::vector<MeshDraw> lastMeshDraws_;
  Color lastBackground_{0, 0, 0, 1};
  std::vector<float> scratch_;
  // This frame's making of pictures: what it spent, whether some wait for a later frame.
  bool all_ = false, waiting_ = false;
  double spentMs_ = 0;
  int made_ = 0;
  int held_ = 0;
  double heldSince_ = 0;
  // The pixel size of each picture and label this frame and the last: one
  // whose size changes is in motion.
  std::unordered_map<const void*, std::pair<int, int>> sizes_, lastSizes_;
  std::unordered_map<std::string, Sprite> sprites_;
  std::map<std::tuple<std::string, uint32_t, uint32_t, bool, int>, TextSizes> texts_;
  std::unordered_map<const Mesh*, GpuMesh> gpuMeshes_;
};

}  // namespace rillmark::web
