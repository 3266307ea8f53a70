// The shape module's emitters (where new particles start and which way they leave, by shape and
// parameter mode), its settings with their clamps and older stored forms, its phases and its
// bounds estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleStore.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace shape_tests
{
// Drives ShapeModule mostly on its own, without a particle system around it. Shape makes a module
// with a fixed seed, NewParticles a store of resting offsets and unit velocities, and Emit runs
// the module over that store, after which a test reads positions and velocities back. A module
// carries its random state and phases from call to call, so each case builds a fresh one. Later
// tests call the step, the bounds and the clamping directly, and the last one loads older bytes
// into a real system.
constexpr float kDegrees = 57.29577951308232f;
const Vector3f kIdentityAxes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};

// A store of n new particles at the origin moving along +z with speed 1, with room for eight
// more slots whose contents are a sentinel.
struct NewParticles
{
    // Emission works in groups of four and may write past the count, so the store has to have
    // slots there.
    ParticleStore store;
    explicit NewParticles(size_t n)
    {
        EXPECT_TRUE(store.Reserve(64));
        // The store is grown by eight, filled and then shrunk to n, which leaves the sentinels in
        // memory behind the count. With n = 5 the second group covers slots 4 to 7, three of them
        // past the end.
        store.Resize(n + 8);
        for (size_t i = 0; i < n + 8; ++i)
        {
            store.positionX[i] = store.positionY[i] = store.positionZ[i] = i < n ? 0.0f : 77.0f;
            store.velocityX[i] = store.velocityY[i] = 0.0f;
            store.velocityZ[i] = i < n ? 1.0f : 77.0f;
        }
        store.Resize(n);
    }
    // Particles start at the origin, so after an emission the position is also the offset the
    // shape gave.
    Vector3f Position(size_t i) const { return Vector3f(store.positionX[i], store.positionY[i], store.positionZ[i]); }
    Vector3f Velocity(size_t i) const { return Vector3f(store.velocityX[i], store.velocityY[i], store.velocityZ[i]); }
};

// The fixed seed makes each test draw the same numbers in every run; what a test does not set
// stays at the module's defaults, such as radius 1 and a full arc.
ShapeModule Shape(int32_t type)
{
    ShapeModule shape;
    shape.type = type;
    shape.ResetRandom(12345u);
    return shape;
}

// Emits for the particles from first up to the store's count. The same axes serve for both axis
// arguments, and a caller that wants a scale has to spell out the axes and the timing before it.
void Emit(ShapeModule& shape, NewParticles& p, size_t first = 0, const Vector3f* axes = kIdentityAxes,
          ShapeModule::EmitTiming timing = ShapeModule::EmitTiming(), Vector3f scale = Vector3f(1, 1, 1))
{
    const size_t end = p.store.GetCount();
    shape.ApplyToNewParticles(p.store, timing, axes, axes, scale, first, end, true, end - first);
}

// The angle of a particle's offset about z, in degrees from 0 to 360.
float AngleOf(const Vector3f& o)
{
    float a = std::atan2(o.y, o.x) * kDegrees;
    // Rounding can turn an angle of 0 into a tiny negative one, which stays as it is instead of
    // jumping to nearly 360. A true negative is lifted: -90 becomes 270.
    return a < -0.01f ? a + 360.0f : a;
}

TEST(ParticleShapeEmission, AFirstIndexAtTheCountDrawsAndWritesNothing)
{
    ShapeModule shape = Shape(ShapeModule::kSphere);
    // The copy keeps the generator's state from before the call. Comparing the raw bytes also
    // catches a draw whose result was thrown away.
    const ShapeModule before = shape;
    NewParticles p(4);
    Emit(shape, p, 4);
    EXPECT_EQ(std::memcmp(&before.random, &shape.random, sizeof(RandX4)), 0);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(p.Position(i), Vector3f(0, 0, 0));
}

TEST(ParticleShapeEmission, SevenParticlesRunTwoGroupsAndWriteOnlyTheSlotPastTheCount)
{
    ShapeModule shape = Shape(ShapeModule::kSphere);
    RandX4 expected = shape.random;
    // Room for 19 slots, then a count of 7, so the marked slots 7 to 11 are real memory behind the
    // end.
    NewParticles p(11);
    p.store.Resize(7);  // slots 7 .. 11 hold particles the call must not reach
    for (size_t i = 7; i < 12; ++i)
        p.store.positionX[i] = 55.0f;
    // Seven particles take two groups, slots 0 to 3 and 4 to 7. The second is written whole, so
    // slot 7 changes although it is past the count, and slot 8 is the first that must stay
    // untouched.
    Emit(shape, p, 0);
    uint32_t sink[4];
    // Each call to Get advances all four lanes at once, so the number of draws depends on groups,
    // not on particles. One draw more or less inside the module would shift every later random
    // value, and this comparison would fail.
    for (int draw = 0; draw < 6; ++draw)  // two groups of three sphere draws
        expected.Get(sink);
    EXPECT_EQ(std::memcmp(&expected, &shape.random, sizeof(RandX4)), 0);
    EXPECT_NE(p.store.positionX[7], 55.0f) << "the group's fourth lane is written";
    for (size_t i = 8; i < 12; ++i)
        EXPECT_EQ(p.store.positionX[i], 55.0f) << i;
}

TEST(ParticleShapeEmission, SolidShapesPlaceTheirOffsetsWhereTheyBelong)
{
    struct Case
    {
        int32_t type;
        float minLength, maxLength;
        bool upperHalf;
    };
    // Lengths are for the default radius of 1. The surface rows allow only rounding around it,
    // while the solid rows also set a least distance from the centre.
    const Case cases[] = {
        {ShapeModule::kSphere, 0.1709f, 1.00001f, false},
        {ShapeModule::kSphereSurface, 0.99999f, 1.00001f, false},
        {ShapeModule::kHemisphere, 0.1709f, 1.00001f, true},
        {ShapeModule::kHemisphereSurface, 0.99999f, 1.00001f, true},
    };
    for (const Case& c : cases)
    {
        ShapeModule shape = Shape(c.type);
        NewParticles p(40);
        Emit(shape, p);
        bool sawLowerHalf = false;
        for (size_t i = 0; i < 40; ++i)
        {
            const Vector3f o = p.Position(i);
            EXPECT_GE(Magnitude(o), c.minLength) << c.type;
            EXPECT_LE(Magnitude(o), c.maxLength) << c.type;
            if (c.upperHalf)
            {
                EXPECT_GE(o.z, 0.0f) << c.type;
            }
            sawLowerHalf |= o.z < 0.0f;
            // Outward, at the speed the particle had.
            EXPECT_NEAR(Dot(p.Velocity(i), o / Magnitude(o)), 1.0f, 1e-5f) << c.type;
        }
        // Checked both ways: a full sphere must show at least one of its 40 particles below z = 0,
        // and a hemisphere none.
        EXPECT_EQ(sawLowerHalf, !c.upperHalf) << c.type;
    }
}

TEST(ParticleShapeEmission, BoxSurfacesPutOneComponentOnItsFaceAndEdgesTwo)
{
    struct Case
    {
        int32_t type;
        int onFace;
    };
    // The second number is how many components must sit at their limit: none inside the box, one
    // on a face, two on an edge.
    for (const Case c : {Case{ShapeModule::kBox, 0}, Case{ShapeModule::kBoxSurface, 1}, Case{ShapeModule::kBoxEdge, 2}})
    {
        ShapeModule shape = Shape(c.type);
        shape.boxX = 2.0f;
        shape.boxY = 4.0f;
        shape.boxZ = 6.0f;
        NewParticles p(64);
        Emit(shape, p);
        int facesSeen[3] = {0, 0, 0};
        for (size_t i = 0; i < 64; ++i)
        {
            const Vector3f o = p.Position(i);
            int onFace = 0;
            for (int a = 0; a < 3; ++a)
            {
                // The sizes 2, 4 and 6 are full widths, so the limits are 1, 2 and 3 on the three
                // axes.
                const float half = a + 1.0f;
                EXPECT_LE(std::fabs(o[a]), half) << c.type;
                // Compared without a tolerance: a component placed on a face must equal half the
                // size exactly, or it is not counted.
                if (std::fabs(o[a]) == half)
                {
                    ++onFace;
                    ++facesSeen[a];
                }
            }
            EXPECT_EQ(onFace, c.onFace) << c.type << " particle " << i;
            // A box leaves the direction alone, so the velocity must still be the one NewParticles
            // set.
            EXPECT_EQ(p.Velocity(i), Vector3f(0, 0, 1)) << c.type;
        }
        if (c.onFace > 0)
        {
            // Every axis has to be picked at least once among the 64 particles. Both signs count
            // for the same axis, so this does not tell the two opposite faces apart.
            for (int a = 0; a < 3; ++a)
                EXPECT_GT(facesSeen[a], 0) << c.type << " axis " << a;
        }
    }
}

TEST(ParticleShapeEmission, DirectionBlendsScaleAndTheEmissionAxes)
{
    // A zero offset (a box of no size) blended fully outward points along local x, which the
    // quarter turn about z carries to +y.
    const Vector3f turned[3] = {Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1)};
    ShapeModule box = Shape(ShapeModule::kBox);
    box.boxX = box.boxY = box.boxZ = 0.0f;
    box.sphericalDirectionAmount = 1.0f;
    NewParticles p(4);
    // Each entry of the axes is where one local axis goes: local x to (0, 1, 0), local y to (-1,
    // 0, 0).
    Emit(box, p, 0, turned);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(p.Velocity(i).x, 0.0f, 1e-6f);
        EXPECT_NEAR(p.Velocity(i).y, 1.0f, 1e-6f);
    }

    // Full random direction: unit length; half: shorter on average.
    for (const float amount : {1.0f, 0.5f})
    {
        ShapeModule shape = Shape(ShapeModule::kBox);
        shape.randomDirectionAmount = amount;
        NewParticles q(200);
        Emit(shape, q);
        // The blend is not brought back to unit length. An even mix of +z with a perpendicular
        // unit vector is (0.5, 0, 0.5), about 0.71 long, so the mean over 200 particles falls
        // clearly below 1.
        float sum = 0.0f;
        for (size_t i = 0; i < 200; ++i)
            sum += Magnitude(q.Velocity(i));
        if (amount == 1.0f)
            EXPECT_NEAR(sum / 200.0f, 1.0f, 1e-5f);
        else
            EXPECT_LT(sum / 200.0f, 0.95f);
    }

    // The emitter scale stretches offsets, not speeds.
    ShapeModule sphere = Shape(ShapeModule::kSphereSurface);
    NewParticles s(16);
    Emit(sphere, s, 0, kIdentityAxes, ShapeModule::EmitTiming(), Vector3f(2, 1, 1));
    bool stretched = false;
    for (size_t i = 0; i < 16; ++i)
    {
        // Without the scale no x on the unit sphere exceeds 1, so a single larger one proves the
        // stretch, while the speed has to stay 1 for all.
        stretched |= std::fabs(s.Position(i).x) > 1.0f;
        EXPECT_NEAR(Magnitude(s.Velocity(i)), 1.0f, 1e-5f);
    }
    EXPECT_TRUE(stretched);
}

TEST(ParticleShapeEmission, AlignmentTurnsTheRotationAndTheAxisFollowsTheDirection)
{
    ShapeModule shape = Shape(ShapeModule::kBox);  // direction +z
    shape.boxX = shape.boxY = shape.boxZ = 0.0f;
    shape.alignToDirection = true;
    NewParticles p(4);
    p.store.Enable3DRotation();
    p.store.EnableAxisOfRotation();
    // Rotations start at zero, so what is read back is the turn made by the alignment and nothing
    // else.
    for (size_t i = 0; i < 4; ++i)
        p.store.rotationX[i] = p.store.rotationY[i] = 0.0f;
    Emit(shape, p);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(p.store.rotationX[i], 0.0f, 1e-5f);
        // A direction of +z gives half a turn about y; the sideways case below, along +x, gives a
        // quarter turn.
        EXPECT_NEAR(p.store.rotationY[i], 3.14159265f, 1e-5f);
        // Neither the direction nor the offset leaves the z axis: the default axis.
        EXPECT_EQ(p.store.axisOfRotationY[i], 1.0f);
    }
    ShapeModule sideways = Shape(ShapeModule::kBox);
    sideways.boxX = sideways.boxY = sideways.boxZ = 0.0f;
    sideways.sphericalDirectionAmount = 1.0f;  // zero offset: along (1, 0, 0)
    sideways.alignToDirection = true;
    NewParticles q(4);
    q.store.Enable3DRotation();
    q.store.EnableAxisOfRotation();
    for (size_t i = 0; i < 4; ++i)
        q.store.rotationX[i] = q.store.rotationY[i] = 0.0f;
    Emit(sideways, q);
    // One particle is enough here: a zero offset and no random direction give all four the same
    // input.
    EXPECT_NEAR(q.store.rotationY[0], 1.5707963f, 1e-5f);
    EXPECT_NEAR(q.store.axisOfRotationY[0], 1.0f, 1e-6f);  // (0, 0, 1) x (1, 0, 0)
}

TEST(ParticleShapeEmission, ParameterModesPlaceArcAndEdgeParticlesAsTheirRulesSay)
{
    struct Case
    {
        const char* name;
        int32_t type;
        float arc;
        int32_t mode;
        float spread;
        size_t count;
        std::vector<float> expected;  // angles in degrees (circle rim), or x (edge)
    };
    // On the closed circle the step is the arc over the count, 360 / 4 = 90, since the end is the
    // start again. An open range includes both ends and divides by one less: 180 / 2 = 90 for the
    // half circle, and 4 / 4 = 1 for the edge from -2 to 2. A single particle goes to the start,
    // where one less would be zero.
    const Case cases[] = {
        {"even, full circle, 4", ShapeModule::kCircleRim, 360.0f, 3, 0.0f, 4, {0, 90, 180, 270}},
        {"even, half circle, 3", ShapeModule::kCircleRim, 180.0f, 3, 0.0f, 3, {0, 90, 180}},
        {"even, one", ShapeModule::kCircleRim, 180.0f, 3, 0.0f, 1, {0}},
        {"even edge over 5, radius 2", ShapeModule::kEdge, 0.0f, 3, 0.0f, 5, {-2, -1, 0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        ShapeModule shape = Shape(c.type);
        // The edge takes its mode from the radius, which is also its half length along x; the
        // circle rim takes it from the arc.
        if (c.type == ShapeModule::kEdge)
        {
            shape.radius.value = 2.0f;
            shape.radius.mode = c.mode;
        }
        else
        {
            shape.arc.value = c.arc;
            shape.arc.mode = c.mode;
            shape.arc.spread = c.spread;
        }
        NewParticles p(c.count);
        Emit(shape, p);
        for (size_t i = 0; i < c.count; ++i)
        {
            const float got = c.type == ShapeModule::kEdge ? p.Position(i).x : AngleOf(p.Position(i));
            EXPECT_NEAR(got, c.expected[i], 1e-3f) << c.name << " particle " << i;
        }
    }

    // Random in quarter steps: only multiples of 90 degrees.
    ShapeModule quarters = Shape(ShapeModule::kCircleRim);
    // The spread is a fraction of the arc: a quarter of the default 360 degrees is 90.
    quarters.arc.spread = 0.25f;
    NewParticles q(64);
    Emit(quarters, q);
    for (size_t i = 0; i < 64; ++i)
    {
        const float a = AngleOf(q.Position(i));
        // Comparing with the nearest whole multiple accepts an angle just under 360 as well as one
        // just at 0.
        EXPECT_NEAR(a / 90.0f, std::round(a / 90.0f), 1e-4f) << a;
    }
}

TEST(ParticleShapeEmission, LoopAndPingPongFollowThePhaseOverTheStep)
{
    // Loop over a 90-degree arc while the phase ran from 0.2 to 0.3 turns: 72 .. 108 degrees
    // wrapped, so 72 .. 90 or 0 .. 18.
    ShapeModule loop = Shape(ShapeModule::kCircleRim);
    loop.arc.value = 90.0f;
    loop.arc.mode = 1;
    // Phases count full turns, not arcs: 0.2 is 72 degrees and 0.3 is 108, and the arc of 90 then
    // wraps 108 to 18.
    loop.previousArcPhase = 0.2f;
    loop.arcPhase = 0.3f;
    ShapeModule::EmitTiming timing;
    // Each particle stands for a sixteenth of the step, so together they are laid out over the 36
    // degrees the phase moved, 2.25 degrees apart, instead of all sitting at one phase.
    timing.fractionPerParticle = 1.0f / 16.0f;
    timing.rateCount = 16;
    NewParticles p(16);
    Emit(loop, p, 0, kIdentityAxes, timing);
    bool low = false, high = false;
    for (size_t i = 0; i < 16; ++i)
    {
        const float a = AngleOf(p.Position(i));
        EXPECT_TRUE((a >= 72.0f - 1e-3f && a < 90.0f) || (a >= -1e-3f && a <= 18.0f + 1e-3f)) << a;
        low |= a < 18.5f;
        high |= a > 71.5f;
    }
    // Particles must show up on both sides of the wrap; if all of them used the phase of one end
    // of the step, only one side would be seen.
    EXPECT_TRUE(low && high);

    // Ping-pong at 0.3 turns (108 degrees): reflected to 72.
    ShapeModule pingPong = Shape(ShapeModule::kCircleRim);
    pingPong.arc.value = 90.0f;
    pingPong.arc.mode = 2;
    // With both phases equal the angle is the same wherever in the step a particle falls. 108 lies
    // 18 past the end of the arc, and 90 - 18 = 72.
    pingPong.arcPhase = pingPong.previousArcPhase = 0.3f;
    NewParticles q(4);
    Emit(pingPong, q);
    EXPECT_NEAR(AngleOf(q.Position(0)), 72.0f, 1e-3f);

    // An arc of zero divides by nothing: angle 0 in every mode.
    for (int32_t mode = 0; mode < 4; ++mode)
    {
        ShapeModule zero = Shape(ShapeModule::kCircleRim);
        zero.arc.value = 0.0f;
        zero.arc.mode = mode;
        // A phase other than zero makes the wrapping modes work against an empty arc. A NaN from
        // dividing by it would fail both checks below, which expect the rim point at angle 0, (1,
        // 0).
        zero.arcPhase = 0.3f;
        NewParticles z(4);
        Emit(zero, z);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(z.Position(i).x, 1.0f, 1e-5f) << mode;
            EXPECT_NEAR(z.Position(i).y, 0.0f, 1e-5f) << mode;
        }
    }
}

TEST(ParticleShapeEmission, ConesCirclesAndTheirLimits)
{
    ShapeModule straight = Shape(ShapeModule::kConeBase);
    // With no opening angle the sides run parallel to z, so the velocity keeps to +z and the base
    // stays a flat disc of radius 1.
    straight.angle = 0.0f;
    NewParticles p(32);
    Emit(straight, p);
    for (size_t i = 0; i < 32; ++i)
    {
        EXPECT_NEAR(p.Velocity(i).z, 1.0f, 1e-5f);
        EXPECT_LE(Magnitude(p.Position(i)), 1.00001f);
        EXPECT_EQ(p.Position(i).z, 0.0f);
    }
    ShapeModule volume = Shape(ShapeModule::kConeVolume);
    NewParticles v(32);
    Emit(volume, v);
    for (size_t i = 0; i < 32; ++i)
    {
        EXPECT_GE(v.Position(i).z, 0.0f);
        EXPECT_LE(v.Position(i).z, 5.0f + 1e-5f);  // at most the length along its own direction
        // The defaults are radius 1, length 5 and angle 25 degrees. A particle from the rim that
        // travels the full length moves outward by 5 * sin(25) = 2.11, so none may be farther than
        // 3.11 from the axis.
        EXPECT_LE(std::hypot(v.Position(i).x, v.Position(i).y), 1.0f + 5.0f * std::sin(25.0f / kDegrees) + 1e-4f);
    }
    ShapeModule small = Shape(ShapeModule::kCircle);
    // This is the smallest radius that CheckConsistency lets through.
    small.radius.value = 0.01f;
    NewParticles c(32);
    Emit(small, c);
    for (size_t i = 0; i < 32; ++i)
    {
        const float r = Magnitude(c.Position(i));
        // At this radius the particles keep to the outer half of the disc, from 0.005 to 0.01, and
        // leave within its plane.
        EXPECT_GE(r, 0.005f - 1e-6f);
        EXPECT_LE(r, 0.01f + 1e-6f);
        EXPECT_NEAR(c.Velocity(i).z, 0.0f, 1e-6f);
    }
}

TEST(ParticleShapeModule, TheStepAdvancesThePhasesAndReseedingZeroesThem)
{
    ShapeModule shape;
    shape.radius.speed.SetScalarAndMode(kMinMaxCurve, 2.0f);
    // Starting at 1 instead of 0 lets the next check see that the step keeps the old phase as the
    // previous one before it advances.
    shape.radiusPhase = 1.0f;
    shape.Update(0.25f, 0.1f);
    EXPECT_EQ(shape.previousRadiusPhase, 1.0f);
    // The phase grows by the step length times the speed read from the curve at 0.25, the first
    // argument of Update.
    EXPECT_NEAR(shape.radiusPhase - 1.0f, 0.1f * shape.radius.speed.EvaluateFour(Float4(0.25f), Float4(1.0f))[0], 1e-7f);
    EXPECT_NEAR(shape.arcPhase, 0.1f, 1e-7f);  // speed constant 1
    shape.ResetRandom(3u);
    // Before the reset the previous radius phase was 1 and the arc phase 0.1, so a sum of zero
    // shows that they were cleared.
    EXPECT_EQ(shape.radiusPhase + shape.previousRadiusPhase + shape.arcPhase + shape.previousArcPhase, 0.0f);
}

TEST(ParticleShapeModule, BoundsCoverTheVolumeAndTheTravel)
{
    struct Case
    {
        int32_t type;
        // Signed distances along the direction of travel, the lowest first.
        float travel[2];
        Vector3f min, max;
    };
    // A sphere sends particles every way, so the travel widens all sides: 2 + 3 = 5. A box sends
    // them along +z, so only that side moves out: half the size plus the travel, 1 + 3 = 4.
    const Case cases[] = {
        {ShapeModule::kSphere, {0.0f, 3.0f}, Vector3f(-5, -5, -5), Vector3f(5, 5, 5)},
        {ShapeModule::kBox, {0.0f, 3.0f}, Vector3f(-1, -1, -1), Vector3f(1, 1, 4)},
        {ShapeModule::kBox, {-2.0f, 3.0f}, Vector3f(-1, -1, -2), Vector3f(1, 1, 4)},
    };
    for (const Case& c : cases)
    {
        ShapeModule shape;
        shape.type = c.type;
        shape.radius.value = 2.0f;
        shape.boxX = shape.boxY = shape.boxZ = 2.0f;
        float travel[2] = {c.travel[0], c.travel[1]};
        Vector3f lo, hi;
        shape.CalculateBounds(lo, hi, Vector3f(1, 1, 1), travel);
        EXPECT_EQ(lo, c.min) << c.type << " " << c.travel[0];
        EXPECT_EQ(hi, c.max) << c.type << " " << c.travel[0];
    }
}

TEST(ParticleShapeModule, SettingsStartAtTheirDefaultsAndLoadIntoTheirRanges)
{
    const ShapeModule fresh;
    EXPECT_TRUE(fresh.enabled);
    EXPECT_EQ(fresh.type, 4);
    EXPECT_EQ(fresh.angle, 25.0f);
    EXPECT_EQ(fresh.length, 5.0f);
    EXPECT_EQ(fresh.radius.value, 1.0f);
    EXPECT_EQ(fresh.arc.value, 360.0f);
    EXPECT_TRUE(fresh.useMeshColors);

    ShapeModule stored;
    stored.angle = 120.0f;
    stored.radius.value = 0.0f;
    stored.type = 20;
    // A negative size ends at zero; it is not turned into its positive value.
    stored.boxY = -3.0f;
    stored.arc.spread = 1.5f;
    // The index can only be limited by a mesh's sub-mesh count, so with no mesh cached it has to
    // come through unchanged.
    stored.meshMaterialIndex = 7;  // no mesh cached: kept
    stored.CheckConsistency();
    EXPECT_EQ(stored.angle, 90.0f);
    EXPECT_EQ(stored.radius.value, 0.01f);
    EXPECT_EQ(stored.type, 16);
    EXPECT_EQ(stored.boxY, 0.0f);
    EXPECT_EQ(stored.arc.spread, 1.0f);
    EXPECT_EQ(stored.meshMaterialIndex, 7);
}

// A shape module as versions 2 and 3 stored it: radius and arc plain numbers, and (version 2)
// a switch instead of the random direction amount.
struct OlderShapeLayout
{
    int version;
    bool randomDirection;
    // The layout goes by the real type's name, as does the nested one, so its bytes read as an
    // older form of that type.
    static const char* GetTypeString() { return "ParticleSystem"; }
    struct Shape
    {
        int version;
        bool randomDirection;
        static const char* GetTypeString() { return "ShapeModule"; }
        template <class T>
        void Transfer(T& transfer)
        {
            // Only the nested version differs from case to case, and it is what selects the
            // conversion; the outer one is always 5.
            transfer.SetVersion(version);
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            // A bool takes one byte; the padding puts the float after it back on its boundary, as
            // the reader expects.
            transfer.Align();
            // Both values differ from the defaults of 1 and 360, so a field that was not converted
            // cannot pass unnoticed.
            float radius = 2.5f, arc = 90.0f;
            transfer.Transfer(radius, "radius");
            transfer.Transfer(arc, "arc");
            // Version 3 has no such field here, so nothing in its bytes speaks about the random
            // direction.
            if (version <= 2)
            {
                transfer.Transfer(randomDirection, "randomDirection");
                transfer.Align();
            }
        }
    };
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(5);
        Shape shape{version, randomDirection};
        transfer.Transfer(shape, "ShapeModule");
    }
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ParticleShapeStoredFormTest : public ParticleTest
{
};

TEST_F(ParticleShapeStoredFormTest, OlderRadiusArcAndRandomDirectionConvert)
{
    struct Case
    {
        int version;
        bool randomDirection;
        float expectAmount;
    };
    // Version 3 leaves the amount that the target had, 0.25. Version 2 turns its switch into a
    // full amount or none, 1 or 0.
    for (const Case c : {Case{3, false, 0.25f}, Case{2, true, 1.0f}, Case{2, false, 0.0f}})
    {
        ParticleSystem* target = MakeSystem();
        ShapeModule& shape = target->GetModules().shape;
        shape.randomDirectionAmount = 0.25f;
        // Mode and spread are set away from the expected results, so the conversion itself has to
        // bring them back to 0; a plain stored number must not inherit them from the target.
        shape.arc.mode = 2;
        shape.radius.spread = 0.5f;
        OlderShapeLayout layout{c.version, c.randomDirection};
        ASSERT_TRUE(ReadOlderLayout(layout, *target)) << c.version;
        EXPECT_EQ(shape.radius.value, 2.5f) << c.version;
        EXPECT_EQ(shape.arc.value, 90.0f) << c.version;
        // Radius and arc convert by the same rule: the stored number becomes the value, with mode
        // 0, no spread and a constant speed of 1.
        for (const MultiModeParameter* p : {&shape.radius, &shape.arc})
        {
            EXPECT_EQ(p->mode, 0) << c.version;
            EXPECT_EQ(p->spread, 0.0f) << c.version;
            EXPECT_EQ(p->speed.GetMode(), kMinMaxConstant) << c.version;
            EXPECT_EQ(p->speed.scalar, 1.0f) << c.version;
        }
        EXPECT_EQ(shape.randomDirectionAmount, c.expectAmount) << c.version;
    }
}
}  // namespace shape_tests
