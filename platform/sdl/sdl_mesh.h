#pragma once
// Meshes for the painter's algorithm: every triangle of every mesh in a frame
// is projected and lit here, then all are drawn together from far to near.
#include <SDL.h>

#include <vector>

#include "platform/render.h"

namespace rillmark::sdl {

struct MeshTriangle {
  SDL_Vertex v[3];
  float depth;  // mean screen depth, 0 near .. 1 far
};

// Adds the mesh's visible triangles; those reaching behind the near plane are
// dropped. `fit` places logical pixels on the target.
void projectMesh(const MeshRenderer& mesh, const Camera& camera, const ScreenFit& fit,
                 std::vector<MeshTriangle>& out);
// Sorts far to near and draws without texture.
void drawMeshTriangles(SDL_Renderer* renderer, std::vector<MeshTriangle>& triangles,
                       std::vector<SDL_Vertex>& scratch);

}  // namespace rillmark::sdl
