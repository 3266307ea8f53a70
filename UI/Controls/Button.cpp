// The button: its click, its submit and the Pressed feedback after a submit.
#include "UI/Controls/Button.h"

namespace VexraEngine::UI
{
bool ReleaseAfterFade::MoveNext()
{
    const int32_t was = state;
    // Finished is stored before the step's work, so an exception thrown during the step leaves the
    // routine ended. Only the waiting branch sets it back to 1.
    state = -1;
    if (was == 0)
    {
        fadeTime = owner->get_colors().fadeDuration;
        elapsed = 0.0f;
    }
    else if (was != 1)
        return false;
    // With a fade time of 0.1 and frames of 0.04, three calls wait while elapsed reaches 0.12, and
    // the fourth falls through. A fade time of 0 falls through on the first call.
    if (elapsed < fadeTime)
    {
        elapsed += Time::get_unscaledDeltaTime();
        current = nullptr;
        state = 1;
        return true;
    }
    owner->ApplyStateTransition(owner->get_currentState(), false);
    return false;
}

void ReleaseAfterFade::Reset()
{
    cv::ThrowByName("System", "NotSupportedException", "the feedback after a submit cannot be restarted");
}

void Button::Construct()
{
    clickEvent = cv::New<ClickEvent>();
    Selectable::Construct();
}

void Button::Press()
{
    if (!IsActive() || !CanInteract())
        return;
    // set_clickEvent accepts null, and the gap shows up only here, once the button is active and
    // can interact.
    if (clickEvent == nullptr)
        cv::ThrowNullReference();
    clickEvent->Invoke();
}

void Button::OnPointerClick(EventSystems::PointerData* data)
{
    RequireData(data);
    if (data->buttonKind != EventSystems::PointerButton::Left)
        return;
    Press();
}

void Button::OnSubmit(EventSystems::SystemEventData*)
{
    Press();
    if (!IsActive() || !CanInteract())
        return;
    ApplyStateTransition(SelectableState::Pressed, false);
    StartCoroutine(MakeReleaseAfterFade());
}

ReleaseAfterFade* Button::MakeReleaseAfterFade()
{
    ReleaseAfterFade* routine = cv::New<ReleaseAfterFade>();
    routine->owner = this;
    return routine;
}
}  // namespace VexraEngine::UI
