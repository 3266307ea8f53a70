#pragma once
// The kit's object helpers: a child made under a parent, either new and empty or a copy of a
// prefab that keeps the prefab's local position, rotation and scale; either way it takes the
// parent's layer (its own children keep theirs). Main thread only.
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/EngineClasses.h"

namespace NGUI
{
class NGUITools final
{
public:
    // A new game object under parent (or at the root without one), at the parent's origin.
    static VexraEngine::GameObject* AddChild(VexraEngine::GameObject* parent);
    // A copy of prefab under parent; null without a prefab (or when the copy is not a game object).
    static VexraEngine::GameObject* AddChild(VexraEngine::GameObject* parent, VexraEngine::GameObject* prefab);
    NGUITools() = delete;
};
}  // namespace NGUI
