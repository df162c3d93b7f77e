#include "platform/sdl/sdl_mesh.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace rillmark::sdl {
namespace {

// Light from above and from the upper left of the top-down board view.
const vec3 kToLight = glm::normalize(vec3(-0.35f, 1.0f, 0.45f));
constexpr float kAmbient = 0.38f;

SDL_Color shade(Color c, float light) {
  auto b = [](float v) { return Uint8(std::lround(clamp01(v) * 255)); };
  return {b(c.r * light), b(c.g * light), b(c.b * light), b(c.a)};
}

float lambert(vec3 normal) {
  return kAmbient + (1 - kAmbient) * std::max(0.0f, glm::dot(normal, kToLight));
}

}  // namespace

void projectMesh(const MeshRenderer& mr, const Camera& camera, const ScreenFit& fit,
                 std::vector<MeshTriangle>& out) {
  if (!mr.mesh) return;
  const Mesh& m = *mr.mesh;
  const GameObject& obj = *mr.gameObject();
  const mat4 toWorld = obj.localToWorld();
  const glm::mat3 normalToWorld = glm::transpose(glm::inverse(glm::mat3(toWorld)));
  const Color tint = mr.material ? mr.material->color : Color{};
  const GameObject& camObj = *camera.gameObject();
  const vec3 camPos = camObj.position(), camForward = camObj.forward();

  // Camera::worldToScreen's arithmetic with the camera's matrices made once per
  // mesh: rebuilding them for every vertex cost more than the rest of the mesh.
  const mat4 worldToClip = camera.viewProjection(kScreenSize);
  std::vector<vec3> world(m.positions.size());
  std::vector<std::optional<vec3>> screen(m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    world[i] = vec3(toWorld * vec4(m.positions[i], 1));
    const vec4 clip = worldToClip * vec4(world[i], 1);
    if (clip.w <= 1e-6f) continue;
    const vec3 ndc = vec3(clip) / clip.w;
    screen[i] = vec3((ndc.x + 1) * 0.5f * kScreenSize.x, (1 - ndc.y) * 0.5f * kScreenSize.y, (ndc.z + 1) * 0.5f);
  }
  const bool smooth = m.normals.size() == m.positions.size();
  const bool coloured = m.colors.size() == m.positions.size();

  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const unsigned idx[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
    if (idx[0] >= world.size() || idx[1] >= world.size() || idx[2] >= world.size()) continue;
    bool visible = true, beyondFar = true;
    for (unsigned i : idx) {
      if (!screen[i] || screen[i]->z < 0) visible = false;
      else if (screen[i]->z <= 1) beyondFar = false;
    }
    if (!visible || beyondFar) continue;

    vec3 face(0, 1, 0);
    if (mr.lit && !smooth) {
      const vec3 n = glm::cross(world[idx[1]] - world[idx[0]], world[idx[2]] - world[idx[0]]);
      const float len = glm::length(n);
      if (len > 0) face = n / len;
      // Winding is not known, so a face is lit on the side the camera sees.
      const vec3 view = camera.orthographic ? camForward : world[idx[0]] - camPos;
      if (glm::dot(face, view) > 0) face = -face;
    }
    MeshTriangle tri;
    tri.depth = 0;
    for (int k = 0; k < 3; ++k) {
      const unsigned i = idx[k];
      // Vertex colours are tinted by the material, so a material fade works on both.
      const Color base = coloured ? m.colors[i] * tint : tint;
      float light = 1;
      if (mr.lit) light = lambert(smooth ? glm::normalize(normalToWorld * m.normals[i]) : face);
      const vec2 at = fit.toPixels(vec2(*screen[i]));
      tri.v[k].position = {at.x, at.y};
      tri.v[k].color = shade(base, light);
      tri.v[k].tex_coord = {0, 0};
      tri.depth += screen[i]->z / 3;
    }
    out.push_back(tri);
  }
}

void drawMeshTriangles(SDL_Renderer* renderer, std::vector<MeshTriangle>& triangles,
                       std::vector<SDL_Vertex>& scratch) {
  if (triangles.empty()) return;
  std::stable_sort(triangles.begin(), triangles.end(),
                   [](const MeshTriangle& a, const MeshTriangle& b) { return a.depth > b.depth; });
  scratch.clear();
  for (const auto& t : triangles) scratch.insert(scratch.end(), t.v, t.v + 3);
  // Runs of opaque triangles go unblended: SDL's software rasteriser blends a
  // triangle through a temporary surface of its own, which costs more than
  // drawing it. Runs keep the far-to-near order.
  auto opaque = [](const MeshTriangle& t) {
    return t.v[0].color.a == 255 && t.v[1].color.a == 255 && t.v[2].color.a == 255;
  };
  for (size_t start = 0; start < triangles.size();) {
    const bool solid = opaque(triangles[start]);
    size_t end = start + 1;
    while (end < triangles.size() && opaque(triangles[end]) == solid) ++end;
    SDL_SetRenderDrawBlendMode(renderer, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer, nullptr, scratch.data() + start * 3, int((end - start) * 3), nullptr, 0);
    start = end;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

}  // namespace rillmark::sdl
