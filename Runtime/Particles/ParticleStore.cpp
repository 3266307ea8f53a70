/*
 * Keeps the per-particle arrays of one system at a common length and moves whole particles between
 * indices. Size changes go through ForEachPresentArray, while the bit sets and trail rings, which
 * it does not visit, are grown beside it. Resize reserves whole groups of four and then
 * initializes the optional state of new indices; CloseGap uses CopyParticle to compact a freshly
 * written block. The Enable methods set a flag and size its arrays from position x, so a flag has
 * to be on before its arrays are indexed.
 */
#include "Runtime/Particles/ParticleStore.h"

#include <algorithm>

#include "Runtime/Core/Startup/Assert.h"

void ParticleBitSet::GrowTo(size_t bits)
{
    if (bits <= bitCount)
        return;
    // Rounds up to whole words: 33 bits need (33 + 31) >> 5 = 2.
    const size_t words32 = (bits + 31) >> 5;
    words.resize_initialized(words32, 0u);
    bitCount = bits;
}

void ParticleBitSet::ClearAll() { std::fill(words.begin(), words.end(), 0u); }

// ---- Trail rings ---------------------------------------------------------------------------------

void ParticleTrailRing::Reserve(size_t n, int64_t m)
{
    // The result is used as a divisor below, so a caller passing m itself must pass at least 1.
    const uint64_t per = m < 0 ? std::max<uint64_t>(pointsPerParticle, 4) : static_cast<uint64_t>(m);
    if (particleCapacity < n)
    {
        head.resize_initialized(n, per - 1);
        start.resize_initialized(n, 0);
        count.resize_initialized(n, 0);
    }
    else if (per == pointsPerParticle)
        return;
    // A request for fewer particles with another ring length still rebuilds at the present
    // capacity.
    const size_t capacity = std::max<size_t>(n, particleCapacity);
    dynamic_array<Point> fresh(MemLabel::DynamicArray);
    fresh.resize_uninitialized(capacity * per);
    for (size_t i = 0; i < capacity; ++i)
    {
        // particleCapacity still holds the old value here; particles beyond it have no points to
        // copy.
        const uint64_t c = i < particleCapacity ? std::min(count[i], per) : 0;
        // Unrolls each ring so that its first point lands in slot 0. With 4 old slots, start 3 and
        // count 2, slots 3 and 0 become 0 and 1.
        for (uint64_t j = 0; j < c; ++j)
            fresh[i * per + j] = points[i * pointsPerParticle + (start[i] + j) % pointsPerParticle];
        count[i] = c;
        start[i] = 0;
        // The last filled slot: 1 for two points. An empty ring gets per - 1, the same state
        // SetEmpty writes, so the next slot after head is 0.
        head[i] = (c + per - 1) % per;
    }
    // The old layout is replaced only after the loop, which reads points through the old
    // pointsPerParticle.
    points.swap(fresh);
    particleCapacity = capacity;
    pointsPerParticle = per;
}

void ParticleTrailRing::Reset()
{
    for (size_t i = 0; i < particleCapacity; ++i)
        SetEmpty(i);
}

// Points keep their slot numbers, so start and head stay valid without rebasing. Only the occupied
// slots are copied, wrapping past the end of the ring.
void ParticleTrailRing::CopyColumn(size_t dst, size_t src)
{
    head[dst] = head[src];
    start[dst] = start[src];
    count[dst] = count[src];
    const uint64_t per = pointsPerParticle;
    for (uint64_t j = 0; j < count[src]; ++j)
    {
        const uint64_t slot = (start[src] + j) % per;
        points[dst * per + slot] = points[src * per + slot];
    }
}

// ---- Store ---------------------------------------------------------------------------------------

ParticleStore::ParticleStore()
{
    for (ParticleFloats* a :
         {&positionX, &positionY, &positionZ, &velocityX, &velocityY, &velocityZ, &animatedVelocityX, &animatedVelocityY,
          &animatedVelocityZ, &birthEmitterVelocityX, &birthEmitterVelocityY, &birthEmitterVelocityZ, &axisOfRotationX,
          &axisOfRotationY, &axisOfRotationZ, &rotationX, &rotationY, &rotationZ, &angularVelocityX, &angularVelocityY,
          &angularVelocityZ, &sizeX, &sizeY, &sizeZ, &agePercent, &invStartLifetime, &emitAccumulator[0],
          &emitAccumulator[1]})
        a->set_label(MemLabel::DynamicArray);
    for (ParticleFloats(&stream)[4] : customData)
        for (ParticleFloats& a : stream)
            a.set_label(MemLabel::DynamicArray);
    color.set_label(MemLabel::DynamicArray);
    randomSeed.set_label(MemLabel::DynamicArray);
    collisionEvents.set_label(MemLabel::DynamicArray);
    for (dynamic_array<uint32_t>& list : triggerLists)
        list.set_label(MemLabel::DynamicArray);
    for (dynamic_array<uint64_t>* a : {&trailPoints.head, &trailPoints.start, &trailPoints.count})
        a->set_label(MemLabel::DynamicArray);
    trailPoints.points.set_label(MemLabel::DynamicArray);
}

bool ParticleStore::Reserve(size_t n)
{
    if (n > kMaxParticles)
        return false;
    // Position x stands for all arrays here, which is why SwitchOn reserves a newly enabled array
    // to the store's full capacity.
    if (GetCapacity() >= n)
        return true;
    bool ok = true;
    ForEachPresentArray([&](auto& a) {
        a.reserve(n);
        // The capacity is read back after each reserve, so one refused array makes the whole call
        // fail.
        ok = ok && a.capacity() >= n;
    });
    // The bit sets and trail rings are left untouched on failure.
    if (!ok)
        return false;
    if (hasLightFlags)
        lightFlags.GrowTo(n);
    if (hasTriggerState)
        triggerState.GrowTo(n);
    if (hasTrails)
        trailPoints.Reserve(n, -1);
    return true;
}

// When the memory can't be had, the count stays as it was, so a caller must not assume that
// GetCount() is n afterwards.
void ParticleStore::Resize(size_t n)
{
    const size_t old = GetCount();
    if (n == old)
        return;
    // Room for whole groups of four: the tail past the count is read and written.
    const size_t groups = (n + 3) & ~size_t(3);
    // For n = 5 this asks for 8 entries, so that a four-wide loop over the last group stays inside
    // the allocation.
    if (GetCapacity() < groups && !Reserve(groups))
    {
        VEXRA_ASSERT_MSG(false, "particle store resized beyond what it could reserve");
        return;
    }
    ForEachPresentArray([&](auto& a) { a.resize_uninitialized(n); });
    // Custom data has a defined start value of 0, unlike the other arrays. When shrinking, old is
    // above n and the loop does nothing.
    for (int s = 0; s < 2; ++s)
        if (hasCustomData[s])
            for (ParticleFloats& a : customData[s])
                for (size_t i = old; i < n; ++i)
                    a[i] = 0.0f;
    if (hasLightFlags)
        lightFlags.GrowTo(n);
    if (hasTriggerState)
    {
        // A new particle in a dead one's slot was never inside.
        triggerState.GrowTo(n);
        for (size_t i = old; i < n; ++i)
            triggerState.Set(i, false);
    }
    if (hasTrails && n > old)
    {
        // Reserve above is skipped when the arrays already have room, so the rings check their own
        // capacity.
        if (trailPoints.particleCapacity < n)
            trailPoints.Reserve(n, -1);
        // The slot may still hold the trail of a particle that died there.
        for (size_t i = old; i < n; ++i)
            trailPoints.SetEmpty(i);
    }
}

// Fills the gap from the end of the block instead of shifting all of it. With oldCount 5,
// blockStart 8 and added 6, particles 11 to 13 go to 5 to 7, 8 to 10 stay, and the count becomes
// 11. The order inside the block is therefore not kept. blockStart must not be below oldCount, or
// the unsigned gap wraps.
void ParticleStore::CloseGap(size_t blockStart, size_t oldCount, size_t added)
{
    const size_t gap = blockStart - oldCount;
    const size_t moved = std::min(gap, added);
    const size_t count = GetCount();
    for (size_t k = 0; k < moved; ++k)
    {
        // Sources start at or above blockStart and targets end at or below it, so no particle is
        // overwritten before it is read.
        const size_t src = blockStart + added - moved + k;
        if (src < count)
            CopyParticle(oldCount + k, src);
    }
    Resize(oldCount + added);
}

// Covers the same attributes as ForEachPresentArray plus the bit sets and trail rings. An
// attribute added there must be added here too, or a moved particle keeps the value of the one it
// replaces. Both indices must lie within the arrays.
void ParticleStore::CopyParticle(size_t dst, size_t src)
{
    for (ParticleFloats* a : {&positionX, &positionY, &positionZ, &velocityX, &velocityY, &velocityZ, &animatedVelocityX,
                              &animatedVelocityY, &animatedVelocityZ, &rotationZ, &sizeX, &agePercent, &invStartLifetime})
        (*a)[dst] = (*a)[src];
    color[dst] = color[src];
    randomSeed[dst] = randomSeed[src];
    if (hasAxisOfRotation)
        for (ParticleFloats* a : {&axisOfRotationX, &axisOfRotationY, &axisOfRotationZ})
            (*a)[dst] = (*a)[src];
    if (hasBirthEmitterVelocity)
        for (ParticleFloats* a : {&birthEmitterVelocityX, &birthEmitterVelocityY, &birthEmitterVelocityZ})
            (*a)[dst] = (*a)[src];
    if (has3DRotation)
    {
        rotationX[dst] = rotationX[src];
        rotationY[dst] = rotationY[src];
    }
    if (hasAngularVelocity)
    {
        angularVelocityZ[dst] = angularVelocityZ[src];
        // The x and y parts are sized only when 3D rotation is on as well.
        if (has3DRotation)
        {
            angularVelocityX[dst] = angularVelocityX[src];
            angularVelocityY[dst] = angularVelocityY[src];
        }
    }
    if (has3DSize)
    {
        sizeY[dst] = sizeY[src];
        sizeZ[dst] = sizeZ[src];
    }
    for (int i = 0; i < emitAccumulatorCount; ++i)
        emitAccumulator[i][dst] = emitAccumulator[i][src];
    if (hasLightFlags)
        lightFlags.Set(dst, lightFlags.Test(src));
    if (hasTriggerState)
        triggerState.Set(dst, triggerState.Test(src));
    if (hasTrails)
        trailPoints.CopyColumn(dst, src);
    for (int s = 0; s < 2; ++s)
        if (hasCustomData[s])
            for (ParticleFloats& a : customData[s])
                a[dst] = a[src];
}

// With 6 particles, entries 6 and 7 become copies of 5, so a four-wide minimum or maximum isn't
// disturbed by leftovers. Call it after the last change to the particles, since Resize and
// CopyParticle do not refresh the tail.
void ParticleStore::FillTail()
{
    const size_t count = GetCount();
    if (count == 0 || (count & 3) == 0)
        return;
    const size_t end = (count + 3) & ~size_t(3);
    const size_t last = count - 1;
    auto fill = [&](ParticleFloats& a) {
            // The tail lies past size(), so it is written through the raw pointer; Resize reserved
            // the room.
            float* p = a.data();
            for (size_t i = count; i < end; ++i)
                p[i] = p[last];
    };
    for (ParticleFloats* a : {&positionX, &positionY, &positionZ, &velocityX, &velocityY, &velocityZ, &animatedVelocityX,
                              &animatedVelocityY, &animatedVelocityZ, &rotationZ, &sizeX, &agePercent, &invStartLifetime})
        fill(*a);
    if (has3DSize)
    {
        fill(sizeY);
        fill(sizeZ);
    }
    if (has3DRotation)
    {
        fill(rotationX);
        fill(rotationY);
    }
    for (ParticleWords* w : {&color, &randomSeed})
        for (size_t i = count; i < end; ++i)
            w->data()[i] = w->data()[last];
}

namespace
{
// Sizes a newly switched-on array to the store's capacity and count and fills count rounded up to
// 4 with value.
void SwitchOn(ParticleFloats& a, size_t capacity, size_t count, float value)
{
    a.reserve(capacity);
    a.resize_uninitialized(count);
    // The capacity bound matters when the store's capacity is not a multiple of four.
    const size_t end = std::min((count + 3) & ~size_t(3), a.capacity());
    float* p = a.data();
    for (size_t i = 0; i < end; ++i)
        p[i] = value;
}
}  // namespace

// The default axis is (0, 1, 0). Calling this again resets the axis of every particle.
void ParticleStore::EnableAxisOfRotation()
{
    hasAxisOfRotation = true;
    SwitchOn(axisOfRotationX, GetCapacity(), GetCount(), 0.0f);
    SwitchOn(axisOfRotationY, GetCapacity(), GetCount(), 1.0f);
    SwitchOn(axisOfRotationZ, GetCapacity(), GetCount(), 0.0f);
}

void ParticleStore::EnableAngularVelocity()
{
    hasAngularVelocity = true;
    SwitchOn(angularVelocityZ, GetCapacity(), GetCount(), 0.0f);
    if (has3DRotation)
    {
        SwitchOn(angularVelocityX, GetCapacity(), GetCount(), 0.0f);
        SwitchOn(angularVelocityY, GetCapacity(), GetCount(), 0.0f);
    }
}

void ParticleStore::Enable3DRotation()
{
    has3DRotation = true;
    SwitchOn(rotationX, GetCapacity(), GetCount(), 0.0f);
    SwitchOn(rotationY, GetCapacity(), GetCount(), 0.0f);
    // Angular velocity gets its x and y parts only under 3D rotation, so it is enabled again here;
    // the two features can be switched on in either order.
    if (hasAngularVelocity)
        EnableAngularVelocity();
}

void ParticleStore::Enable3DSize()
{
    has3DSize = true;
    const size_t count = GetCount();
    const size_t end = std::min((count + 3) & ~size_t(3), GetCapacity());
    // The y and z sizes start as copies of x, tail included, so existing particles keep their
    // uniform look.
    for (ParticleFloats* a : {&sizeY, &sizeZ})
    {
        a->reserve(GetCapacity());
        a->resize_uninitialized(count);
        for (size_t i = 0; i < end; ++i)
            a->data()[i] = sizeX.data()[i];
    }
}

void ParticleStore::EnableBirthEmitterVelocity()
{
    hasBirthEmitterVelocity = true;
    for (ParticleFloats* a : {&birthEmitterVelocityX, &birthEmitterVelocityY, &birthEmitterVelocityZ})
        SwitchOn(*a, GetCapacity(), GetCount(), 0.0f);
}

void ParticleStore::EnableLightFlags()
{
    if (hasLightFlags)
        return;
    hasLightFlags = true;
    lightFlags.GrowTo(GetCapacity());
    lightFlags.ClearAll();
}

void ParticleStore::EnableTrails()
{
    if (hasTrails)
        return;
    hasTrails = true;
    // On the first call pointsPerParticle is 0, so every particle gets a ring of four slots.
    trailPoints.Reserve(GetCapacity(), -1);
}

// stream must be 0 or 1. A repeated call zeroes the stream's values again.
void ParticleStore::EnableCustomData(int stream)
{
    hasCustomData[stream] = true;
    for (ParticleFloats& a : customData[stream])
        SwitchOn(a, GetCapacity(), GetCount(), 0.0f);
}

void ParticleStore::SetEmitAccumulatorCount(int n)
{
    n = std::clamp(n, 0, 2);
    // Only accumulators that were off are zeroed: going from 1 to 2 leaves the first one's values
    // alone. The old count is the loop's start, so it is updated afterwards.
    for (int i = emitAccumulatorCount; i < n; ++i)
        SwitchOn(emitAccumulator[i], GetCapacity(), GetCount(), 0.0f);
    emitAccumulatorCount = n;
}

void ParticleStore::SetTriggerStateEnabled(bool on)
{
    if (on == hasTriggerState)
        return;
    hasTriggerState = on;
    if (on)
    {
        triggerState.GrowTo(GetCount());
        triggerState.ClearAll();
    }
    else
    {
        triggerState.words.clear_dealloc();
        // Must go to 0 together with the words, or a later GrowTo would take the old size as still
        // present and return without allocating.
        triggerState.bitCount = 0;
    }
}

void ParticleStore::SetCollisionEventsEnabled(bool on)
{
    if (on == recordCollisionEvents)
        return;
    recordCollisionEvents = on;
    if (!on)
        collisionEvents.clear();
}
