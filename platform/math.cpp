#include "platform/math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rillmark {

quat eulerToQuat(vec3 d) {
  const vec3 r = glm::radians(d);
  const quat qx = glm::angleAxis(r.x, vec3(1, 0, 0));
  const quat qy = glm::angleAxis(r.y, vec3(0, 1, 0));
  const quat qz = glm::angleAxis(r.z, vec3(0, 0, 1));
  return qy * qx * qz;
}

float wrapDegrees(float a) {
  float w = std::fmod(a, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 360.0f) w -= 360.0f;
  return w;
}

float deltaAngle(float a, float b) {
  float d = wrapDegrees(b - a);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

vec3 quatToEuler(quat q) {
  // Matrix of Ry(b) * Rx(a) * Rz(c): m12 = -sin a, m02 = sin b cos a, m22 = cos b cos a,
  // m10 = cos a sin c, m11 = cos a cos c. Doubles keep the singular case stable.
  const glm::dmat3 m = glm::mat3_cast(glm::dquat(q.w, q.x, q.y, q.z));
  auto at = [&](int row, int col) { return m[col][row]; };
  const double s = std::clamp(-at(1, 2), -1.0, 1.0);
  double a, b, c;
  if (std::abs(s) < 0.999999) {
    a = std::asin(s);
    b = std::atan2(at(0, 2), at(2, 2));
    c = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Gimbal lock: only b - c (pitch +90) or b + c (pitch -90) is defined; put it all in b.
    a = s > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    c = 0;
    b = s > 0 ? std::atan2(at(0, 1), at(0, 0)) : std::atan2(-at(0, 1), at(0, 0));
  }
  return {wrapDegrees(float(glm::degrees(a))), wrapDegrees(float(glm::degrees(b))),
          wrapDegrees(float(glm::degrees(c)))};
}

}  // namespace rillmark
