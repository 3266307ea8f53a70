/*
 * Tests the path each particle took in a step against the resolved colliders and turns the answers
 * into kills and index lists. Colliders are resolved to pointers first; the pass then packs the
 * particles four to a block, hands the same blocks to the 3D and 2D queries, and compares each
 * result with the inside state kept from the pass before. A kill only sets the age, so particle
 * indices stay valid throughout the pass. Delivery sends the message while the lists are still
 * filled and empties them afterwards.
 */
#include "Runtime/Particles/ParticleTrigger.h"

#include <algorithm>

#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/Physics2DInterface.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
bool IsAction(int32_t value, ParticleTriggerAction action) { return value == action; }

// The trigger packet and the 2D block share one layout: indices, previous, current, radius, result.
static_assert(sizeof(ParticleTriggerPacket) == sizeof(TriggerParticleBlock2D), "one block layout");

// Needs from < count, as the unsigned difference would wrap otherwise; UpdateParticleTriggers
// returns early in that case.
void BuildBlocks(const ParticleUpdateContext& context, const TriggerModule& module, size_t from, float dt,
                 dynamic_array<ParticleTriggerPacket>& blocks)
{
    const ParticleStore& store = context.system->GetStore();
    const size_t count = store.GetCount();
    const size_t n = count - from;
    const bool toWorld = context.settings->moveWithTransform != 1;
    const Matrix4x4f& localToWorld = context.playback->localToWorld;
    // Size is a diameter: size 0.4 with a radiusScale of 1 gives a radius of 0.2.
    const float radiusFactor = module.radiusScale * 0.5f;
    // Rounds up to whole blocks. With from = 10 and count = 16 there are two blocks; entries 6 and
    // 7 copy particle 14 and carry index 16. The memory starts uninitialized, so the loop has to
    // write every lane, padding included.
    blocks.resize_uninitialized((n + 3) / 4);
    for (size_t k = 0; k < blocks.size() * 4; ++k)
    {
        // The free entries of the last block copy its first particle with the index past the last.
        const size_t i = k < n ? from + k : from + (k / 4) * 4;
        Vector3f p(store.positionX[i], store.positionY[i], store.positionZ[i]);
        const Vector3f v(store.velocityX[i] + store.animatedVelocityX[i], store.velocityY[i] + store.animatedVelocityY[i],
                         store.velocityZ[i] + store.animatedVelocityZ[i]);
        // The start of the path is rebuilt from the total velocity, animated part included. Both
        // ends then go through the same matrix, so movement of the transform itself during the
        // step is not part of the path.
        Vector3f previous = p - v * dt;
        if (toWorld)
        {
            p = localToWorld.MultiplyPoint3(p);
            previous = localToWorld.MultiplyPoint3(previous);
        }
        const float size =
            store.has3DSize ? std::max(store.sizeX[i], std::max(store.sizeY[i], store.sizeZ[i])) : store.sizeX[i];
        ParticleTriggerPacket& b = blocks[k / 4];
        const size_t lane = k % 4;
        b.index[lane] = static_cast<int32_t>(k < n ? i : count);
        b.startX[lane] = previous.x;
        b.startY[lane] = previous.y;
        b.startZ[lane] = previous.z;
        b.endX[lane] = p.x;
        b.endY[lane] = p.y;
        b.endZ[lane] = p.z;
        b.radius[lane] = size * radiusFactor;
        // Cleared here because the result is read even when no physics interface is there to write
        // it.
        b.result[lane] = 0;
    }
}
}  // namespace

void PrepareTriggerColliders(ParticleSystem& system, ParticleUpdateContext& context)
{
    // The lists are emptied and the flag set before the enabled test, so a disabled module leaves
    // no colliders from an earlier call behind.
    context.triggerColliders.clear();
    context.triggerColliders2D.clear();
    context.triggersResolved = true;
    const TriggerModule& module = system.GetModules().trigger;
    if (!module.enabled)
        return;
    static const ClassType* const colliderType = FindTypeByName("Collider");
    int32_t ids[TriggerModule::kShapeCount];
    int32_t idCount = 0;
    for (const PPtr<Vexra::Component>& reference : module.collisionShapes)
    {
        const Vexra::Component* component = reference.GetIfLoaded();
        if (component == nullptr)
            continue;
        // Recorded before the game object is looked at, so the 2D query also gets references that
        // yield no 3D collider.
        ids[idCount++] = component->GetInstanceID();
        const GameObject* go = component->GetGameObjectPtr();
        if (go == nullptr || colliderType == nullptr)
            continue;
        // The collider is searched on the game object, so the reference may name another of its
        // components. Two references to one object add its collider twice.
        if (Vexra::Component* collider = go->QueryComponentByType(colliderType))
            context.triggerColliders.push_back(reinterpret_cast<Collider*>(collider));
    }
    if (IPhysics2D* physics2D = GetIPhysics2D(); physics2D != nullptr && idCount > 0)
    {
        Collider2D* found[TriggerModule::kShapeCount] = {};
        // Clamped so that a negative or too large answer cannot take the loop outside found.
        const int32_t written = std::clamp(physics2D->GetCollidersFromInstanceIDs(ids, found, idCount), 0, idCount);
        for (int32_t k = 0; k < written; ++k)
            if (found[k] != nullptr)
                context.triggerColliders2D.push_back(found[k]);
    }
}

void UpdateParticleTriggers(ParticleUpdateContext& context, size_t from, float dt)
{
    ParticleStore& store = context.system->GetStore();
    const TriggerModule& module = context.system->GetModules().trigger;
    if (!context.triggersResolved)
        return;
    store.triggerLists[kTriggerInside].clear();
    store.triggerLists[kTriggerOutside].clear();
    const size_t count = store.GetCount();
    // Placed after the clearing, so a pass without particles still leaves the inside and outside
    // lists empty.
    if (from >= count)
        return;
    const int32_t inside = module.inside, outside = module.outside, enter = module.enter, exit = module.exit;
    if (inside == kTriggerIgnore && outside == kTriggerIgnore && enter == kTriggerIgnore && exit == kTriggerIgnore)
        return;
    // Only these actions need to know where a particle was before. Killing on enter does not: it
    // is applied to every particle found inside, which catches an entering one in its first pass.
    const bool keepsState = IsAction(enter, kTriggerCallback) || IsAction(exit, kTriggerKill) ||
                            IsAction(exit, kTriggerCallback);
    store.SetTriggerStateEnabled(keepsState);
    if (context.triggerColliders.empty() && context.triggerColliders2D.empty())
    {
        // Without colliders every particle that was inside leaves.
        if (store.hasTriggerState)
        {
            // Runs over all particles, not just those from "from" on, because the state is cleared
            // as a whole afterwards; that clearing also makes each exit count once. The outside
            // action is not applied on this path.
            for (size_t i = 0; i < count; ++i)
            {
                if (!store.triggerState.Test(i))
                    continue;
                if (IsAction(exit, kTriggerCallback))
                    store.triggerLists[kTriggerExit].push_back(static_cast<uint32_t>(i));
                else if (IsAction(exit, kTriggerKill))
                    store.agePercent[i] = 100.0f;
            }
            store.triggerState.ClearAll();
        }
        return;
    }
    dynamic_array<ParticleTriggerPacket> blocks(MemLabel::TempJobAlloc);
    BuildBlocks(context, module, from, dt, blocks);
    if (!context.triggerColliders.empty())
        if (IRaycast* raycast = GetRaycastInterface())
            raycast->BatchParticleTrigger(blocks.data(), blocks.size(), context.triggerColliders.data(),
                                          context.triggerColliders.size());
    // The cast relies on both block types sharing one layout, which the assertion above checks by
    // size only.
    if (!context.triggerColliders2D.empty())
        if (IPhysics2D* physics2D = GetIPhysics2D())
            physics2D->TestParticlesInColliders(reinterpret_cast<TriggerParticleBlock2D*>(blocks.data()), blocks.size(),
                                                context.triggerColliders2D.data(),
                                                static_cast<int32_t>(context.triggerColliders2D.size()));
    // Reverses the packing in BuildBlocks: with from = 10, particle 15 is entry 5, so block 1,
    // lane 1. Padding lanes are never reached, as i stays below count.
    const auto touched = [&](size_t i) { return blocks[(i - from) / 4].result[(i - from) % 4] != 0; };
    for (size_t i = from; i < count; ++i)
    {
        const bool in = touched(i);
        // Must be read before the state is overwritten below. Without stored state it is false, so
        // no exit is seen.
        const bool was = store.hasTriggerState && store.triggerState.Test(i);
        const uint32_t index = static_cast<uint32_t>(i);
        if (in && IsAction(inside, kTriggerCallback))
            store.triggerLists[kTriggerInside].push_back(index);
        if (!in && IsAction(outside, kTriggerCallback))
            store.triggerLists[kTriggerOutside].push_back(index);
        if (in && !was && IsAction(enter, kTriggerCallback))
            store.triggerLists[kTriggerEnter].push_back(index);
        if (!in && was && IsAction(exit, kTriggerCallback))
            store.triggerLists[kTriggerExit].push_back(index);
        if (!in && was && IsAction(exit, kTriggerKill))
            store.agePercent[i] = 100.0f;
        if (keepsState)
            store.triggerState.Set(i, in);
        // A particle killed here may already be in a list from this pass, for example with inside
        // set to callback and enter to kill.
        if (in && (IsAction(inside, kTriggerKill) || IsAction(enter, kTriggerKill)))
            store.agePercent[i] = 100.0f;
        if (!in && IsAction(outside, kTriggerKill))
            store.agePercent[i] = 100.0f;
    }
}

void DeliverParticleTriggers(ParticleSystem& system)
{
    if (system.GetModules().trigger.enabled)
    {
        if (GameObject* go = system.GetGameObjectPtr())
        {
            // Taken before the message, since the system may no longer be readable after it. The
            // message goes out even when all four lists are empty.
            const int32_t id = system.GetInstanceID();
            MessageData none;
            go->SendMessage(kOnParticleTrigger, none);
            // The receiver may have destroyed the system.
            if (Object::IDToPointer(id) != &system)
                return;
        }
        ParticleStore& store = system.GetStore();
        // A script may have written any age into the particles.
        for (size_t i = 0; i < store.GetCount(); ++i)
            store.agePercent[i] = std::min(store.agePercent[i], ParticleSystem::kMaxAgePercent);
    }
    // Also reached with the module off, so old enter and exit entries cannot show up in a later
    // delivery.
    for (dynamic_array<uint32_t>& list : system.GetStore().triggerLists)
        list.clear();
}
