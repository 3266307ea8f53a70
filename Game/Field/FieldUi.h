#pragma once
// The interface pieces of the field (hub) scene that its talk points use beside the UI kit's button
// and sprite of a tappable marker: the follow component that keeps the marker over its character
// (a least form until the hub screens exist: it keeps its target), and the list of the field's
// characters that the field's HUD keeps. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/EngineObjectClasses.h"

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

// The list of the field's characters a talk point registers with: each name with the callback its
// entry's button runs. The field's HUD (Game/UI/Field's FieldMessageDisplay) implements it; the
// talk points find it on the object tagged "FieldMessage" (FindFieldCharacters: the first
// behaviour of the object that implements it).
class IFieldCharacters : public System::Interface
{
public:
    // Registers (or re-registers) a character: its entry's callback becomes the callback.
    virtual void SetActiveState14(cv::Str characterName, UiCallback* tapCallback) = 0;
    CV_INTERFACE(IFieldCharacters);

protected:
    ~IFieldCharacters() = default;
};

// The first behaviour of the object that implements IFieldCharacters, or null (no object, none).
IFieldCharacters* FindFieldCharacters(VexraEngine::GameObject* object);
}  // namespace Game
