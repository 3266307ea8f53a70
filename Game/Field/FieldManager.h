#pragma once
// The field (hub) scene's manager as its characters reach it: the ready flag the character
// registrar waits for, the registration of a character (sets up its talk point with the talk
// action, the prefix of its line keys and the marker prefab), showing or hiding every character's
// talk, and the reset of its pending state before a walk. The character models, the hub screens
// and the field's own flow come with the field scene; until then a registered character is the
// scene object itself, the talk action opens the popup manager's field talk popup, and the prefix
// is "field_" + the character's name. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Game/Field/FieldTalkPoints.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{


// The component type whose presence makes a character reserve the walk grid around it.
class FieldObstacle final : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(FieldObstacle, VexraEngine::MonoBehaviour);
};

class FieldManager final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char kLinePrefix[] = "field_";

    bool ready = false;
    cv::Ref<VexraEngine::GameObject> markerPrefab;
    // The characters' talk points in registration order, and their names.
    cv::List<NpcTalkPoint*>* talkPoints = nullptr;
    cv::List<cv::Str>* registeredNames = nullptr;
    int32_t pendingResets = 0;

    // The field manager of the loaded field scene (the last one awake and not destroyed), or null.
    static FieldManager* Find();
    void Awake();
    void OnDestroy();

    // Registers the character under the name; its talk point (when it has one) is set up.
    void RegisterCharacter(cv::Str characterName, VexraEngine::Transform* character);
    void SetTalkVisibleAll(bool show);
    void ResetPending() { ++pendingResets; }

    CV_CLASS(FieldManager, VexraEngine::MonoBehaviour, CV_SERIALIZED(ready, markerPrefab),
             CV_NONSERIALIZED(talkPoints, registeredNames, pendingResets));
};

// The component of type T on the component's game object; null for a null or destroyed object.
template <class T>
T* ComponentOf(VexraEngine::Component* component)
{
    cv::Ref<VexraEngine::Component> alive(component);
    if (alive == nullptr)
        return nullptr;
    return cv::As<T>(alive->get_gameObject()->GetComponent(cv::TypeObjectForClass(T::StaticClass())));
}
template <class T>
T* ComponentOf(VexraEngine::GameObject* gameObject)
{
    cv::Ref<VexraEngine::GameObject> alive(gameObject);
    if (alive == nullptr)
        return nullptr;
    return cv::As<T>(alive->GetComponent(cv::TypeObjectForClass(T::StaticClass())));
}
}  // namespace Game
