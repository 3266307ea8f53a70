#pragma once
// The small element steps the field HUD's sources share: an element is live by the engine-object
// rule; showing or hiding, a child by index and a component on it are nothing (null) for a dead or
// missing element; a free item of a container is its first inactive child, else a new one made
// from the prefab (null without either).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game::FieldDisplay
{
inline bool HudLive(System::Object* object) { return cv::Ref<System::Object>(object) != nullptr; }

inline void HudShow(VexraEngine::Transform* element, bool active)
{
    if (HudLive(element))
        element->get_gameObject()->SetActive(active);
}

inline void HudShowComponent(VexraEngine::Component* component, bool active)
{
    if (HudLive(component))
        component->get_gameObject()->SetActive(active);
}

inline VexraEngine::Transform* HudChild(VexraEngine::Transform* element, int32_t index)
{
    if (!HudLive(element) || index < 0 || index >= element->get_childCount())
        return nullptr;
    return element->GetChild(index);
}

template <class T>
T* HudComponent(VexraEngine::Transform* holder)
{
    return HudLive(holder) ? holder->GetComponent<T>() : nullptr;
}

template <class T>
T* HudChildComponent(VexraEngine::Transform* element, int32_t index)
{
    return HudComponent<T>(HudChild(element, index));
}

inline VexraEngine::Transform* HudTakeItem(VexraEngine::Transform* root, VexraEngine::GameObject* prefab)
{
    if (!HudLive(root))
        return nullptr;
    if (VexraEngine::Transform* free = GameSceneManager::FindFirstInactiveChild(root))
        return free;
    if (!HudLive(prefab))
        return nullptr;
    return NGUI::NGUITools::AddChild(root->get_gameObject(), prefab)->get_transform();
}
inline void HudSetText(NGUI::UILabel* label, cv::Str text)
{
    if (HudLive(label))
        label->set_text(text);
}

inline cv::Str HudDecimal(int64_t value) { return cv::Format(CV_LIT(u"{0}"), value); }
}  // namespace Game::FieldDisplay
