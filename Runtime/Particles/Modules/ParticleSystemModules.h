#pragma once
// The 22 particle modules and the set that holds one of each, by value, in member order (also the
// construction order; destruction runs backwards). Each module is a record of its serialized
// fields ("enabled" first) with its defaults (ResetDefaults, also applied by the constructor),
// its clamps after a transfer (CheckConsistency, for the modules that have one) and one transfer
// template for every kind. Only the module operations the particle system's step calls so far are
// here (ParticleSystemModuleEffects.h); the renderer-side effects, noise, collision, triggers,
// lights, trails, sub-emitter spawning and custom data do not run yet.
//
// The stored order of the modules differs from the member order (the trail module comes after the
// trigger, sub-emitter and lights modules); ParticleSystem::Transfer walks the stored order.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/Modules/MinMaxCurve.h"
#include "Runtime/Serialize/StreamingInfo.h"

namespace Vexra
{
class Component;
}
using Vexra::Component;
class Light;
class Mesh;
class MeshRenderer;
class ParticleStore;
class ParticleSystem;
struct ParticleSystemSettings;
struct ParticleSystemPlayback;
class SkinnedMeshRenderer;
class Transform;

struct ParticleSystemModule
{
    bool enabled = false;
    virtual ~ParticleSystemModule() = default;
};

#define VEXRA_PARTICLE_MODULE_RECORD(Name)              \
    static const char* GetTypeString() { return #Name; } \
    template <class TransferFunction>                    \
    void Transfer(TransferFunction& transfer);           \
    void ResetDefaults();

struct InitialModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(InitialModule)
    InitialModule() { ResetDefaults(); }
    // Scalars into their ranges (not a number: the default), maxNumParticles at least 0.
    void CheckConsistency();

    MinMaxCurve startLifetime, startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize, startSizeY, startSizeZ;
    MinMaxCurve startRotationX, startRotationY, startRotation;
    float randomizeRotationDirection = 0.0f;
    int32_t maxNumParticles = 1000;
    bool size3D = false;
    bool rotation3D = false;
    MinMaxCurve gravityModifier;
    float inheritVelocity = 0.0f;  // read only from data of version 1 or lower
    RandX4 random;
    // What a sub-emitter spawn takes from its parent particle; at these defaults otherwise (never
    // stored). The colour multiplies the start colour per channel, the size scales the start size,
    // the rotation is added to the start rotation, and a non-zero axis replaces the rotation axis.
    struct StartOverrides
    {
        uint32_t color = 0xFFFFFFFFu;
        Vector3f sizeScale = Vector3f(1, 1, 1);
        Vector3f rotationOffset = Vector3f(0, 0, 0);
        Vector3f rotationAxis = Vector3f(0, 0, 0);
    } startOverrides;
};

struct MultiModeParameter
{
    static const char* GetTypeString() { return "MultiModeParameter"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    float value = 1.0f;
    int32_t mode = 0;
    float spread = 0.0f;
    MinMaxCurve speed;
};

// One triangle of a mesh source: its area, vertex indices and the ordinal of its sub-mesh among
// the included ones.
struct ShapeTriangle
{
    float area;
    uint16_t index0, index1, index2;
    uint16_t subMeshOrdinal;
};

// What a skinned mesh source deforms by during one update, taken on the main thread before the
// job and freed after it: the skin matrices (system space from each bone's bind pose) and the
// blend-shape weights with a copy of the mesh's blend shapes when any weight is active. The job
// reads nothing else of the renderer or the mesh.
struct ShapeSkinSnapshot
{
    dynamic_array<Matrix4x4f, 16> skinMatrices{MemLabel::Particles};
    int32_t bonesPerVertex = 4;  // 1, 2 or 4
    dynamic_array<float> weights = dynamic_array<float>(MemLabel::Particles);
    BlendShapeData shapes{MemLabel::Particles};
    bool HasBlendShapes() const { return !weights.empty(); }
};

// The shape module's place in its cached mesh's list of users. A copy starts unlinked; it leaves
// the list when destroyed.
struct ShapeMeshUser
{
    MeshUserNode node;
    ShapeMeshUser() = default;
    ShapeMeshUser(const ShapeMeshUser&) {}
    ShapeMeshUser& operator=(const ShapeMeshUser&) { return *this; }
    ~ShapeMeshUser();
};

struct ShapeModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(ShapeModule)
    ShapeModule() { enabled = true; ResetDefaults(); }
    void CheckConsistency();

    // The values of "type".
    enum : int32_t
    {
        kSphere = 0,
        kSphereSurface = 1,
        kHemisphere = 2,
        kHemisphereSurface = 3,
        kConeBase = 4,
        kBox = 5,
        kMesh = 6,
        kConeBaseRim = 7,
        kConeVolume = 8,
        kConeSide = 9,
        kCircle = 10,
        kCircleRim = 11,
        kEdge = 12,
        kMeshRenderer = 13,
        kSkinnedMeshRenderer = 14,
        kBoxSurface = 15,
        kBoxEdge = 16,
    };

    int32_t type = 4;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    MultiModeParameter radius, arc;
    int32_t placementMode = 0;
    PPtr<Mesh> mesh;
    PPtr<MeshRenderer> meshRenderer;
    PPtr<SkinnedMeshRenderer> skinnedMeshRenderer;
    int32_t meshMaterialIndex = 0;
    float meshNormalOffset = 0.0f;
    float meshScale = 1.0f;
    bool useMeshMaterialIndex = false;
    bool useMeshColors = true;
    bool alignToDirection = false;
    float randomDirectionAmount = 0.0f;
    float sphericalDirectionAmount = 0.0f;
    RandX4 random;  // the emitters' own draws, one element per particle of a group

    // The phases the radius and arc "speed" advance once per step (never wrapped here): the arc's
    // in turns, the radius's in length units; the previous ones are those before the last step.
    float radiusPhase = 0.0f, previousRadiusPhase = 0.0f;
    float arcPhase = 0.0f, previousArcPhase = 0.0f;
    // Once per regular simulation step while enabled: advances the phases by step times each
    // "speed" at the cycle time t (0 to 1), its upper value.
    void Update(float t, float step);
    // Reseeds the generator (element k from seed + 367 k) and zeroes the phases.
    void ResetRandom(uint32_t seed);
    // The box [outMin, outMax] the shape's emission volume, widened by the start directions over the
    // travel range (least, greatest distance along the start direction), covers. A positive random
    // direction amount makes the travel values absolute (written back).
    void CalculateBounds(Vector3f& outMin, Vector3f& outMax, const Vector3f& scale, float travel[2]) const;

    // When a new particle of the call was born: clamp(fractionPerParticle x (firstParticleOffset
    // + i), 0, 1) of the step before its end for the first rateCount particles, 0 (the step's end)
    // for the rest.
    struct EmitTiming
    {
        float fractionPerParticle = 0.0f;
        float firstParticleOffset = 0.0f;
        size_t rateCount = 0;
    };
    // Places the new particles [first, end) on the shape, in groups of four (the last may
    // write up to three slots past the count): their offsets, scaled by scale component by
    // component, go through placeAxes (the images of the local axes) onto their positions; their
    // velocities keep their lengths and take the shape's directions through directionAxes; with
    // 3D rotation and alignToDirection the rotation turns toward the direction; with
    // setRotationAxis the rotation axis is derived. batchCount spreads the even-spread mode.
    void ApplyToNewParticles(ParticleStore& store, const EmitTiming& timing, const Vector3f placeAxes[3],
                             const Vector3f directionAxes[3], const Vector3f& scale, size_t first, size_t end,
                             bool setRotationAxis, size_t batchCount);

    // The mesh-source cache (never stored; main thread, between updates): "m_Mesh" for type 6
    // (and every non-mesh type), the mesh of "m_MeshRenderer" for 13 and of
    // "m_SkinnedMeshRenderer" for 14.
    void Refresh(Object& owner);         // joins the source mesh's users and builds the tables
    void UpdateMeshCache();
    void BuildTriangleTable();           // "OnDidModifyMesh"
    void ForgetMesh() { cachedMesh = nullptr; }  // "OnDidModifyMeshDelete"
    void DetachFromMesh();
    // One colour per included sub-mesh: the renderer's material's "_Color" (else "_TintColor",
    // else white) for the renderer types with mesh colours on, white otherwise.
    void UpdateSubMeshColors();
    // Main thread, before an update of a mesh type: checks the source still gives the cached mesh
    // (rebuilding the cache when not), takes a reference on its shared data, renews the colours
    // and (type 14) the skin snapshot in the space of worldToLocal. A snapshot whose bones do not
    // match the mesh's bind poses is refused: no particles from it this update.
    void PrepareMeshData(const Matrix4x4f& worldToLocal);
    // At the end of the update: drops the shared data and the snapshot.
    void ReleaseMeshData();
    Mesh* cachedMesh = nullptr;
    AABB cachedBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    float totalArea = 0.0f;
    dynamic_array<ShapeTriangle> triangles{MemLabel::Particles};
    uint32_t maxTriangleIndex = 0;  // the largest vertex index of the table
    // The running sums of the table's areas in table order (each entry the float sum of the areas
    // up to and including its triangle): the area search finds the first sum at or above its
    // target by halving, which picks the triangle a walk summing from the first would.
    dynamic_array<float> cumulativeAreas = dynamic_array<float>(MemLabel::Particles);
    dynamic_array<uint32_t> subMeshColors = dynamic_array<uint32_t>(MemLabel::Particles);
    SharedMeshData* sharedMeshData = nullptr;
    ShapeSkinSnapshot* skinSnapshot = nullptr;
    bool skinRefused = false;
    ShapeMeshUser meshUser;
};

struct ParticleSystemEmissionBurst
{
    static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }
    static constexpr uint32_t kMinimumStreamedSize = 20;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(minCount, "minCount");
        transfer.Transfer(maxCount, "maxCount");
        transfer.Transfer(cycleCount, "cycleCount");
        transfer.Transfer(repeatInterval, "repeatInterval");
    }
    float time = 0.0f;
    uint32_t minCount = 30;
    uint32_t maxCount = 30;
    uint32_t cycleCount = 1;
    float repeatInterval = 0.01f;
};

struct EmissionModule : ParticleSystemModule
{
    enum { kMaxBursts = 8 };
    VEXRA_PARTICLE_MODULE_RECORD(EmissionModule)
    EmissionModule() { enabled = true; ResetDefaults(); }
    // Rates at least 0 (not a number: 0), the burst count into 0..8, each burst's clamps against
    // the cycle length.
    void CheckConsistency(float lengthInSec);

    MinMaxCurve rateOverTime, rateOverDistance;
    int32_t burstCount = 0;  // "m_BurstCount"
    ParticleSystemEmissionBurst bursts[kMaxBursts];
    // Set by a read whose stored count or list exceeded the eight slots (the owner warns once).
    bool burstsTruncated = false;

private:
    // Older layouts (read after the current fields): one rate with its type up to version 2, four
    // bursts as "cnt0".."cnt3", "cntmax0".., "time0".. up to version 3, a single count (maximum =
    // minimum) up to version 1.
    template <class TransferFunction>
    void ReadOlderEmission(TransferFunction& transfer);
};

struct SizeModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(SizeModule)
    SizeModule() { ResetDefaults(); }
    MinMaxCurve curve, y, z;
    bool separateAxes = false;
};

struct RotationModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(RotationModule)
    RotationModule() { ResetDefaults(); }
    MinMaxCurve x, y, curve;
    bool separateAxes = false;
};

struct ColorModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(ColorModule)
    ColorModule() { ResetDefaults(); }
    MinMaxGradient gradient;
};

struct UVModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(UVModule)
    static constexpr int32_t kMaxSheetTiles = 4095;
    UVModule() { ResetDefaults(); }
    void CheckConsistency();
    MinMaxCurve frameOverTime, startFrame;
    int32_t tilesX = 1, tilesY = 1;
    int32_t animationType = 0;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    int32_t uvChannelMask = -1;
    float flipU = 0.0f, flipV = 0.0f;
    bool randomRow = true;
};

struct VelocityModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(VelocityModule)
    VelocityModule() { ResetDefaults(); }
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
};

struct InheritVelocityModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(InheritVelocityModule)
    InheritVelocityModule() { ResetDefaults(); }
    void CheckConsistency();
    int32_t mode = 0;  // "m_Mode": 0 birth, 1 current
    MinMaxCurve curve;  // "m_Curve"
};

struct ForceModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(ForceModule)
    ForceModule() { ResetDefaults(); }
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    // The per-frame numbers' generators, advanced three steps per group of four by the update
    // while "randomizePerFrame" is set (only the owning system's update job touches them).
    mutable RandX4 random;
};

// One wind zone as an update reads it (world space), gathered before the update job.
struct ParticleWindZone
{
    Vector3f position;
    Vector3f forward;  // the zone's local z axis in the world, not normalised
    int32_t mode;      // 0 directional, 1 spherical, anything else ignored
    float radius;
    float strength;    // the main strength pulsed at the wind time
};
using ParticleWindZones = dynamic_array<ParticleWindZone, 16>;

struct ExternalForcesModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(ExternalForcesModule)
    ExternalForcesModule() { ResetDefaults(); }
    float multiplier = 1.0f;

    // Main thread: one record per zone of the scene's active list, in list order, with
    // strength = main x (pulse magnitude x (cos a + cos 0.375a + cos 0.05a) x 0.333 + 1),
    // a = windTime x pi x pulse frequency.
    static void GatherWindZones(ParticleWindZones& out, float windTime);
    // The velocity pass over [first, end) with step dt: each directional zone adds its forward
    // axis x strength x multiplier x dt; a spherical zone that reaches the system's last bounds
    // pulls toward its centre with that strength times 1 - (distance / radius)^2 (none at the
    // radius or beyond). Zones are taken into the simulation space first.
    void Update(const ParticleWindZones& zones, const ParticleSystemSettings& settings,
                const ParticleSystemPlayback& playback, ParticleStore& store, size_t first, size_t end, float dt) const;
};

struct ClampVelocityModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(ClampVelocityModule)
    ClampVelocityModule() { ResetDefaults(); }
    void CheckConsistency();
    MinMaxCurve x, y, z, magnitude;
    bool separateAxis = false;
    bool inWorldSpace = false;
    float dampen = 1.0f;
};

struct NoiseModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(NoiseModule)
    NoiseModule() { ResetDefaults(); }
    void CheckConsistency();
    MinMaxCurve strength, strengthY, strengthZ;
    bool separateAxes = false;
    float frequency = 0.5f;
    bool damping = true;
    int32_t octaves = 1;
    float octaveMultiplier = 0.5f;
    float octaveScale = 2.0f;
    int32_t quality = 2;
    MinMaxCurve scrollSpeed;
    MinMaxCurve remap, remapY, remapZ;
    bool remapEnabled = false;
    float scrollOffset = 0.0f;  // run time

    // Adds the curl noise of [first, end) to their animated velocities, in jobs of at most 500
    // particles on the job queue (the first on the calling thread; returns when all are done).
    // firstStep marks the step of the live particles: only it advances the scroll by step times
    // the scroll speed at systemTime / lengthInSec. A quality outside 0 to 2 is reported and
    // changes nothing.
    void Update(const ParticleSystemSettings& settings, ParticleStore& store, size_t first, size_t end, float step,
                bool firstStep, float systemTime);
    void ResetScroll() { scrollOffset = 0.0f; }
    // The job split of n particles: jobs = (n + 499) / 500, each of chunk particles (a multiple
    // of 4) but the last.
    static void SplitJobs(size_t n, size_t& jobs, size_t& chunk);
    // The field offsets of a system seed, 100 times three draws of a generator of that seed.
    static Vector3f FieldOffsets(uint32_t randomSeed);
};

struct SizeBySpeedModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(SizeBySpeedModule)
    SizeBySpeedModule() { ResetDefaults(); }
    void CheckConsistency();
    MinMaxCurve curve, y, z;
    Vector2f range = Vector2f(0.0f, 1.0f);
    bool separateAxes = false;
};

struct RotationBySpeedModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(RotationBySpeedModule)
    RotationBySpeedModule() { ResetDefaults(); }
    void CheckConsistency();
    MinMaxCurve x, y, curve;
    bool separateAxes = false;
    Vector2f range = Vector2f(0.0f, 1.0f);
};

struct ColorBySpeedModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(ColorBySpeedModule)
    ColorBySpeedModule() { ResetDefaults(); }
    void CheckConsistency();
    MinMaxGradient gradient;
    Vector2f range = Vector2f(0.0f, 1.0f);
};

class ParticleCollisionCache;
class ParticleLightState;

// A module's run-time object (the collision cache, the lights' nodes): made on first need (by code
// that sees the whole class), freed with the module; a copied module starts without one, so
// run-time objects are never shared.
template <class T>
class ParticleModuleRuntimeSlot
{
public:
    ParticleModuleRuntimeSlot() = default;
    ParticleModuleRuntimeSlot(const ParticleModuleRuntimeSlot&) {}
    ParticleModuleRuntimeSlot& operator=(const ParticleModuleRuntimeSlot&) { return *this; }
    ~ParticleModuleRuntimeSlot()
    {
        if (m_Object != nullptr)
            m_Destroy(m_Object);
    }
    T* Get() const { return m_Object; }
    T& GetOrCreate()
    {
        if (m_Object == nullptr)
        {
            m_Object = new T();
            m_Destroy = [](T* object) { delete object; };
        }
        return *m_Object;
    }

private:
    T* m_Object = nullptr;
    void (*m_Destroy)(T*) = nullptr;
};

struct CollisionModule : ParticleSystemModule
{
    // The smallest voxel size used: the cache divides positions by it.
    static constexpr float kMinVoxelSize = 0.0001f;
    enum { kPlaneCount = 6 };
    VEXRA_PARTICLE_MODULE_RECORD(CollisionModule)
    CollisionModule() { ResetDefaults(); }
    void CheckConsistency();
    int32_t type = 0;  // 0 planes, 1 world
    int32_t collisionMode = 0;
    PPtr<Transform> planes[kPlaneCount];
    MinMaxCurve dampen, bounce, energyLossOnCollision;
    float minKillSpeed = 0.0f;
    float maxKillSpeed = 10000.0f;
    float radiusScale = 1.0f;
    BitField collidesWith;
    int32_t maxCollisionShapes = 256;
    int32_t quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    bool collidesWithDynamic = true;
    bool interiorCollisions = true;
    RandX4 random;
    ParticleModuleRuntimeSlot<ParticleCollisionCache> cache;
};

struct TriggerModule : ParticleSystemModule
{
    enum { kShapeCount = 6 };
    VEXRA_PARTICLE_MODULE_RECORD(TriggerModule)
    TriggerModule() { ResetDefaults(); }
    void CheckConsistency();
    PPtr<Component> collisionShapes[kShapeCount];
    int32_t inside = 1, outside = 0, enter = 0, exit = 0;
    float radiusScale = 1.0f;
};

struct SubEmitterData
{
    static const char* GetTypeString() { return "SubEmitterData"; }
    static constexpr uint32_t kMinimumStreamedSize = 20;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    PPtr<ParticleSystem> emitter;
    int32_t type = 0;        // 0 birth, 1 collision, 2 death
    int32_t properties = 0;  // bit 0 colour, 1 size, 2 rotation
};

struct SubModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(SubModule)
    SubModule() { ResetDefaults(); }
    dynamic_array<SubEmitterData> subEmitters{MemLabel::DynamicArray};
};

struct LightsModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(LightsModule)
    LightsModule() { ResetDefaults(); }
    void CheckConsistency();
    float ratio = 0.0f;
    PPtr<Light> light;
    bool randomDistribution = true;
    bool color = true;
    bool range = true;
    bool intensity = true;
    MinMaxCurve rangeCurve, intensityCurve;
    int32_t maxLights = 20;
    Rand random;
    float ratioAccumulator = 0.0f;
    // Its nodes and source light (ParticleLights.h): freeing them releases only the module's own
    // references, so nodes the render loop still holds live until their last holder lets go.
    ParticleModuleRuntimeSlot<ParticleLightState> state;
};

struct TrailModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(TrailModule)
    TrailModule() { ResetDefaults(); }
    void CheckConsistency();
    float ratio = 1.0f;
    MinMaxCurve lifetime;
    float minVertexDistance = 0.2f;
    int32_t textureMode = 0;
    bool worldSpace = false;
    bool dieWithParticles = true;
    bool sizeAffectsWidth = true;
    bool sizeAffectsLifetime = false;
    bool inheritParticleColor = true;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;

    // Run time (never stored): the trail clock the points are stamped with, the "worldSpace" the
    // points were recorded in (a change empties every trail), the strip vertices of the last
    // update, and the most points a ring keeps (at least 4; a point beyond it drops the oldest,
    // so that a trail with "minVertexDistance" 0 and a long lifetime stays bounded).
    static constexpr uint64_t kDefaultMaxPointsPerTrail = 256;
    float trailClock = 0.0f;
    bool recordedWorldSpace = false;
    uint64_t vertexCount = 0;
    uint64_t maxPointsPerTrail = kDefaultMaxPointsPerTrail;
};

struct CustomDataModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(CustomDataModule)
    CustomDataModule() { ResetDefaults(); }
    void CheckConsistency();
    int32_t mode[2] = {0, 0};
    int32_t vectorComponentCount[2] = {4, 4};
    MinMaxGradient color[2];
    MinMaxCurve vectors[2][4];
};

#undef VEXRA_PARTICLE_MODULE_RECORD

struct ParticleSystemModules
{
    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    InheritVelocityModule inheritVelocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    NoiseModule noise;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    TrailModule trail;
    TriggerModule trigger;
    SubModule sub;
    LightsModule lights;
    CustomDataModule customData;

    // Every module's ResetDefaults (the limit-velocity curves keep their values).
    void ResetDefaults();
    // Reseeds the initial, shape, collision, lights and force generators and clears the noise
    // scroll offset.
    void Reseed(uint32_t seed);
};
