/*
 * Exercises engine features from script behaviours and writes what they observe to the log, so
 * that a run can be read back as text. Engine callbacks drive the classes: many count their own
 * frames in Update, act at configured frame numbers and log through Report, while pollers log only
 * when their line changes. The animator group works differently: its scripts append to one shared
 * pending buffer, which AnimatorDriver::LateUpdate empties as a single log entry, so their lines
 * depend on a driver being present. Space-separated word lists configure several scripts and are
 * read with WordOf. RegisterSampleScripts makes the classes known to the script runtime.
 */
#include "Samples/Scripts/SampleScripts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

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

// For a turn of a about the y axis, y is sin(a/2) and w is cos(a/2), so twice their atan2 is the
// angle. It holds only while x and z are 0, as Spinner sets them: y = w = 0.7071 gives pi/4,
// doubled and converted 90 degrees.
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
    // The step is in degrees a call, not a second, so the turn rate follows the frame rate. fmod
    // keeps the sum below a full turn and keeps its sign: 350 + 20 becomes 10, -350 - 20 becomes
    // -10.
    angle = std::fmod(angle + speed, 360.0f);
    const float half = 0.5f * angle * kDegreesToRadians;
    VexraEngine::Transform* transform = get_transform();
    transform->set_localRotation(Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)));
    // The turning goes on every frame, the report is made once. It reads the rotation back from
    // the transform, so the line shows what the engine holds and not the angle field.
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

// A coroutine in three stages: it yields null once a frame for waitFrames frames, starts the load
// and yields the operation until that is done, then tells the survivor. Each failure logs an error
// and ends it. With waitFrames at 0 or below the load starts without waiting.
cv::Coroutine Loader::Start()
{
    Report(*this, cv::Format(CV_LIT(u"Start, loading {0} in {1} frames"), Quoted(scene), waitFrames));
    for (int32_t frame = 0; frame < waitFrames; ++frame)
        co_yield nullptr;

    // The loader stays to see its load through: the load replaces the scene it came with.
    DontDestroyOnLoad(this);
    VexraEngine::AsyncOperation* operation = VexraEngine::SceneManagement::SceneManager::LoadSceneAsync(scene);
    // Null means that no load was started, so there is nothing to wait for, and the progress test
    // further down would read through the null pointer.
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
    // Find looks by name among the objects present after the load, so this checks that
    // Survivor::Awake really carried its game object across.
    if (!VexraEngine::Object::op_Implicit(survivor))
    {
        Debug::LogError(CV_LIT(u"Loader: the survivor did not survive the load"), this);
        co_return;
    }
    // The message is matched by method name, so the text must stay equal to
    // Survivor::OnSceneSwitched; the scene name becomes that method's only argument.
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
    // Reads the key that OnApplicationPause counts up; 0 is the answer for a run before which no
    // pause was stored.
    Report(*this, cv::Format(CV_LIT(u"{0} pauses kept from earlier runs"),
                             VexraEngine::PlayerPrefs::GetInt(CV_LIT(u"Sample.Pauses"), 0)));
}

void Survivor::Update()
{
    // The touches of this frame, as the engine's touch table gives them.
    for (int32_t i = 0; i < VexraEngine::Input::get_touchCount(); ++i)
    {
        // The names are indexed by the phase value, so their order must follow the engine's phases
        // 0 to 4.
        static constexpr const char* kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
        const VexraEngine::Touch touch = VexraEngine::Input::GetTouch(i);
        const Vector2f position = touch.get_position();
        Report(*this, cv::Format(CV_LIT(u"touch {0} {1} at ({2}, {3})"), touch.get_fingerId(),
                                 cv::Str(kPhases[static_cast<int32_t>(touch.get_phase()) % 5]), position.x, position.y));
    }
    // Touches are reported on every frame they exist; only the line below is limited to the first
    // Update.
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

// Called for both directions, but only true adds to the count: one pause followed by a resume
// raises it by 1. Survivor::Start shows the total in the next run.
void Survivor::OnApplicationPause(bool paused)
{
    Report(*this, paused ? CV_LIT(u"OnApplicationPause(True)") : CV_LIT(u"OnApplicationPause(False)"));
    // Counted in the player preferences, which the pause writes to disk.
    if (paused)
        VexraEngine::PlayerPrefs::SetInt(CV_LIT(u"Sample.Pauses"),
                                         VexraEngine::PlayerPrefs::GetInt(CV_LIT(u"Sample.Pauses"), 0) + 1);
}

// --- Clock ------------------------------------------------------------------------------------

void Clock::FixedUpdate()
{
    ++fixedSteps;
    // Read inside the fixed callback, where the delta time is the length of a fixed step; read in
    // Update it would be the length of the frame.
    fixedStep = VexraEngine::Time::get_deltaTime();
}

void Clock::Update()
{
    using VexraEngine::Time;
    // Reports on exactly one frame. By then fixedSteps holds all FixedUpdate calls so far, which
    // shows how many fixed steps fell into that stretch of time.
    if (Time::get_frameCount() != frames)
        return;
    // Seconds are rounded to whole milliseconds before they are logged, so a step of 0.02 s reads
    // as 20 even if the float is slightly below it.
    Report(*this, cv::Format(CV_LIT(u"frame {0} at {1} ms, {2} fixed steps of {3} ms"), Time::get_frameCount(),
                             static_cast<int32_t>(std::lround(Time::get_time() * 1000.0f)), fixedSteps,
                             static_cast<int32_t>(std::lround(fixedStep * 1000.0f))));
}

// --- Screenshot ---------------------------------------------------------------------------------

void Screenshot::Update()
{
    using VexraEngine::Time;
    // An equality test makes the capture a one-shot. A frame number that has already passed when
    // the script starts is never met, and nothing is captured.
    if (Time::get_frameCount() != frame)
        return;
    VexraEngine::ScreenCapture::CaptureScreenshot(file, superSize);
    Report(*this, cv::Format(CV_LIT(u"frame {0} goes to {1}/{2}"), frame, VexraEngine::Application::get_persistentDataPath(),
                             file));
}

// --- LightSwitch ------------------------------------------------------------------------------

void LightSwitch::Update()
{
    if (VexraEngine::Time::get_frameCount() != frame)
        return;
    VexraEngine::Light* light = GetComponent<VexraEngine::Light>();
    if (!VexraEngine::Object::op_Implicit(light))
    {
        Debug::LogError(CV_LIT(u"LightSwitch: no light on its game object"), this);
        return;
    }
    // Only the light component is disabled; the game object stays active, and this script with it.
    light->set_enabled(false);
    Report(*this, cv::Format(CV_LIT(u"light off at frame {0}"), frame));
}

// --- Glow ---------------------------------------------------------------------------------------

void Glow::Update()
{
    if (VexraEngine::Time::get_frameCount() != frame)
        return;
    VexraEngine::Renderer* renderer = GetComponent<VexraEngine::Renderer>();
    if (!VexraEngine::Object::op_Implicit(renderer))
    {
        Debug::LogError(CV_LIT(u"Glow: no renderer on its game object"), this);
        return;
    }
    // The emission is handed to the global illumination side for this renderer, not written to a
    // material here. The three components go in as configured, with alpha fixed at 1.
    VexraEngine::DynamicGI::SetEmissive(renderer, ColorRGBAf(red, green, blue, 1.0f));
    Report(*this, cv::Format(CV_LIT(u"emission {0} {1} {2} at frame {3}"), red, green, blue, frame));
}

// --- Recolour -----------------------------------------------------------------------------------

void Recolour::Update()
{
    if (VexraEngine::Time::get_frameCount() != frame)
        return;
    // A missing renderer, a missing material and a material of another type all end as a null
    // pointer here, because the cast answers null for a type that does not fit; one error line
    // covers the three.
    VexraEngine::Renderer* renderer = GetComponent<VexraEngine::Renderer>();
    auto* material = VexraEngine::Object::op_Implicit(renderer)
                         ? cv::As<VexraEngine::ProceduralMaterial>(renderer->get_sharedMaterial())
                         : nullptr;
    if (!VexraEngine::Object::op_Implicit(material))
    {
        Debug::LogError(CV_LIT(u"Recolour: no procedural material on its game object's renderer"), this);
        return;
    }
    material->SetProceduralColor(input, ColorRGBAf(red, green, blue, 1.0f));
    // The colour is only an input of the procedural material; the textures made from it change
    // with the rebuild, so this has to follow the call above.
    material->RebuildTextures();
    Report(*this, cv::Format(CV_LIT(u"{0} {1} {2} {3} at frame {4}"), input, red, green, blue, frame));
}

// --- FaultyRelease ------------------------------------------------------------------------------

void FaultyResource::Finalize()
{
    // Reached when the collector releases the object. It throws on purpose, carrying the message
    // given at creation, so that the runtime's handling of a failing finalizer can be seen.
    auto* exception = cv::New<System::InvalidOperationException>();
    exception->message = message;
    cv::Throw(exception);
}

namespace
{
// Made in a frame of its own, so that no pointer to them stays on the caller's stack.
[[gnu::noinline]] void MakeFaultyResources(cv::Str message)
{
    // Each object is dropped as soon as its message is set. With sixteen of them, a stray pointer
    // that still holds one back leaves the others free to be released.
    for (int i = 0; i < 16; ++i)
        cv::New<FaultyResource>()->message = message;
}
}  // namespace

void FaultyRelease::Update()
{
    const int32_t now = VexraEngine::Time::get_frameCount();
    // Nothing happens before the chosen frame. On it the objects are made and dropped, and from it
    // on each Update runs a collection.
    if (now < frame)
        return;
    if (now == frame)
    {
        MakeFaultyResources(message);
        Report(*this, cv::Format(CV_LIT(u"dropped resources whose release fails at frame {0}"), frame));
    }
    // Repeated on later frames too, so an object that one pass still finds reachable can be
    // finalized by a following one.
    cv::CollectGarbage();
}

// --- ProbeReport --------------------------------------------------------------------------------

void ProbeReport::Update()
{
    if (VexraEngine::Time::get_frameCount() != frame)
        return;
    VexraEngine::Rendering::SphericalHarmonicsL2 probe;
    // Asks for the probe light at this object's position, with no renderer given. Only the first
    // coefficient of red, green and blue is reported: that is the part without direction, so the
    // line shows the average ambient colour and not how it varies with the normal.
    VexraEngine::LightProbes::GetInterpolatedProbe(get_transform()->get_position(), nullptr, &probe);
    Report(*this, cv::Format(CV_LIT(u"ambient {0} {1} {2} at frame {3}"), probe.shr0, probe.shg0, probe.shb0, frame));
}

// --- Dancer -------------------------------------------------------------------------------------

namespace
{
VexraEngine::Animation* AnimationOf(VexraEngine::MonoBehaviour& behaviour)
{
    return behaviour.GetComponent<VexraEngine::Animation>();
}

// "pos x y z rot x y z w" of Bone1's position and Bone2's rotation; with the tip, also Bone3's
// rotation and scale and the flag.
cv::Str Pose(VexraEngine::Transform& root, bool tip)
{
    VexraEngine::Transform* bone1 = root.Find(CV_LIT(u"Bone1"));
    VexraEngine::Transform* bone2 = root.Find(CV_LIT(u"Bone1/Bone2"));
    VexraEngine::Transform* bone3 = root.Find(CV_LIT(u"Bone1/Bone2/Bone3"));
    VexraEngine::Transform* flag = root.Find(CV_LIT(u"Flag"));
    using VexraEngine::Object;
    // All four objects are required even when tip is false and only Bone1 and Bone2 are read. The
    // text of the failure takes the place of the pose, so the log line still appears.
    if (!Object::op_Implicit(bone1) || !Object::op_Implicit(bone2) || !Object::op_Implicit(bone3) ||
        !Object::op_Implicit(flag))
        return CV_LIT(u"the chain Bone1/Bone2/Bone3 or Flag is missing");
    const Vector3f p = bone1->get_localPosition();
    const Quaternionf q = bone2->get_localRotation();
    char text[320];
    // length is where the first part ends. The second snprintf starts there and overwrites the
    // terminator, so both parts read as one text.
    int length = std::snprintf(text, sizeof(text), "pos %.6f %.6f %.6f rot %.6f %.6f %.6f %.6f", p.x, p.y, p.z, q.x,
                               q.y, q.z, q.w);
    if (tip)
    {
        const Quaternionf r = bone3->get_localRotation();
        const Vector3f s = bone3->get_localScale();
        std::snprintf(text + length, sizeof(text) - size_t(length),
                      " tip %.6f %.6f %.6f %.6f scale %.6f %.6f %.6f flag %d", r.x, r.y, r.z, r.w, s.x, s.y, s.z,
                      flag->get_gameObject()->get_activeSelf() ? 1 : 0);
    }
    return cv::Str(text);
}

cv::Str FloatText(float value)
{
    // Formatted by snprintf so that the value has six decimals whatever its size: 0.5 becomes
    // 0.500000, which keeps the lines of two runs comparable as text.
    char text[32];
    std::snprintf(text, sizeof(text), "%.6f", value);
    return cv::Str(text);
}
}  // namespace

void Dancer::Update()
{
    // Counted in Update, which runs before LateUpdate, so that both see the same number within a
    // frame. The first frame is 1, and the event handlers use this number as well.
    ++frame;
    if (frame != fadeFrame)
        return;
    if (VexraEngine::Animation* animation = AnimationOf(*this))
    {
        // The fade is started first and the queued clip is added behind it, so the queued one has
        // the faded-in clip to wait for.
        animation->CrossFade(fadeTo, fadeLength);
        animation->PlayQueued(queued);
    }
}

// Runs after the frame's animation has moved the bones. Up to the last frame it logs the pose; at
// sampleA and sampleB it also stores the time of the sampled state; at the last frame it stops
// playback and poses the same two times by sampling. The log then holds a played and a sampled
// pose for each time, to be compared.
void Dancer::LateUpdate()
{
    if (frame > frames)
        return;
    VexraEngine::Animation* animation = AnimationOf(*this);
    if (!VexraEngine::Object::op_Implicit(animation))
    {
        Debug::LogError(CV_LIT(u"Dancer: no animation on its game object"), this);
        return;
    }
    Report(*this, cv::Format(CV_LIT(u"frame {0} {1}"), frame, Pose(*get_transform(), true)));
    VexraEngine::AnimationState* state = animation->GetState(sampled);
    // Without a state of that name the frame lines still come, but the stored times and the
    // samples at the end are left out.
    if (state == nullptr)
        return;
    // The conditional below chooses which member is written. If both sample frames are the same
    // number, only sampleTimeA is set and sampleTimeB keeps the value it had.
    if (frame == sampleA || frame == sampleB)
    {
        (frame == sampleA ? sampleTimeA : sampleTimeB) = state->get_time();
        Report(*this, cv::Format(CV_LIT(u"frame {0} {1} at {2}: {3}"), frame, sampled, FloatText(state->get_time()),
                                 Pose(*get_transform(), false)));
    }
    if (frame != frames)
        return;
    // Sampling writes the pose of a time without advancing.
    animation->Stop();
    for (float time : {sampleTimeA, sampleTimeB})
    {
        // Play is needed again for each time: after the Stop no state is active, and Sample poses
        // the object from active states only. The time is set after Play, since the state has to
        // stand at the stored time when it is sampled.
        animation->Play(sampled);
        state->set_time(time);
        animation->Sample();
        Report(*this, cv::Format(CV_LIT(u"sample {0} at {1}: {2}"), sampled, FloatText(state->get_time()),
                                 Pose(*get_transform(), false)));
    }
    animation->Stop();
}

namespace
{
// "frame <n> event <function> state '<state>' data '<text>' float <f> int <i>".
void ReportEvent(VexraEngine::MonoBehaviour& receiver, int32_t frame, VexraEngine::AnimationEvent* event)
{
    if (event == nullptr)
        return;
    VexraEngine::AnimationState* state = event->get_animationState();
    // The state is a tracked reference that may have gone, so its presence is tested before its
    // name is read. An event without a state is logged with an empty name in quotes.
    const cv::Str stateName = VexraEngine::TrackedReference::IsPresent(state) ? state->get_name() : cv::Str(CV_LIT(u""));
    Report(receiver, cv::Format(CV_LIT(u"frame {0} event {1} state {2} data {3} float {4} int {5}"), frame,
                                event->get_functionName(), Quoted(stateName), Quoted(event->get_stringParameter()),
                                FloatText(event->get_floatParameter()), event->get_intParameter()));
}
}  // namespace

// Animation events call these four by function name, so the names have to agree with the events in
// the clips. They share one body and add only the current frame.
void Dancer::Land(VexraEngine::AnimationEvent* event) { ReportEvent(*this, frame, event); }
void Dancer::Step(VexraEngine::AnimationEvent* event) { ReportEvent(*this, frame, event); }
void Dancer::Wave(VexraEngine::AnimationEvent* event) { ReportEvent(*this, frame, event); }
void Dancer::Bowed(VexraEngine::AnimationEvent* event) { ReportEvent(*this, frame, event); }

// --- ClipProbe ----------------------------------------------------------------------------------

namespace
{
// Word `index` of a text whose words are apart by spaces; null past the last.
cv::Str WordOf(const cv::Str& text, int32_t index)
{
    // Each call scans from the start of the text, so walking a list of n words costs n scans; the
    // lists are expected to be short. The null answer past the last word is what ends the callers'
    // loops, and a null or empty list ends them at once.
    if (cv::Str::IsNullOrEmpty(text))
        return cv::Str();
    const char16_t* units = text.Chars();
    const int32_t length = text.Length();
    int32_t at = 0;
    for (int32_t word = 0;; ++word)
    {
        // Runs of spaces count as one separator. For index 1 of "walk  run", word 0 spans 0 to 4,
        // the two spaces move at to 6, and units 6 to 9 are returned.
        while (at < length && units[at] == u' ')
            ++at;
        // Only spaces were left, so trailing ones do not produce an empty last word.
        if (at == length)
            return cv::Str();
        const int32_t start = at;
        while (at < length && units[at] != u' ')
            ++at;
        if (word == index)
            return cv::Str(cv::NewString(units + start, at - start));
    }
}

// "pos x y z rot x y z w scale x y z" of a transform's local pose.
cv::Str LocalPose(VexraEngine::Transform& transform)
{
    const Vector3f p = transform.get_localPosition();
    const Quaternionf q = transform.get_localRotation();
    const Vector3f s = transform.get_localScale();
    char text[256];
    std::snprintf(text, sizeof(text), "pos %.6f %.6f %.6f rot %.6f %.6f %.6f %.6f scale %.6f %.6f %.6f", p.x, p.y, p.z,
                  q.x, q.y, q.z, q.w, s.x, s.y, s.z);
    return cv::Str(text);
}
}  // namespace

void ClipProbe::Update()
{
    ++frame;
}

// Does all its work within one LateUpdate: each clip is posed at each step time, and each pose
// gives a line for the root plus one for each path. Two clips, three steps and two paths make 2 x
// 3 x (1 + 2) = 18 lines. No frame passes between the samples, so the poses come from Sample
// alone.
void ClipProbe::LateUpdate()
{
    if (frame != sampleFrame)
        return;
    VexraEngine::Animation* animation = AnimationOf(*this);
    if (!VexraEngine::Object::op_Implicit(animation))
    {
        Debug::LogError(CV_LIT(u"ClipProbe: no animation on its game object"), this);
        return;
    }
    // The light is optional. Its intensity is logged because a clip can animate it; without a
    // light the lines show 0.
    VexraEngine::Light* light = GetComponent<VexraEngine::Light>();
    animation->Stop();
    for (int32_t c = 0;; ++c)
    {
        const cv::Str clip = WordOf(clips, c);
        if (clip.IsNull())
            break;
        VexraEngine::AnimationState* state = animation->GetState(clip);
        if (state == nullptr)
        {
            Report(*this, cv::Format(CV_LIT(u"{0} has no state"), clip));
            continue;
        }
        for (int32_t i = 0; i < steps; ++i)
        {
            animation->Play(clip);
            // With a step of 0.25 and five steps the times are 0, 0.25, 0.5, 0.75 and 1.
            // Multiplying instead of adding up keeps rounding errors from collecting.
            state->set_time(step * static_cast<float>(i));
            animation->Sample();
            // Read back from the state, so the line carries the time the state accepted, which
            // need not be the one asked for.
            const cv::Str at = FloatText(state->get_time());
            Report(*this, cv::Format(CV_LIT(u"{0} at {1}: . {2} light {3}"), clip, at, LocalPose(*get_transform()),
                                     FloatText(light != nullptr ? light->get_intensity() : 0.0f)));
            for (int32_t p = 0;; ++p)
            {
                const cv::Str path = WordOf(paths, p);
                if (path.IsNull())
                    break;
                // Paths are relative to this object. One that leads nowhere still gets a line, so
                // the number of lines does not depend on what was found.
                VexraEngine::Transform* transform = get_transform()->Find(path);
                Report(*this, cv::Format(CV_LIT(u"{0} at {1}: {2} {3}"), clip, at, path,
                                         transform != nullptr ? LocalPose(*transform) : cv::Str(CV_LIT(u"is missing"))));
            }
        }
    }
    animation->Stop();
}

void ClipProbe::Step(VexraEngine::AnimationEvent* event) { ReportEvent(*this, frame, event); }
void ClipProbe::Land(VexraEngine::AnimationEvent* event) { ReportEvent(*this, frame, event); }

// --- AnimatorDriver, MoveLogger, EventLogger, HumanIKReacher, StateLogger -------------------------

namespace
{
// The ASCII text of a word (the step lists are ASCII).
std::string AsciiOf(const cv::Str& word)
{
    std::string text;
    // One UTF-16 unit gives one char, and units from 128 up become question marks. Names that
    // differ only in such units therefore look the same to Listed and in the logs.
    for (int32_t i = 0; i < word.Length(); ++i)
        text += static_cast<char>(word.Chars()[i] < 128 ? word.Chars()[i] : u'?');
    return text;
}

// A log's name: its prefix word ("Animator" when none is given) and the log's kind.
std::string LogName(const cv::Str& log, const char* kind)
{
    // A prefix of "Hero" with the kind "Moves" gives "HeroMoves"; a null or empty prefix gives
    // "AnimatorMoves".
    return (log.IsNull() || log.Length() == 0 ? std::string("Animator") : AsciiOf(log)) + kind;
}

// The lines the drivers, loggers, IK scripts and state behaviours write during a frame, each with
// its log's prefix, in the order written: a driver's LateUpdate logs them with the frame's poses in
// one entry (each entry costs a stack trace).
std::string& PendingLines()
{
    // One buffer for all scripts of this group, made on first use. No lock guards it, so it may be
    // touched from one thread only.
    static std::string lines;
    return lines;
}
void Pend(const std::string& log, const std::string& text)
{
    // The newline goes in front of each line, so pended lines can be appended straight to a block
    // that does not end in one.
    PendingLines() += "\n" + log + ": " + text;
}
void LogLine(const std::string& log, const std::string& text)
{
    Pend(log, text);
}
// The pending lines as one entry (none when there are none).
void FlushPendingLines(std::string block)
{
    // The caller's block comes first and the pended lines after it, so a frame's poses stand above
    // the moves, events and states gathered during that frame. The buffer is emptied here, which
    // is why each line is logged once.
    block += PendingLines();
    PendingLines().clear();
    // Without a block the text begins with the newline that Pend put there; it is skipped so that
    // the entry does not open with an empty line.
    if (!block.empty())
        Debug::Log(cv::Str(block[0] == '\n' ? block.c_str() + 1 : block.c_str()));
}

void LogEvent(EventLogger& behaviour, VexraEngine::AnimationEvent* event, const char* name)
{
    // The two leading spaces set the line below its frame heading. A null event is still logged,
    // with nothing after its name.
    LogLine(LogName(behaviour.log, "Events"), "  " + AsciiOf(behaviour.get_name()) + " event " + name + " " +
                                                  (event != nullptr ? AsciiOf(event->get_stringParameter()) : std::string()));
}

float NumberOf(const cv::Str& word)
{
    // A missing word counts as 0, and atof also gives 0 for a word that does not begin with a
    // number.
    return word.IsNull() ? 0.0f : static_cast<float>(std::atof(AsciiOf(word).c_str()));
}

// How many words a step of the kind takes, its frame and kind included (0: not a kind).
int32_t StepLength(const std::string& kind)
{
    // Examples of the steps: "10 trigger Jump" has 3 words, "10 float Speed 1.5" has 4, "10 lookat
    // x y z weight" has 6 and "10 ik goal x y z weight" has 7. RunSteps moves on by this number,
    // so a wrong length would misread each step that follows.
    if (kind == "trigger")
        return 3;
    if (kind == "float" || kind == "bool" || kind == "layer")
        return 4;
    if (kind == "lookat")
        return 6;
    if (kind == "ik")
        return 7;
    return 0;
}

bool Listed(const cv::Str& list, const cv::Str& name)
{
    for (int32_t i = 0;; ++i)
    {
        const cv::Str word = WordOf(list, i);
        if (word.IsNull())
            return false;
        // Whole words are compared, so "Ann" is not found in the list "Anna Bob".
        if (AsciiOf(word) == AsciiOf(name))
            return true;
    }
}
}  // namespace

void AnimatorDriver::Awake()
{
    // A target of 30 frames a second, about 33 ms each. It is set in Awake, so that it holds
    // before the first driven frame.
    VexraEngine::Application::set_targetFrameRate(30);
}

// Update and LateUpdate share the work of a driven frame. Update writes the headings, enables the
// animators on frame 0 and applies the frame's steps; the animators then run, and their callbacks
// pend lines; LateUpdate logs the poses with those lines and moves frame on. The member updated
// tells LateUpdate that this half has run.
void AnimatorDriver::Update()
{
    // The first frames' times are the player's start-up ones: the animators start at frame 0.
    if (warmup > 0)
    {
        --warmup;
        return;
    }
    if (frame >= frames)
        return;
    const std::string heading = "frame " + std::to_string(frame);
    // Each of the four logs gets its heading before the animators run, so the lines their
    // callbacks pend afterwards fall under the right frame. A heading is written even when nothing
    // follows it.
    LogLine(LogName(log, "Moves"), heading);
    LogLine(LogName(log, "Events"), heading);
    Pend(LogName(log, "IK"), heading);
    Pend(LogName(log, "States"), heading);
    // The characters are started here and not by the scene, so they begin together on driver frame
    // 0. A missing animator is reported now; RunSteps passes over it silently later.
    if (frame == 0)
        for (int32_t c = 0;; ++c)
        {
            const cv::Str name = WordOf(characters, c);
            if (name.IsNull())
                break;
            VexraEngine::GameObject* character = VexraEngine::GameObject::Find(name);
            VexraEngine::Animator* animator = character != nullptr ? character->GetComponent<VexraEngine::Animator>() : nullptr;
            if (!VexraEngine::Object::op_Implicit(animator))
            {
                Debug::LogError(cv::Format(CV_LIT(u"AnimatorDriver: no animator on '{0}'"), name), this);
                continue;
            }
            // Set before the animator is enabled, so that its first evaluation already uses the
            // setting.
            animator->set_stabilizeFeet(Listed(stabilized, name));
            animator->set_enabled(true);
        }
    // With lagged at 0 the parameters are set before this frame's evaluation. Otherwise LateUpdate
    // sets them after it, and they take effect one frame later.
    if (lagged == 0)
        RunSteps(true);
    // The IK steps run here in either mode. They only store values in the HumanIKReacher, whose
    // callback applies them during this frame's evaluation.
    RunSteps(false);
    updated = frame;
}

// Goes through the whole step list for each character, so a step applies to all of them. With true
// it applies float, bool, trigger and layer steps, with false lookat and ik steps; the two calls
// of a frame together apply each due step once.
void AnimatorDriver::RunSteps(bool animatorSteps)
{
    for (int32_t c = 0;; ++c)
    {
        const cv::Str name = WordOf(characters, c);
        if (name.IsNull())
            break;
        VexraEngine::GameObject* character = VexraEngine::GameObject::Find(name);
        VexraEngine::Animator* animator = character != nullptr ? character->GetComponent<VexraEngine::Animator>() : nullptr;
        if (!VexraEngine::Object::op_Implicit(animator))
            continue;
        HumanIKReacher* reacher = character->GetComponent<HumanIKReacher>();
        for (int32_t w = 0;;)
        {
            // w stands at the first word of a step: its frame, followed by its kind. The list ends
            // when either of them is missing.
            const cv::Str at = WordOf(steps, w), kind = WordOf(steps, w + 1);
            if (at.IsNull() || kind.IsNull())
                break;
            const std::string how = AsciiOf(kind);
            const int32_t length = StepLength(how);
            // Looks up the last word the step needs, so that a list cut off in the middle is
            // noticed. The scan stops there, because without a known length the start of the next
            // step cannot be found.
            if (length == 0 || WordOf(steps, w + length - 1).IsNull())
            {
                Debug::LogError(cv::Format(CV_LIT(u"AnimatorDriver: unknown or short step '{0}'"), kind), this);
                break;
            }
            const int32_t first = w;
            auto word = [&](int32_t i) { return WordOf(steps, first + i); };
            // Advanced before the tests below, so that a continue goes on with the next step.
            // first keeps the start of this one for word().
            w += length;
            // Skips steps of other frames and of the other pass. In the animator pass an ik step
            // gives true == true and is skipped, while a float step gives false == true and runs;
            // in the other pass it is the reverse.
            if (std::atoi(AsciiOf(at).c_str()) != frame || (how == "ik" || how == "lookat") == animatorSteps)
                continue;
            const cv::Str parameter = word(2);
            if (how == "float")
                animator->SetFloat(parameter, NumberOf(word(3)));
            else if (how == "bool")
                animator->SetBool(parameter, NumberOf(word(3)) != 0.0f);
            else if (how == "trigger")
                animator->SetTrigger(parameter);
            else if (how == "layer")
                animator->SetLayerWeight(std::atoi(AsciiOf(parameter).c_str()), NumberOf(word(3)));
            else if (reacher == nullptr)
                continue;
            else if (how == "lookat")
            {
                // Stored in the character's own space; HumanIKReacher::OnAnimatorIK turns it into
                // a world position and applies it. The values stay in force until a later step
                // replaces them.
                reacher->lookAt = Vector3f(NumberOf(word(2)), NumberOf(word(3)), NumberOf(word(4)));
                reacher->lookAtWeight = NumberOf(word(5));
            }
            else
            {
                // The target and weight remain set for the following frames. Weight 0 is the way
                // to end a reach, since OnAnimatorIK leaves out goals without a positive weight.
                const bool known = reacher->SetGoal(std::atoi(AsciiOf(word(2)).c_str()),
                                                    Vector3f(NumberOf(word(3)), NumberOf(word(4)), NumberOf(word(5))), NumberOf(word(6)));
                if (!known)
                    Debug::LogError(cv::Str("AnimatorDriver: an IK goal is 0 to 3"), this);
            }
        }
    }
}

void AnimatorDriver::LateUpdate()
{
    // The numbers differ when Update has not driven this frame, and frame reaches frames once the
    // run is over. In both cases no poses are logged.
    if (updated != frame || frame >= frames)
    {
        // Root motions and events of frames past the driven ones still reach their logs.
        FlushPendingLines(std::string());
        return;
    }
    // The delayed form of the parameter steps. It uses the current frame number, so it has to run
    // before the increment below.
    if (lagged != 0)
        RunSteps(true);
    // One log entry a frame, every line with its log's prefix.
    const std::string transforms = LogName(log, "Transforms");
    char text[256];
    // The heading takes the number of the frame just driven, and frame then moves on. From here
    // until the next Update has run, updated is one behind.
    std::string block = transforms + ": frame " + std::to_string(frame);
    ++frame;
    for (int32_t c = 0;; ++c)
    {
        const cv::Str name = WordOf(characters, c);
        if (name.IsNull())
            break;
        VexraEngine::GameObject* character = VexraEngine::GameObject::Find(name);
        if (character == nullptr)
            continue;
        const std::string shown = AsciiOf(character->get_name());
        VexraEngine::Transform* top = character->get_transform();
        // Appends one line for a transform, or a line saying that it is missing, so a frame has
        // the same number of lines for each character found.
        auto put = [&](const cv::Str& path, VexraEngine::Transform* transform) {
            if (transform == nullptr)
            {
                block += "\n" + transforms + ":   " + shown + "/" + AsciiOf(path) + " is missing";
                return;
            }
            const Vector3f p = world != 0 ? transform->get_position() : transform->get_localPosition();
            const Quaternionf q = world != 0 ? transform->get_rotation() : transform->get_localRotation();
            // The world log names a bone by its own name, the local one by its path.
            std::string label = AsciiOf(path);
            // In world mode "Hips/Spine/Head" is shown as "Head"; a path without a slash is shown
            // as it is.
            if (world != 0 && label.rfind('/') != std::string::npos)
                label = label.substr(label.rfind('/') + 1);
            std::snprintf(text, sizeof(text), ":   %s/%s %.6f %.6f %.6f  %.6f %.6f %.6f %.6f", shown.c_str(), label.c_str(), p.x, p.y,
                          p.z, q.x, q.y, q.z, q.w);
            block += "\n" + transforms + text;
        };
        // The character itself comes first, with an empty path, so its label ends in a bare slash.
        put(CV_LIT(u""), top);
        for (int32_t i = 0;; ++i)
        {
            const cv::Str path = WordOf(paths, i);
            if (path.IsNull())
                break;
            put(path, top->Find(path));
        }
    }
    FlushPendingLines(block);
}

void MoveLogger::OnAnimatorMove()
{
    VexraEngine::Animator* animator = GetComponent<VexraEngine::Animator>();
    if (!VexraEngine::Object::op_Implicit(animator))
        return;
    // The root motion the animator worked out for this evaluation. It is only logged; nothing here
    // moves the transform by it.
    const Vector3f d = animator->get_deltaPosition();
    char text[128];
    std::snprintf(text, sizeof(text), " move %.6f %.6f %.6f", d.x, d.y, d.z);
    LogLine(LogName(log, "Moves"), "  " + AsciiOf(get_name()) + text);
}

// Each handler passes its own name as text, because LogEvent does not ask the event for it. A
// rename has to change both, and the events in the clips that call it.
void EventLogger::Breathe(VexraEngine::AnimationEvent* event) { LogEvent(*this, event, "Breathe"); }
void EventLogger::FootDown(VexraEngine::AnimationEvent* event) { LogEvent(*this, event, "FootDown"); }
void EventLogger::TakeOff(VexraEngine::AnimationEvent* event) { LogEvent(*this, event, "TakeOff"); }
void EventLogger::Land(VexraEngine::AnimationEvent* event) { LogEvent(*this, event, "Land"); }
void EventLogger::Wave(VexraEngine::AnimationEvent* event) { LogEvent(*this, event, "Wave"); }

// Both tables take the goal number as index, and OnAnimatorIK lists the fields in the same order.
// A number outside 0 to 3 changes nothing and answers false, which AnimatorDriver reports.
bool HumanIKReacher::SetGoal(int32_t goal, const Vector3f& at, float weight)
{
    Vector3f* const points[] = {&goal0, &goal1, &goal2, &goal3};
    float* const weights[] = {&weight0, &weight1, &weight2, &weight3};
    if (goal < 0 || goal > 3)
        return false;
    *points[goal] = at;
    *weights[goal] = weight;
    return true;
}

// Called once for each layer that has an IK pass. Each call logs the positions of goals 0 and 1,
// but only the call for layer 0 sets targets, so later layers do not set them again.
void HumanIKReacher::OnAnimatorIK(int32_t layer)
{
    VexraEngine::Animator* animator = GetComponent<VexraEngine::Animator>();
    if (!VexraEngine::Object::op_Implicit(animator))
        return;
    VexraEngine::Transform* root = get_transform();
    // Read before any target is set below, so on layer 0 the log shows where the animation puts
    // the feet and not where they are asked to go.
    const Vector3f l = animator->GetIKPosition(0), r = animator->GetIKPosition(1);
    char text[192];
    std::snprintf(text, sizeof(text), " ik layer %d feet %.6f %.6f %.6f  %.6f %.6f %.6f", static_cast<int>(layer), l.x, l.y, l.z, r.x, r.y,
                  r.z);
    Pend(LogName(log, "IK"), "  " + AsciiOf(get_name()) + text);
    if (layer != 0)
        return;
    if (lookAtWeight > 0.0f)
    {
        // lookAt is relative to the character, and converting it on each call lets the target
        // travel with the character.
        animator->SetLookAtPosition(root->TransformPoint(lookAt));
        animator->SetLookAtWeight(lookAtWeight, 0.3f, 0.8f, 1.0f, 0.5f);
    }
    const Vector3f* const points[] = {&goal0, &goal1, &goal2, &goal3};
    const float weights[] = {weight0, weight1, weight2, weight3};
    // A goal with no positive weight is not touched at all, so the animator keeps what it has for
    // it.
    for (int32_t goal = 0; goal < 4; ++goal)
        if (weights[goal] > 0.0f)
        {
            animator->SetIKPosition(goal, root->TransformPoint(*points[goal]));
            animator->SetIKPositionWeight(goal, weights[goal]);
        }
}

namespace
{
// A hash cannot be turned back into a name, so each listed name is hashed and compared. The list
// must hold full paths, such as "Base Layer.Walk", because the full path hash is looked for. A
// state not listed appears as its hash in decimal.
std::string StateNameOf(const cv::Str& states, int32_t fullPathHash)
{
    for (int32_t i = 0;; ++i)
    {
        const cv::Str name = WordOf(states, i);
        if (name.IsNull())
            return std::to_string(fullPathHash);
        if (VexraEngine::Animator::StringToHash(name) == fullPathHash)
            return AsciiOf(name);
    }
}

void LogState(StateLogger& logger, VexraEngine::Animator* animator, const char* message, const std::string& what, int32_t layer)
{
    // The line is written even when the animator has gone, so an exit during teardown is not lost.
    const std::string who = VexraEngine::Object::op_Implicit(animator) ? AsciiOf(animator->get_name()) : std::string("(no animator)");
    Pend(LogName(logger.log, "States"), "  " + who + " " + message + " " + what + " " + std::to_string(layer));
}
}  // namespace

// The callbacks for states differ only in the word they log. They look up the full path hash, so
// that states of one name in different layers or machines stay apart.
void StateLogger::OnStateEnter(VexraEngine::Animator* a, VexraEngine::AnimatorStateInfo info, int32_t layer)
{
    LogState(*this, a, "enter", StateNameOf(states, info.m_FullPathHash), layer);
}
void StateLogger::OnStateUpdate(VexraEngine::Animator* a, VexraEngine::AnimatorStateInfo info, int32_t layer)
{
    LogState(*this, a, "update", StateNameOf(states, info.m_FullPathHash), layer);
}
void StateLogger::OnStateExit(VexraEngine::Animator* a, VexraEngine::AnimatorStateInfo info, int32_t layer)
{
    LogState(*this, a, "exit", StateNameOf(states, info.m_FullPathHash), layer);
}
void StateLogger::OnStateMove(VexraEngine::Animator* a, VexraEngine::AnimatorStateInfo info, int32_t layer)
{
    LogState(*this, a, "move", StateNameOf(states, info.m_FullPathHash), layer);
}
void StateLogger::OnStateIK(VexraEngine::Animator* a, VexraEngine::AnimatorStateInfo info, int32_t layer)
{
    LogState(*this, a, "ik", StateNameOf(states, info.m_FullPathHash), layer);
}
// The state machine callbacks bring a hash but no layer, so 0 stands in the layer's place in their
// lines.
void StateLogger::OnStateMachineEnter(VexraEngine::Animator* a, int32_t pathHash)
{
    LogState(*this, a, "machine-enter", StateNameOf(states, pathHash), 0);
}
void StateLogger::OnStateMachineExit(VexraEngine::Animator* a, int32_t pathHash)
{
    LogState(*this, a, "machine-exit", StateNameOf(states, pathHash), 0);
}

// --- SpriteLogger -------------------------------------------------------------------------------

void SpriteLogger::Update()
{
    // The first frames' times are the player's start-up ones, as for the AnimatorDriver.
    if (warmup > 0)
    {
        --warmup;
        return;
    }
    if (started)
        return;
    // Set before the animator is looked up, so that a missing one is reported once and not on each
    // frame. LateUpdate then still counts its frames and logs the sprite.
    started = true;
    VexraEngine::Animator* animator = GetComponent<VexraEngine::Animator>();
    if (!VexraEngine::Object::op_Implicit(animator))
    {
        Debug::LogError(cv::Str("SpriteLogger: (no animator)"), this);
        return;
    }
    animator->set_enabled(true);
}

void SpriteLogger::LateUpdate()
{
    if (!started || frame >= frames)
        return;
    // Logs the first frame and after that only changes. Without logged, a sprite that starts out
    // null would equal the null in last, and the first "nothing" would not be written.
    if (!logged || sprite != last)
    {
        const bool live = VexraEngine::Object::op_Implicit(sprite);
        // The line is only pended; it reaches the log when an AnimatorDriver flushes the buffer.
        LogLine(LogName(log, "Sprites"), "frame " + std::to_string(frame) + " " + AsciiOf(get_name()) + " shows " +
                                             (live ? AsciiOf(sprite->get_name()) : std::string("nothing")));
        last = sprite;
        logged = true;
    }
    // Counted whether or not a line was written, so the numbers in the log show how long each
    // sprite stayed.
    ++frame;
}

// --- PlatformReport -----------------------------------------------------------------------------

void PlatformReport::Start()
{
    using VexraEngine::Application;
    Report(*this, cv::Format(CV_LIT(u"identifier {0}"), Quoted(Application::get_identifier())));
    Report(*this, cv::Format(CV_LIT(u"version {0}"), Quoted(Application::get_version())));
    Report(*this, cv::Format(CV_LIT(u"installerName {0}"), Quoted(Application::get_installerName())));
    Report(*this, cv::Format(CV_LIT(u"installMode {0}"), Application::get_installMode()));
    Report(*this, cv::Format(CV_LIT(u"systemLanguage {0}"), Application::get_systemLanguage()));
    Report(*this, cv::Format(CV_LIT(u"internetReachability {0}"), Application::get_internetReachability()));
    Report(*this, cv::Format(CV_LIT(u"platform {0}"), static_cast<int32_t>(Application::get_platform())));
    Report(*this, cv::Format(CV_LIT(u"dataPath {0}"), Quoted(Application::get_dataPath())));
    Report(*this, cv::Format(CV_LIT(u"streamingAssetsPath {0}"), Quoted(Application::get_streamingAssetsPath())));
    Report(*this, cv::Format(CV_LIT(u"persistentDataPath {0}"), Quoted(Application::get_persistentDataPath())));
    Report(*this, cv::Format(CV_LIT(u"operatingSystemFamily {0}"), VexraEngine::SystemInfo::get_operatingSystemFamily()));
    Report(*this, cv::Format(CV_LIT(u"deviceType {0}"), VexraEngine::SystemInfo::get_deviceType()));
    Report(*this, cv::Format(CV_LIT(u"screen {0}x{1}"), VexraEngine::Screen::get_width(), VexraEngine::Screen::get_height()));
    // The preferences an earlier run left, then this run's, saved.
    using VexraEngine::PlayerPrefs;
    // The values are read before they are replaced, so each run shows what the one before it left.
    // Run 1 shows 0, 0.25 and 'none' and stores 1, 1.5 and "run 0"; run 2 shows those, stores 2
    // and 2.5 and deletes the name; run 3 shows 2, 2.5 and 'none'.
    const int32_t runs = PlayerPrefs::GetInt(CV_LIT(u"runs"), 0);
    Report(*this, cv::Format(CV_LIT(u"prefs runs {0} ratio {1} name {2}"), runs,
                             PlayerPrefs::GetFloat(CV_LIT(u"ratio"), 0.25f),
                             Quoted(PlayerPrefs::GetString(CV_LIT(u"name"), CV_LIT(u"none")))));
    PlayerPrefs::SetInt(CV_LIT(u"runs"), runs + 1);
    PlayerPrefs::SetFloat(CV_LIT(u"ratio"), 1.5f + static_cast<float>(runs));
    // The second run deletes the name, so the third reads the default again.
    if (runs == 1)
    {
        PlayerPrefs::DeleteKey(CV_LIT(u"name"));
        Report(*this, cv::Format(CV_LIT(u"prefs name deleted, HasKey {0}"),
                                 cv::Str(PlayerPrefs::HasKey(CV_LIT(u"name")) ? "True" : "False")));
    }
    else
        PlayerPrefs::SetString(CV_LIT(u"name"), cv::Format(CV_LIT(u"run {0}"), runs));
    // Written out before the quit is asked for, so the next run finds the values even if the
    // shutdown does not store them.
    PlayerPrefs::Save();
    // This only requests the end. The line below still runs, and Update reports the frames that
    // pass before the player stops.
    Application::Quit();
    Report(*this, CV_LIT(u"quit asked"));
}

void PlatformReport::Update()
{
    Report(*this, cv::Format(CV_LIT(u"update at frame {0}"), VexraEngine::Time::get_frameCount()));
}

// --- Orienter, Typist, Tilt ---------------------------------------------------------------------

namespace
{
// Reports the line when it differs from the last one reported.
void ReportChange(VexraEngine::MonoBehaviour& behaviour, cv::Str& shown, const cv::Str& line)
{
    // shown belongs to the behaviour and has to live from frame to frame. It lets a script build
    // its line on each Update and log it only when something in it has changed.
    if (line == shown)
        return;
    shown = line;
    Report(behaviour, line);
}
}  // namespace

void Orienter::Update()
{
    using VexraEngine::Screen;
    ++frame;
    if (frame == requestFrame)
    {
        Screen::set_orientation(request);
        Report(*this, cv::Format(CV_LIT(u"asks for orientation {0}"), request));
    }
    if (frame == autorotateFrame)
    {
        // The value 5 asks for automatic rotation, which replaces the fixed orientation requested
        // earlier.
        Screen::set_orientation(5);
        Report(*this, CV_LIT(u"asks for automatic rotation"));
    }
    // Built on each frame, because the screen may turn some frames after the request. The size is
    // part of the line, so a change of either the size or the orientation is logged.
    ReportChange(*this, shown,
                 cv::Format(CV_LIT(u"screen {0}x{1}, orientation {2}"), Screen::get_width(), Screen::get_height(),
                            Screen::get_orientation()));
}

void Typist::Update()
{
    using VexraEngine::TouchScreenKeyboard;
    ++frame;
    if (frame == openFrame || frame == reopenFrame)
    {
        // If both frames are the same number, the first text is used. Opening again replaces the
        // stored keyboard, and from then on the new one is watched.
        keyboard = TouchScreenKeyboard::Open(frame == openFrame ? text : reopenText);
        Report(*this, CV_LIT(u"opens the keyboard"));
    }
    if (keyboard == nullptr)
        return;
    // The order of the tests matters. An active keyboard is open; an inactive one that is not done
    // was merely closed; one that is done counts as cancelled if it says so, and only otherwise as
    // done.
    const cv::Str state = keyboard->get_active() ? CV_LIT(u"open")
                          : !keyboard->get_done() ? CV_LIT(u"closed")
                          : keyboard->get_wasCanceled() ? CV_LIT(u"cancelled")
                                                        : CV_LIT(u"done");
    const Rectf area = TouchScreenKeyboard::get_area();
    ReportChange(*this, shown,
                 cv::Format(CV_LIT(u"keyboard {0} {1}, area ({2}, {3}, {4}, {5})"), Quoted(keyboard->get_text()), state,
                            area.x, area.y, area.width, area.height));
}

void Tilt::Start()
{
    // The compass and the location service deliver readings only after they are switched on, so
    // this comes before the first Update reads them.
    VexraEngine::Input::get_compass()->set_enabled(true);
    VexraEngine::Input::get_location()->Start(500.0f, 50.0f);
}

void Tilt::Update()
{
    using VexraEngine::Input;
    const Vector3f a = Input::get_acceleration();
    VexraEngine::Compass* compass = Input::get_compass();
    const Vector3f field = compass->get_rawVector();
    VexraEngine::LocationService* location = Input::get_location();
    const VexraEngine::LocationInfo fix = location->get_lastData();
    // All sensors share one line, so a change in a single reading logs the others again with it,
    // and each line is a complete picture of one moment.
    ReportChange(*this, shown,
                 cv::Format(CV_LIT(u"acceleration ({0}, {1}, {2}), heading {3} magnetic, {4} true, field ({5}, {6}, {7}), "
                                   u"location {8} at ({9}, {10}, {11} m)"),
                            a.x, a.y, a.z, compass->get_magneticHeading(), compass->get_trueHeading(), field.x, field.y,
                            field.z, location->get_status(), fix.get_latitude(), fix.get_longitude(), fix.get_altitude()));
}

// --- InputProbe ---------------------------------------------------------------------------------

namespace
{
// What the call raised ("ArgumentException 'text'"), or "no error".
template <class Call>
cv::Str ErrorOf(Call call)
{
    // Script exceptions are thrown as pointers, so the handler catches a pointer to the base class
    // and takes the actual class's name from the object. Anything else thrown passes through.
    try
    {
        call();
    }
    catch (System::Exception* e)
    {
        return cv::Format(CV_LIT(u"{0} {1}"), cv::Str(e->GetClass()->name), Quoted(e->message));
    }
    return CV_LIT(u"no error");
}

cv::Str TrueOrFalse(bool value)
{
    return value ? cv::Str(CV_LIT(u"True")) : cv::Str(CV_LIT(u"False"));
}

// One digit per mouse button 0..6 (or key code 323..329): 1 when the query says true.
template <class Query>
cv::Str Bits(Query query)
{
    // Number 0 is the leftmost digit: with only button 1 held the text is 0100000. The array has
    // no terminator, so its length is passed along.
    char16_t digits[7];
    for (int32_t n = 0; n < 7; ++n)
        digits[n] = query(n) ? u'1' : u'0';
    return cv::Str(cv::NewString(digits, 7));
}
}  // namespace

void InputProbe::Start()
{
    using VexraEngine::Input;
    Report(*this, cv::Format(CV_LIT(u"key 0 {0}, down {1}, up {2}"), TrueOrFalse(Input::GetKey(0)),
                             TrueOrFalse(Input::GetKeyDown(0)), TrueOrFalse(Input::GetKeyUp(0))));
    // Both codes lie just outside the range that Update scans: 570 is one past its last code, and
    // -1 is below zero. Each call has its own ErrorOf, so one that raises does not keep the others
    // from being tried.
    for (const int32_t code : {570, -1})
        Report(*this, cv::Format(CV_LIT(u"key {0}: {1}, down: {2}, up: {3}"), code,
                                 ErrorOf([code] { Input::GetKey(code); }), ErrorOf([code] { Input::GetKeyDown(code); }),
                                 ErrorOf([code] { Input::GetKeyUp(code); })));
    // Button 6 is the highest that Bits asks for, 7 is the first beyond it and -1 lies below the
    // range, so the line shows where the queries begin to raise.
    for (const int32_t button : {6, 7, -1})
        Report(*this, cv::Format(CV_LIT(u"mouse button {0}: {1}, down: {2}, up: {3}"), button,
                                 ErrorOf([button] { Input::GetMouseButton(button); }),
                                 ErrorOf([button] { Input::GetMouseButtonDown(button); }),
                                 ErrorOf([button] { Input::GetMouseButtonUp(button); })));
    Report(*this, cv::Format(CV_LIT(u"key named '': {0}"), ErrorOf([] { Input::GetKey(cv::Str(CV_LIT(u""))); })));
    Report(*this, cv::Format(CV_LIT(u"key named 'space' {0}"), TrueOrFalse(Input::GetKey(CV_LIT(u"space")))));
    // These queries are made outside ErrorOf, so an exception would leave Start before the line is
    // logged. The line relies on an unknown axis or button giving plain values.
    const cv::Str unknown = CV_LIT(u"No Such Axis");
    Report(*this, cv::Format(CV_LIT(u"axis 'No Such Axis' {0}, raw {1}, button {2}, down {3}, up {4}"),
                             Input::GetAxis(unknown), Input::GetAxisRaw(unknown), TrueOrFalse(Input::GetButton(unknown)),
                             TrueOrFalse(Input::GetButtonDown(unknown)), TrueOrFalse(Input::GetButtonUp(unknown))));
}

void InputProbe::Update()
{
    using VexraEngine::Input;
    const int32_t count = Input::get_touchCount();
    // The line is built up in pieces: each Format puts the text so far in {0} and adds to its end.
    // Each part is always present, so any difference shows up in the comparison at the end.
    cv::Str line = cv::Format(CV_LIT(u"touches {0}:"), count);
    static constexpr const char* kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    for (int32_t i = 0; i < count; ++i)
    {
        const VexraEngine::Touch touch = Input::GetTouch(i);
        const int32_t phase = static_cast<int32_t>(touch.get_phase());
        line = cv::Format(CV_LIT(u"{0}{1} finger {2} {3} at ({4}, {5})"), line, cv::Str(i == 0 ? "" : ","),
                          touch.get_fingerId(),
                          cv::Str(phase >= 0 && phase < 5 ? kPhases[phase] : "Other"), touch.get_position().x,
                          touch.get_position().y);
    }
    // The valid indices are 0 to count - 1, so count and -1 are the nearest ones outside. They are
    // asked on each frame because the upper bound moves with the number of touches.
    line = cv::Format(CV_LIT(u"{0} | GetTouch({1}): {2} | GetTouch(-1): {3}"), line, count,
                      ErrorOf([count] { Input::GetTouch(count); }), ErrorOf([] { Input::GetTouch(-1); }));
    // A mouse button can be asked for by number or by key code, button n being code 323 + n, so
    // button 0 is 323 and button 6 is 329. Both forms stand side by side, which makes a
    // disagreement visible.
    line = cv::Format(CV_LIT(u"{0} | mouse {1} keys {2}, down {3} {4}, up {5} {6}"), line,
                      Bits([](int32_t n) { return Input::GetMouseButton(n); }),
                      Bits([](int32_t n) { return Input::GetKey(323 + n); }),
                      Bits([](int32_t n) { return Input::GetMouseButtonDown(n); }),
                      Bits([](int32_t n) { return Input::GetKeyDown(323 + n); }),
                      Bits([](int32_t n) { return Input::GetMouseButtonUp(n); }),
                      Bits([](int32_t n) { return Input::GetKeyUp(323 + n); }));
    const Vector3f a = Input::get_acceleration();
    ReportChange(*this, shown, cv::Format(CV_LIT(u"{0} | acceleration ({1}, {2}, {3})"), line, a.x, a.y, a.z));

    // The frame as a script reads it.
    cv::Array<VexraEngine::Touch>* touches = Input::get_touches();
    cv::Str frame = CV_LIT(u"frame: touches [");
    // The same touches as above, taken this time from the array instead of by index, with movement
    // and tap count added.
    for (int32_t i = 0; i < touches->Length(); ++i)
    {
        const VexraEngine::Touch& touch = (*touches)[i];
        const int32_t phase = static_cast<int32_t>(touch.get_phase());
        frame = cv::Format(CV_LIT(u"{0}{1}{2} {3} ({4}, {5}) moved ({6}, {7}) taps {8}"), frame,
                           cv::Str(i == 0 ? "" : ", "), touch.get_fingerId(),
                           cv::Str(phase >= 0 && phase < 5 ? kPhases[phase] : "Other"), touch.get_position().x,
                           touch.get_position().y, touch.get_deltaPosition().x, touch.get_deltaPosition().y,
                           touch.get_tapCount());
    }
    // The key codes outside the mouse buttons' that are held, went down and came up.
    cv::Str held = CV_LIT(u""), down = CV_LIT(u""), up = CV_LIT(u"");
    // Puts a space before each code but the first, so codes 32 and 97 read as "32 97".
    auto add = [](cv::Str& list, int32_t code) {
        list = cv::Format(CV_LIT(u"{0}{1}{2}"), list, cv::Str(list.Length() == 0 ? "" : " "), code);
    };
    for (int32_t code = 1; code < 570; ++code)
    {
        // The mouse buttons' codes are already covered by the digits of the first line.
        if (code >= 323 && code <= 329)
            continue;
        if (Input::GetKey(code))
            add(held, code);
        if (Input::GetKeyDown(code))
            add(down, code);
        if (Input::GetKeyUp(code))
            add(up, code);
    }
    const Vector3f mouse = Input::get_mousePosition();
    frame = cv::Format(CV_LIT(u"{0}] | keys held [{1}] down [{2}] up [{3}] | any {4} down {5} | mouse ({6}, {7}, {8}) "
                              u"button 0 {9} down {10} up {11}"),
                       frame, held, down, up, TrueOrFalse(Input::get_anyKey()), TrueOrFalse(Input::get_anyKeyDown()),
                       mouse.x, mouse.y, mouse.z, TrueOrFalse(Input::GetMouseButton(0)),
                       TrueOrFalse(Input::GetMouseButtonDown(0)), TrueOrFalse(Input::GetMouseButtonUp(0)));
    // Has its own memory, apart from shown, so a change that concerns only one of the two lines
    // does not log the other again.
    ReportChange(*this, shownFrame, frame);
}

// --- Pointer ------------------------------------------------------------------------------------

void Pointer::Update()
{
    using VexraEngine::Input;
    // One event object is made on the first call and kept; PopEvent fills it anew each time, so
    // its values must be read before the next pop.
    if (event == nullptr)
        event = VexraEngine::Event::Create();
    static constexpr const char* kTypes[] = {"MouseDown", "MouseUp", "MouseMove", "MouseDrag"};
    // Empties the queue, so several events that arrive within one frame are each reported, in the
    // order they come out.
    while (VexraEngine::Event::PopEvent(event))
    {
        const int32_t type = event->get_type();
        const Vector2f at = event->get_mousePosition();
        Report(*this, cv::Format(CV_LIT(u"event {0} at ({1}, {2})"),
                                 cv::Str(type >= 0 && type < 4 ? kTypes[type] : "Other"), at.x, at.y));
    }
    const bool buttons[3] = {Input::GetMouseButton(0), Input::GetMouseButton(1), Input::GetMouseButton(2)};
    const float moveX = Input::GetAxis(CV_LIT(u"Mouse X"));
    const float moveY = Input::GetAxis(CV_LIT(u"Mouse Y"));
    // Frames without a held button or any axis movement stay silent. A release therefore shows
    // among the events above and not in this line.
    if (!buttons[0] && !buttons[1] && !buttons[2] && moveX == 0.0f && moveY == 0.0f)
        return;
    const Vector3f position = Input::get_mousePosition();
    Report(*this, cv::Format(CV_LIT(u"buttons {0}{1}{2} at ({3}, {4}), axes ({5}, {6})"), buttons[0] ? 1 : 0,
                             buttons[1] ? 1 : 0, buttons[2] ? 1 : 0, position.x, position.y, moveX, moveY));
}

// --- GUISample -------------------------------------------------------------------------------

void GUISample::LogPass(const cv::Str& where)
{
    if (logEvents == 0)
        return;
    // Indexed by the event type, so the order must not change: Repaint is 7 and Layout is 8, the
    // numbers tested below.
    static constexpr const char* kTypes[] = {"MouseDown", "MouseUp", "MouseMove", "MouseDrag", "KeyDown",
                                             "KeyUp",     "ScrollWheel", "Repaint", "Layout"};
    // The raw type is used because the ordinary one can change once a control has used the event.
    const int32_t type = VexraEngine::Event::get_current()->get_rawType();
    // A layout pass comes ahead of the pass it prepares, and alone it says nothing of interest. It
    // is held back until the next event shows whether it is worth a line.
    if (type == 8)
    {
        pendingLayout = where;
        return;
    }
    // The held layout is logged only if the next event reaches the same place and is no repaint.
    // Layout then MouseDown at "pass" logs both; Layout then Repaint logs nothing, which keeps
    // idle frames out of the log.
    if (pendingLayout == where && type != 7)
        Report(*this, cv::Format(CV_LIT(u"{0} Layout"), pendingLayout));
    // Forgotten whether it was logged or not, so that it cannot be attached to a later event.
    pendingLayout = nullptr;
    if (type != 7)
        Report(*this, cv::Format(CV_LIT(u"{0} {1}"), where, cv::Str(type >= 0 && type < 9 ? kTypes[type] : "Other")));
}

void GUISample::OnGUI()
{
    using VexraEngine::Event;
    using VexraEngine::GUI;
    // OnGUI runs once for each event, several times a frame, so the flag limits this part to the
    // first call. It is done here because the GUI's skin can be asked for only inside OnGUI.
    if (!reportedSkin)
    {
        reportedSkin = true;
        VexraEngine::GUISkin* skin = GUI::get_skin();
        Report(*this, skin != nullptr ? cv::Format(CV_LIT(u"skin {0}"), Quoted(skin->get_name()))
                                      : cv::Str(CV_LIT(u"no skin")));
        text = CV_LIT(u"Type here");
    }
    LogPass(CV_LIT(u"pass"));
    // Window answers the rectangle after any dragging. The position has to be stored and passed in
    // again, or the window would return to its old place on the next event. DoWindow is called
    // back to draw the contents.
    const Rectf next = GUI::Window(0, Rectf(x, y, width, height), cv::Bind<&GUISample::DoWindow>(this), CV_LIT(u"Sample"));
    if (next.x != x || next.y != y)
        Report(*this, cv::Format(CV_LIT(u"window at ({0}, {1}, {2}, {3})"), next.x, next.y, next.width, next.height));
    x = next.x;
    y = next.y;
}

void GUISample::DoWindow(int32_t)
{
    using VexraEngine::GUI;
    LogPass(CV_LIT(u"window pass"));
    GUI::Label(Rectf(10, 22, 150, 22), CV_LIT(u"A label"));
    // A button answers true only in the pass in which its click is completed, so a click gives one
    // line although the window is drawn many times.
    if (GUI::Button(Rectf(10, 46, 72, 26), CV_LIT(u"First")))
        Report(*this, CV_LIT(u"clicked First"));
    if (GUI::Button(Rectf(88, 46, 72, 26), CV_LIT(u"Second")))
        Report(*this, CV_LIT(u"clicked Second"));
    const bool was = sound;
    // The control keeps no state of its own: it is given the current value and answers the new
    // one. Comparing the two finds the pass in which it was switched.
    sound = GUI::Toggle(Rectf(10, 78, 150, 20), sound, CV_LIT(u"Sound"));
    if (sound != was)
        Report(*this, cv::Format(CV_LIT(u"sound {0}"), cv::Str(sound ? "on" : "off")));
    const cv::Str before = text;
    // Works like the toggle, with the text as the value; the field takes at most 24 characters.
    text = GUI::TextField(Rectf(10, 104, 150, 22), text, 24);
    if (!(text == before))
        Report(*this, cv::Format(CV_LIT(u"text {0}"), Quoted(text)));
    // Comes last, so that the controls have the first chance at the mouse. The strip is the top 20
    // units of the window, and its width of 10000 covers any window width used here.
    GUI::DragWindow(Rectf(0, 0, 10000, 20));
}

// --- GUIDashboard -----------------------------------------------------------------------------

void ChangeDashboardSkin(VexraEngine::GUISkin& skin)
{
    // The text colours differ between the styles (white label, yellow button, green and cyan
    // toggle, orange text field), so the picture tells which style drew a control.
    skin.get_label()->SetTextColor(0, ColorRGBAf(1, 1, 1, 1));
    skin.get_button()->SetPadding(6, 6, 3, 3);
    skin.get_button()->SetTextColor(0, ColorRGBAf(1, 1, 0, 1));
    skin.get_toggle()->SetTextColor(0, ColorRGBAf(0, 1, 0, 1));
    skin.get_toggle()->SetTextColor(4, ColorRGBAf(0, 1, 1, 1));
    skin.get_textField()->SetPadding(2, 2, 2, 2);
    skin.get_textField()->SetTextColor(0, ColorRGBAf(1, 0.5f, 0, 1));
}

void GUIDashboard::OnGUI()
{
    using namespace VexraEngine;
    // The skin is made on the first pass and kept, since building it for each event would be
    // wasteful. The password field is set up at the same time.
    if (skin == nullptr)
    {
        GUISkin* standard = GUI::get_skin();
        skin = static_cast<GUISkin*>(
            ScriptableObject::CreateInstanceFromType(cv::TypeObjectForClass(GUISkin::StaticClass())));
        // A new skin brings no font of its own, so the standard skin's is taken over; without a
        // standard skin it stays null.
        skin->m_Font = standard != nullptr ? standard->get_font() : nullptr;
        ChangeDashboardSkin(*skin);
        password = CV_LIT(u"");
    }
    GUI::set_skin(skin);
    GUI::Box(Rectf(0, 0, 128, 128), CV_LIT(u""));
    GUI::Label(Rectf(4, 2, 120, 16), CV_LIT(u"Player"));
    // Cleared first, so that the flag read after the button tells what the button did and not what
    // an earlier control left.
    GUI::set_changed(false);
    if (GUI::Button(Rectf(4, 20, 60, 18), CV_LIT(u"Apply")))
        Report(*this, cv::Format(CV_LIT(u"clicked Apply, changed {0}, event type {1} after it"),
                                 cv::Str(GUI::get_changed() ? "on" : "off"), Event::get_current()->get_type()));
    const bool wasOn = sound;
    sound = GUI::Toggle(Rectf(68, 20, 56, 18), sound, CV_LIT(u"Snd"));
    if (sound != wasOn)
        Report(*this, cv::Format(CV_LIT(u"sound {0}"), cv::Str(sound ? "on" : "off")));
    auto* tabs = cv::Array<System::String*>::New(2);
    (*tabs)[0] = CV_LIT(u"Easy");
    (*tabs)[1] = CV_LIT(u"Hard");
    const int32_t wasTab = tab;
    // The answer is the index of the chosen entry in tabs, 0 for Easy and 1 for Hard; the array
    // has to be filled before this call.
    tab = GUI::Toolbar(Rectf(4, 42, 120, 16), tab, tabs);
    if (tab != wasTab)
        Report(*this, cv::Format(CV_LIT(u"tab {0}"), tab));
    const cv::Str before = password;
    // The field draws a star for each character and takes at most 8; the member holds the text
    // that was typed.
    password = GUI::PasswordField(Rectf(4, 62, 120, 18), password, u'*', 8);
    if (!(password == before))
        Report(*this, cv::Format(CV_LIT(u"password {0}"), Quoted(password)));
    // Null puts the default skin back. Without it the special skin would stay set after this
    // method and colour whatever is drawn next.
    GUI::set_skin(nullptr);
}

// --- CullingWatcher ---------------------------------------------------------------------------

void CullingWatcher::Start()
{
    const Vector3f centre = get_transform()->get_position();
    // A negative count is taken as 0, which gives an empty array and a group that watches nothing.
    spheres = cv::Array<VexraEngine::BoundingSphere>::New(sphereCount > 0 ? sphereCount : 0);
    for (int32_t i = 0; i < spheres->Length(); ++i)
    {
        // Rings 2 to 40 units out, at heights -2 to 2.
        const float angle = static_cast<float>(i) * 0.29059727f;
        // Distance and height repeat at different intervals, 39 and 5, so the spheres spread out.
        // Sphere 40 has 40 % 39 = 1 and lies 3 units out, and with 40 % 5 = 0 it lies at height
        // -2.
        const float distance = 2.0f + static_cast<float>(i % 39);
        (*spheres)[i] = VexraEngine::BoundingSphere(
            centre + Vector3f(distance * std::cos(angle), static_cast<float>(i % 5) - 2.0f, distance * std::sin(angle)),
            0.25f);
    }
    group = cv::New<VexraEngine::CullingGroup>();
    group->Construct();
    group->SetBoundingSpheres(spheres);
    // Two distances divide the space into three bands: up to 10, from 10 to 25, and beyond. They
    // are measured from the centre taken above, which does not follow the object if it moves
    // later.
    cv::Array<float>* bands = cv::Array<float>::New(2);
    (*bands)[0] = 10.0f;
    (*bands)[1] = 25.0f;
    group->SetBoundingDistances(bands);
    group->SetDistanceReferencePoint(centre);
    group->set_targetCamera(targetCamera);
    // Bound last, when the spheres, distances and camera are all in place, so the first callbacks
    // refer to a complete setup.
    group->set_onStateChanged(cv::Bind<&CullingWatcher::OnStateChanged>(this));
    Report(*this, cv::Format(CV_LIT(u"Start: watching {0} spheres"), spheres->Length()));
}

void CullingWatcher::OnStateChanged(VexraEngine::CullingGroupEvent event)
{
    // visible is a running balance: three spheres that appear and one that vanishes leave
    // becameVisible at 3, becameInvisible at 1 and visible at 2.
    if (event.get_hasBecomeVisible())
    {
        ++becameVisible;
        ++visible;
    }
    else if (event.get_hasBecomeInvisible())
    {
        ++becameInvisible;
        --visible;
    }
    // Tested apart from visibility, because one event can carry both changes.
    if (event.get_currentDistance() != event.get_previousDistance())
        ++bandChanges;
}

void CullingWatcher::Update()
{
    // The three counters only grow, so their sum differs from the last one whenever an event was
    // counted. Changes that cancel out in visible are noticed as well, and many events between two
    // updates share one line.
    const int32_t changes = becameVisible + becameInvisible + bandChanges;
    if (changes == reported)
        return;
    reported = changes;
    Report(*this, cv::Format(CV_LIT(u"{0} visible; so far {1} became visible, {2} invisible, {3} changed band"), visible,
                             becameVisible, becameInvisible, bandChanges));
}

void CullingWatcher::OnDestroy()
{
    // The group holds a callback into this object, so it is disposed before the object goes. The
    // test covers an object destroyed before Start made the group.
    if (group != nullptr)
        group->Dispose();
    group = nullptr;
}

// --- Boot ---------------------------------------------------------------------------------------

void Boot::BeforeFirstScene()
{
    Debug::Log(CV_LIT(u"Boot: before the first scene loads"));
}

void Boot::AfterFirstScene()
{
    Debug::Log(CV_LIT(u"Boot: after the first scene has loaded"));
    // The built-in font as a script sees it: its material with that material's main texture and shader.
    auto* font = cv::As<VexraEngine::Font>(VexraEngine::Resources::GetBuiltinResource(
        cv::TypeObjectForClass(VexraEngine::Font::StaticClass()), CV_LIT(u"Arial.ttf")));
    // Each lookup passes a null on to the next, so the line is logged whichever part is missing
    // and shows "none" from that point on.
    VexraEngine::Material* material = font != nullptr ? font->get_material() : nullptr;
    VexraEngine::Texture* texture =
        material != nullptr ? material->GetTextureImpl(VexraEngine::Shader::PropertyToID(CV_LIT(u"_MainTex"))) : nullptr;
    VexraEngine::Shader* shader = material != nullptr ? material->get_shader() : nullptr;
    Debug::Log(cv::Format(CV_LIT(u"Boot: the built-in font's material is {0}, its main texture {1}, its shader {2}"),
                          material != nullptr ? Quoted(material->get_name()) : cv::Str(CV_LIT(u"none")),
                          texture != nullptr ? Quoted(texture->get_name()) : cv::Str(CV_LIT(u"none")),
                          shader != nullptr ? Quoted(shader->get_name()) : cv::Str(CV_LIT(u"none"))));
}

// --- SamplePipeline and its asset ---------------------------------------------------------------

void SamplePipeline::Render(VexraEngine::Experimental::Rendering::ScriptableRenderContext context,
                            cv::Array<VexraEngine::Camera*>* cameras)
{
    // The call and its arguments are recorded before the null test, so a call without cameras
    // still counts as a render.
    ++renders;
    lastCameras = cameras;
    lastContext = context.m_LoopPtr;
    if (cameras == nullptr)
        return;
    for (int32_t i = 0; i < cameras->Length(); ++i)
    {
        VexraEngine::Camera* camera = (*cameras)[i];
        if (camera == nullptr)
            continue;
        // Clear works on the active target, so the target must be set first. A camera without a
        // target texture gives null, which means the screen.
        VexraEngine::RenderTexture::set_active(camera->get_targetTexture());
        VexraEngine::GL::Clear(true, true, camera->get_backgroundColor());
        ++clearedCameras;
    }
    // Leaves the screen active instead of the last camera's texture, so later drawing does not
    // land in that texture.
    VexraEngine::RenderTexture::set_active(nullptr);
}

void SamplePipelineAsset::DestroyCreatedInstances()
{
    // Counted even when there is nothing to destroy, so cleanups tells how often the engine asked.
    ++cleanups;
    if (pipelines == nullptr)
        return;
    // Each pipeline is marked before the list is emptied, so code that still holds one can see
    // that it is no longer in use.
    for (int32_t i = 0; i < pipelines->get_Count(); ++i)
        (*pipelines)[i]->disposed = true;
    pipelines->Clear();
}

VexraEngine::Experimental::Rendering::IPipeline* SamplePipelineAsset::CreatePipeline()
{
    if (pipelines == nullptr)
        pipelines = cv::New<cv::List<SamplePipeline*>>();
    SamplePipeline* pipeline = cv::New<SamplePipeline>();
    // Kept in the list so that DestroyCreatedInstances can reach it later; without this entry the
    // pipeline would never be marked as disposed. created goes on counting across cleanups.
    pipelines->Add(pipeline);
    ++created;
    return pipeline;
}

// --- GreyscaleEffect, InvertEffect -----------------------------------------------------------------

namespace
{
// The effect's material, made on its first call from the shader it names; the blit through it.
void BlitThroughShader(VexraEngine::MonoBehaviour& effect, const cv::Str& shader, VexraEngine::Material*& material,
                       VexraEngine::RenderTexture* source, VexraEngine::RenderTexture* destination)
{
    // material is a reference to the effect's own member, so it is made once for each effect and
    // found again on later calls. The report sits in the same branch and is logged once too.
    if (material == nullptr)
    {
        material = cv::New<VexraEngine::Material>();
        material->ConstructWithShader(VexraEngine::Shader::Find(shader));
        Report(effect, cv::Format(CV_LIT(u"first OnRenderImage, with {0} into {1}"), Quoted(shader),
                                  destination == nullptr ? CV_LIT(u"the screen") : CV_LIT(u"a texture")));
    }
    // Done on each call, the first included, since without the blit the destination would receive
    // no image.
    VexraEngine::Graphics::Blit(source, destination, material);
}
}  // namespace

void GreyscaleEffect::OnRenderImage(VexraEngine::RenderTexture* source, VexraEngine::RenderTexture* destination)
{
    BlitThroughShader(*this, shader, material, source, destination);
}

void InvertEffect::OnRenderImage(VexraEngine::RenderTexture* source, VexraEngine::RenderTexture* destination)
{
    BlitThroughShader(*this, shader, material, source, destination);
}

void EventBurst::Update()
{
    // Sends one event in each Update until count have gone, so a burst of 10 is spread over ten
    // frames.
    if (sent >= count)
        return;
    if (handler == nullptr)
        handler = VexraEngine::Analytics::VexraAnalyticsHandler::Create();
    VexraEngine::Analytics::CustomEventData* event = VexraEngine::Analytics::CustomEventData::Create(CV_LIT(u"burst"));
    event->AddInt32(CV_LIT(u"n"), sent);
    const int32_t result = handler->SendCustomEvent(event);
    // Released as soon as it has been sent; a new event is made for the next frame, while the
    // handler is kept until OnDestroy.
    event->Dispose();
    ++sent;
    // The codes are collected with a space after each, so three sends that answer 0 leave "0 0 0
    // ".
    results = cv::Format(CV_LIT(u"{0}{1} "), results, result);
}

void EventBurst::OnDestroy()
{
    // The handler is made on the first send, so it is null here if no event was ever sent.
    if (handler != nullptr)
        handler->Dispose();
    handler = nullptr;
}

// --- Physics probes -----------------------------------------------------------------------------

namespace
{
cv::Str Fixed3(float value)
{
    char text[32];
    // The sum turns an exact negative zero into plain zero and leaves other values alone; 1.23456
    // is shown as 1.235.
    std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(value) + 0.0);   // no "-0.000"
    return cv::Str(text);
}

cv::Str NameOf(VexraEngine::Object* object)
{
    return VexraEngine::Object::op_Implicit(object) ? object->get_name() : cv::Str(CV_LIT(u"nothing"));
}

void ReportMotion(VexraEngine::MonoBehaviour& probe, int32_t frame, float height, float speed)
{
    Report(probe, cv::Format(CV_LIT(u"frame {0} height {1} speed {2}"), frame, Fixed3(height), Fixed3(speed)));
}

void ReportRest(VexraEngine::MonoBehaviour& probe, float height, float restHeight, float speed)
{
    // Both conditions are needed: at the top of a bounce the speed is near zero while the height
    // is wrong, and in passing the rest height the speed is too great.
    const bool resting = std::fabs(height - restHeight) < 0.02f && speed < 0.01f;
    // Shows the expected height and not the measured one: a body at 0.51 with a rest height of 0.5
    // logs "resting at 0.500", so small differences between runs do not change the line.
    Report(probe, cv::Format(CV_LIT(u"{0} at {1}"), resting ? CV_LIT(u"resting") : CV_LIT(u"moving"), Fixed3(restHeight)));
}
}  // namespace

void PhysicsProbe::Update()
{
    ++frame;
    // Lets through each multiple of every, and the last frame in any case: with every at 10 and
    // frames at 25 the reports come at 10, 20 and 25.
    if (frame > frames || (frame % every != 0 && frame != frames))
        return;
    VexraEngine::Rigidbody* body = GetComponent<VexraEngine::Rigidbody>();
    if (!VexraEngine::Object::op_Implicit(body))
    {
        Debug::LogError(CV_LIT(u"PhysicsProbe: no rigid body on its game object"), this);
        return;
    }
    const float height = get_transform()->get_position().y;
    const float speed = Magnitude(body->get_velocity());
    ReportMotion(*this, frame, height, speed);
    if (frame != frames)
        return;
    ReportRest(*this, height, restHeight, speed);
    VexraEngine::RaycastHit hit;
    const Vector3f down(0.0f, -1.0f, 0.0f);
    // The ray starts at a configured point and not at the body, so it tests the scene
    // independently of where the body came to lie.
    if (!VexraEngine::Physics::Raycast(Vector3f(rayX, rayY, rayZ), down, &hit))
        Report(*this, CV_LIT(u"ray hits nothing"));
    else
        Report(*this, cv::Format(CV_LIT(u"ray hits {0} at {1} {2} {3} normal {4} {5} {6} distance {7}"),
                                 NameOf(hit.get_collider()), Fixed3(hit.get_point().x), Fixed3(hit.get_point().y),
                                 Fixed3(hit.get_point().z), Fixed3(hit.get_normal().x), Fixed3(hit.get_normal().y),
                                 Fixed3(hit.get_normal().z), Fixed3(hit.get_distance())));
    // Straight down through the body: the body first, then what it rests on.
    const Vector3f above = get_transform()->get_position() + Vector3f(0.0f, 5.0f, 0.0f);
    // Starts 5 units above the body and has no length limit, so it passes through the body and
    // reaches what lies below it.
    cv::Array<VexraEngine::RaycastHit>* all =
        VexraEngine::Physics::RaycastAll(above, down, __builtin_huge_valf(), VexraEngine::Physics::kDefaultRaycastLayers, 0);
    for (int32_t i = 0; i < all->Length(); ++i)
        Report(*this, cv::Format(CV_LIT(u"through the body {0}: {1} at {2}"), i, NameOf((*all)[i].get_collider()),
                                 Fixed3((*all)[i].get_point().y)));
    // A sphere a little larger than the ball touches the ball and what it rests on, in either order.
    cv::Array<VexraEngine::Collider*>* touching = VexraEngine::Physics::OverlapSphere(get_transform()->get_position(), 0.6f);
    // The conditional picks the counter that is raised. A ball lying on a single floor gives one
    // for itself and one other, without relying on the order of the array.
    int32_t ball = 0, rest = 0;
    for (int32_t i = 0; i < touching->Length(); ++i)
        ++((*touching)[i]->get_gameObject() == get_gameObject() ? ball : rest);
    Report(*this, cv::Format(CV_LIT(u"overlap touches itself {0} and {1} other"), ball, rest));
}

void PhysicsProbe::OnCollisionEnter(VexraEngine::Collision* collision)
{
    if (collision == nullptr)
        return;
    // Each contact point, as a script walks the collision itself.
    int32_t contacts = 0;
    // Stays zero when the collision has no contact points; otherwise it takes the first point's
    // normal, while all points are counted.
    Vector3f normal(0.0f, 0.0f, 0.0f);
    System::Collections::IEnumerator* points = collision->GetEnumerator();
    while (points->MoveNext())
    {
        const auto point = cv::UnboxAs<VexraEngine::ContactPoint>(points->get_Current());
        if (contacts++ == 0)
            normal = point.get_normal();
    }
    // frame + 1 because collisions are reported in the physics step, which runs before Update has
    // counted the current frame.
    Report(*this, cv::Format(CV_LIT(u"frame {0} enters {1} (body {2}) with {3} contacts, normal {4} {5} {6}"), frame + 1,
                             NameOf(collision->get_collider()), NameOf(collision->get_rigidbody()), contacts,
                             Fixed3(normal.x), Fixed3(normal.y), Fixed3(normal.z)));
}

// --- Particle driver ----------------------------------------------------------------------------

namespace
{
using DrivenParticles = cv::Array<VexraEngine::ParticleSystem::Particle>;
// An x position that no particle here has. Slots that still show it after GetParticles were not
// written.
constexpr float kUnreadMark = -99.0f;

cv::Str Point3(const Vector3f& v)
{
    return cv::Format(CV_LIT(u"{0} {1} {2}"), Fixed3(v.x), Fixed3(v.y), Fixed3(v.z));
}

cv::Str ClassNameOf(VexraEngine::MonoBehaviour& behaviour) { return cv::Str(behaviour.GetClass()->name); }

// The plane's events into a fresh list: logged when there are any.
void ReportPlaneEvents(VexraEngine::MonoBehaviour& driver, int32_t frame, VexraEngine::ParticleSystem* system,
                       const cv::Str& plane, int32_t sent)
{
    VexraEngine::GameObject* target = VexraEngine::GameObject::Find(plane);
    if (!VexraEngine::Object::op_Implicit(target))
    {
        Debug::LogError(cv::Format(CV_LIT(u"{0}: no game object '{1}'"), ClassNameOf(driver), plane), &driver);
        return;
    }
    // A new list for each call, so the count in the line comes from this call alone. The returned
    // number, the list's size and the number sent stand together, and a mismatch can be seen.
    auto* events = cv::New<System::Collections::Generic::List<VexraEngine::ParticleCollisionEvent>>();
    const int32_t got = VexraEngine::ParticleSystemExtensionsImpl::GetCollisionEvents(system, target, events);
    if (got == 0)
        return;
    Report(driver, cv::Format(CV_LIT(u"frame {0} {1}: {2} events of {3} sent, list count {4}"), frame, plane, got, sent,
                              events->get_Count()));
    for (int32_t i = 0; i < events->get_Count(); ++i)
    {
        const VexraEngine::ParticleCollisionEvent e = (*events)[i];
        Report(driver, cv::Format(CV_LIT(u"  event {0}: collider {1} normal {2} at {3}"), i, NameOf(e.get_collider()),
                                  Point3(e.get_normal()), Point3(e.get_intersection())));
    }
}

// The particle driver's frames (ParticleDriver, SparkProbe): the burst at the emit frame, the read
// and the moves a frame later, then the planes' events; the frame is the driver's, counted already.
template <class Driver>
void DriveParticles(Driver& driver, VexraEngine::ParticleSystem* system)
{
    // Both drivers fit this template because they have members of the same names: frame, count,
    // emitFrame, floor, wall, sentDown and sentAcross. The frame must be raised before the call.
    const int32_t frame = driver.frame;
    const int32_t count = driver.count;
    if (frame == driver.emitFrame)
    {
        system->Emit(count);
        const VexraEngine::ParticleSystem::MainModule main = system->get_main();
        Report(driver, cv::Format(CV_LIT(u"frame {0} emitted {1}: count {2}, playing {3}, start lifetime {4}, at most {5}"),
                                  frame, count, system->get_particleCount(), system->get_isPlaying() ? 1 : 0,
                                  Fixed3(main.get_startLifetime().m_ConstantMax), main.get_maxParticles()));
        return;
    }
    if (frame == driver.emitFrame + 1)
    {
        // Four slots more than were emitted, all marked beforehand. With a count of 6 there are 10
        // slots, and if 6 particles are read, 4 untouched ones show that nothing was written past
        // the end.
        DrivenParticles* particles = DrivenParticles::New(count + 4);
        for (int32_t i = 0; i < particles->Length(); ++i)
            particles->Elements()[i].m_Position = Vector3f(kUnreadMark, 0.0f, 0.0f);
        const int32_t n = system->GetParticles(particles);
        int32_t untouched = 0;
        for (int32_t i = n; i < particles->Length(); ++i)
            untouched += particles->Elements()[i].m_Position.x == kUnreadMark ? 1 : 0;
        Report(driver, cv::Format(CV_LIT(u"frame {0} read {1} into {2}, {3} past them untouched"), frame, n,
                                  particles->Length(), untouched));
        for (int32_t i = 0; i < n; ++i)
        {
            const VexraEngine::ParticleSystem::Particle& p = particles->Elements()[i];
            Report(driver, cv::Format(CV_LIT(u"  particle {0} at {1} remaining {2} of {3}"), i, Point3(p.get_position()),
                                      Fixed3(p.get_remainingLifetime()), Fixed3(p.get_startLifetime())));
        }
        // Even ones half a unit above the floor falling, odd ones half a unit before the wall flying
        // at it: each reaches its plane within the next frame.
        for (int32_t i = 0; i < n; ++i)
        {
            // At 25 units a second, half a unit takes 0.02 s. The starting points put the floor at
            // -0.5 - 0.5 = -1 and the wall at 1.5 + 0.5 = 2; a scene with its planes elsewhere
            // needs other numbers here.
            VexraEngine::ParticleSystem::Particle& p = particles->Elements()[i];
            const bool down = i % 2 == 0;
            p.m_Position = down ? Vector3f(0.0f, -0.5f, 0.0f) : Vector3f(1.5f, 0.0f, 0.0f);
            p.m_Velocity = down ? Vector3f(0.0f, -25.0f, 0.0f) : Vector3f(25.0f, 0.0f, 0.0f);
            (down ? driver.sentDown : driver.sentAcross)++;
        }
        // The array is a copy, so the moves take effect only when it is handed back. Reading into
        // a second array then shows what the system really stored.
        system->SetParticles(particles, n);
        DrivenParticles* moved = DrivenParticles::New(n);
        const int32_t back = system->GetParticles(moved);
        Report(driver, cv::Format(CV_LIT(u"frame {0} moved {1}: first at {2}, second at {3}"), frame, back,
                                  back > 0 ? Point3(moved->Elements()[0].get_position()) : cv::Str(CV_LIT(u"-")),
                                  back > 1 ? Point3(moved->Elements()[1].get_position()) : cv::Str(CV_LIT(u"-"))));
        return;
    }
    // Reached from two frames after the emission on, since the two branches above return. The
    // planes are asked on each of these frames, and a plane without events logs nothing.
    ReportPlaneEvents(driver, frame, system, driver.floor, driver.sentDown);
    ReportPlaneEvents(driver, frame, system, driver.wall, driver.sentAcross);
}
}  // namespace

void ParticleDriver::Update()
{
    ++frame;
    // Frames before the emission have to be kept out, because DriveParticles would take them for
    // frames on which to look for collision events.
    if (frame < emitFrame || frame > frames)
        return;
    VexraEngine::ParticleSystem* system = GetComponent<VexraEngine::ParticleSystem>();
    if (!VexraEngine::Object::op_Implicit(system))
    {
        Debug::LogError(CV_LIT(u"ParticleDriver: no particle system on its game object"), this);
        return;
    }
    DriveParticles(*this, system);
}

// --- Probes of the scripted scene's other areas -------------------------------------------------

namespace
{
VexraEngine::ParticleSystem* SystemNamed(const cv::Str& name)
{
    VexraEngine::GameObject* object = VexraEngine::GameObject::Find(name);
    return VexraEngine::Object::op_Implicit(object) ? object->GetComponent<VexraEngine::ParticleSystem>() : nullptr;
}

int32_t PlayingFlag(VexraEngine::ParticleSystem* system)
{
    // A missing system counts as not playing, so the flag can be logged without a test by the
    // caller.
    return VexraEngine::Object::op_Implicit(system) && system->get_isPlaying() ? 1 : 0;
}
}  // namespace

void SparkProbe::Update()
{
    ++frame;
    if (frame > frames)
        return;
    VexraEngine::ParticleSystem* system = GetComponent<VexraEngine::ParticleSystem>();
    VexraEngine::ParticleSystem* childSystem = SystemNamed(child);
    VexraEngine::ParticleSystem* hiddenSystem = SystemNamed(hidden);
    if (!VexraEngine::Object::op_Implicit(system) || !VexraEngine::Object::op_Implicit(childSystem) ||
        !VexraEngine::Object::op_Implicit(hiddenSystem))
    {
        Debug::LogError(CV_LIT(u"SparkProbe: a particle system is missing"), this);
        return;
    }
    if (frame == 1 || frame == 2)
    {
        if (frame == 1)
        {
            // The hidden system is stopped on its own first, then this system together with its
            // children. All three therefore start from a known state, and the flags after the Play
            // on frame 2 show which of them it started.
            hiddenSystem->Stop(false, 0);
            system->Stop(true, 0);
        }
        else
            system->Play();
        Report(*this, cv::Format(CV_LIT(u"frame {0} {1}: itself {2}, {3} {4}, {5} {6}"), frame,
                                 frame == 1 ? CV_LIT(u"stopped") : CV_LIT(u"played"), PlayingFlag(system), child,
                                 PlayingFlag(childSystem), hidden, PlayingFlag(hiddenSystem)));
        // Frames 1 and 2 end here, so emitFrame has to be 3 or more; with a smaller one the burst
        // would never be emitted.
        return;
    }
    if (frame >= emitFrame)
        DriveParticles(*this, system);
}

namespace
{
cv::Str StateName(const VexraEngine::AnimatorStateInfo& info, const cv::Str& a, const cv::Str& b)
{
    // Compares the hash of the bare state name, without layer or machine, so a and b must be given
    // that way. A state that is neither shows as a question mark.
    if (info.m_ShortNameHash == VexraEngine::Animator::StringToHash(a))
        return a;
    if (info.m_ShortNameHash == VexraEngine::Animator::StringToHash(b))
        return b;
    return cv::Str(CV_LIT(u"?"));
}
}  // namespace

void MotionProbe::Update()
{
    ++frame;
    if (frame > frames)
        return;
    // An Animation component takes precedence: if there is one, this block handles the frame and
    // returns, and the Animator part below is used only without it.
    if (VexraEngine::Animation* animation = GetComponent<VexraEngine::Animation>();
        VexraEngine::Object::op_Implicit(animation))
    {
        if (frame == 1)
        {
            const bool played = animation->Play(play);
            Report(*this, cv::Format(CV_LIT(u"frame 1 plays {0}: {1}, states {2}"), play, played ? 1 : 0,
                                     animation->GetStateCount()));
        }
        // Comes after the Play of frame 1, so the clip is started even when frame 1 is not among
        // the reported frames.
        if (frame % every != 0 && frame != frames)
            return;
        VexraEngine::AnimationState* state = animation->get_Item(play);
        VexraEngine::Transform* moved = get_transform()->Find(bone);
        if (!VexraEngine::TrackedReference::IsPresent(state) || !VexraEngine::Object::op_Implicit(moved))
        {
            Debug::LogError(CV_LIT(u"MotionProbe: the state or the bone is missing"), this);
            return;
        }
        Report(*this, cv::Format(CV_LIT(u"frame {0} {1} time {2} weight {3} playing {4}, {5} at {6}"), frame, play,
                                 Fixed3(state->get_time()), Fixed3(state->get_weight()), animation->get_isPlaying() ? 1 : 0,
                                 bone, Fixed3(moved->get_localPosition().y)));
        return;
    }
    VexraEngine::Animator* animator = GetComponent<VexraEngine::Animator>();
    if (!VexraEngine::Object::op_Implicit(animator))
    {
        Debug::LogError(CV_LIT(u"MotionProbe: no animation and no animator on its game object"), this);
        return;
    }
    if (frame == fadeFrame)
    {
        animator->CrossFade(fadeTo, fadeLength);
        Report(*this, cv::Format(CV_LIT(u"frame {0} cross-fades to {1} over {2}"), frame, fadeTo, Fixed3(fadeLength)));
    }
    // The frame after the fade began is reported as well, whatever the interval, because it is the
    // first on which the transition can show.
    if (frame % every != 0 && frame != frames && frame != fadeFrame + 1)
        return;
    const VexraEngine::AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(0);
    cv::Str line = cv::Format(CV_LIT(u"frame {0} in {1} at {2}"), frame, StateName(current, play, fadeTo),
                              Fixed3(current.m_NormalizedTime));
    Report(*this, cv::Format(CV_LIT(u"{0}, length {1}, in transition {2}"), line, Fixed3(current.m_Length),
                             animator->IsInTransition(0) ? 1 : 0));
}

// Supplies the clip's samples: a sine of 440 Hz at half amplitude. position runs on from call to
// call, so the blocks join without a jump. At a frequency of 44100 one wave takes about 100
// samples. The counters tell Update how the engine asked for the data.
void ToneProbe::Fill(cv::Array<float>* data)
{
    ++reads;
    samplesRead += data->Length();
    for (int32_t i = 0; i < data->Length(); ++i, ++position)
    {
        const float value = 0.5f * std::sin(2.0f * 3.14159265358979f * 440.0f * static_cast<float>(position) /
                                            static_cast<float>(frequency));
        (*data)[i] = value;
        peak = std::fmax(peak, std::fabs(value));
    }
}

void ToneProbe::Seek(int32_t at)
{
    ++positions;
    // The next Fill continues from this sample, so the wave belongs to its place in the clip and
    // not to the number of calls.
    position = at;
}

void ToneProbe::Update()
{
    ++frame;
    VexraEngine::AudioSource* source = GetComponent<VexraEngine::AudioSource>();
    if (frame > frames || !VexraEngine::Object::op_Implicit(source))
        return;
    if (frame == 1)
    {
        // One channel and no streaming, with Fill and Seek as the sources of the data. The line
        // below logs the counters as they stand right after the creation.
        VexraEngine::AudioClip* clip = VexraEngine::AudioClip::Create(
            CV_LIT(u"Tone"), samples, 1, frequency, false, cv::Bind<&ToneProbe::Fill>(this), cv::Bind<&ToneProbe::Seek>(this));
        Report(*this, cv::Format(CV_LIT(u"frame 1 made {0} of {1} s: {2} samples read in {3} calls, peak {4}, {5} positions set"),
                                 clip->get_name(), Fixed3(clip->get_length()), samplesRead, reads, Fixed3(peak), positions));
        source->set_clip(clip);
        // Looped, so that it still plays at the last frame however long the frames take: the
        // half second of samples lasts fewer frames on a slow machine.
        source->set_loop(true);
        source->Play();
        Report(*this, cv::Format(CV_LIT(u"frame 1 plays it: {0}"), source->get_isPlaying() ? 1 : 0));
        return;
    }
    // The counters are logged again at the end, so a comparison with frame 1 shows whether playing
    // made the engine read more samples.
    if (frame == frames)
        Report(*this, cv::Format(CV_LIT(u"frame {0} still playing {1}, {2} samples read in {3} calls"), frame,
                                 source->get_isPlaying() ? 1 : 0, samplesRead, reads));
}

void Physics2DProbe::OnCollisionEnter2D(VexraEngine::Collision2D* collision)
{
    if (collision == nullptr)
        return;
    cv::Array<VexraEngine::ContactPoint2D>* contacts = collision->get_contacts();
    // Only the first contact's normal is shown; without contacts it is zero.
    const Vector2f normal = contacts->Length() > 0 ? (*contacts)[0].get_normal() : Vector2f(0.0f, 0.0f);
    Report(*this, cv::Format(CV_LIT(u"frame {0} enters {1} with {2} contacts, normal {3} {4}"), frame + 1,
                             NameOf(collision->get_collider()), contacts->Length(), Fixed3(normal.x), Fixed3(normal.y)));
}

void Physics2DProbe::Update()
{
    ++frame;
    const Vector3f position = get_transform()->get_position();
    const float now = VexraEngine::Time::get_time();
    // The speed comes from the distance covered since the last Update, not from the body: 0.1
    // units in 0.02 s make 5. The first frame has no earlier position and counts as 0, as does a
    // frame in which no time has passed, which also avoids a division by zero.
    const float elapsed = now - lastTime;
    const float speed = frame > 1 && elapsed > 0.0f ? Magnitude(position - last) / elapsed : 0.0f;
    // Stored on each frame, ahead of the early return, so that the speed spans one frame and not
    // the whole interval between two reports.
    last = position;
    lastTime = now;
    if (frame > frames || (frame % every != 0 && frame != frames))
        return;
    ReportMotion(*this, frame, position.y, speed);
    if (frame != frames)
        return;
    ReportRest(*this, position.y, restHeight, speed);
    const VexraEngine::RaycastHit2D hit = VexraEngine::Physics2D::Raycast(Vector2f(rayX, rayY), Vector2f(0.0f, -1.0f));
    // The 2D ray answers a hit by value in any case, so a miss is recognised by its missing
    // collider.
    if (!VexraEngine::Object::op_Implicit(hit.get_collider()))
        Report(*this, CV_LIT(u"ray hits nothing"));
    else
        Report(*this, cv::Format(CV_LIT(u"ray hits {0} at {1} {2} normal {3} {4} distance {5}"), NameOf(hit.get_collider()),
                                 Fixed3(hit.get_point().x), Fixed3(hit.get_point().y), Fixed3(hit.get_normal().x),
                                 Fixed3(hit.get_normal().y), Fixed3(hit.get_distance())));
    // A point just under the crate lies inside what it rests on; one above the crate in nothing.
    const Vector2f under(position.x, position.y - 0.6f);
    const Vector2f above(position.x, position.y + 2.0f);
    VexraEngine::Collider2D* inside = VexraEngine::Physics2D::OverlapPoint(under, VexraEngine::Physics2D::kDefaultRaycastLayers);
    VexraEngine::Collider2D* outside = VexraEngine::Physics2D::OverlapPoint(above, VexraEngine::Physics2D::kDefaultRaycastLayers);
    Report(*this, cv::Format(CV_LIT(u"point under is in {0}, point above in {1}"),
                             VexraEngine::Object::op_Implicit(inside) ? NameOf(inside) : cv::Str(CV_LIT(u"nothing")),
                             VexraEngine::Object::op_Implicit(outside) ? NameOf(outside) : cv::Str(CV_LIT(u"nothing"))));
}

// Makes the network view watch this script, so that OnSerializeNetworkView below is called to
// write the position. Done in Awake, before Start opens the server.
void NetHost::Awake() { GetComponent<VexraEngine::NetworkView>()->set_observed(this); }

void NetHost::Start()
{
    // Route 1 goes through a proxy, 2 through a facilitator with address translation, and 3
    // registers at a master server. The proxy, the facilitator and the timeout are set first
    // because starting the server makes use of them.
    if (route == 1)
        VexraEngine::Network::UseProxy(CV_LIT(u"127.0.0.1"), servicePort);
    if (route == 2)
        VexraEngine::Network::SetFacilitator(CV_LIT(u"127.0.0.1"), servicePort);
    if (timeout > 0)
        VexraEngine::Network::set_connectionTimeout(timeout);
    // Admits 4 connections and asks for port 0, which leaves the choice to the system; the actual
    // port is therefore read back and logged below.
    if (!VexraEngine::Network::InitializeServer(4, 0, route == 2))
    {
        Debug::LogError(CV_LIT(u"NetHost: the server did not start"), this);
        return;
    }
    VexraEngine::NetworkPlayer self = VexraEngine::Network::get_player();
    Report(*this, cv::Format(CV_LIT(u"listening on port {0} guid {1}"), self.get_port(), self.get_guid()));
    // Comes after the server has started, since the master server has to be told of a host that
    // can be reached.
    if (route == 3)
    {
        VexraEngine::MasterServer::set_ipAddress(CV_LIT(u"127.0.0.1"));
        VexraEngine::MasterServer::set_port(servicePort);
        VexraEngine::MasterServer::RegisterHost(CV_LIT(u"vexra-players"), CV_LIT(u"Two players"), CV_LIT(u"on loopback"));
    }
    if (testerPort > 0)
        VexraEngine::Network::SetConnectionTester(CV_LIT(u"127.0.0.1"), testerPort);
    // Calls Hit by its name with the number 42 on all players. The buffered mode also repeats the
    // call to those who join later, so a guest that connects after this line still gets it.
    cv::Array<System::Object*>* arguments = cv::Array<System::Object*>::New(1);
    (*arguments)[0] = cv::BoxValue(int32_t(42));
    GetComponent<VexraEngine::NetworkView>()->RPC(CV_LIT(u"Hit"), VexraEngine::RPCMode::AllBuffered, arguments);
}

void NetHost::Update()
{
    if (testerPort > 0 && !tested)
    {
        const VexraEngine::ConnectionTesterStatus status = VexraEngine::Network::TestConnection();
        // The test runs over several frames and answers Undetermined until it has finished, so it
        // is asked again on each Update and reported once.
        if (status != VexraEngine::ConnectionTesterStatus::Undetermined)
        {
            tested = true;
            Report(*this, cv::Format(CV_LIT(u"connection test: {0}"), static_cast<int32_t>(status)));
        }
    }
    ++frame;
    // Moves the position now and then so that the guest has something new to receive. 0.125 is
    // exact in binary, so eight moves add exactly 1.
    if (frame % every == 0)
        position.x += 0.125f;
}

void NetHost::OnSerializeNetworkView(VexraEngine::BitStream* stream, VexraEngine::NetworkMessageInfo)
{
    stream->Serialize(position);
}

void NetHost::OnPlayerConnected(VexraEngine::NetworkPlayer player)
{
    ++joined;
    Report(*this, cv::Format(CV_LIT(u"player {0} connected"), player.index));
}

void NetHost::OnPlayerDisconnected(VexraEngine::NetworkPlayer player)
{
    // The buffered calls and the objects of the player who left are removed; otherwise someone who
    // joins later would still be sent them.
    VexraEngine::Network::RemoveRPCs(player);
    VexraEngine::Network::DestroyPlayerObjects(player);
    Report(*this, cv::Format(CV_LIT(u"player {0} disconnected"), player.index));
    // The host's run ends with the first guest that leaves.
    VexraEngine::Application::Quit();
}

void NetHost::OnServerInitialized(VexraEngine::NetworkPlayer player)
{
    // The proxy's grant of a relay port (-2; -1 when it had none).
    Report(*this, player.index == -2 ? CV_LIT(u"relay ready") : CV_LIT(u"relay refused"));
}

void NetHost::Hit(int32_t value, VexraEngine::NetworkMessageInfo info)
{
    Report(*this, cv::Format(CV_LIT(u"hit {0} from {1}"), value, info.get_sender().index));
}

void NetGuest::Awake() { GetComponent<VexraEngine::NetworkView>()->set_observed(this); }

void NetGuest::Start()
{
    if (route == 1)
        VexraEngine::Network::UseProxy(CV_LIT(u"127.0.0.1"), servicePort);
    if (route == 2)
        VexraEngine::Network::SetFacilitator(CV_LIT(u"127.0.0.1"), servicePort);
    // Only asks for the list and returns, as the answer arrives later; Update then makes the
    // connection.
    if (route == 3)
    {
        VexraEngine::MasterServer::set_ipAddress(CV_LIT(u"127.0.0.1"));
        VexraEngine::MasterServer::set_port(servicePort);
        VexraEngine::MasterServer::RequestHostList(CV_LIT(u"vexra-players"));
        return;
    }
    // Route 2 names the host by its guid, which the facilitator resolves; the others use the
    // loopback address and a port. A result other than 0 is an immediate failure, while one found
    // later comes through OnFailedToConnect.
    const int32_t result = route == 2 ? VexraEngine::Network::Connect(guid, CV_LIT(u""))
                                      : VexraEngine::Network::Connect(CV_LIT(u"127.0.0.1"), port, CV_LIT(u""));
    if (result != 0)
        Debug::LogError(cv::Format(CV_LIT(u"NetGuest: cannot connect ({0})"), result), this);
}

void NetGuest::Update()
{
    // Through the master server: the host list is asked again until it names the host (the host
    // may not have registered yet), then the guest connects to the address it got.
    if (route != 3 || connecting)
        return;
    cv::Array<VexraEngine::HostData*>* hosts = VexraEngine::MasterServer::PollHostList();
    if (hosts->Length() == 0)
    {
        // Asks again only when the frame number is a multiple of 30, so that an empty list does
        // not cause a request on each frame.
        if (VexraEngine::Time::get_frameCount() % 30 == 0)
            VexraEngine::MasterServer::RequestHostList(CV_LIT(u"vexra-players"));
        return;
    }
    VexraEngine::HostData* host = (*hosts)[0];
    // Set before the attempt and left set whatever its result, so that later updates do not
    // connect a second time.
    connecting = true;
    Report(*this, cv::Format(CV_LIT(u"found '{0}' ({1}) at port {2}"), host->gameName, host->comment, host->port));
    const int32_t result = VexraEngine::Network::Connect((*host->ip)[0], host->port, CV_LIT(u""));
    if (result != 0)
        Debug::LogError(cv::Format(CV_LIT(u"NetGuest: cannot connect ({0})"), result), this);
}

void NetGuest::OnSerializeNetworkView(VexraEngine::BitStream* stream, VexraEngine::NetworkMessageInfo)
{
    // Kept because Serialize overwrites the position when it reads, and the old value is needed to
    // tell whether anything has moved.
    const float before = position.x;
    stream->Serialize(position);
    // Leaves out calls that write, repeats of the same position, and whatever comes after the
    // wanted number. The first position read always counts, even if it equals the starting value,
    // because seen is still 0.
    if (!stream->get_isReading() || (seen > 0 && position.x == before) || seen >= positions)
        return;
    ++seen;
    Report(*this, cv::Format(CV_LIT(u"cube at {0}"), Fixed3(position.x)));
    // On the master server route the crate goes away halfway: with positions at 6 it is destroyed
    // at the third one, and the guest quits, or stays if told to, at the sixth.
    if (route == 3 && seen == positions / 2 && crate != nullptr)
    {
        VexraEngine::Network::Destroy(crate);
        crate = nullptr;
    }
    if (seen == positions && stay != 0)
        Report(*this, CV_LIT(u"done, staying"));
    else if (seen == positions)
        VexraEngine::Application::Quit();
}

void NetGuest::OnConnectedToServer()
{
    Report(*this, cv::Format(CV_LIT(u"connected as player {0}"), VexraEngine::Network::get_player().index));
    VexraEngine::GameObject* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(CV_LIT(u"Crate"));
    // Made through the network, so the host gets its own copy and NetProp reports on both sides.
    // The pointer is kept for the Destroy in OnSerializeNetworkView.
    crate = VexraEngine::Network::Instantiate(prefab, Vector3f(2.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 0);
    if (crate == nullptr)
        Debug::LogError(CV_LIT(u"NetGuest: the crate was not made"), this);
}

void NetProp::Start()
{
    VexraEngine::NetworkView* view = GetComponent<VexraEngine::NetworkView>();
    // The owner is the player who made the object, so the host's log and the guest's log name the
    // same number.
    Report(*this, cv::Format(CV_LIT(u"appeared at {0}, player {1}'s"), Fixed3(get_transform()->get_position().x),
                             view->get_owner().index));
}

void NetProp::OnDestroy()
{
    // The number of connections tells whether the object was removed while the players were still
    // linked or because the link had ended.
    Report(*this, cv::Format(CV_LIT(u"gone, {0} connected"), VexraEngine::Network::get_connections()->Length()));
}

void NetProp::OnNetworkInstantiate(VexraEngine::NetworkMessageInfo info)
{
    Report(*this, cv::Format(CV_LIT(u"made by player {0}"), info.get_sender().index));
}

void NetGuest::OnFailedToConnect(VexraEngine::NetworkConnectionError error)
{
    Debug::LogError(cv::Format(CV_LIT(u"NetGuest: failed to connect ({0})"), static_cast<int32_t>(error)), this);
}

void NetGuest::Hit(int32_t value, VexraEngine::NetworkMessageInfo info)
{
    Report(*this, cv::Format(CV_LIT(u"hit {0} from {1}"), value, info.get_sender().index));
}

// A class has to be listed here for the runtime to know it, so a new script needs its own line.
// Classes that are made in code and not placed on a game object, such as FaultyResource and
// SamplePipeline, are listed as well.
void RegisterSampleScripts(cv::Image* image)
{
    cv::RegisterClass<GreyscaleEffect>(image);
    cv::RegisterClass<InvertEffect>(image);
    cv::RegisterClass<Spinner>(image);
    cv::RegisterClass<Loader>(image);
    cv::RegisterClass<Survivor>(image);
    cv::RegisterClass<Clock>(image);
    cv::RegisterClass<Pointer>(image);
    cv::RegisterClass<GUISample>(image);
    cv::RegisterClass<GUIDashboard>(image);
    cv::RegisterClass<Orienter>(image);
    cv::RegisterClass<Typist>(image);
    cv::RegisterClass<Tilt>(image);
    cv::RegisterClass<InputProbe>(image);
    cv::RegisterClass<Boot>(image);
    cv::RegisterClass<CullingWatcher>(image);
    cv::RegisterClass<Dancer>(image);
    cv::RegisterClass<PhysicsProbe>(image);
    cv::RegisterClass<NetHost>(image);
    cv::RegisterClass<NetGuest>(image);
    cv::RegisterClass<NetProp>(image);
    cv::RegisterClass<Physics2DProbe>(image);
    cv::RegisterClass<ParticleDriver>(image);
    cv::RegisterClass<SparkProbe>(image);
    cv::RegisterClass<MotionProbe>(image);
    cv::RegisterClass<ToneProbe>(image);
    cv::RegisterClass<ClipProbe>(image);
    cv::RegisterClass<AnimatorDriver>(image);
    cv::RegisterClass<MoveLogger>(image);
    cv::RegisterClass<EventLogger>(image);
    cv::RegisterClass<HumanIKReacher>(image);
    cv::RegisterClass<StateLogger>(image);
    cv::RegisterClass<SpriteLogger>(image);
    cv::RegisterClass<PlatformReport>(image);
    cv::RegisterClass<EventBurst>(image);
    cv::RegisterClass<SamplePipeline>(image);
    cv::RegisterClass<SamplePipelineAsset>(image);
    cv::RegisterClass<Screenshot>(image);
    cv::RegisterClass<LightSwitch>(image);
    cv::RegisterClass<Glow>(image);
    cv::RegisterClass<Recolour>(image);
    cv::RegisterClass<FaultyResource>(image);
    cv::RegisterClass<FaultyRelease>(image);
    cv::RegisterClass<ProbeReport>(image);
}
}  // namespace Sample
