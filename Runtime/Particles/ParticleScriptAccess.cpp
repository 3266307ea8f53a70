/*
 * Converts between the particle store, which keeps each field in its own array, and packed records
 * with all fields of one particle. Reading and replacing both run PrepareScriptAccess before
 * copying, because the copy functions handle optional fields according to the arrays the store
 * keeps at that moment. Replacing also corrects the records, switches on the 3D arrays they need,
 * resizes the store, removes expired particles and refreshes the bounds. The copy functions
 * neither wait for jobs nor check ranges; their callers do both.
 */
#include "Runtime/Particles/ParticleScriptAccess.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleStore.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
void Get3(const ParticleFloats& x, const ParticleFloats& y, const ParticleFloats& z, size_t i, float* out)
{
    out[0] = x[i];
    out[1] = y[i];
    out[2] = z[i];
}

void Set3(ParticleFloats& x, ParticleFloats& y, ParticleFloats& z, size_t i, const float* in)
{
    x[i] = in[0];
    y[i] = in[1];
    z[i] = in[2];
}
}  // namespace

size_t GetScriptParticleCount(ParticleSystem& system)
{
    system.SyncJobs(true);
    return system.GetStore().GetCount();
}

void PrepareScriptAccess(ParticleSystem& system)
{
    ParticleStore& store = system.GetStore();
    if (!store.hasAxisOfRotation)
        store.EnableAxisOfRotation();
    // Two accumulators match the two slots of ScriptParticle::emitAccumulator.
    store.SetEmitAccumulatorCount(2);
}

// first is an index into the store, while records are filled from 0. The caller must ensure that
// first + n does not pass the particle count.
void CopyParticlesOut(const ParticleStore& store, ScriptParticle* records, size_t n, size_t first)
{
    for (size_t k = 0; k < n; ++k)
    {
        const size_t i = first + k;
        ScriptParticle& r = records[k];
        Get3(store.positionX, store.positionY, store.positionZ, i, r.position);
        Get3(store.velocityX, store.velocityY, store.velocityZ, i, r.velocity);
        Get3(store.animatedVelocityX, store.animatedVelocityY, store.animatedVelocityZ, i, r.animatedVelocity);
        if (store.hasBirthEmitterVelocity)
            Get3(store.birthEmitterVelocityX, store.birthEmitterVelocityY, store.birthEmitterVelocityZ, i,
                 r.birthEmitterVelocity);
        else
            r.birthEmitterVelocity[0] = r.birthEmitterVelocity[1] = r.birthEmitterVelocity[2] = 0.0f;
        if (store.hasAxisOfRotation)
            Get3(store.axisOfRotationX, store.axisOfRotationY, store.axisOfRotationZ, i, r.axisOfRotation);
        else
        {
            // Without stored axes every particle reports the y axis.
            r.axisOfRotation[0] = r.axisOfRotation[2] = 0.0f;
            r.axisOfRotation[1] = 1.0f;
        }
        // Without 3D rotation only the z angle is stored, so x and y read as 0.
        r.rotation[0] = store.has3DRotation ? store.rotationX[i] : 0.0f;
        r.rotation[1] = store.has3DRotation ? store.rotationY[i] : 0.0f;
        r.rotation[2] = store.rotationZ[i];
        if (store.hasAngularVelocity)
        {
            r.angularVelocity[0] = store.has3DRotation ? store.angularVelocityX[i] : 0.0f;
            r.angularVelocity[1] = store.has3DRotation ? store.angularVelocityY[i] : 0.0f;
            r.angularVelocity[2] = store.angularVelocityZ[i];
        }
        // A uniform size is repeated on all three axes. Records handed back unchanged therefore
        // compare equal in SetScriptParticles and do not switch on 3D size.
        r.size[0] = store.sizeX[i];
        r.size[1] = store.has3DSize ? store.sizeY[i] : store.sizeX[i];
        r.size[2] = store.has3DSize ? store.sizeZ[i] : store.sizeX[i];
        r.color = store.color[i];
        r.randomSeed = store.randomSeed[i];
        const float inv = store.invStartLifetime[i];
        // Age is a percentage of the start lifetime, which is stored as its inverse. With an
        // inverse of 0.2 and age 40 the remaining lifetime is 0.6 / 0.2 = 3 and the start lifetime
        // 5.
        r.remainingLifetime = (1.0f - 0.01f * store.agePercent[i]) / inv;
        r.startLifetime = 1.0f / inv;
        for (int a = 0; a < 2; ++a)
            r.emitAccumulator[a] = a < store.emitAccumulatorCount ? store.emitAccumulator[a][i] : 0.0f;
    }
}

// Writes only to arrays the store already keeps; values for the others are dropped. Optional
// arrays must be enabled and the store resized before the call.
void CopyParticlesIn(ParticleStore& store, const ScriptParticle* records, size_t n, size_t first)
{
    for (size_t k = 0; k < n; ++k)
    {
        const size_t i = first + k;
        const ScriptParticle& r = records[k];
        Set3(store.positionX, store.positionY, store.positionZ, i, r.position);
        Set3(store.velocityX, store.velocityY, store.velocityZ, i, r.velocity);
        Set3(store.animatedVelocityX, store.animatedVelocityY, store.animatedVelocityZ, i, r.animatedVelocity);
        store.rotationZ[i] = r.rotation[2];
        if (store.has3DRotation)
        {
            store.rotationX[i] = r.rotation[0];
            store.rotationY[i] = r.rotation[1];
        }
        if (store.hasAngularVelocity)
        {
            store.angularVelocityZ[i] = r.angularVelocity[2];
            if (store.has3DRotation)
            {
                store.angularVelocityX[i] = r.angularVelocity[0];
                store.angularVelocityY[i] = r.angularVelocity[1];
            }
        }
        if (store.hasAxisOfRotation)
            Set3(store.axisOfRotationX, store.axisOfRotationY, store.axisOfRotationZ, i, r.axisOfRotation);
        if (store.hasBirthEmitterVelocity)
            Set3(store.birthEmitterVelocityX, store.birthEmitterVelocityY, store.birthEmitterVelocityZ, i,
                 r.birthEmitterVelocity);
        store.sizeX[i] = r.size[0];
        if (store.has3DSize)
        {
            store.sizeY[i] = r.size[1];
            store.sizeZ[i] = r.size[2];
        }
        store.color[i] = r.color;
        store.randomSeed[i] = r.randomSeed;
        const float start = r.startLifetime;
        // The reverse of the formula in CopyParticlesOut: start 5 with 3 remaining gives age 40. A
        // start lifetime of zero or infinity would divide to not-a-number, so its age is set to 0.
        store.agePercent[i] =
            start == 0.0f || std::isinf(start) ? 0.0f : (start - r.remainingLifetime) / start * 100.0f;
        store.invStartLifetime[i] = 1.0f / start;
        // The record has two slots, however many accumulators the store keeps.
        for (int a = 0; a < std::min(store.emitAccumulatorCount, 2); ++a)
            store.emitAccumulator[a][i] = r.emitAccumulator[a];
        // The slot now holds a replaced particle, so the trigger state of its former occupant is
        // cleared.
        if (store.hasTriggerState)
            store.triggerState.Set(i, false);
    }
}

int32_t GetScriptParticles(ParticleSystem& system, ScriptParticle* records, int32_t arrayLength)
{
    system.SyncJobs(true);
    if (records == nullptr || arrayLength <= 0)
        return 0;
    // Bounded by the array and by the particles present, so neither side is read or written past
    // its end.
    const size_t n = std::min(static_cast<size_t>(arrayLength), system.GetStore().GetCount());
    PrepareScriptAccess(system);
    CopyParticlesOut(system.GetStore(), records, n, 0);
    return static_cast<int32_t>(n);
}

void SetScriptParticles(ParticleSystem& system, ScriptParticle* records, int32_t count, int32_t arrayLength)
{
    system.SyncJobs(true);
    if (records == nullptr || arrayLength < 0)
        arrayLength = 0;
    // With an array of 20, a count of -1 or 50 gives 20 and a count of 5 gives 5. A count of 0 is
    // valid and empties the system.
    const size_t n = static_cast<size_t>(count >= 0 && count <= arrayLength ? count : arrayLength);
    ParticleSystemPlayback& playback = system.GetPlayback();
    ParticleStore& store = system.GetStore();
    playback.proceduralBroken = true;
    // One pass over the records corrects lifetimes, raises the largest size seen and finds out
    // whether 3D rotation or size is needed, all before the store is resized.
    bool wants3DRotation = false, wants3DSize = false;
    for (size_t k = 0; k < n; ++k)
    {
        ScriptParticle& r = records[k];
        // A not-a-number remaining lifetime compares false and is left; min keeps the start.
        if (!(r.remainingLifetime <= r.startLifetime))
            r.remainingLifetime = r.startLifetime;
        for (float s : r.size)
            if (s > playback.scriptMaxSize)
                playback.scriptMaxSize = s;
        // A turn about z alone does not count, since the store keeps that angle without 3D
        // rotation.
        wants3DRotation = wants3DRotation || r.rotation[0] != 0.0f || r.rotation[1] != 0.0f ||
                          r.angularVelocity[0] != 0.0f || r.angularVelocity[1] != 0.0f;
        wants3DSize = wants3DSize || r.size[1] != r.size[0] || r.size[2] != r.size[0];
    }
    // Must come before CopyParticlesIn, which would otherwise drop the x and y angles. The keep
    // flag stays set, so later calls skip this block.
    if (n > 0 && !playback.keep3DRotation && wants3DRotation)
    {
        if (!store.has3DRotation)
            store.Enable3DRotation();
        playback.keep3DRotation = true;
    }
    if (n > 0 && !playback.keep3DSize && wants3DSize)
    {
        if (!store.has3DSize)
            store.Enable3DSize();
        playback.keep3DSize = true;
    }
    PrepareScriptAccess(system);
    const size_t capped = std::min(n, ParticleStore::kMaxParticles);
    // Capacity is rounded up to a multiple of 32: 33 particles reserve 64 and 32 reserve 32. If
    // the reservation fails, the particle count is left as it was.
    if (!store.Reserve((capped + 31) & ~size_t(31)))
        return;
    store.Resize(capped);
    CopyParticlesIn(store, records, capped, 0);

    // Particles already past their life go without death events, four at a time from the end.
    size_t live = store.GetCount();
    // A removed particle is replaced by the last live one, so order is not kept. The group is then
    // scanned again, because the particle moved in may be expired too. A remaining lifetime of -1
    // with start 5 gives age 120 and is removed; exactly 100 stays.
    for (size_t group = 0; group < live;)
    {
        bool removed = false;
        const size_t last = std::min(group + 4, live);
        // live can shrink during the scan, hence the test of i against it: slots at or past live
        // no longer count.
        for (size_t i = last; i-- > group;)
            if (i < live && store.agePercent[i] > 100.0f)
            {
                store.CopyParticle(i, live - 1);
                --live;
                removed = true;
            }
        if (!removed)
            group += 4;
    }
    store.Resize(live);

    // Runs after the final resize so that removed particles do not widen the box.
    system.UpdateBounds();
    if (GameObject* go = system.GetGameObjectPtr())
        if (ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>())
        {
            Matrix3x3f rotation;
            Vector3f shapeScale, systemScale;
            Matrix4x4f emitMatrix;
            system.ComputeTransforms(playback.localToWorld, rotation, shapeScale, systemScale, emitMatrix);
            Matrix4x4f::Invert(playback.localToWorld, playback.worldToLocal);
            // The renderer keeps its own copy of the box, from which its transform handler derives
            // the world and local boxes.
            renderer->particleWorldBounds = system.GetWorldBounds();
        }
}

size_t GetScriptCollisionEventCount(ParticleSystem& system)
{
    system.SyncJobs(true);
    return system.GetStore().collisionEvents.size();
}

int32_t GetScriptCollisionEvents(ParticleSystem& system, int32_t gameObjectID, ScriptCollisionEvent* out, int32_t max)
{
    system.SyncJobs(true);
    if (out == nullptr || max <= 0)
        return 0;
    const dynamic_array<ParticleCollisionEvent>& events = system.GetStore().collisionEvents;
    for (size_t i = 0; i < events.size(); ++i)
    {
        // An ID that no longer resolves to a component gives null here, and its event is passed
        // over.
        const Component* component = dynamic_cast<const Component*>(Object::IDToPointer(events[i].componentInstanceID));
        const GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        if (go == nullptr || go->GetInstanceID() != gameObjectID)
            continue;
        // This collider's run of events; the count returned is what was copied.
        const int32_t id = events[i].componentInstanceID;
        int32_t copied = 0;
        // The run ends at the first event of another component. For components 7, 7, 9, 7 with 7
        // on the requested object, two events are copied, or one if max is 1.
        for (size_t j = i; j < events.size() && events[j].componentInstanceID == id && copied < max; ++j)
        {
            ScriptCollisionEvent& e = out[copied++];
            std::copy(events[j].intersection, events[j].intersection + 3, e.intersection);
            std::copy(events[j].normal, events[j].normal + 3, e.normal);
            std::copy(events[j].velocity, events[j].velocity + 3, e.velocity);
            e.colliderInstanceID = events[j].colliderInstanceID;
        }
        return copied;
    }
    return 0;
}

int32_t GetScriptSimulationSpace(ParticleSystem& system)
{
    system.SyncJobs(true);
    return system.GetSettings().moveWithTransform;
}

void SetScriptSimulationSpace(ParticleSystem& system, int32_t space)
{
    // The wait comes before the write, so the setting does not change under running jobs.
    system.SyncJobs(true);
    system.GetSettings().moveWithTransform = space;
}

// This is the main module's setting; SetScriptParticles does not consult it and caps at
// ParticleStore::kMaxParticles instead.
int32_t GetScriptMaxParticles(ParticleSystem& system)
{
    system.SyncJobs(true);
    return system.GetModules().initial.maxNumParticles;
}
