#pragma once
// The interface pieces of the field (hub) scene that its talk points use beside the UI kit's button
// and sprite of a tappable marker: the follow component that keeps the marker over its character,
// and the field message display that lists the characters on the field. Until the hub screens
// exist these are their least forms: a follow component keeps its target, and the message display
// records each registered character with its tap callback. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
using UiCallback = cv::Delegate<void()>;

// Keeps an interface object over a scene object on screen (the projection comes with the UI kit).
class UIFollowTarget final : public VexraEngine::MonoBehaviour
{
public:
    cv::Ref<VexraEngine::Transform> target;
    CV_CLASS(UIFollowTarget, VexraEngine::MonoBehaviour, CV_SERIALIZED(target));
};

// The field's list of characters: each registered name with the callback its entry's button runs.
class FieldMessageDisplay final : public VexraEngine::MonoBehaviour
{
public:
    cv::List<cv::Str>* names = nullptr;
    cv::List<UiCallback*>* callbacks = nullptr;
    // Registers (or re-registers) a character: its entry's callback list becomes the callback.
    void SetActiveState14(cv::Str characterName, UiCallback* tapCallback);
    // A tap on the character's entry; false when no entry has that name.
    bool Tap(cv::Str characterName);
    CV_CLASS(FieldMessageDisplay, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(names, callbacks));
};
}  // namespace Game
