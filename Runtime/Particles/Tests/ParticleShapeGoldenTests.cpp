// Every emitter shape and parameter mode in a system loaded from its stored form: a burst of 32
// particles, and after three frames their positions and directions as text against
// Tests/Golden/ParticleShapes.txt (numbers within 1e-5), identical on one and on four worker
// threads. VEXRA_WRITE_GOLDEN=1 writes the golden text from the run.
#include <cstdio>
#include <string>

#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace shape_golden_tests
{
// Runs one table of shape settings through the particle system twice and compares the printed
// results. Load fills a source system from a table row, writes it to bytes and reads those into a
// second system; Run wakes the loaded systems, steps them together and prints their stores as
// text. Both runs have to start alike, so Run rebuilds the job queue, resets the shared clock and
// restarts the seeds, and at its end destroys the game objects. The source mesh is kept from one
// run to the next.
constexpr const char* kGoldenPath = VEXRA_SOURCE_DIR "/Runtime/Particles/Tests/Golden/ParticleShapes.txt";

struct ShapeCase
{
    // Heads the row's lines in the golden text, so a changed name changes that text too.
    const char* name;
    int32_t type;
    // Load writes the mode and the spread to the arc and the radius alike, so a shape finds them
    // in whichever of the two it reads.
    int32_t mode;          // of the arc, or of the radius for the edge
    float spread;
    float randomDirection, sphericalDirection;
    int32_t placement;     // mesh placement
};

// A row's place gives its seed, 700 plus the index: "cone base loop" at index 5 runs with 705. A
// row put in the middle shifts the seeds of all rows after it and so their golden numbers; a row
// added at the end leaves the others as they are.
const ShapeCase kCases[] = {
    {"sphere", ShapeModule::kSphere, 0, 0, 0, 0, 0},
    {"sphere surface", ShapeModule::kSphereSurface, 0, 0, 0, 0, 0},
    {"hemisphere", ShapeModule::kHemisphere, 0, 0, 0.5f, 0, 0},
    {"hemisphere surface", ShapeModule::kHemisphereSurface, 0, 0, 0, 0.5f, 0},
    {"cone base random", ShapeModule::kConeBase, 0, 0, 0, 0, 0},
    {"cone base loop", ShapeModule::kConeBase, 1, 0, 0.3f, 0, 0},
    {"cone base ping-pong", ShapeModule::kConeBase, 2, 0.1f, 0, 0, 0},
    {"cone base even", ShapeModule::kConeBase, 3, 0, 0, 0, 0},
    {"cone base rim", ShapeModule::kConeBaseRim, 0, 0.25f, 0.5f, 0, 0},
    {"cone volume", ShapeModule::kConeVolume, 0, 0, 0, 0, 0},
    {"cone side", ShapeModule::kConeSide, 3, 0, 0, 0.25f, 0},
    {"box", ShapeModule::kBox, 0, 0, 0, 0, 0},
    {"box surface", ShapeModule::kBoxSurface, 0, 0, 0, 0, 0},
    {"box edge", ShapeModule::kBoxEdge, 0, 0, 0, 1.0f, 0},
    {"circle random", ShapeModule::kCircle, 0, 0, 0, 0, 0},
    {"circle loop", ShapeModule::kCircle, 1, 0, 0, 0, 0},
    {"circle rim ping-pong", ShapeModule::kCircleRim, 2, 0, 0, 0, 0},
    {"circle rim even", ShapeModule::kCircleRim, 3, 0.25f, 0, 0, 0},
    {"edge random", ShapeModule::kEdge, 0, 0, 0, 0, 0},
    {"edge loop", ShapeModule::kEdge, 1, 0, 0, 0, 0},
    {"edge ping-pong", ShapeModule::kEdge, 2, 0, 0, 0, 0},
    {"edge even", ShapeModule::kEdge, 3, 0.2f, 0, 0, 0},
    {"mesh vertices", ShapeModule::kMesh, 0, 0, 0, 0, 0},
    {"mesh edges", ShapeModule::kMesh, 0, 0, 0, 0, 1},
    {"mesh triangles", ShapeModule::kMesh, 0, 0, 0.5f, 0, 2},
};

class ParticleShapeGoldenTest : public ParticleTest
{
protected:
    // Run leaves its last job queue standing, so it is destroyed here, after the objects.
    void TearDown() override
    {
        if (m_Mesh != nullptr)
            DestroyObject(m_Mesh);
        ParticleTest::TearDown();
        DestroyJobQueue();
    }

    // A tetrahedron with outward-ish normals.
    Mesh& SourceMesh()
    {
        // Made on first use, then shared by the three mesh rows and by both runs. It is not added
        // to m_Objects, so the clean-up in Run passes it by and TearDown destroys it.
        if (m_Mesh != nullptr)
            return *m_Mesh;
        m_Mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        m_Mesh->SetName("Tetrahedron");
        const Vector3f positions[4] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 3}};
        const Vector3f normals[4] = {{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        EXPECT_TRUE(m_Mesh->SetVertices(positions, 4));
        EXPECT_TRUE(m_Mesh->SetNormals(normals, 4));
        const uint32_t indices[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
        EXPECT_TRUE(m_Mesh->SetIndices(indices, 12, 0, 0));
        return *m_Mesh;
    }

    // Returns a system that has read its settings but is not awake yet; Run wakes them once the
    // whole table is loaded.
    ParticleSystem* Load(const ShapeCase& c, uint32_t seed)
    {
        ParticleSystem* source = MakeSystem(c.name);
        ParticleSystemSettings& s = source->GetSettings();
        ParticleSystemModules& m = source->GetModules();
        // With an automatic seed the runs could not be compared with each other or with stored
        // text.
        s.autoRandomSeed = false;
        s.randomSeed = seed;
        // No particles by rate: the burst at time 0, with equal minimum and maximum, gives exactly
        // 32.
        m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.emission.burstCount = 1;
        m.emission.bursts[0].time = 0.0f;
        m.emission.bursts[0].minCount = m.emission.bursts[0].maxCount = 32;
        // Gravity would bend the velocities, which Run prints as the emission directions.
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.0f);
        ShapeModule& shape = m.shape;
        shape.type = c.type;
        shape.radius.value = 1.5f;
        // Even placement gets the closed circle; the other modes get an open arc, where wrapping
        // and turning back at the end show.
        shape.arc.value = c.mode == 3 ? 360.0f : 270.0f;
        shape.arc.mode = shape.radius.mode = c.mode;
        shape.arc.spread = shape.radius.spread = c.spread;
        shape.arc.speed.SetScalarAndMode(kMinMaxConstant, 2.0f);
        shape.radius.speed.SetScalarAndMode(kMinMaxConstant, 3.0f);
        shape.boxX = 2.0f;
        shape.boxY = 1.0f;
        shape.boxZ = 0.5f;
        shape.randomDirectionAmount = c.randomDirection;
        shape.sphericalDirectionAmount = c.sphericalDirection;
        shape.placementMode = c.placement;
        shape.meshNormalOffset = 0.1f;
        if (c.type == ShapeModule::kMesh)
            shape.mesh = PPtr<Mesh>(&SourceMesh());
        TransferBytes bytes = WriteObjectBytes(*source);
        ParticleSystem* loaded = MakeSystem(c.name);
        const int32_t id = loaded->GetGameObjectPtr()->GetInstanceID();
        // The stored form begins with the reference to the owning game object. Putting the loaded
        // system's own ID there keeps it on its own object instead of pointing it at the source's.
        std::memcpy(bytes.data(), &id, 4);
        EXPECT_TRUE(ReadObjectBytes(*loaded, bytes));
        return loaded;
    }

    std::string Run(int workers)
    {
        DestroyJobQueue();
        CreateJobQueue(workers);
        // The clock is global, so without this the second run would start at the time where the
        // first one stopped.
        particletest::gClock.time = 0.0;
        std::vector<ParticleSystem*> systems;
        uint32_t seed = 700u;
        for (const ShapeCase& c : kCases)
            systems.push_back(Load(c, seed++));
        for (ParticleSystem* system : systems)
            system->AwakeFromLoad(kDidLoadFromDisk);
        // The phases run for a few frames before the burst of a second cycle would come.
        for (int frame = 0; frame < 3; ++frame)
            particletest::Frame(1.0f / 60.0f);
        std::string log;
        char line[256];
        for (size_t k = 0; k < systems.size(); ++k)
        {
            const ParticleStore& store = systems[k]->GetStore();
            std::snprintf(line, sizeof(line), "%s count %zu\n", kCases[k].name, store.GetCount());
            log += line;
            // At most 32 particles are listed, but the heading line carries the true count, so a
            // surplus still shows as a difference.
            for (size_t i = 0; i < std::min<size_t>(store.GetCount(), 32); ++i)
            {
                const Vector3f v(store.velocityX[i], store.velocityY[i], store.velocityZ[i]);
                // A particle at rest prints the direction 0 0 0 instead of a division by zero.
                const Vector3f d = NormalizeSafe(v, Vector3f(0, 0, 0));
                std::snprintf(line, sizeof(line), "  %zu %.6f %.6f %.6f dir %.6f %.6f %.6f\n", i, store.positionX[i],
                              store.positionY[i], store.positionZ[i], d.x, d.y, d.z);
                log += line;
            }
        }
        // The first run's systems must be gone before the second run steps its frames, and the
        // emptied list keeps no pointers to destroyed objects.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        return log;
    }

    Mesh* m_Mesh = nullptr;
};

TEST_F(ParticleShapeGoldenTest, EveryShapeAndModeEmitsAsTheGoldenTextSaysOnOneAndOnFourWorkers)
{
    const std::string one = Run(1);
    const std::string four = Run(4);
    // The two runs must agree to the last printed digit; the tolerance applies only against the
    // file. A failure here says that the texts differ without printing them.
    EXPECT_TRUE(one == four);
    goldentext::ExpectMatchesFile(one, kGoldenPath);
}
}  // namespace shape_golden_tests
