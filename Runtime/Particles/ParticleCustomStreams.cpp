// The custom vertex stream block: the values a particle's vertices share, written once per
// particle and kind in one pass over the particles, for the writers to copy into each vertex.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleStore.h"

namespace
{
// Added to a particle's random seed before both the constant and the ageing draws, so a change
// here changes the values of both kinds.
constexpr uint32_t kConstantRandomSalt = 0x3FB09A55u;
}  // namespace

// Hashes x to a float without keeping any state, so the same seed gives the same value in every
// frame. Both parts of r fit in 23 bits, which a float holds exactly, and the factor is just above
// 1/8388608, so the result runs from 0 to 1 inclusive. For x = 0, t is 0 and r is 0x4ACB3F ^ 0xE29
// = 4900118, which gives about 0.584.
float CustomStreamRandom(uint32_t x)
{
    const uint32_t a = x * 0x6AB51B9Du + 0x714ACB3Fu;
    const uint32_t t = x ^ (x << 11);
    const uint32_t r = ((a ^ t ^ (t >> 8)) & 0x7FFFFFu) ^ (a >> 19);
    return static_cast<float>(r) * 1.19209303e-07f;
}

void WriteCustomStreamBlock(const uint8_t* list, uint8_t* staging, uint16_t stride, bool rotation3D,
                            const ParticleGeometryJob& job, const ParticleStore& store, const ParticleRenderData& data,
                            CustomStreamSlots& slots)
{
    // Clears what an earlier call left, so a kind that is not in this list reads as null.
    std::memset(slots.slots, 0, sizeof(slots.slots));
    const size_t count = store.GetCount();
    size_t offset = 0;
    // Writes k floats a particle at the running offset from the value function.
    const auto column = [&](int k, auto value) {
        // The kinds are interleaved per particle: with stride 32 and offset 12, particle 2 is
        // written at byte 76. The values start at zero for each particle, so a value function that
        // returns early writes zeros.
        for (size_t i = 0; i < count; ++i)
        {
            float values[4] = {0, 0, 0, 0};
            value(i, values);
            std::memcpy(staging + i * stride + offset, values, static_cast<size_t>(k) * 4);
        }
    };
    const auto zero = [](size_t, float*) {};
    for (int e = 0; e < 39 && list[e] != kStreamListEnd; ++e)
    {
        const uint8_t code = list[e];
        // An unknown code takes no room in the block: the offset stays put for the next entry.
        if (code > kStreamListEnd)
        {
            char text[64];
            std::snprintf(text, sizeof(text), "Unexpected Particle System vertex stream (%d)", code);
            ErrorString(text);
            continue;
        }
        const int floats = ParticleStreamFloats(code);
        if (floats == 0)
        {
            slots.slots[code] = staging;  // position, normal, tangent, colour: present
            continue;
        }
        // The stride comes from the same list (UpdateVertexLayout); a block past it would write
        // outside the caller's buffer.
        if (offset + static_cast<size_t>(floats) * 4 > stride)
        {
            // With stride 16 and offset 12, a three-float kind would end at byte 24. The break
            // leaves the list loop, so this kind and those after it get neither values nor a slot.
            VEXRA_ASSERT_MSG(false, "custom stream block larger than its stride");
            break;
        }
        uint8_t* slot = staging + offset;
        switch (code)
        {
        case kStreamSheetBlend:
        case kStreamSheetFrame:
        {
            // A frame array shorter than the particle count is treated as absent, which keeps the
            // index below in range. With a stored 0.35 and 16 tiles, f is 5.6: the frame kind gets
            // 5.6 and the blend kind 0.6.
            const bool frames = data.hasSheetFrames && data.sheetFrames.size() >= count;
            column(1, [&](size_t i, float* v) {
                const float f = frames ? data.sheetFrames[i] * job.sheetTileCount : 0.0f;
                v[0] = code == kStreamSheetFrame ? f : f - std::trunc(f);
            });
            break;
        }
        case 12:
        case 13:
        case 14:
            // The kind's float count decides how many of these three sizes column copies into the
            // block.
            column(floats, [&](size_t i, float* v) {
                v[0] = data.attributes.sizeX[i];
                v[1] = data.attributes.sizeY[i];
                v[2] = data.attributes.sizeZ[i];
            });
            break;
        case kStreamRotation1:
            column(1, [&](size_t i, float* v) { v[0] = store.rotationZ[i]; });
            break;
        case kStreamRotation3:
            column(3, [&](size_t i, float* v) {
                // The x and y angles are read only when the caller and the store both have 3D
                // rotation; z is written either way.
                const bool full = rotation3D && store.has3DRotation;
                v[0] = full ? store.rotationX[i] : 0.0f;
                v[1] = full ? store.rotationY[i] : 0.0f;
                v[2] = store.rotationZ[i];
            });
            break;
        case 17:  // rotation speed about z
            column(1, [&](size_t i, float* v) { v[0] = store.hasAngularVelocity ? store.angularVelocityZ[i] : 0.0f; });
            break;
        case 18:  // rotation speeds
            column(3, [&](size_t i, float* v) {
                // Returning here leaves the zeros column prepared, and the speed arrays are not
                // read.
                if (!store.hasAngularVelocity)
                    return;
                const bool full = rotation3D && store.has3DRotation;
                v[0] = full ? store.angularVelocityX[i] : 0.0f;
                v[1] = full ? store.angularVelocityY[i] : 0.0f;
                v[2] = store.angularVelocityZ[i];
            });
            break;
        case kStreamVelocity:
        case 20:  // speed
            column(floats, [&](size_t i, float* v) {
                // The simulated and the animated velocity are summed before the length is taken: a
                // sum of (3, 4, 0) gives speed 5.
                const Vector3f velocity(store.velocityX[i] + store.animatedVelocityX[i],
                                        store.velocityY[i] + store.animatedVelocityY[i],
                                        store.velocityZ[i] + store.animatedVelocityZ[i]);
                if (code == kStreamVelocity)
                {
                    v[0] = velocity.x;
                    v[1] = velocity.y;
                    v[2] = velocity.z;
                }
                else
                    v[0] = Magnitude(velocity);
            });
            slots.slots[code] = slot;
            break;
        case kStreamAgeFraction:
            // The store keeps age as a percentage, so 25 becomes 0.25.
            column(1, [&](size_t i, float* v) { v[0] = store.agePercent[i] * 0.01f; });
            break;
        case kStreamInverseStartLifetime:
            column(1, [&](size_t i, float* v) { v[0] = store.invStartLifetime[i]; });
            break;
        default:
            if (code >= 23 && code <= 30)  // constant and age randoms
            {
                const bool ageing = code >= 27;
                column(floats, [&](size_t i, float* v) {
                    uint32_t s = store.randomSeed[i] + kConstantRandomSalt;
                    // The ageing kinds move the seed with the age: at 50 percent it grows by
                    // 5000000, while at age 0 the result equals the constant kind's. Component k
                    // then draws from s + k.
                    if (ageing)
                        s += static_cast<uint32_t>(std::trunc(store.agePercent[i] * 100000.0f));
                    for (int k = 0; k < floats; ++k)
                        v[k] = CustomStreamRandom(s + static_cast<uint32_t>(k));
                });
            }
            else if (code >= 31)  // custom data 0 and 1
            {
                const int stream = code >= 35 ? 1 : 0;
                column(floats, [&](size_t i, float* v) {
                    if (!store.hasCustomData[stream])
                        return;
                    for (int k = 0; k < floats; ++k)
                        v[k] = store.customData[stream][k][i];
                });
            }
            else  // UV0..UV3, the particle centre, the corner index: reserved, zeroed
            {
                column(floats, zero);
                // The slot lets these places be found again: particle i's is at slot + i * stride.
                slots.slots[code] = slot;
            }
            break;
        }
        offset += static_cast<size_t>(floats) * 4;
    }
}
