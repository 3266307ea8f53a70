/*
 * Moves a factor between 0 and 1 by frame time, bends it with a curve and hands it to a subclass,
 * which blends its own value between two ends. Update is the driver: it waits out the delay,
 * advances the factor, then wraps, turns or finishes it by style. The sign of mAmountPerDelta
 * carries the direction throughout.
 */
#include "Kits/NGUI/UITweener.h"
#include "ScriptingAPI/ApplicationClasses.h"

#include <cmath>

namespace NGUI
{
UITweener* UITweener::current = nullptr;

UITweener::UITweener() : onFinished(cv::New<cv::List<EventDelegate*>>()) {}

float UITweener::get_amountPerDelta() const
{
    // A tween of no length reaches its end within the first frame.
    const float amount = duration > 0.0f ? 1.0f / duration : 1000.0f;
    // Only the sign of the field counts here; the size comes from duration on each call, so a
    // changed duration takes effect on the next frame.
    return mAmountPerDelta < 0.0f ? -amount : amount;
}

void UITweener::Play(bool forward)
{
    mAmountPerDelta = std::fabs(get_amountPerDelta()) * (forward ? 1.0f : -1.0f);
    set_enabled(true);
}

void UITweener::ResetToBeginning()
{
    // Clearing this makes the next Update take a new start time, delay included.
    mStarted = false;
    mFactor = mAmountPerDelta < 0.0f ? 1.0f : 0.0f;
    Sample(mFactor);
}

float UITweener::Shape(int32_t method, float factor)
{
    constexpr float kHalfPi = 1.57079633f;
    switch (method)
    {
    case kEaseIn:
        return 1.0f - std::sin(kHalfPi * (1.0f - factor));
    case kEaseOut:
        return std::sin(kHalfPi * factor);
    case kEaseInOut:
        // The same as f - sin(2πf) / 2π: 0.25 gives about 0.09 and 0.5 gives 0.5.
        return factor - std::sin(2.0f * kHalfPi * 2.0f * factor) / (4.0f * kHalfPi);
    default:
        return factor;
    }
}

void UITweener::Sample(float factor)
{
    const float clamped = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    OnUpdate(Shape(method, clamped));
}

void UITweener::Update()
{
    const float now = ignoreTimeScale ? VexraEngine::Time::get_unscaledTime() : VexraEngine::Time::get_time();
    const float delta =
        ignoreTimeScale ? VexraEngine::Time::get_unscaledDeltaTime() : VexraEngine::Time::get_deltaTime();
    if (!mStarted)
    {
        mStarted = true;
        mStartTime = now + delay;
    }
    if (now < mStartTime)
        return;
    // Only the part of the frame after the start moves the factor.
    const float elapsed = now - mStartTime;
    // With a start at 2.00, a clock at 2.01 and a frame of 0.03, only 0.01 counts.
    mFactor += get_amountPerDelta() * (delta < elapsed ? delta : elapsed);

    if (style == kLoop)
    {
        // Forward 1.2 becomes 0.2; backward -0.3 becomes 0.7.
        if (mFactor > 1.0f || mFactor < 0.0f)
            mFactor -= std::floor(mFactor);
    }
    else if (style == kPingPong)
    {
        if (mFactor > 1.0f)
        {
            // An overshoot to 1.25 is reflected to 0.75, and the sign flip sends the next frame
            // backward.
            mFactor = 1.0f - (mFactor - std::floor(mFactor));
            mAmountPerDelta = -std::fabs(mAmountPerDelta);
        }
        else if (mFactor < 0.0f)
        {
            mFactor = -mFactor;
            mFactor -= std::floor(mFactor);
            mAmountPerDelta = std::fabs(mAmountPerDelta);
        }
    }

    const bool finished = style == kOnce && (mFactor > 1.0f || mFactor < 0.0f || duration <= 0.0f);
    if (!finished)
    {
        Sample(mFactor);
        return;
    }
    // The overshoot is dropped, so the last sample is exactly an end value.
    mFactor = mAmountPerDelta < 0.0f ? 0.0f : 1.0f;
    Sample(mFactor);
    // Off before the list runs, so that the list may play it again.
    set_enabled(false);
    // Saved so that a tween finishing inside another's finished list gives `current` back to the
    // outer one.
    UITweener* const outer = current;
    current = this;
    EventDelegate::Execute(onFinished);
    current = outer;
}

void TweenPosition::OnUpdate(float factor)
{
    get_transform()->set_localPosition(from + (to - from) * factor);
}

void TweenScale::OnUpdate(float factor)
{
    get_transform()->set_localScale(from + (to - from) * factor);
}

void TweenAlpha::OnUpdate(float factor)
{
    // Looked up again whenever the kept rectangle is gone; without one the tween changes nothing.
    if (!IsAlive(mRect))
        mRect = GetComponent<UIRect>();
    if (IsAlive(mRect))
        mRect->set_alpha(from + (to - from) * factor);
}
}  // namespace NGUI
