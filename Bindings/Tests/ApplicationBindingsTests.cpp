// VexraEngine.Application's package and device members on a bundle made here: the identifier and
// version from its "Info.plist", the store install mode without a profile, the language from the
// user defaults, reachability following the interface list, and URL opening.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/UIKit/Bundle.h"
#include "Kits/UIKit/PropertyList.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Platform/ApplicationInformation.h"
#include "Runtime/Platform/OpenURL.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
using VexraEngine::Application;

class ApplicationBindings : public BindingsTest
{
protected:
    std::string folder;
    uikit::Bundle previous;
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/application-bindings-XXXXXX";
        folder = mkdtemp(pattern);
        std::string bytes;
        ASSERT_TRUE(uikit::EncodePropertyList(
            uikit::PropertyValue::Dictionary({{"CFBundleIdentifier", uikit::PropertyValue::String("com.example.sample")},
                                              {"CFBundleShortVersionString", uikit::PropertyValue::String("1.4")},
                                              {"CFBundleVersion", uikit::PropertyValue::String("1.4.2")}}),
            bytes));
        FILE* file = std::fopen((folder + "/Info.plist").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        previous = uikit::Bundle::Main();
        uikit::Bundle::Main() = uikit::Bundle(folder);
        const char* argv[] = {"player"};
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
    EXPECT_TRUE(Application::get_identifier() == cv::Str(CV_LIT(u"com.example.sample")));
    EXPECT_TRUE(Application::get_version() == cv::Str(CV_LIT(u"1.4")));
    EXPECT_EQ(Application::get_installMode(), 1);
    EXPECT_TRUE(Application::get_installerName() == cv::Str(CV_LIT(u"Apple Store")));
    EXPECT_EQ(Application::get_systemLanguage(), 28) << "pt-BR from LANG";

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
        LogCapture log;
        Application::OpenURL(CV_LIT(u"file:///etc/passwd"));
        Application::OpenURL(cv::Str());
        EXPECT_EQ(log.Messages().size(), 2u);
    }
    EXPECT_EQ(GetOpenedURLs(), std::vector<std::string>{"https://example.org/news"});
}
// A screen that keeps what the scripts asked of it.
class ScriptedScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 640; }
    int32_t GetHeight() const override { return 480; }
    float GetDPI() const override { return 326.0f; }
    ScreenResolution GetCurrentResolution() const override { return {640, 480, 60}; }
    void SetScreenTimeout(int32_t value) override { timeout = value; }
    int32_t GetLockCursorState() const override { return lock; }
    void SetLockCursorState(int32_t state) override { lock = state; }
    bool SetResolutionImmediate(int32_t w, int32_t h, bool full, int32_t rate) override
    {
        applied = {w, h, full ? 1 : 0, rate};
        return true;
    }
    std::vector<int32_t> applied;
    int32_t timeout = 0;
    int32_t lock = 0;
};

TEST_F(ApplicationBindings, ScreenMembersReachTheScreenManager)
{
    ScriptedScreen screen;
    SetScreenManager(&screen);
    screen.SetScreenOrientation(3);
    EXPECT_EQ(VexraEngine::Screen::get_dpi(), 326.0f);
    EXPECT_EQ(VexraEngine::Screen::get_orientation(), 3);
    VexraEngine::Screen::set_sleepTimeout(-1);
    EXPECT_EQ(screen.timeout, -1);
    VexraEngine::Screen::SetResolution(-1, 720, false, -1);
    EXPECT_TRUE(screen.applied.empty());   // only a request until it is applied
    EXPECT_TRUE(screen.ApplyPendingResolution());
    EXPECT_EQ(screen.applied, (std::vector<int32_t>{640, 720, 0, 60}));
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
    VexraEngine::Cursor::set_lockState(VexraEngine::CursorLockMode::Locked);
    EXPECT_EQ(VexraEngine::Cursor::get_lockState(), VexraEngine::CursorLockMode::Locked);
    // Focus keeps the scripts' visibility setting; a paused player unlocks the cursor.
    VexraEngine::Cursor::set_visible(true);
    screen.SetFocus(true);
    EXPECT_TRUE(screen.GetShowCursor());
    screen.SetAllowCursorLock(false);
    EXPECT_EQ(VexraEngine::Cursor::get_lockState(), VexraEngine::CursorLockMode::None);
    SetScreenManager(nullptr);
}
}  // namespace
