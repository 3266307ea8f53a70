// The scene manager's count-up of a number on a label.
#include <cmath>

#include "Game/Flow/GameSceneManager.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
bool IsLiveCountLabel(NGUI::UILabel* label) { return label != nullptr && !label->CvEqualsNull(); }

// The value is cut toward zero, so 3.9 shows as 3. An empty format gives plain decimal digits, and
// a null prefix or suffix counts as empty.
cv::Str CountUpText(cv::Str prefix, cv::Str format, float value, cv::Str suffix)
{
    const int32_t whole = static_cast<int32_t>(value);
    const cv::Str number = cv::Str::IsNullOrEmpty(format) ? cv::DecimalText(whole) : cv::Format(format, whole);
    return cv::Concat({prefix.IsNull() ? cv::Str(cv::EmptyString()) : prefix, number,
                       suffix.IsNull() ? cv::Str(cv::EmptyString()) : suffix});
}
}  // namespace

VexraEngine::Coroutine* GameSceneManager::StartSequenceCoroutine(NGUI::UILabel* label, cv::Str suffix,
                                                                 cv::Delegate<void()>* onDone, cv::Str format,
                                                                 cv::Str prefix, cv::Delegate<void()>* onStep,
                                                                 float delay, float duration, float from, float to)
{
    return StartCoroutine(CountUpRoutine(label, suffix, onDone, format, prefix, onStep, delay, duration, from, to));
}

namespace
{
// Counts from one number to another on the label, enlarged to 1.2 until the end. A label destroyed
// on the way ends the run without onDone.
cv::Coroutine CountUpSteps(NGUI::UILabel* label, cv::Str suffix, cv::Delegate<void()>* onDone, cv::Str format,
                           cv::Str prefix, cv::Delegate<void()>* onStep, float delay, float duration, float from, float to)
{
    if (!IsLiveCountLabel(label))
        co_return;
    label->set_text(CountUpText(prefix, format, from, suffix));
    label->get_transform()->set_localScale(Vector3f(1.2f, 1.2f, 1.2f));
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    const float span = std::fabs(to - from);
    // The rate is in units per second: 0 to 100 over 2 seconds gives 50. A span below 1 ignores
    // the duration and runs at 1 per second, and a duration of zero or less gives an infinite
    // rate, which finishes in one step.
    const float rate = span < 1.0f ? 1.0f : (duration > 0.0f ? span / duration : INFINITY);
    float value = from;
    int32_t shown = static_cast<int32_t>(from);
    // When from equals to, the loop is skipped and onDone follows without any onStep.
    while (value != to)
    {
        // Checked again on each pass, because the label can be destroyed during the delay or
        // between frames.
        if (!IsLiveCountLabel(label))
            co_return;
        const float step = rate * VexraEngine::Time::get_deltaTime();
        // Once the rest is no longer than the step, the value becomes exactly the target. The
        // loop's float comparison relies on this to end.
        value = std::fabs(to - value) <= step ? to : value + (to > value ? step : -step);
        label->set_text(CountUpText(prefix, format, value, suffix));
        // onStep fires at most once a frame, however many whole numbers were passed: a jump from 5
        // to 10 gives one call.
        if (static_cast<int32_t>(value) != shown)
        {
            shown = static_cast<int32_t>(value);
            if (onStep != nullptr)
                onStep->Invoke();
        }
        // No wait after the last step, so the label returns to normal size and onDone runs in the
        // same frame.
        if (value != to)
            co_yield nullptr;
    }
    if (!IsLiveCountLabel(label))
        co_return;
    label->get_transform()->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
    label->set_text(CountUpText(prefix, format, to, suffix));
    if (onDone != nullptr)
        onDone->Invoke();
}
}  // namespace

PlayRoutine* GameSceneManager::CountUpRoutine(NGUI::UILabel* label, cv::Str suffix, cv::Delegate<void()>* onDone,
                                              cv::Str format, cv::Str prefix, cv::Delegate<void()>* onStep, float delay,
                                              float duration, float from, float to)
{
    return PlayRoutine::Make(CountUpSteps(label, suffix, onDone, format, prefix, onStep, delay, duration, from, to));
}
}  // namespace Game
