// The scripts' ads settings: what VexraEngine.Connect.VexraAdsSettings reads from slot 22's
// online-service settings, with and without them; and VexraEngine.RemoteSettings, which the connect
// client calls after each update of the remote settings.
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/Connect/ConnectSettings.h"
#include "Runtime/Objects/ManagerContext.h"

using ManagedAdsSettings = VexraEngine::Connect::VexraAdsSettings;

namespace
{
// Reads the connect services as scripts see them, while native code sets up what they should find.
// The ads test writes a settings object into its manager slot and compares the static getters'
// answers with its fields. The remote-settings test plays the client's part by hand: it dispatches
// a JSON text, ticks the client with a rising frame number and looks at what the handlers wrote to
// a shared list. Both change global state, the slot and the update hook, and put it back to null
// at the end.
class ConnectBindings : public BindingsTest
{
};

VexraEngine::RuntimePlatform Platform(int32_t value) { return static_cast<VexraEngine::RuntimePlatform>(value); }
}  // namespace

TEST_F(ConnectBindings, TheAdsSettingsAnswerFromTheProjectsRecordAndFalseWithoutIt)
{
    // With no settings object in the slot the getters still answer, with false or a fixed text,
    // and raise nothing.
    EXPECT_FALSE(ManagedAdsSettings::get_enabled());
    EXPECT_FALSE(ManagedAdsSettings::IsPlatformEnabled(Platform(8)));
    EXPECT_TRUE(ManagedAdsSettings::GetGameId(Platform(8)) == cv::Str(CV_LIT(u"Invalid Game Id")));

    VexraConnectSettings* settings = Object::Produce<VexraConnectSettings>();
    SetGameManager(kVexraConnectSettings, settings);
    ::VexraAdsSettings& ads = settings->m_VexraAdsSettings;
    ads.m_Enabled = true;
    ads.m_TestMode = true;
    ads.m_InitializeOnStartup = false;
    // One bit per platform number: 0x100 is bit 8, so 8 is enabled and 11 is not. 40 is enabled
    // too, because the bit is picked modulo 32 and 40 - 32 = 8.
    ads.m_EnabledPlatforms = 0x00000100u;
    ads.m_AndroidGameId = "1234";
    EXPECT_TRUE(ManagedAdsSettings::get_enabled());
    EXPECT_TRUE(ManagedAdsSettings::get_testMode());
    EXPECT_FALSE(ManagedAdsSettings::get_initializeOnStartup());
    EXPECT_TRUE(ManagedAdsSettings::IsPlatformEnabled(Platform(8)));
    EXPECT_TRUE(ManagedAdsSettings::IsPlatformEnabled(Platform(40)));
    EXPECT_FALSE(ManagedAdsSettings::IsPlatformEnabled(Platform(11)));
    // The id does not depend on the mask: 11 gets the Android id although its bit is clear, while
    // 8 is enabled but has no id set and gives an empty text.
    EXPECT_TRUE(ManagedAdsSettings::GetGameId(Platform(11)) == cv::Str(CV_LIT(u"1234")));
    EXPECT_TRUE(ManagedAdsSettings::GetGameId(Platform(8)) == cv::Str(CV_LIT(u"")));
    LogCapture log;
    EXPECT_TRUE(ManagedAdsSettings::GetGameId(Platform(2)) == cv::Str(CV_LIT(u"Invalid Game Id")));
    EXPECT_EQ(log.CountOf("Error: Trying to get gameId on unsupported platform"), 1u);
    // The slot is emptied before the object is deleted, so that it does not keep a dangling
    // pointer.
    SetGameManager(kVexraConnectSettings, nullptr);
    Object::Delete(settings);
}

namespace
{
using UpdateHandler = VexraEngine::RemoteSettings::UpdateHandler;
std::vector<std::string> g_Updates;
}  // namespace

// A "prefs" section reaching the client calls RemoteSettings.CallOnUpdate by name at the client's
// next frame: the handlers run in the order they were added, a throwing one is logged and the
// engine goes on; no handler and no update call nothing.
TEST_F(ConnectBindings, RemoteSettingsHearEachPrefsUpdateAtTheClientsNextFrame)
{
    using VexraEngine::Connect::VexraConnectClient;
    using VexraEngine::RemoteSettings;
    g_Updates.clear();
    VexraEngine::Connect::SetRemoteSettingsUpdateHook(&VexraEngine::Connect::CallScriptsRemoteSettingsUpdate);
    VexraConnectClient client(nullptr);
    const core::string prefs("{\"prefs\":{\"level\":3}}");

    client.GetRemoteConfigListeners().Dispatch(prefs);
    client.Tick(1);  // no handler: nothing to call, nothing raised

    UpdateHandler* first = UpdateHandler::FromLambda([] { g_Updates.push_back("first"); });
    UpdateHandler* second = UpdateHandler::FromLambda([] { g_Updates.push_back("second"); });
    RemoteSettings::add_Updated(first);
    RemoteSettings::add_Updated(second);
    // The update dispatched earlier was used up by the first tick, so handlers added since then do
    // not hear of it.
    client.Tick(2);
    EXPECT_TRUE(g_Updates.empty()) << "no update since the last frame";
    client.GetRemoteConfigListeners().Dispatch(prefs);
    client.Tick(3);
    EXPECT_EQ(g_Updates, (std::vector<std::string>{"first", "second"}));

    UpdateHandler* throwing = UpdateHandler::FromLambda(
        [] { cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "settings handler failed")); });
    // The handlers are now first and throwing, in that order, so "first" is recorded before the
    // exception is raised.
    RemoteSettings::remove_Updated(second);
    RemoteSettings::add_Updated(throwing);
    g_Updates.clear();
    {
        LogCapture log;
        client.GetRemoteConfigListeners().Dispatch(prefs);
        client.Tick(4);
        bool logged = false;
        for (const CapturedMessage& message : log.Messages())
            logged = logged || message.message.find("settings handler failed") != std::string::npos;
        EXPECT_TRUE(logged) << log.Console();
    }
    EXPECT_EQ(g_Updates, std::vector<std::string>{"first"});
    // The handler list is static and outlives this test, so what was added has to be removed.
    RemoteSettings::remove_Updated(throwing);
    RemoteSettings::remove_Updated(first);
    g_Updates.clear();
    client.GetRemoteConfigListeners().Dispatch(prefs);
    client.Tick(5);
    EXPECT_TRUE(g_Updates.empty());
    VexraEngine::Connect::SetRemoteSettingsUpdateHook(nullptr);
}
