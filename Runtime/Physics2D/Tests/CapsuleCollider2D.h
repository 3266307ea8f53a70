#pragma once

// The capsule collider the 2D tests use to put b2CapsuleShape fixtures into scenes.

#include <cstdint>
#include <vector>

#include "Runtime/Physics2D/Collider2D.h"

// A capsule collider: the points within a radius of a segment, as one capsule fixture. Its size
// is the capsule's extent in local space; the direction names the long axis (vertical: the
// width is the diameter and the segment runs along y; horizontal: the height is the diameter
// and the segment runs along x). A size whose long side is at most the diameter makes a circle
// (the segment's ends meet). Scale follows the collider-to-body matrix: the diameter is taken
// across the long axis, the length along it.
//
//     CapsuleCollider2D& capsule = *go->QueryComponent<CapsuleCollider2D>();
//     capsule.SetSize(Vector2f(0.5f, 2.0f));   // radius 0.25, segment from y -0.75 to 0.75
//
// A test fixture class, not part of the library: nothing in the engine makes a capsule fixture and
// the player's class list holds no capsule collider. The 2D tests register it with
// CapsuleCollider2D::MakeRegistration(kCapsuleColliderTestClassID).
class CapsuleCollider2D final : public Collider2D
{
    VEXRA_DECLARE_OBJECT_CLASS(CapsuleCollider2D, Collider2D)
public:
    enum Direction : int32_t
    {
        kVertical = 0,
        kHorizontal = 1,
    };

    static void InitializeClass() {}
    static void CleanupClass() {}

    CapsuleCollider2D(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;

    const Vector2f& GetSize() const { return m_Size; }
    // Each side at least 1e-4; non-finite sizes are refused.
    void SetSize(const Vector2f& size);
    int32_t GetDirection() const { return m_Direction; }
    // Anything but kHorizontal is vertical.
    void SetDirection(int32_t direction);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool GenerateShapes(std::vector<b2Shape*>& shapes, const Matrix4x4f& matrix) override;

    Vector2f m_Size = Vector2f(0.5f, 1.0f);
    int32_t m_Direction = kVertical;
};
