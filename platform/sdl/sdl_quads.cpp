#include "platform/sdl/sdl_quads.h"

#include <algorithm>
#include <cmath>

namespace rillmark::sdl {
namespace {

constexpr float kTolerance = 0.05f;  // pixels
constexpr long long kKeepFrames = 120;

Uint8 byte(float v) { return Uint8(std::lround(clamp01(v) * 255)); }

void modulate(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, byte(c.r), byte(c.g), byte(c.b));
  SDL_SetTextureAlphaMod(t, byte(c.a));
}

}  // namespace

QuadPainter::QuadPainter(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

QuadPainter::~QuadPainter() {
  for (auto& [key, r] : rotated_)
    if (r.texture) SDL_DestroyTexture(r.texture);
}

bool QuadPainter::drawRect(SDL_Texture* texture, const std::array<vec2, 4>& c, float u1, Color color,
                           bool opaque) {
  const vec2 across = c[1] - c[0], up = c[3] - c[0];
  const float w = glm::length(across), h = glm::length(up);
  if (w < 1 || h < 1) return false;
  // A mirrored upright copy (scenery filling a wide screen) is a flipped copy.
  if (auto m = mirrored(c)) {
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    modulate(texture, color);
    const SDL_Rect src{0, 0, std::max(1, int(std::lround(float(tw) * u1))), th};
    if (m->first.w < 1 || m->first.h < 1) return true;
    SDL_RenderCopyExF(renderer_, texture, &src, &m->first, 0, nullptr, m->second);
    return true;
  }
  // A rectangle, not mirrored (screen y runs down, so "up" turns clockwise from "across").
  if (std::abs(glm::dot(across, up)) > kTolerance * std::max(w, h)) return false;
  if (glm::length(c[2] - (c[1] + up)) > kTolerance) return false;
  if (across.x * up.y - across.y * up.x >= 0) return false;

  int tw = 0, th = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  modulate(texture, color);
  if (std::abs(across.y) <= kTolerance && across.x > 0) {
    const SDL_Rect src{0, 0, std::max(1, int(std::lround(float(tw) * u1))), th};
    const SDL_FRect dst = *upright(c);
    if (dst.w < 1 || dst.h < 1) return true;
    const bool copy = opaque && byte(color.a) == 255;
    if (copy) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopyF(renderer_, texture, &src, &dst);
    if (copy) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return true;
  }

  if (!software_) return false;
  const float degrees = glm::degrees(std::atan2(across.y, across.x));
  const float a = glm::radians(degrees), ca = std::abs(std::cos(a)), sa = std::abs(std::sin(a));
  const int bw = int(std::ceil(w * ca + h * sa)) + 2, bh = int(std::ceil(w * sa + h * ca)) + 2;
  // The copy lands on whole pixels; the picture's own sub-pixel offset is drawn into the cache.
  const vec2 origin = (c[0] + c[2]) * 0.5f - vec2(bw, bh) * 0.5f;
  const vec2 whole = glm::floor(origin), phase = glm::round((origin - whole) * 4.0f) / 4.0f;
  const Key key{texture, int(std::lround(u1 * 1000)), int(std::lround(w * 10)), int(std::lround(h * 10)),
                int(std::lround(degrees * 10)), int(phase.x * 4), int(phase.y * 4)};
  auto it = rotated_.find(key);
  if (it == rotated_.end()) {
    // A turning picture has a new angle every frame: only one that holds still
    // is worth a texture. In the first frame drawn nothing has turned yet, and
    // making the copy costs less than blending the turned triangles.
    auto seen = seen_.find(key);
    if (frame_ > 0 && (seen == seen_.end() || seen->second < frame_ - 1)) {
      seen_[key] = frame_;
      return false;
    }
    if (seen != seen_.end()) seen_.erase(seen);
    Rotated r;
    r.width = bw;
    r.height = bh;
    r.texture = rotate(texture, {w, h}, degrees, u1, phase, bw, bh);
    it = rotated_.emplace(key, r).first;
  }
  Rotated& r = it->second;
  r.lastUsed = frame_;
  if (!r.texture) return false;
  const SDL_FRect dst{whole.x, whole.y, float(r.width), float(r.height)};
  modulate(r.texture, color);
  SDL_RenderCopyF(renderer_, r.texture, nullptr, &dst);
  return true;
}

std::optional<SDL_FRect> QuadPainter::upright(const std::array<vec2, 4>& c) {
  const vec2 across = c[1] - c[0], up = c[3] - c[0];
  const float w = glm::length(across), h = glm::length(up);
  if (w < 1 || h < 1) return std::nullopt;
  // A rectangle, not mirrored (screen y runs down, so "up" turns clockwise from "across").
  if (std::abs(glm::dot(across, up)) > kTolerance * std::max(w, h)) return std::nullopt;
  if (glm::length(c[2] - (c[1] + up)) > kTolerance) return std::nullopt;
  if (across.x * up.y - across.y * up.x >= 0) return std::nullopt;
  if (std::abs(across.y) > kTolerance || across.x <= 0) return std::nullopt;
  // Whole pixels, chosen as the triangle filler would: by whose centre is inside.
  const float x0 = std::round(c[3].x), y0 = std::round(c[3].y);
  return SDL_FRect{x0, y0, std::round(c[2].x) - x0, std::round(c[0].y) - y0};
}

std::optional<std::pair<SDL_FRect, SDL_RendererFlip>> QuadPainter::mirrored(const std::array<vec2, 4>& c) {
  const vec2 across = c[1] - c[0], up = c[3] - c[0];
  if (std::abs(across.y) > kTolerance || std::abs(up.x) > kTolerance) return std::nullopt;
  if (std::abs(across.x) < 1 || std::abs(up.y) < 1) return std::nullopt;
  if (glm::length(c[2] - (c[1] + up)) > kTolerance) return std::nullopt;
  // Mirrored along one axis only: along both it is a half turn, which the
  // turned pictures' path draws as it always has.
  if (across.x * up.y - across.y * up.x <= 0) return std::nullopt;
  // Screen y runs down: an unmirrored picture's "up" points to smaller y.
  const int flip = across.x < 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_VERTICAL;
  const float x0 = std::round(std::min(c[0].x, c[1].x)), x1 = std::round(std::max(c[0].x, c[1].x));
  const float y0 = std::round(std::min(c[0].y, c[3].y)), y1 = std::round(std::max(c[0].y, c[3].y));
  return std::pair{SDL_FRect{x0, y0, x1 - x0, y1 - y0}, SDL_RendererFlip(flip)};
}

bool QuadPainter::fillRect(const std::array<vec2, 4>& c, SDL_Color pixel, Color color) {
  auto dst = upright(c);
  if (!dst)
    if (auto m = mirrored(c)) dst = m->first;
  if (!dst) return false;
  if (dst->w < 1 || dst->h < 1) return true;
  // The texture copy's own sums: the pixel times the tint, in bytes.
  auto tint = [](Uint8 p, float t) { return Uint8(unsigned(p) * byte(t) / 255); };
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, tint(pixel.r, color.r), tint(pixel.g, color.g), tint(pixel.b, color.b),
                         tint(pixel.a, color.a));
  SDL_RenderFillRectF(renderer_, &*dst);
  return true;
}

SDL_Texture* QuadPainter::rotate(SDL_Texture* texture, vec2 size, float degrees, float u1, vec2 phase, int w,
                                 int h) {
  const float a = glm::radians(degrees);
  SDL_Texture* out = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!out) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, out);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);

  int tw = 1, th = 1;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  const float du = 0.5f / float(tw), dv = 0.5f / float(th);
  const float ub = du + u1 * (1 - 2 * du);
  const vec2 centre = vec2(float(w), float(h)) * 0.5f + phase;
  const vec2 ax(std::cos(a), std::sin(a)), ay(std::sin(a), -std::cos(a));  // across, and up on screen
  const vec2 corner[4] = {centre - ax * size.x * 0.5f - ay * size.y * 0.5f,
                          centre + ax * size.x * 0.5f - ay * size.y * 0.5f,
                          centre + ax * size.x * 0.5f + ay * size.y * 0.5f,
                          centre - ax * size.x * 0.5f + ay * size.y * 0.5f};
  const float uv[4][2] = {{du, 1 - dv}, {ub, 1 - dv}, {ub, dv}, {du, dv}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {{corner[i].x, corner[i].y}, {255, 255, 255, 255}, {uv[i][0], uv[i][1]}};
  static const int indices[6] = {0, 1, 2, 0, 2, 3};
  // Copied, not blended: the cache keeps the picture's own alpha for the later blend.
  SDL_BlendMode mode;
  SDL_GetTextureBlendMode(texture, &mode);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
  SDL_SetTextureBlendMode(texture, mode);
  SDL_SetRenderTarget(renderer_, previous);
  SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
  return out;
}

void QuadPainter::endFrame() {
  ++frame_;
  for (auto it = rotated_.begin(); it != rotated_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = rotated_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = seen_.begin(); it != seen_.end();) it = it->second < frame_ - 2 ? seen_.erase(it) : std::next(it);
}

bool QuadPainter::settling() const {
  for (const auto& [key, frame] : seen_)
    if (frame == frame_ - 1) return true;
  return false;
}

void QuadPainter::forget(SDL_Texture* texture) {
  for (auto it = rotated_.begin(); it != rotated_.end();) {
    if (std::get<0>(it->first) == texture) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = rotated_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = seen_.begin(); it != seen_.end();)
    it = std::get<0>(it->first) == texture ? seen_.erase(it) : std::next(it);
}

}  // namespace rillmark::sdl
