// The colour and float tweens and the tween drivers' shared parts.
#include "UI/Core/Tweens.h"

namespace VexraEngine::UI
{
// Turns a tween's fraction into a value for its change event, and registers the records behind the
// driver and run templates. TweenRun::MoveNext calls Apply once a step, with 1.0 on the last. The
// event exists only after a listener has been added, and a run whose tween has none ends on its
// first step.
#define VEXRA_DETAIL_TWEEN_DEFINITION(Name) \
    cv::Class* Name()                       \
    {                                       \
        static constinit cv::Class record;  \
        return &record;                     \
    }
VEXRA_DETAIL_TWEEN_DEFINITION(TweenDriverDefinition)
VEXRA_DETAIL_TWEEN_DEFINITION(TweenRunDefinition)
#undef VEXRA_DETAIL_TWEEN_DEFINITION

void ReportTweenWithoutHost()
{
    Debug::LogWarning(CV_LIT(u"The tween has no live behaviour to run on: nothing is animated."));
}

void ThrowTweenReset()
{
    cv::ThrowByName("System", "NotSupportedException", "a tween's run cannot be reset");
}

void ColorTween::Apply(float fraction)
{
    if (m_Target == nullptr)
        return;
    ColorRGBAf c = Color::Lerp(m_From, m_To, fraction);
    // With m_From.a at 1 and m_To.a at 0, a fraction of 0.5 lerps alpha to 0.5, and this puts it
    // back to 1.
    if (m_Channels == ColorTweenChannels::ColorOnly)
        c.a = m_From.a;
    else if (m_Channels == ColorTweenChannels::AlphaOnly)
    {
        c.r = m_From.r;
        c.g = m_From.g;
        c.b = m_From.b;
    }
    m_Target->Invoke(c);
}

void ColorTween::AddChangeListener(ColorTweenEvent::Action* callback)
{
    // Play copies the tween, so an event created here after that copy is unknown to the run; add
    // the first listener before playing.
    if (m_Target == nullptr)
        m_Target = cv::New<ColorTweenEvent>();
    m_Target->AddListener(callback);
}

void FloatTween::Apply(float fraction)
{
    if (m_Target == nullptr)
        return;
    // From 2 to 6, a fraction of 0.25 reports 3.
    m_Target->Invoke(Mathf::Lerp(m_From, m_To, fraction));
}

void FloatTween::AddChangeListener(FloatTweenEvent::Action* callback)
{
    if (m_Target == nullptr)
        m_Target = cv::New<FloatTweenEvent>();
    m_Target->AddListener(callback);
}

void RegisterTweenDefinitions(cv::Image* image)
{
    for (cv::Class* record : {TweenDriverDefinition(), TweenRunDefinition()})
    {
        cv::ClassBuilder builder(image);
        builder.BeginRecord(record, record == TweenDriverDefinition() ? "TweenDriver`1" : "TweenRun`1",
                            "VexraEngine.UI", System::Object::StaticClass(), 16);
        builder.SetFlags(cv::kClassGenericDefinition);
        builder.End();
    }
}
}  // namespace VexraEngine::UI
