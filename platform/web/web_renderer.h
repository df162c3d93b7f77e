#pragma once
// Draws a scene with WebGL in the desktop renderer's order: the world through
// the main camera (meshes with a depth buffer, then sprites and labels by
// sortingOrder), then every root Canvas in ascending sortOrder. Sprites and
// text are rasterised by the browser at the size they are seen. As on the
// desktop, a frame is gathered first and drawn only when it differs from the
// last one drawn.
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
  // Draws into the current target at `pixelScale` pixels per logical pixel;
  // draws nothing and returns false when the frame is the last one drawn,
  // unless `force`.
  bool draw(Engine& engine, float pixelScale, bool force = false);

 private:
  struct Vertex {
    vec4 clip;
    vec2 uv;
    Color color;
  };
  struct Run {
    int texture, first, count;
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
  void drawComponent(const Component& c, const Mapper& map);
  void drawImage(const Image& image, const Mapper& map);
  void drawLabel(const Label& label, const Mapper& map);
  void quad(int texture, const Mapper& map, vec2 lo, vec2 hi, float u1, Color color);
  void gatherMeshes(const Camera& camera);
  int spriteTexture(const std::string& name, vec2 pixels);
  const Text* text(const Label& label, int pixelSize, int wrap);
  GpuMesh& gpuMesh(const std::shared_ptr<const Mesh>& mesh);
  bool sameAsLast() const;
  void endFrame();

  float scale_ = 1;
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
  std::unordered_map<std::string, Sprite> sprites_;
  std::map<std::tuple<std::string, int, uint32_t, uint32_t, bool, int, int>, Text> texts_;
  std::unordered_map<const Mesh*, GpuMesh> gpuMeshes_;
};

}  // namespace rillmark::web
