/*
 * Keeps the awake emitters in a circular list and runs each eligible one once a frame through the
 * emitter core, then hands the resulting particle box to a legacy renderer on the same game
 * object. Messages sent during a frame can destroy objects, so the frame stage and the collision
 * messages carry instance ids and look the objects up again before using them. The classes share
 * one pattern for stored data: Transfer moves the base fields, then its own, and on reading calls
 * its own CheckConsistency. The point emitter supplies the start values of new particles, drawn in
 * a fixed order from the shared emitter generator.
 */
#include "Runtime/Particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/LegacyParticleRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
// The live emitters: a circular list whose head holds no emitter.
LegacyEmitterListNode s_LiveEmitters;

// Appends at the tail, just before the head, so list order is the order of joining. A node that is
// already linked is left in place, which makes a second awake harmless to the list.
void Link(LegacyEmitterListNode& node)
{
    if (node.IsLinked())
        return;
    // The old tail is still reachable through the head's prev here. The head's prev must be
    // changed last: with head and A linked, B first takes A as prev and the head as next, then A's
    // next becomes B, then the head's prev becomes B.
    node.prev = s_LiveEmitters.prev;
    node.next = &s_LiveEmitters;
    s_LiveEmitters.prev->next = &node;
    s_LiveEmitters.prev = &node;
}

// Called from both the clean-up and the destructor; the second call finds the node pointing at
// itself and does nothing.
void Unlink(LegacyEmitterListNode& node)
{
    if (!node.IsLinked())
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    // Pointing the node at itself is what IsLinked tests, so without this line a removed emitter
    // would still count as live and a later Link would skip it.
    node.prev = node.next = &node;
}

// Each call advances the generator, so adding, dropping or reordering draws changes all the values
// drawn after them.
float Draw01() { return GetLegacyEmitterRandom().GetFloat(); }
}  // namespace

// ---- ParticleEmitter ----------------------------------------------------------------------------

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(ParticleEmitter)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ParticleEmitter)

void ParticleEmitter::InitializeClass() { GetGlobalCallbackArrays().levelLoaded.Register(&ReseedLegacyEmitterRandom); }

void ParticleEmitter::CleanupClass() { GetGlobalCallbackArrays().levelLoaded.Unregister(&ReseedLegacyEmitterRandom); }

ParticleEmitter::ParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // The node is only given its owner here. It joins the list in AwakeFromLoad, so an emitter
    // that was constructed but never awoken gets no frames.
    m_ListNode.emitter = this;
}

// Covers an emitter destroyed without its clean-up having run; otherwise the list would keep a
// node inside freed memory.
ParticleEmitter::~ParticleEmitter() { Unlink(m_ListNode); }

void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Link(m_ListNode);
}

void ParticleEmitter::MainThreadCleanup()
{
    // Leaves the list before the base class clean-up, so the frame stage no longer picks up an
    // emitter that is being taken down.
    Unlink(m_ListNode);
    Super::MainThreadCleanup();
}

// The order of the calls and the field names are the stored form, so changing either affects data
// already written.
template <class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(enabled, "m_Enabled");
    transfer.Transfer(emit, "m_Emit");
    transfer.Transfer(oneShot, "m_OneShot");
    transfer.Transfer(useWorldSpace, "m_UseWorldSpace");
    transfer.Align();
    transfer.Transfer(minSize, "m_MinSize");
    transfer.Transfer(maxSize, "m_MaxSize");
    transfer.Transfer(minEnergy, "m_MinEnergy");
    transfer.Transfer(maxEnergy, "m_MaxEnergy");
    transfer.Transfer(minEmission, "m_MinEmission");
    transfer.Transfer(maxEmission, "m_MaxEmission");
    transfer.Transfer(emitterVelocityScale, "m_EmitterVelocityScale");
    transfer.Transfer(worldVelocity, "m_WorldVelocity");
    transfer.Transfer(localVelocity, "m_LocalVelocity");
    // The qualified name bypasses the virtual call. When a derived emitter is being read, its own
    // fields have not arrived yet, so only this class's checks may run here.
    if (transfer.IsReading())
        ParticleEmitter::CheckConsistency();
}

namespace
{
// 0 where not finite.
float StoredFinite(float value) { return std::isfinite(value) ? value : 0.0f; }
Vector3f StoredFinite(const Vector3f& v) { return Vector3f(StoredFinite(v.x), StoredFinite(v.y), StoredFinite(v.z)); }
// 0 unless at least 0 (NaN and infinity too).
float StoredNonNegative(float value) { return value >= 0.0f && std::isfinite(value) ? value : 0.0f; }
Vector3f StoredNonNegative(const Vector3f& v) { return Vector3f(StoredNonNegative(v.x), StoredNonNegative(v.y), StoredNonNegative(v.z)); }
}  // namespace

// Each minimum is cleaned before its maximum, because the maximum is raised to it. A stored size
// range of 2 to 1 becomes 2 to 2, and an energy range of 3 to infinity becomes 3 to 3, as the
// infinity turns to 0 first.
void ParticleEmitter::CheckConsistency()
{
    Super::CheckConsistency();
    minSize = StoredNonNegative(minSize);
    maxSize = std::max(StoredNonNegative(maxSize), minSize);
    minEnergy = StoredNonNegative(minEnergy);
    maxEnergy = std::max(StoredNonNegative(maxEnergy), minEnergy);
    minEmission = StoredNonNegative(minEmission);
    maxEmission = std::max(StoredNonNegative(maxEmission), minEmission);
    emitterVelocityScale = StoredFinite(emitterVelocityScale);
    worldVelocity = StoredFinite(worldVelocity);
    localVelocity = StoredFinite(localVelocity);
}

LegacyEmitterPlacement ParticleEmitter::GetPlacement() const
{
    LegacyEmitterPlacement placement;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
    // Without a game object or a transform, the placement keeps its default values. Position and
    // rotation are all that is taken over; the transform's scale is not passed on.
    if (transform != nullptr && transform->Is<Transform>())
    {
        placement.worldPosition = transform->GetPosition();
        placement.worldRotation = QuaternionToMatrix3x3(transform->GetRotation());
    }
    return placement;
}

void ParticleEmitter::UpdateEmitter(float dt, bool playerPlaying)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy() || !enabled)
        return;
    LegacyParticleAnimator* animator = go->QueryComponent<LegacyParticleAnimator>();
    LegacyParticleCollider* collider = go->QueryComponent<LegacyParticleCollider>();
    const LegacyEmitterPlacement placement = GetPlacement();
    // Set before Update, so that the animator works with this frame's rotation and not the last
    // one's.
    if (animator != nullptr)
        animator->rotation = placement.worldRotation;
    // The collider's messages may destroy the game object (and this emitter): it is found again
    // by its id.
    const int32_t goID = go->GetInstanceID();
    const bool destroy = Update(dt, placement, animator, collider, playerPlaying);
    Object* object = Object::IDToPointer(goID);
    if (object == nullptr)
        return;
    // The renderer query below still uses object, so the destruction has to be a delayed one;
    // destroying it on the spot would leave a dead pointer.
    if (destroy)
        DestroyObjectDelayed(object, -100.0f);
    // The renderer learns the box of this frame's particles; its bounds follow at the next
    // transform update.
    if (LegacyParticleRenderer* renderer = static_cast<GameObject*>(object)->QueryComponent<LegacyParticleRenderer>())
        renderer->SetParticleBounds(ComputeParticleBox(), useWorldSpace);
}

// Encloses the particle centres, then grows the box on all sides by half the largest size found.
// Centres at x = 0 and x = 4 with sizes 1 and 2 give centre (2, 0, 0) and extent (2, 0, 0), grown
// by 1 to (3, 1, 1).
AABB ParticleEmitter::ComputeParticleBox() const
{
    const dynamic_array<LegacyParticle>& particles = GetParticles();
    MinMaxAABB box;
    float largest = 0.0f;
    // A particle with a non-finite position is left out entirely, its size included, since one NaN
    // or infinity could spoil the whole box.
    for (const LegacyParticle& p : particles)
        if (std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z))
        {
            box.Encapsulate(p.position);
            if (std::isfinite(p.size))
                largest = std::max(largest, std::fabs(p.size));
        }
    // Reached when there are no particles or none with a finite position. World-space particles
    // use the emitter's world position, local ones the zero point of their own space.
    if (!box.IsValid())
        return AABB(useWorldSpace ? GetPlacement().worldPosition : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    const AABB aabb(box);
    const float half = largest * 0.5f;
    return AABB(aabb.GetCenter(), aabb.GetExtent() + Vector3f(half, half, half));
}

void ParticleEmitter::EmitFromScript(int32_t count)
{
    // Also guards the cast below: -1 as a size_t would be an enormous count. Unlike UpdateEmitter,
    // this method does not itself look at the enabled flag or the game object's active state.
    if (count <= 0)
        return;
    const LegacyEmitterPlacement placement = GetPlacement();
    ResetEmitterPosition(placement);
    Emit(static_cast<size_t>(count), 0.0f, placement);
}

void UpdateLegacyParticles()
{
    const ParticleClock clock = GetParticleClock();
    if (clock.deltaTime < 0.0001f || !clock.playing)
        return;
    // The list is read into instance ids first: an emitter's frame may destroy emitters (a
    // collision message's receiver, say), and an id that no longer names an object is skipped.
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    // The ids fix the set of emitters for this frame: one that joins the list while another is
    // updated gets its first frame next time.
    for (LegacyEmitterListNode* n = s_LiveEmitters.next; n != &s_LiveEmitters; n = n->next)
        ids.push_back(n->emitter->GetInstanceID());
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<ParticleEmitter>())
            continue;
        ParticleEmitter* emitter = static_cast<ParticleEmitter*>(object);
        // An emitter that still exists but has left the list since the ids were taken is passed
        // over.
        if (emitter->IsInLiveList())
            emitter->UpdateEmitter(clock.deltaTime, clock.playing);
    }
}

// The pointers are a snapshot without ownership; destroying an emitter leaves its entry dangling.
std::vector<ParticleEmitter*> GetLiveLegacyEmitters()
{
    std::vector<ParticleEmitter*> result;
    for (LegacyEmitterListNode* n = s_LiveEmitters.next; n != &s_LiveEmitters; n = n->next)
        result.push_back(n->emitter);
    return result;
}

// ---- PointParticleEmitter -----------------------------------------------------------------------

VEXRA_IMPLEMENT_OBJECT_CLASS(PointParticleEmitter)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(PointParticleEmitter)

PointParticleEmitter::PointParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

template <class TransferFunction>
void PointParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(ellipsoid, "m_Ellipsoid");
    transfer.Transfer(rndVelocity, "m_RndVelocity");
    transfer.Transfer(startColor, "m_StartColor");
    // Runs once the point emitter's own fields are in. The base fields are checked a second time
    // through Super, which does not change values that were already corrected.
    if (transfer.IsReading())
        PointParticleEmitter::CheckConsistency();
}

void PointParticleEmitter::CheckConsistency()
{
    Super::CheckConsistency();
    ellipsoid = StoredNonNegative(ellipsoid);
    rndVelocity = StoredNonNegative(rndVelocity);
}

// Fills the particles from first up to, but not including, count. Here count is an end index and
// not a number of particles: first 10 and count 14 set up particles 10 to 13.
void PointParticleEmitter::SetupParticles(LegacyParticle* particles, const Vector3f& velocity,
                                          const Matrix3x3f& rotation, size_t first, size_t count)
{
    const Vector3f origin = GetCurrentEmitterPosition();
    for (size_t i = first; i < count; ++i)
    {
        LegacyParticle& p = particles[i];
        // The draws of each vector in sequence, z first (the order of the stored runs): draws as
        // arguments of one call come in whatever order the compiler takes them.
        const float offsetZ = 2.0f * Draw01() - 1.0f, offsetY = 2.0f * Draw01() - 1.0f, offsetX = 2.0f * Draw01() - 1.0f;
        // Each draw of 0 to 1 is stretched to -1 to 1 and scaled by the half extent: a draw of
        // 0.75 with ellipsoid.x = 2 gives an x offset of 1. The axes are independent, so the
        // offsets fill a box, which is then turned with the emitter.
        const Vector3f offset(ellipsoid.x * offsetX, ellipsoid.y * offsetY, ellipsoid.z * offsetZ);
        p.position = origin + rotation.MultiplyVector3(offset);
        const float randomZ = 2.0f * Draw01() - 1.0f, randomY = 2.0f * Draw01() - 1.0f, randomX = 2.0f * Draw01() - 1.0f;
        const Vector3f random(rndVelocity.x * randomX, rndVelocity.y * randomY, rndVelocity.z * randomZ);
        // The rotation is applied to the random part alone; the velocity passed in is added as it
        // is.
        p.velocity = velocity + rotation.MultiplyVector3(random);
        // Size and energy take separate draws, so they vary independently. With the six above, a
        // particle uses eight draws. A size range of 1 to 3 and a draw of 0.25 give 1.5.
        const float s = Draw01();
        p.size = minSize + (maxSize - minSize) * s;
        const float e = Draw01();
        // Both fields get the same value, so a new particle starts with its full energy.
        p.energy = p.startEnergy = minEnergy + (maxEnergy - minEnergy) * e;
        p.rotation = 0.0f;
        p.angularVelocity = 0.0f;
        p.color = startColor;
    }
}

// ---- Companions ---------------------------------------------------------------------------------

VEXRA_IMPLEMENT_OBJECT_CLASS(LegacyParticleAnimator)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(LegacyParticleAnimator)

LegacyParticleAnimator::LegacyParticleAnimator(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

template <class TransferFunction>
void LegacyParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(doesAnimateColor, "m_DoesAnimateColor");
    transfer.Transfer(stopSimulation, "m_StopSimulation");
    transfer.Align();
    transfer.Transfer(worldRotationAxis, "m_WorldRotationAxis");
    transfer.Transfer(localRotationAxis, "m_LocalRotationAxis");
    transfer.Transfer(randomForce, "m_RndForce");
    transfer.Transfer(force, "m_Force");
    transfer.Transfer(damping, "m_Damping");
    transfer.Transfer(sizeGrow, "m_SizeGrow");
    // The keys as an array: a reader that does not find the field leaves the current five.
    dynamic_array<uint32_t> keys(MemLabel::TempAlloc);
    // Starting from the current keys also makes this the array that is stored when writing.
    keys.assign(colorAnimation, colorAnimation + kColorKeyCount);
    transfer.Transfer(keys, "m_ColorAnimation");
    if (transfer.IsReading())
    {
        // The count must match before the copy, because colorAnimation has room for five keys:
        // seven stored keys would run past its end, and three would leave a mix of old and new
        // colours.
        if (keys.size() == kColorKeyCount)
            std::copy(keys.begin(), keys.end(), colorAnimation);
        else
            ErrorStringObject(Format("The particle animator's stored colour animation has %zu keys instead of 5; its "
                                     "colours are left as they were.",
                                     keys.size())
                                  .c_str(),
                              GetInstanceID());
    }
    transfer.Transfer(autodestruct, "m_Autodestruct");
    if (transfer.IsReading())
        LegacyParticleAnimator::CheckConsistency();
}

void LegacyParticleAnimator::CheckConsistency()
{
    Super::CheckConsistency();
    worldRotationAxis = StoredFinite(worldRotationAxis);
    localRotationAxis = StoredFinite(localRotationAxis);
    randomForce = StoredFinite(randomForce);
    force = StoredFinite(force);
    damping = StoredNonNegative(damping);
    // Negative growth is kept; only NaN and infinity are replaced.
    if (!std::isfinite(sizeGrow))
        sizeGrow = 0.0f;
    // A stored mode outside the range, such as 3 or -1, becomes mode 0.
    if (autodestruct < 0 || autodestruct > 2)
        autodestruct = 0;
}

VEXRA_IMPLEMENT_OBJECT_CLASS(LegacyParticleCollider)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(LegacyParticleCollider)

LegacyParticleCollider::LegacyParticleCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

template <class TransferFunction>
void LegacyParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(sendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(minKillVelocity, "m_MinKillVelocity");
    transfer.Transfer(bounceFactor, "m_BounceFactor");
    transfer.Transfer(collisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(collidesWith, "m_CollidesWith");
    if (transfer.IsReading())
        LegacyParticleCollider::CheckConsistency();
}

void LegacyParticleCollider::CheckConsistency()
{
    Super::CheckConsistency();
    minKillVelocity = StoredNonNegative(minKillVelocity);
    // The bounce factor may stay negative, unlike the two values around it. The layer mask is not
    // checked, as any bit pattern is a possible mask.
    bounceFactor = StoredFinite(bounceFactor);
    collisionEnergyLoss = StoredNonNegative(collisionEnergyLoss);
}

// Sends two messages per hit, in hit order. For hits A and B the sequence is: own object (about
// A), A, own object (about B), B. An object that was hit twice gets two messages.
void LegacyParticleCollider::OnParticlesHit(GameObject* const* hits, size_t count)
{
    if (!sendCollisionMessage || count == 0)
        return;
    // Instance ids, not pointers: a receiver may destroy either game object.
    const int32_t selfID = GetGameObjectInstanceID();
    dynamic_array<int32_t> hitIDs(MemLabel::TempAlloc);
    // A null hit is kept as id 0, which resolve turns back into null.
    for (size_t i = 0; i < count; ++i)
        hitIDs.push_back(hits[i] != nullptr ? hits[i]->GetInstanceID() : 0);
    const auto resolve = [](int32_t id) -> GameObject* {
        Object* o = id != 0 ? Object::IDToPointer(id) : nullptr;
        return o != nullptr && o->Is<GameObject>() ? static_cast<GameObject*>(o) : nullptr;
    };
    for (int32_t hitID : hitIDs)
    {
        GameObject* self = resolve(selfID);
        // May be null if the hit object has gone or was null from the start; the collider's own
        // object still gets its message, then with a null argument.
        GameObject* other = resolve(hitID);
        if (self == nullptr)
            return;
        MessageData toSelf;
        toSelf.SetObject(other, GameObject::GetClassTypeStatic());
        self->SendMessage(kOnParticleCollision, toSelf);
        // A receiver that destroyed the collider's game object ends the messages of this pass.
        self = resolve(selfID);
        if (self == nullptr)
            return;
        // Looked up again because the receiver of the first message may have destroyed the hit
        // object. In that case its own message is dropped and the next hit follows.
        other = resolve(hitID);
        if (other == nullptr)
            continue;
        MessageData toOther;
        toOther.SetObject(self, GameObject::GetClassTypeStatic());
        other->SendMessage(kOnParticleCollision, toOther);
    }
}

// ---- Class lists --------------------------------------------------------------------------------

void AppendLegacyParticleClassEntries(std::vector<ClassListEntry>& entries, ClassID pointEmitterID, ClassID animatorID,
                                      ClassID colliderID)
{
    // The 88 is the id of the abstract emitter's row, the parent of this class; the two companions
    // use 2, the same parent as ParticleEmitter itself. The sealed flag agrees with the classes
    // being final.
    entries.push_back(ClassListEntry{pointEmitterID, "PointParticleEmitter", "", 88, kClassFlagSealed, 0, nullptr,
                                     nullptr, nullptr, nullptr, &PointParticleEmitter::MakeRegistration});
    entries.push_back(ClassListEntry{animatorID, "LegacyParticleAnimator", "", 2, kClassFlagSealed, 0, nullptr, nullptr,
                                     nullptr, nullptr, &LegacyParticleAnimator::MakeRegistration});
    entries.push_back(ClassListEntry{colliderID, "LegacyParticleCollider", "", 2, kClassFlagSealed, 0, nullptr, nullptr,
                                     nullptr, nullptr, &LegacyParticleCollider::MakeRegistration});
}

// The id here must stay equal to ParticleEmitter::GetClassIDStatic and to the parent id in the
// point emitter's row.
ClassListEntry MakeParticleEmitterClassEntry()
{
    return ClassListEntry{88, "ParticleEmitter", "", 2, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
                          &ParticleEmitter::MakeRegistration};
}
