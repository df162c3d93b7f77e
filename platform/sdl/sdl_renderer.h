#pragma once
// Draws a scene: the world through the main camera (meshes depth-sorted, then
// sprites and labels in hierarchy order by sortingOrder), then every root
// Canvas on top in ascending sortOrder. Positions come from the same
// projection helpers the hit tests use.
#include <SDL.h>

#include <functional>
#include <optional>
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
  SceneRenderer(SDL_Renderer* renderer, const std::string& contentDir);

  // Draws into the current render target, which holds `pixelScale` pixels per
  // logical pixel of kScreenSize.
  void draw(Engine& engine, float pixelScale);

 private:
  struct WorldItem {
    const Component* component;
    int order;
  };

  void collectWorld(GameObject& obj, const Camera& camera);
  void drawUi(GameObject& obj);
  void drawComponent(const Component& c, const Mapper& map);
  void drawImage(const Image& image, const Mapper& map);
  void drawLabel(const Label& label, const Mapper& map);
  // Draws the local rectangle lo..hi with the texture's left `u1` part.
  void quad(SDL_Texture* texture, const Mapper& map, vec2 lo, vec2 hi, float u1, Color color);

  SDL_Renderer* renderer_;
  QuadPainter painter_;  // before the caches: they report to it while they are destroyed
  SpriteCache sprites_;
  TextCache texts_;
  float scale_ = 1;
  std::vector<WorldItem> world_;
  std::vector<MeshTriangle> triangles_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace rillmark::sdl
