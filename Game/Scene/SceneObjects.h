#pragma once
// The scene layer's two small helpers: the engine's null test of an object (a destroyed engine
// object counts as null), and the find-or-make of a scene-wide component kept in a singleton slot.
//
//     if (Game::IsLiveObject(marker)) ...
//     auto* manager = Game::FindOrMakeComponent<Game::EffectManager>(slot, "EffectManager");
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
inline bool IsLiveObject(const System::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

// The component in the slot while it lives; else the first live T of the loaded scenes
// (FindObjectOfType), else a T on a new game object of the given name; stored in the slot.
template <class T>
T* FindOrMakeComponent(System::Object** slot, const char* objectName)
{
    auto* found = static_cast<T*>(*slot);
    if (IsLiveObject(found))
        return found;
    System::Type* type = cv::TypeObjectForClass(T::StaticClass());
    cv::Array<VexraEngine::Object*>* all = VexraEngine::Object::FindObjectsOfType(type);
    found = all != nullptr && all->Length() > 0 ? cv::As<T>((*all)[0]) : nullptr;
    if (!IsLiveObject(found))
    {
        auto* object = cv::New<VexraEngine::GameObject>();
        VexraEngine::GameObject::Internal_CreateGameObject(object, cv::Str(objectName));
        found = object->AddComponent<T>();
    }
    *slot = found;
    return found;
}
}  // namespace Game
