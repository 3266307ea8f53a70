#pragma once
// The 3D physics module's classes, for programs that build their own class registry (the tests
// and tools; the player registers the same classes from its class list), and its fixed-step
// stage, which the player installs:
//
//     SetPhysicsStageQueries(&GetFramePlayingFlag);
//     PlayerLoopSlots[kPhysicsFixedUpdateStageSlot] = &PhysicsFixedUpdateStage;  // once per fixed step
#include <cstdint>

class TypeRegistry;

inline constexpr int32_t kPhysicsFixedUpdateStageSlot = 41;

void RegisterPhysicsClasses(TypeRegistry& registry);
// The fixed step of the physics manager (slot 9) with the time manager's fixed delta, while the
// frame is playing (always while no query is set).
void PhysicsFixedUpdateStage();
void SetPhysicsStageQueries(bool (*framePlaying)());
