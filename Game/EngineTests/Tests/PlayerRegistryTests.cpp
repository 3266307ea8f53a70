// The persisted registry base of the player's small managers over the encrypted preference store:
// what each change writes, what Load restores in a new instance, keys kept apart, and a damaged
// stored list refused with a log line instead of escaping to the caller.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Singleton.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Stores/GenericRegistry.h"
#include "Kits/UIKit/UserDefaults.h"

namespace
{
using Game::SecurePrefs;

// Two registries that differ only in their storage key. Each passes itself as the template
// argument, so get_Instance gives each class an instance of its own, and a test can show that
// one's writes leave the other's list alone.
class FirstRegistry final : public Game::GenericRegistry<FirstRegistry>
{
public:
    cv::Str GetStorageKey() override { return CV_LIT(u"registry_first"); }
    CV_CLASS(FirstRegistry, Game::GenericRegistry<FirstRegistry>);
};

class SecondRegistry final : public Game::GenericRegistry<SecondRegistry>
{
public:
    cv::Str GetStorageKey() override { return CV_LIT(u"registry_second"); }
    CV_CLASS(SecondRegistry, Game::GenericRegistry<SecondRegistry>);
};

// Filled by Record while it is the log sink. SetUp clears it, and the table test clears it again
// for each case so that line counts don't add up.
std::vector<std::string> gLines;
void Record(bool, cv::Str line) { gLines.push_back(Utf8Of(line)); }

// Joins in list order without sorting, so comparisons check the order too. An empty list gives "".
std::string Entries(cv::List<cv::Str>* entries)
{
    std::string text;
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        text += (i ? "," : "") + Utf8Of((*entries)[i]);
    return text;
}

class PlayerRegistry : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/player-registry-XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        m_Folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        SecurePrefs::ResetKeyPrefix();
        // A registry kept from an earlier test would bring its entries along, so instances are
        // dropped once the store points at the new folder.
        Game::ResetSingletonsForTests();
        gLines.clear();
        Game::GameLog::SetSink(&Record);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        Game::ResetSingletonsForTests();
        // The store is pointed away from the folder before the folder is deleted.
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        BindingsTest::TearDown();
    }
    // Reads back through SecurePrefs, so tests compare plain JSON. A missing key gives "", the
    // same as a stored empty text.
    static std::string Stored(const char* key) { return Utf8Of(SecurePrefs::GetString(cv::Str(key), CV_LIT(u""))); }
    std::string m_Folder;
};
}  // namespace

TEST_F(PlayerRegistry, EveryChangeWritesTheWholeListAlsoWhenNothingChanged)
{
    FirstRegistry* registry = FirstRegistry::get_Instance();
    registry->Register(CV_LIT(u"a"));
    registry->Register(CV_LIT(u"b"));
    EXPECT_EQ(Stored("registry_first"), R"(["a","b"])");
    // A second Register keeps one copy, and still writes: the stored text changed behind it is replaced.
    SecurePrefs::SetString(CV_LIT(u"registry_first"), CV_LIT(u"[]"));
    // "a" is already listed, so only an unconditional write of the in-memory list can turn the
    // stored [] back into both entries.
    registry->Register(CV_LIT(u"a"));
    EXPECT_EQ(Stored("registry_first"), R"(["a","b"])");
    EXPECT_TRUE(registry->Contains(CV_LIT(u"a")));
    EXPECT_FALSE(registry->Contains(CV_LIT(u"A"))) << "entries compare ordinally";
    SecurePrefs::SetString(CV_LIT(u"registry_first"), CV_LIT(u"[]"));
    registry->Unregister(CV_LIT(u"missing"));
    EXPECT_EQ(Stored("registry_first"), R"(["a","b"])");
    registry->Unregister(CV_LIT(u"a"));
    EXPECT_EQ(Stored("registry_first"), R"(["b"])");
    // Nothing stored encrypts as plain JSON.
    EXPECT_EQ(Utf8Of(VexraEngine::PlayerPrefs::GetString(SecurePrefs::MakeStoreKey(CV_LIT(u"registry_first")),
                                                         CV_LIT(u"")))
                  .find("\"b\""),
              std::string::npos);
}

TEST_F(PlayerRegistry, LoadRestoresTheListInANewInstanceAndKeysStayApart)
{
    // Registered out of alphabetical order, so a load that sorted the entries would fail below.
    FirstRegistry::get_Instance()->Register(CV_LIT(u"unit-2"));
    FirstRegistry::get_Instance()->Register(CV_LIT(u"unit-1"));
    SecondRegistry::get_Instance()->Register(CV_LIT(u"other"));
    // Drops both instances, so what Load gives back can only come from the store.
    Game::ResetSingletonsForTests();

    FirstRegistry* fresh = FirstRegistry::get_Instance();
    EXPECT_EQ(Entries(fresh->entries), "") << "the base never loads by itself";
    EXPECT_TRUE(fresh->Load());
    EXPECT_EQ(Entries(fresh->entries), "unit-2,unit-1");
    EXPECT_TRUE(SecondRegistry::get_Instance()->Load());
    EXPECT_EQ(Entries(SecondRegistry::get_Instance()->entries), "other");
    EXPECT_TRUE(gLines.empty());
}

TEST_F(PlayerRegistry, StoredTextsThatGiveNoListKeepOrEmptyTheList)
{
    struct Case
    {
        const char* stored;  // null: nothing stored
        const char* entries;     // after Load, over a list holding "kept"
        // What Load returns. Having nothing to read counts as success: only texts that can't be
        // read as a list of strings give false.
        bool loaded;
        bool logged;
    };
    // Absent and empty texts leave the list alone, while a stored null empties it. Cut-off JSON,
    // numbers as elements and an object are refused with one log line, and "kept" survives.
    const Case cases[] = {
        {nullptr, "kept", true, false},
        {"", "kept", true, false},
        {"null", "", true, false},
        {"[\"x\",\"y\"]", "x,y", true, false},
        {"[\"x\",", "kept", false, true},
        {"[1,2]", "kept", false, true},
        {"{\"a\":1}", "kept", false, true},
    };
    for (const Case& c : cases)
    {
        Game::ResetSingletonsForTests();
        gLines.clear();
        VexraEngine::PlayerPrefs::DeleteAll();
        if (c.stored != nullptr)
            SecurePrefs::SetString(CV_LIT(u"registry_first"), cv::Str(c.stored));
        FirstRegistry* registry = FirstRegistry::get_Instance();
        // Added to the list directly, because Register would write ["kept"] over the text this
        // case has just stored.
        registry->entries->Add(CV_LIT(u"kept"));
        const std::string what = c.stored == nullptr ? "<nothing>" : std::string(c.stored);
        EXPECT_EQ(registry->Load(), c.loaded) << what;
        EXPECT_EQ(Entries(registry->entries), c.entries) << what;
        // Has to stop the test on a mismatch, since gLines[0] is read next.
        ASSERT_EQ(gLines.size(), c.logged ? 1u : 0u) << what;
        if (c.logged)
        {
            // rfind from position 0 matches only at the start, so this checks the prefix and
            // leaves the reason after it open.
            EXPECT_EQ(gLines[0].rfind("The stored list \"registry_first\" is damaged and was not loaded: ", 0), 0u)
                << gLines[0];
        }
    }
}
