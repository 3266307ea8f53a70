#include "Samples/Scripts/SampleScripts.h"

#include <cmath>

#include "Kits/Corvic/Format.h"

namespace Sample
{
using VexraEngine::Debug;

namespace
{
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// A line about a behaviour: "<Class> on '<game object>': <text>".
void Report(VexraEngine::MonoBehaviour& behaviour, const cv::Str& text)
{
    Debug::Log(cv::Format(CV_LIT(u"{0} on '{1}': {2}"), cv::Str(behaviour.GetClass()->name), behaviour.get_name(), text),
               &behaviour);
}
cv::Str Quoted(const cv::Str& text)
{
    return cv::Format(CV_LIT(u"'{0}'"), text);
}

float AngleAboutUp(const Quaternionf& rotation)
{
    return 2.0f * std::atan2(rotation.y, rotation.w) / kDegreesToRadians;
}
}  // namespace

// --- Spinner ------------------------------------------------------------------------------------

void Spinner::Awake()
{
    Report(*this, cv::Format(CV_LIT(u"Awake (speed {0} degrees a frame)"), speed));
}

void Spinner::OnEnable()
{
    Report(*this, CV_LIT(u"OnEnable"));
}

void Spinner::Start()
{
    Report(*this, CV_LIT(u"Start"));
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
    Report(*this, cv::Format(CV_LIT(u"first Update, turned to {0} degrees"), AngleAboutUp(transform->get_localRotation())));
}

// --- Loader -------------------------------------------------------------------------------------

void Loader::Awake()
{
    Report(*this, CV_LIT(u"Awake"));
}

void Loader::OnEnable()
{
    Report(*this, CV_LIT(u"OnEnable"));
}

cv::Coroutine Loader::Start()
{
    Report(*this, cv::Format(CV_LIT(u"Start, loading {0} in {1} frames"), Quoted(scene), waitFrames));
    for (int32_t frame = 0; frame < waitFrames; ++frame)
        co_yield nullptr;

    // The loader stays to see its load through: the load replaces the scene it came with.
    DontDestroyOnLoad(this);
    VexraEngine::AsyncOperation* operation = VexraEngine::SceneManagement::SceneManager::LoadSceneAsync(scene);
    if (operation == nullptr)
    {
        Debug::LogError(cv::Format(CV_LIT(u"Loader: cannot load {0}"), Quoted(scene)), this);
        co_return;
    }
    co_yield operation;
    // A load that failed is done short of full progress; the scene the loader came with stays.
    if (operation->get_progress() < 1.0f)
    {
        Debug::LogError(cv::Format(CV_LIT(u"Loader: {0} failed to load"), Quoted(scene)), this);
        co_return;
    }

    Report(*this, cv::Format(CV_LIT(u"{0} is loaded"), Quoted(scene)));
    VexraEngine::GameObject* survivor = VexraEngine::GameObject::Find(CV_LIT(u"Survivor"));
    if (survivor == nullptr)
    {
        Debug::LogError(CV_LIT(u"Loader: the survivor did not survive the load"), this);
        co_return;
    }
    survivor->SendMessage(CV_LIT(u"OnSceneSwitched"), static_cast<System::Object*>(scene.Get()));
}

// --- Survivor -----------------------------------------------------------------------------------

void Survivor::Awake()
{
    DontDestroyOnLoad(this);
    Report(*this, CV_LIT(u"Awake, kept across scene loads"));
}

void Survivor::OnEnable()
{
    Report(*this, CV_LIT(u"OnEnable"));
}

void Survivor::Start()
{
    Report(*this, CV_LIT(u"Start"));
    Report(*this, cv::Format(CV_LIT(u"{0} pauses kept from earlier runs"),
                             VexraEngine::PlayerPrefs::GetInt(CV_LIT(u"Sample.Pauses"), 0)));
}

void Survivor::Update()
{
    // The touches of this frame, as the engine's touch table gives them.
    for (int32_t i = 0; i < VexraEngine::Input::get_touchCount(); ++i)
    {
        static constexpr const char* kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
        const VexraEngine::Touch touch = VexraEngine::Input::GetTouch(i);
        const Vector2f position = touch.get_position();
        Report(*this, cv::Format(CV_LIT(u"touch {0} {1} at ({2}, {3})"), touch.get_fingerId(),
                                 cv::Str(kPhases[static_cast<int32_t>(touch.get_phase()) % 5]), position.x, position.y));
    }
    if (updated)
        return;
    updated = true;
    Report(*this, CV_LIT(u"first Update"));
}

void Survivor::OnSceneSwitched(cv::Str sceneName)
{
    Report(*this, cv::Format(CV_LIT(u"still here after {0} was loaded"), Quoted(sceneName)));
}

void Survivor::OnApplicationFocus(bool focused)
{
    Report(*this, focused ? CV_LIT(u"OnApplicationFocus(True)") : CV_LIT(u"OnApplicationFocus(False)"));
}

void Survivor::OnApplicationPause(bool paused)
{
    Report(*this, paused ? CV_LIT(u"OnApplicationPause(True)") : CV_LIT(u"OnApplicationPause(False)"));
    // Counted in the player preferences, which the pause writes to disk.
    if (paused)
        VexraEngine::PlayerPrefs::SetInt(CV_LIT(u"Sample.Pauses"),
                                         VexraEngine::PlayerPrefs::GetInt(CV_LIT(u"Sample.Pauses"), 0) + 1);
}

// --- Boot ---------------------------------------------------------------------------------------

void Boot::BeforeFirstScene()
{
    Debug::Log(CV_LIT(u"Boot: before the first scene loads"));
}

void Boot::AfterFirstScene()
{
    Debug::Log(CV_LIT(u"Boot: after the first scene has loaded"));
}

void RegisterSampleScripts(cv::Image* image)
{
    cv::RegisterClass<Spinner>(image);
    cv::RegisterClass<Loader>(image);
    cv::RegisterClass<Survivor>(image);
    cv::RegisterClass<Boot>(image);
}
}  // namespace Sample
