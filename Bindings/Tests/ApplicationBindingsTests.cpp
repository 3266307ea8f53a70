// VexraEngine.Application's package and device members on a bundle made here: the identifier and
// version from its "Info.plist", the store install mode without a profile, the language from the
// user defaults, reachability following the interface list, URL opening, the folders of a bundle
// and sandbox of the test's own, the quit request and the frame rate; VexraEngine.SystemInfo over
// the capability record, VexraEngine.Display over the shell's device source, and the inert
// entries of the other platform's bridge.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <filesystem>

#include "Bindings/ApplicationBindings.h"
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Platform/PlatformFolders.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Kits/UIKit/Bundle.h"
#include "Kits/UIKit/PropertyList.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Platform/ApplicationInformation.h"
#include "Runtime/Platform/OpenURL.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
using VexraEngine::Application;

// Fixture that points the process-wide bundle and user defaults at a temporary folder before each
// test and undoes this afterwards. The network provider and the list of opened URLs are
// process-wide as well, so TearDown clears them even though just some of the tests touch them.
class ApplicationBindings : public BindingsTest
{
protected:
    // Root of everything a test puts on disk: SetUp writes the property list here and the folder
    // test adds its bundle and sandbox below it, so one recursive delete in TearDown removes it
    // all.
    std::string folder;
    // Copy of the main bundle taken before SetUp assigns over it; TearDown assigns it back.
    uikit::Bundle previous;
    void SetUp() override
    {
        BindingsTest::SetUp();
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/application-bindings-XXXXXX";
        folder = mkdtemp(pattern);
        std::string bytes;
        // The two version entries differ on purpose: 1.4 against 1.4.2 lets a test tell which of
        // them get_version reads.
        ASSERT_TRUE(uikit::EncodePropertyList(
            uikit::PropertyValue::Dictionary({{"CFBundleIdentifier", uikit::PropertyValue::String("com.example.sample")},
                                              {"CFBundleShortVersionString", uikit::PropertyValue::String("1.4")},
                                              {"CFBundleVersion", uikit::PropertyValue::String("1.4.2")}}),
            bytes));
        FILE* file = std::fopen((folder + "/Info.plist").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // Closing flushes the buffered bytes, so the property list is complete on disk before a
        // bundle is built on the folder.
        std::fclose(file);
        previous = uikit::Bundle::Main();
        // Main() hands out a reference, so this assignment changes the bundle for the whole
        // process until TearDown puts the saved one back.
        uikit::Bundle::Main() = uikit::Bundle(folder);
        const char* argv[] = {"player"};
        // The argument list holds just a program name, which leaves the locale text as the source
        // of the language that the first test expects.
        uikit::UserDefaults::ConfigureStandard(folder, "com.example.sample", 1, argv, "pt_BR.UTF-8");
    }
    void TearDown() override
    {
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        uikit::Bundle::Main() = previous;
        SetNetworkInterfaceProvider(nullptr);
        ClearOpenedURLs();
        std::system(("rm -rf '" + folder + "'").c_str());
        BindingsTest::TearDown();
    }
};

TEST_F(ApplicationBindings, ScriptsReadThePackageAndTheDevice)
{
    // These values come from the property list written in SetUp; the short version, 1.4, is the
    // one reported.
    EXPECT_TRUE(Application::get_identifier() == cv::Str(CV_LIT(u"com.example.sample")));
    EXPECT_TRUE(Application::get_version() == cv::Str(CV_LIT(u"1.4")));
    EXPECT_EQ(Application::get_installMode(), 1);
    EXPECT_TRUE(Application::get_installerName() == cv::Str(CV_LIT(u"Apple Store")));
    EXPECT_EQ(Application::get_systemLanguage(), 28) << "pt-BR from LANG";

    // Three interface lists, three answers: the "lo" entry alone gives 0, adding "eth0" gives 2,
    // and "wwan0" alone gives 1. The provider is swapped between calls within one test, so an
    // answer held over from an earlier call would fail here.
    SetNetworkInterfaceProvider([] { return std::vector<NetworkInterface>{{core::string("lo"), true, true, true}}; });
    EXPECT_EQ(Application::get_internetReachability(), 0);
    SetNetworkInterfaceProvider([] {
        return std::vector<NetworkInterface>{{core::string("lo"), true, true, true}, {core::string("eth0"), true, false, true}};
    });
    EXPECT_EQ(Application::get_internetReachability(), 2);
    SetNetworkInterfaceProvider([] { return std::vector<NetworkInterface>{{core::string("wwan0"), true, false, true}}; });
    EXPECT_EQ(Application::get_internetReachability(), 1);
}

TEST_F(ApplicationBindings, OpenURLRecordsWebPagesAndRefusesLocalFiles)
{
    Application::OpenURL(CV_LIT(u"https://example.org/news"));
    {
        // The capture starts after the accepted URL and covers just the two refused calls, the
        // file URL and the null string. Two messages means that each refusal is reported once.
        LogCapture log;
        Application::OpenURL(CV_LIT(u"file:///etc/passwd"));
        Application::OpenURL(cv::Str());
        EXPECT_EQ(log.Messages().size(), 2u);
    }
    // One entry remains, so a refused URL is logged but not recorded.
    EXPECT_EQ(GetOpenedURLs(), std::vector<std::string>{"https://example.org/news"});
}
// A screen that keeps what the scripts asked of it.
class ScriptedScreen final : public ScreenManager
{
public:
    // Fixed sizes and rate that differ from one another, so that a swapped width and height shows
    // up and a value filled in from the current mode can be recognised.
    int32_t GetWidth() const override { return 640; }
    int32_t GetHeight() const override { return 480; }
    float GetDPI() const override { return 326.0f; }
    ScreenResolution GetCurrentResolution() const override { return {640, 480, 60}; }
    void SetScreenTimeout(int32_t value) override { timeout = value; }
    // Plain storage without any rule of its own: whatever decides when the cursor may be locked
    // has to sit outside this class.
    int32_t GetLockCursorState() const override { return lock; }
    void SetLockCursorState(int32_t state) override { lock = state; }
    // Keeps the arguments in the order width, height, full screen as 0 or 1, rate, and returns
    // true to report the change as accepted.
    bool SetResolutionImmediate(int32_t w, int32_t h, bool full, int32_t rate) override
    {
        applied = {w, h, full ? 1 : 0, rate};
        return true;
    }
    // Stays empty until SetResolutionImmediate runs, which is how a test sees that a request is
    // still pending.
    std::vector<int32_t> applied;
    // Starts at 0 so that the -1 set by the test can't be mistaken for the initial value.
    int32_t timeout = 0;
    int32_t lock = 0;
};

TEST_F(ApplicationBindings, ScreenMembersReachTheScreenManager)
{
    ScriptedScreen screen;
    // The manager is held by address and the screen is a local, so each test that installs one
    // must set it back to null before returning.
    SetScreenManager(&screen);
    screen.SetScreenOrientation(3);
    EXPECT_EQ(VexraEngine::Screen::get_dpi(), 326.0f);
    EXPECT_EQ(VexraEngine::Screen::get_orientation(), 3);
    VexraEngine::Screen::set_sleepTimeout(-1);
    EXPECT_EQ(screen.timeout, -1);
    // A -1 stands for the current value. With the current mode at 640x480 and 60, the request (-1,
    // 720, false, -1) is applied as 640, 720, 0, 60: width and rate are filled in and the height
    // is kept.
    VexraEngine::Screen::SetResolution(-1, 720, false, -1);
    EXPECT_TRUE(screen.applied.empty());   // only a request until it is applied
    EXPECT_TRUE(screen.ApplyPendingResolution());
    EXPECT_EQ(screen.applied, (std::vector<int32_t>{640, 720, 0, 60}));
    // Still 480 high although 720 was applied, because this screen's GetCurrentResolution returns
    // a constant; the check is about the three fields arriving in the right places.
    const VexraEngine::Resolution current = VexraEngine::Screen::get_currentResolution();
    EXPECT_EQ(current.get_width(), 640);
    EXPECT_EQ(current.get_height(), 480);
    EXPECT_EQ(current.get_refreshRate(), 60);
    SetScreenManager(nullptr);
}

TEST_F(ApplicationBindings, CursorMembersReachTheScreenManager)
{
    ScriptedScreen screen;
    SetScreenManager(&screen);
    VexraEngine::Cursor::set_visible(false);
    EXPECT_FALSE(screen.GetShowCursor());
    // The setting passes through ScriptedScreen's lock field and has to come back as the same enum
    // value.
    VexraEngine::Cursor::set_lockState(VexraEngine::CursorLockMode::Locked);
    EXPECT_EQ(VexraEngine::Cursor::get_lockState(), VexraEngine::CursorLockMode::Locked);
    // Focus keeps the scripts' visibility setting; a paused player unlocks the cursor.
    VexraEngine::Cursor::set_visible(true);
    screen.SetFocus(true);
    EXPECT_TRUE(screen.GetShowCursor());
    screen.SetAllowCursorLock(false);
    EXPECT_EQ(VexraEngine::Cursor::get_lockState(), VexraEngine::CursorLockMode::None);
    // Must happen before the local screen is destroyed, or the global manager would point at a
    // dead object.
    SetScreenManager(nullptr);
}

TEST_F(ApplicationBindings, FoldersComeFromTheBundleAndTheSandboxAndThePersistentOneIsMadeOnFirstUse)
{
    const std::string bundle = folder + "/Game.app";
    const std::string sandbox = folder + "/sandbox";
    std::filesystem::create_directories(bundle);
    std::filesystem::create_directories(sandbox);
    // The persistent folder is made through the engine's file system, as in the player.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    // A file system is created just when none exists, and the flag makes sure that the test
    // destroys only one it created itself, leaving an instance set up elsewhere in place.
    if (ownFileSystem)
        CreateFileSystem();
    setenv("VEXRA_BUNDLE_PATH", bundle.c_str(), 1);
    setenv("VEXRA_SANDBOX_PATH", sandbox.c_str(), 1);
    // Each change of the two variables in this test is followed by this call before a folder is
    // asked for, so that paths worked out from earlier values aren't used.
    ResetPlatformFolders();
    EXPECT_EQ(Utf8Of(Application::get_dataPath()), bundle + "/Data");
    EXPECT_EQ(Utf8Of(Application::get_streamingAssetsPath()), bundle + "/Data/Raw");
    // This check has to come before get_persistentDataPath, since that call creates the folder.
    // Reading the two bundle paths above must not have created it.
    EXPECT_FALSE(std::filesystem::exists(sandbox + "/Documents"));
    EXPECT_EQ(Utf8Of(Application::get_persistentDataPath()), sandbox + "/Documents");
    EXPECT_TRUE(std::filesystem::is_directory(sandbox + "/Documents"));
    // A sandbox that cannot hold the folder: the empty text.
    const std::string blocked = folder + "/blocked";
    // An ordinary file takes the place of the sandbox folder, so "Documents" can't be created
    // below it whatever rights the test runs with.
    FILE* file = std::fopen(blocked.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    setenv("VEXRA_SANDBOX_PATH", blocked.c_str(), 1);
    ResetPlatformFolders();
    EXPECT_EQ(Utf8Of(Application::get_persistentDataPath()), "");
    // Environment variables outlive the test, so both are removed and the folders reset, or later
    // tests would get paths inside a deleted folder.
    unsetenv("VEXRA_BUNDLE_PATH");
    unsetenv("VEXRA_SANDBOX_PATH");
    ResetPlatformFolders();
    if (ownFileSystem)
        DestroyFileSystem();
}

TEST_F(ApplicationBindings, QuitSetsBothFlagsAndTheFrameRateIsStoredAsGivenAndAnnounced)
{
    // The quit flags are shared by the process; clearing them first makes sure that the values
    // checked below come from the calls in this test.
    InputManagerServices::CancelQuit();
    Application::Quit();
    // The repeated call shows that the fields are flags and not counters: both still read 1
    // afterwards.
    Application::Quit();
    EXPECT_EQ(InputManagerServices::GetQuitRequestFlags().quitRequested, 1);
    EXPECT_EQ(InputManagerServices::GetQuitRequestFlags().quitRequestedByScript, 1);
    InputManagerServices::CancelQuit();

    // Static, so the lambda below can write to it without capturing anything.
    static int32_t s_Heard = 0;
    const int32_t previous = GetTargetFrameRate();
    SetTargetFrameRateObserver([](int32_t rate) { s_Heard = rate; });
    // The value -1 is stored and announced unchanged, neither clamped nor replaced by a default;
    // 240 below goes the same way.
    Application::set_targetFrameRate(-1);
    EXPECT_EQ(GetTargetFrameRate(), -1);
    EXPECT_EQ(s_Heard, -1);
    Application::set_targetFrameRate(240);
    EXPECT_EQ(GetTargetFrameRate(), 240);
    EXPECT_EQ(s_Heard, 240);
    // The observer is removed before the old rate is put back, so restoring it isn't announced.
    SetTargetFrameRateObserver(nullptr);
    SetTargetFrameRate(previous);

    EXPECT_EQ(Application::get_platform(), VexraEngine::RuntimePlatform::IPhonePlayer);
    EXPECT_FALSE(Application::get_isEditor());
    EXPECT_EQ(Utf8Of(Application::get_vexraVersion()), GetEngineVersionString());
}

TEST_F(ApplicationBindings, SystemInfoReadsTheCapabilityRecordAndRefusesUnknownFormats)
{
    using VexraEngine::SystemInfo;
    GraphicsCaps& caps = GetGraphicsCaps();
    // The reference above is the shared record itself, so the whole record is copied here and
    // written back once the checks are done.
    const GraphicsCaps saved = caps;
    caps.deviceVersionString = "OpenGL ES 3.1 Mesa";
    caps.graphicsShaderLevel = 50;
    caps.supports3DTextures = true;
    caps.supportsComputeShaders = false;
    // Neighbouring formats get opposite answers, so an index that is off by one would fail one of
    // the two checks below.
    caps.supportsRenderTextureFormat[25] = true;
    caps.supportsRenderTextureFormat[24] = false;
    EXPECT_EQ(Utf8Of(SystemInfo::get_graphicsDeviceVersion()), "OpenGL ES 3.1 Mesa");
    EXPECT_EQ(SystemInfo::get_graphicsShaderLevel(), 50);
    EXPECT_TRUE(SystemInfo::get_supports3DTextures());
    EXPECT_FALSE(SystemInfo::get_supportsComputeShaders());
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(25));
    EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(24));
    // An unknown format raises instead of answering false. 25 is accepted above, so 26 tests the
    // first value past it, while -1 and INT32_MIN cover the negative side.
    for (int32_t format : {26, -1, INT32_MIN})
        EXPECT_MANAGED_THROW(SystemInfo::SupportsRenderTextureFormat(format), System::ArgumentException,
                             "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    // The checks above are EXPECT forms, which carry on after a failure, so this restore is still
    // reached; an ASSERT would return early and leave the altered record to later tests.
    caps = saved;

    EXPECT_EQ(SystemInfo::get_operatingSystemFamily(), 0);
    EXPECT_EQ(SystemInfo::get_deviceType(), 1);
    const std::string os = Utf8Of(SystemInfo::get_operatingSystem());
    // The exact text depends on the machine, so just its shape is checked: at least one space
    // between parts, and no doubled space such as an empty middle part would leave.
    EXPECT_EQ(std::count(os.begin(), os.end(), ' ') >= 1, true) << os;
    EXPECT_EQ(os.find("  "), std::string::npos) << os;
}

TEST_F(ApplicationBindings, DeviceNamesAndDisplaysComeFromTheShellsSource)
{
    using VexraEngine::Display;
    using VexraEngine::SystemInfo;
    // Starting at -1 makes the zeros below proof that the call wrote its outputs.
    int32_t w = -1, h = -1, rx = -1, ry = -1;
    // Unset: empty names, no sizes, every position on display 0.
    EXPECT_EQ(Utf8Of(SystemInfo::get_deviceName()), "");
    EXPECT_EQ(Utf8Of(SystemInfo::get_deviceUniqueIdentifier()), "");
    Display::GetSystemExtImpl(nullptr, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Without a source the position comes back unchanged, 30 and 40, on display 0.
    EXPECT_EQ(Display::RelativeMouseAtImpl(30, 40, &rx, &ry), 0);
    EXPECT_EQ(rx, 30);
    EXPECT_EQ(ry, 40);

    static int s_Display = 0;
    // The callbacks are, in order, device name, unique identifier, system size, rendering size and
    // relative mouse position. The identifier callback returns null here to show that scripts then
    // get an empty text.
    SetScriptDeviceSource({[] { return "test-phone"; }, [] { return static_cast<const char*>(nullptr); },
                           [](void* display, int32_t* width, int32_t* height) {
                               *width = display == &s_Display ? 1334 : 0;
                               *height = display == &s_Display ? 750 : 0;
                           },
                           [](void* display, int32_t* width, int32_t* height) {
                               *width = display == &s_Display ? 667 : 0;
                               *height = display == &s_Display ? 375 : 0;
                           },
                           [](int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY) {
                               *relativeX = x - 100;
                               *relativeY = y;
                               // The return value becomes the display index, and x is shifted by
                               // 100: position 130, 40 turns into 30, 40 on display 1.
                               return 1;
                           }});
    EXPECT_EQ(Utf8Of(SystemInfo::get_deviceName()), "test-phone");
    EXPECT_EQ(Utf8Of(SystemInfo::get_deviceUniqueIdentifier()), "");
    Display::GetSystemExtImpl(&s_Display, &w, &h);
    EXPECT_EQ(w, 1334);
    EXPECT_EQ(h, 750);
    Display::GetRenderingExtImpl(&s_Display, &w, &h);
    EXPECT_EQ(w, 667);
    EXPECT_EQ(h, 375);
    // The address of w serves as a handle that the source doesn't know. The callback compares the
    // address without reading through it, so using w as an output too does no harm, and the size
    // is 0.
    Display::GetRenderingExtImpl(&w, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(Display::RelativeMouseAtImpl(130, 40, &rx, &ry), 1);
    EXPECT_EQ(rx, 30);
    // Five null entries put the source back to the unset state that this test expects at its
    // start.
    SetScriptDeviceSource({nullptr, nullptr, nullptr, nullptr, nullptr});
}

// The engine's by-name display callbacks, as the shell makes them: the handles in an IntPtr array.
void SendDisplayList(const std::vector<void*>& handles)
{
    // The 8 is the element size in bytes, one pointer on a 64-bit platform, and must match the
    // size given to ElementAddress below.
    ScriptingArrayPtr array = ScriptingArray::New(Scripting::FindCorlibClass("System", "IntPtr"), 8,
                                                  static_cast<int32_t>(handles.size()));
    for (size_t i = 0; i < handles.size(); ++i)
        *static_cast<void**>(ScriptingArray::ElementAddress(array, static_cast<int32_t>(i), 8)) = handles[i];
    // Going through the looked-up method instead of calling Display directly exercises the
    // engine's route, where a managed exception ends up in the log instead of reaching the caller.
    ScriptingInvocation invocation(GetCoreScriptingClasses().display_RecreateDisplayList);
    invocation.AddArray(array);
    invocation.Invoke();
}

TEST_F(ApplicationBindings, TheDisplayListFollowsTheEnginesReportsAndNeverLosesItsMainDisplay)
{
    using VexraEngine::Display;
    // These are ASSERT checks because everything below invokes the two methods, so there is no
    // point in going on without them.
    ASSERT_NE(GetCoreScriptingClasses().display_RecreateDisplayList, nullptr);
    ASSERT_NE(GetCoreScriptingClasses().display_FireDisplaysUpdated, nullptr);
    // Before any report (first use in this process): one placeholder with a zero handle.
    ASSERT_EQ(Display::get_displays()->Length(), 1);
    EXPECT_EQ(Display::get_main(), (*Display::get_displays())[0]);
    EXPECT_EQ(Display::get_main()->nativeDisplay, nullptr);

    // Just the addresses matter: they act as two distinct native handles.
    int first = 0, second = 0;
    SendDisplayList({&first, &second});
    // Kept so that a later check can compare the array itself with what get_displays returns after
    // the refused lists.
    cv::Array<Display*>* two = Display::get_displays();
    ASSERT_EQ(two->Length(), 2);
    EXPECT_EQ((*two)[0]->nativeDisplay, &first);
    EXPECT_EQ((*two)[1]->nativeDisplay, &second);
    EXPECT_EQ(Display::get_main(), (*two)[0]);

    // An empty list raises and keeps the old list and main display; so does a null one.
    {
        LogCapture log;
        SendDisplayList({});
        EXPECT_NE(log.Console().find("IndexOutOfRangeException"), std::string::npos) << log.Console();
    }
    // Called directly, the same failure reaches the caller as an exception, so its type and
    // message can be checked.
    EXPECT_MANAGED_THROW(Display::RecreateDisplayList(cv::Array<void*>::New(0)), System::IndexOutOfRangeException,
                         "The display list needs at least the main display.");
    EXPECT_MANAGED_THROW(Display::RecreateDisplayList(nullptr), System::NullReferenceException,
                         "Object reference not set to an instance of an object");
    // Pointer comparison: the very same array must still be in place, not a rebuilt one with equal
    // contents.
    EXPECT_EQ(Display::get_displays(), two);
    EXPECT_EQ(Display::get_main(), (*two)[0]);

    // Subscribers run once per report, earliest first; none: nothing happens.
    std::vector<int> calls;
    ScriptingInvocation fire(GetCoreScriptingClasses().display_FireDisplaysUpdated);
    // Fired with no subscriber, this must pass quietly; calls is still empty when the delegates
    // are added.
    fire.Invoke();
    // The delegates are kept in variables because removal needs the ones that were added. They
    // refer to the local vector, so both must be removed before it goes out of scope.
    auto* a = Display::DisplaysUpdatedDelegate::FromLambda([&calls] { calls.push_back(1); });
    auto* b = Display::DisplaysUpdatedDelegate::FromLambda([&calls] { calls.push_back(2); });
    Display::add_onDisplaysUpdated(a);
    Display::add_onDisplaysUpdated(b);
    fire.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    Display::remove_onDisplaysUpdated(a);
    Display::remove_onDisplaysUpdated(b);
    fire.Invoke();
    // Still two entries from the earlier report, so removed delegates are no longer called.
    EXPECT_EQ(calls.size(), 2u);

    // A display's sizes and positions go to the shell's source with its handle.
    static int s_Main = 0;
    SetScriptDeviceSource({nullptr, nullptr,
                           [](void* display, int32_t* width, int32_t* height) {
                               *width = display == &s_Main ? 1334 : 0;
                               *height = display == &s_Main ? 750 : 0;
                           },
                           [](void* display, int32_t* width, int32_t* height) {
                               *width = display == &s_Main ? 667 : 0;
                               *height = display == &s_Main ? 375 : 0;
                           },
                           [](int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY) {
                               *relativeX = x - 100;
                               *relativeY = y;
                               return 1;
                           }});
    // Replaces the two-entry list, so the main display now carries the handle that the source
    // above answers for.
    SendDisplayList({&s_Main});
    EXPECT_EQ(Display::get_main()->get_systemWidth(), 1334);
    EXPECT_EQ(Display::get_main()->get_systemHeight(), 750);
    EXPECT_EQ(Display::get_main()->get_renderingWidth(), 667);
    EXPECT_EQ(Display::get_main()->get_renderingHeight(), 375);
    // The coordinates are cut to whole numbers before the source sees them: 130.9 becomes 130 and
    // then 30, where rounding would give 31, and 40.5 becomes 40. The incoming z of 7 is ignored
    // and the result's z holds the display index, 1.
    const Vector3f relative = Display::RelativeMouseAt(Vector3f(130.9f, 40.5f, 7));
    EXPECT_EQ(relative, Vector3f(30, 40, 1));
    SetScriptDeviceSource({nullptr, nullptr, nullptr, nullptr, nullptr});
}

TEST_F(ApplicationBindings, TheOtherPlatformsBridgeBindsAndDoesNothing)
{
    using VexraEngine::AndroidJNI;
    int marker = 0;
    void* handle = &marker;
    // The handle starts out non-null, so finding null afterwards proves that the call wrote its
    // output instead of leaving it alone. It is set again before each of the next two calls for
    // the same reason.
    AndroidJNI::FindClass(CV_LIT(u"java/lang/String"), &handle);
    EXPECT_EQ(handle, nullptr);
    handle = &marker;
    AndroidJNI::NewObjectArray(3, &marker, &marker, &handle);
    EXPECT_EQ(handle, nullptr);
    handle = &marker;
    VexraEngine::AndroidJNIHelper::CreateJavaProxy(nullptr, &handle);
    EXPECT_EQ(handle, nullptr);
    // Calls that return a value give the zero of their type: 0, false, 0.0, a null string or a
    // null array, whether the handles passed are null or not.
    EXPECT_EQ(AndroidJNI::CallIntMethod(&marker, &marker, nullptr), 0);
    EXPECT_FALSE(AndroidJNI::CallStaticBooleanMethod(&marker, nullptr, nullptr));
    EXPECT_EQ(AndroidJNI::GetStaticDoubleField(nullptr, nullptr), 0.0);
    EXPECT_TRUE(AndroidJNI::CallStringMethod(&marker, &marker, nullptr).IsNull());
    EXPECT_EQ(AndroidJNI::FromIntArray(&marker), nullptr);
    EXPECT_EQ(AndroidJNI::GetArrayLength(&marker), 0);
    // Capture starts here, so the count covers the four calls below, which return nothing and can
    // be checked just by their silence.
    LogCapture log;
    AndroidJNI::SetIntField(&marker, &marker, 5);
    AndroidJNI::DeleteGlobalRef(&marker);
    AndroidJNI::CallStaticVoidMethod(nullptr, nullptr, nullptr);
    VexraEngine::AndroidJNIHelper::set_debug(true);
    EXPECT_EQ(log.Count(), 0u);
}
}  // namespace
