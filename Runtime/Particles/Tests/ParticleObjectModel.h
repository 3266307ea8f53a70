#pragma once
// The object model of the particle tests, benchmark and fuzz target: the object-model test list
// with the particle system (198), its renderer (199, over the renderer base 25), material (21), mesh (43, the
// shapes' and renderers' meshes) and wind zone (182) classes added, and the caller's extra rows, started as
// the player's start-up does.
#include <vector>

#include "Runtime/Materials/Material.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/WindZone.h"

inline void StartParticleObjectModel(const std::vector<ClassListEntry>& extra = {})
{
    static std::vector<ClassListEntry> entries;
    entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
    for (ClassListEntry& entry : entries)
        if (entry.classID == Renderer::GetClassIDStatic())
            entry.makeRegistration = &Renderer::MakeRegistration;
        else if (entry.classID == 21)  // the renderers' materials
            entry.makeRegistration = &Material::MakeRegistration;
    entries.push_back(ClassListEntry{198, "ParticleSystem", "", 2, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                                     &ParticleSystem::MakeRegistration});
    entries.push_back(ClassListEntry{199, "ParticleSystemRenderer", "", 25, kClassFlagSealed, 0, nullptr, nullptr, nullptr,
                                     nullptr, &ParticleSystemRenderer::MakeRegistration});
    entries.push_back(ClassListEntry{43, "Mesh", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                     &Mesh::MakeRegistration});
    entries.push_back(ClassListEntry{182, "WindZone", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                                     &WindZone::MakeRegistration});
    entries.insert(entries.end(), extra.begin(), extra.end());
    StartObjectModelWithClasses(entries);
}
