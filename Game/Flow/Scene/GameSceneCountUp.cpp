// The scene manager's count-up of a number on a label (GameSceneManager.h).
#include <cmath>
#include <limits>

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
// The pointer can outlive the engine object, so both tests are needed; CountUpSteps asks again
// after its waits.
bool IsLiveCountLabel(NGUI::UILabel* label) { return label != nullptr && !label->CvEqualsNull(); }

cv::Str TextOrEmpty(cv::Str text) { return text.IsNull() ? cv::Str(cv::EmptyString()) : text; }

// The number's text: its integer part (toward zero, saturated to 32 bits) without a format, else the
// value through the format ("F1", "N0", ... as String.Format's "{0:F1}" writes it).
cv::Str CountNumberText(bool useIntegerText, cv::Str numberFormat, float value)
{
    if (useIntegerText)
    {
        // Only NaN differs from itself. It is shown as 0, because converting it to an integer is
        // undefined.
        if (!(value == value))
            return cv::DecimalText(0);
        // The clamp works in double because a float cannot hold 2147483647 exactly; a value of 3e9
        // is shown as 2147483647.
        const double clamped = std::fmax(std::fmin(static_cast<double>(value), 2147483647.0), -2147483648.0);
        return cv::DecimalText(static_cast<int32_t>(clamped));
    }
    const cv::Str item = cv::Concat({cv::Str(CV_LIT(u"{0:")), numberFormat, cv::Str(CV_LIT(u"}"))});
    return cv::StringFormat(item, cv::BoxValue(value));
}

// Cuts the value exactly as the integer text does, so onStep follows the integer part even when a
// format shows decimals.
int32_t TruncatedCount(float value)
{
    if (!(value == value))
        return 0;
    return static_cast<int32_t>(std::fmax(std::fmin(static_cast<double>(value), 2147483647.0), -2147483648.0));
}

cv::Coroutine CountUpSteps(NGUI::UILabel* label, cv::Str suffix, cv::Delegate<void()>* onDone, cv::Str numberFormat,
                           cv::Str prefix, cv::Delegate<void()>* onStep, float delay, float duration, float from, float to)
{
    const bool useIntegerText = cv::Str::IsNullOrEmpty(numberFormat);
    prefix = TextOrEmpty(prefix);
    suffix = TextOrEmpty(suffix);
    float value = from;
    // A null label raises here, as the first use of it.
    cv::Ref<NGUI::UILabel>(label)->set_text(CountNumberText(useIntegerText, numberFormat, value));
    // The speed is fixed once from the whole distance: 0 to 500 over 2 seconds runs at 250 a
    // second, while 0 to 0.5 takes half a second whatever the duration.
    const float distance = std::fabs(to - value);
    // Less than one unit runs at one a second; a duration of 0 (or less) jumps on the first step.
    const float speed = distance < 1.0f ? 1.0f
                                        : (duration > 0.0f ? distance / duration : std::numeric_limits<float>::infinity());
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    // A label destroyed during the delay ends the count quietly, and onDone is not called.
    if (!IsLiveCountLabel(label))
        co_return;
    // The label stays enlarged while it counts and gets its normal size back before the final
    // text.
    label->get_transform()->set_localScale(Vector3f(1.2f, 1.2f, 1.2f));
    int32_t lastShownInteger = TruncatedCount(value);
    // With from equal to to the loop is skipped, but the final text and onDone below still happen.
    if (value != to)
    {
        co_yield nullptr;
        for (;;)
        {
            if (!IsLiveCountLabel(label))
                co_return;
            // MoveTowards does not overshoot and lands exactly on the target, which is why the
            // equality test below can end the loop.
            value = VexraEngine::Mathf::MoveTowards(value, to, speed * VexraEngine::Time::get_deltaTime());
            label->set_text(cv::Concat({prefix, CountNumberText(useIntegerText, numberFormat, value), suffix}));
            // Called at most once a frame: a step from 10 to 14 invokes onStep once, not four
            // times.
            if (TruncatedCount(value) != lastShownInteger)
            {
                lastShownInteger = TruncatedCount(value);
                if (onStep != nullptr)
                    onStep->Invoke();
            }
            if (value == to)
                break;
            co_yield nullptr;
        }
    }
    label->get_transform()->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
    // Written again for the case without a loop, where this is the first text to carry the prefix
    // and suffix.
    label->set_text(cv::Concat({prefix, CountNumberText(useIntegerText, numberFormat, to), suffix}));
    if (onDone != nullptr)
        onDone->Invoke();
}
}  // namespace

VexraEngine::Coroutine* GameSceneManager::StartSequenceCoroutine(NGUI::UILabel* label, cv::Str suffix,
                                                                 cv::Delegate<void()>* onDone, cv::Str numberFormat,
                                                                 cv::Str prefix, cv::Delegate<void()>* onStep,
                                                                 float delay, float duration, float from, float to)
{
    return StartCoroutine(CountUpRoutine(label, suffix, onDone, numberFormat, prefix, onStep, delay, duration, from, to));
}

// Makes the routine without starting it; StartSequenceCoroutine runs the same routine on this
// manager.
PlayRoutine* GameSceneManager::CountUpRoutine(NGUI::UILabel* label, cv::Str suffix, cv::Delegate<void()>* onDone,
                                              cv::Str numberFormat, cv::Str prefix, cv::Delegate<void()>* onStep,
                                              float delay, float duration, float from, float to)
{
    return PlayRoutine::Make(CountUpSteps(label, suffix, onDone, numberFormat, prefix, onStep, delay, duration, from, to));
}
}  // namespace Game
