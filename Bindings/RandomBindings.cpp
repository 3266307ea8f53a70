// The native side of VexraEngine.Random: every value comes from the engine's one generator
// (GetGlobalRand, Runtime/Core/Math/Random.h, seeded from the calendar seconds at start-up), a
// fixed number of steps per call. Main thread only: the state has no lock.
#include <cmath>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Math/Random.h"

namespace
{
// f·a + (1 − f)·b for the unit float f of one step: f = 0 gives b, f = 1 gives a.
float RangedFloat(Rand& rand, float a, float b)
{
    const float f = rand.GetFloat();
    return f * a + (1.0f - f) * b;
}

// Two steps: z from the first, the angle around z from the second.
Vector3f PointOnUnitSphere(Rand& rand)
{
    const float z = 1.0f - 2.0f * rand.GetFloat();
    const float angle = RangedFloat(rand, 0.0f, 6.2831855f);
    const float rho = std::sqrt(1.0f - z * z);
    return Vector3f(rho * std::cos(angle), rho * std::sin(angle), z);
}
}  // namespace

float Random_get_value() { return GetGlobalRand().GetFloat(); }

float Random_Range(float min, float max) { return RangedFloat(GetGlobalRand(), min, max); }

// In unsigned 32-bit arithmetic both ways, so that the full int range works (d = 4294967295).
int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    if (min == max)
        return min;
    const uint32_t r = GetGlobalRand().Get();
    if (min < max)
    {
        const uint32_t d = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int32_t>(static_cast<uint32_t>(min) + r % d);
    }
    const uint32_t d = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
    return static_cast<int32_t>(static_cast<uint32_t>(min) - r % d);
}

void Random_INTERNAL_get_onUnitSphere(Vector3f* out) { *out = PointOnUnitSphere(GetGlobalRand()); }

void Random_INTERNAL_get_insideUnitSphere(Vector3f* out)
{
    Rand& rand = GetGlobalRand();
    const Vector3f surface = PointOnUnitSphere(rand);
    const float radius = std::pow(rand.GetFloat(), 0.33333334f);
    *out = Vector3f(surface.x * radius, surface.y * radius, surface.z * radius);
}

// Four steps; the normalised quaternion with w >= 0 (the identity for a length below 1e-5).
void Random_INTERNAL_get_rotation(Quaternionf* out)
{
    Rand& rand = GetGlobalRand();
    float q[4];
    for (float& component : q)
        component = 1.0f - 2.0f * rand.GetFloat();
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (length < 9.99999975e-6f)
    {
        *out = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    for (float& component : q)
        component /= length;
    if (q[3] < 0.0f)
        for (float& component : q)
            component = -component;
    *out = Quaternionf(q[0], q[1], q[2], q[3]);
}
