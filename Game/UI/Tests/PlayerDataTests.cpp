// The readers of the character tables that live with the player's data: the parameter store, unit
// creation and levels, skill slots and the skill level-up, the skin registry and the bond tracker.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatTexts.h"
#include "Game/Player/Units/CharacterSkinRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Battle/BattleCalc.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Player/Units/StatFormula.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"

namespace
{
using namespace Game;
using GameTests::EdgeSource;
using GameTests::Errors;
using GameTests::Utf8;

// The requests sent, as "kind:value,value,...".
std::vector<std::string>& Sent()
{
    static std::vector<std::string> sent;
    return sent;
}
bool RecordRequest(UserValueRecord* record, RequestDone*)
{
    // The code and the texts up to the last one that is not empty.
    const std::string texts[] = {Utf8(record->text1), Utf8(record->text2), Utf8(record->text3), Utf8(record->text4)};
    int32_t used = 4;
    while (used > 0 && texts[used - 1].empty())
        --used;
    std::string line = std::to_string(record->code) + ":";
    for (int32_t i = 0; i < used; ++i)
        line += (i ? "," : "") + texts[i];
    Sent().push_back(line);
    return true;
}

class PlayerDataTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        RandomUtil::SetSource(&source);
        RequestParams::SetSender(&RecordRequest);
        GameLog::SetSink(&GameTests::RecordErrors);
        Sent().clear();
        Errors().clear();
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        RandomUtil::SetSource(nullptr);
        RequestParams::SetSender(nullptr);
    }
    static cv::Str Text(const System::String* text) { return RowText(text); }
    EdgeSource source;
};

TEST_F(PlayerDataTest, ParameterStoreLoadsTablesInOrderAndKeepsFirstDefaults)
{
    // A name may not repeat across the tables: a later table's row of the same name is refused with
    // one error and the first table's value stays; a patch after the store is made does not reach it.
    ASSERT_TRUE(data->get_SystemIntParameterTable()->MergeRecordJson(
        cv::Str(R"({"id":999001,"no":1,"nameKey":"class_stat1_factor","value":7})")));
    ModelTable* store = ModelTable::get_Instance();
    EXPECT_TRUE(store->IsLoaded());
    EXPECT_EQ(store->GetInt(cv::Str("class_stat1_factor"), 1), 2);
    EXPECT_EQ(std::count_if(Errors().begin(), Errors().end(),
                            [](const std::string& e) { return e.find("class_stat1_factor") != std::string::npos; }),
              1);
    Errors().clear();
    EXPECT_EQ(Utf8(store->GetOrCreate(cv::Str("class_stat2_factor"), nullptr)), "0.5");
    EXPECT_EQ(Utf8(store->GetOrCreate(cv::Str("start_coin"), nullptr)), "100000");
    EXPECT_EQ(store->GetInt(Text(&MasterTexts::kParamLeaderSlot2Level), 999), 50);
    SystemParameterRecord* system = data->get_SystemParameterTable()->GetAt(0);
    EXPECT_FLOAT_EQ(store->GetFloat(system->nameKey, -1), system->value);
    ASSERT_TRUE(data->get_CharacterParameterTable()->MergeRecordJson(
        cv::Str(R"({"id":105002,"nameKey":"class_stat2_factor","no":2,"value":9})")));
    EXPECT_EQ(Utf8(store->GetOrCreate(cv::Str("class_stat2_factor"), nullptr)), "0.5");

    // The client's fixed values win over table rows of the same name.
    const std::pair<const char*, const char*> fixed[] = {{"reset_hour", "12"}, {"arena_reset_weekday", "1"},
                                                         {"coin_max", "999999999"}, {"profile_stamina_share", "0.34"},
                                                         {"unit_condition_initial", "1000"}, {"roster_max", "200"}};
    for (const auto& [name, text] : fixed)
        EXPECT_EQ(Utf8(store->GetOrCreate(cv::Str(name), nullptr)), text) << name;

    // The first reader's default is stored; asking without one gives the empty text, read as 0.
    EXPECT_EQ(store->GetInt(cv::Str("absent_parameter"), 5), 5);
    EXPECT_EQ(store->GetInt(cv::Str("absent_parameter"), 9), 5);
    EXPECT_EQ(Utf8(store->GetOrCreate(cv::Str("absent_text"), nullptr)), "");
    EXPECT_EQ(store->GetInt(cv::Str("absent_text"), 3), 0);
    // A server-set text that is no number, or does not fit, gives the reader's default.
    const std::pair<const char*, int32_t> values[] = {{"12", 12}, {"2.9", 2}, {"-2.9", -2}, {"abc", 10},
                                                      {"1e12", 10}, {"NaN", 10}};
    for (const auto& [text, expected] : values)
    {
        Errors().clear();
        store->Set(cv::Str("skill_level_max"), cv::Str(text));
        EXPECT_EQ(store->GetInt(cv::Str("skill_level_max"), 10), expected) << text;
        EXPECT_EQ(Errors().size(), expected == 10 ? 1u : 0u) << text;
    }
    EXPECT_NE(Errors().back().find("Parameter 'skill_level_max' holds 'NaN'"), std::string::npos) << Errors().back();
    EXPECT_EQ(Utf8(store->GetOrCreate(cv::Str(), nullptr)), "");
}

TEST_F(PlayerDataTest, WeightedPickByRunningTotal)
{
    struct Case
    {
        std::vector<int32_t> weights;
        bool high;
        int32_t expected;
    };
    const Case cases[] = {
        {{}, false, -1},        {{5}, false, 0},           {{0}, false, -1},        {{-3}, false, -1},
        {{0, 3, 2}, false, 1},  {{0, 3, 2}, true, 2},      {{-5, 0}, false, -1},    {{-5, 4}, true, 1},
        {{2147483647, 1}, false, -1},
    };
    EXPECT_EQ(PickWeightedIndex(nullptr), -1);
    for (const Case& c : cases)
    {
        auto* weights = cv::New<cv::List<int32_t>>();
        for (int32_t w : c.weights)
            weights->Add(w);
        source.high = c.high;
        EXPECT_EQ(PickWeightedIndex(weights), c.expected) << c.weights.size() << " weights, high " << c.high;
    }
}

TEST_F(PlayerDataTest, UnitCreationRollsBandsCapsAndCharacters)
{
    // Band inputs: 1-5 kept, the two rate rows drawn by weight (r = 0: the first weighted band, 1 of
    // 7150/2000/800/50/0 and 3 of 0/0/8200/1500/300), anything else band 1.
    const std::pair<int32_t, int32_t> rolls[] = {{3, 3}, {5, 5}, {0, 1}, {6, 1}, {-1, 1}, {100, 1}, {101, 3}};
    for (const auto& [input, band] : rolls)
        EXPECT_EQ(CharacterUnitModel::RollBandNumber(input), band) << input;
    ASSERT_TRUE(data->get_RarityRateTable()->MergeRecordJson(cv::Str(
        R"({"id":208001,"no":1,"key":"band_rate_100","weight1":0,"weight2":0,"weight3":0,"weight4":0,"weight5":10000})")));
    EXPECT_EQ(CharacterUnitModel::RollBandNumber(100), 5);
    EXPECT_EQ(CharacterUnitModel::RollBandNumber(101), 3);
    // A set renamed away, or weighing nothing, gives band 1.
    ASSERT_TRUE(data->get_RarityRateTable()->MergeRecordJson(cv::Str(R"({"id":208002,"no":2,"key":"renamed","weight3":8200})")));
    EXPECT_EQ(CharacterUnitModel::RollBandNumber(101), 1);
    ASSERT_TRUE(data->get_RarityRateTable()->MergeRecordJson(cv::Str(R"({"id":208001,"no":1,"key":"band_rate_100"})")));
    EXPECT_EQ(CharacterUnitModel::RollBandNumber(100), 1);

    // Character 0: an index from [2, count), so neither leader row, but the rows 100501-100505.
    for (bool high : {false, true})
    {
        source.high = high;
        source.bounds.clear();
        CharacterUnitModel* unit = CharacterUnitModel::Create(0, 0, 0, 0, 1, 0);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(source.bounds[0], std::make_pair(2, 65));
        EXPECT_EQ(unit->data->characterId, high ? 100505 : 100002);
        // Band 1 without a given cap: capMin + Range(0, capMax - capMin), 21-39.
        EXPECT_EQ(source.bounds[1], std::make_pair(0, 19));
        EXPECT_EQ(unit->data->levelCap, high ? 39 : 21);
        EXPECT_EQ(unit->data->level, 1);
        EXPECT_EQ(unit->data->band, 1);
        EXPECT_EQ(unit->data->growthPoints, 0);
        EXPECT_EQ(unit->data->condition, 1000);
    }
    EXPECT_EQ(CharacterUnitModel::Create(0, 100003, 0, 0, 2, 55)->data->levelCap, 55);
    EXPECT_EQ(CharacterUnitModel::Create(0, 123, 0, 0, 1, 0), nullptr) << "no such character";
    Patch(data->get_CharacterTable(), 100003, "\"rarityId\":103002", "\"rarityId\":103999");
    EXPECT_EQ(CharacterUnitModel::Create(0, 100003, 0, 0, 1, 0), nullptr) << "no growth row";
    Patch(data->get_LevelBandTable(), 109001, "\"no\":1", "\"no\":9");
    EXPECT_EQ(CharacterUnitModel::Create(0, 100002, 0, 0, 1, 0), nullptr) << "no band row";
}

TEST_F(PlayerDataTest, UnitsAboveLevelOneStartWithTheirGrowthAndLevelUps)
{
    Patch(data->get_CharacterTable(), 100002, "\"initialLevel\":1", "\"initialLevel\":25");
    ModelTable* store = ModelTable::get_Instance();
    const std::pair<const char*, int32_t> divisors[] = {{"1", 25}, {"10", 2}, {"0", 0}, {"-1", -25}};
    for (const auto& [divisor, levelUps] : divisors)
    {
        store->Set(Text(&MasterTexts::kParamLevelShareDivisor), cv::Str(divisor));
        UserUnitData* unit = CharacterUnitModel::Create(0, 100002, 0, 0, 1, 30)->data;
        EXPECT_EQ(unit->level, 25);
        EXPECT_EQ(unit->growthPoints, 24) << "bonusStep 1 per level above 1";
        EXPECT_EQ(unit->skillPoints, levelUps) << divisor;
    }
    // The player's own unit, rebuilt from its record, sets a class of 0 in the profile to its
    // character's class.
    PlayerProfile::get_Instance()->classId = 0;
    CharacterUnitModel* leader = CharacterUnitModel::Create(0, 100000, 0, 2, 1, 0);
    ASSERT_NE(leader, nullptr);
    CharacterUnitModel::FromStored(leader->data, leader->extraState);
    EXPECT_EQ(PlayerProfile::get_Instance()->classId, 101001);
}

TEST_F(PlayerDataTest, ExperienceRaisesLevelsUpToTheCap)
{
    // XP added to the record, then the level-up from it.
    const auto GainExperience = [](CharacterUnitModel* unit, int32_t amount) {
        unit->data->xp = static_cast<int32_t>(std::min<int64_t>(int64_t(unit->data->xp) + amount, INT32_MAX));
        return unit->TryLevelUp();
    };
    CharacterUnitModel* unit = CharacterUnitModel::Create(0, 100002, 0, 0, 1, 3);
    // expA: level 2 at 150, 3 at 350, 4 at 650.
    EXPECT_EQ(GainExperience(unit, 149), 0);
    EXPECT_FLOAT_EQ(unit->GetLevelProgress(), 149.0f / 150.0f);
    EXPECT_EQ(GainExperience(unit, 1), 1);
    EXPECT_EQ(GainExperience(unit, 10000), 1) << "stops at the cap of 3";
    EXPECT_EQ(unit->data->level, 3);
    EXPECT_EQ(unit->data->growthPoints, 2);
    EXPECT_EQ(unit->data->skillPoints, 2);
    // A positive role reads expB (level 2 at 180); role 1 never gains.
    CharacterUnitModel* second = CharacterUnitModel::Create(0, 100002, 0, 2, 1, 10);
    EXPECT_EQ(GainExperience(second, 179), 0);
    EXPECT_EQ(GainExperience(second, 1), 1);
    CharacterUnitModel* fixed = CharacterUnitModel::Create(0, 100002, 0, 1, 1, 10);
    EXPECT_EQ(GainExperience(fixed, 100000), 0);
    // A level the table does not list is not reached, whatever the cap.
    CharacterUnitModel* high = CharacterUnitModel::Create(0, 100002, 0, 0, 5, 250);
    GainExperience(high, 2147483647);
    EXPECT_EQ(high->data->level, data->get_LevelExpTable()->GetAt(data->get_LevelExpTable()->Count() - 1)->level);
    EXPECT_FLOAT_EQ(high->GetLevelProgress(), 1.0f);
}

TEST_F(PlayerDataTest, SkillSlotsOpenByBandOrLeaderLevel)
{
    struct Case
    {
        int32_t band;
        bool open[4];
    };
    const Case cases[] = {{1, {true, true, false, false}}, {2, {true, true, false, false}},
                          {4, {true, true, true, false}},  {5, {true, true, true, true}}};
    for (const Case& c : cases)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(0, 100002, 0, 0, c.band, 0);
        for (int32_t slot = 0; slot < 4; ++slot)
            EXPECT_EQ(unit->IsSlotEnabled(slot), c.open[slot]) << "band " << c.band << " slot " << slot;
        EXPECT_FALSE(unit->IsSlotEnabled(4));
        EXPECT_FALSE(unit->IsSlotEnabled(-1));
    }
    // The slots hold the class skill, then the character's three.
    CharacterUnitModel* unit = CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
    const int32_t ids[] = {312010, 312101, 312102, 312103};
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        ASSERT_NE((*unit->skills)[slot], nullptr);
        EXPECT_EQ((*unit->skills)[slot]->id, ids[slot]);
        EXPECT_EQ(unit->GetSkillLevel(slot), 1);
    }
    EXPECT_EQ(unit->GetSkillLevel(4), 0);
    // The leader's slots 1-3 open at levels 1, 50 and 100 (the leader-slot parameters).
    PlayerProfile* profile = PlayerProfile::get_Instance();
    for (int32_t i = 0; i < 3; ++i)
        (*profile->leaderSkillIds)[i] = 312101 + i;
    CharacterUnitModel* leader = CharacterUnitModel::Create(0, 100000, 0, 2, 1, 0);
    leader->data->level = 50;
    EXPECT_TRUE(leader->IsSlotEnabled(1));
    EXPECT_TRUE(leader->IsSlotEnabled(2));
    EXPECT_FALSE(leader->IsSlotEnabled(3));
    EXPECT_EQ(UnitRosterManager::get_Instance()->GetLeaderSlotLevel(0), 0);
    EXPECT_EQ(UnitRosterManager::get_Instance()->GetLeaderSlotLevel(4), 999);
}

TEST_F(PlayerDataTest, SkinsReplaceAssetCategoryAndVariantWhileWorn)
{
    CharacterSkinRegistry* skins = CharacterSkinRegistry::get_Instance();
    auto entry = [](int32_t number, int32_t skin, int32_t worn) {
        auto* e = cv::New<SkinEntry>();
        e->entryNumber = number;
        e->skinId = skin;
        e->worn = worn;
        return e;
    };
    auto* owned = cv::New<cv::List<SkinEntry*>>();
    owned->Add(entry(1, 140001, 0));
    owned->Add(entry(2, 140003, 0));
    owned->Add(entry(3, 149999, 1));  // no such skin: skipped
    skins->Load(owned);
    EXPECT_EQ(skins->owned->get_Count(), 2);
    EXPECT_EQ(skins->PointsMaximum(), 7) << "5 and one per owned skin";
    EXPECT_EQ(skins->Bonuses(0)->get_Count(), 2);
    EXPECT_EQ(skins->Bonuses(1)->get_Count(), 0);

    // Wearing a skin the player does not own fails and changes nothing.
    CharacterRecord* character = data->get_CharacterTable()->Get(100052);
    EXPECT_FALSE(skins->Wear(cv::Str("u9"), character->nameKey, 140005));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(CharacterUnitModel::GetVariantOf(100052), 4);

    skins->AddOwned(7, 140005);
    EXPECT_EQ(skins->PointsMaximum(), 8);
    EXPECT_TRUE(skins->Wear(cv::Str("u9"), character->nameKey, 140005));
    EXPECT_TRUE(skins->Wear(cv::Str("u9"), character->nameKey, 140005)) << "already worn";
    ASSERT_EQ(Sent().size(), 1u) << "a skin already worn sends nothing";
    EXPECT_EQ(Sent()[0], "1304:13,u9,7,1");
    EXPECT_EQ(CharacterUnitModel::GetVariantOf(100052), 2);
    EXPECT_EQ(CharacterUnitModel::GetCategoryOf(100052), 1);
    CharacterPresetRecord* skin = data->get_CharacterPresetTable()->Get(140005);
    EXPECT_EQ(Utf8(CharacterUnitModel::GetAssetNameOf(100052)), Utf8(skin->assetKey));
    // Owned and in the worn list, its entry not marked worn: category and variant, not the asset.
    skins->OwnedEntry(140005)->worn = 0;
    EXPECT_EQ(CharacterUnitModel::GetVariantOf(100052), 2);
    EXPECT_EQ(Utf8(CharacterUnitModel::GetAssetNameOf(100052)), Utf8(character->assetKey));
    skins->OwnedEntry(140005)->worn = 1;

    EXPECT_TRUE(skins->TakeOff(cv::Str("u9"), character->nameKey));
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1], "1304:13,u9,7,0");
    EXPECT_EQ(CharacterUnitModel::GetVariantOf(100052), 4);
    EXPECT_EQ(CharacterUnitModel::GetCategoryOf(100052), 0);
    EXPECT_EQ(Utf8(CharacterUnitModel::GetAssetNameOf(100052)), Utf8(character->assetKey));
    EXPECT_FALSE(skins->TakeOff(cv::Str("u9"), data->get_CharacterTable()->Get(100046)->nameKey)) << "owns none";
}

TEST_F(PlayerDataTest, AttributesAndSkillAmounts)
{
    // Character 100002: base 29, 63, 22; growth 3, 4, 2 a level; band 2 adds 25 to each.
    CharacterUnitModel* unit = CharacterUnitModel::Create(0, 100002, 0, 0, 2, 0);
    unit->data->level = 5;
    struct Case
    {
        float percent;
        int32_t a, b, c;
    };
    const Case cases[] = {{0, 66, 104, 55}, {10, 72, 114, 60}, {50, 99, 156, 82}};
    // The percent on all three parameters (slot 48) of the unit's own bonus set.
    StatBlock* own = unit->GetBonuses();
    for (const Case& c : cases)
    {
        own->set_PrimaryAllPercent(c.percent);
        EXPECT_EQ(unit->GetParam1Base(), c.a) << c.percent;
        EXPECT_EQ(unit->GetParam2Base(), c.b) << c.percent;
        EXPECT_EQ(unit->GetParam3Base(), c.c) << c.percent;
    }
    own->Clear();
    unit->data->allocated2 = 6;  // the points allocated to the parameter count too
    EXPECT_EQ(unit->GetParam2Base(), 110);
    // Class 101014: baseStatA 300, baseStatB 600; the shipped rates 0 and factors 2 and 0.5 give
    // base + 2 * attribute A and base + 0.5 * attribute C.
    EXPECT_EQ(unit->ComputeStatA(), 300 + 2 * 66);
    EXPECT_EQ(unit->ComputeStatB(), 600 + 55 / 2);
    struct Grow
    {
        const char *rate, *factor;
        int32_t base, level, extra, expected;
    };
    const Grow grows[] = {{"1", "1", 10, 3, 5, 35},     {"0.5", "0.25", 10, 4, 7, 26},
                          {"-1", "1", 10, 3, 0, -10},   {"1", "1", 2000000000, 3, 0, 2147483647},
                          {"abc", "1", 10, 2, 1, 21}};
    ModelTable* store = ModelTable::get_Instance();
    for (const Grow& g : grows)
    {
        store->Set(Text(&MasterTexts::kParamClassStat1Growth), cv::Str(g.rate));
        store->Set(Text(&MasterTexts::kParamClassStat1Factor), cv::Str(g.factor));
        EXPECT_EQ(StatFormula::GrowStat(g.base, g.level, g.extra), g.expected) << g.rate << " " << g.factor;
    }
    // The leader gets no band bonus.
    CharacterUnitModel* leader = CharacterUnitModel::Create(0, 100000, 0, 2, 5, 0);
    EXPECT_EQ(leader->GetParam1Base(), 50);

    // 312101: main 50 + 10 a level plus vit (attribute B) times 1.0 + 0.1 a level; no second amount.
    unit->data->allocated2 = 0;
    BattleCalc* calculator = BattleCalc::get_Instance();
    SkillRecord* skill = data->get_SkillTable()->Get(312101);
    EXPECT_FLOAT_EQ(calculator->GetEffectValue(unit, skill, 3, 1), 70.0f + 104.0f * 1.2f);
    EXPECT_EQ(calculator->GetEffectValueInt(unit, skill, 3, 1), 194);
    EXPECT_ANY_THROW(calculator->GetEffectValueInt(nullptr, skill, 3, 1)) << "a unit is required";
    EXPECT_EQ(calculator->GetEffectValueInt(unit, skill, 3, 2), 0);
    EXPECT_EQ(BattleCalc::GetBaseValue(skill, 3, 1), 70);
    EXPECT_EQ(BattleCalc::GetBaseValue(skill, 1, 2), 0);
    EXPECT_EQ(BattleCalc::GetBaseValue(skill, 3, 3), 0);
    EXPECT_EQ(BattleCalc::GetBaseValue(nullptr, 3, 1), 0);

    // Kind codes: the three kind texts 2, 3, 4; any other text (and no skill) 3.
    SkillTable* skills = data->get_SkillTable();
    auto withKind = [&](const char* kind) {
        return skills->Find([&](SkillRecord* r) { return Utf8(r->kindKey) == kind; });
    };
    EXPECT_EQ(BattleCalc::GetKindByName(skill), 2);
    ASSERT_NE(withKind("kind_aura"), nullptr);
    EXPECT_EQ(BattleCalc::GetKindByName(withKind("kind_aura")), 4);
    ASSERT_NE(withKind("kind_misc"), nullptr);
    EXPECT_EQ(BattleCalc::GetKindByName(withKind("kind_misc")), 3);
    EXPECT_EQ(BattleCalc::GetKindByName(withKind("")), 3);
    EXPECT_ANY_THROW(BattleCalc::GetKindByName(nullptr)) << "a skill is required";
    ASSERT_TRUE(skills->MergeRecordJson(cv::Str(R"({"id":312101,"no":322,"kindKey":"kind_guard"})")));
    EXPECT_EQ(BattleCalc::GetKindByName(skills->Get(312101)), 3);
}
}  // namespace
