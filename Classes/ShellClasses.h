#pragma once
// The shipped player's class list: the player's engine classes and, over them, the concrete older
// particle emitter with its animator and world-collider companions, which the game's effect
// prefabs (the children's pop-in burst) are made of and which the player's own list leaves out.
// InstallShellClasses hands the list to the player's start-up (SetPlayerClassListExtension); the
// shell calls it before the engine starts.
#include "Runtime/Objects/ClassList.h"

// The ids the shipped game's content names the three classes by.
inline constexpr ClassID kShellPointParticleEmitterClassID = 90301;
inline constexpr ClassID kShellLegacyParticleAnimatorClassID = 90302;
inline constexpr ClassID kShellLegacyParticleColliderClassID = 90303;

// The list (its base is the player's list), built once.
const ClassList& GetShellClassList();
// Makes RegisterPlayerClasses register the shell's list.
void InstallShellClasses();
