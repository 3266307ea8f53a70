/*
 * Holds a centre and a radius exactly as given; the radius is not checked for sign.
 */
#pragma once
// Sphere: centre then radius, four consecutive floats.
#include <cstddef>

#include "Runtime/Core/Math/Vector3.h"

struct Sphere
{
    Vector3f m_Center;
    float m_Radius;

    Sphere() = default;
    constexpr Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    void Set(const Vector3f& center, float radius)
    {
        m_Center = center;
        m_Radius = radius;
    }
};

// The radius must follow the centre's 12 bytes without padding for the sphere to be read as four
// floats.
static_assert(sizeof(Sphere) == 16);
static_assert(offsetof(Sphere, m_Center) == 0 && offsetof(Sphere, m_Radius) == 12);
