/*
 * Publishes the object through which other modules wait for particle jobs, and forwards that wait
 * and both frame stages to ParticleSystem's static functions.
 */
#include "Runtime/Particles/ParticlesModule.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
class ParticlesModule final : public IParticleSystem
{
public:
    void SyncAllJobs() override { ParticleSystem::SyncAllJobs(); }
};
}  // namespace

void InitializeParticlesModule()
{
    // A repeated call keeps the registered instance.
    if (GetIParticleSystem() == nullptr)
        SetIParticleSystem(VEXRA_NEW(ParticlesModule, MemLabel::Particles)());
}

void CleanupParticlesModule()
{
    IParticleSystem* module = GetIParticleSystem();
    // Unregistered before deletion, so the registry never holds a dangling pointer.
    SetIParticleSystem(nullptr);
    if (module != nullptr)
        VEXRA_DELETE(module, MemLabel::Particles);
}

void ParticleBeginUpdateStage() { ParticleSystem::BeginUpdateAll(); }
void ParticleEndUpdateStage() { ParticleSystem::EndUpdateAll(); }
