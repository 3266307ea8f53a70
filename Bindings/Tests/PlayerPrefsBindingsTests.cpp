// VexraEngine.PlayerPrefs through its internal calls: the key mapping, the kinds a key reads back
// as, deletion, and Save writing the store that a new store reads.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/UIKit/UserDefaults.h"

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
}  // namespace
