/*
 * Passes events fired by animation clips on to the play controller, a callback or the overlay
 * popup, and sets the speed of a named clip. The unit and overlay receivers look their targets up
 * once in Start and reuse them for later events, while the message relay searches by tag on each
 * call. A missing target makes an event do nothing.
 */
#include "Game/UI/Field/AnimationEventReceivers.h"

#include "Game/Flow/Play/PlayController.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/TaggedObject.h"
#include "Game/UI/Field/AnimationEventNames.h"

namespace Game
{
void ControllerMessageRelay::Invoke(int32_t value)
{
    if (Callback != nullptr)
        Callback->Invoke(value);
}

void ControllerMessageRelay::NotifyController()
{
    // No receiver is required, so a controller object without a handler for the message raises no
    // error.
    if (VexraEngine::GameObject* controller = FindTaggedObject(FieldNames::kPlayControllerTag))
        controller->SendMessage(CV_LIT(AnimationEventNames::kControllerMessageName), nullptr,
                                static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
}

// The lookup is not repeated, so a controller that appears after Start is not picked up by this
// unit.
void UnitAnimationEvents::Start()
{
    VexraEngine::GameObject* tagged = FindTaggedObject(FieldNames::kPlayControllerTag);
    Controller = tagged != nullptr ? tagged->GetComponent<PlayController>() : nullptr;
    UnitAnimator = GetComponent<VexraEngine::Animator>();
    CachedTransform = get_transform();
}

// Same path as OnReactionValue with a value of 0, for clips whose event carries no number.
void UnitAnimationEvents::OnReaction()
{
    if (Controller)
        Controller->TriggerUnitReaction(UnitKey, 0);
}

void UnitAnimationEvents::OnReactionValue(int32_t value)
{
    if (Controller)
        Controller->TriggerUnitReaction(UnitKey, value);
}

void UnitAnimationEvents::OnEffect(float angle)
{
    if (Controller)
        Controller->ShowEventEffect(angle, get_transform());
}

void UnitAnimationEvents::OnRelease()
{
    if (Controller)
        Controller->DropHeldObject();
}

void UnitAnimationEvents::OnAnimatorEvent()
{
    if (Controller)
        Controller->ForwardAnimatorEvent(UnitAnimator, UnitKey);
}

void UnitAnimationEvents::OnStep()
{
    if (Controller)
        Controller->PlayStepEffect(UnitKey, CachedTransform);
}

// The cast gives null when the popup is absent or of another type, and OnOverlayEvent then does
// nothing. An overlay opened after Start is not found.
void OverlayAnimationEvents::Start() { Overlay = cv::As<FieldOverlayScreen>(PopupManager::GetPopupLink(kOverlayPopup)); }

void OverlayAnimationEvents::OnOverlayEvent()
{
    if (Overlay != nullptr)
        Overlay->SetActiveState();
}

void ClipSpeedSetter::Start()
{
    auto* animation = GetComponent<VexraEngine::Animation>();
    if (!VexraEngine::Object::op_Implicit(animation))
        return;
    // The speed is set on this clip's state alone, so other clips of the same Animation keep
    // theirs; an unknown clip name changes nothing.
    if (VexraEngine::AnimationState* state = animation->get_Item(ClipName))
        state->set_speed(Speed);
}

void RegisterAnimationEventClasses(cv::Image* image)
{
    cv::RegisterClass<FieldOverlayScreen>(image);
    cv::RegisterClass<ControllerMessageRelay>(image);
    cv::RegisterClass<UnitAnimationEvents>(image);
    cv::RegisterClass<OverlayAnimationEvents>(image);
    cv::RegisterClass<ClipSpeedSetter>(image);
}
}  // namespace Game
