#pragma once
// Small behaviours designers place on scene objects, run by the engine's messages only:
//
// - `CameraFieldOfViewGlobal`: at Start turns on `kKeyword` for every shader; every frame hands
//   all shaders its camera's field of view in degrees (`kFieldOfViewProperty`).
// - `LightCurveAnimator`: its light's intensity along `intensityCurve` over `duration` seconds
//   times `intensityScale`, from each enable, once (the last value kept) or looping.
// - `ReflectionProbeFollower`: its probe at the main camera's position mirrored through y = 0,
//   rendered every frame; without a main camera at Start it does nothing.
// - `FrameRateLabel`: the frames counted in the last second after `kPrefix`, drawn at the top left.
// - `EmptyBehaviourA`: marks an object.
// A missing camera or light on the object logs one line and the behaviour does nothing.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/CameraClasses.h"
#include "ScriptingAPI/IMGUIClasses.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
class CameraFieldOfViewGlobal final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char kKeyword[] = "GAME_CAMERA_FOV";
    static constexpr const char kFieldOfViewProperty[] = "_GameCameraFov";

    VexraEngine::Camera* targetCamera = nullptr;
    bool reported = false;

    void Start();
    void Update();

    CV_CLASS(CameraFieldOfViewGlobal, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(targetCamera, reported),
             CV_METHODS(Start, Update));
};

class LightCurveAnimator final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::AnimationCurve* intensityCurve = nullptr;
    float duration = 1.0f;
    float intensityScale = 1.0f;
    bool loop = false;
    bool running = false;
    float startTime = 0.0f;
    VexraEngine::Light* light = nullptr;
    bool reported = false;

    void Start();
    void OnEnable();
    void Update();

    CV_CLASS(LightCurveAnimator, VexraEngine::MonoBehaviour, CV_SERIALIZED(intensityCurve, duration, intensityScale, loop),
             CV_NONSERIALIZED(running, startTime, light, reported), CV_METHODS(Start, OnEnable, Update));

private:
    // The curve, made the engine's default (0 to 1, easing in and out) on first use.
    VexraEngine::AnimationCurve* Curve();
};

class ReflectionProbeFollower final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::ReflectionProbe* probe = nullptr;
    VexraEngine::Transform* cameraTransform = nullptr;

    void Start();
    void Update();

    CV_CLASS(ReflectionProbeFollower, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(probe, cameraTransform),
             CV_METHODS(Start, Update));
};

class FrameRateLabel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char kPrefix[] = "FPS ";

    VexraEngine::GUIStyle* style = nullptr;
    float windowLeft = 0.0f;
    float shownRate = 0.0f;
    int32_t framesInWindow = 0;

    void Start();
    void Update();
    void OnGUI();
    // The label's text: the prefix and the whole frames shown.
    cv::Str LabelText() const;

    CV_CLASS(FrameRateLabel, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(style, windowLeft, shownRate, framesInWindow),
             CV_METHODS(Start, Update, OnGUI));
};

class EmptyBehaviourA final : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(EmptyBehaviourA, VexraEngine::MonoBehaviour);
};
}  // namespace Game
