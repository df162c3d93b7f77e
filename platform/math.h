#pragma once
// Vector and rotation math shared by the engine and the game (glm underneath).
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rillmark {

using glm::mat4;
using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

inline float clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline float clamp01(float x) { return clamp(x, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Euler angles are degrees applied z, then x, then y: q = qy * qx * qz.
quat eulerToQuat(vec3 degrees);
// Inverse of eulerToQuat with angles in [0, 360). At a pitch of +-90 degrees the
// z angle is folded into y, so setting the result back gives the same rotation.
vec3 quatToEuler(quat q);

// Angle in degrees moved into [0, 360).
float wrapDegrees(float a);
// Signed shortest difference b - a in degrees, in (-180, 180].
float deltaAngle(float a, float b);

}  // namespace rillmark
