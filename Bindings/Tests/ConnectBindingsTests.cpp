// The scripts' ads settings: what VexraEngine.Connect.VexraAdsSettings reads from slot 22's
// online-service settings, with and without them.
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Networking/Connect/ConnectSettings.h"
#include "Runtime/Objects/ManagerContext.h"

using ManagedAdsSettings = VexraEngine::Connect::VexraAdsSettings;

namespace
{
class ConnectBindings : public BindingsTest
{
};

VexraEngine::RuntimePlatform Platform(int32_t value) { return static_cast<VexraEngine::RuntimePlatform>(value); }
}  // namespace

TEST_F(ConnectBindings, TheAdsSettingsAnswerFromTheProjectsRecordAndFalseWithoutIt)
{
    EXPECT_FALSE(ManagedAdsSettings::get_enabled());
    EXPECT_FALSE(ManagedAdsSettings::IsPlatformEnabled(Platform(8)));
    EXPECT_TRUE(ManagedAdsSettings::GetGameId(Platform(8)) == cv::Str(CV_LIT(u"Invalid Game Id")));

    VexraConnectSettings* settings = Object::Produce<VexraConnectSettings>();
    SetGameManager(kVexraConnectSettings, settings);
    ::VexraAdsSettings& ads = settings->m_VexraAdsSettings;
    ads.m_Enabled = true;
    ads.m_TestMode = true;
    ads.m_InitializeOnStartup = false;
    ads.m_EnabledPlatforms = 0x00000100u;
    ads.m_AndroidGameId = "1234";
    EXPECT_TRUE(ManagedAdsSettings::get_enabled());
    EXPECT_TRUE(ManagedAdsSettings::get_testMode());
    EXPECT_FALSE(ManagedAdsSettings::get_initializeOnStartup());
    EXPECT_TRUE(ManagedAdsSettings::IsPlatformEnabled(Platform(8)));
    EXPECT_TRUE(ManagedAdsSettings::IsPlatformEnabled(Platform(40)));
    EXPECT_FALSE(ManagedAdsSettings::IsPlatformEnabled(Platform(11)));
    EXPECT_TRUE(ManagedAdsSettings::GetGameId(Platform(11)) == cv::Str(CV_LIT(u"1234")));
    EXPECT_TRUE(ManagedAdsSettings::GetGameId(Platform(8)) == cv::Str(CV_LIT(u"")));
    LogCapture log;
    EXPECT_TRUE(ManagedAdsSettings::GetGameId(Platform(2)) == cv::Str(CV_LIT(u"Invalid Game Id")));
    EXPECT_EQ(log.CountOf("Error: Trying to get gameId on unsupported platform"), 1u);
    SetGameManager(kVexraConnectSettings, nullptr);
    Object::Delete(settings);
}
