#pragma once
// The engine assembly's managed classes of one area (ApplicationClasses.h): the application, platform and device services: the touch-screen keyboard, Application,
// system info, displays, random numbers, screens and capture, cursors, Time, quality and render
// settings, dynamic GI, light probes and player preferences.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/CameraClasses.h"
#include "ScriptingAPI/RendererClasses.h"
#include "ScriptingAPI/AssetClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// The on-screen keyboard a script opens: shown at the next repaint; its text, state and selection
// are the platform keyboard's. Keyboard types 0..7 (default, ASCII-capable, numbers and
// punctuation, URL, number pad, phone pad, name phone pad, e-mail address).
class TouchScreenKeyboard final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/TouchScreenKeyboardMembers.h"
    static TouchScreenKeyboard* Open(cv::Str text, int32_t keyboardType = 0, bool autocorrection = true,
                                     bool multiline = false, bool secure = false, bool alert = false,
                                     cv::Str textPlaceholder = cv::Str())
    {
        TouchScreenKeyboard* keyboard = cv::New<TouchScreenKeyboard>();
        keyboard->TouchScreenKeyboard_InternalConstructorHelper(keyboardType, autocorrection, multiline, secure, alert,
                                                               text, textPlaceholder);
        return keyboard;
    }
    // The area the keyboard and its input line cover, in the game view's points (zero while down).
    static Rectf get_area() { return INTERNAL_get_area(); }
    // The selection in the keyboard's text (start, length), as the platform reports it: callers
    // test canGetSelection first.
    RangeInt get_selection()
    {
        RangeInt range;
        GetSelectionInternal(&range.start, &range.length);
        return range;
    }
    RangeInt SelectionRange() { return get_selection(); }
    // Whether this player's platform has an on-screen keyboard scripts can open (platforms 8, 11,
    // 23, 26, 30, 31 and 32).
    static bool IsSupportedHere();
    static bool IsSupportedOn(int32_t platform)
    {
        switch (platform)
        {
        case 8:
        case 11:
        case 23:
        case 26:
        case 30:
        case 31:
        case 32:
            return true;
        default:
            return false;
        }
    }
    // Destroys the native keyboard; the base finalisation runs after it even when it raised.
    void Finalize() { Destroy(); }
    CV_CLASS(TouchScreenKeyboard, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(),
             CV_METHODS(get_selection, IsSupportedHere));
};
CV_ASSERT_OFFSET(TouchScreenKeyboard, m_Ptr, 16)

// The platforms a player reports through Application.platform (this player is the phone one).
enum class RuntimePlatform : int32_t
{
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
};
CV_ENUM(RuntimePlatform)

// The kinds of log message, most severe first (an exception always passes the logger's filter).
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};
CV_ENUM(LogType)

// The application package and the device: the bundle's identifier and version, the install mode
// (1 store, 2 development, 3 ad hoc, 4 enterprise), the system language, the internet
// reachability (0 none, 1 carrier, 2 local network), the platform and handing a URL to the system.
// The engine hands every logged message to CallLogCallback and a low-memory warning to
// CallLowMemory (both by name). The log handler runs for messages of the main thread only; the
// threaded handler for messages of any thread, on the logging thread (attached to the runtime for
// the call), so it must keep to data that is safe to share.
class Application final : public System::Object
{
public:
#include "ScriptingAPI/Members/ApplicationMembers.h"
    using LowMemoryCallback = cv::Delegate<void()>;
    using LogCallback = cv::Delegate<void(cv::Str condition, cv::Str stackTrace, LogType type)>;

    // Platforms 8, 11, 18, 19, 20 and 23.
    static bool get_isHandheldPlatform() { return IsHandheldPlatform(static_cast<int32_t>(get_platform())); }
    static bool IsHandheldPlatform(int32_t platform)
    {
        const uint32_t bit = static_cast<uint32_t>(platform) - 8u;
        return bit <= 15u && ((0x9C09u >> bit) & 1u) != 0;
    }
    static void CallLowMemory();
    // The log handler when on the main thread, then the threaded one whatever the thread; each
    // handler is read once.
    static void CallLogCallback(cv::Str logString, cv::Str stackTrace, LogType type, bool invokedOnMainThread);
    static void add_lowMemory(LowMemoryCallback* handler);
    static void remove_lowMemory(LowMemoryCallback* handler);
    static void add_logMessageReceived(LogCallback* handler);
    static void remove_logMessageReceived(LogCallback* handler);
    // Adding a threaded handler lets other threads attach to the runtime from then on.
    static void add_logMessageReceivedThreaded(LogCallback* handler);
    static void remove_logMessageReceivedThreaded(LogCallback* handler);
    // Whether CallLogCallback would invoke a handler for a message of that thread (the engine asks
    // before it makes the message's managed texts).
    static bool HasLogHandlerFor(bool mainThread);
    // The scene manager's asynchronous single load of the named scene (null when none starts).
    static AsyncOperation* LoadSceneAsync(cv::Str sceneName);
    CV_CLASS(Application, System::Object,
             CV_METHODS(get_isHandheldPlatform, CallLowMemory, CallLogCallback, add_lowMemory, remove_lowMemory,
                        add_logMessageReceived, remove_logMessageReceived, add_logMessageReceivedThreaded,
                        remove_logMessageReceivedThreaded, LoadSceneAsync));
};

// The Unix epoch (1970-01-01 00:00:00, kind Utc) and the local time now.
class EngineClock final : public System::Object
{
public:
    static System::DateTime get_epoch();
    static System::DateTime get_now() { return System::DateTime::get_Now(); }
    CV_CLASS(EngineClock, System::Object, CV_METHODS(get_epoch, get_now));
};

// The device's system: the operating system's name and version ("Linux 6.1.0-18-amd64"), its
// family (0), the graphics capabilities, the device's names and model (the configured model, else
// the machine's hardware name) and type (1, handheld).
class SystemInfo final : public System::Object
{
public:
#include "ScriptingAPI/Members/SystemInfoMembers.h"
    CV_CLASS(SystemInfo, System::Object);
};

// The displays as scripts see them: a display's system and rendering sizes by its native handle,
// and which display a screen position falls on. The class keeps the display list the engine
// reports (RecreateDisplayList at start-up and after each change, then FireDisplaysUpdated, both
// by name on the main thread); before the first report it holds one placeholder display with a
// zero handle, so the list and its main display are never empty or null.
class Display final : public System::Object
{
public:
    void* nativeDisplay = nullptr;
#include "ScriptingAPI/Members/DisplayMembers.h"
    using DisplaysUpdatedDelegate = cv::Delegate<void()>;

    static Display* Create(void* handle);
    void Construct() { nativeDisplay = nullptr; }
    void ConstructWith(void* handle) { nativeDisplay = handle; }
    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();
    // (x, y) on the display under the position (truncated), z the display's index.
    static Vector3f RelativeMouseAt(Vector3f position);
    static cv::Array<Display*>* get_displays();
    static Display* get_main();
    // A new list of the handles' displays, the first one main. An empty list would leave no main
    // display: it raises IndexOutOfRangeException and keeps the old list (null raises
    // NullReferenceException, also before anything changes).
    static void RecreateDisplayList(cv::Array<void*>* handles);
    static void FireDisplaysUpdated();
    static void add_onDisplaysUpdated(DisplaysUpdatedDelegate* handler);
    static void remove_onDisplaysUpdated(DisplaysUpdatedDelegate* handler);
    CV_CLASS(Display, System::Object, CV_NATIVE(nativeDisplay), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHOD_AS(ConstructWith, ".ctor"),
             CV_METHODS(get_renderingWidth, get_renderingHeight, get_systemWidth, get_systemHeight, RelativeMouseAt,
                        get_displays, get_main, RecreateDisplayList, FireDisplaysUpdated, add_onDisplaysUpdated,
                        remove_onDisplaysUpdated));
};
CV_ASSERT_OFFSET(Display, nativeDisplay, 16)

// The other platform's Java bridge: AndroidBridgeClasses.h (included below).

// Random numbers from the engine's one generator (main thread only): value in [0, 1] with both
// ends included, Range between two floats (either order) or integers (min included, max excluded;
// reversed bounds give (max, min]), points on and inside the unit sphere, rotations with w >= 0.
class Random final : public System::Object
{
public:
#include "ScriptingAPI/Members/RandomMembers.h"
    static int32_t Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
    static Vector3f get_insideUnitSphere() { return INTERNAL_get_insideUnitSphere(); }
    static Vector3f get_onUnitSphere() { return INTERNAL_get_onUnitSphere(); }
    static Quaternionf get_rotation() { return INTERNAL_get_rotation(); }
    CV_CLASS(Random, System::Object);
};

// A screen resolution: width and height in pixels, refresh rate in hertz (0: not known).
struct Resolution
{
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RefreshRate = 0;

    int32_t get_width() const { return m_Width; }
    int32_t get_height() const { return m_Height; }
    int32_t get_refreshRate() const { return m_RefreshRate; }
    CV_STRUCT(Resolution, CV_FIELD(m_Width, {cv::kFieldAttrPrivate}), CV_FIELD(m_Height, {cv::kFieldAttrPrivate}),
              CV_FIELD(m_RefreshRate, {cv::kFieldAttrPrivate}), CV_METHODS(get_width, get_height, get_refreshRate));
};

// The screen's current resolution in pixels.
class Screen final : public System::Object
{
public:
#include "ScriptingAPI/Members/ScreenMembers.h"
    CV_CLASS(Screen, System::Object);
};

// Screenshots: the frame being drawn goes to a PNG file named relative to the persistent data
// folder, written off the main thread once the frame is presented; superSize 2 or more renders it
// that many times as wide and high.
class ScreenCapture final : public System::Object
{
public:
#include "ScriptingAPI/Members/ScreenCaptureMembers.h"
    static void CaptureScreenshot(cv::Str filename) { CaptureScreenshot(filename, 0); }
    CV_CLASS(ScreenCapture, System::Object);
};

// How the cursor is held: free, locked to the centre of the view, or kept inside it.
enum class CursorLockMode : int32_t
{
    None = 0,
    Locked = 1,
    Confined = 2,
};
CV_ENUM(CursorLockMode)

// The cursor as scripts see it: whether it shows and how it is held (the screen manager's; on a
// touch screen neither has a visible effect).
class Cursor final : public System::Object
{
public:
#include "ScriptingAPI/Members/CursorMembers.h"
    CV_CLASS(Cursor, System::Object);
};

// The game clock: inside a fixed step the fixed-step values, anywhere else the frame's.
class Time final : public System::Object
{
public:
#include "ScriptingAPI/Members/TimeMembers.h"
    CV_CLASS(Time, System::Object);
};

// The current quality level: its vertical-sync interval and shadow distance.
class QualitySettings final : public System::Object
{
public:
#include "ScriptingAPI/Members/QualitySettingsMembers.h"
    CV_CLASS(QualitySettings, System::Object);
};

// The active scene's render settings: fog, the ambient light (the sky colour) and the reflection
// intensity. Without a scene's settings the getters answer 0 and black and the setters do nothing.
class RenderSettings final : public System::Object
{
public:
#include "ScriptingAPI/Members/RenderSettingsMembers.h"
    CV_CLASS(RenderSettings, System::Object);
};

// The realtime GI of the loaded scenes. SetEmissive gives a renderer's realtime emission a new
// colour (its material's own emission stays); the lightmaps and probes follow within the GI's next
// updates. A renderer the scenes' GI does not list, a null or destroyed one, does nothing.
class DynamicGI final : public System::Object
{
public:
#include "ScriptingAPI/Members/DynamicGIMembers.h"
    CV_CLASS(DynamicGI, System::Object);
};

namespace Rendering
{
struct SphericalHarmonicsL2;
}

// The active scene's light probes. GetInterpolatedProbe gives the probes' lighting at a point: the
// baked and realtime coefficients weighted over the probe cell holding it, or those of the nearest
// probe when the probes have no cells; zero without probes. The renderer is not read yet.
class LightProbes final : public Object
{
public:
#include "ScriptingAPI/Members/LightProbesMembers.h"
    CV_CLASS(LightProbes, Object);
};

// What the preferences raise when the store refuses a write (the earlier value of the key stays).
class PreferencesWriteException final : public System::Exception
{
public:
    CV_CLASS(PreferencesWriteException, System::Exception);
};

// The player preferences: integers, floats and strings kept between runs in the shell's user
// defaults. A set the store refuses raises PreferencesWriteException; Save writes the store to disk.
class PlayerPrefs final : public System::Object
{
public:
#include "ScriptingAPI/Members/PlayerPrefsMembers.h"
    static void SetInt(cv::Str key, int32_t value);
    static void SetFloat(cv::Str key, float value);
    static void SetString(cv::Str key, cv::Str value);
    static int32_t GetInt(cv::Str key) { return GetInt(key, 0); }
    static float GetFloat(cv::Str key) { return GetFloat(key, 0.0f); }
    static cv::Str GetString(cv::Str key) { return GetString(key, CV_LIT(u"")); }
    CV_CLASS(PlayerPrefs, System::Object);
};
}  // namespace VexraEngine

#undef VEXRA_ROW
