// An owned piece's texts as popup 78 shows them (its stat and skill lines by level, current and
// from skill pools) and an equipment data card's five widgets, for compiled-in rows and patched
// ones: the growth bonus of the level looked at, lines for the carried stats only, skipped skills,
// keys naming no piece, and a growth key naming no profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/Tests/GoldenText.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/UI/DetailPanels/DataCardFiller.h"
#include "Game/UI/DetailPanels/EquipmentInfoText.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace EquipmentInfoTextTests
{
using Game::EquipmentInfoText;

// The game's error lines while the test's sink is installed.
std::vector<std::string>& LoggedErrors()
{
    static std::vector<std::string> lines;
    return lines;
}

void RecordError(bool error, cv::Str line)
{
    if (error)
        LoggedErrors().push_back(Utf8Of(line));
}

// Equipment 210001 grows by profile growth_1_1: stats A and C take the bonus (2..10: 1 5 9 16 23
// 33 43 56 69, 11: 85), B, D and E do not.
constexpr int32_t kGrowingEquipment = 210001;
// Pool rows 206002 and 206005: skills 310501 at level 1 (amounts 2 and 0) and 310511 at level 1
// (3 and 0); 206003: 310501 at level 2 (3 and 0).
constexpr int32_t kPoolA = 206002, kPoolB = 206005, kPoolC = 206003;

class EquipmentInfoTextTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Prefs.Create("equipment-info-text");
        m_Prefs.NewStart();
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 0, false);
        const char* const names[5] = {"A", "B", "C", "D", "E"};
        for (int32_t stat = 0; stat < 5; ++stat)
            Game::Localization::SetOverride(cv::Str(("stat_name_" + std::to_string(stat + 1)).c_str()), cv::Str(names[stat]));
        Game::Localization::SetOverride(CV_LIT(u"310501_effect"), CV_LIT(u"Guard {0}, then {1}"));
        Game::Localization::SetOverride(CV_LIT(u"310511_effect"), CV_LIT(u"Swift {0}"));
        Game::Localization::SetOverride(CV_LIT(u"310521_effect"), CV_LIT(u"Steady"));
        m_Label = MakeSceneChild(nullptr, "Label")->AddComponent<NGUI::UILabel>();
        LoggedErrors().clear();
        Game::GameLog::SetSink(&RecordError);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
    }

    // An owned piece at the level with the five base stats and up to three pool rows as options;
    // its key.
    std::string Piece(int32_t equipmentId, int32_t level, std::vector<int32_t> stats, std::vector<int32_t> options = {})
    {
        auto* piece = cv::New<Game::DataEntry>(1, equipmentId, level, false);
        Game::DataEntryValue* value = piece->value;
        int32_t* fields[5] = {&value->statA, &value->statB, &value->statC, &value->statD, &value->statE};
        for (size_t stat = 0; stat < 5; ++stat)
            *fields[stat] = stat < stats.size() ? stats[stat] : 0;
        int32_t* slots[3] = {&value->option1Id, &value->option2Id, &value->option3Id};
        for (size_t slot = 0; slot < options.size() && slot < 3; ++slot)
            *slots[slot] = options[slot];
        piece->RebuildOptions();
        EXPECT_NE(Game::UserStorage::get_Instance()->AddEntry(piece, false, false), 0);
        return std::to_string(value->uid);
    }
    static cv::List<int32_t>* Ids(std::vector<int32_t> ids)
    {
        auto* list = cv::New<cv::List<int32_t>>();
        for (int32_t id : ids)
            list->Add(id);
        return list;
    }
    std::string LevelChange(bool lower, const std::string& key)
    {
        EquipmentInfoText::SetLevelChangeText(lower, cv::Str(key.c_str()), m_Label);
        return Utf8Of(m_Label->get_text());
    }
    std::string Current(const std::string& key)
    {
        EquipmentInfoText::SetCurrentText(cv::Str(key.c_str()), m_Label);
        return Utf8Of(m_Label->get_text());
    }
    std::string Pool(bool textB, const std::string& key, std::vector<int32_t> ids)
    {
        if (textB)
            EquipmentInfoText::SetPoolSkillTextB(cv::Str(key.c_str()), Ids(ids), m_Label);
        else
            EquipmentInfoText::SetPoolSkillTextA(cv::Str(key.c_str()), Ids(ids), m_Label);
        return Utf8Of(m_Label->get_text());
    }

    GamePrefsFolder m_Prefs;
    NGUI::UILabel* m_Label = nullptr;
};

// Stat A (marked, base 100), B (unmarked, base 50) and C (marked, base 0: a line only while the
// current total holds a bonus). The value is the base plus the bonus of the level looked at; the
// line follows the current total.
TEST_F(EquipmentInfoTextTest, TheLevelChangeShowsTheGrowthBonusOfTheLevelItLooksAt)
{
    struct Case
    {
        int32_t level;
        bool lower;
        const char* stats;
    };
    const Case cases[] = {
        {1, true, "A [ffffff]100[-]\nB [ffffff]50[-]\n"},   // level 0: no bonus; C's total is 0
        {1, false, "A [ffffff]101[-]\nB [ffffff]50[-]\n"},  // level 2
        {5, true, "A [ffffff]109[-]\nB [ffffff]50[-]\nC [ffffff]9[-]\n"},
        {5, false, "A [ffffff]123[-]\nB [ffffff]50[-]\nC [ffffff]23[-]\n"},
        {10, false, "A [ffffff]185[-]\nB [ffffff]50[-]\nC [ffffff]85[-]\n"},  // level 11: rate1
        {11, false, "A [ffffff]100[-]\nB [ffffff]50[-]\nC [ffffff]0[-]\n"},   // level 12: no bonus
        {11, true, "A [ffffff]169[-]\nB [ffffff]50[-]\nC [ffffff]69[-]\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.level) + (c.lower ? " lower" : " higher"));
        const std::string key = Piece(kGrowingEquipment, c.level, {100, 50, 0});
        EXPECT_EQ(LevelChange(c.lower, key), std::string(c.stats) + "\n[ffd200][9ae6ff][-]");
    }
    EXPECT_TRUE(LoggedErrors().empty());
}

// The four texts of one piece: the current totals, the skills at their own level (the second
// amount filled only where the description has its placeholder), the pool lines with their
// amounts wrapped (A leaves the second open), pool ids without a row skipped.
TEST_F(EquipmentInfoTextTest, EachTextFollowsItsStatsWithItsSkillLines)
{
    const std::string key = Piece(kGrowingEquipment, 3, {12, 0, 4, 0, 7}, {kPoolA, 0, kPoolB});
    const std::string stats = "A [ffffff]17[-]\nC [ffffff]9[-]\nE [ffffff]7[-]\n\n";
    const std::string skills = "Guard 2, then 0\nSwift 3\n";
    struct Case
    {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"lower", LevelChange(true, key), "A [ffffff]13[-]\nC [ffffff]5[-]\nE [ffffff]7[-]\n\n[ffd200][9ae6ff]" + skills + "[-]"},
        {"current", Current(key), stats + "[ffd200][9ae6ff]" + skills + "[-]"},
        {"pool A", Pool(false, key, {kPoolC, 999999, kPoolB}),
         "A [9ae6ff]17[-]\nC [9ae6ff]9[-]\nE [9ae6ff]7[-]\n\nGuard [ffd200]3[-], then [ffd200]0[-]\nSwift [ffd200]3[-][-]\n"},
        {"pool B", Pool(true, key, {kPoolC, 999999, kPoolB}),
         "A [9ae6ff]17[-]\nC [9ae6ff]9[-]\nE [9ae6ff]7[-]\n\nGuard [ffd200]3[-], then [ffd200]0[-]\nSwift [ffd200]3[-]\n"},
        {"pool, no ids", Pool(true, key, {}), "A [9ae6ff]17[-]\nC [9ae6ff]9[-]\nE [9ae6ff]7[-]\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.name;
}

// A piece whose totals are all 0 writes no stat line and no break; a key naming no piece leaves
// the label as it was, in all four.
TEST_F(EquipmentInfoTextTest, EmptyStatsWriteNoBreakAndAnUnknownKeyLeavesTheLabel)
{
    const std::string empty = Piece(kGrowingEquipment, 1, {}, {kPoolA});
    EXPECT_EQ(LevelChange(false, empty), "[ffd200][9ae6ff]Guard 2, then 0\n[-]");
    EXPECT_EQ(Pool(false, empty, {kPoolB}), "Swift [ffd200]3[-][-]\n");
    for (const char* key : {"", "12x", "99999999999999999999", "123456789"})
    {
        SCOPED_TRACE(key);
        m_Label->set_text(CV_LIT(u"kept"));
        EXPECT_EQ(LevelChange(true, key), "kept");
        EXPECT_EQ(Current(key), "kept");
        EXPECT_EQ(Pool(false, key, {kPoolA}), "kept");
        EXPECT_EQ(Pool(true, key, {kPoolA}), "kept");
    }
}

// A description places its amounts as the game's formatter (GameSceneManager::FormatIfPlaceholders)
// does, in the skill lines and the pool lines alike: the first and second amounts wherever and
// however often their placeholders stand, a text without "{0}" or "{1}" as it is, and format
// items with options, escaped braces and placeholders of no amount as the formatter reads them.
TEST_F(EquipmentInfoTextTest, DescriptionsPlaceTheirAmountsAsTheFormatterDoes)
{
    const std::string key = Piece(kGrowingEquipment, 1, {}, {kPoolA});
    const struct
    {
        const char* description;
        const char* skillLine;  // amounts 2 and 0
    } cases[] = {
        {"Guard {0}, then {1}", "Guard 2, then 0"},
        {"{1} before {0}", "0 before 2"},
        {"{0}{0} twice", "22 twice"},
        {"Only {1}", "Only 0"},
        {"No amount", "No amount"},
        {"Padded {0,3}", "Padded {0,3}"},  // no "{0}" itself: the formatter leaves it
        {"{{{1}}} beside {0}", "{0} beside 2"},
        {"Braces {{{0}}}", "Braces {2}"},
        {"Unknown {2}", "Unknown {2}"},
        {"Cut {0", "Cut {0"},
    };
    Game::GameSceneManager* manager = Game::GameSceneManager::GetInstance();
    for (const auto& c : cases)
    {
        const cv::Str description(c.description);
        SCOPED_TRACE(Utf8Of(description));
        Game::Localization::SetOverride(CV_LIT(u"310501_effect"), description);
        EXPECT_EQ(Current(key), "[ffd200][9ae6ff]" + std::string(c.skillLine) + "\n[-]");
        const std::string formatted =
            Utf8Of(manager->FormatIfPlaceholders(description, CV_LIT(u"[ffd200]3[-]"), CV_LIT(u"[ffd200]0[-]")));
        EXPECT_EQ(Pool(true, key, {kPoolC}), formatted + "\n");
        EXPECT_EQ(Pool(false, key, {kPoolC}),
                  Utf8Of(manager->FormatIfPlaceholders(description, CV_LIT(u"[ffd200]3[-]"), CV_LIT(u"[ffd200]0"))) + "[-]\n");
    }
}

// A patch that leaves the growth key without a profile: the base values alone, one error line for
// the piece however many texts it writes.
TEST_F(EquipmentInfoTextTest, AGrowthKeyWithoutAProfileShowsTheBaseValuesAndLogsOnce)
{
    Game::EquipmentTable* table = Game::MasterDataRegistry::get_Instance()->get_EquipmentTable();
    std::string json = Utf8Of(table->GetRecordJson(kGrowingEquipment));
    const size_t at = json.find("growth_1_1");
    ASSERT_NE(at, std::string::npos) << json;
    json.replace(at, 10, "growth_gone");
    ASSERT_TRUE(table->MergeRecordJson(cv::Str(json.c_str())));
    const std::string key = Piece(kGrowingEquipment, 5, {100, 50, 3});
    EXPECT_EQ(LevelChange(true, key), "A [ffffff]100[-]\nB [ffffff]50[-]\nC [ffffff]3[-]\n\n[ffd200][9ae6ff][-]");
    EXPECT_EQ(LevelChange(false, key), "A [ffffff]100[-]\nB [ffffff]50[-]\nC [ffffff]3[-]\n\n[ffd200][9ae6ff][-]");
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_EQ(LoggedErrors()[0],
              "Equipment 210001: growth key \"growth_gone\" names no growth profile; its stats take no growth bonus");
}

// Ten compiled-in rows across the table, each at its stats' upper bounds with three pool options,
// at levels 1, 6, 10 and 11: the four texts match the checked-in table byte for byte
// (Tests/Fixtures/equipment-info-text.golden; VEXRA_UPDATE_GOLDENS=1 rewrites it).
TEST_F(EquipmentInfoTextTest, TenRealRowsWriteTheirCheckedInTexts)
{
    cv::List<Game::EquipmentRecord*>* rows = Game::MasterDataRegistry::get_Instance()->get_EquipmentTable()->GetAll();
    ASSERT_GE(rows->get_Count(), 10);
    std::string text;
    for (int32_t i = 0; i < 10; ++i)
    {
        Game::EquipmentRecord* row = rows->get_Item(i * (rows->get_Count() - 1) / 9);
        for (const int32_t level : {1, 6, 10, 11})
        {
            const std::string key = Piece(row->id, level, {row->statAMax, row->statBMax, row->statCMax, row->statDMax, row->statEMax},
                                          {kPoolA, kPoolB, 206008});
            text += "== " + std::to_string(row->id) + " " + Utf8Of(row->key5) + " level " + std::to_string(level) + "\n";
            text += "-- lower\n" + LevelChange(true, key) + "\n-- higher\n" + LevelChange(false, key) + "\n-- current\n" +
                    Current(key) + "\n-- pool A\n" + Pool(false, key, {kPoolC, kPoolB}) + "\n-- pool B\n" +
                    Pool(true, key, {kPoolC, kPoolB}) + "\n";
        }
    }
    GameTests::ExpectGoldenText(std::string(VEXRA_SOURCE_DIR) + "/Game/EngineTests/Tests/Fixtures/equipment-info-text.golden", text);
    EXPECT_TRUE(LoggedErrors().empty());
}

// The data card: icon, its mode flag and the value text by the special flag, the tint by rarity,
// the type icon, the bonus from level 2; a key naming no piece empties the labels.
TEST_F(EquipmentInfoTextTest, TheDataCardFillsItsFiveWidgetsFromThePiece)
{
    Game::Localization::SetOverride(CV_LIT(Game::DataCardFiller::kSpecialCaptionKey), CV_LIT(u"Special"));
    Game::EquipmentTable* table = Game::MasterDataRegistry::get_Instance()->get_EquipmentTable();
    std::string json = Utf8Of(table->GetRecordJson(210002));
    const size_t at = json.find("\"flag\":0");
    ASSERT_NE(at, std::string::npos) << json;
    json.replace(at, 8, "\"flag\":1");
    ASSERT_TRUE(table->MergeRecordJson(cv::Str(json.c_str())));

    auto* icon = MakeSceneChild(nullptr, "Icon")->AddComponent<NGUI::UISprite>();
    auto* tint = MakeSceneChild(nullptr, "Tint")->AddComponent<NGUI::UISprite>();
    auto* bonus = MakeSceneChild(nullptr, "Bonus")->AddComponent<NGUI::UILabel>();
    auto* type = MakeSceneChild(nullptr, "Type")->AddComponent<NGUI::UISprite>();
    auto* value = MakeSceneChild(nullptr, "Value")->AddComponent<NGUI::UILabel>();
    struct Case
    {
        int32_t equipment;
        int32_t level;
        bool special;
        const char* value;
        const char* bonus;
        const char* type;
    };
    for (const Case& c : {Case{210001, 1, false, "Lv.1", "", "type_1"}, Case{210002, 3, true, "Special", "+2", "type_2"},
                          Case{210001, 2, false, "Lv.1", "+1", "type_1"}})
    {
        SCOPED_TRACE(c.equipment);
        const std::string key = Piece(c.equipment, c.level, {1});
        bonus->set_text(CV_LIT(u"stale"));
        value->set_text(CV_LIT(u"stale"));
        Game::DataCardFiller::Fill(icon, tint, bonus, type, value, cv::Str(key.c_str()));
        EXPECT_EQ(Utf8Of(icon->get_spriteName()), "equip_icon_001");
        EXPECT_EQ(icon->variantB, c.special);
        EXPECT_EQ(Utf8Of(value->get_text()), c.value);
        EXPECT_EQ(Utf8Of(bonus->get_text()), c.bonus);
        EXPECT_EQ(Utf8Of(type->get_spriteName()), c.type);
        const ColorRGBAf expected = Game::GameSceneManager::GetInstance()->GetTypeColor(c.special ? 2 : 1);
        EXPECT_EQ(tint->get_color(), expected);
    }
    bonus->set_text(CV_LIT(u"stale"));
    value->set_text(CV_LIT(u"stale"));
    Game::DataCardFiller::Fill(icon, tint, bonus, type, value, CV_LIT(u"404"));
    EXPECT_EQ(Utf8Of(value->get_text()), "");
    EXPECT_EQ(Utf8Of(bonus->get_text()), "");
    EXPECT_EQ(Utf8Of(icon->get_spriteName()), "equip_icon_001") << "the sprites are left";
}
}  // namespace EquipmentInfoTextTests
