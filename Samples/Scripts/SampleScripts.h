#pragma once
// The sample bundle's scripts, namespace "Sample" of the sample assembly "Sample.dll":
//   Spinner   turns its transform about the up axis by "speed" degrees every update;
//   Loader    waits "waitFrames" frames, then loads the scene "scene" and waits for the load
//             (a load that fails, done short of full progress, is reported as an error);
//             it keeps itself across the load and tells the survivor when the load is done;
//   Survivor  keeps its game object across scene loads and reports that it is still there;
//   Boot      two static methods the bundle runs before and after the first scene loads (the
//             second also reports the built-in font's material, its main texture and its shader);
//   Clock     counts the fixed steps and reports, at frame "frames", the frame count, the game
//             time and the steps with their length (Time.deltaTime inside a fixed step);
//   Pointer   reports each frame the mouse the touches drive (buttons 0..2, position, the
//             "Mouse X"/"Mouse Y" axes) and the GUI events it takes from the queue, while either
//             has something to say;
//   CullingWatcher  tracks "sphereCount" spheres on rings around its position with a culling
//             group of the camera "targetCamera" (distance bands at 10 and 25 units from it),
//             counts the visibility and band changes each cull reports and logs them after the
//             frame's update; it disposes of the group when it is destroyed.
//   Dancer    drives the legacy animation on its game object: at frame "fadeFrame" it cross-fades
//             to "fadeTo" over "fadeLength" seconds and queues "queued"; after the animation of
//             every frame up to "frames" it logs the pose of the chain Bone1/Bone2/Bone3 and the
//             active flag of "Flag" below it, and the clip events it receives (Land, Step, Wave,
//             Bowed: name, state and parameters); it notes the time of "sampled" at frames "sampleA" and "sampleB" and, after
//             the last frame, stops the animation and samples that state at those times.
//   ClipProbe samples the legacy animation on its game object: at frame "sampleFrame", for each
//             clip of "clips" (names apart by spaces) at the times 0, "step", ... ("steps" of them),
//             it plays the clip, sets its state's time, samples and logs the local pose of its own
//             transform (with its light's intensity) and of each transform of "paths"; a clip that
//             has no state is logged as such; it logs the clip events it receives (Step, Land);
//   Orienter  asks at frame "requestFrame" for the screen orientation "request" and at frame
//             "autorotateFrame" for automatic rotation; reports the screen's size and orientation
//             whenever they change;
//   Typist    opens the on-screen keyboard at frame "openFrame" with "text" and again at
//             "reopenFrame" with "reopenText"; reports the keyboard's text, state (open, done,
//             cancelled) and covered area whenever they change;
//   Tilt      turns the compass on and starts the location service at Start; reports the
//             accelerometer's reading, the compass heading and the location service's status and
//             fix whenever they change;
//   InputProbe  logs at Start the answers of VexraEngine.Input's range checks (key codes 0, 570 and
//             -1, mouse buttons 7 and -1, the empty key name, an unknown axis and button) and, each
//             frame they change, the touches, the GetTouch errors at the count and below zero, the
//             mouse buttons 0..6 beside key codes 323..329 (held, pressed, released) and the
//             acceleration; and, each frame it changes, the frame as a script reads it: the
//             touches array (finger, phase, position, movement, taps), the other key codes held,
//             pressed and released, anyKey and anyKeyDown, and the mouse (position, button 0);
//   EventBurst  sends, one each Update until "count" have gone, the custom event "burst" with its
//             number as parameter "n" through an analytics handler of its own (disposed with the
//             script) and appends each send's result code and a space to "results";
//   PlatformReport  logs at Start what the application and the device say: the identifier,
//             version, installer name, install mode, system language, internet reachability and
//             platform, one line each; then the preferences an earlier run left, and writes this
//             run's (the second run deletes the name instead);
//   SamplePipelineAsset  the sample render pipeline asset (a script object the graphics settings
//             name): it makes SamplePipelines and counts them; when the engine lets go of it or
//             switches to another asset it disposes of them all and counts that clean-up;
//   SamplePipeline  renders the cameras the engine hands it: for each in order, its target (the
//             target texture, else the screen) becomes active and is cleared to the camera's
//             background colour; it keeps the cameras and the context of the last hand-off and
//             counts the hand-offs and the cameras it cleared;
//   Screenshot  at frame "frame" asks for a screenshot of that frame into "file" (relative to the
//             persistent data folder, "superSize" times the screen's size) and reports where it
//             goes;
//   LightSwitch  at frame "frame" turns its game object's light off and reports it;
//   Glow      at frame "frame" gives its game object's renderer the realtime GI emission "red",
//             "green", "blue" (DynamicGI.SetEmissive) and reports it;
//   Recolour  at frame "frame" sets the colour input "input" of its renderer's procedural material
//             to "red", "green", "blue" (ProceduralMaterial.SetProceduralColor), queues the
//             rebuild (RebuildTextures) and reports it;
//   FaultyRelease  at frame "frame" makes and drops objects whose finalizer throws
//             InvalidOperationException with "message" (a release that fails) and collects the
//             garbage each frame from then on: the frame's finalizers leave the exception to the
//             domain's unhandled-exception event;
//   ProbeReport  at frame "frame" reports the ambient (first) terms of the light probes' red,
//             green and blue at its position (LightProbes.GetInterpolatedProbe);
//   GreyscaleEffect, InvertEffect  image effects of the camera on their game object: at their
//             first OnRenderImage they make a material of the shader named "shader" and report
//             where they render to; every call blits the source into the destination with it. The
//             grey-scale one carries ImageEffectOpaque (it runs after opaque geometry), the
//             inverting one runs at the end.
// Spinner, Loader and Survivor report their Awake, OnEnable, Start and first Update with one log
// line. Their engine
// messages register themselves; CV_METHODS lists only what is called by name.
#include "ScriptingAPI/PhysicsClasses.h"
#include "ScriptingAPI/Physics2DClasses.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/TextClasses.h"
#include "ScriptingAPI/DebugClasses.h"
#include "ScriptingAPI/AnalyticsClasses.h"
#include "ScriptingAPI/LegacyNetworkClasses.h"
#include "ScriptingAPI/RenderPipelineClasses.h"

namespace Sample
{
CV_NAMESPACE("Sample");

class Spinner final : public VexraEngine::MonoBehaviour
{
public:
    float speed = 90.0f;
    float angle = 0.0f;
    bool updated = false;

    void Awake();
    void OnEnable();
    void Start();
    void Update();
    CV_CLASS(Spinner, VexraEngine::MonoBehaviour, CV_SERIALIZED(speed), CV_NONSERIALIZED(angle, updated));
};

class Loader final : public VexraEngine::MonoBehaviour
{
public:
    int32_t waitFrames = 3;
    cv::Str scene;

    void Awake();
    void OnEnable();
    cv::Coroutine Start();
    CV_CLASS(Loader, VexraEngine::MonoBehaviour, CV_SERIALIZED(waitFrames, scene));
};

class Survivor final : public VexraEngine::MonoBehaviour
{
public:
    bool updated = false;

    void Awake();
    void OnEnable();
    void Start();
    void Update();
    // Sent by the loader once the scene it loaded is there.
    void OnSceneSwitched(cv::Str sceneName);
    void OnApplicationFocus(bool focused);
    void OnApplicationPause(bool paused);
    CV_CLASS(Survivor, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(updated), CV_METHODS(OnSceneSwitched));
};

class Clock final : public VexraEngine::MonoBehaviour
{
public:
    int32_t frames = 60;
    int32_t fixedSteps = 0;
    float fixedStep = 0.0f;

    void FixedUpdate();
    void Update();
    CV_CLASS(Clock, VexraEngine::MonoBehaviour, CV_SERIALIZED(frames), CV_NONSERIALIZED(fixedSteps, fixedStep));
};

class CullingWatcher final : public VexraEngine::MonoBehaviour
{
public:
    int32_t sphereCount = 1000;
    VexraEngine::Camera* targetCamera = nullptr;   // the camera the group reports for
    VexraEngine::CullingGroup* group = nullptr;
    cv::Array<VexraEngine::BoundingSphere>* spheres = nullptr;
    // What the culls reported so far, and what the last report line said.
    int32_t visible = 0, becameVisible = 0, becameInvisible = 0, bandChanges = 0, reported = 0;

    void Start();
    void Update();
    void OnDestroy();
    void OnStateChanged(VexraEngine::CullingGroupEvent event);
    CV_CLASS(CullingWatcher, VexraEngine::MonoBehaviour, CV_SERIALIZED(sphereCount),
             CV_NONSERIALIZED(targetCamera, group, spheres, visible, becameVisible, becameInvisible, bandChanges,
                              reported),
             CV_METHODS(OnStateChanged));
};

class Dancer final : public VexraEngine::MonoBehaviour
{
public:
    int32_t fadeFrame = 30, frames = 120, sampleA = 10, sampleB = 20;
    float fadeLength = 0.3f;
    cv::Str fadeTo, queued, sampled;
    int32_t frame = 0;
    float sampleTimeA = 0.0f, sampleTimeB = 0.0f;

    void Update();
    void LateUpdate();
    // The clip events, each logged with its state and parameters.
    void Land(VexraEngine::AnimationEvent* event);
    void Step(VexraEngine::AnimationEvent* event);
    void Wave(VexraEngine::AnimationEvent* event);
    void Bowed(VexraEngine::AnimationEvent* event);
    CV_CLASS(Dancer, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(fadeFrame, frames, sampleA, sampleB, fadeLength, fadeTo, queued, sampled),
             CV_NONSERIALIZED(frame, sampleTimeA, sampleTimeB), CV_METHODS(Land, Step, Wave, Bowed));
};

class ClipProbe final : public VexraEngine::MonoBehaviour
{
public:
    int32_t sampleFrame = 10, steps = 4;
    float step = 0.4f;
    cv::Str clips, paths;
    int32_t frame = 0;

    void Update();
    void LateUpdate();
    void Step(VexraEngine::AnimationEvent* event);
    void Land(VexraEngine::AnimationEvent* event);
    CV_CLASS(ClipProbe, VexraEngine::MonoBehaviour, CV_SERIALIZED(sampleFrame, steps, step, clips, paths),
             CV_NONSERIALIZED(frame), CV_METHODS(Step, Land));
};

// The animator scene's scripts (Samples/AnimatorBundle). AnimatorDriver waits "warmup" frames (the
// player's start-up frames, whose times differ), enables the animators of the game objects
// "characters" names (paths, as GameObject.Find takes them; "stabilized" those whose feet it
// holds) and drives them for "frames" frames: "steps" is a list of "<frame> float|bool
// <parameter> <value>", "<frame> trigger <parameter>", "<frame> layer <index> <weight>", "<frame>
// ik <goal> <x> <y> <z> <weight>" and "<frame> lookat <x> <y> <z> <weight>" (the last two for the
// characters' HumanIKReacher, in the character's space), each set in that frame's Update before
// the animators run; it starts each frame's lines of its logs ("<log>Transforms: ",
// "<log>Moves: ", "<log>Events: ", "<log>IK: ", "<log>States: "; "log" is "Animator" by default)
// with "frame <n>" and, in LateUpdate, logs each character's pose and those of its "paths" (local,
// or with "world" 1 in world space) with every other line of the frame in one entry. With
// "lagged" 1 the parameter and layer steps of a frame are set in its LateUpdate instead, after the
// animators ran: the next frame is the first to see them, as in the animation tests' fixture runs,
// whose goldens the player's run can then share. It asks for 30 frames a second. MoveLogger takes its animator's root motion ("OnAnimatorMove") and logs its
// deltaPosition; EventLogger logs the clip events its game object receives; both to "<log>".
class AnimatorDriver final : public VexraEngine::MonoBehaviour
{
public:
    int32_t frames = 180, warmup = 3, world = 0;
    cv::Str characters, paths, steps, stabilized, log;
    int32_t lagged = 0;
    int32_t frame = 0, updated = -1;  // the frame whose Update ran

    void Awake();
    void Update();
    void LateUpdate();
    // The steps of the frame: the IK ones (ik, lookat), or the animator ones (the rest).
    void RunSteps(bool animatorSteps);
    CV_CLASS(AnimatorDriver, VexraEngine::MonoBehaviour, CV_SERIALIZED(frames, warmup, world, characters, paths, steps, stabilized, log, lagged),
             CV_NONSERIALIZED(frame, updated));
};

class MoveLogger final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str log;
    void OnAnimatorMove();
    CV_CLASS(MoveLogger, VexraEngine::MonoBehaviour, CV_SERIALIZED(log), CV_METHODS(OnAnimatorMove));
};

class EventLogger final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str log;
    void Breathe(VexraEngine::AnimationEvent* event);
    void FootDown(VexraEngine::AnimationEvent* event);
    void TakeOff(VexraEngine::AnimationEvent* event);
    void Land(VexraEngine::AnimationEvent* event);
    void Wave(VexraEngine::AnimationEvent* event);
    CV_CLASS(EventLogger, VexraEngine::MonoBehaviour, CV_SERIALIZED(log), CV_METHODS(Breathe, FootDown, TakeOff, Land, Wave));
};

// A human animator's IK script: in "OnAnimatorIK" it logs the layer and the feet's IK goals
// ("<log>IK: "), and on layer 0 sets the look-at target and the goals the driver gave it (points
// in its game object's space, each with its weight; a weight of 0 leaves a goal alone).
class HumanIKReacher final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str log;
    Vector3f lookAt{0.0f, 0.0f, 0.0f}, goal0{0.0f, 0.0f, 0.0f}, goal1{0.0f, 0.0f, 0.0f}, goal2{0.0f, 0.0f, 0.0f},
        goal3{0.0f, 0.0f, 0.0f};
    float lookAtWeight = 0.0f, weight0 = 0.0f, weight1 = 0.0f, weight2 = 0.0f, weight3 = 0.0f;

    void OnAnimatorIK(int32_t layer);
    // The goal's point and weight (0 to 3); false for another index.
    bool SetGoal(int32_t goal, const Vector3f& at, float weight);
    CV_CLASS(HumanIKReacher, VexraEngine::MonoBehaviour, CV_SERIALIZED(log),
             CV_NONSERIALIZED(lookAt, goal0, goal1, goal2, goal3, lookAtWeight, weight0, weight1, weight2, weight3),
             CV_METHODS(OnAnimatorIK));
};

// A state machine behaviour that logs every message it receives ("<log>States: "): the animator's
// game object, the message, the state (by the name of "states" whose "Machine.State" hash it is;
// its hash otherwise) or the state machine, and the layer.
class StateLogger final : public VexraEngine::StateMachineBehaviour
{
public:
    cv::Str log, states;
    void OnStateEnter(VexraEngine::Animator* animator, VexraEngine::AnimatorStateInfo info, int32_t layer);
    void OnStateUpdate(VexraEngine::Animator* animator, VexraEngine::AnimatorStateInfo info, int32_t layer);
    void OnStateExit(VexraEngine::Animator* animator, VexraEngine::AnimatorStateInfo info, int32_t layer);
    void OnStateMove(VexraEngine::Animator* animator, VexraEngine::AnimatorStateInfo info, int32_t layer);
    void OnStateIK(VexraEngine::Animator* animator, VexraEngine::AnimatorStateInfo info, int32_t layer);
    void OnStateMachineEnter(VexraEngine::Animator* animator, int32_t pathHash);
    void OnStateMachineExit(VexraEngine::Animator* animator, int32_t pathHash);
    CV_CLASS(StateLogger, VexraEngine::StateMachineBehaviour, CV_SERIALIZED(log, states),
             CV_METHODS(OnStateEnter, OnStateUpdate, OnStateExit, OnStateMove, OnStateIK, OnStateMachineEnter, OnStateMachineExit));
};

// A script whose sprite field an animator's clip swaps: after its warm-up frames it enables its
// game object's animator and, for its frames, logs the frame and the sprite's name each time the
// field holds another sprite ("<log>Sprites: ").
class SpriteLogger final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str log;
    int32_t warmup = 3, frames = 120;
    VexraEngine::Sprite* sprite = nullptr;
    int32_t frame = 0;
    bool started = false, logged = false;
    VexraEngine::Sprite* last = nullptr;

    void Update();
    void LateUpdate();
    CV_CLASS(SpriteLogger, VexraEngine::MonoBehaviour, CV_SERIALIZED(log, warmup, frames, sprite),
             CV_NONSERIALIZED(frame, started, logged, last));
};

class EventBurst final : public VexraEngine::MonoBehaviour
{
public:
    int32_t count = 120;
    int32_t sent = 0;
    cv::Str results;
    VexraEngine::Analytics::VexraAnalyticsHandler* handler = nullptr;

    void Update();
    void OnDestroy();
    CV_CLASS(EventBurst, VexraEngine::MonoBehaviour, CV_SERIALIZED(count), CV_NONSERIALIZED(sent, results, handler));
};

// Logs at Start what Application, SystemInfo and Screen say and the preferences an earlier run
// saved (runs, ratio, name), saves this run's, asks the application to quit and
// logs each Update after that (the quit ends the player after the frame, so one such line).
class PlatformReport final : public VexraEngine::MonoBehaviour
{
public:
    void Start();
    void Update();
    CV_CLASS(PlatformReport, VexraEngine::MonoBehaviour);
};

class InputProbe final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str shown;
    cv::Str shownFrame;

    void Start();
    void Update();
    CV_CLASS(InputProbe, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(shown, shownFrame));
};

class Orienter final : public VexraEngine::MonoBehaviour
{
public:
    int32_t requestFrame = 0, request = 3, autorotateFrame = 0;
    int32_t frame = 0;
    cv::Str shown;

    void Update();
    CV_CLASS(Orienter, VexraEngine::MonoBehaviour, CV_SERIALIZED(requestFrame, request, autorotateFrame),
             CV_NONSERIALIZED(frame, shown));
};

class Typist final : public VexraEngine::MonoBehaviour
{
public:
    int32_t openFrame = 0, reopenFrame = 0;
    cv::Str text, reopenText;
    int32_t frame = 0;
    VexraEngine::TouchScreenKeyboard* keyboard = nullptr;
    cv::Str shown;

    void Update();
    CV_CLASS(Typist, VexraEngine::MonoBehaviour, CV_SERIALIZED(openFrame, reopenFrame, text, reopenText),
             CV_NONSERIALIZED(frame, keyboard, shown));
};

class Tilt final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str shown;

    void Start();
    void Update();
    CV_CLASS(Tilt, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(shown));
};

class Pointer final : public VexraEngine::MonoBehaviour
{
public:
    // The buffer PopEvent fills.
    VexraEngine::Event* event = nullptr;

    void Update();
    CV_CLASS(Pointer, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(event));
};

// The GUI sample: a window ("Sample", id 0) with a label, two buttons ("First", "Second"), a toggle
// ("Sound") and a text field, drawn in the current skin. It logs the skin it draws with at its
// first OnGUI, each click, the toggle's and the text's changes, and the window's rectangle when it
// moved; with logEvents it logs the type of every event its OnGUI ("pass") and its window function
// ("window pass") are called for (a layout pass is logged only when an input event follows it: the
// layout and repaint pairs of the frames are left out).
class GUISample final : public VexraEngine::MonoBehaviour
{
public:
    float x = 10, y = 10, width = 170, height = 140;
    int32_t logEvents = 1;
    bool sound = false;
    bool reportedSkin = false;
    cv::Str pendingLayout;   // where a layout pass was last seen, until the next event
    cv::Str text;

    void OnGUI();
    void DoWindow(int32_t id);
    void LogPass(const cv::Str& where);
    CV_CLASS(GUISample, VexraEngine::MonoBehaviour, CV_SERIALIZED(x, y, width, height, logEvents),
             CV_NONSERIALIZED(sound, reportedSkin, pendingLayout, text), CV_METHODS(DoWindow));
};

// The GUI scenario's dashboard on a 128 x 128 screen: a box, a label, a button, a toggle, a
// toolbar and a password field of at most 8 characters, in a skin of its own (the default skin's
// font; the button's and the text field's padding and text colours changed). It logs a click with
// the changed flag and the event's type after the button, the toolbar's and the toggle's new
// values and the password's new text.
// The dashboard's changes to a skin: white label text, the button's padding and yellow text, the
// toggle's green (cyan when on) text, the text field's padding and orange text.
void ChangeDashboardSkin(VexraEngine::GUISkin& skin);

class GUIDashboard final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::GUISkin* skin = nullptr;
    bool sound = false;
    int32_t tab = 0;
    cv::Str password;

    void OnGUI();
    CV_CLASS(GUIDashboard, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(skin, sound, tab, password));
};

class SamplePipeline final : public System::Object, public VexraEngine::Experimental::Rendering::IPipeline
{
public:
    bool disposed = false;
    int32_t renders = 0, clearedCameras = 0;
    cv::Array<VexraEngine::Camera*>* lastCameras = nullptr;
    int64_t lastContext = 0;

    bool get_disposed() override { return disposed; }
    System::Object* CvObject() noexcept override { return this; }
    void Render(VexraEngine::Experimental::Rendering::ScriptableRenderContext context,
                cv::Array<VexraEngine::Camera*>* cameras) override;
    CV_CLASS(SamplePipeline, System::Object, CV_INTERFACES(VexraEngine::Experimental::Rendering::IPipeline),
             CV_NONSERIALIZED(disposed, renders, clearedCameras, lastCameras, lastContext));
};

class SamplePipelineAsset final : public VexraEngine::ScriptableObject,
                                  public VexraEngine::Experimental::Rendering::IPipelineAsset
{
public:
    int32_t created = 0, cleanups = 0;
    cv::List<SamplePipeline*>* pipelines = nullptr;

    void DestroyCreatedInstances() override;
    VexraEngine::Experimental::Rendering::IPipeline* CreatePipeline() override;
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(SamplePipelineAsset, VexraEngine::ScriptableObject,
             CV_INTERFACES(VexraEngine::Experimental::Rendering::IPipelineAsset),
             CV_NONSERIALIZED(created, cleanups, pipelines));
};

class Screenshot final : public VexraEngine::MonoBehaviour
{
public:
    int32_t frame = 30;
    int32_t superSize = 0;
    cv::Str file;

    void Update();
    CV_CLASS(Screenshot, VexraEngine::MonoBehaviour, CV_SERIALIZED(frame, superSize, file));
};

class LightSwitch final : public VexraEngine::MonoBehaviour
{
public:
    int32_t frame = 0;

    void Update();
    CV_CLASS(LightSwitch, VexraEngine::MonoBehaviour, CV_SERIALIZED(frame));
};

class Glow final : public VexraEngine::MonoBehaviour
{
public:
    int32_t frame = 0;
    float red = 0.0f, green = 0.0f, blue = 0.0f;

    void Update();
    CV_CLASS(Glow, VexraEngine::MonoBehaviour, CV_SERIALIZED(frame), CV_SERIALIZED(red), CV_SERIALIZED(green),
             CV_SERIALIZED(blue));
};

class Recolour final : public VexraEngine::MonoBehaviour
{
public:
    int32_t frame = 0;
    cv::Str input;
    float red = 0.0f, green = 0.0f, blue = 0.0f;

    void Update();
    CV_CLASS(Recolour, VexraEngine::MonoBehaviour, CV_SERIALIZED(frame), CV_SERIALIZED(input), CV_SERIALIZED(red),
             CV_SERIALIZED(green), CV_SERIALIZED(blue));
};

// A resource whose release fails: its finalizer throws InvalidOperationException with the message.
class FaultyResource final : public System::Object
{
public:
    cv::Str message;

    void Finalize();
    CV_CLASS(FaultyResource, System::Object, CV_NONSERIALIZED(message), CV_FINALIZER());
};

class FaultyRelease final : public VexraEngine::MonoBehaviour
{
public:
    int32_t frame = 0;
    cv::Str message;

    void Update();
    CV_CLASS(FaultyRelease, VexraEngine::MonoBehaviour, CV_SERIALIZED(frame), CV_SERIALIZED(message));
};

class ProbeReport final : public VexraEngine::MonoBehaviour
{
public:
    int32_t frame = 0;

    void Update();
    CV_CLASS(ProbeReport, VexraEngine::MonoBehaviour, CV_SERIALIZED(frame));
};

class GreyscaleEffect final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str shader;
    VexraEngine::Material* material = nullptr;

    void OnRenderImage(VexraEngine::RenderTexture* source, VexraEngine::RenderTexture* destination);
    CV_CLASS(GreyscaleEffect, VexraEngine::MonoBehaviour, CV_SERIALIZED(shader), CV_NONSERIALIZED(material),
             CV_METHODS(OnRenderImage), cvb.MemberAttribute(VexraEngine::ImageEffectOpaque::StaticClass()));
};

class InvertEffect final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str shader;
    VexraEngine::Material* material = nullptr;

    void OnRenderImage(VexraEngine::RenderTexture* source, VexraEngine::RenderTexture* destination);
    CV_CLASS(InvertEffect, VexraEngine::MonoBehaviour, CV_SERIALIZED(shader), CV_NONSERIALIZED(material));
};

// The physics probes of the scripted physics scene: each watches the body on its game object fall
// and logs, every "every" frames and at frame "frames", its height and speed; at the last frame
// whether it rests at "restHeight" and what a ray cast down from (rayX, rayY, rayZ) hits (collider,
// point, normal, distance). PhysicsProbe reads its Rigidbody's velocity and casts with
// Physics.Raycast and RaycastAll; Physics2DProbe measures the speed from the moves between frames
// and casts with Physics2D.Raycast. Both log the collisions they enter.
class PhysicsProbe final : public VexraEngine::MonoBehaviour
{
public:
    int32_t frames = 150, every = 30;
    float restHeight = 0.0f;
    float rayX = 0.0f, rayY = 0.0f, rayZ = 0.0f;
    int32_t frame = 0;

    void Update();
    // Logs the frame, what it touched (and its body), the contact count and the first normal.
    void OnCollisionEnter(VexraEngine::Collision* collision);
    CV_CLASS(PhysicsProbe, VexraEngine::MonoBehaviour, CV_SERIALIZED(frames, every, restHeight, rayX, rayY, rayZ),
             CV_NONSERIALIZED(frame));
};

class Physics2DProbe final : public VexraEngine::MonoBehaviour
{
public:
    int32_t frames = 150, every = 30;
    float restHeight = 0.0f;
    float rayX = 0.0f, rayY = 0.0f;
    int32_t frame = 0;
    Vector3f last{0.0f, 0.0f, 0.0f};
    float lastTime = 0.0f;

    void Update();
    // Logs the frame, what it touched, the contact count and the first normal.
    void OnCollisionEnter2D(VexraEngine::Collision2D* collision);
    CV_CLASS(Physics2DProbe, VexraEngine::MonoBehaviour, CV_SERIALIZED(frames, every, restHeight, rayX, rayY),
             CV_NONSERIALIZED(frame, last, lastTime));
};

// The particle driver of the scripted particle scene, on the game object of a particle system that
// emits nothing of itself and collides with the planes "floor" and "wall" (game objects found by
// name): at frame "emitFrame" it emits "count" particles and logs the count, whether the system
// plays and its main module's start lifetime and particle cap; a frame later it reads them into an
// array four longer than the count (marked past them), logs each particle's position and remaining
// and start lifetime and how many marked elements the read left, then sends the even particles down
// at the floor and the odd ones at the wall and logs the two first moved positions read back; every
// later frame up to "frames" it reads each plane's collision events into a list and, for a plane
// that has some, logs their number against the particles it sent there, the list's count, and each
// event's collider, normal and intersection.
class ParticleDriver final : public VexraEngine::MonoBehaviour
{
public:
    int32_t emitFrame = 2, count = 6, frames = 8;
    cv::Str floor, wall;
    int32_t frame = 0;
    int32_t sentDown = 0, sentAcross = 0;

    void Update();
    CV_CLASS(ParticleDriver, VexraEngine::MonoBehaviour, CV_SERIALIZED(emitFrame, count, frames, floor, wall),
             CV_NONSERIALIZED(frame, sentDown, sentAcross));
};

// The probes the scripted physics scene adds beside its physics probes, each logging a line per
// event as "<Class> on '<game object>': ...":
// SparkProbe, on a particle system with a particle child and, behind a child without one, a
// particle grandchild ("hidden", by name): at frame 1 it stops the grandchild alone and the system
// with its children, at frame 2 plays the system (with its children, which leaves out the
// grandchild) and logs which of the three play; from "emitFrame" on it does what ParticleDriver
// does (emits, reads and moves the particles, reads the planes' collision events) up to "frames".
// MotionProbe, on a legacy animation or an animator: with an Animation it plays the state "play"
// at frame 1 and logs, every "every" frames up to "frames", the state's time and weight, whether it
// plays and the local height of the child "bone"; with an Animator it logs the current state
// (named "play" or "fadeTo", by hash), its normalized time and length and whether a transition
// runs, and cross-fades to "fadeTo" over "fadeLength" at "fadeFrame" (logged a frame later too).
// ToneProbe, on an AudioSource: at frame 1 it makes the clip "Tone" of "samples" frames at
// "frequency" with AudioClip.Create (not streamed), its reader filling a 440 Hz tone at 0.5, logs
// the clip's length and what the reader was asked for, then plays it; at frame "frames" it logs
// whether the source still plays.
class SparkProbe final : public VexraEngine::MonoBehaviour
{
public:
    int32_t emitFrame = 3, count = 4, frames = 9;
    cv::Str floor, wall, child, hidden;
    int32_t frame = 0;
    int32_t sentDown = 0, sentAcross = 0;

    void Update();
    CV_CLASS(SparkProbe, VexraEngine::MonoBehaviour, CV_SERIALIZED(emitFrame, count, frames, floor, wall, child, hidden),
             CV_NONSERIALIZED(frame, sentDown, sentAcross));
};

class MotionProbe final : public VexraEngine::MonoBehaviour
{
public:
    int32_t frames = 12, every = 3, fadeFrame = 4;
    float fadeLength = 0.5f;
    cv::Str play, fadeTo, bone;
    int32_t frame = 0;

    void Update();
    CV_CLASS(MotionProbe, VexraEngine::MonoBehaviour, CV_SERIALIZED(frames, every, fadeFrame, fadeLength, play, fadeTo, bone),
             CV_NONSERIALIZED(frame));
};

class ToneProbe final : public VexraEngine::MonoBehaviour
{
public:
    int32_t samples = 22050, frequency = 44100, frames = 4;
    int32_t frame = 0;
    int32_t reads = 0, samplesRead = 0, positions = 0;
    float peak = 0.0f;
    int64_t position = 0;

    void Update();
    // The clip's reader and position callbacks.
    void Fill(cv::Array<float>* data);
    void Seek(int32_t at);
    CV_CLASS(ToneProbe, VexraEngine::MonoBehaviour, CV_SERIALIZED(samples, frequency, frames),
             CV_NONSERIALIZED(frame, reads, samplesRead, positions, peak, position), CV_METHODS(Fill, Seek));
};

// The legacy multiplayer's two sides, each on a cube whose network view (scene id 1) it makes
// observe itself when it wakes:
// NetHost starts a server on an ephemeral port ("listening on port N"), calls every player's Hit
// buffered before anybody joined, moves its cube 0.125 along x every `every` frames and sends its
// position through its stream; it logs who joins and leaves and quits once its player left.
// With route 1 both go through the proxy service at servicePort (the host says "relay ready" once
// the proxy granted it), with route 2 the guest reaches the host by its GUID through the
// facilitator service at servicePort. NetGuest connects to the host's port, logs the buffered call,
// network-instantiates the "Crate" resource prefab at x 2 once connected, logs each position it
// reads (while it changes) and, once it read `positions` of them, quits, or with `stay` says so
// and waits to be killed. The host's connections fall silent after `timeout` ms (0: the layer's
// default); when its player leaves it removes the player's buffered calls and destroys its
// objects before it says so. With route 3 the host registers with the master service at
// servicePort and the guest asks that service for the host list and connects to the first host's
// address; there the guest network-destroys its crate once it read half its positions. With a
// testerPort the host runs the connection test against the tester service there and says the status
// it got. NetProp, the crate's script, says who made it, where it appeared and whose it is, and
// when it goes (with the number of connections its side has then).
class NetHost final : public VexraEngine::MonoBehaviour
{
public:
    int32_t every = 3;
    int32_t route = 0;        // 0 direct, 1 through the proxy, 2 reachable through the facilitator
    int32_t servicePort = 0;  // the proxy's or the facilitator's
    int32_t timeout = 0;
    int32_t testerPort = 0;  // 0: no connection test
    int32_t frame = 0;
    Vector3f position{0.0f, 0.0f, 0.0f};
    int32_t joined = 0;
    bool tested = false;

    void Awake();
    void Start();
    void Update();
    void OnSerializeNetworkView(VexraEngine::BitStream* stream, VexraEngine::NetworkMessageInfo info);
    void OnPlayerConnected(VexraEngine::NetworkPlayer player);
    void OnPlayerDisconnected(VexraEngine::NetworkPlayer player);
    void OnServerInitialized(VexraEngine::NetworkPlayer player);
    void Hit(int32_t value, VexraEngine::NetworkMessageInfo info);
    CV_CLASS(NetHost, VexraEngine::MonoBehaviour, CV_SERIALIZED(every, route, servicePort, timeout, testerPort),
             CV_NONSERIALIZED(frame, position, joined, tested),
             CV_METHODS(OnSerializeNetworkView, OnPlayerConnected, OnPlayerDisconnected, OnServerInitialized, Hit));
};

class NetGuest final : public VexraEngine::MonoBehaviour
{
public:
    int32_t port = 0;
    int32_t positions = 20;
    int32_t route = 0;  // as the host's
    int32_t servicePort = 0;
    cv::Str guid;       // the host's, for the facilitator
    int32_t stay = 0;
    int32_t seen = 0;
    Vector3f position{0.0f, 0.0f, 0.0f};
    bool connecting = false;
    VexraEngine::Object* crate = nullptr;

    void Awake();
    void Start();
    void Update();
    void OnSerializeNetworkView(VexraEngine::BitStream* stream, VexraEngine::NetworkMessageInfo info);
    void OnConnectedToServer();
    void OnFailedToConnect(VexraEngine::NetworkConnectionError error);
    void Hit(int32_t value, VexraEngine::NetworkMessageInfo info);
    CV_CLASS(NetGuest, VexraEngine::MonoBehaviour, CV_SERIALIZED(port, positions, route, servicePort, guid, stay),
             CV_NONSERIALIZED(seen, position, connecting, crate),
             CV_METHODS(OnSerializeNetworkView, OnConnectedToServer, OnFailedToConnect, Hit));
};

class NetProp final : public VexraEngine::MonoBehaviour
{
public:
    void Start();
    void OnDestroy();
    void OnNetworkInstantiate(VexraEngine::NetworkMessageInfo info);
    CV_CLASS(NetProp, VexraEngine::MonoBehaviour, CV_METHODS(OnNetworkInstantiate));
};

class Boot final : public System::Object
{
public:
    static void BeforeFirstScene();
    static void AfterFirstScene();
    CV_CLASS(Boot, System::Object, CV_METHODS(BeforeFirstScene, AfterFirstScene));
};

// Registers the classes above into the sample assembly's image.
void RegisterSampleScripts(cv::Image* image);
}  // namespace Sample
