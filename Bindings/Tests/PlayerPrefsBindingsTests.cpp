// VexraEngine.PlayerPrefs through its internal calls: the key mapping, the kinds a key reads back
// as, deletion, Save writing the store that a new store reads, the listeners around DeleteAll and
// keys and values of any length and content.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Platform/PlayerPrefs.h"

namespace
{
using VexraEngine::PlayerPrefs;

class PlayerPrefsBindings : public BindingsTest
{
protected:
    std::string folder;
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/prefs-bindings-XXXXXX";
        folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(folder, "com.example", 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::system(("rm -rf '" + folder + "'").c_str());
        BindingsTest::TearDown();
    }
};

TEST_F(PlayerPrefsBindings, ScriptsReadBackWhatTheyWroteOfTheSameKind)
{
    PlayerPrefs::SetInt(CV_LIT(u"@best"), 7);
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(u"_best"), 0), 7);
    EXPECT_TRUE(PlayerPrefs::HasKey(CV_LIT(u"@best")));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(CV_LIT(u"_best"), 2.5f), 2.5f);
    PlayerPrefs::SetFloat(CV_LIT(u"ratio"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(u"ratio"), 3), 3);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(CV_LIT(u"ratio"), 1.0f), 0.5f);
    PlayerPrefs::SetString(CV_LIT(u"name"), CV_LIT(u"h\u00e9llo"));
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(u"name"), 9), 9);
    EXPECT_TRUE(PlayerPrefs::GetString(CV_LIT(u"name"), CV_LIT(u"")) == cv::Str(CV_LIT(u"h\u00e9llo")));
    EXPECT_TRUE(PlayerPrefs::GetString(CV_LIT(u"missing"), CV_LIT(u"def")) == cv::Str(CV_LIT(u"def")));
    EXPECT_TRUE(PlayerPrefs::TrySetInt(CV_LIT(u"n"), 1));
    PlayerPrefs::DeleteKey(CV_LIT(u"n"));
    EXPECT_FALSE(PlayerPrefs::HasKey(CV_LIT(u"n")));

    PlayerPrefs::Save();
    uikit::UserDefaults::ConfigureStandard(folder, "com.example", 0, nullptr, nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(u"_best"), 0), 7);
    PlayerPrefs::DeleteAll();
    uikit::UserDefaults::ConfigureStandard(folder, "com.example", 0, nullptr, nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey(CV_LIT(u"_best")));
    EXPECT_FALSE(PlayerPrefs::HasKey(CV_LIT(u"ratio")));
}

// What the listeners and the store saw, in order.
std::string s_Order;
void RecordPhase(int32_t phase)
{
    s_Order += phase == 0 ? "before(" : "after(";
    s_Order += std::to_string(VexraEngine::PlayerPrefs::HasKey(CV_LIT(u"kept")) ? 1 : 0) + ") ";
}

TEST_F(PlayerPrefsBindings, DeleteAllTellsTheListenersBeforeAndAfterThenSaves)
{
    CallbackArray<void(int32_t)>& listeners = ::PlayerPrefs::GetDeleteAllCallbacks();
    const CallbackArray<void(int32_t)> saved = listeners;
    listeners = CallbackArray<void(int32_t)>();
    listeners.Register(&RecordPhase);
    s_Order.clear();
    PlayerPrefs::SetInt(CV_LIT(u"kept"), 1);
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(s_Order, "before(1) after(0) ");
    // Saved: a fresh store reads the empty domain.
    uikit::UserDefaults::ConfigureStandard(folder, "com.example", 0, nullptr, nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey(CV_LIT(u"kept")));
    // Both calls also with nothing stored.
    s_Order.clear();
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(s_Order, "before(0) after(0) ");

    // 64 places; the 65th is refused with the error and nothing is written past the list.
    listeners = CallbackArray<void(int32_t)>();
    for (int i = 0; i < kMaxCallback; ++i)
        listeners.Register(&RecordPhase);
    {
        LogCapture log;
        listeners.Register([](int32_t) { s_Order += "65th "; });
        EXPECT_TRUE(log.Contains("Callback registration failed. Increase kMaxCallback."));
    }
    EXPECT_EQ(listeners.GetNumRegistered(), static_cast<uint32_t>(kMaxCallback));
    s_Order.clear();
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(s_Order.find("65th"), std::string::npos);
    listeners = saved;
}

TEST_F(PlayerPrefsBindings, KeysOfAnyContentAndLargeValuesRoundTrip)
{
    // A text with lone surrogates does not convert: it is the empty key, as the engine's
    // conversion of such texts gives everywhere.
    const char16_t lone[] = {u'a', 0xDC00, u'b', 0xD83D};
    const cv::Str oddKey(cv::NewString(lone, 4));
    PlayerPrefs::SetInt(oddKey, 5);
    EXPECT_EQ(PlayerPrefs::GetInt(oddKey, 0), 5);
    const std::u16string longKey(70000, u'k');
    const cv::Str bigKey(cv::NewString(longKey.c_str(), static_cast<int32_t>(longKey.size())));
    const std::u16string bigValue(1 << 20, u'\u00e9');
    const cv::Str value(cv::NewString(bigValue.c_str(), static_cast<int32_t>(bigValue.size())));
    PlayerPrefs::SetString(bigKey, value);
    PlayerPrefs::Save();
    uikit::UserDefaults::ConfigureStandard(folder, "com.example", 0, nullptr, nullptr);
    EXPECT_TRUE(PlayerPrefs::GetString(bigKey, cv::Str()) == value);
    // Absent and mistyped keys give the default.
    EXPECT_EQ(PlayerPrefs::GetInt(bigKey, -3), -3);
    EXPECT_TRUE(PlayerPrefs::GetString(oddKey, CV_LIT(u"d")) == cv::Str(CV_LIT(u"d")));
    EXPECT_EQ(PlayerPrefs::GetFloat(cv::Str(), 1.5f), 1.5f);
}

TEST_F(PlayerPrefsBindings, GetIntFindsWhatSetIntStoredUnderEveryFormOfKey)
{
    // GetInt maps its key in its own way; each key must land where the other members put it.
    const char16_t lone[] = {u'k', 0xD800};
    const cv::Str keys[] = {
        cv::Str(CV_LIT(u"@best")),
        cv::Str(CV_LIT(u"a@b@")),
        cv::Str(CV_LIT(u"")),
        cv::Str(CV_LIT(u"h\u00e9@llo")),
        cv::Str(CV_LIT(u"a key longer than a short string's inline room, with @ in it")),
        cv::Str(CV_LIT(u"\u65e5\u672c@ and more than fifteen units after it")),
        cv::Str(cv::NewString(lone, 2)),
        cv::Str(CV_LIT(u"eight un@ts, then \u00e9@ late")),
    };
    int32_t value = 100;
    for (const cv::Str& key : keys)
    {
        PlayerPrefs::SetInt(key, ++value);
        EXPECT_EQ(PlayerPrefs::GetInt(key, -1), value) << Utf8Of(key);
    }
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(u"_best"), -1), 101);
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(u"a_b_"), -1), 102);
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(u"h\u00e9_llo"), -1), 104);
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(u"a key longer than a short string's inline room, with _ in it"), -1), 105);
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(u"eight un_ts, then \u00e9_ late"), -1), 108);
    EXPECT_EQ(PlayerPrefs::GetInt(cv::Str(), -1), PlayerPrefs::GetInt(CV_LIT(u""), -2)) << "a null key is the empty key";
}
}  // namespace
