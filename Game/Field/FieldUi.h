#pragma once
// The interface pieces of the field (hub) scene that its talk points use: the UI kit's button,
// sprite and follow components of a tappable marker, and the field message display that lists the
// characters on the field. Until the UI kit and the hub screens exist these are their least forms:
// a button keeps its click list and runs it when pressed (Press is the scene's input seam: a tap
// on the button's screen area ends there), a sprite keeps its name, a follow component its target,
// and the message display records each registered character with its tap callback. Main thread only.
//
//     button->AddOnClick(cv::Bind<&NpcTalkPoint::Approach>(talkPoint));
//     button->Press();   // a tap
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
using UiCallback = cv::Delegate<void()>;

class UIButton final : public VexraEngine::MonoBehaviour
{
public:
    cv::List<UiCallback*>* onClick = nullptr;
    // The kit's callback add: an entry equal to one in the list (same target and method) is not
    // added again; the list is made on first use.
    void AddOnClick(UiCallback* callback);
    // Runs the click list in order; a null entry is skipped.
    void Press();
    CV_CLASS(UIButton, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(onClick), CV_METHODS(Press));
};

class UISpriteView final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str spriteName = cv::EmptyString();
    void set_spriteName(cv::Str name) { spriteName = name; }
    cv::Str get_spriteName() const { return spriteName; }
    CV_CLASS(UISpriteView, VexraEngine::MonoBehaviour, CV_SERIALIZED(spriteName));
};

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
