#pragma once
// The animator's native state record as scripts read it: the managed AnimatorStateInfo's nine
// 32-bit fields, the hashes as signed values and the loop flag as 0 or 1. The animator's bindings
// and the controller playable's share it.
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "ScriptingAPI/EngineClasses.h"

VexraEngine::AnimatorStateInfo ToManagedStateInfo(const AnimatorStateInfo& info);
