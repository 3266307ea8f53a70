#pragma once
// The kit's object helpers: a child made under a parent, either new and empty or a copy of a
// prefab that keeps the prefab's local position, rotation and scale; either way it takes the
// parent's layer (its own children keep theirs). `DestroyChildren` takes every child off the
// parent at once (so a count or a lookup right after sees none) and destroys it at the frame's end.
// Main thread only.
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
class NGUITools final
{
public:
    // A new game object under parent (or at the root without one), at the parent's origin.
    static VexraEngine::GameObject* AddChild(VexraEngine::GameObject* parent);
    // A copy of prefab under parent; null without a prefab (or when the copy is not a game object).
    static VexraEngine::GameObject* AddChild(VexraEngine::GameObject* parent, VexraEngine::GameObject* prefab);
    // Every child of the transform (none: nothing), detached now, destroyed at the frame's end.
    static void DestroyChildren(VexraEngine::Transform* parent);
    NGUITools() = delete;
};
}  // namespace NGUI
