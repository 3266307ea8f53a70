#pragma once
// The small element steps the hub's HUD files share (HubHudPanels.cpp, HubMapPanel.cpp,
// HubMenus.cpp): an element is live by the engine-object rule; a child by index, or by name among
// the direct children, is null on a dead or missing element; a routine runs on the scene manager,
// its handle kept and stopped before a restart.
#include "Game/Common/GameNamespace.h"
#include <cstdint>
#include <utility>

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game::HubHud
{
inline bool IsLive(VexraEngine::Transform* element) { return !cv::Ref<VexraEngine::Transform>(element).IsNull(); }

inline VexraEngine::Transform* Live(const cv::Ref<VexraEngine::Transform>& element)
{
    return element.IsNull() ? nullptr : element.Get();
}

inline void SetActive(VexraEngine::Transform* element, bool active)
{
    if (IsLive(element))
        element->get_gameObject()->SetActive(active);
}

inline VexraEngine::Transform* Child(VexraEngine::Transform* element, int32_t index)
{
    if (!IsLive(element) || index < 0 || index >= element->get_childCount())
        return nullptr;
    return element->GetChild(index);
}

inline VexraEngine::Transform* Named(VexraEngine::Transform* element, cv::Str name)
{
    return IsLive(element) ? element->Find(name) : nullptr;
}

template <class T>
T* ComponentOf(VexraEngine::Transform* holder)
{
    return IsLive(holder) ? holder->GetComponent<T>() : nullptr;
}

// The holder's own kit button, or the first below it (the bundle writer keeps a kit button off a
// prefab's root), given the callback once.
inline void Wire(VexraEngine::Transform* holder, NGUI::EventDelegate::Callback* callback)
{
    if (!IsLive(holder))
        return;
    if (auto* button = holder->GetComponentInChildren<NGUI::UIButton>())
        NGUI::EventDelegate::Add(button->onClick, callback);
}

inline void StopRoutine(VexraEngine::Coroutine*& routine)
{
    if (routine == nullptr)
        return;
    if (GameSceneManager* flow = GameSceneManager::GetExisting())
        flow->StopCoroutine(routine);
    routine = nullptr;
}

inline VexraEngine::Coroutine* StartRoutine(cv::Coroutine steps)
{
    return GameSceneManager::GetInstance()->StartCoroutine(PlayRoutine::Make(std::move(steps)));
}
}  // namespace Game::HubHud
