/*
 * Supplies the small value types and the arithmetic that carries a position from local space to
 * the screen. Euler angles in degrees become a quaternion, a quaternion with a translation and a
 * scale becomes a matrix through trs, and matrices are multiplied together and applied to points,
 * directions and boxes. Vectors count as columns, so in a product the right-hand factor acts
 * first, for quaternions and matrices alike. There is no shared state: operations return new
 * values, except the compound assignments and Bounds::encapsulate, which change their object.
 */
#pragma once
// Value types shared by the scene, the UI and the scripts: vectors, quaternion, colour,
// rectangle and a 4x4 matrix. Plain aggregates; left-handed, Y up, angles in degrees at the
// public surface.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    // Exact comparison of each component with no tolerance, as in the other types here; values
    // that went through different arithmetic may differ in the last bit.
    constexpr bool operator==(const Vector2&) const = default;
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static constexpr Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr bool operator==(const Vector3&) const = default;
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Gives a unit vector, or zero when the length is 1e-5 or less, so callers never divide by a
    // tiny length. (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: swapping a and b negates the result. X (1, 0, 0) cross Y (0, 1, 0) gives Z
    // (0, 0, 1).
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // t is not clamped: from 0 to 10, a t of 1.5 gives 15.
    static constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr bool operator==(const Vector4&) const = default;
};

// A rotation by an angle about a unit axis: x, y, z hold the axis times the sine of half the
// angle, w the cosine. The default w of 1 makes a fresh value the identity.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    constexpr bool operator==(const Quaternion&) const = default;

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Hamilton product: (a * b) * v equals a * (b * v), so b turns the vector first. Swapping the
    // factors generally gives another rotation.
    constexpr Quaternion operator*(Quaternion q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Computes t = 2 (q x v), then v + w t + q x t, which saves building a matrix. It holds for
    // unit quaternions only. For 90 degrees about Y, y and w are about 0.7071; v = (0, 0, 1) gives
    // t = (1.414, 0, 0) and the result (1, 0, 0).
    constexpr Vector3 operator*(Vector3 v) const {
        float tx = 2 * (y * v.z - z * v.y), ty = 2 * (z * v.x - x * v.z), tz = 2 * (x * v.y - y * v.x);
        return {v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz), v.z + w * tz + (x * ty - y * tx)};
    }
    constexpr Quaternion inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
    // Rotation about Z, then X, then Y (degrees), the usual order for Euler angles of a Y-up engine.
    static Quaternion euler(Vector3 degrees) {
        // Half angles, because a quaternion stores the sine and cosine of half the turn. The
        // return below is the product qY * qX * qZ written out, so Z acts first; eulerAngles()
        // depends on this order.
        float hx = degrees.x * kDeg2Rad * 0.5f, hy = degrees.y * kDeg2Rad * 0.5f, hz = degrees.z * kDeg2Rad * 0.5f;
        float cx = std::cos(hx), sx = std::sin(hx), cy = std::cos(hy), sy = std::sin(hy), cz = std::cos(hz),
              sz = std::sin(hz);
        return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
                cy * cx * cz + sy * sx * sz};
    }
    static Quaternion angleAxis(float degrees, Vector3 axis) {
        // The axis may have any length that is not near zero. A zero axis stays zero here, and the
        // result would then hold only the cosine and not be a unit quaternion.
        Vector3 n = axis.normalized();
        float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    Vector3 eulerAngles() const;
    static float dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Brings back unit length after rounding has crept in through repeated products; a quaternion
    // near zero has no direction to keep and becomes the identity.
    Quaternion normalized() const {
        float m = std::sqrt(dot(*this, *this));
        return m > 1e-8f ? Quaternion{x / m, y / m, z / m, w / m} : identity();
    }
};

inline Vector3 Quaternion::eulerAngles() const {
    // Inverse of euler(): extract X first (pitch), then Y and Z, wrapped to [0, 360).
    float sinX = 2 * (w * x - y * z);
    float ex, ey, ez;
    // At about 89.74 degrees of pitch and beyond, Y and Z turn about nearly the same axis and only
    // their combination can be recovered. euler({90, 50, 20}) reads back as about (90, 30, 0),
    // which is the same rotation. The branch also keeps a sine that rounding pushed past 1 away
    // from asin.
    if (std::fabs(sinX) >= 0.99999f) {
        ex = std::copysign(kPi / 2, sinX);
        ey = 2 * std::atan2(y, w);  // gimbal lock: fold Z into Y
        ez = 0;
    } else {
        ex = std::asin(sinX);
        // Both arguments carry the same factor cos X, which is positive in this branch, so atan2
        // yields the full angle with the right quadrant. The next line does the same for Z.
        ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
        ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
    }
    auto wrap = [](float rad) {
        // fmod keeps the sign of its input, so a negative angle needs one more turn: -90 becomes
        // 270.
        float d = std::fmod(rad * kRad2Deg, 360.0f);
        return d < 0 ? d + 360.0f : d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

// Float channels with no clamping, so sums and products may leave 0..1 until Color32::from clamps
// them. Arithmetic covers alpha too: white times 0.5f has an alpha of 0.5.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // Subtracts alpha as well, so two opaque colours differ by an alpha of 0; lerp needs that to
    // keep the blend opaque.
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    static constexpr Color lerp(Color a, Color b, float t) { return a + (b - a) * t; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// 8-bit RGBA colour, the vertex colour of meshes.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color32&) const = default;
    static Color32 from(Color c) {
        // Clamps before the cast, since a value above 255 would wrap in a byte, and rounds to
        // nearest: 0.5 gives 127.5 and so 128.
        auto q = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    constexpr Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : x(x), y(y), width(w), height(h) {}
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // The low edges belong to the rectangle and the high edges do not, so a point on the edge
    // shared by two neighbours falls in just one. Rect(0, 0, 10, 10) holds (0, 0) but not (10, 5),
    // and a width or height of zero or less holds nothing.
    constexpr bool contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
};

// Column-major 4x4 matrix: m[column][row].
struct Matrix4x4 {
    // Starts as the identity. Several builders below set only the entries that differ from it, so
    // changing this default would break them.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 trs(Vector3 t, Quaternion r, Vector3 s) {
        Matrix4x4 out;
        // Each column is where a scaled axis lands after rotation, so a point is scaled, then
        // rotated, then moved. With no rotation, scale 2 and translation (5, 0, 0), the point (1,
        // 0, 0) goes to (7, 0, 0).
        Vector3 cx = r * Vector3{s.x, 0, 0}, cy = r * Vector3{0, s.y, 0}, cz = r * Vector3{0, 0, s.z};
        out.m[0][0] = cx.x; out.m[0][1] = cx.y; out.m[0][2] = cx.z; out.m[0][3] = 0;
        out.m[1][0] = cy.x; out.m[1][1] = cy.y; out.m[1][2] = cy.z; out.m[1][3] = 0;
        out.m[2][0] = cz.x; out.m[2][1] = cz.y; out.m[2][2] = cz.z; out.m[2][3] = 0;
        out.m[3][0] = t.x;  out.m[3][1] = t.y;  out.m[3][2] = t.z;  out.m[3][3] = 1;
        return out;
    }
    Matrix4x4 operator*(const Matrix4x4& o) const {
        Matrix4x4 out;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                float v = 0;
                // Row r of this matrix times column c of o, so (a * b) applied to a point applies
                // b first: a parent matrix goes on the left of its child's.
                for (int k = 0; k < 4; ++k) v += m[k][r] * o.m[c][k];
                out.m[c][r] = v;
            }
        return out;
    }
    // Includes the translation but takes the bottom row as 0, 0, 0, 1. A matrix with a projection
    // in it needs multiplyPointProjective instead.
    Vector3 multiplyPoint(Vector3 p) const {
        return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
                m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
                m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
    }
    // Leaves the translation out, for directions and offsets. Lengths change with the scale, so a
    // unit vector may need normalizing afterwards.
    Vector3 multiplyVector(Vector3 v) const {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
    }
    Vector4 multiply(Vector4 v) const {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
                m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
                m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
    }
    // A point through a projection: divided by w (w of 0 leaves it undivided).
    Vector3 multiplyPointProjective(Vector3 p) const {
        Vector4 h = multiply({p.x, p.y, p.z, 1});
        float inv = h.w != 0 ? 1.0f / h.w : 1.0f;
        return {h.x * inv, h.y * inv, h.z * inv};
    }
    static Matrix4x4 scale(Vector3 s) {
        Matrix4x4 out;
        out.m[0][0] = s.x; out.m[1][1] = s.y; out.m[2][2] = s.z;
        return out;
    }
    Matrix4x4 transposed() const {
        Matrix4x4 out;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) out.m[c][r] = m[r][c];
        return out;
    }
    // The general inverse; a singular matrix gives the identity and false from `ok`.
    Matrix4x4 inverse(bool* ok = nullptr) const;
    // OpenGL clip space (-w..w on every axis) from a view space that looks down -Z.
    static Matrix4x4 perspective(float fovYDegrees, float aspect, float near, float far);
    static Matrix4x4 orthographic(float left, float right, float bottom, float top, float near, float far);
};

// A half-line: origin and unit direction.
struct Ray {
    // The unit length is the caller's duty, as nothing here normalizes; getPoint's distance is a
    // true length only if it holds.
    Vector3 origin{}, direction{0, 0, 1};
    constexpr Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

// An axis-aligned box: centre and half sizes.
struct Bounds {
    // A default box is a single point at the origin, not an empty box: encapsulating (5, 5, 5)
    // stretches it from 0 to 5. To bound a set of points, start with a box of zero size at the
    // first one.
    Vector3 center{}, extents{};
    constexpr Bounds() = default;
    // Takes the full size but stores half of it: a size of (2, 4, 6) gives extents of (1, 2, 3).
    // Passing extents here would halve the box.
    constexpr Bounds(Vector3 center, Vector3 size) : center(center), extents(size * 0.5f) {}
    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    static constexpr Bounds fromMinMax(Vector3 lo, Vector3 hi) { return Bounds((lo + hi) * 0.5f, hi - lo); }
    void encapsulate(Vector3 p) {
        Vector3 lo = min(), hi = max();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        *this = fromMinMax(lo, hi);
    }
    // Both faces count as inside, unlike Rect::contains, so a box of zero size still contains its
    // own centre.
    constexpr bool contains(Vector3 p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // Boxes meet only if their ranges overlap on all three axes; boxes that merely touch count as
    // meeting.
    constexpr bool intersects(const Bounds& o) const {
        Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    // The box around this one carried through `m` (its eight corners).
    Bounds transformed(const Matrix4x4& m) const {
        Vector3 c = m.multiplyPoint(center);
        // The absolute values add up the furthest reach of the corners on each axis without
        // visiting all eight. Extents of (1, 1, 1) turned 45 degrees about Y give about (1.414, 1,
        // 1.414). The bottom row is not used, so m must be affine. Transforming the result again
        // can grow the box further; start from the original box with the combined matrix.
        Vector3 e{std::fabs(m.m[0][0]) * extents.x + std::fabs(m.m[1][0]) * extents.y + std::fabs(m.m[2][0]) * extents.z,
                  std::fabs(m.m[0][1]) * extents.x + std::fabs(m.m[1][1]) * extents.y + std::fabs(m.m[2][1]) * extents.z,
                  std::fabs(m.m[0][2]) * extents.x + std::fabs(m.m[1][2]) * extents.y + std::fabs(m.m[2][2]) * extents.z};
        Bounds out;
        out.center = c;
        out.extents = e;
        return out;
    }
};

// Needs a positive near, a far different from it and a non-zero aspect. Depth -near maps to -1 and
// -far to 1: with near 1 and far 3, the entries are -2 and -3, so z = -3 gives 6 - 3 = 3, and
// divided by a w of 3 that is 1.
inline Matrix4x4 Matrix4x4::perspective(float fovYDegrees, float aspect, float near, float far) {
    Matrix4x4 out;
    // The cotangent of half the vertical field of view: 90 degrees gives 1, and a narrower view
    // gives more, which enlarges the picture.
    float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    out.m[0][0] = f / aspect;
    out.m[1][1] = f;
    out.m[2][2] = (far + near) / (near - far);
    // Puts -z into w, so the later divide makes distant things smaller.
    out.m[2][3] = -1;
    out.m[3][2] = 2 * far * near / (near - far);
    // Clears the identity's 1, which would otherwise be added to w.
    out.m[3][3] = 0;
    return out;
}

// Maps the given box onto -1..1 on each axis and leaves w at 1, so distance does not change size.
// With left 0 and right 800, x = 800 gives 2 - 1 = 1. The two limits of an axis must differ, or
// the divisions are by zero.
inline Matrix4x4 Matrix4x4::orthographic(float left, float right, float bottom, float top, float near, float far) {
    Matrix4x4 out;
    out.m[0][0] = 2 / (right - left);
    out.m[1][1] = 2 / (top - bottom);
    out.m[2][2] = -2 / (far - near);
    out.m[3][0] = -(right + left) / (right - left);
    out.m[3][1] = -(top + bottom) / (top - bottom);
    out.m[3][2] = -(far + near) / (far - near);
    return out;
}

inline Matrix4x4 Matrix4x4::inverse(bool* ok) const {
    // Cofactors of the 4x4, laid out as a flat column-major array.
    const float* a = &m[0][0];
    // Holds the transposed cofactors, which become the inverse once divided by the determinant.
    // Each entry reads only a, so the order of these assignments is free, but the determinant
    // below needs entries 0, 4, 8 and 12.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing cofactors already computed.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Only an exact zero counts as singular; a nearly singular matrix reports true and may give
    // very large entries.
    if (ok) *ok = det != 0;
    Matrix4x4 out;
    // Still the identity here, so the caller gets usable values even without passing ok.
    if (det == 0) return out;
    float* o = &out.m[0][0];
    for (int i = 0; i < 16; ++i) o[i] = inv[i] / det;
    return out;
}

}  // namespace engine
