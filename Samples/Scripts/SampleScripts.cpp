#include "Samples/Scripts/SampleScripts.h"

#include <cmath>
#include <cstdio>

namespace Sample
{
using VexraEngine::Debug;

namespace
{
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// A line about a behaviour: "<Class> on '<game object>': <text>".
void Report(VexraEngine::MonoBehaviour& behaviour, const cv::Str& text)
{
    Debug::Log(cv::Str(behaviour.GetClass()->name) + cv::Str(" on '") + behaviour.get_name() + cv::Str("': ") + text,
               &behaviour);
}
void Report(VexraEngine::MonoBehaviour& behaviour, const char* text)
{
    Report(behaviour, cv::Str(text));
}
cv::Str Quoted(const cv::Str& text)
{
    return cv::Str("'") + text + cv::Str("'");
}

float AngleAboutUp(const Quaternionf& rotation)
{
    return 2.0f * std::atan2(rotation.y, rotation.w) / kDegreesToRadians;
}
}  // namespace

// --- Spinner ------------------------------------------------------------------------------------

void Spinner::Awake()
{
    char text[64];
    std::snprintf(text, sizeof(text), "Awake (speed %g degrees a frame)", speed);
    Report(*this, text);
}

void Spinner::OnEnable()
{
    Report(*this, "OnEnable");
}

void Spinner::Start()
{
    Report(*this, "Start");
}

void Spinner::Update()
{
    angle = std::fmod(angle + speed, 360.0f);
    const float half = 0.5f * angle * kDegreesToRadians;
    VexraEngine::Transform* transform = get_transform();
    transform->set_localRotation(Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)));
    if (updated)
        return;
    updated = true;
    char text[64];
    std::snprintf(text, sizeof(text), "first Update, turned to %g degrees", AngleAboutUp(transform->get_localRotation()));
    Report(*this, text);
}

// --- Loader -------------------------------------------------------------------------------------

void Loader::Awake()
{
    Report(*this, "Awake");
}

void Loader::OnEnable()
{
    Report(*this, "OnEnable");
}

cv::Coroutine Loader::Start()
{
    char frames[32];
    std::snprintf(frames, sizeof(frames), " in %d frames", waitFrames);
    Report(*this, cv::Str("Start, loading ") + Quoted(scene) + cv::Str(frames));
    for (int32_t frame = 0; frame < waitFrames; ++frame)
        co_yield nullptr;

    // The loader stays to see its load through: the load replaces the scene it came with.
    DontDestroyOnLoad(this);
    VexraEngine::AsyncOperation* operation = VexraEngine::SceneManagement::SceneManager::LoadSceneAsync(scene);
    if (operation == nullptr)
    {
        Debug::LogError(cv::Str("Loader: cannot load ") + Quoted(scene), this);
        co_return;
    }
    co_yield operation;

    Report(*this, Quoted(scene) + cv::Str(" is loaded"));
    VexraEngine::GameObject* survivor = VexraEngine::GameObject::Find(cv::Str("Survivor"));
    if (survivor == nullptr)
    {
        Debug::LogError(cv::Str("Loader: the survivor did not survive the load"), this);
        co_return;
    }
    survivor->SendMessage(cv::Str("OnSceneSwitched"), static_cast<System::Object*>(scene.Get()));
}

// --- Survivor -----------------------------------------------------------------------------------

void Survivor::Awake()
{
    DontDestroyOnLoad(this);
    Report(*this, "Awake, kept across scene loads");
}

void Survivor::OnEnable()
{
    Report(*this, "OnEnable");
}

void Survivor::Start()
{
    Report(*this, "Start");
}

void Survivor::Update()
{
    if (updated)
        return;
    updated = true;
    Report(*this, "first Update");
}

void Survivor::OnSceneSwitched(cv::Str sceneName)
{
    Report(*this, cv::Str("still here after ") + Quoted(sceneName) + cv::Str(" was loaded"));
}

// --- Boot ---------------------------------------------------------------------------------------

void Boot::BeforeFirstScene()
{
    Debug::Log(cv::Str("Boot: before the first scene loads"));
}

void Boot::AfterFirstScene()
{
    Debug::Log(cv::Str("Boot: after the first scene has loaded"));
}

void RegisterSampleScripts(cv::Image* image)
{
    cv::RegisterClass<Spinner>(image);
    cv::RegisterClass<Loader>(image);
    cv::RegisterClass<Survivor>(image);
    cv::RegisterClass<Boot>(image);
}
}  // namespace Sample
