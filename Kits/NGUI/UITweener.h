#pragma once
// The kit's tweens: a behaviour that moves one value of its object from `from` to `to` over
// `duration` seconds after `delay`, on the game's scaled clock or, with `ignoreTimeScale` (the
// default), on the real clock, so that it goes on at time scale 0. The factor runs 0..1 forward or
// 1..0 backward (`Play`, `PlayForward`, `PlayReverse`) and is shaped by `method`. A one-way tween
// (`style` kOnce) stops at its end: it samples the end value, switches itself off and runs its
// finished list (`onFinished`, with `current` set); a one-shot entry there runs once. Loops wrap
// the factor, ping-pongs turn it at both ends; neither finishes. The three kinds:
// - `TweenPosition`: the transform's local position.
// - `TweenScale`: the transform's local scale.
// - `TweenAlpha`: the alpha of the kit rectangle (widget or panel) on the object.
// Main thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIRect.h"

namespace NGUI
{
class UITweener : public VexraEngine::MonoBehaviour
{
public:
    enum Style : int32_t
    {
        kOnce,
        kLoop,
        kPingPong,
    };
    enum Method : int32_t
    {
        kLinear,
        kEaseIn,
        kEaseOut,
        kEaseInOut,
    };

    // The tween whose finished list runs (null outside one).
    static UITweener* current;

    int32_t method = kLinear;
    int32_t style = kOnce;
    bool ignoreTimeScale = true;
    float delay = 0.0f;
    float duration = 1.0f;
    cv::List<EventDelegate*>* onFinished = nullptr;
    // Factor change per second: +1/duration forward, negative backward.
    float mAmountPerDelta = 1.0f;
    float mFactor = 0.0f;
    // The clock time at which the factor starts to move (set on the first update after a play).
    bool mStarted = false;
    float mStartTime = 0.0f;

    UITweener();

    float get_tweenFactor() const { return mFactor; }
    // 1 when playing forward, -1 backward.
    int32_t get_direction() const { return mAmountPerDelta < 0.0f ? -1 : 1; }
    float get_amountPerDelta() const;

    // Starts playing forward (true) or backward from where the factor stands, after `delay`.
    void Play(bool forward);
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    // The factor goes back to the start of the current direction; the delay counts again.
    void ResetToBeginning();
    // Samples the value at `factor` (0..1) through the method's curve.
    void Sample(float factor);
    // The frame: the factor moves by the clock's frame time; a one-way tween at its end finishes.
    void Update();

    // The method's curve: 0 at 0, 1 at 1.
    static float Shape(int32_t method, float factor);

protected:
    // Sets the tweened value for a shaped factor.
    virtual void OnUpdate(float /*factor*/) {}

public:
    CV_CLASS(UITweener, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(method, style, ignoreTimeScale, delay, duration),
             CV_NONSERIALIZED(onFinished, mAmountPerDelta, mFactor, mStarted, mStartTime),
             CV_METHODS(get_tweenFactor, Play, PlayForward, PlayReverse, ResetToBeginning, Sample, Update));
};

class TweenPosition final : public UITweener
{
public:
    Vector3f from = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f to = Vector3f(0.0f, 0.0f, 0.0f);

protected:
    void OnUpdate(float factor) override;

public:
    CV_CLASS(TweenPosition, UITweener, CV_SERIALIZED(from, to));
};

class TweenScale final : public UITweener
{
public:
    Vector3f from = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f to = Vector3f(1.0f, 1.0f, 1.0f);

protected:
    void OnUpdate(float factor) override;

public:
    CV_CLASS(TweenScale, UITweener, CV_SERIALIZED(from, to));
};

class TweenAlpha final : public UITweener
{
public:
    float from = 1.0f;
    float to = 1.0f;
    // The rectangle on the object (found on first use).
    UIRect* mRect = nullptr;

protected:
    void OnUpdate(float factor) override;

public:
    CV_CLASS(TweenAlpha, UITweener, CV_SERIALIZED(from, to), CV_NONSERIALIZED(mRect));
};
}  // namespace NGUI
