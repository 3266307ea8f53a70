// The game's device record over the player preferences: the first launch recorded once and read
// back, the engine's values, the environment resource (a text resource of the resource manager)
// with its overrides and its damaged forms, the encrypted store's key prefix kept across
// processes, the one-time reset with and without the identity, and the session check.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/Singleton.h"
#include "Game/Server/Session/DeviceInfo.h"
#include "Game/Device/PlatformIdentity.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Session/ServerConnectionSettings.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/LoginController.h"
#include "Game/Server/Session/ServerSession.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/ResourceManager.h"

namespace
{
using Game::DeviceInfo;
using VexraEngine::PlayerPrefs;

constexpr int64_t kDeviceNow = 639000000000000000;  // a fixed moment on a whole second (2025)
int64_t DeviceClock() { return kDeviceNow; }

class DeviceInfoTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/device-info-XXXXXX";
        m_Root = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Root + "/Preferences", "com.example.game", 0, nullptr, nullptr);
        cv::SetClockSource(&DeviceClock);
        Game::ResetSingletonsForTests();
        Game::ServerRequestManager::ResetForTests();
        Game::SecurePrefs::ResetKeyPrefix();
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
    }
    void TearDown() override
    {
        // A synchronised parameter write made the request client's scene object: it goes with
        // the test.
        cv::Array<VexraEngine::Object*>* clients =
            VexraEngine::Object::FindObjectsOfType(cv::TypeObjectForClass(Game::ServerClient::StaticClass()));
        for (int32_t i = 0; clients != nullptr && i < clients->Length(); ++i)
            if (auto* component = static_cast<Component*>(Native((*clients)[i])))
                m_Made.push_back(component->GetGameObjectPtr()->GetInstanceID());
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        Game::SecurePrefs::ResetKeyPrefix();
        Game::ResetSingletonsForTests();
        Game::ServerRequestManager::ResetForTests();
        cv::SetClockSource(nullptr);
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Root);
        BindingsTest::TearDown();
    }
    // The game's environment resource with this text.
    void AddEnvironment(const char* text)
    {
        TextAsset* asset = Object::Produce<TextAsset>();
        asset->SetScript(core::string(text));
        m_Made.push_back(asset->GetInstanceID());
        m_Resources->AddEntry("config/environment", asset->GetInstanceID());
    }
    // A record filled now (a new process's first access).
    DeviceInfo* Fill(LogCapture& log)
    {
        log.Clear();
        return cv::New<DeviceInfo>();
    }
    static std::vector<std::string> Keys() { return uikit::UserDefaults::Standard().ApplicationKeys(); }
    std::string m_Root;
    ResourceManager* m_Resources = nullptr;
};
}  // namespace

TEST_F(DeviceInfoTest, TheFirstLaunchIsRecordedOnceAndTheRecordHoldsTheEnginesValues)
{
    LogCapture log;
    DeviceInfo* first = DeviceInfo::get_Instance();
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(DeviceInfo::kLaunchMarkerKey), 0), 1);
    EXPECT_EQ(Utf8Of(PlayerPrefs::GetString(CV_LIT(DeviceInfo::kMarkerNameKey), CV_LIT(u""))), "vexra.device.launched");
    // 2025-11-29 08:00:00 UTC in the local zone, in the base library's default text form.
    const System::DateTime local = System::DateTime(kDeviceNow).ToLocalTime();
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d/%02d/%04d %02d:%02d:%02d", local.get_Month(), local.get_Day(),
                  local.get_Year(), local.get_Hour(), local.get_Minute(), local.get_Second());
    EXPECT_EQ(Utf8Of(PlayerPrefs::GetString(CV_LIT(DeviceInfo::kFirstLaunchKey), CV_LIT(u""))), expected);
    EXPECT_EQ(first->firstLaunchTime.get_Ticks(), local.get_Ticks());
    EXPECT_EQ(first->platformCode, 2);
    EXPECT_EQ(Utf8Of(first->platformText), "IPhonePlayer");
    EXPECT_EQ(Utf8Of(first->buildText), "vexra-client-1");
    EXPECT_EQ(Utf8Of(first->languageCode), "en");
    EXPECT_FALSE(cv::Str::IsNullOrEmpty(first->countryCode));
    EXPECT_EQ(Utf8Of(first->osText), Utf8Of(VexraEngine::SystemInfo::get_operatingSystem()));
    EXPECT_FALSE(cv::Str::IsNullOrEmpty(first->deviceModel));
    EXPECT_EQ(first->screenWidth, VexraEngine::Screen::get_width());
    // No environment resource: the built-in configuration, with a warning, and nothing thrown.
    EXPECT_EQ(Utf8Of(first->configText), "standard");
    EXPECT_EQ(Utf8Of(first->extraConfigText), "default");
    EXPECT_TRUE(log.Contains("DeviceInfo: no environment resource \"Config/Environment\"; the built-in configuration is used."));
    EXPECT_EQ(DeviceInfo::get_Instance(), first);

    // The next start reads the first launch back, to the text form's second, and writes nothing new.
    PlayerPrefs::Save();
    uikit::UserDefaults::ConfigureStandard(m_Root + "/Preferences", "com.example.game", 0, nullptr, nullptr);
    EXPECT_EQ(Fill(log)->firstLaunchTime.get_Ticks(), first->firstLaunchTime.get_Ticks());

    // A first-launch text that is no date is logged and reads as 1753-01-01; a missing one as well.
    PlayerPrefs::SetString(CV_LIT(DeviceInfo::kFirstLaunchKey), CV_LIT(u"not a date"));
    EXPECT_EQ(Fill(log)->firstLaunchTime.get_Ticks(), Game::CommonUtil::DefaultDate().get_Ticks());
    EXPECT_TRUE(log.Contains("DeviceInfo: the stored first launch is not a date; 1753-01-01 is used."));
    PlayerPrefs::DeleteKey(CV_LIT(DeviceInfo::kFirstLaunchKey));
    EXPECT_EQ(Fill(log)->firstLaunchTime.get_Ticks(), Game::CommonUtil::DefaultDate().get_Ticks());
}

TEST_F(DeviceInfoTest, TheEnvironmentResourceOverridesNonEmptyEntriesAndADamagedOneKeepsTheDefaults)
{
    // The resource as the scene manager loads it, through the text asset's text.
    AddEnvironment(R"({"config":"beta","extraConfig":"","environment":"staging"})");
    LogCapture log;
    DeviceInfo* info = Fill(log);
    EXPECT_EQ(Utf8Of(info->configText), "beta");
    EXPECT_EQ(Utf8Of(info->extraConfigText), "default");
    EXPECT_EQ(Game::ServerRequestManager::GetInstance()->environment, 1);
    EXPECT_EQ(log.Count(), 0u);

    struct Case
    {
        const char* text;
        const char* config;
        const char* extra;
        int32_t environment;
        const char* logged;
    } const cases[] = {
        {R"({"config":"","extraConfig":"","environment":""})", "standard", "default", 0, nullptr},
        {R"({"config":"c","extraConfig":"x","environment":"nowhere"})", "c", "x", 0, nullptr},
        {R"({"extraConfig":"x","environment":"development"})", "standard", "x", 2,
         "DeviceInfo: the environment resource has no \"config\" entry."},
        {"[1,2]", "standard", "default", 0,
         "DeviceInfo: the environment resource is not a JSON object; the built-in configuration is used."},
        {"{\"config\":", "standard", "default", 0,
         "DeviceInfo: the environment resource is not a JSON object; the built-in configuration is used."},
    };
    for (const Case& c : cases)
    {
        Game::ServerRequestManager::ResetForTests();
        info->configText = Game::ServerConnectionSettings::ConfigText();
        info->extraConfigText = Game::ServerConnectionSettings::ExtraConfigText();
        log.Clear();
        info->ApplyEnvironmentText(cv::Str(c.text));
        EXPECT_EQ(Utf8Of(info->configText), c.config) << c.text;
        EXPECT_EQ(Utf8Of(info->extraConfigText), c.extra) << c.text;
        EXPECT_EQ(Game::ServerRequestManager::GetInstance()->environment, c.environment) << c.text;
        if (c.logged != nullptr)
            EXPECT_TRUE(log.Contains(c.logged)) << c.text;
        else
            EXPECT_EQ(log.Count(), 0u) << c.text;
    }
}

// The account server of an environment is the game's setting, a text resource per environment
// name; the "account_address" preference (the player's -account_address) wins when it is an http or
// https address, and anything else in it is logged and the setting is used.
TEST_F(DeviceInfoTest, TheAccountServerComesFromTheGamesSettingsAndAnAddressPreferenceWins)
{
    struct Case
    {
        const char* resource;  // the text of "Config/Servers/account-live" (null: none)
        const char* setting;   // the preference (null: not set)
        int32_t environment;
        bool found;
        const char* address;  // baseUrl afterwards
        const char* logged;
    } const cases[] = {
        {" http://127.0.0.1:8087/account\n", nullptr, 1, true, "http://127.0.0.1:8087/account", nullptr},
        {"http://127.0.0.1:8087/account", "http://127.0.0.1:40123/account", 1, true, "http://127.0.0.1:40123/account",
         nullptr},
        {nullptr, "HTTPS://accounts.example.com/api", 1, true, "HTTPS://accounts.example.com/api", nullptr},
        {"http://127.0.0.1:8087/account", "file:///etc/passwd", 1, true, "http://127.0.0.1:8087/account",
         "LoginController: the account address setting \"file:///etc/passwd\" is no http or https address; the "
         "game's address of environment live is used"},
        {nullptr, nullptr, 1, false, "kept", nullptr},
        {"\n", nullptr, 1, false, "kept", nullptr},
        {"accounts", nullptr, 1, false, "kept", "LoginController: the account address of environment live is no http "
                                                 "or https address"},
        {"http://127.0.0.1:8087/account", nullptr, 77, false, "kept", nullptr},
        {"http://127.0.0.1:8087/account", nullptr, 0, false, "kept", nullptr},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.resource != nullptr ? c.resource : "(none)") + " / " +
                                  (c.setting != nullptr ? c.setting : "(not set)");
        // A fresh resource table for each case.
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        if (c.resource != nullptr)
        {
            TextAsset* asset = Object::Produce<TextAsset>();
            asset->SetScript(core::string(c.resource));
            m_Made.push_back(asset->GetInstanceID());
            m_Resources->AddEntry("config/servers/account-live", asset->GetInstanceID());
        }
        PlayerPrefs::DeleteKey(CV_LIT(Game::LoginController::kAccountAddressKey));
        if (c.setting != nullptr)
            PlayerPrefs::SetString(CV_LIT(Game::LoginController::kAccountAddressKey), cv::Str(c.setting));
        Game::LoginController* login = cv::New<Game::LoginController>();
        login->baseUrl = CV_LIT(u"kept");
        LogCapture log;
        EXPECT_EQ(login->SetEnvironment(c.environment), c.found) << label;
        EXPECT_EQ(Utf8Of(login->baseUrl), c.address) << label;
        EXPECT_EQ(login->environment, c.environment) << label;
        if (c.logged != nullptr)
            EXPECT_TRUE(log.Contains(c.logged)) << label;
        else
            EXPECT_EQ(log.Count(), 0u) << label;
    }
}

TEST_F(DeviceInfoTest, TheKeyPrefixIsAppliedOnceAndComesBackInANewProcess)
{
    LogCapture log;
    EXPECT_FALSE(DeviceInfo::ApplyKeyPrefix(Game::SecurePrefs::GetKeyPrefix()));
    EXPECT_FALSE(DeviceInfo::ApplyKeyPrefix(CV_LIT(u"")));
    EXPECT_FALSE(DeviceInfo::ApplyKeyPrefix(cv::Str()));
    EXPECT_FALSE(PlayerPrefs::HasKey(CV_LIT(DeviceInfo::kKeyPrefixKey)));
    EXPECT_TRUE(DeviceInfo::ApplyKeyPrefix(CV_LIT(u"1234")));
    EXPECT_EQ(Utf8Of(Game::SecurePrefs::GetKeyPrefix()), "1234");
    EXPECT_FALSE(DeviceInfo::ApplyKeyPrefix(CV_LIT(u"1234")));
    // A new process starts with the default prefix; filling the record applies the stored one.
    Game::SecurePrefs::ResetKeyPrefix();
    Fill(log);
    EXPECT_EQ(Utf8Of(Game::SecurePrefs::GetKeyPrefix()), "1234");
}

TEST_F(DeviceInfoTest, TheResetKeepsWhatItShouldAndRunsOncePerInstallation)
{
    LogCapture log;
    Game::PlatformIdentity::NewDeviceId();
    const std::string id = Utf8Of(DeviceInfo::CurrentDeviceId());
    ASSERT_EQ(id.size(), 36u);
    const auto prepare = [] {
        PlayerPrefs::SetString(CV_LIT(DeviceInfo::kKeptTextKey), CV_LIT(u"kept"));
        PlayerPrefs::SetInt(CV_LIT(DeviceInfo::kKeptNumberKeyA), 7);
        PlayerPrefs::SetInt(CV_LIT(DeviceInfo::kKeptNumberKeyB), -3);
        PlayerPrefs::SetString(CV_LIT(u"options.voice"), CV_LIT(u"off"));
    };
    const auto sorted = [](std::vector<std::string> keys) {
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    DeviceInfo* info = DeviceInfo::get_Instance();
    Game::ServerSession::get_Instance()->SetLogin(2, CV_LIT(u"player-9"), false);

    // The first check of an installation resets, keeping the identity; the second does nothing.
    prepare();
    DeviceInfo::CheckDataReset(info);
    // The session record's credential is kept in the encrypted store, not in the plain record.
    EXPECT_EQ(Keys(), sorted({"vexra.device.id", "vexra.device.keptNumberA", "vexra.device.keptNumberB",
                              "vexra.device.keptText", "vexra.device.resetMarker", "vexra.server.session",
                              "vxp.server.session.credential", "vxp.server.session.token"}));
    EXPECT_EQ(Utf8Of(DeviceInfo::CurrentDeviceId()), id);
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(DeviceInfo::kKeptNumberKeyB), 0), -3);
    EXPECT_EQ(Utf8Of(PlayerPrefs::GetString(CV_LIT(u"vexra.server.session"), CV_LIT(u""))).find("player-9"),
              std::string::npos);
    EXPECT_EQ(Utf8Of(Game::SecurePrefs::GetString(CV_LIT(Game::ServerSession::kCredentialKey))), "player-9");
    EXPECT_EQ(Utf8Of(Game::ParameterStore::Get(CV_LIT(u"configText"), nullptr)), "standard");
    prepare();
    DeviceInfo::CheckDataReset(info);
    EXPECT_TRUE(PlayerPrefs::HasKey(CV_LIT(u"options.voice")));
    // A stale configuration text in the parameter store is replaced.
    Game::ParameterStore::Set(CV_LIT(u"configText"), CV_LIT(u"old"));
    DeviceInfo::CheckDataReset(info);
    EXPECT_EQ(Utf8Of(Game::ParameterStore::Get(CV_LIT(u"configText"), nullptr)), "standard");

    // Without the identity: no device id or kept text, the record filled again with a new first
    // launch, the session record cleared, and a pending session check marks the connection lost.
    Game::ServerRequestManager::GetInstance()->SetSessionCheckFlag(true);
    prepare();
    DeviceInfo::ResetData(info, false);
    EXPECT_EQ(Keys(), sorted({"vexra.device.firstLaunch", "vexra.device.keptNumberA", "vexra.device.keptNumberB",
                              "vexra.device.launchMarker", "vexra.device.launched", "vexra.device.resetMarker",
                              "vexra.server.session", "vxp.server.session.credential", "vxp.server.session.token"}));
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(DeviceInfo::kKeptNumberKeyA), 0), 7);
    EXPECT_EQ(Utf8Of(Game::ServerSession::get_Instance()->GetLoginId()), "");
    EXPECT_TRUE(Game::ServerRequestManager::GetInstance()->connectionLost);
    EXPECT_FALSE(Game::ParameterStore::Has(CV_LIT(u"configText")));
}

TEST_F(DeviceInfoTest, AForcedSessionCheckSetsTheFlagAndRunsTheCheck)
{
    DeviceInfo::ForceSessionCheck();
    Game::ServerRequestManager* manager = Game::ServerRequestManager::GetInstance();
    EXPECT_TRUE(manager->NeedsSessionCheck());
    EXPECT_EQ(manager->sessionChecksRun, 1);
}
