/*
 * Feeds per-frame values to shaders, a light, a reflection probe and a screen label. The
 * behaviours are independent of each other. Those that work on an engine component look it up in
 * Start and test it again in each Update, so one destroyed later just stops the effect.
 */
#include "Game/Scene/Effects/SceneEffectComponents.h"

#include <string>

namespace Game
{
namespace
{
// The flag belongs to the calling behaviour, so the limit of one message holds per object, even
// when Update meets the same lack every frame.
void ReportSceneComponentOnce(VexraEngine::MonoBehaviour* owner, bool& reported, const char* text)
{
    if (reported)
        return;
    reported = true;
    VexraEngine::Debug::LogError(cv::Str(text), owner);
}
}  // namespace

void CameraFieldOfViewGlobal::Start()
{
    targetCamera = GetComponent<VexraEngine::Camera>();
    VexraEngine::Shader::EnableKeyword(cv::Str(kKeyword));
}

void CameraFieldOfViewGlobal::Update()
{
    if (!VexraEngine::Object::op_Implicit(targetCamera))
    {
        ReportSceneComponentOnce(this, reported, "CameraFieldOfViewGlobal: no camera on the object");
        return;
    }
    VexraEngine::Shader::SetGlobalFloatImpl(VexraEngine::Shader::PropertyToID(cv::Str(kFieldOfViewProperty)),
                                            targetCamera->get_fieldOfView());
}

VexraEngine::AnimationCurve* LightCurveAnimator::Curve()
{
    if (intensityCurve == nullptr)
        intensityCurve = VexraEngine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    return intensityCurve;
}

void LightCurveAnimator::Start()
{
    light = GetComponent<VexraEngine::Light>();
    if (!VexraEngine::Object::op_Implicit(light))
    {
        ReportSceneComponentOnce(this, reported, "LightCurveAnimator: no light on the object");
        return;
    }
    light->set_intensity(Curve()->Evaluate(0.0f));
}

void LightCurveAnimator::OnEnable()
{
    // Update measures from this moment. With duration 2, enabled at time 10, the curve is read at
    // 0.75 when the time is 11.5.
    startTime = VexraEngine::Time::get_time();
    running = true;
}

void LightCurveAnimator::Update()
{
    const float elapsed = VexraEngine::Time::get_time() - startTime;
    if (running && VexraEngine::Object::op_Implicit(light))
        light->set_intensity(Curve()->Evaluate(elapsed / duration) * intensityScale);
    // Tested after the intensity is set, so the value at or past the curve's end is applied before
    // running goes false. A loop restarts from the current time and drops the overshoot: 2.03 of 2
    // seconds begins again at 0, not 0.03.
    if (elapsed >= duration)
    {
        if (loop)
            startTime = VexraEngine::Time::get_time();
        else
            running = false;
    }
}

void ReflectionProbeFollower::Start()
{
    probe = GetComponent<VexraEngine::ReflectionProbe>();
    VexraEngine::Camera* main = VexraEngine::Camera::get_main();
    cameraTransform = VexraEngine::Object::op_Implicit(main) ? main->get_transform() : nullptr;
}

void ReflectionProbeFollower::Update()
{
    if (!VexraEngine::Object::op_Implicit(cameraTransform) || !VexraEngine::Object::op_Implicit(probe))
        return;
    const Vector3f at = cameraTransform->get_position();
    // A camera at (3, 2, 5) puts the probe at (3, -2, 5).
    probe->get_transform()->set_position(Vector3f(at.x, -at.y, at.z));
    probe->RenderProbe(nullptr);
}

void FrameRateLabel::Start()
{
    if (style == nullptr)
        style = VexraEngine::GUIStyle::Create();
    style->set_fontSize(14);
    style->get_normal()->set_textColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
}

void FrameRateLabel::Update()
{
    windowLeft -= VexraEngine::Time::get_deltaTime();
    framesInWindow += 1;
    // The window starts at 0, so the first Update closes it at once and shows 1; after that, each
    // window lasts at least one second.
    if (windowLeft <= 0.0f)
    {
        shownRate = static_cast<float>(framesInWindow);
        windowLeft = 1.0f;
        framesInWindow = 0;
    }
}

cv::Str FrameRateLabel::LabelText() const
{
    return cv::Str((std::string(kPrefix) + std::to_string(static_cast<int32_t>(shownRate))).c_str());
}

void FrameRateLabel::OnGUI()
{
    // Covers a draw that arrives before Start has made the style.
    if (style == nullptr)
        Start();
    VexraEngine::GUI::Label(Rectf(0.0f, 0.0f, 30.0f, 30.0f), LabelText(), style);
}
}  // namespace Game
