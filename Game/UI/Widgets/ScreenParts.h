#pragma once
// The lookups of a screen's parts by position under its root, for the screens that take their
// labels, sprites and groups by child index: each answers null where a child or a component is
// missing or destroyed, so a screen skips a part its prefab lacks.
//
//     NGUI::UILabel* title = Game::ScreenParts::PartAt<NGUI::UILabel>(root, {0, 1});  // child 0's child 1
//
// The arguments of an opener's call (`PopupScreenComponent::ReceiveCall`) are read by position:
// false where one is missing or of another type.
//
// Main thread only.
#include <cstdint>
#include <initializer_list>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"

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
// The object carrying the tag; null when none does or the tag is not defined (nobody to tell).
inline VexraEngine::GameObject* FindTagged(cv::Str tag)
{
    try
    {
        VexraEngine::GameObject* found = VexraEngine::GameObject::FindWithTag(tag);
        return IsLive(found) ? found : nullptr;
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
}

inline System::Object* ArgAt(cv::Array<System::Object*>* args, int32_t index)
{
    return args != nullptr && index >= 0 && index < args->Length() ? (*args)[index] : nullptr;
}

// A boxed int32, or a boxed int64 that fits.
inline bool ArgNumber(cv::Array<System::Object*>* args, int32_t index, int32_t& value)
{
    System::Object* box = ArgAt(args, index);
    if (box == nullptr)
        return false;
    if (box->GetClass() == cv::TypeOf<int32_t>())
    {
        value = *static_cast<int32_t*>(cv::Unbox(box));
        return true;
    }
    if (box->GetClass() == cv::TypeOf<int64_t>())
    {
        const int64_t wide = *static_cast<int64_t*>(cv::Unbox(box));
        if (wide < INT32_MIN || wide > INT32_MAX)
            return false;
        value = static_cast<int32_t>(wide);
        return true;
    }
    return false;
}

inline bool ArgFlag(cv::Array<System::Object*>* args, int32_t index, bool& value)
{
    System::Object* box = ArgAt(args, index);
    if (box == nullptr || box->GetClass() != cv::TypeOf<bool>())
        return false;
    value = *static_cast<bool*>(cv::Unbox(box));
    return true;
}

inline bool ArgText(cv::Array<System::Object*>* args, int32_t index, cv::Str& value)
{
    auto* text = cv::As<System::String>(ArgAt(args, index));
    if (text == nullptr)
        return false;
    value = cv::Str(text);
    return true;
}
}  // namespace Game::ScreenParts
