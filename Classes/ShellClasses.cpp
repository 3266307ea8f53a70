/*
 * Builds the shell's class list on first use, chained to the player's list, and hands its address
 * to the player's start-up.
 */
#include "Classes/ShellClasses.h"

#include <vector>

#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Player/PlayerClasses.h"

const ClassList& GetShellClassList()
{
    static const ClassList list = [] {
        static std::vector<ClassListEntry> entries;
        static std::vector<ClassType> records;
        AppendLegacyParticleClassEntries(entries, kShellPointParticleEmitterClassID,
                                         kShellLegacyParticleAnimatorClassID, kShellLegacyParticleColliderClassID);
        // One blank record per entry, made once the entries are complete: the list keeps raw
        // pointers into both vectors.
        records.assign(entries.size(), ClassType());
        return ClassList{entries.data(), static_cast<int32_t>(entries.size()), records.data(), nullptr, 0, nullptr,
                         &GetPlayerClassList()};
    }();
    return list;
}

void InstallShellClasses()
{
    SetPlayerClassListExtension(&GetShellClassList());
}
