#pragma once
// The lookups of a screen's parts by position under its root, for the screens that take their
// labels, sprites and groups by child index: each answers null where a child or a component is
// missing or destroyed, so a screen skips a part its prefab lacks.
//
//     NGUI::UILabel* title = Game::ScreenParts::PartAt<NGUI::UILabel>(root, {0, 1});  // child 0's child 1
//
// Main thread only.
#include <cstdint>
#include <initializer_list>

#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game::ScreenParts
{
inline bool IsLive(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

inline VexraEngine::Transform* ChildAt(VexraEngine::Transform* parent, int32_t index)
{
    return IsLive(parent) && index >= 0 && index < parent->get_childCount() ? parent->GetChild(index) : nullptr;
}

// The transform at the path of child indices below the root.
inline VexraEngine::Transform* ChildAt(VexraEngine::Transform* root, std::initializer_list<int32_t> path)
{
    VexraEngine::Transform* at = root;
    for (const int32_t index : path)
        at = ChildAt(at, index);
    return at;
}

template <class T>
T* PartOf(VexraEngine::Transform* at)
{
    if (!IsLive(at))
        return nullptr;
    T* part = at->GetComponent<T>();
    return IsLive(part) ? part : nullptr;
}

template <class T>
T* PartAt(VexraEngine::Transform* root, std::initializer_list<int32_t> path)
{
    return PartOf<T>(ChildAt(root, path));
}

inline void SetShown(VexraEngine::Transform* at, bool shown)
{
    if (IsLive(at))
        at->get_gameObject()->SetActive(shown);
}
}  // namespace Game::ScreenParts
