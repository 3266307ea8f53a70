/*
 * Turns a stored size and direction into one capsule shape in the space of the body that carries
 * it. The setters clean their input, skip changes that make no difference and call Recreate so
 * that the fixture follows. Loaded values are taken as they are and are repaired by
 * CheckConsistency, which has to run before GenerateShapes relies on them.
 */
#include "Runtime/Physics2D/Tests/CapsuleCollider2D.h"

#include <cmath>

#include <box2d/b2_math.h>

#include "Runtime/Physics2D/CapsuleShape.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(CapsuleCollider2D)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(CapsuleCollider2D)

namespace
{
bool IsFiniteVector(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

// --- CapsuleCollider2D --------------------------------------------------------------------------

template <class TransferFunction>
void CapsuleCollider2D::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first in the stored form, then size and direction; changing
    // this order changes the layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size", kTransferAsCompactValue);
    transfer.Transfer(m_Direction, "m_Direction");
}

CapsuleCollider2D::CapsuleCollider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

void CapsuleCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(0.5f, 1.0f);
    m_Direction = kVertical;
}

void CapsuleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One non-finite side resets both: (-2, infinity) becomes (0.5, 1), whereas (-2, 0) is clamped
    // to (1e-4, 1e-4).
    if (!IsFiniteVector(m_Size))
        m_Size = Vector2f(0.5f, 1.0f);
    else
        m_Size = Vector2f(std::fmin(std::fmax(m_Size.x, 1e-4f), 1e6f), std::fmin(std::fmax(m_Size.y, 1e-4f), 1e6f));
    if (m_Direction != kHorizontal)
        m_Direction = kVertical;
}

void CapsuleCollider2D::SetSize(const Vector2f& size)
{
    // Non-finite input is refused before the clamp because fmax would quietly turn NaN into 1e-4.
    // Changes of at most 1e-5 in length cause no rebuild.
    if (!IsFiniteVector(size) || SqrMagnitude(size - m_Size) <= 1e-10f)
        return;
    m_Size = Vector2f(std::fmin(std::fmax(size.x, 1e-4f), 1e6f), std::fmin(std::fmax(size.y, 1e-4f), 1e6f));
    Recreate(nullptr);
}

void CapsuleCollider2D::SetDirection(int32_t direction)
{
    // Normalising before the comparison means that 7 on a vertical capsule counts as no change.
    direction = direction == kHorizontal ? kHorizontal : kVertical;
    if (direction == m_Direction)
        return;
    m_Direction = direction;
    Recreate(nullptr);
}

bool CapsuleCollider2D::GenerateShapes(std::vector<b2Shape*>& shapes, const Matrix4x4f& m)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy())
        return false;
    // The matrix's x and y axes in body space; their lengths are the collider's scale.
    const b2Vec2 axisX(m.Get(0, 0), m.Get(1, 0)), axisY(m.Get(0, 1), m.Get(1, 1));
    const float scaleX = axisX.Length(), scaleY = axisY.Length();
    const bool vertical = m_Direction != kHorizontal;
    const b2Vec2 along = vertical ? axisY : axisX;
    const float length = vertical ? m_Size.y * scaleY : m_Size.x * scaleX;
    const float diameter = vertical ? m_Size.x * scaleX : m_Size.y * scaleY;
    const float alongScale = vertical ? scaleY : scaleX;
    const float radius = diameter * 0.5f;
    // The negated comparisons also reject NaN, and the scale test guards the division by
    // alongScale below.
    if (!(radius > b2_epsilon) || !std::isfinite(radius) || !(alongScale > b2_epsilon) || !std::isfinite(length))
        return false;
    // The round ends use up one radius on each side. A vertical size of (1, 0.5) gives 0.25 - 0.5,
    // clamped to 0, which leaves a circle.
    const float halfSegment = std::fmax(length * 0.5f - radius, 0.0f);
    const b2Vec2 centre(m.Get(0, 0) * m_Offset.x + m.Get(0, 1) * m_Offset.y + m.Get(0, 3),
                        m.Get(1, 0) * m_Offset.x + m.Get(1, 1) * m_Offset.y + m.Get(1, 3));
    // The axis still has length alongScale, so dividing by it yields a vector of length
    // halfSegment. Size (0.5, 2) scaled by 3 in y has length 6 and radius 0.25, so half is (0,
    // 2.75).
    const b2Vec2 half = (halfSegment / alongScale) * along;
    // The new shape is handed over through the list; this class keeps no pointer to it.
    shapes.push_back(new b2CapsuleShape(centre - half, centre + half, radius));
    return true;
}
