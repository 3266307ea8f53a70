#pragma once
// The lights module's step: a share of the particles carries a copy of the source light's data
// (a ParticleLightNode) placed at the particle and coloured and sized by it; the render loop's
// light culling asks the live systems for their nodes through a light-culling callback and gets
// at most "maxLights" of the requested type per system.
//
//     SelectLightParticles(module, store, first, n);   // at each emission (update job)
//     PrepareParticleLights(system);                    // main thread, before the update job
//     UpdateParticleLights(context);                    // in the job, after each step
//     AddVisibleParticleLights(system, type, params, out);  // light culling (main thread)
//
// Nodes are reference counted: the module holds one reference per node and reuses a pooled node
// only while nobody else holds it; a culling record holds another until the render loop releases
// it, so nodes are never freed or rewritten under the render loop.
#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/ActiveLight.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/RenderLoop/SharedLightData.h"

class ParticleStore;
class ParticleSystem;
struct LightCullingParameters;
struct LightsModule;
struct ParticleUpdateContext;

// A light of one particle: a copy of the source light's data (its own count of 1).
class ParticleLightNode : public SharedLightData
{
public:
    explicit ParticleLightNode(const SharedLightData& source) : SharedLightData(source) {}
};

class ParticleLightState
{
public:
    ParticleLightState();
    ~ParticleLightState();  // releases the source and the module's reference on every node
    ParticleLightState(const ParticleLightState&) = delete;
    ParticleLightState& operator=(const ParticleLightState&) = delete;

    // The source light's data (one reference taken; null: none) and the id of its light: a new id
    // returns the active nodes to the pool.
    void SetSource(SharedLightData* source, int32_t sourceID);
    // Every active node back into the pool.
    void ClearActive();

    // The system whose module holds this state (set by PrepareParticleLights, main thread); the
    // light culling asks every state with an owner, playing or paused, for its nodes.
    ParticleSystem* owner = nullptr;
    int32_t ownerID = 0;
    // Sets both (main thread).
    void SetOwner(ParticleSystem& system);
    dynamic_array<ParticleLightNode*> active;  // this step's nodes, in particle order
    dynamic_array<ParticleLightNode*> pool;
    SharedLightData* source = nullptr;
    int32_t sourceID = 0;
    bool linearIntensity = false;
    int32_t colorSpace = 0;
    // The system's renderer draws meshes (main thread, before the update): a 3D-sized particle's
    // light range follows the cube root of its volume instead of the root of its face.
    bool meshRenderer = false;
};

// Marks which of the n new particles from first carry a light: at random with probability
// "ratio", or at regular intervals by the module's accumulator.
void SelectLightParticles(LightsModule& module, ParticleStore& store, size_t first, size_t n);
// Main thread: holds the data of the "light" reference (none when it does not resolve).
void PrepareParticleLights(ParticleSystem& system);
// A node per marked particle, written for this step.
void UpdateParticleLights(ParticleUpdateContext& context);
// Appends records (no reference held by them) of at most "maxLights" visible nodes of type.
void AddVisibleParticleLights(ParticleSystem& system, int32_t lightType, const LightCullingParameters& params,
                              dynamic_array<ActiveLight>& out);
// The light-culling callback over every lights state with an owner that is still a live object
// (the states register themselves; a state may be destroyed on the object deletion thread, after
// its system left the object table on the main thread); registered with the particle classes.
void RegisterParticleLightCulling();
void UnregisterParticleLightCulling();
