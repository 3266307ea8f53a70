// Particle collision: world collision of 10,000 particles falling onto 200 box colliders at the
// Medium quality (a window of the frame's default budget of 4,096 rays, the other particles from
// the cell cache) against the same scene at High (every particle cast) in the same run; and plane
// collision of 100,000 particles against six planes against a plain scalar loop of the same
// response formulas (first plane in slot order, reflection with dampen and bounce) on the same
// arrays. Interleaved; the main prints the ratio of the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Particles/ParticleCollision.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/PlayerClasses.h"

namespace
{
// Times two kinds of particle collision, each beside a yardstick. The world pair calls
// UpdateParticleCollisions on two systems that start from equal particles and differ in their
// quality setting; the plane pair runs the engine pass and a hand-written loop over one shared
// system. The scenes are function statics built on first use inside a benchmark, so main must set
// up the object model before the runner starts. A pass moves the particles it hits, so each
// iteration puts the store back with the timer paused and then times one step.
constexpr size_t kWorldCount = 10000;
constexpr size_t kPlaneCount = 100000;
constexpr int kBoxes = 200;
constexpr float kStep = 1.0f / 60.0f;

// The store gets its count here but no particle values, so a placing function must fill it before
// a pass reads it. Room for 32 more particles is reserved beyond the count.
ParticleSystem& MakeSystem(const char* name, size_t count)
{
    GameObject* go = CreateGameObjectWithComponents(name, {"Transform"});
    auto* system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetClassTypeStatic()));
    system->GetSettings().moveWithTransform = 1;  // world space: no conversions
    system->GetModules().collision.enabled = true;
    ParticleStore& store = system->GetStore();
    store.Reserve(count + 32);
    store.Resize(count);
    return *system;
}

// Particles over a 40 x 40 area between y 0 and 4, falling at 3 to 6 units a second.
void PlaceWorldParticles(ParticleStore& store)
{
    // The index lays out 100 columns by 100 rows at a spacing of 0.4, so x and z run from -20 to
    // 19.6. Height and fall speed share f: particle 250 has f of about 0.251, stands at x 0, y
    // 1.0, z -19.2 and falls at about 3.75 units a second.
    for (size_t i = 0; i < kWorldCount; ++i)
    {
        const float f = static_cast<float>(i % 997) / 997.0f;
        store.positionX[i] = static_cast<float>(i % 100) * 0.4f - 20.0f;
        store.positionY[i] = 4.0f * f;
        store.positionZ[i] = static_cast<float>(i / 100) * 0.4f - 20.0f;
        store.velocityX[i] = 0.5f - f;
        store.velocityY[i] = -3.0f - 3.0f * f;
        store.velocityZ[i] = f - 0.5f;
        store.animatedVelocityX[i] = store.animatedVelocityY[i] = store.animatedVelocityZ[i] = 0.0f;
        store.sizeX[i] = 0.1f;
        store.agePercent[i] = 10.0f;
        store.invStartLifetime[i] = 0.1f;
    }
}

struct WorldScene
{
    ParticleSystem* high;
    ParticleSystem* medium;
    WorldScene()
    {
        PhysicsManager::InitializeClass();
        SetGameManager(kPhysicsManager, Object::Produce<PhysicsManager>());
        // 200 boxes on a grid of 20 x 10 over the area, their tops at y 1.
        for (int b = 0; b < kBoxes; ++b)
        {
            GameObject* box = CreateGameObjectWithComponents("Box", {"Transform"});
            // Centres run from -19 to 19 in x and from -18 to 18 in z. Boxes of 1.5 by 3 on steps
            // of 2 by 4 leave gaps of 0.5 and 1, so some particles have no box below them. A
            // centre at y 0.5 with height 1 puts the top at y 1.
            static_cast<Transform*>(box->GetTransform())
                ->SetPosition(Vector3f(static_cast<float>(b % 20) * 2.0f - 19.0f, 0.5f, static_cast<float>(b / 20) * 4.0f - 18.0f));
            AddComponentByName(*box, "BoxCollider", nullptr);
            box->QueryComponent<BoxCollider>()->SetSize(Vector3f(1.5f, 1.0f, 3.0f));
        }
        high = &MakeSystem("High", kWorldCount);
        medium = &MakeSystem("Medium", kWorldCount);
        for (ParticleSystem* s : {high, medium})
        {
            CollisionModule& c = s->GetModules().collision;
            c.type = 1;
            c.quality = s == high ? 0 : 1;
            PlaceWorldParticles(s->GetStore());
        }
    }
};
WorldScene& World()
{
    static WorldScene scene;
    return scene;
}

void RunWorld(benchmark::State& state, ParticleSystem& system)
{
    ParticleStore& store = system.GetStore();
    for (auto _ : state)
    {
        state.PauseTiming();
        PlaceWorldParticles(store);
        state.ResumeTiming();
        ParticleUpdateContext context;
        context.system = &system;
        context.settings = &system.GetSettings();
        context.playback = &system.GetPlayback();
        // Refilled before each pass, so that no iteration starts with whatever budget the one
        // before it left.
        system.GetPlayback().collisionBudget = 4096;
        UpdateParticleCollisions(context, 0, kStep);
        benchmark::DoNotOptimize(store.positionY.data());
    }
}

void BM_WorldCollisionMedium(benchmark::State& state) { RunWorld(state, *World().medium); }
BENCHMARK(BM_WorldCollisionMedium)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
void BM_WorldCollisionHigh(benchmark::State& state) { RunWorld(state, *World().high); }
BENCHMARK(BM_WorldCollisionHigh)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Six planes: the floor and five tilted ones far enough that about one particle in eight touches one.
struct PlaneScene
{
    ParticleSystem* system;
    std::vector<ParticleCollisionPlane> planes;
    PlaneScene()
    {
        system = &MakeSystem("Planes", kPlaneCount);
        CollisionModule& c = system->GetModules().collision;
        // BM_ScalarPlaneLoop repeats these two values by hand; change them together, or the two
        // sides compute different responses.
        c.bounce.SetScalarAndMode(kMinMaxConstant, 0.7f);
        c.dampen.SetScalarAndMode(kMinMaxConstant, 0.1f);
        for (int k = 0; k < CollisionModule::kPlaneCount; ++k)
        {
            GameObject* go = CreateGameObjectWithComponents("Plane", {"Transform"});
            const float angle = k == 0 ? 0.0f : 0.3f * static_cast<float>(k);
            static_cast<Transform*>(go->GetTransform())
                ->SetPositionAndRotation(Vector3f(0, k == 0 ? 0.0f : -6.0f, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), angle));
            c.planes[k] = static_cast<Transform*>(go->GetTransform());
        }
    }
    void Place()
    {
        ParticleStore& store = system->GetStore();
        // The moduli 1009, 317 and 211 are primes, so the three coordinates repeat together only
        // after about 67 million particles and no two of the 100,000 share a place.
        for (size_t i = 0; i < kPlaneCount; ++i)
        {
            const float f = static_cast<float>(i % 1009) / 1009.0f;
            store.positionX[i] = static_cast<float>(i % 317) * 0.05f - 8.0f;
            store.positionY[i] = 8.0f * f - 0.5f;
            store.positionZ[i] = static_cast<float>(i % 211) * 0.05f - 5.0f;
            store.velocityX[i] = 1.0f - 2.0f * f;
            store.velocityY[i] = -2.0f;
            store.velocityZ[i] = f;
            store.animatedVelocityX[i] = store.animatedVelocityY[i] = store.animatedVelocityZ[i] = 0.0f;
            store.sizeX[i] = 0.2f;
            store.agePercent[i] = 10.0f;
            store.invStartLifetime[i] = 0.1f;
        }
    }
};
PlaneScene& Planes()
{
    static PlaneScene scene;
    return scene;
}

void BM_PlaneCollision(benchmark::State& state)
{
    PlaneScene& scene = Planes();
    ParticleSystem& system = *scene.system;
    ParticleUpdateContext context;
    context.system = &system;
    context.settings = &system.GetSettings();
    context.playback = &system.GetPlayback();
    // The planes do not move during the run, so they are put into the context once, outside the
    // timing, before the first pass that uses this context.
    PrepareCollisionPlanes(system, context);
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Place();
        state.ResumeTiming();
        UpdateParticleCollisions(context, 0, kStep);
        benchmark::DoNotOptimize(system.GetStore().positionY.data());
    }
}
BENCHMARK(BM_PlaneCollision)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ScalarPlaneLoop(benchmark::State& state)
{
    PlaneScene& scene = Planes();
    ParticleSystem& system = *scene.system;
    ParticleUpdateContext context;
    context.system = &system;
    context.settings = &system.GetSettings();
    context.playback = &system.GetPlayback();
    PrepareCollisionPlanes(system, context);
    const std::vector<ParticleCollisionPlane> planes(context.collisionPlanes.begin(), context.collisionPlanes.end());
    // The module's 0.7 and 0.1 turned round: 0.3 is the share of the normal part taken away, 0.9
    // the share of the whole that is kept. The factor 0.5 makes a radius of a size, here 0.1 from
    // 0.2.
    const float bounce = 1.0f - 0.7f, dampen = 1.0f - 0.1f, radiusFactor = 0.5f;
    ParticleStore& store = system.GetStore();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Place();
        state.ResumeTiming();
        for (size_t i = 0; i < kPlaneCount; ++i)
        {
            const Vector3f p(store.positionX[i], store.positionY[i], store.positionZ[i]);
            const Vector3f a(store.animatedVelocityX[i], store.animatedVelocityY[i], store.animatedVelocityZ[i]);
            // The response works on the total velocity; the animated part added here is taken off
            // again when w is made, so the stored velocity does not absorb it.
            const Vector3f v = Vector3f(store.velocityX[i], store.velocityY[i], store.velocityZ[i]) + a;
            const float r = store.sizeX[i] * radiusFactor;
            for (const ParticleCollisionPlane& plane : planes)
            {
                const float dist = Dot(plane.normal, p) + plane.distance;
                const float vn = Dot(plane.normal, v);
                // A centre further than its radius from the plane does not touch it. A particle
                // moving exactly along the plane is passed over too, because the contact step
                // divides by vn.
                if (dist > r || vn == 0.0f)
                    continue;
                const Vector3f& n = plane.normal;
                // Follows the velocity to the point where the centre is one radius from the plane.
                // With dist 0, r 0.1 and vn -2 the factor is 0.1 / -2 = -0.05, so the contact lies
                // 0.05 seconds back.
                const Vector3f h = p + v * (-(dist - r) / vn);
                Vector3f o = p - h;
                // The path past the contact is mirrored, damped, and then loses part of its normal
                // component: in the same example -0.1 becomes 0.1, 0.09 and at last 0.063. The
                // velocity below goes through the same steps, its normal part of -2 becoming 2,
                // 1.8 and 1.26.
                o = (o - n * (2.0f * Dot(o, n))) * dampen;
                o = o - n * (bounce * Dot(n, o));
                Vector3f w = (v - n * (2.0f * Dot(v, n))) * dampen;
                w = w - n * (bounce * Dot(n, w)) - a;
                const Vector3f q = h + o;
                store.positionX[i] = q.x;
                store.positionY[i] = q.y;
                store.positionZ[i] = q.z;
                store.velocityX[i] = w.x;
                store.velocityY[i] = w.y;
                store.velocityZ[i] = w.z;
                // The first touching plane in slot order settles the particle. Going on would test
                // later planes with the old p and v and overwrite this result.
                break;
            }
        }
        benchmark::DoNotOptimize(store.positionY.data());
    }
}
BENCHMARK(BM_ScalarPlaneLoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    // Thread identity and memory come first, then the types, then the object model and the classes
    // that rest on them. The scenes create objects as soon as a benchmark runs, so the runner
    // comes last.
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    RegisterPlayerClasses(registry);
    InitializeTypes(registry);
    Object::InitializeObjectModel();
    InitializeMessageSystem(&registry);
    GameObject::InitializeClass();
    MessageHandler::Get().InitializeClasses();
    ParticleSystem::InitializeClass();
    return RunInterleavedComparisons("ParticleCollisionBenchmark", argc, argv,
                                     {{"BM_WorldCollisionMedium", "BM_WorldCollisionHigh"},
                                      {"BM_PlaneCollision", "BM_ScalarPlaneLoop"}});
}
