#pragma once
// Small time-based animations of UI values. A ColorTween moves a colour, a FloatTween a float,
// from one value to another over a duration, and reports each intermediate value to its change
// event. A TweenDriver<T> runs one tween at a time as a coroutine on its host behaviour, one step
// a frame, in scaled or unscaled time; the last value reported is always the end value.
//
//     ColorTween tween;
//     tween.set_fromColor(from); tween.set_toColor(to); tween.set_seconds(0.1f);
//     tween.AddChangeListener(cv::Bind<&CanvasRenderer::SetColor>(renderer));
//     driver->Play(tween);            // stops the tween running before
//
// A host inactive in the hierarchy gets the end value at once and no coroutine; a driver without
// a live host logs a warning and applies nothing. Main thread only.
#include <cstdint>

#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "UI/Core/TypedEvents.h"

namespace VexraEngine::UI
{

cv::Class* TweenDriverDefinition();
cv::Class* TweenRunDefinition();
void ReportTweenWithoutHost();
[[noreturn]] void ThrowTweenReset();

class ColorTweenEvent final : public Events::VexraEvent1<ColorRGBAf>
{
public:
    CV_CLASS(ColorTweenEvent, Events::VexraEvent1<ColorRGBAf>);
};

class FloatTweenEvent final : public Events::VexraEvent1<float>
{
public:
    CV_CLASS(FloatTweenEvent, Events::VexraEvent1<float>);
};

enum class ColorTweenChannels : int32_t
{
    All = 0,
    ColorOnly = 1,
    AlphaOnly = 2,
};
CV_ENUM(ColorTweenChannels)

struct ColorTween
{
    ColorTweenEvent* m_Target = nullptr;
    ColorRGBAf m_From{0.0f, 0.0f, 0.0f, 0.0f};
    ColorRGBAf m_To{0.0f, 0.0f, 0.0f, 0.0f};
    ColorTweenChannels m_Channels = ColorTweenChannels::All;
    float m_Seconds = 0.0f;
    bool m_UnscaledTime = false;

    ColorRGBAf get_fromColor() const { return m_From; }
    void set_fromColor(ColorRGBAf value) { m_From = value; }
    ColorRGBAf get_toColor() const { return m_To; }
    void set_toColor(ColorRGBAf value) { m_To = value; }
    ColorTweenChannels get_channels() const { return m_Channels; }
    void set_channels(ColorTweenChannels value) { m_Channels = value; }
    float get_seconds() const { return m_Seconds; }
    void set_seconds(float value) { m_Seconds = value; }
    bool get_unscaledTime() const { return m_UnscaledTime; }
    void set_unscaledTime(bool value) { m_UnscaledTime = value; }
    // The lerp at the fraction (clamped to 0..1), keeping the start's alpha (ColorOnly) or its
    // colour channels (AlphaOnly), to the target; nothing without a target.
    void Apply(float fraction);
    void AddChangeListener(ColorTweenEvent::Action* callback);
    bool HasTarget() const { return m_Target != nullptr; }
    bool UsesUnscaledTime() const { return m_UnscaledTime; }
    float GetSeconds() const { return m_Seconds; }
    CV_STRUCT(ColorTween, CV_SERIALIZED(m_Target, m_From, m_To, m_Channels, m_Seconds, m_UnscaledTime));
};

struct FloatTween
{
    FloatTweenEvent* m_Target = nullptr;
    float m_From = 0.0f;
    float m_To = 0.0f;
    float m_Seconds = 0.0f;
    bool m_UnscaledTime = false;

    float get_fromValue() const { return m_From; }
    void set_fromValue(float value) { m_From = value; }
    float get_toValue() const { return m_To; }
    void set_toValue(float value) { m_To = value; }
    float get_seconds() const { return m_Seconds; }
    void set_seconds(float value) { m_Seconds = value; }
    bool get_unscaledTime() const { return m_UnscaledTime; }
    void set_unscaledTime(bool value) { m_UnscaledTime = value; }
    void Apply(float fraction);
    void AddChangeListener(FloatTweenEvent::Action* callback);
    bool HasTarget() const { return m_Target != nullptr; }
    bool UsesUnscaledTime() const { return m_UnscaledTime; }
    float GetSeconds() const { return m_Seconds; }
    CV_STRUCT(FloatTween, CV_SERIALIZED(m_Target, m_From, m_To, m_Seconds, m_UnscaledTime));
};

// One run of a tween: each step advances by the frame's (scaled or unscaled) time and applies the
// fraction reached; the step that finds the duration reached applies 1.0 and ends.
template <class T>
class TweenRun final : public System::Object, public System::Collections::IEnumerator
{
public:
    T m_Value{};
    float m_Elapsed = 0.0f;
    float m_Fraction = 0.0f;
    bool m_Disposed = false;
    // -1 finished, 0 not started, 1 waiting for the next frame.
    int32_t m_State = 0;

    System::Object* CvObject() noexcept override { return this; }
    bool MoveNext() override
    {
        const int32_t state = m_State;
        m_State = -1;
        if (state == 0)
        {
            if (!m_Value.HasTarget())
                return false;
            m_Elapsed = 0.0f;
        }
        else if (state != 1)
            return false;
        if (!(m_Elapsed < m_Value.GetSeconds()))
        {
            m_Value.Apply(1.0f);
            return false;
        }
        m_Elapsed += m_Value.UsesUnscaledTime() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
        m_Fraction = Mathf::Clamp01(m_Elapsed / m_Value.GetSeconds());
        m_Value.Apply(m_Fraction);
        if (!m_Disposed)
            m_State = 1;
        return true;
    }
    System::Object* get_Current() override { return nullptr; }
    [[noreturn]] void Reset() override { ThrowTweenReset(); }
    void Dispose()
    {
        m_Disposed = true;
        m_State = -1;
    }
    // The coroutine runner finds the steps by name.
    static void CvDescribeMembers(cv::ClassBuilder& cvb)
    {
        cvb.Method<&TweenRun::MoveNext>("MoveNext");
        cvb.Method<&TweenRun::get_Current>("get_Current");
    }
    VEXRA_UI_GENERIC_CLASS(TweenRun, "TweenRun`1", "VexraEngine.UI", System::Object, TweenRunDefinition, T)
};

template <class T>
class TweenDriver final : public System::Object
{
public:
    MonoBehaviour* m_Host = nullptr;
    TweenRun<T>* m_Running = nullptr;

    static TweenDriver* Create(MonoBehaviour* host)
    {
        TweenDriver* driver = cv::New<TweenDriver>();
        driver->Bind(host);
        return driver;
    }
    void Bind(MonoBehaviour* host) { m_Host = host; }
    static TweenRun<T>* Run(const T& value)
    {
        TweenRun<T>* run = cv::New<TweenRun<T>>();
        run->m_Value = value;
        return run;
    }
    void Play(T value)
    {
        if (cv::Ref<MonoBehaviour>(m_Host) == nullptr)
        {
            ReportTweenWithoutHost();
            return;
        }
        Stop();
        if (!m_Host->get_gameObject()->get_activeInHierarchy())
        {
            value.Apply(1.0f);
            return;
        }
        m_Running = Run(value);
        m_Host->StartCoroutine(m_Running);
    }
    void Stop()
    {
        if (m_Running == nullptr)
            return;
        m_Host->StopCoroutine(m_Running);
        m_Running = nullptr;
    }
    VEXRA_UI_GENERIC_CLASS(TweenDriver, "TweenDriver`1", "VexraEngine.UI", System::Object, TweenDriverDefinition, T)
};

void RegisterTweenDefinitions(cv::Image* image);
}  // namespace VexraEngine::UI
