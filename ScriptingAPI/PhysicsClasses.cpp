// The managed logic of the 3D and 2D physics classes: the layer masks of names, the hit and
// collision records' engine objects, the collision's contact enumerator, and the 2D query filter's
// legacy form and consistency rules.
// (The members that forward to internal calls come from the classes' rows: EngineMembers.cpp.)
#include <cmath>
#include <limits>
#include <utility>

#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
// --- LayerMask ----------------------------------------------------------------------------------------

int32_t LayerMask::GetMask(cv::Array<cv::Str>* layerNames)
{
    if (layerNames == nullptr)
    {
        System::Exception* error = cv::NewException(System::ArgumentNullException::StaticClass(), "Value cannot be null.");
        error->paramName = CV_LIT(u"layerNames");
        cv::Throw(error);
    }
    // The mask is built unsigned so that layer 31 can set the top bit without a signed shift; the
    // cast at the end keeps the bit pattern.
    uint32_t mask = 0;
    for (int32_t i = 0; i < layerNames->Length(); ++i)
    {
        const int32_t layer = NameToLayer((*layerNames)[i]);
        // A name without a layer gives -1 and is skipped, so an empty array or only unknown names
        // yield 0. Layers 0 and 5 give 1 | 32 = 33.
        if (layer != -1)
            mask |= 1u << (static_cast<uint32_t>(layer) % 32u);
    }
    return static_cast<int32_t>(mask);
}

// --- RaycastHit -----------------------------------------------------------------------------------------

Rigidbody* RaycastHit::get_rigidbody() const
{
    // op_Implicit is the engine's liveness test, so a collider that has been destroyed counts as
    // no collider and is not asked for its body.
    return VexraEngine::Object::op_Implicit(m_Collider) ? m_Collider->get_attachedRigidbody() : nullptr;
}

Transform* RaycastHit::get_transform() const
{
    if (Rigidbody* body = get_rigidbody(); VexraEngine::Object::op_Implicit(body))
        return body->get_transform();
    if (VexraEngine::Object::op_Implicit(m_Collider))
        return m_Collider->get_transform();
    return nullptr;
}

// --- Collision ------------------------------------------------------------------------------------------

Collision::ContactEnumerator* Collision::GetEnumerator()
{
    // Checked here so that a missing array fails at this call and not later, at the first
    // MoveNext.
    if (m_Contacts == nullptr)
        cv::ThrowNullReference();
    auto* enumerator = cv::New<ContactEnumerator>();
    enumerator->m_Contacts = m_Contacts;
    return enumerator;
}

// With two points the index goes -1, 0, 1, 2 and the results are true, true, false. The test
// before the increment keeps it at 2 on further calls; an empty array goes to 0 and returns false
// at once.
bool Collision::ContactEnumerator::MoveNext()
{
    if (m_Contacts == nullptr)
        cv::ThrowNullReference();
    const int32_t count = m_Contacts->Length();
    if (m_CurrentIndex < count)
        ++m_CurrentIndex;
    return m_CurrentIndex < count;
}

System::Object* Collision::ContactEnumerator::get_Current()
{
    if (m_Contacts == nullptr)
        cv::ThrowNullReference();
    if (m_CurrentIndex < 0)
        cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(),
                                   "Enumeration has not started. Call MoveNext."));
    if (m_CurrentIndex >= m_Contacts->Length())
        cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "Enumeration already finished."));
    return cv::BoxValue((*m_Contacts)[m_CurrentIndex]);
}

// --- Collision2D ------------------------------------------------------------------------------------------

Transform* Collision2D::get_transform()
{
    // The body is tried first, and the collider's id is looked up only when no live body is found.
    if (Rigidbody2D* body = get_rigidbody(); VexraEngine::Object::op_Implicit(body))
        return body->get_transform();
    Collider2D* collider = get_collider();
    return VexraEngine::Object::op_Implicit(collider) ? collider->get_transform() : nullptr;
}

GameObject* Collision2D::get_gameObject()
{
    if (Rigidbody2D* body = get_rigidbody(); VexraEngine::Object::op_Implicit(body))
        return body->get_gameObject();
    Collider2D* collider = get_collider();
    return VexraEngine::Object::op_Implicit(collider) ? collider->get_gameObject() : nullptr;
}

// --- ContactFilter2D and the legacy filter ------------------------------------------------------------

namespace
{
// Both infinities and NaN are replaced whatever their sign, so a minimum of +infinity also becomes
// the lowest depth.
float FiniteOr(float value, float replacement) { return std::isfinite(value) ? value : replacement; }

float NormalAngleOr(float value, float nanReplacement)
{
    // NaN has to be caught before the clamp: fmax(NaN, 0) is 0, which would turn a NaN maximum
    // into 0 instead of the upper limit. Otherwise -10 becomes 0 and 400 becomes 359.9999.
    if (std::isnan(value))
        return nanReplacement;
    return std::fmin(std::fmax(value, 0.0f), ContactFilter2D::kNormalAngleUpperLimit);
}
}  // namespace

void ContactFilter2D::CheckConsistency()
{
    constexpr float kLargest = std::numeric_limits<float>::max();
    minDepth = FiniteOr(minDepth, -kLargest);
    maxDepth = FiniteOr(maxDepth, kLargest);
    // Ordering comes after the replacement because a comparison with NaN is false and would skip
    // the swap. Depths 5 and -5 end as -5 and 5.
    if (maxDepth < minDepth)
        std::swap(minDepth, maxDepth);
    minNormalAngle = NormalAngleOr(minNormalAngle, 0.0f);
    maxNormalAngle = NormalAngleOr(maxNormalAngle, kNormalAngleUpperLimit);
    if (maxNormalAngle < minNormalAngle)
        std::swap(minNormalAngle, maxNormalAngle);
}

ContactFilter2D Physics2D::CreateLegacyFilter(int32_t layerMask, float minDepth, float maxDepth)
{
    ContactFilter2D filter;
    filter.useTriggers = get_queriesHitTriggers();
    filter.SetLayerMask(layerMask);
    // SetDepth also runs CheckConsistency, so the infinite default depths of the queries reach the
    // native side as the full finite float range.
    filter.SetDepth(minDepth, maxDepth);
    return filter;
}
}  // namespace VexraEngine
