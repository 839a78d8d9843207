// Small placement helpers shared by the physics sources: comparing node placements and
// seeing them from a body's frame.
#pragma once

#include <box2d/box2d.h>

#include <cmath>

#include "engine/math.h"

namespace engine::physics_internal {

// Differences in a collider's placement below this are float noise from moving its body.
constexpr float kPlacementTolerance = 1e-5f;

// Bit-equal: nothing has touched the node since the world last saw it.
inline bool SamePlacement(const Affine& p, const Affine& q) {
    return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty &&
           p.zOffset == q.zOffset;
}

inline bool NearPlacement(const Affine& p, const Affine& q) {
    auto near = [](float x, float y) {
        return std::fabs(x - y) <= kPlacementTolerance * (1.0f + std::fabs(x));
    };
    return near(p.a, q.a) && near(p.b, q.b) && near(p.c, q.c) && near(p.d, q.d) &&
           near(p.tx, q.tx) && near(p.ty, q.ty);
}

// A node's world placement seen from a body's frame (position and rotation, no scale).
inline Affine InFrame(const b2Transform& frame, const Affine& world) {
    Affine inverse;
    inverse.a = frame.q.c;
    inverse.b = -frame.q.s;
    inverse.c = frame.q.s;
    inverse.d = frame.q.c;
    inverse.tx = -(frame.q.c * frame.p.x + frame.q.s * frame.p.y);
    inverse.ty = -(-frame.q.s * frame.p.x + frame.q.c * frame.p.y);
    return inverse * world;
}

inline bool Finite(const Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// The same turn, between -pi and pi.
inline float WrapAngle(float radians) {
    return std::remainder(radians, 2.0f * kPi);
}

}  // namespace engine::physics_internal
