/*
 * Turns marked particles into light nodes at each update step and hands the ones a camera can see
 * to the light culling. The main thread first stores the source light's data, the owner and the
 * render settings in the module's ParticleLightState. The update then recycles the last step's
 * nodes through a pool and places, colours and sizes one node per marked particle. The culling
 * finds the states through a global list guarded by one mutex, finishes each system's jobs and
 * only then reads its active nodes. A state without a source yields neither nodes nor records.
 */
#include "Runtime/Particles/ParticleLights.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

// ---- The state ---------------------------------------------------------------------------------

namespace
{
// Every lights state, for the light culling: made on the main thread, destroyed there or on the
// object deletion thread, hence the lock.
std::mutex gLightStatesLock;
dynamic_array<ParticleLightState*>& LightStates()
{
    // A function-local static is built at the first call, so the list exists for whichever state
    // registers first, whatever the order of static initialisation.
    static dynamic_array<ParticleLightState*> states(MemLabel::Particles);
    return states;
}
}  // namespace

ParticleLightState::ParticleLightState() : active(MemLabel::Particles), pool(MemLabel::Particles)
{
    std::lock_guard<std::mutex> lock(gLightStatesLock);
    LightStates().push_back(this);
}

void ParticleLightState::SetOwner(ParticleSystem& system)
{
    std::lock_guard<std::mutex> lock(gLightStatesLock);
    // Pointer and id change together under the lock: the culling copies both under it and later
    // compares them to tell whether the system still lives.
    owner = &system;
    ownerID = system.GetInstanceID();
}

ParticleLightState::~ParticleLightState()
{
    {
        // The state leaves the list before its members are torn down, so a culling pass that takes
        // the lock later cannot meet it half destroyed. The inner scope frees the lock before the
        // releases below.
        std::lock_guard<std::mutex> lock(gLightStatesLock);
        dynamic_array<ParticleLightState*>& states = LightStates();
        states.erase(std::remove(states.begin(), states.end(), this), states.end());
    }
    SetSource(nullptr, sourceID);
    // Only the module's references: a node a culling record still holds lives on.
    for (dynamic_array<ParticleLightNode*>* list : {&active, &pool})
    {
        for (ParticleLightNode* node : *list)
            node->Release();
        list->clear();
    }
}

void ParticleLightState::SetSource(SharedLightData* data, int32_t id)
{
    // Retain comes before release: if data is the source already held, with a count of 1, the
    // reverse order would drop it to zero before taking it again.
    if (data != nullptr)
        data->Retain();
    if (source != nullptr)
        source->Release();
    source = data;
    // A null source leaves the id and the active nodes alone; UpdateParticleLights empties the
    // active list at its next run. New data under the same id only swaps the pointer.
    if (data != nullptr && id != sourceID)
    {
        ClearActive();
        sourceID = id;
    }
}

void ParticleLightState::ClearActive()
{
    // Only pointers move: the module's one reference travels with each node, so no count changes
    // here.
    for (ParticleLightNode* node : active)
        pool.push_back(node);
    active.clear();
}

namespace
{
constexpr uint32_t kLightRangeSalt = 0xAAA0982Au;
constexpr uint32_t kLightIntensitySalt = 0x5B5B290Au;

// A pooled node nobody else holds, from cursor on (moved past it), or a new copy of the source.
ParticleLightNode* TakeNode(ParticleLightState& state, size_t& cursor)
{
    while (cursor < state.pool.size())
    {
        ParticleLightNode* node = state.pool[cursor];
        // A count of 1 is the pool's own reference. A node that a culling record still holds is
        // passed over and stays in the pool for a later step.
        if (node->GetRefCount() == 1)
        {
            // The erase shifts the next node into this position, so cursor stays put. Nodes before
            // it were found held during this step and are not tried again, which keeps the step to
            // one walk of the pool.
            state.pool.erase(state.pool.begin() + cursor);
            return node;
        }
        ++cursor;
    }
    // The new node's first reference belongs to the module, which gives it up in
    // ~ParticleLightState.
    return VEXRA_NEW(ParticleLightNode, MemLabel::Particles)(*state.source);
}

float LocalRange(const SharedLightData& light)
{
    return light.type == kLightArea ? light.areaRange : light.range;
}
}  // namespace

void SelectLightParticles(LightsModule& module, ParticleStore& store, size_t first, size_t n)
{
    if (!store.hasLightFlags)
        return;
    // The end is fixed before the loop because n counts down inside it.
    const size_t end = std::min(store.GetCount(), first + n);
    for (size_t i = first; i < end; ++i)
    {
        bool lit = false;
        if (module.randomDistribution)
        {
            // The comparison is closed, so a draw of exactly 0 would pass at ratio 0; that ratio
            // is therefore tested first, and no number is drawn for it.
            if (module.ratio != 0.0f)
                lit = module.random.GetFloat() <= module.ratio;
        }
        else if (n > 0)
        {
            --n;
            // The remainder carries over from one emission to the next. With ratio 0.375 the sum
            // runs 0.375, 0.75, 1.125 (lit, 0.125 left), 0.5, 0.875, 1.25 (lit, 0.25 left), 0.625,
            // 1.0 (lit): particles 3, 6 and 8 of eight.
            module.ratioAccumulator += module.ratio;
            if (module.ratioAccumulator >= 1.0f)
            {
                lit = true;
                module.ratioAccumulator -= 1.0f;
            }
        }
        // Unlit particles are written as well, so a slot does not keep the flag of an earlier
        // particle.
        store.lightFlags.Set(i, lit);
    }
}

void PrepareParticleLights(ParticleSystem& system)
{
    LightsModule& module = system.GetModules().lights;
    if (!module.enabled)
        return;
    ParticleLightState& state = module.state.GetOrCreate();
    state.SetOwner(system);
    Light* light = module.light.GetIfLoaded();
    // Without a light the current id is passed back, so the same light returning later counts as
    // no change of source.
    state.SetSource(light != nullptr ? light->GetSharedLightData() : nullptr,
                    light != nullptr ? light->GetInstanceID() : state.sourceID);
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    state.linearIntensity = settings != nullptr && settings->GetLightsUseLinearIntensity();
    state.colorSpace = GetActiveColorSpace();
    const ParticleSystemRenderer* renderer =
        system.GetGameObjectPtr() != nullptr ? system.GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>() : nullptr;
    state.meshRenderer = renderer != nullptr && renderer->GetRenderMode() == kParticleRenderMesh;
}

void UpdateParticleLights(ParticleUpdateContext& context)
{
    ParticleSystem& system = *context.system;
    LightsModule& module = system.GetModules().lights;
    ParticleLightState* state = module.state.Get();
    if (state == nullptr)
        return;
    // Last step's nodes go to the end of the pool.
    state->ClearActive();
    // The clear above has already run, so a system that lost its light ends the step with no
    // active nodes.
    if (state->source == nullptr)
        return;
    const SharedLightData& source = *state->source;
    ParticleStore& store = system.GetStore();
    // The colours and sizes as drawn: the colour and size modules' factors (over lifetime, by
    // speed) on the stored ones, computed once for the step when a light follows them.
    const ParticleSystemModules& modules = system.GetModules();
    const bool tinted = (module.color || module.intensity) && (modules.color.enabled || modules.colorBySpeed.enabled);
    const bool scaled = module.range && (modules.size.enabled || modules.sizeBySpeed.enabled);
    ParticleRenderAttributes drawn;
    if (tinted || scaled)
        ComputeRenderAttributes(modules, store, drawn);
    const bool meshRange = store.has3DSize && state->meshRenderer;
    const bool world = context.settings->moveWithTransform == 1;
    const Matrix4x4f M = world ? Matrix4x4f::identity : context.playback->localToWorld;
    const Vector3f& scale = context.playback->systemScale;
    // One factor stands for a scale of three axes: (1, 2, 4) has volume 8 and gives 2. The
    // absolute value keeps a mirrored axis from feeding pow a negative base, and the floor keeps k
    // above zero for a flattened system.
    const float k = std::max(std::pow(std::fabs(scale.x * scale.y * scale.z), 0.33333334f), 0.00001f);
    const bool point = source.type == kLightPoint;
    size_t cursor = 0;
    for (size_t i = 0; i < store.GetCount(); ++i)
    {
        if (!store.hasLightFlags || !store.lightFlags.Test(i))
            continue;
        ParticleLightNode& node = *TakeNode(*state, cursor);
        state->active.push_back(&node);
        const Vector3f p = M.MultiplyPoint3(Vector3f(store.positionX[i], store.positionY[i], store.positionZ[i]));
        Matrix4x4f toWorld = Matrix4x4f::identity;
        if (!point)
        {
            Vector3f d(store.velocityX[i] + store.animatedVelocityX[i], store.velocityY[i] + store.animatedVelocityY[i],
                       store.velocityZ[i] + store.animatedVelocityZ[i]);
            const float length = Magnitude(d);
            // A particle practically at rest has no direction to normalise; it shines along X
            // instead of dividing by a length near zero.
            d = length > 0.00001f ? d / length : Vector3f(1, 0, 0);
            d = M.MultiplyVector3(d);
            Matrix3x3f look = Matrix3x3f::identity;
            // Two up vectors are tried, so a direction along the first still gets a rotation from
            // the second; the identity is the last resort.
            if (!LookRotationToMatrix(d, Vector3f(0, 1, 0), look) && !LookRotationToMatrix(d, Vector3f(1, 0, 0), look))
                look = Matrix3x3f::identity;
            toWorld = Matrix4x4f(look);
        }
        toWorld.SetPosition(p);
        node.lightToWorld = toWorld;
        if (!Matrix4x4f::InvertAffine(toWorld, node.worldToLight))
            node.worldToLight = Matrix4x4f::identity;

        const float invLifetime = store.invStartLifetime[i];
        const float startLifetime = invLifetime > 0.0f ? 1.0f / invLifetime : 0.0f;
        // This comes down to the age as a fraction: an inverse lifetime of 0.5 and an age of 25
        // percent give a lifetime of 2, 1.5 remaining and t = 0.25. An inverse lifetime of 0 gives
        // t = 0 without a division.
        const float remaining = (1.0f - 0.01f * store.agePercent[i]) * startLifetime;
        const float t = startLifetime > 0.0f ? (startLifetime - remaining) / startLifetime : 0.0f;
        const uint32_t seed = store.randomSeed[i];
        // Different salts give range and intensity separate random numbers from one seed, and an
        // unchanged seed gives the same pair at every step, so the light does not flicker.
        const float rangeMul = module.rangeCurve.Evaluate(t, RandomFromSeed(seed, kLightRangeSalt));
        const float intensityMul = module.intensityCurve.Evaluate(t, RandomFromSeed(seed, kLightIntensitySalt));
        const uint32_t c = tinted ? drawn.color[i] : store.color[i];
        node.color = module.color ? ColorRGBAf(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                                               static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                                               static_cast<float>(c >> 24) / 255.0f)
                                  : source.color;
        // Curve 2, source intensity 3 and an alpha byte of 51 give 6 * 51 / 255 = 1.2; without the
        // intensity option the result stays 6.
        node.intensity = intensityMul * source.intensity;
        if (module.intensity)
            node.intensity = node.intensity * static_cast<float>(c >> 24) / 255.0f;
        const float R = LocalRange(source);
        float S = 1.0f;
        if (module.range)
        {
            const float sx = scaled ? drawn.sizeX[i] : store.sizeX[i];
            if (!store.has3DSize)
                S = sx;
            else
            {
                const float sy = scaled ? drawn.sizeY[i] : store.sizeY[i];
                const float sz = scaled ? drawn.sizeZ[i] : store.sizeZ[i];
                // Sizes (1, 2, 4) give 2 for a mesh, the cube root of 8, and about 1.41 for a flat
                // particle, where sz plays no part.
                S = meshRange ? std::pow(sx * sy * sz, 0.33333334f) : std::sqrt(sx * sy);
            }
        }
        // For example k = 2, curve 0.5, size 3 and source range 10 give (2 * 0.5) * (3 * 10) = 30.
        node.range = (k * rangeMul) * (S * R);
        // These fields are copied at every step because a pooled node may date from another source
        // or from older settings of this one.
        node.type = source.type;
        node.cullingMask = source.cullingMask;
        node.spotAngle = source.spotAngle;
        node.shadows = source.shadows;
        node.cookie = source.cookie;
        node.cookieTexture = source.cookieTexture;
        node.hasCookie = source.hasCookie;
        node.drawHalo = source.drawHalo;
        node.colorTemperature = source.colorTemperature;
        // Nobody else holds this node: its render values are safe to write here.
        PrecalcLightData(node, state->linearIntensity, state->colorSpace);
    }
}

void AddVisibleParticleLights(ParticleSystem& system, int32_t lightType, const LightCullingParameters& params,
                              dynamic_array<ActiveLight>& out)
{
    const LightsModule& module = system.GetModules().lights;
    const ParticleLightState* state = module.state.Get();
    if (!module.enabled || state == nullptr || state->source == nullptr)
        return;
    const SharedLightData& source = *state->source;
    // Only spot and point lights are culled per camera; a directional or area source never is.
    if (source.type != lightType || (lightType != kLightSpot && lightType != kLightPoint))
        return;
    if ((params.cullingMask & source.cullingMask.m_Bits) == 0 || GetLightBakeType(source) == 2)
        return;
    const LightCullingPlaneInfo planeInfo = GetCullingPlaneInfo(params);
    int32_t handed = 0;
    for (ParticleLightNode* node : state->active)
    {
        // The limit counts records handed out, so dark or culled nodes use up none of it. Nodes
        // lie in particle order, so the earlier visible particles win.
        if (handed >= module.maxLights)
            break;
        if (LocalRange(*node) < 0.000001f || node->intensity < 0.000001f)
            continue;
        // A spot's cone reaches farthest at the rim of its base: range 10 with a half-angle cosine
        // of 0.5 needs a radius of 20 around the apex.
        const float radius = lightType == kLightSpot ? node->range * node->invCosHalfSpotAngle : node->range;
        const Sphere sphere(node->GetWorldPosition(), radius);
        bool visible = true;
        // A sphere is dropped once it lies wholly behind one plane: with radius 5, a centre 4
        // behind it stays and a centre 5 behind it goes.
        for (int32_t p = 0; p < params.planeCount && visible; ++p)
            visible = params.planes[p].GetDistanceToPoint(sphere.GetCenter()) > -radius;
        if (!visible)
            continue;
        Rectf rects[2];
        int32_t eyeMask = 0;
        ComputeLightScreenRect(params, *node, rects, eyeMask);
        ActiveLight& record = AppendActiveLight(out);
        FillLocalActiveLight(planeInfo, params, *node, sphere, rects, params.stereo, true, 1.0f, record);
        // The fill took a reference; the culling's copy takes its own, the module keeps the node.
        node->Release();
        ++handed;
    }
}

namespace
{
thread_local dynamic_array<ActiveLight> tParticleLightRecords(MemLabel::TempAlloc);

void ParticleLightCulling(int32_t lightType, const LightCullingParameters& params, void*, const ActiveLight*& lights,
                          int32_t& count)
{
    // The list is reused by each call on this thread, so the pointer handed out through lights
    // holds only until the next one.
    dynamic_array<ActiveLight>& records = tParticleLightRecords;
    records.clear();
    lights = nullptr;
    count = 0;
    // The owners, read under the lock; an owner still in the object table cannot be freed before
    // the main thread (this one) commits its deletion, so each is safe to use once found there.
    // A sync below may finish an update whose messages destroy systems: each is looked up again.
    struct Owner
    {
        ParticleSystem* system;
        int32_t id;
    };
    std::vector<Owner> owners;
    {
        // The lock covers the copy only: a sync below may destroy a system and its state, and that
        // destructor takes this same non-recursive mutex.
        std::lock_guard<std::mutex> lock(gLightStatesLock);
        for (const ParticleLightState* state : LightStates())
            if (state->owner != nullptr)
                owners.push_back(Owner{state->owner, state->ownerID});
    }
    for (const Owner& owner : owners)
    {
        if (Object::IDToPointer(owner.id) != owner.system)
            continue;
        ParticleSystem* system = owner.system;
        if (!system->GetModules().lights.enabled)
            continue;
        const GameObject* go = system->GetGameObjectPtr();
        if (go == nullptr || !go->IsActiveInHierarchy())
            continue;
        system->SyncJobs(false);
        if (Object::IDToPointer(owner.id) == system)
            AddVisibleParticleLights(*system, lightType, params, records);
    }
    // Taken after the last append, because growth may move the records.
    lights = records.data();
    count = static_cast<int32_t>(records.size());
}
}  // namespace

void RegisterParticleLightCulling() { RegisterLightCullingCallback(&ParticleLightCulling, nullptr); }
void UnregisterParticleLightCulling() { UnregisterLightCullingCallback(&ParticleLightCulling, nullptr); }
