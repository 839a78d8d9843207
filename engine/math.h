// Math: the small vector types of the scene (2D and 3D, float) and the 2D affine placement that
// transforms compose. The game is 2D: rotation is about z only; z of positions and scales is
// carried along so that code written against 3D placements keeps its meaning.
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    static constexpr Vec3 One() { return {1, 1, 1}; }
};

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

// A placement in the plane plus z: p' = M * p + t for x and y; z' = zScale * z + zOffset.
// M = [a c; b d] in column form, so (a, b) is where the x axis goes.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;
    float zScale = 1, zOffset = 0;

    static Affine FromTrs(Vec3 position, float rotationDegrees, Vec3 scale) {
        const float r = rotationDegrees * kDegToRad;
        const float cs = std::cos(r), sn = std::sin(r);
        Affine m;
        m.a = cs * scale.x;
        m.b = sn * scale.x;
        m.c = -sn * scale.y;
        m.d = cs * scale.y;
        m.tx = position.x;
        m.ty = position.y;
        m.zScale = scale.z;
        m.zOffset = position.z;
        return m;
    }

    Affine operator*(const Affine& o) const {
        Affine m;
        m.a = a * o.a + c * o.b;
        m.b = b * o.a + d * o.b;
        m.c = a * o.c + c * o.d;
        m.d = b * o.c + d * o.d;
        m.tx = a * o.tx + c * o.ty + tx;
        m.ty = b * o.tx + d * o.ty + ty;
        m.zScale = zScale * o.zScale;
        m.zOffset = zScale * o.zOffset + zOffset;
        return m;
    }

    Vec3 TransformPoint(Vec3 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, zScale * p.z + zOffset};
    }

    // The inverse, or the identity for a degenerate (zero-scale) placement.
    Affine Inverse() const {
        Affine m;
        const float det = a * d - b * c;
        if (std::fabs(det) < 1e-20f) {
            return m;
        }
        const float inv = 1.0f / det;
        m.a = d * inv;
        m.b = -b * inv;
        m.c = -c * inv;
        m.d = a * inv;
        m.tx = -(m.a * tx + m.c * ty);
        m.ty = -(m.b * tx + m.d * ty);
        if (std::fabs(zScale) >= 1e-20f) {
            m.zScale = 1.0f / zScale;
            m.zOffset = -zOffset / zScale;
        }
        return m;
    }

    Vec3 Translation() const { return {tx, ty, zOffset}; }
    // Rotation of the x axis, in degrees.
    float RotationDegrees() const { return std::atan2(b, a) * kRadToDeg; }
    // Scale along the rotated axes; a mirrored placement shows as a negative y scale. A skew
    // (from a rotated child under a non-uniformly scaled parent) cannot be expressed and is lost.
    Vec3 Scale() const {
        const float sx = std::sqrt(a * a + b * b);
        const float det = a * d - b * c;
        return {sx, sx > 0 ? det / sx : std::sqrt(c * c + d * d), zScale};
    }
};

}  // namespace engine
