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
class ParticleSystem;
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
    RandX4 random;

    // The mesh-source cache (never stored; main thread, between updates). Sources other than
    // "m_Mesh" (the renderer types 13 and 14) cache no mesh yet.
    void Refresh(Object& owner);         // joins the source mesh's users and builds the tables
    void UpdateMeshCache();
    void BuildTriangleTable();           // "OnDidModifyMesh"
    void ForgetMesh() { cachedMesh = nullptr; }  // "OnDidModifyMeshDelete"
    void DetachFromMesh();
    Mesh* cachedMesh = nullptr;
    AABB cachedBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    float totalArea = 0.0f;
    dynamic_array<ShapeTriangle> triangles{MemLabel::Particles};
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

struct ExternalForcesModule : ParticleSystemModule
{
    VEXRA_PARTICLE_MODULE_RECORD(ExternalForcesModule)
    ExternalForcesModule() { ResetDefaults(); }
    float multiplier = 1.0f;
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
