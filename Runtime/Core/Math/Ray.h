/*
 * Stores a start point and a direction as given and evaluates points along them.
 */
#pragma once
// Half line origin + t * direction.
#include <cstddef>

#include "Runtime/Core/Math/Vector3.h"

struct Ray
{
    Vector3f m_Origin;
    Vector3f m_Direction;

    Ray() = default;
    constexpr Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }
    void SetOrigin(const Vector3f& origin) { m_Origin = origin; }
    void SetDirection(const Vector3f& direction) { m_Direction = direction; }

    // The direction is not normalised, so t counts multiples of its length: with direction (0, 0,
    // 2), t = 3 lands 6 units from the origin.
    constexpr Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }
};

static_assert(sizeof(Ray) == 24);
static_assert(offsetof(Ray, m_Origin) == 0 && offsetof(Ray, m_Direction) == 12);
