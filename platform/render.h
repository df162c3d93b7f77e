#pragma once
// What the renderer draws: cameras, world sprites, meshes, and the screen-space
// UI under a Canvas. The projection helpers here are shared by drawing and hit
// testing, so that what is seen is what is clicked.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/object.h"

namespace rillmark {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  static Color rgb(int r, int g, int b, int a = 255) {
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
  }
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  bool operator==(const Color&) const = default;
};

struct Ray {
  vec3 origin;
  vec3 direction;  // unit length
};

// Logical screen size every scene is laid out for (portrait).
inline constexpr vec2 kScreenSize{540, 960};

// Looks along its local +z. Orthographic size is half the visible height.
class Camera : public Behaviour<Camera> {
 public:
  bool orthographic = true;
  float orthographicSize = 480;
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 5000;
  Color background = Color::rgb(40, 90, 120);
  int depth = 0;

  mat4 view() const;
  mat4 projection(vec2 screen) const;
  // Screen pixel (origin top left, y down) and depth in 0..1; nullopt behind the camera.
  std::optional<vec3> worldToScreen(vec3 world, vec2 screen) const;
  // The same in two steps, for mapping many points of one frame: the world to
  // clip space matrix once, then each point.
  mat4 viewProjection(vec2 screen) const { return projection(screen) * view(); }
  static std::optional<vec3> toScreen(const mat4& viewProjection, vec3 world, vec2 screen);
  Ray screenPointToRay(vec2 pixel, vec2 screen) const;

  // The active camera with the highest depth.
  static Camera* main(Engine& engine);
};

// A root whose subtree is screen-space UI: units are logical pixels, origin at the
// screen centre, y up. Canvases draw over the world, in ascending sortOrder.
class Canvas : public Behaviour<Canvas> {
 public:
  int sortOrder = 0;
  // Canvas units to screen pixels for an object under this canvas.
  static mat4 toScreen(vec2 screen);
};

// The area of a UI object; `raycastTarget` elements take pointer events and block the world.
class RectBox : public Behaviour<RectBox> {
 public:
  vec2 size{100, 100};
  vec2 pivot{0.5f, 0.5f};
  bool raycastTarget = true;
};

// A picture by sprite name; in the UI it fills its RectBox, in the world it is
// a quad of `size` units in the object's local x-y plane.
class Image : public Behaviour<Image> {
 public:
  std::string sprite;
  Color color;
  vec2 size{100, 100};
  int sortingOrder = 0;  // world sprites: higher draws later
  bool raycastTarget = true;
  float fillAmount = 1;  // horizontal fill from the left, 0..1
};

enum class TextAlign { Left, Center, Right };

class Label : public Behaviour<Label> {
 public:
  std::string text;
  float fontSize = 32;
  Color color;
  TextAlign align = TextAlign::Center;
  vec2 size{400, 60};
  bool bold = true;
  Color outline{0, 0, 0, 0};
  int sortingOrder = 0;
};

// Float properties by name and a colour, shared by the meshes that use it.
class Material {
 public:
  Color color;
  float getFloat(const std::string& name, float absent = 0) const;
  void setFloat(const std::string& name, float v) { floats_[name] = v; }
  bool hasFloat(const std::string& name) const { return floats_.count(name) > 0; }

 private:
  std::map<std::string, float> floats_;
};

struct Mesh {
  std::vector<vec3> positions;
  std::vector<vec3> normals;   // per vertex; empty: flat shading from faces
  std::vector<Color> colors;   // per vertex; empty: material colour
  std::vector<unsigned> indices;
};

class MeshRenderer : public Behaviour<MeshRenderer> {
 public:
  std::shared_ptr<const Mesh> mesh;
  std::shared_ptr<Material> material = std::make_shared<Material>();
  bool lit = true;
};

// Which canvas an object belongs to, if any.
Canvas* canvasOf(const GameObject& obj);
// Corners of a UI rect in screen pixels: bottom left, bottom right, top right, top left.
std::array<vec2, 4> uiCorners(const GameObject& obj, vec2 size, vec2 pivot, vec2 screen);
bool pointInQuad(vec2 p, const std::array<vec2, 4>& q);

// Drawing helpers every renderer shares, so backends lay pictures out alike.
// The pixels a picture drawn onto the screen quad q (corners as uiCorners)
// spans along its width and its height: the longer of each pair of edges.
vec2 quadExtent(const std::array<vec2, 4>& q);
// Where a label's rendered text, `textSize` local units large, sits in the
// label's box: its lower left and upper right corners, aligned as the label says.
std::pair<vec2, vec2> labelTextRect(const Label& label, vec2 textSize);
// The corners lo, (hi.x, lo.y), hi, (lo.x, hi.y) of a local rectangle through a
// mapping that may refuse a point (behind the camera): false when one is refused.
template <class Map, class Point>
bool mapCorners(const Map& map, vec2 lo, vec2 hi, std::array<Point, 4>& out) {
  const vec2 local[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  for (size_t i = 0; i < 4; ++i) {
    auto p = map(local[i]);
    if (!p) return false;
    out[i] = *p;
  }
  return true;
}

}  // namespace rillmark
