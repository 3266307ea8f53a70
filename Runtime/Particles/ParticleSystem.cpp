/*
 * Holds the component side of a particle system: clock and raycast budget hooks, the list of live
 * systems, serialization, activation and the matrices the simulation reads. InitializeClass
 * creates the live list; AwakeFromLoad adds a system that plays or holds particles, and Deactivate
 * and ReleaseData take it out. Transfer fills settings, playback state and modules, converting
 * older layouts on the way. The message handlers, AwakeFromLoad, Reset, Deactivate and ReleaseData
 * call SyncJobs before touching data that the update job may be using.
 */
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleLights.h"
#include "Runtime/Particles/ParticleAnimationBinding.h"

#include <cstdio>
#include <ctime>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
constinit ParticleClockSource gClockSource = nullptr;
constinit ParticleRaycastBudgetSource gRaycastBudgetSource = nullptr;
// Exists from InitializeClass to CleanupClass and is null outside that span, so users of
// GetLiveParticleSystems test the pointer.
constinit LiveParticleSystems* gLiveSystems = nullptr;
}  // namespace

// Passing null goes back to the time manager's values.
void SetParticleClockSource(ParticleClockSource source) { gClockSource = source; }

ParticleClock GetParticleClock()
{
    if (gClockSource != nullptr)
        return gClockSource();
    ParticleClock clock;
    clock.playing = IsWorldPlaying();
    // Without a time manager the clock keeps the defaults of ParticleClock, apart from the playing
    // flag.
    if (TimeManager* time = GetTimeManagerIfExists())
    {
        clock.deltaTime = time->GetDeltaTime();
        clock.fixedDeltaTime = time->GetFixedDeltaTime();
        // The maximum step is never below the fixed step: 0.01 with a fixed step of 0.02 gives
        // 0.02.
        clock.maximumParticleTimestep = std::max(time->GetMaximumParticleTimestep(), time->GetFixedDeltaTime());
        clock.time = time->GetCurTime();
    }
    return clock;
}

void SetParticleRaycastBudgetSource(ParticleRaycastBudgetSource source) { gRaycastBudgetSource = source; }

int32_t GetParticleRaycastBudget() { return gRaycastBudgetSource != nullptr ? gRaycastBudgetSource() : 4096; }

// ---- Live systems --------------------------------------------------------------------------------

LiveParticleSystems::LiveParticleSystems()
{
    random.SetSeed(0);
    systems.reserve(32);
    // The time replaces the fixed seed, so the seeds that Reset draws differ from one session to
    // the next. The resolution is one second.
    random.SetSeed(static_cast<uint32_t>(std::time(nullptr)));
}

// m_ListIndex is both the membership mark and the position in the list; a negative value means not
// listed. Adding a listed system again does nothing.
void LiveParticleSystems::Add(ParticleSystem& system)
{
    if (system.m_ListIndex >= 0)
        return;
    system.m_ListIndex = static_cast<int32_t>(systems.size());
    systems.push_back(&system);
}

// Takes constant time by moving the last system into the hole: removing index 1 of four puts the
// former index 3 at 1. The list order is not kept, so a forward loop that removes as it goes has
// to look at the same index again.
void LiveParticleSystems::Remove(ParticleSystem& system)
{
    const int32_t index = system.m_ListIndex;
    if (index < 0)
        return;
    system.m_ListIndex = -1;
    ParticleSystem* last = systems.back();
    systems.pop_back();
    // If the removed system was itself the last one, the pop was enough, and writing to its index
    // would reach past the end.
    if (last != &system)
    {
        systems[index] = last;
        last->m_ListIndex = index;
    }
}

LiveParticleSystems* GetLiveParticleSystems() { return gLiveSystems; }

// ---- Class ---------------------------------------------------------------------------------------

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(ParticleSystem)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ParticleSystem)

namespace
{
void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<ParticleSystem*>(receiver)->OnTransformChanged(data.GetInt());
}

// The shape's source mesh changed: its table is rebuilt. Deleted: the mesh is forgotten (the mesh
// unlinks its users after telling them).
void HandleMeshChanged(Object* receiver, int32_t, MessageData&)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(receiver);
    // The update job may be reading the triangle table, so it has to finish before the table is
    // rebuilt.
    system.SyncJobs(false);
    system.GetModules().shape.BuildTriangleTable();
}

void HandleMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(receiver);
    system.SyncJobs(false);
    system.GetModules().shape.ForgetMesh();
}

// Returns null when the transform has no game object or the object carries no particle system.
ParticleSystem* SystemOf(Transform& transform)
{
    GameObject* go = transform.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
}
}  // namespace

namespace
{
// The live list's job fences (the quad and trail geometry jobs') point into the job queue: they
// are synced and cleared before the queue goes.
void SyncLiveParticleFences()
{
    if (gLiveSystems != nullptr)
        for (JobFence& fence : gLiveSystems->fences)
            JobFence::Sync(fence);
}
}  // namespace

void ParticleSystem::InitializeClass()
{
    // Data stored under the earlier field name speed is read into simulationSpeed.
    RegisterFieldNameConversion("ParticleSystem", "speed", "simulationSpeed");
    MessageHandler& handler = MessageHandler::Get();
    // Callbacks are registered only in the span between the setup of the messages and that of the
    // classes; outside it this step is skipped.
    if (handler.AreMessagesInitialized() && !handler.AreClassesInitialized())
    {
        handler.RegisterMessageCallback(GetClassTypeStatic(), kOnTransformChanged, &HandleTransformChanged, nullptr);
        handler.RegisterMessageCallback(GetClassTypeStatic(), kOnDidModifyMeshDelete, &HandleMeshDeleted, nullptr);
        handler.RegisterMessageCallback(GetClassTypeStatic(), kOnDidModifyMesh, &HandleMeshChanged, nullptr);
    }
    // An existing list is kept, because the systems in it hold their positions in m_ListIndex.
    if (gLiveSystems == nullptr)
        gLiveSystems = VEXRA_NEW(LiveParticleSystems, MemLabel::Particles)();
    AddJobQueueShutdownHook(&SyncLiveParticleFences);
    RegisterParticleSystemAnimationBinding();
    RegisterParticleLightCulling();
}

void ParticleSystem::CleanupClass()
{
    UnregisterParticleLightCulling();
    RemoveJobQueueShutdownHook(&SyncLiveParticleFences);
    if (gLiveSystems != nullptr)
    {
        // The fences are members of the list, so they must be finished before it is deleted.
        SyncLiveParticleFences();
        VEXRA_DELETE(gLiveSystems, MemLabel::Particles);
        // Systems released later see null and skip their removal from the list.
        gLiveSystems = nullptr;
    }
}

void RegisterParticleClasses(TypeRegistry& registry, int32_t particleSystemClassID)
{
    RegisterClass(registry, ParticleSystem::MakeRegistration(particleSystemClassID));
}

ParticleSystem::ParticleSystem(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Playback = VEXRA_NEW(ParticleSystemPlayback, MemLabel::Particles)();
    m_Settings = VEXRA_NEW(ParticleSystemSettings, MemLabel::Particles)();
    m_Modules = VEXRA_NEW(ParticleSystemModules, MemLabel::Particles)();
    // The store starts with one reference, which belongs to this component and is given up in
    // ReleaseData.
    m_Store = VEXRA_NEW(ParticleStore, MemLabel::Particles)();
}

ParticleSystem::~ParticleSystem() { ReleaseData(); }

// Settings and playback state belong to the component alone and are deleted at once. Store and
// modules share the store's reference count, because geometry jobs may outlive the component.
void ParticleSystem::ReleaseData()
{
    SyncJobs(false);
    if (LiveParticleSystems* live = GetLiveParticleSystems())
        live->Remove(*this);
    // Has to happen while the modules still belong to this system, so that the mesh sends no
    // further messages to it.
    if (m_Modules != nullptr)
        m_Modules->shape.DetachFromMesh();
    if (m_Playback != nullptr)
        VEXRA_DELETE(m_Playback, MemLabel::Particles);
    if (m_Settings != nullptr)
        VEXRA_DELETE(m_Settings, MemLabel::Particles);
    m_Playback = nullptr;
    m_Settings = nullptr;
    // Only the holder of the last reference deletes the pair. If a geometry job still has one,
    // both blocks stay alive and the component merely drops its pointers below.
    if (m_Store != nullptr && m_Store->Release())
    {
        VEXRA_DELETE(m_Modules, MemLabel::Particles);
        VEXRA_DELETE(m_Store, MemLabel::Particles);
    }
    m_Modules = nullptr;
    m_Store = nullptr;
}

void ParticleSystem::ReportBurstTruncation()
{
    EmissionModule& emission = m_Modules->emission;
    if (!emission.burstsTruncated)
        return;
    // Cleared before the warning, so one truncated load is reported once.
    emission.burstsTruncated = false;
    char text[256];
    std::snprintf(text, sizeof(text),
                  "Particle system '%s' stores more bursts than its %d burst slots; only the first %d are used.",
                  GetName(), static_cast<int>(EmissionModule::kMaxBursts), static_cast<int>(emission.burstCount));
    WarningStringObject(text, GetInstanceID());
}

// The order of the calls is the stored layout, so moving, adding or retyping a field needs a new
// version and a conversion branch. Settings come first, then the playback state, then the modules,
// each checked right after it is read where it has a check.
template <class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    const bool oldData = transfer.IsReading() && transfer.IsStoredVersionAtMost(1);
    // Remembered before the read overwrites it, for the comparison at the end.
    const int32_t scalingModeBefore = m_Settings->scalingMode;
    ParticleSystemSettings& s = *m_Settings;
    transfer.Transfer(s.lengthInSec, "lengthInSec");
    transfer.Transfer(s.simulationSpeed, "simulationSpeed");
    transfer.Transfer(s.looping, "looping");
    transfer.Transfer(s.prewarm, "prewarm");
    transfer.Transfer(s.playOnAwake, "playOnAwake");
    transfer.Transfer(s.autoRandomSeed, "autoRandomSeed");
    transfer.Align();
    // Only the checked read knows a stored version; older layouts are converted there.
    bool storedAtMost[5] = {false, false, false, false, false};  // [v]: stored version <= v
    // Decided at compile time by whether the transfer type has GetCurrentStoredNode. For the other
    // types all entries stay false, and the branches below take the current layout.
    if constexpr (requires { transfer.GetCurrentStoredNode(); })
    {
        for (int v = 1; v <= 4; ++v)
            storedAtMost[v] = transfer.IsStoredVersionAtMost(v);
    }
    if (storedAtMost[1])
    {
        // A plain float then.
        float delay = 0.0f;
        transfer.Transfer(delay, "startDelay");
        s.startDelay.SetScalarAndMode(kMinMaxConstant, delay);
    }
    else
        transfer.Transfer(s.startDelay, "startDelay");
    transfer.Align();
    if (storedAtMost[4])
    {
        // A bool then: whether particles move with the transform (local space).
        bool movesWithTransform = true;
        transfer.Transfer(movesWithTransform, "moveWithTransform");
        if constexpr (requires { transfer.DidReadLastField(); })
        {
            // The value is converted only if the field was really in the data, true to 0 and false
            // to 1; otherwise the setting keeps what it had.
            if (transfer.DidReadLastField())
                s.moveWithTransform = movesWithTransform ? 0 : 1;
        }
    }
    else
        transfer.Transfer(s.moveWithTransform, "moveWithTransform");
    transfer.Align();
    transfer.Transfer(s.moveWithCustomTransform, "moveWithCustomTransform");
    if (storedAtMost[1])
        s.scalingMode = 2;
    else
        transfer.Transfer(s.scalingMode, "scalingMode");
    // The seed is transferred as a signed integer; the casts in both directions keep its bits.
    int32_t seed = static_cast<int32_t>(s.randomSeed);
    if (storedAtMost[3])
        seed = 0;  // an absent seed reads as 0
    transfer.Transfer(seed, "randomSeed");
    s.randomSeed = static_cast<uint32_t>(seed);
    // In these versions a seed of 0 stood for an automatic one, so the flag is derived from it and
    // replaces the value read above.
    if (storedAtMost[3])
        s.autoRandomSeed = seed == 0;
    // Runs after the conversions so that converted values are checked too, and before the emission
    // module, whose check uses lengthInSec.
    s.CheckConsistency();
    m_Playback->Transfer(transfer);

    ParticleSystemModules& m = *m_Modules;
    transfer.Transfer(m.initial, "InitialModule");
    m.initial.CheckConsistency();
    transfer.Transfer(m.shape, "ShapeModule");
    m.shape.CheckConsistency();
    transfer.Transfer(m.emission, "EmissionModule");
    m.emission.CheckConsistency(s.lengthInSec);
    ReportBurstTruncation();
    transfer.Transfer(m.size, "SizeModule");
    transfer.Transfer(m.rotation, "RotationModule");
    transfer.Transfer(m.color, "ColorModule");
    transfer.Transfer(m.uv, "UVModule");
    m.uv.CheckConsistency();
    transfer.Transfer(m.velocity, "VelocityModule");
    transfer.Transfer(m.inheritVelocity, "InheritVelocityModule");
    m.inheritVelocity.CheckConsistency();
    transfer.Transfer(m.force, "ForceModule");
    transfer.Transfer(m.externalForces, "ExternalForcesModule");
    transfer.Transfer(m.clampVelocity, "ClampVelocityModule");
    m.clampVelocity.CheckConsistency();
    transfer.Transfer(m.noise, "NoiseModule");
    m.noise.CheckConsistency();
    transfer.Transfer(m.sizeBySpeed, "SizeBySpeedModule");
    m.sizeBySpeed.CheckConsistency();
    transfer.Transfer(m.rotationBySpeed, "RotationBySpeedModule");
    m.rotationBySpeed.CheckConsistency();
    transfer.Transfer(m.colorBySpeed, "ColorBySpeedModule");
    m.colorBySpeed.CheckConsistency();
    transfer.Transfer(m.collision, "CollisionModule");
    m.collision.CheckConsistency();
    transfer.Transfer(m.trigger, "TriggerModule");
    m.trigger.CheckConsistency();
    transfer.Transfer(m.sub, "SubModule");
    transfer.Transfer(m.lights, "LightsModule");
    m.lights.CheckConsistency();
    transfer.Transfer(m.trail, "TrailModule");
    m.trail.CheckConsistency();
    transfer.Transfer(m.customData, "CustomDataModule");
    m.customData.CheckConsistency();

    if (transfer.IsReading())
    {
        // Needs the settings and all modules, hence its place after the last read. The procedural
        // path stays marked as broken until AwakeFromLoad clears the mark.
        m_Playback->canBeProcedural = CanSimulateProcedurally();
        m_Playback->proceduralBroken = true;
        if (s.scalingMode != scalingModeBefore)
            m_Playback->transformChangePending = true;
        // Velocity inheritance was a plain number in the initial module then. It moves to its own
        // module as a constant curve, and 0 leaves that module as it was read.
        if (oldData && m.initial.inheritVelocity > 0.0f)
        {
            m.inheritVelocity.enabled = true;
            m.inheritVelocity.curve.SetScalarAndMode(kMinMaxConstant, m.initial.inheritVelocity);
        }
    }
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GameObject* go = GetGameObjectPtr();
    // For these modes, and for objects that are missing or inactive, neither the seed nor the
    // playback state is touched.
    if (mode == 16 || mode == kDefaultAwakeFromLoad || go == nullptr || !go->IsActiveInHierarchy())
        return;
    SyncJobs(false);
    m_Modules->Reseed(m_Settings->randomSeed);
    m_Modules->shape.Refresh(*this);
    ParticleSystemPlayback& p = *m_Playback;
    // The matrices must be current before Play below, as a starting system may emit from them.
    ComputeTransforms(p.localToWorld, p.localRotation, p.shapeScale, p.systemScale, p.emitMatrix);
    Matrix4x4f::Invert(p.localToWorld, p.worldToLocal);
    p.scriptMaxSize = 0.0f;
    p.proceduralBroken = false;
    p.keep3DRotation = false;
    p.keep3DSize = false;
    if (GetParticleClock().playing && m_Settings->playOnAwake)
        Play(true);
    // Comes after Play so that a system started just now counts as playing. One that is stopped
    // but still holds particles is listed too.
    if (LiveParticleSystems* live = GetLiveParticleSystems())
        if (m_Store->GetCount() > 0 || IsPlaying())
            live->Add(*this);
}

void ParticleSystem::Reset()
{
    Super::Reset();
    SyncJobs(true);
    m_Settings->SetDefaults();
    // Gives each reset system its own seed; without a live list the default seed stays.
    if (LiveParticleSystems* live = GetLiveParticleSystems())
        m_Settings->randomSeed = live->random.Get();
    m_Modules->ResetDefaults();
}

void ParticleSystem::Deactivate(int32_t deactivateMode)
{
    Super::Deactivate(deactivateMode);
    // The jobs must be finished before the stop state is written and the particles are cleared.
    SyncJobs(true);
    ParticleSystemPlayback& p = *m_Playback;
    p.needRestart = true;
    p.stopEmitting = true;
    p.stopTime = GetParticleClock().time;
    Clear();
    if (LiveParticleSystems* live = GetLiveParticleSystems())
        live->Remove(*this);
}

void ParticleSystem::OnTransformChanged(int32_t mask)
{
    SyncJobs(false);
    // Passes only with bit 0x80 set and bit 0x10 clear: 0x80 does, 0x90 does not. The root's flag
    // is then copied downwards, so that one hierarchy of systems shares one playOnAwake.
    if ((mask & 0x90) == 0x80)
    {
        ParticleSystem& root = FindRootSystem();
        root.SetPlayOnAwakeRecursive(root.m_Settings->playOnAwake);
    }
}

// Climbs only while each parent carries a system. An ancestor without one ends the search even if
// there are systems above it, and a system with no such parent is its own root.
ParticleSystem& ParticleSystem::FindRootSystem()
{
    ParticleSystem* root = this;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        ParticleSystem* system = SystemOf(*parent);
        if (system == nullptr)
            break;
        root = system;
    }
    return *root;
}

void ParticleSystem::SetPlayOnAwakeRecursive(bool playOnAwake)
{
    // Depth first over the transform children that carry a system, without recursion.
    dynamic_array<ParticleSystem*> pending(MemLabel::TempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        ParticleSystem* system = pending.back();
        pending.pop_back();
        system->m_Settings->playOnAwake = playOnAwake;
        GameObject* go = system->GetGameObjectPtr();
        Transform* transform = go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
        if (transform == nullptr)
            continue;
        // Children are pushed in reverse so that the first one is popped first. A child without a
        // system is not entered, so systems below it keep their flag, which matches where
        // FindRootSystem stops.
        for (size_t i = transform->GetChildrenCount(); i-- > 0;)
            if (ParticleSystem* child = SystemOf(transform->GetChild(i)))
                pending.push_back(child);
    }
}

// With a local scale of 2 under a parent scaled by 3, mode 0 puts 6 into the matrix and
// systemScale. Mode 2 leaves the matrix unscaled and gives 6 to shapeScale, and the default mode
// uses the local 2 alone.
void ParticleSystem::ComputeTransforms(Matrix4x4f& localToWorld, Matrix3x3f& localRotation, Vector3f& shapeScale,
                                       Vector3f& systemScale, Matrix4x4f& emitMatrix) const
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
    // Without a transform every output is still written, as identity or unit scale, so callers
    // never read unset values.
    if (transform == nullptr)
    {
        localToWorld = emitMatrix = Matrix4x4f::identity;
        localRotation = Matrix3x3f::identity;
        shapeScale = systemScale = Vector3f(1, 1, 1);
        return;
    }
    Matrix4x4f matrix;
    switch (m_Settings->scalingMode)
    {
    case 0:
        matrix = transform->GetLocalToWorldMatrix();
        shapeScale = Vector3f(1, 1, 1);
        systemScale = transform->GetLossyScale();
        break;
    case 2:
        matrix = transform->GetLocalToWorldMatrixNoScale();
        systemScale = Vector3f(1, 1, 1);
        shapeScale = transform->GetLossyScale();
        break;
    default:
    {
        matrix = transform->GetLocalToWorldMatrixNoScale();
        const Vector3f s = transform->GetLocalScale();
        Matrix4x4f scale;
        scale.SetScale(s);
        // The scale stands on the right, so it is applied first, along the object's own axes.
        matrix = matrix * scale;
        systemScale = s;
        shapeScale = Vector3f(1, 1, 1);
        break;
    }
    }
    localToWorld = emitMatrix = matrix;
    // Particles live in the space of another transform. emitMatrix takes the emitter into that
    // space and localToWorld takes it on to the world, so their product is the emitter's own
    // matrix. With the emitter at x = 5 and the custom transform at x = 3, both unrotated and
    // unscaled, emission happens at x = 2.
    if (m_Settings->moveWithTransform == 2)
    {
        Matrix4x4f custom = Matrix4x4f::identity;
        // If no custom transform is set, identity remains and the particles are simulated in world
        // space.
        if (Transform* t = m_Settings->moveWithCustomTransform.Get())
            custom = t->GetLocalToWorldMatrix();
        Matrix4x4f inverse;
        Matrix4x4f::Invert(custom, inverse);
        emitMatrix = inverse * matrix;
        localToWorld = custom;
    }
    localRotation = QuaternionToMatrix3x3(transform->GetLocalRotation());
}

void ParticleSystem::UpdateTransforms()
{
    ParticleSystemPlayback& p = *m_Playback;
    // Has to be saved before ComputeTransforms overwrites the matrix. It is the origin of the
    // simulation space, so under a custom transform it follows that one.
    p.previousEmitterPosition = p.localToWorld.GetPosition();
    ComputeTransforms(p.localToWorld, p.localRotation, p.shapeScale, p.systemScale, p.emitMatrix);
    Matrix4x4f::Invert(p.localToWorld, p.worldToLocal);
    p.hasRigidbody = false;
    if (m_Modules->inheritVelocity.enabled && m_Modules->inheritVelocity.mode == 0)
        m_Store->EnableBirthEmitterVelocity();
}

// The stored bounds are in simulation space. Mode 1 simulates in the world, so the box is returned
// as it is; the other modes go through localToWorld, and under rotation the axis-aligned result
// can be larger than the particles need. The matrix is the one from the last transform update.
AABB ParticleSystem::GetWorldBounds() const
{
    const ParticleSystemPlayback& p = *m_Playback;
    // TransformAABB works on center and half size: a range of 1 to 5 becomes center 3, extent 2.
    const Vector3f center = (p.boundsMin + p.boundsMax) * 0.5f;
    const Vector3f extent = (p.boundsMax - p.boundsMin) * 0.5f;
    AABB box(center, extent);
    if (m_Settings->moveWithTransform == 1)
        return box;
    return TransformAABB(box, p.localToWorld);
}
