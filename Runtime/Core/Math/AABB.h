#pragma once
// Axis-aligned boxes: AABB (centre and half size per axis) and MinMaxAABB (two corners). An AABB
// with extent (0, 0, 0) means "no bounds" to the callers that ask for bounds.
#include <cstddef>
#include <limits>

#include "Runtime/Core/Math/Vector3.h"

struct MinMaxAABB;

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box) { FromMinMaxAABB(box); }

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f& GetCenter() { return m_Center; }
    Vector3f& GetExtent() { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }

    // Grows the box to contain p.
    void Encapsulate(const Vector3f& p);
    // Corner i: centre +/- extent with x from bit 0, y from bit 1, z from bit 2 (clear = minus).
    // (Intersection.cpp)
    void GetCorners(Vector3f corners[8]) const;
    // Whether this box lies inside b (touching counts). (Intersection.cpp)
    bool IsInside(const AABB& b) const;
    inline void FromMinMaxAABB(const MinMaxAABB& box);

    constexpr bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    constexpr bool operator!=(const AABB& b) const { return !(*this == b); }

    static const AABB zero;
};

inline constexpr AABB AABB::zero{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};

static_assert(sizeof(AABB) == 24);
static_assert(offsetof(AABB, m_Center) == 0 && offsetof(AABB, m_Extent) == 12);

// A new MinMaxAABB is empty: minimum (+inf) above maximum (-inf), so that the first point
// encapsulated becomes both corners.
struct MinMaxAABB
{
    Vector3f m_Min;
    Vector3f m_Max;

    constexpr MinMaxAABB() { Init(); }
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    constexpr void Init()
    {
        constexpr float inf = std::numeric_limits<float>::infinity();
        m_Min = Vector3f(inf, inf, inf);
        m_Max = Vector3f(-inf, -inf, -inf);
    }

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }

    // True once the box holds at least one point (min <= max on every axis).
    bool IsValid() const { return m_Min.x <= m_Max.x && m_Min.y <= m_Max.y && m_Min.z <= m_Max.z; }

    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }
    void Encapsulate(const MinMaxAABB& box)
    {
        m_Min = Min(m_Min, box.m_Min);
        m_Max = Max(m_Max, box.m_Max);
    }
};

static_assert(sizeof(MinMaxAABB) == 24);
static_assert(offsetof(MinMaxAABB, m_Min) == 0 && offsetof(MinMaxAABB, m_Max) == 12);

inline void AABB::FromMinMaxAABB(const MinMaxAABB& box)
{
    m_Center = box.GetCenter();
    m_Extent = box.GetExtent();
}

inline void AABB::Encapsulate(const Vector3f& p)
{
    MinMaxAABB box(*this);
    box.Encapsulate(p);
    FromMinMaxAABB(box);
}
