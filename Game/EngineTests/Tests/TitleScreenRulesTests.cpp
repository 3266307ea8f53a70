// The title screen's rules: the language and region of a first and a later start, the tap gate,
// the connection state's text key and the account box's code text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/Localization.h"
#include "Game/UI/Account/TitleScreenRules.h"
#include "Game/Common/GameLog.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace TitleScreenRulesTests
{
using Game::TitleScreenRules;
using Game::TitleTapGate;

// Turns a null string into "<null>", so the tables below can tell a null result from an empty
// text.
std::string Text(cv::Str text) { return text.IsNull() ? "<null>" : Utf8Of(text); }

TEST(TitleScreenRulesTest, TheLanguageAndRegionOfAFirstAndALaterStart)
{
    // One start of the game: what the device and the stored settings say, then what the choice
    // must be.
    struct Case
    {
        const char* name;
        // 0 makes the row a first start and 1 a later one. The loop derives the expected setMarker
        // from it.
        int32_t marker;
        const char* stored;
        const char* country;
        int32_t systemLanguage;
        bool stores;
        const char* option;
        const char* region;
    };
    // A later start goes by the stored option: "ja" gives JP although the country is FR, and "de"
    // is kept but gets GB. A first start goes by the country: "kr" gives ko and KR whatever its
    // case. DE has no row, so the option is en while DE stays the region. With US the system
    // language decides: 41 gives zh-Hant and TW, 10 and 99 give en and US.
    const Case cases[] = {
        {"later start, a row's option", 1, "ja", "FR", 10, false, "ja", "JP"},
        {"later start, the default option", 1, "", "FR", 10, false, "en", "GB"},
        {"later start, an option outside the rows", 1, "de", "DE", 10, false, "de", "GB"},
        {"first start, a row's country in lower case", 0, "", "kr", 10, true, "ko", "KR"},
        {"first start, a country of no row keeps the country", 0, "", "DE", 22, true, "en", "DE"},
        {"first start by system language", 0, "", "US", 41, true, "zh-Hant", "TW"},
        {"first start, English system language", 0, "", "us", 10, true, "en", "US"},
        {"first start, an unknown system language", 0, "", "US", 99, true, "en", "US"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::TitleLanguageStart start;
        start.firstStartMarker = c.marker;
        start.storedOption = cv::Str(c.stored);
        start.deviceCountry = cv::Str(c.country);
        start.systemLanguage = c.systemLanguage;
        const Game::TitleLanguageChoice choice = TitleScreenRules::ChooseLanguage(start);
        EXPECT_EQ(choice.setMarker, c.marker == 0);
        EXPECT_EQ(choice.storeOption, c.stores);
        EXPECT_EQ(Text(choice.option), c.option);
        EXPECT_EQ(Text(choice.regionCode), c.region);
    }
    // Fallback codes A and B differ, and every row's option and code is found back.
    EXPECT_NE(std::u16string(TitleScreenRules::kFallbackCodeA), std::u16string(TitleScreenRules::kFallbackCodeB));
    // A round trip for each row: looking up its option or region code must give the same row
    // index. Two rows sharing an option or a code would fail here, because a lookup can return
    // just one of them.
    for (int32_t row = 0; row < TitleScreenRules::kRowCount; ++row)
    {
        // NewString takes a pointer and a length. The temporary u16string counts the UTF-16 units
        // up to the terminator.
        EXPECT_EQ(TitleScreenRules::RowOfOption(cv::Str(cv::NewString(TitleScreenRules::kRows[row].option,
            static_cast<int32_t>(std::u16string(TitleScreenRules::kRows[row].option).size())))), row);
        EXPECT_EQ(TitleScreenRules::RowOfRegion(cv::Str(cv::NewString(TitleScreenRules::kRows[row].regionCode,
            static_cast<int32_t>(std::u16string(TitleScreenRules::kRows[row].regionCode).size())))), row);
    }
}

TEST(TitleScreenRulesTest, TheTapGateLetsTheFirstTapThroughThenOneASecond)
{
    // Each step: ready, open popups, delta, key down, ray hit, link state -> accepted.
    struct Step
    {
        // While this is false no tap is accepted and the gate's timer stands still.
        bool ready;
        int32_t popups;
        float delta;
        bool key;
        bool hit;
        int32_t link;
        bool accepted;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // The timer sums the frame deltas. After the first accepted tap, 0.5 + 0.49 = 0.99 is still
    // refused and another 0.02 makes 1.01, which passes; exactly 1.0 is enough too. The 5 seconds
    // spent not ready or under a popup do not count, so the tap 0.5 later is refused. A tap on a
    // ray hit does not use up the free first tap: the next one passes with a delta of 0.
    const std::vector<Case> cases = {
        {"before the delay nothing, and the timer does not run",
         {{false, 0, 5.0f, true, false, 1, false}, {true, 0, 0.0f, true, false, 1, true}, {false, 0, 5.0f, true, false, 1, false},
          {true, 0, 0.5f, true, false, 1, false}}},
        {"the first tap at once, a second within a second ignored, then through",
         {{true, 0, 0.01f, true, false, 1, true}, {true, 0, 0.5f, true, false, 1, false},
          {true, 0, 0.49f, true, false, 1, false}, {true, 0, 0.02f, true, false, 1, true}}},
        {"an open popup stops the timer",
         {{true, 0, 0.0f, true, false, 1, true}, {true, 1, 5.0f, true, false, 1, false}, {true, 0, 0.5f, true, false, 1, false}}},
        {"a ray hit is ignored but the timer runs",
         {{true, 0, 0.0f, true, true, 1, false}, {true, 0, 0.0f, true, false, 1, true}}},
        {"never signed in: no tap goes through",
         {{true, 0, 2.0f, true, false, 0, false}, {true, 0, 2.0f, true, false, 0, false}}},
        {"no key down: nothing, the timer runs",
         {{true, 0, 0.0f, true, false, 1, true}, {true, 0, 1.0f, false, false, 1, false}, {true, 0, 0.0f, true, false, 1, true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new gate for each case, because a step's result depends on the timer and the first tap
        // left by the steps before it.
        TitleTapGate gate;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const Step& s = c.steps[i];
            TitleTapGate::Frame frame;
            frame.ready = s.ready;
            frame.openPopups = s.popups;
            frame.deltaTime = s.delta;
            frame.keyDown = s.key;
            frame.rayHit = s.hit;
            frame.linkState = s.link;
            EXPECT_EQ(gate.Step(frame), s.accepted) << "step " << i;
        }
    }
}

TEST(TitleScreenRulesTest, EachConnectionStateHasItsKeyAndSomeShowNone)
{
    struct Case
    {
        int32_t state, link, failed;
        const char* key;
    };
    // In state 1 the link value comes first: with link 1 or 2 the failure number is ignored, so
    // (1, 2, 4) gives the plain key. With link 0 the failures 2 to 4 have a key of their own,
    // while 0 and 1 give null. States 2 and 5 show their own key, and the values just outside the
    // range, 0 and 6, give null.
    const Case cases[] = {
        {1, 1, 0, "title_state_1"},          {1, 2, 4, "title_state_1"},          {1, 0, 2, "title_state_1_failed_2"},
        {1, 0, 3, "title_state_1_failed_3"}, {1, 0, 4, "title_state_1_failed_4"}, {1, 0, 1, "<null>"},
        {1, 0, 0, "<null>"},                 {2, 0, 0, "title_state_2"},          {5, 1, 0, "title_state_5"},
        {0, 1, 0, "<null>"},                 {6, 1, 0, "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(TitleScreenRules::StateTextKey(c.state, c.link, c.failed)), c.key)
            << c.state << " " << c.link << " " << c.failed;
}

// Gives a test its own folder of user defaults and a fixed text for the account code, so that
// neither stored values nor shipped translations affect the result.
class TitleAccountCodeTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // mkdtemp writes the folder's name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/title-rules-XXXXXX";
        m_Folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        Game::Localization::SetOverride(CV_LIT(u"title_account_code"), CV_LIT(u"Code {0}"));
    }
    void TearDown() override
    {
        Game::Localization::ClearOverrides();
        // The defaults are pointed away from the folder before it is deleted, so nothing still
        // configured refers to a missing path.
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        BindingsTest::TearDown();
    }
    std::string m_Folder;
};

TEST_F(TitleAccountCodeTest, OnlyTheWholeCodeKindShowsTheFirstCharacter)
{
    struct Case
    {
        const char* code;
        const char* kind;
        const char* text;
    };
    // The kind "guest" shows the whole code after "ID: ". Other kinds drop the first character and
    // put the rest into the override's {0}, so A12345 becomes "Code 12345". An empty code has no
    // character to drop and must give just "Code ".
    const Case cases[] = {
        {"A12345", "guest", "ID: A12345"},
        {"A12345", "", "Code 12345"},
        {"A12345", "other", "Code 12345"},
        {"", "", "Code "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(TitleScreenRules::AccountCodeText(cv::Str(c.code), cv::Str(c.kind))), c.text) << c.code << " " << c.kind;
}
}  // namespace TitleScreenRulesTests

namespace TitleScreenRulesTests
{
using Prefs = VexraEngine::PlayerPrefs;

// The same sandbox of preferences, for the language setup of a start.
class TitleStartTest : public TitleAccountCodeTest
{
};

TEST_F(TitleStartTest, TheFirstStartChoosesAndMarksALaterStartRestores)
{
    const cv::Str marker = CV_LIT(TitleScreenRules::kFirstStartKey);
    const cv::Str step = CV_LIT(TitleScreenRules::kStepMarkerKey);
    // A value other than 0, so the check below can see that the first start resets it.
    Prefs::SetInt(step, 4);
    EXPECT_EQ(Utf8Of(TitleScreenRules::SetUpLanguage(CV_LIT(u"jp"), 10)), "JP");
    EXPECT_EQ(Prefs::GetInt(marker, 0), 1);
    // The default of -1 tells a stored 0 from a key that is missing.
    EXPECT_EQ(Prefs::GetInt(step, -1), 0);
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "ja");
    // A later start keeps the stored option whatever the device says now.
    EXPECT_EQ(Utf8Of(TitleScreenRules::SetUpLanguage(CV_LIT(u"FR"), 14)), "JP");
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "ja");
    // An option outside the rows on a later start: fallback A.
    Game::Localization::SetLanguage(CV_LIT(u"de"));
    EXPECT_EQ(Utf8Of(TitleScreenRules::SetUpLanguage(CV_LIT(u"DE"), 10)), "GB");
    // Just the region falls back to GB; the language that was set stays as it is.
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "de");
}
// At namespace scope, because the sink below is a lambda without captures.
std::vector<std::string> gErrors;
bool RefuseAll(const std::string&) { return false; }

TEST_F(TitleStartTest, ARefusedWriteIsLoggedAndTheNextStartChoosesAgain)
{
    Game::GameLog::SetSink([](bool error, cv::Str line) {
        if (error)
            gErrors.push_back(Utf8Of(line));
    });
    // Emptied before the refused call, so the count below belongs to that call alone.
    gErrors.clear();
    ::PlayerPrefs::SetWriteGate(&RefuseAll);
    EXPECT_EQ(Utf8Of(TitleScreenRules::SetUpLanguage(CV_LIT(u"TH"), 10)), "TH");
    ::PlayerPrefs::SetWriteGate(nullptr);
    // The sink is taken off again, so later tests do not write into gErrors.
    Game::GameLog::SetSink(nullptr);
    EXPECT_EQ(gErrors.size(), 1u);
    // The marker was refused as well, so the game still counts as not started. The next call is
    // therefore a first start again and takes VN from the device instead of restoring TH.
    EXPECT_EQ(Prefs::GetInt(CV_LIT(TitleScreenRules::kFirstStartKey), 0), 0);
    EXPECT_EQ(Utf8Of(TitleScreenRules::SetUpLanguage(CV_LIT(u"VN"), 10)), "VN");
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "vi");
}
}  // namespace TitleScreenRulesTests
