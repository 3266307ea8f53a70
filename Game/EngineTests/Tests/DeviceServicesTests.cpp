// The game's device services over the player preferences and the keychain: the encrypted
// preference store's round trips, defaults, prefixes and counters, its stored form (never a plain
// value on disk) and its refusal of damaged stored texts; the device id found or made in the
// preferences, the keychain, the network addresses and a new GUID, across a lost preferences file
// and a cleared keychain.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Plugins/iOS/DevicePlugin.h"
#include "Game/Device/DevicePluginBinding.h"
#include "Game/Device/PlatformIdentity.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Common/CryptoUtil.h"
#include "Kits/Security/KeychainItemStore.h"
#include "Kits/UIKit/Bundle.h"
#include "Kits/UIKit/UserDefaults.h"
#include "ScriptingAPI/PlayerPrefsBytes.h"

namespace
{
using Game::SecurePrefs;
using VexraEngine::PlayerPrefs;


class DeviceServices : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/device-services-XXXXXX";
        m_Root = mkdtemp(pattern);
        std::filesystem::create_directories(m_Root + "/Game.app");
        std::string bytes;
        ASSERT_TRUE(uikit::EncodePropertyList(
            uikit::PropertyValue::Dictionary({{"CFBundleIdentifier", uikit::PropertyValue::String("com.example.game")}}),
            bytes));
        std::ofstream(m_Root + "/Game.app/Info.plist", std::ios::binary) << bytes;
        uikit::Bundle::Main() = uikit::Bundle(m_Root + "/Game.app");
        security::SetKeychainFolder(m_Root + "/keychain");
        OpenPreferences();
        SecurePrefs::ResetKeyPrefix();
    }
    void TearDown() override
    {
        Game::PlatformIdentity::SetInterfaceSource(nullptr);
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        security::SetKeychainFolder("");
        uikit::Bundle::Main() = uikit::Bundle();
        std::filesystem::remove_all(m_Root);
        BindingsTest::TearDown();
    }
    // A new process's store over the sandbox's preferences file.
    void OpenPreferences()
    {
        uikit::UserDefaults::ConfigureStandard(m_Root + "/Preferences", "com.example.game", 0, nullptr, nullptr);
    }
    std::string PreferencesFile() const { return m_Root + "/Preferences/com.example.game.plist"; }
    std::string ReadFile(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string m_Root;
};
}  // namespace

TEST_F(DeviceServices, SecurePrefsRoundTripsEveryKindAndKeepsNoPlainValueOnDisk)
{
    SecurePrefs::SetString(CV_LIT(u"player.name"), CV_LIT(u"h\u00e9llo w\u00f6rld"));
    SecurePrefs::SetLong(CV_LIT(u"player.gold"), INT64_C(-9007199254740993));
    SecurePrefs::SetInt(CV_LIT(u"player.level"), 2147483647);
    SecurePrefs::SetDouble(CV_LIT(u"player.ratio"), 0.1);
    SecurePrefs::SetFloat(CV_LIT(u"player.speed"), 1.25e-7f);
    PlayerPrefs::Save();
    OpenPreferences();
    EXPECT_EQ(Utf8Of(SecurePrefs::GetString(CV_LIT(u"player.name"))), "h\xc3\xa9llo w\xc3\xb6rld");
    EXPECT_EQ(SecurePrefs::GetLong(CV_LIT(u"player.gold")), INT64_C(-9007199254740993));
    EXPECT_EQ(SecurePrefs::GetInt(CV_LIT(u"player.level")), 2147483647);
    EXPECT_EQ(SecurePrefs::GetLong(CV_LIT(u"player.level")), 2147483647);
    EXPECT_DOUBLE_EQ(SecurePrefs::GetDouble(CV_LIT(u"player.ratio")), 0.1);
    EXPECT_EQ(SecurePrefs::GetFloat(CV_LIT(u"player.speed")), 1.25e-7f);
    // The stored texts are Base64 under the prefixed key; no value is on disk in the clear.
    const cv::Str stored = PlayerPrefs::GetString(SecurePrefs::MakeStoreKey(CV_LIT(u"player.level")), CV_LIT(u""));
    EXPECT_NE(Utf8Of(stored), "2147483647");
    EXPECT_EQ(stored.Length() % 4, 0);
    const std::string file = ReadFile(PreferencesFile());
    ASSERT_FALSE(file.empty());
    for (const char* plain : {"llo w", "2147483647", "9007199254740993", "0.1"})
        EXPECT_EQ(file.find(plain), std::string::npos) << plain;
    // The same value under the same key gives the same stored text (the vector is fixed).
    SecurePrefs::SetInt(CV_LIT(u"player.level"), 2147483647);
    EXPECT_TRUE(PlayerPrefs::GetString(SecurePrefs::MakeStoreKey(CV_LIT(u"player.level")), CV_LIT(u"")) == stored);
}

TEST_F(DeviceServices, SecurePrefsDefaultsPrefixesAndCountersFollowTheStoresRules)
{
    // A default of a key never stored is returned and stored; an empty or null one stores nothing.
    EXPECT_EQ(Utf8Of(SecurePrefs::GetString(CV_LIT(u"options.voice"), CV_LIT(u"on"))), "on");
    EXPECT_TRUE(SecurePrefs::HasKey(CV_LIT(u"options.voice")));
    EXPECT_EQ(Utf8Of(SecurePrefs::GetString(CV_LIT(u"options.voice"), CV_LIT(u"off"))), "on");
    EXPECT_EQ(Utf8Of(SecurePrefs::GetString(CV_LIT(u"options.none"), CV_LIT(u""))), "");
    EXPECT_EQ(Utf8Of(SecurePrefs::GetString(CV_LIT(u"options.none"))), "");
    EXPECT_FALSE(SecurePrefs::HasKey(CV_LIT(u"options.none")));
    EXPECT_EQ(SecurePrefs::GetInt(CV_LIT(u"options.none")), 0);
    // An empty value is stored unencrypted; the key then exists, so a text default is not taken,
    // while a number default is stored and returned.
    SecurePrefs::SetString(CV_LIT(u"options.empty"), CV_LIT(u""));
    EXPECT_TRUE(PlayerPrefs::GetString(SecurePrefs::MakeStoreKey(CV_LIT(u"options.empty")), CV_LIT(u"x")) == cv::Str(""));
    EXPECT_EQ(Utf8Of(SecurePrefs::GetString(CV_LIT(u"options.empty"), CV_LIT(u"d"))), "");
    EXPECT_EQ(SecurePrefs::GetInt(CV_LIT(u"options.empty"), 6), 6);
    EXPECT_EQ(SecurePrefs::GetInt(CV_LIT(u"options.empty")), 6);

    // Prefixes keep values apart; an empty prefix is ignored.
    SecurePrefs::SetInt(CV_LIT(u"stamina"), 1);
    EXPECT_TRUE(SecurePrefs::IsDefaultKeyPrefix());
    SecurePrefs::SetKeyPrefix(CV_LIT(u"user42"));
    SecurePrefs::SetKeyPrefix(CV_LIT(u""));
    EXPECT_EQ(Utf8Of(SecurePrefs::GetKeyPrefix()), "user42");
    EXPECT_FALSE(SecurePrefs::HasKey(CV_LIT(u"stamina")));
    SecurePrefs::SetInt(CV_LIT(u"stamina"), 2);
    SecurePrefs::ResetKeyPrefix();
    EXPECT_EQ(SecurePrefs::GetInt(CV_LIT(u"stamina")), 1);

    const struct
    {
        int32_t amount;
        bool selector;
        bool result;
        int32_t after;
    } counters[] = {{5, true, true, 5}, {-3, true, true, 2}, {-5, true, false, 2}, {-2, true, true, 0},
                    {3, false, true, 3}, {-5, false, false, 3}};
    for (const auto& c : counters)
    {
        EXPECT_EQ(SecurePrefs::AddToCounter(c.amount, c.selector), c.result) << c.amount;
        EXPECT_EQ(SecurePrefs::GetInt(c.selector ? CV_LIT(u"counter.first") : CV_LIT(u"counter.second")), c.after);
    }
}

namespace
{
// About 4 KB of text ("entry 0;entry 1;..."), cut at 4096 bytes.
cv::Str LongValue()
{
    std::string text;
    for (int32_t i = 0; text.size() < 4096; ++i)
        text += "entry " + std::to_string(i) + ";";
    text.resize(4096);
    return cv::Str(text.c_str());
}
}  // namespace

// The stored texts are those of the stored form worked out elsewhere (libmcrypt's rijndael-256
// in CBC with the default vector and key suffix, the padded UTF-8, then Base64), whether the store
// reaches the preferences through their byte form or through the managed members; each reads
// what the other wrote.
TEST_F(DeviceServices, TheStoredFormIsTheSameThroughTheByteFormAndTheManagedMembers)
{
    const struct
    {
        cv::Str key, value;
        const char* stored;  // the Base64 text, or the MD5 of a long one
    } cases[] = {{CV_LIT(u"player.name"), CV_LIT(u"h\u00e9llo w\u00f6rld"), "ay2w2VEvQl1Cre1WMp31MnszvygG5Z8sf8liCDoQdTg="},
                 {CV_LIT(u"stamina"), CV_LIT(u"12"), "DPaLVdLlF2VreGuIiVm6/bxxloUN7fPGO4wv1XO9TUQ="},
                 {CV_LIT(u"bench.secure"), LongValue(), "a3acef165bd5a7def4b1711febcbc1f3"}};
    struct Reinstall
    {
        ~Reinstall() { InstallPlayerPrefsByteStore(); }
    } reinstall;
    for (const bool bytes : {true, false})
    {
        if (!bytes)
            VexraEngine::PlayerPrefsBytes::Install(nullptr);
        for (const auto& c : cases)
        {
            SecurePrefs::SetString(c.key, c.value);
            const cv::Str stored = PlayerPrefs::GetString(SecurePrefs::MakeStoreKey(c.key), CV_LIT(u""));
            const std::string text = Utf8Of(stored);
            EXPECT_EQ(text.size() > 100 ? Utf8Of(Game::CryptoUtil::Md5HexOfText(stored)) : text, c.stored) << bytes;
            EXPECT_TRUE(SecurePrefs::GetString(c.key) == c.value) << Utf8Of(c.key) << " " << bytes;
        }
    }
    // Written through the managed members, read through the byte form.
    InstallPlayerPrefsByteStore();
    for (const auto& c : cases)
        EXPECT_TRUE(SecurePrefs::GetString(c.key) == c.value) << Utf8Of(c.key);
}

TEST_F(DeviceServices, ADamagedStoredTextReadsAsTheDefaultAndAFailedEncryptionKeepsTheValue)
{
    SecurePrefs::SetString(CV_LIT(u"secret"), CV_LIT(u"treasure"));
    const cv::Str storeKey = SecurePrefs::MakeStoreKey(CV_LIT(u"secret"));
    const std::string stored = Utf8Of(PlayerPrefs::GetString(storeKey, CV_LIT(u"")));
    cv::Array<uint8_t>* sealed = SecurePrefs::FromBase64(cv::Str(stored.c_str()));
    ASSERT_NE(sealed, nullptr);
    (*sealed)[sealed->Length() - 1] ^= 1;
    const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string flipped;
    for (int32_t i = 0; i < sealed->Length(); i += 3)
    {
        uint32_t group = 0;
        const int32_t n = sealed->Length() - i < 3 ? sealed->Length() - i : 3;
        for (int32_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? (*sealed)[i + k] : 0u);
        for (int32_t k = 0; k < 4; ++k)
            flipped.push_back(k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=');
    }
    for (const std::string& damaged : {flipped, std::string("not base64!"), std::string("QUJD")})
    {
        PlayerPrefs::SetString(storeKey, cv::Str(damaged.c_str()));
        LogCapture log;
        EXPECT_EQ(Utf8Of(SecurePrefs::GetString(CV_LIT(u"secret"), CV_LIT(u"fallback"))), "fallback") << damaged;
        const std::vector<CapturedMessage> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u) << damaged;
        EXPECT_EQ(messages[0].message, "SecurePrefs: the stored value of 'secret' cannot be read; the default is used.");
        EXPECT_EQ(SecurePrefs::GetInt(CV_LIT(u"secret"), 4), 4);
    }
    // A key that gives no legal cipher key (non-ASCII characters) cannot encrypt: the old stored
    // text stays and the failure is logged.
    const cv::Str wide = CV_LIT(u"\u00e9\u00e9\u00e9\u00e9\u00e9");
    PlayerPrefs::SetString(SecurePrefs::MakeStoreKey(wide), CV_LIT(u"old"));
    LogCapture log;
    SecurePrefs::SetString(wide, CV_LIT(u"new"));
    EXPECT_TRUE(PlayerPrefs::GetString(SecurePrefs::MakeStoreKey(wide), CV_LIT(u"")) == cv::Str("old"));
    EXPECT_EQ(log.Messages().size(), 1u);
}

namespace
{
std::vector<Game::PlatformIdentity::Interface> LoopbackOnly()
{
    return {{std::string(6, '\0'), true}, {std::string(6, '\0'), false}, {std::string(6, '\xff'), false}};
}
std::vector<Game::PlatformIdentity::Interface> WithHardware()
{
    return {{std::string(6, '\0'), true}, {std::string("\x02\x42\xac\x11\x00\x02", 6), false}};
}

bool IsVersion4Guid(const std::string& id)
{
    return id.size() == 36 && id[8] == '-' && id[13] == '-' && id[14] == '4' && id[18] == '-' && id[23] == '-' &&
           std::string("89ab").find(id[19]) != std::string::npos;
}
}  // namespace

TEST_F(DeviceServices, TheDeviceIdSurvivesALostPreferencesFileAndANewOneComesWithBothCleared)
{
    Game::PlatformIdentity::SetInterfaceSource(&LoopbackOnly);
    const cv::Str idKey = CV_LIT(Game::PlatformIdentity::kDeviceIdKey);
    const cv::Str flagKey = CV_LIT(Game::PlatformIdentity::kGeneratedKey);
    LogCapture log;
    const std::string first = Utf8Of(Game::PlatformIdentity::GetDeviceId());
    EXPECT_TRUE(IsVersion4Guid(first)) << first;
    EXPECT_EQ(Utf8Of(PlayerPrefs::GetString(idKey, CV_LIT(u""))), first);
    EXPECT_EQ(Utf8Of(Game::DevicePluginBinding::GetDeviceId()), first);
    EXPECT_EQ(Utf8Of(PlayerPrefs::GetString(flagKey, CV_LIT(u""))), "1");
    EXPECT_EQ(Utf8Of(Game::PlatformIdentity::GetDeviceId()), first);
    PlayerPrefs::Save();

    // A reinstall: the sandbox (and its preferences file) is gone, the keychain stays. The
    // keychain's id is used without being copied into the preferences, and a found id needs no
    // flag (an absent one reads as 0).
    std::filesystem::remove_all(m_Root + "/Preferences");
    OpenPreferences();
    EXPECT_EQ(Utf8Of(Game::PlatformIdentity::GetDeviceId()), first);
    EXPECT_FALSE(PlayerPrefs::HasKey(idKey));
    EXPECT_FALSE(PlayerPrefs::HasKey(flagKey));

    // Both cleared: a new id.
    std::filesystem::remove_all(m_Root + "/Preferences");
    std::filesystem::remove_all(m_Root + "/keychain");
    OpenPreferences();
    const std::string second = Utf8Of(Game::PlatformIdentity::GetDeviceId());
    EXPECT_TRUE(IsVersion4Guid(second)) << second;
    EXPECT_NE(second, first);
    // The id never reaches the log.
    for (const CapturedMessage& message : log.Messages())
    {
        EXPECT_EQ(message.message.find(first), std::string::npos);
        EXPECT_EQ(message.message.find(second), std::string::npos);
    }

    // A usable hardware address is the id while nothing is stored, never written anywhere.
    std::filesystem::remove_all(m_Root + "/Preferences");
    std::filesystem::remove_all(m_Root + "/keychain");
    OpenPreferences();
    Game::PlatformIdentity::SetInterfaceSource(&WithHardware);
    EXPECT_EQ(Utf8Of(Game::PlatformIdentity::GetDeviceId()), "0242AC110002");
    EXPECT_FALSE(PlayerPrefs::HasKey(idKey));
    EXPECT_EQ(Utf8Of(Game::DevicePluginBinding::GetDeviceId()), "");
    Game::PlatformIdentity::SetInterfaceSource(&LoopbackOnly);
    EXPECT_EQ(Utf8Of(Game::PlatformIdentity::GetNetworkAddress()), "");
}

TEST_F(DeviceServices, IdentityTextsAndTheOperatingSystemsMajorVersion)
{
    const struct
    {
        const char* text;
        float major;
    } cases[] = {{"Linux 11.4", 11}, {"Linux 6.1.0-18-amd64", 6}, {"11.4", 11}, {"Linux Linux 3", 3},
                 {"Linux beta", 0},  {"", 0},                      {"7", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(Game::PlatformIdentity::ParseOsMajorVersion(cv::Str(c.text)), c.major) << c.text;
    EXPECT_GT(Game::PlatformIdentity::GetOsMajorVersion(), 0.0f);
    EXPECT_EQ(Game::PlatformIdentity::PlatformCode(), 2);
    EXPECT_EQ(Utf8Of(Game::PlatformIdentity::HashText(CV_LIT(u"abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Utf8Of(Game::PlatformIdentity::HashText(cv::Str())), "d41d8cd98f00b204e9800998ecf8427e");
}
