#pragma once
// The particle module: the IParticleSystem interface the render loop reaches particle systems
// through (published in the module interface registry while the module runs) and the two frame
// stages the player installs:
//
//     InitializeParticlesModule();                                          // module start-up
//     PlayerLoopSlots[kParticleBeginUpdateStageSlot] = &ParticleBeginUpdateStage;  // before LateUpdate (68)
//     PlayerLoopSlots[kParticleEndUpdateStageSlot] = &ParticleEndUpdateStage;      // after it
//     ...
//     CleanupParticlesModule();
//
// Main thread only.
#include <cstdint>

inline constexpr int32_t kParticleBeginUpdateStageSlot = 67;
inline constexpr int32_t kParticleEndUpdateStageSlot = 78;

class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    // Waits for every live system's update job (the render loop calls it before culling).
    virtual void SyncAllJobs() = 0;
};

void InitializeParticlesModule();
void CleanupParticlesModule();
void ParticleBeginUpdateStage();
void ParticleEndUpdateStage();
