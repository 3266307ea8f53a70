#pragma once
// The realtime GI frame stage of the player loop and the module's start-up record: each frame the
// stage reads the scene's inputs (render settings' ambient and skybox, the live lights, the
// graphics settings' light flags) into one GISceneInputs and runs the runtime manager's Update.
//
//     RegisterEnlightenInitCleanup(&PlayerLoopSlots[kGIStageSlot]);   // start-up list
//
// The start-up record makes the module (kit services, manager, IEnlighten slot) and stores the
// stage into the slot; its clean-up clears the slot first, then releases the module. Main thread.
#include <cstdint>

#include "Runtime/GI/GIInputs.h"

struct GISceneInputs;
class Material;

// After the procedural materials (79) and before the queued host messages (84).
inline constexpr int32_t kGIStageSlot = 82;

// Reads the current scene's inputs (missing render or graphics settings give the defaults).
void GatherGISceneInputs(GISceneInputs& out);
// The material's saved values as the material hash reads them; the property names point into the
// shader property name registry (they live as long as the process).
void GetGIMaterialInputs(const Material& material, GIMaterialInputs& out);

// One frame of realtime GI: the inputs, then the manager's Update (nothing without the module).
void RealtimeGIFrameStage();

using GIStageFunction = void (*)();
void RegisterEnlightenInitCleanup(GIStageFunction* slot);
