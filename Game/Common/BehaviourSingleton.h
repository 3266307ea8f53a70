#pragma once
// One behaviour component per type, found in the loaded scenes or made on first access:
//
//     class RequestRunner final : public Game::BehaviourSingleton<RequestRunner>
//     {
//     public:
//         CV_CLASS(RequestRunner, Game::BehaviourSingleton<RequestRunner>);
//     };
//     RequestRunner::get_Instance()->StartCoroutine(...);
//
// The first access looks for a live T in the loaded scenes (FindObjectOfType); when there is
// none it makes a scene object named after T's type text ("Namespace.Name") and adds a T to it.
// The stored instance is tested by reference only: once the engine destroys the component the
// accessor keeps handing out the destroyed reference and does not search again. The new scene
// object is not kept across scene loads (a derived class that needs that does it). Main thread
// only: nothing is locked. ResetSingletonsForTests forgets the instance too.
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
template <class T>
class BehaviourSingleton : public VexraEngine::MonoBehaviour
{
public:
    static T* get_Instance()
    {
        System::Object** slot = Slot();
        if (cv::Ref<System::Object>(*slot).IsNullReference())
        {
            System::Type* type = cv::TypeObjectForClass(T::StaticClass());
            *slot = cv::Cast<T>(FindObjectOfType(type));
            if (cv::Ref<System::Object>(*slot).IsNullReference())
            {
                auto* gameObject = cv::New<VexraEngine::GameObject>();
                char name[256];
                cv::GetFullName(T::StaticClass(), name, sizeof name);
                VexraEngine::GameObject::Internal_CreateGameObject(gameObject, cv::Str(name));
                *slot = cv::Cast<T>(gameObject->Internal_AddComponentWithType(type));
            }
        }
        return static_cast<T*>(*slot);
    }
    // Overridable, never called by the base.
    virtual void OnInitialize() {}

private:
    // VexraEngine.Object::FindObjectOfType(Type): the first live object of the type, or null.
    static VexraEngine::Object* FindObjectOfType(System::Type* type)
    {
        cv::Array<VexraEngine::Object*>* found = VexraEngine::Object::FindObjectsOfType(type);
        return found != nullptr && found->Length() > 0 ? (*found)[0] : nullptr;
    }
    static System::Object** Slot()
    {
        static System::Object** const slot = detail::NewSingletonSlot();
        return slot;
    }

public:
    CV_CLASS_NAMED(BehaviourSingleton, "BehaviourSingleton`1", VexraEngine::MonoBehaviour);
};
}  // namespace Game
