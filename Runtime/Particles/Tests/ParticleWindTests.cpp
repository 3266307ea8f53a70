// Wind zones and the external forces module: the list of active zones, the pulsed strength, the
// directional push and the spherical pull, the bounds culling, the simulation space, and a
// system pushed by a zone through the frame driver.
#include <cmath>
#include <cstdio>
#include <string>

#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/Modules/ParticleSystemSettings.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"
#include "Runtime/Particles/WindZone.h"

namespace wind_tests
{
class ParticleWindTest : public ParticleTest
{
protected:
    // Pulse magnitude is zeroed so that the gathered strength is exactly windMain, and the radius
    // is fixed at 10 for the distance cases. The object is entered in m_Objects, so a test that
    // destroys it early must take that entry off as well.
    WindZone& MakeZone(int32_t mode, float strength, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObject("Wind");
        m_Objects.push_back(go);
        WindZone& zone = *static_cast<WindZone*>(AddComponent(*go, WindZone::GetClassTypeStatic()));
        zone.mode = mode;
        zone.windMain = strength;
        zone.windPulseMagnitude = 0.0f;
        zone.radius = 10.0f;
        static_cast<Transform*>(go->GetTransform())->SetPosition(position);
        return zone;
    }

    // Four particles at the given places, velocities zero; the system's last bounds around them.
    struct Particles
    {
        ParticleStore store;
        ParticleSystemSettings settings;
        ParticleSystemPlayback playback;
        explicit Particles(const Vector3f (&at)[4])
        {
            // Room is reserved for 8 but only 4 particles are live, matching the range 0 to 4 that
            // Push hands to the module.
            EXPECT_TRUE(store.Reserve(8));
            store.Resize(4);
            // Seeding both corners with the first point makes the box grow from a real position;
            // starting from zero would always pull the origin into it.
            playback.boundsMin = playback.boundsMax = at[0];
            for (size_t i = 0; i < 4; ++i)
            {
                store.positionX[i] = at[i].x;
                store.positionY[i] = at[i].y;
                store.positionZ[i] = at[i].z;
                store.velocityX[i] = store.velocityY[i] = store.velocityZ[i] = 0.0f;
                playback.boundsMin = Min(playback.boundsMin, at[i]);
                playback.boundsMax = Max(playback.boundsMax, at[i]);
            }
            // With 1 the push stays in world axes. The local-space test sets 0 instead and then
            // has to supply worldToLocal.
            settings.moveWithTransform = 1;
        }
        Vector3f Velocity(size_t i) const { return Vector3f(store.velocityX[i], store.velocityY[i], store.velocityZ[i]); }
    };

    // Gathers the zones afresh from the global list on every call, so a test may add or change
    // zones right up to the push.
    static void Push(const ExternalForcesModule& module, Particles& p, float dt, float windTime = 0.0f)
    {
        ParticleWindZones zones(MemLabel::TempJobAlloc);
        ExternalForcesModule::GatherWindZones(zones, windTime);
        module.Update(zones, p.settings, p.playback, p.store, 0, 4, dt);
    }
};

// Distinct positions for the directional cases, where all four particles must gain the same
// velocity wherever they are.
const Vector3f kSpread[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};

TEST_F(ParticleWindTest, EnabledZonesOnActiveObjectsAreListedInOrder)
{
    // The head is one static node, so this reference stays good while zones come and go. The check
    // below it also requires that no earlier test left a zone linked.
    const WindZoneNode& head = GetWindZoneList();
    EXPECT_FALSE(head.IsLinked());
    WindZone& a = MakeZone(0, 1.0f);
    WindZone& b = MakeZone(1, 1.0f);
    ASSERT_TRUE(head.IsLinked());
    EXPECT_EQ(head.next->zone, &a);
    EXPECT_EQ(head.next->next->zone, &b);
    a.SetEnabled(false);
    EXPECT_EQ(head.next->zone, &b);
    // The list is a ring: with one zone left, that zone's next is the head again.
    EXPECT_EQ(head.next->next, &head);
    // Deactivating the game object takes the zone off the list just as disabling the component
    // does.
    b.GetGameObjectPtr()->SetActive(false);
    EXPECT_FALSE(head.IsLinked());
}

TEST_F(ParticleWindTest, DirectionalZonesPushAlongTheirForwardAxisWithTheMultiplier)
{
    struct Case
    {
        const char* name;
        float scaleZ;
        float multiplier;
        Vector3f gain;
    };
    // The gain is strength times multiplier times time: 2 * 0.5 * 0.1 = 0.1 along z. The second
    // case doubles it to 0.2, which shows that the zone's forward axis is used with its scale and
    // not normalised.
    const Case cases[] = {
        {"strength 2, multiplier 0.5, 0.1 s", 1.0f, 0.5f, Vector3f(0, 0, 0.1f)},
        {"scaled twice along z", 2.0f, 0.5f, Vector3f(0, 0, 0.2f)},
        {"multiplier 0", 1.0f, 0.0f, Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        WindZone& zone = MakeZone(0, 2.0f);
        static_cast<Transform*>(zone.GetGameObjectPtr()->GetTransform())->SetLocalScale(Vector3f(1, 1, c.scaleZ));
        ExternalForcesModule module;
        module.enabled = true;
        module.multiplier = c.multiplier;
        Particles p(kSpread);
        Push(module, p, 0.1f);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(p.Velocity(i).x, c.gain.x, 1e-6f) << c.name;
            EXPECT_NEAR(p.Velocity(i).z, c.gain.z, 1e-6f) << c.name;
        }
        // The zone must go before the next case, or two zones would push at once. The matching
        // m_Objects entry is the last one, so popping it leaves no pointer to the destroyed
        // object.
        DestroyGameObjectHierarchy(*zone.GetGameObjectPtr());
        m_Objects.pop_back();
    }
}

TEST_F(ParticleWindTest, ThePulseVariesTheMainStrength)
{
    WindZone& zone = MakeZone(0, 1.0f);
    zone.windPulseMagnitude = 1.0f;
    ParticleWindZones zones(MemLabel::TempJobAlloc);
    ExternalForcesModule::GatherWindZones(zones, 0.0f);
    ASSERT_EQ(zones.size(), 1u);
    // At time 0 the three cosines are all 1, so the strength is (1 + 1 + 1) * 0.333 * 1 + 1 =
    // 1.999, just short of main plus twice no less than the full magnitude.
    EXPECT_NEAR(zones[0].strength, 1.999f, 1e-6f);
    zone.windPulseFrequency = 1.0f;
    // The second gather reuses the same list, and index 0 is read again below, so the test also
    // needs gathering to replace the old entries and not append to them.
    ExternalForcesModule::GatherWindZones(zones, 1.0f);  // a = pi
    const float a = 3.14159265f;
    // The cosines are about -1, 0.3827 and 0.9877; their sum 0.3704 times 0.333 plus 1 gives a
    // strength near 1.123.
    EXPECT_NEAR(zones[0].strength, (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f + 1.0f, 1e-5f);
}

TEST_F(ParticleWindTest, SphericalZonesPullTowardTheirCentreFadingToTheRadius)
{
    MakeZone(1, 1.0f);
    ExternalForcesModule module;
    module.enabled = true;
    // One particle halfway, one on the radius, one outside and one at the centre. Their bounds
    // contain the zone's centre, so culling cannot be what leaves the last three at rest.
    const Vector3f at[4] = {Vector3f(5, 0, 0), Vector3f(0, -10, 0), Vector3f(0, 0, 12), Vector3f(0, 0, 0)};
    Particles p(at);
    Push(module, p, 1.0f);
    // The expected size agrees with a fade of 1 - (5 / 10)^2 = 0.75, and the minus sign is the
    // pull back toward the origin. On the radius the same fade gives 0.
    EXPECT_NEAR(p.Velocity(0).x, -0.75f, 1e-5f) << "5 units of 10";
    EXPECT_NEAR(Magnitude(p.Velocity(1)), 0.0f, 1e-5f) << "at the radius";
    EXPECT_EQ(p.Velocity(2), Vector3f(0, 0, 0)) << "beyond it";
    EXPECT_EQ(p.Velocity(3), Vector3f(0, 0, 0)) << "at the centre";
}

TEST_F(ParticleWindTest, ASphericalZoneOutOfReachOfTheBoundsIsSkipped)
{
    // The zone reaches from x = 50 to x = 150 on its axis, while the recorded bounds end at x = 1.
    // The particle moved to x = 60 below is 40 or so from the centre, so a test by particle
    // distance alone would have moved it.
    MakeZone(1, 1.0f, Vector3f(100, 0, 0)).radius = 50.0f;
    ExternalForcesModule module;
    module.enabled = true;
    const Vector3f at[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 1)};
    Particles p(at);
    // A particle outside the (stale) bounds, within the zone's radius: still untouched.
    p.store.positionX[3] = 60.0f;
    Push(module, p, 1.0f);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(p.Velocity(i), Vector3f(0, 0, 0)) << i;
}

TEST_F(ParticleWindTest, ALocalSystemFeelsTheZoneInItsOwnAxes)
{
    MakeZone(0, 1.0f);  // along world +z
    ParticleSystem* system = MakeSystem();
    Transform* t = static_cast<Transform*>(system->GetGameObjectPtr()->GetTransform());
    // The components are sin 45° on y and cos 45° for w, which makes a rotation of 90 degrees.
    t->SetRotation(Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));  // a quarter turn about y
    // The turn has to reach the system's matrices before worldToLocal is copied from its playback
    // below.
    system->UpdateTransforms();
    ExternalForcesModule module;
    module.enabled = true;
    Particles p(kSpread);
    // Simulation in local space: the world push has to pass through worldToLocal before it is
    // added to the velocities.
    p.settings.moveWithTransform = 0;
    p.playback.worldToLocal = system->GetPlayback().worldToLocal;
    Push(module, p, 1.0f);
    // The turn carries local x onto world -z: world +z is along local x.
    EXPECT_NEAR(std::fabs(p.Velocity(0).x), 1.0f, 1e-5f);
    EXPECT_NEAR(p.Velocity(0).z, 0.0f, 1e-5f);
}

TEST_F(ParticleWindTest, AZoneInTheScenePushesASystemThroughTheFrameDriver)
{
    MakeZone(0, 2.0f);
    ParticleSystem* system = MakeSystem();
    ParticleSystemModules& m = system->GetModules();
    // Shape, start speed, gravity and emission are all silenced, so the zone is the only thing
    // left that can change the velocity of the four seeded particles.
    m.shape.enabled = false;
    m.initial.startSpeed.SetScalarAndMode(kMinMaxConstant, 0.0f);
    m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.0f);
    m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
    system->GetSettings().moveWithTransform = 1;
    system->Play();
    particletest::SeedParticles(*system, 4);
    particletest::Frame(0.02f);
    EXPECT_EQ(system->GetStore().velocityZ[0], 0.0f) << "module off";
    m.externalForces.enabled = true;
    particletest::Frame(0.02f);
    // Only the second frame ran with the module on: 2 * 0.02 = 0.04.
    EXPECT_NEAR(system->GetStore().velocityZ[0], 0.04f, 1e-6f);
}

TEST_F(ParticleWindTest, AWindySceneGivesItsGoldenVelocities)
{
    // A directional zone turned a quarter about y (pushing along world +x) with a pulse, and a
    // spherical zone of radius 6 above the emitter.
    WindZone& gust = MakeZone(0, 1.5f);
    gust.windPulseMagnitude = 0.5f;
    gust.windPulseFrequency = 2.0f;
    static_cast<Transform*>(gust.GetGameObjectPtr()->GetTransform())
        ->SetRotation(Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    MakeZone(1, 4.0f, Vector3f(0, 3, 0)).radius = 6.0f;
    ParticleSystem* system = MakeSystem("Windy");
    ParticleSystemSettings& s = system->GetSettings();
    // A fixed seed is needed for the run to repeat, since the log is compared with stored text.
    s.autoRandomSeed = false;
    s.randomSeed = 4242u;
    s.moveWithTransform = 1;
    ParticleSystemModules& m = system->GetModules();
    m.externalForces.enabled = true;
    m.externalForces.multiplier = 0.75f;
    m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 30.0f);
    m.initial.startSpeed.SetScalarAndMode(kMinMaxConstant, 1.0f);
    system->Play();
    std::string log;
    char line[160];
    for (int frame = 0; frame < 60; ++frame)
    {
        particletest::Frame(1.0f / 30.0f);
        // Logs frames 9, 19 and so on up to 59: six samples over two simulated seconds, each with
        // at most the first eight particles.
        if (frame % 10 != 9)
            continue;
        const ParticleStore& store = system->GetStore();
        std::snprintf(line, sizeof(line), "frame %d count %zu\n", frame, store.GetCount());
        log += line;
        for (size_t i = 0; i < std::min<size_t>(store.GetCount(), 8); ++i)
        {
            std::snprintf(line, sizeof(line), "  %zu velocity %.6f %.6f %.6f\n", i, store.velocityX[i], store.velocityY[i],
                          store.velocityZ[i]);
            log += line;
        }
    }
    goldentext::ExpectMatchesFile(log, VEXRA_SOURCE_DIR "/Runtime/Particles/Tests/Golden/ParticleWind.txt");
}
}  // namespace wind_tests
