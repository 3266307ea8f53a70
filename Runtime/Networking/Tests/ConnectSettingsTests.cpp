// The online-service settings: their stored form through the stream and checked readers, the
// reset, and the ads record's answers to the scripts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/Connect/ConnectSettings.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Platform/PlayerPrefs.h"

namespace
{
// Starts an object model that knows the two classes under test and installs one settings object as
// the global manager, so the free getters find the same object the tests change.
class ConnectSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so the list is still there after SetUp returns. The assign starts it over for
        // each test; otherwise the two entries pushed below would pile up.
        static std::vector<ClassListEntry> entries;
        entries.assign(std::begin(kObjectModelTestClasses), std::end(kObjectModelTestClasses));
        entries.push_back({310, "VexraConnectSettings", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &VexraConnectSettings::MakeRegistration});
        entries.push_back({292, "VexraAdsManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &VexraAdsManager::MakeRegistration});
        StartObjectModelWithClasses(entries);
        settings = Object::Produce<VexraConnectSettings>();
        SetGameManager(kVexraConnectSettings, settings);
    }
    void TearDown() override
    {
        // The global slot is emptied before the object is deleted, so it never points at a dead
        // one. The object model stops last, because deleting the object still needs it.
        SetGameManager(kVexraConnectSettings, nullptr);
        Object::Delete(settings);
        StopObjectModel();
    }
    VexraConnectSettings* settings = nullptr;
};

// The stored fields in the order and with the alignment the files have; withInitMode false: data
// of a layout without "m_TestInitMode".
struct StoredConnectSettings
{
    // Carries the type name of the real class but is a separate, hand-written description of its
    // layout. A field moved in VexraConnectSettings alone then shows up as a mismatch.
    static const char* GetTypeString() { return "VexraConnectSettings"; }
    static constexpr bool kMightContainPPtr = false;
    bool withInitMode = true;
    // These values differ from the defaults checked below: enabled is true against false, the
    // on-startup flags false against true, the platform mask 0x900 against all ones. A field the
    // reader skipped would therefore fail in ExpectLoaded.
    bool enabled = true, testMode = true;
    core::string testEventUrl = core::string("http://127.0.0.1:9/events"),
                 testConfigUrl = core::string("http://127.0.0.1:9/config");
    int32_t initMode = 2;
    core::string crashUrl = core::string("http://127.0.0.1:9/crash");
    bool crashEnabled = true;
    bool purchasingEnabled = true, purchasingTest = false;
    bool analyticsEnabled = true, analyticsOnStartup = false, analyticsTest = true;
    core::string analyticsEvents = core::string("ae"), analyticsConfig = core::string("ac");
    bool adsEnabled = true, adsOnStartup = false, adsTest = true;
    uint32_t platforms = 0x00000900u;
    core::string iosId = core::string("1234567"), androidId = core::string("7654321");
    bool performanceEnabled = true;

    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(enabled, "m_Enabled");
        t.Transfer(testMode, "m_TestMode");
        // Pads after the flags so that the next field starts on its boundary. Leaving out one
        // Align would shift the bytes of what follows.
        t.Align();
        t.Transfer(testEventUrl, "m_TestEventUrl");
        t.Align();
        t.Transfer(testConfigUrl, "m_TestConfigUrl");
        t.Align();
        // Leaves out both the field and its padding, so the fields behind it move forward as a
        // whole.
        if (withInitMode)
        {
            t.Transfer(initMode, "m_TestInitMode");
            t.Align();
        }
        // A record holds no data, only a pointer back to this struct, and its Transfer works on
        // the fields above. The record types are defined further down, which is allowed because a
        // member function's body is compiled with the whole class known.
        CrashRecord crash{this};
        t.Transfer(crash, "CrashReportingSettings");
        PurchasingRecord purchasing{this};
        t.Transfer(purchasing, "VexraPurchasingSettings");
        AnalyticsRecord analytics{this};
        t.Transfer(analytics, "VexraAnalyticsSettings");
        AdsRecord ads{this};
        t.Transfer(ads, "VexraAdsSettings");
        PerformanceRecord performance{this};
        t.Transfer(performance, "PerformanceReportingSettings");
    }
// The body is a single macro argument, so its commas must stay inside parentheses; one outside
// would split it. It may use t for the transfer and s for the outer struct.
#define VEXRA_STORED_RECORD(Name, Type, body)                                   \
    struct Name                                                                 \
    {                                                                           \
        StoredConnectSettings* s;                                               \
        static const char* GetTypeString() { return Type; }                     \
        static constexpr bool kMightContainPPtr = false;                        \
        template <class T>                                                      \
        void Transfer(T& t)                                                     \
        {                                                                       \
            body                                                                \
        }                                                                       \
    };
    // The crash record stores its URL before its flag, the reverse of the analytics record, where
    // the flags come first.
    VEXRA_STORED_RECORD(CrashRecord, "CrashReportingSettings", t.Transfer(s->crashUrl, "m_EventUrl"); t.Align();
                        t.Transfer(s->crashEnabled, "m_Enabled"); t.Align();)
    VEXRA_STORED_RECORD(PurchasingRecord, "VexraPurchasingSettings", t.Transfer(s->purchasingEnabled, "m_Enabled");
                        t.Transfer(s->purchasingTest, "m_TestMode"); t.Align();)
    VEXRA_STORED_RECORD(AnalyticsRecord, "VexraAnalyticsSettings", t.Transfer(s->analyticsEnabled, "m_Enabled");
                        t.Transfer(s->analyticsOnStartup, "m_InitializeOnStartup");
                        t.Transfer(s->analyticsTest, "m_TestMode"); t.Align();
                        t.Transfer(s->analyticsEvents, "m_TestEventUrl"); t.Align();
                        t.Transfer(s->analyticsConfig, "m_TestConfigUrl"); t.Align();)
    VEXRA_STORED_RECORD(AdsRecord, "VexraAdsSettings", t.Transfer(s->adsEnabled, "m_Enabled");
                        t.Transfer(s->adsOnStartup, "m_InitializeOnStartup"); t.Transfer(s->adsTest, "m_TestMode");
                        t.Align(); t.Transfer(s->platforms, "m_EnabledPlatforms");
                        t.Transfer(s->iosId, "m_IosGameId"); t.Align();
                        t.Transfer(s->androidId, "m_AndroidGameId"); t.Align();)
    VEXRA_STORED_RECORD(PerformanceRecord, "PerformanceReportingSettings",
                        t.Transfer(s->performanceEnabled, "m_Enabled"); t.Align();)
#undef VEXRA_STORED_RECORD
};

// Writes the struct's fields and nothing else. That is comparable with the bytes of a whole object
// only because the manager base stores none, which the ads manager's test checks. CompleteWriting
// ends the write before the bytes are handed back.
TransferBytes WriteLayoutBytes(StoredConnectSettings& layout)
{
    TransferBytes bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    layout.Transfer(writer);
    writer.CompleteWriting();
    return bytes;
}

// Leaves m_TestInitMode out, since its value depends on whether the data contained it; the callers
// check it themselves.
void ExpectLoaded(const VexraConnectSettings& s, const StoredConnectSettings& stored)
{
    EXPECT_EQ(s.m_Enabled, stored.enabled);
    EXPECT_EQ(s.m_TestMode, stored.testMode);
    EXPECT_EQ(s.m_TestEventUrl, stored.testEventUrl);
    EXPECT_EQ(s.m_TestConfigUrl, stored.testConfigUrl);
    EXPECT_EQ(s.m_CrashReportingSettings.m_EventUrl, stored.crashUrl);
    EXPECT_EQ(s.m_CrashReportingSettings.m_Enabled, stored.crashEnabled);
    EXPECT_EQ(s.m_VexraPurchasingSettings.m_Enabled, stored.purchasingEnabled);
    EXPECT_EQ(s.m_VexraPurchasingSettings.m_TestMode, stored.purchasingTest);
    EXPECT_EQ(s.m_VexraAnalyticsSettings.m_Enabled, stored.analyticsEnabled);
    EXPECT_EQ(s.m_VexraAnalyticsSettings.m_InitializeOnStartup, stored.analyticsOnStartup);
    EXPECT_EQ(s.m_VexraAnalyticsSettings.m_TestMode, stored.analyticsTest);
    EXPECT_EQ(s.m_VexraAnalyticsSettings.m_TestEventUrl, stored.analyticsEvents);
    EXPECT_EQ(s.m_VexraAnalyticsSettings.m_TestConfigUrl, stored.analyticsConfig);
    EXPECT_EQ(s.m_VexraAdsSettings.m_Enabled, stored.adsEnabled);
    EXPECT_EQ(s.m_VexraAdsSettings.m_InitializeOnStartup, stored.adsOnStartup);
    EXPECT_EQ(s.m_VexraAdsSettings.m_TestMode, stored.adsTest);
    EXPECT_EQ(s.m_VexraAdsSettings.m_EnabledPlatforms, stored.platforms);
    EXPECT_EQ(s.m_VexraAdsSettings.m_IosGameId, stored.iosId);
    EXPECT_EQ(s.m_VexraAdsSettings.m_AndroidGameId, stored.androidId);
    EXPECT_EQ(s.m_PerformanceReportingSettings.m_Enabled, stored.performanceEnabled);
}
}  // namespace

TEST_F(ConnectSettingsTest, ANewManagerHasTheDefaultsAndItsRecordsInOrderWithTheirOwner)
{
    EXPECT_FALSE(settings->m_Enabled);
    EXPECT_EQ(settings->m_TestInitMode, 0);
    EXPECT_TRUE(settings->m_VexraAnalyticsSettings.m_InitializeOnStartup);
    EXPECT_TRUE(settings->m_VexraAdsSettings.m_InitializeOnStartup);
    EXPECT_EQ(settings->m_VexraAdsSettings.m_EnabledPlatforms, 0xFFFFFFFFu);
    // The order in which the records are stored and numbered. The loop runs to kRecordCount, so
    // this array needs as many entries.
    const BaseConnectSettings* order[] = {&settings->m_CrashReportingSettings, &settings->m_VexraPurchasingSettings,
                                          &settings->m_VexraAnalyticsSettings, &settings->m_VexraAdsSettings,
                                          &settings->m_PerformanceReportingSettings};
    for (int32_t i = 0; i < VexraConnectSettings::kRecordCount; ++i)
    {
        EXPECT_EQ(settings->GetRecord(i), order[i]) << i;
        EXPECT_EQ(settings->GetRecord(i)->GetOwner(), settings) << i;
    }
    EXPECT_EQ(GetVexraConnectSettings(), settings);
    EXPECT_EQ(GetVexraAdsSettings(), &settings->m_VexraAdsSettings);
    EXPECT_EQ(GetVexraAnalyticsSettings(), &settings->m_VexraAnalyticsSettings);
    EXPECT_EQ(GetPerformanceReportingSettings(), &settings->m_PerformanceReportingSettings);
    // The object still exists, but the getters go through the global slot and not the object, so
    // with the slot empty they answer null.
    SetGameManager(kVexraConnectSettings, nullptr);
    EXPECT_EQ(GetVexraAdsSettings(), nullptr);
}

// The ads manager is a global manager of its own class that stores nothing past the manager base.
TEST_F(ConnectSettingsTest, TheAdsManagerStoresOnlyTheManagerBase)
{
    // The fixture deletes only its own settings object, so this one is deleted by the test, before
    // TearDown stops the object model.
    VexraAdsManager* ads = Object::Produce<VexraAdsManager>();
    EXPECT_EQ(ads->GetClassID(), 292);
    EXPECT_TRUE(ads->Is<GlobalGameManager>());
    EXPECT_EQ(WriteObjectBytes(*ads).size(), 0u);
    Object::Delete(ads);
}

TEST_F(ConnectSettingsTest, TheStoredFormReadsBackThroughBothReadersInTableOrder)
{
    StoredConnectSettings stored;
    const TransferBytes layoutBytes = WriteLayoutBytes(stored);

    ASSERT_TRUE(ReadObjectBytes(*settings, layoutBytes));
    ExpectLoaded(*settings, stored);
    EXPECT_EQ(settings->m_TestInitMode, 2);
    // Writing the loaded object back must give the same bytes. This covers order and padding on
    // the writing side, which the read above cannot show.
    const TransferBytes written = WriteObjectBytes(*settings);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
              std::vector<uint8_t>(layoutBytes.begin(), layoutBytes.end()));

    // A fresh object, so that the values checked next can only have come from this second reader
    // and not from the first.
    VexraConnectSettings* checked = Object::Produce<VexraConnectSettings>();
    ASSERT_TRUE(ReadOlderLayout(stored, *checked));
    ExpectLoaded(*checked, stored);
    EXPECT_EQ(checked->m_TestInitMode, 2);
    Object::Delete(checked);
}

TEST_F(ConnectSettingsTest, DataWithoutTheInitModeKeepsZero)
{
    StoredConnectSettings stored;
    // The data now lacks m_TestInitMode, while every other field must still arrive with its value.
    // The missing one keeps the 0 a new object starts with.
    stored.withInitMode = false;
    ASSERT_TRUE(ReadOlderLayout(stored, *settings));
    ExpectLoaded(*settings, stored);
    EXPECT_EQ(settings->m_TestInitMode, 0);
}

TEST_F(ConnectSettingsTest, ResetKeepsTheTestUrlsAndRestoresEverythingElse)
{
    StoredConnectSettings stored;
    // Loads values that differ from the defaults first; on a fresh object, what Reset restores
    // could not be told from what was there already.
    ASSERT_TRUE(ReadOlderLayout(stored, *settings));
    settings->Reset();
    EXPECT_FALSE(settings->m_Enabled);
    EXPECT_FALSE(settings->m_TestMode);
    EXPECT_EQ(settings->m_TestInitMode, 0);
    // Five URLs outlive a reset: this one, the configuration URL, the crash URL and the two of the
    // analytics record.
    EXPECT_EQ(settings->m_TestEventUrl, stored.testEventUrl);
    EXPECT_EQ(settings->m_TestConfigUrl, stored.testConfigUrl);
    EXPECT_FALSE(settings->m_CrashReportingSettings.m_Enabled);
    EXPECT_EQ(settings->m_CrashReportingSettings.m_EventUrl, stored.crashUrl);
    EXPECT_FALSE(settings->m_VexraPurchasingSettings.m_Enabled);
    const VexraAnalyticsSettings& analytics = settings->m_VexraAnalyticsSettings;
    EXPECT_FALSE(analytics.m_Enabled);
    EXPECT_TRUE(analytics.m_InitializeOnStartup);
    EXPECT_FALSE(analytics.m_TestMode);
    EXPECT_EQ(analytics.m_TestEventUrl, stored.analyticsEvents);
    EXPECT_EQ(analytics.m_TestConfigUrl, stored.analyticsConfig);
    const ::VexraAdsSettings& ads = settings->m_VexraAdsSettings;
    EXPECT_FALSE(ads.m_Enabled);
    EXPECT_TRUE(ads.m_InitializeOnStartup);
    EXPECT_EQ(ads.m_EnabledPlatforms, 0xFFFFFFFFu);
    // The game ids are text like the URLs, but they are cleared.
    EXPECT_TRUE(ads.m_IosGameId.empty());
    EXPECT_TRUE(ads.m_AndroidGameId.empty());
    EXPECT_FALSE(settings->m_PerformanceReportingSettings.m_Enabled);
}

TEST_F(ConnectSettingsTest, APlatformIsEnabledByItsBitModuloThirtyTwo)
{
    ::VexraAdsSettings& ads = settings->m_VexraAdsSettings;
    // With all 32 bits set any number passes, including those past 31 and -1. The platform number
    // is reduced to 0 to 31 before it picks a bit.
    for (int32_t platform : {0, 1, 8, 11, 31, 32, 40, 63, -1})
        EXPECT_TRUE(ads.IsPlatformEnabled(platform)) << platform;
    // Only bit 8 remains. 40 is 32 + 8 and 72 is 64 + 8, so both share it with platform 8, while
    // 39 is 32 + 7 and falls on a cleared bit.
    ads.m_EnabledPlatforms = 0x00000100u;
    struct Case
    {
        int32_t platform;
        bool enabled;
    };
    for (const Case c : {Case{8, true}, Case{40, true}, Case{72, true}, Case{7, false}, Case{9, false},
                         Case{11, false}, Case{0, false}, Case{39, false}})
        EXPECT_EQ(ads.IsPlatformEnabled(c.platform), c.enabled) << c.platform;
}

TEST_F(ConnectSettingsTest, TheGameIdIsTheStoreIdOfItsPlatformAndOthersAreRefused)
{
    ::VexraAdsSettings& ads = settings->m_VexraAdsSettings;
    ads.m_AndroidGameId = "android-id";
    LogCapture log;
    // A supported platform whose id was never set gives an empty string and logs nothing. That
    // separates it from the unsupported platforms below, which give a fixed text and an error.
    EXPECT_EQ(std::string(ads.GetGameId(kIPhonePlayerPlatform).c_str()), "");  // even empty
    EXPECT_EQ(std::string(ads.GetGameId(kAndroidPlayerPlatform).c_str()), "android-id");
    EXPECT_EQ(log.Count(), 0u);
    for (int32_t platform : {0, 7, 9, 40, -1})
    {
        // Cleared for each platform, so the single error counted below belongs to this call.
        log.Clear();
        EXPECT_EQ(std::string(ads.GetGameId(platform).c_str()), kInvalidGameIdText) << platform;
        EXPECT_EQ(log.CountOf(kUnsupportedGameIdPlatformError), 1u) << platform;
    }
}

namespace
{
namespace fs = std::filesystem;

void EnsureFileSystem()
{
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
}

// Creates the folders first, since opening the file would not. Binary mode keeps the length exact,
// which the size limit test relies on, and the temporary stream is closed when the statement ends.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Tests the form of an id made by the engine. An id taken over from a legacy file need not have
// it: "legacy0123" further down is accepted although it is shorter and not hexadecimal.
bool IsLowerHexId(const core::string& id)
{
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == core::string::npos &&
           id != "00000000000000000000000000000000";
}
}  // namespace

// The id an earlier player left in its analytics "values" file: the first folder, else the second;
// the first file's text decides even when it holds no id; what cannot be an id is refused.
TEST(LegacyCloudUserId, TheValuesFileOfEitherFolderGivesTheIdAndBrokenFilesGiveNone)
{
    EnsureFileSystem();
    const fs::path root = fs::path(testing::TempDir()) / ("vexra-legacy-id-" + std::to_string(getpid()));
    const fs::path first = root / "Vexra" / "proj" / "Analytics" / "values";
    const fs::path second = root / "Vexra" / "proj" / "Cloud" / "Analytics" / "values";
    struct Case
    {
        const char* name;
        const char* firstText;  // null: no file
        const char* secondText;
        std::string expected;
    };
    // One byte longer than the longest id accepted.
    const std::string tooLong(kMaxLegacyUserIdBytes + 1, 'a');
    // The table below keeps a bare pointer into this string, so it has to live as long as the
    // loop.
    const std::string longFile = "{\"userid\":\"" + tooLong + "\"}";
    // Where both files exist the second one says "other", so that answer would mean the reader had
    // gone past a first file that was there.
    const Case cases[] = {
        {"first folder", "{\"app_installed\":true,\"userid\":\"0a1b2c\",\"x\":1}", "{\"userid\":\"other\"}", "0a1b2c"},
        {"second folder when the first has no file", nullptr, "{\"userid\":\"fromcloud\"}", "fromcloud"},
        {"first file without an id", "{\"app_installed\":true}", "{\"userid\":\"other\"}", ""},
        {"no closing quote", "{\"userid\":\"0a1b2c", nullptr, ""},
        {"empty id", "{\"userid\":\"\"}", nullptr, ""},
        {"id past the bound", longFile.c_str(), nullptr, ""},
        {"no file at all", nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        // Each case begins without any file, so a null text really means a missing one and not the
        // file of the case before.
        fs::remove_all(root);
        if (c.firstText != nullptr)
            WriteText(first, c.firstText);
        if (c.secondText != nullptr)
            WriteText(second, c.secondText);
        EXPECT_EQ(std::string(ReadLegacyCloudUserId(core::string(root.string().c_str()), core::string("proj")).c_str()),
                  c.expected)
            << c.name;
    }
    // A file past the bound is not read at all.
    fs::remove_all(root);
    // The id stands at the very front and only the trailing spaces push the file past the limit,
    // by 16 bytes. A reader that took just the first part would find "big", so the empty answer
    // shows the file was refused whole.
    WriteText(first, "{\"userid\":\"big\"}" + std::string(kMaxLegacyValuesBytes, ' '));
    EXPECT_EQ(ReadLegacyCloudUserId(core::string(root.string().c_str()), core::string("proj")), core::string());
    fs::remove_all(root);
}

// The preference wins, an id of 32 zeros is replaced, the legacy id is taken over into the
// preference, and the answer is cached in the settings; without settings there is no id.
TEST_F(ConnectSettingsTest, TheCloudUserIdComesFromThePreferenceTheLegacyFileOrIsMadeOnce)
{
    EnsureFileSystem();
    const core::string key("vexra.cloud_userid");
    // The legacy file goes under the real persistent data path and not a test folder, so the
    // process id keeps the project name from meeting another test process.
    const std::string project = "legacy-id-" + std::to_string(getpid());
    const fs::path legacy = fs::path(GetPersistentDataPath().c_str()) / "Vexra" / project / "Analytics" / "values";

    PlayerPrefs::SetString(key, core::string("00112233445566778899aabbccddeeff"));
    EXPECT_EQ(GetCloudUserId(core::string(project.c_str())), core::string("00112233445566778899aabbccddeeff"));
    // Cached: a later change of the preference is not seen by this run.
    PlayerPrefs::SetString(key, core::string("ffeeddccbbaa99887766554433221100"));
    EXPECT_EQ(GetCloudUserId(core::string(project.c_str())), core::string("00112233445566778899aabbccddeeff"));

    // Emptying the cached id makes the next call look at its sources again, as a new run would.
    // The same step is repeated before the later calls.
    settings->m_CloudUserId.clear();
    PlayerPrefs::SetString(key, core::string("00000000000000000000000000000000"));
    WriteText(legacy, "{\"userid\":\"legacy0123\"}");
    EXPECT_EQ(GetCloudUserId(core::string(project.c_str())), core::string("legacy0123"));
    // The id was also written to the preference, replacing the zeros, so later runs no longer
    // depend on the legacy file.
    EXPECT_EQ(PlayerPrefs::GetString(key, core::string()), core::string("legacy0123"));
    // The legacy file has to go before the next step, or its id would be found again and none
    // would be made.
    fs::remove_all(fs::path(GetPersistentDataPath().c_str()) / "Vexra" / project);

    settings->m_CloudUserId.clear();
    // The preference now holds the id taken over from the file. With it deleted as well, no source
    // is left and an id has to be made.
    PlayerPrefs::DeleteKey(key);
    const core::string made = GetCloudUserId(core::string(project.c_str()));
    EXPECT_TRUE(IsLowerHexId(made)) << made.c_str();
    EXPECT_EQ(PlayerPrefs::GetString(key, core::string()), made);
    settings->m_CloudUserId.clear();
    // The cache was emptied again, so the same id can only have come from the preference: it is
    // made once and then reused.
    EXPECT_EQ(GetCloudUserId(core::string(project.c_str())), made);

    // The preference still holds a valid id, yet without a settings object the answer is empty.
    SetGameManager(kVexraConnectSettings, nullptr);
    EXPECT_EQ(GetCloudUserId(core::string(project.c_str())), core::string());
    // Preferences outlive the test, so the id made here is removed.
    PlayerPrefs::DeleteKey(key);
}
