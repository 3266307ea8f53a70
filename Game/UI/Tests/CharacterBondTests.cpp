// The character bonds: the bond levels' rewards applied once as the points grow, the points capped
// while the unlocks read the points given, the level index and next threshold, the stage value's
// one-time bonus, the server's character list, and threshold or stage rows a patch removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatTexts.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Server/Stores/ModelTable.h"

namespace
{
using namespace Game;
using GameTests::Errors;
using GameTests::Utf8;

cv::Str BondText(const System::String* text) { return RowText(text); }

class CharacterBondTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        GameLog::SetSink(&GameTests::RecordErrors);
        Errors().clear();
    }
    void TearDown() override { GameLog::SetSink(nullptr); }
    // Bond levels 1-5 at 100, 200, 300, 400 and 500 points.
    void HundredsThresholds()
    {
        for (int32_t level = 1; level <= 5; ++level)
            data->get_ThresholdTableB()->GetByNumber(level)->points = 100 * level;
    }
    // Character 100002's rewards by level: 1 the party's kStat06 4, 2 its own kStat09 8, 3 element
    // 2's kStat16 150, 4 element 2's kStat17 150, 5 its own kStat17 600.
    struct Rewards
    {
        float party06, own09, element16, element17, own17;
        bool operator==(const Rewards&) const = default;
    };
    static Rewards RewardsOf(CharacterBondManager* bonds)
    {
        return {bonds->PartyBonus()->GetByName(BondText(&StatTexts::kStat06)),
                bonds->OwnBonus(100002)->GetByName(BondText(&StatTexts::kStat09)),
                bonds->ElementBonus(2)->GetByName(BondText(&StatTexts::kStat16)),
                bonds->ElementBonus(2)->GetByName(BondText(&StatTexts::kStat17)),
                bonds->OwnBonus(100002)->GetByName(BondText(&StatTexts::kStat17))};
    }
};

TEST_F(CharacterBondTest, EachLevelAppliesItsRewardOnceAsThePointsGrow)
{
    HundredsThresholds();
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    EXPECT_EQ(bonds->MaxBond, 500);
    struct Step
    {
        const char* what;
        int32_t points, stored;
        Rewards rewards;
    };
    const Step steps[] = {
        {"250 for a new character: levels 1 and 2", 250, 250, {4, 8, 0, 0, 0}},
        {"raised to 300: level 3 only", 300, 300, {4, 8, 150, 0, 0}},
        {"250 again: nothing, the points never fall", 250, 300, {4, 8, 150, 0, 0}},
        {"300 again: nothing", 300, 300, {4, 8, 150, 0, 0}},
        {"far past the fifth: stored at it, levels 4 and 5 reached", 100000, 500, {4, 8, 150, 150, 600}},
        {"more: nothing", 200000, 500, {4, 8, 150, 150, 600}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(bonds->SetBondPoints(100002, s.points), s.stored);
        EXPECT_EQ(bonds->GetBondPoints(100002), s.stored);
        EXPECT_EQ(RewardsOf(bonds), s.rewards);
    }

    // Points standing on a threshold have reached it: rising from there does not apply it again.
    bonds->ClearBondAndStage();
    EXPECT_EQ(RewardsOf(bonds), (Rewards{0, 0, 0, 0, 0})) << "the records start afresh";
    bonds->SetBondPoints(100002, 200);
    bonds->SetBondPoints(100002, 250);
    EXPECT_EQ(RewardsOf(bonds), (Rewards{4, 8, 0, 0, 0}));

    const std::pair<int32_t, int32_t> levels[] = {{0, 0}, {150, 0}, {200, 1}, {499, 3}, {10000, 4}};
    for (const auto& [points, index] : levels)
        EXPECT_EQ(bonds->GetLevelIndex(points), index) << points;
    EXPECT_EQ(Utf8(bonds->GetLevelSpriteName(200)), "bond_icon_1");
    EXPECT_EQ(bonds->GetNextThreshold(100002), 300) << "250 points";
    bonds->SetBondPoints(100002, 500);
    EXPECT_EQ(bonds->GetNextThreshold(100002), 500) << "all five reached";
    EXPECT_EQ(bonds->GetNextThreshold(100003), 0) << "no points";

    // A character without a profile row stores its points and gets nothing.
    EXPECT_EQ(bonds->SetBondPoints(100000, 400), 0);
    EXPECT_EQ(bonds->GetBondPoints(100000), 400);
}

TEST_F(CharacterBondTest, TotalKindsStageValuesAndTheServersList)
{
    // Rewards naming the total kind (130023) add to the total; kind N (130026) changes nothing.
    CharacterProfileTable* profiles = data->get_CharacterProfileTable();
    Patch(profiles, 134001, "\"rewardKey1\":\"bond_bonus_021\"", "\"rewardKey1\":\"bond_bonus_023\"");
    Patch(profiles, 134001, "\"rewardKey2\":\"bond_bonus_006\"", "\"rewardKey2\":\"bond_bonus_026\"");
    Patch(profiles, 134001, "\"rewardKey3\":\"bond_bonus_067\"", "\"rewardKey3\":\"no_such_bonus\"");
    // The compiled-in stage kind names no stat: patched to one.
    Patch(data->get_CharacterStageTable(), 137001, "\"bonusKind\":\"bond_bonus_018\"", "\"bonusKind\":\"atk\"");
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    bonds->SetBondPoints(100002, 2500);
    EXPECT_EQ(bonds->BondBonusTotal, 4);
    for (int32_t i = 0; i < StatBlock::kCount; ++i)
    {
        EXPECT_FLOAT_EQ(bonds->PartyBonus()->GetAt(i), 0) << i;
        EXPECT_FLOAT_EQ(bonds->OwnBonus(100002)->GetAt(i), 0) << i;
        EXPECT_FLOAT_EQ(bonds->ElementBonus(2)->GetAt(i), 0) << i;
    }

    // Stage 1 holds the value 1. A first stage value adds its stage's bonus only while the switch
    // is above 0; a second one never.
    auto own04 = [&](int32_t character) { return bonds->OwnBonus(character)->GetByName(BondText(&StatTexts::kStat04)); };
    bonds->SetStageValue(100003, 1);
    EXPECT_FLOAT_EQ(own04(100003), 0) << "switch 0";
    ModelTable::get_Instance()->Set(cv::Str("bond_count_bonus"), cv::Str("1"));
    bonds->SetStageValue(100004, 1);
    EXPECT_FLOAT_EQ(own04(100004), 25);
    bonds->SetStageValue(100004, 1);
    bonds->SetStageValue(100003, 1);
    bonds->SetOrInitStageValue(100004, 7);
    EXPECT_FLOAT_EQ(own04(100004), 25) << "known: no bonus";
    EXPECT_FLOAT_EQ(own04(100003), 0);
    EXPECT_EQ(bonds->GetStageValue(100004), 7);
    bonds->SetOrInitStageValue(100005, 1);
    EXPECT_FLOAT_EQ(own04(100005), 25) << "a first value through the 1232 path";

    // The server's list: points, stage value and the sixth to eighth values per character.
    auto* entry = cv::New<Response1206Entry>();
    entry->CharacterId = 100006, entry->BondPoints = 1000, entry->StageValue = 1;
    entry->Value6 = 6, entry->Value7 = 7, entry->BandId = 8;
    auto* list = cv::New<cv::List<Response1206Entry*>>();
    list->Add(entry);
    bonds->ApplyCharacterList(list);
    EXPECT_EQ(bonds->GetBondPoints(100006), 1000);
    EXPECT_EQ(bonds->GetStageValue(100006), 1);
    EXPECT_EQ(bonds->GetValueC(100006), 6);
    EXPECT_EQ(bonds->GetValueD(100006), 7);
    int32_t e = 0;
    EXPECT_TRUE(bonds->ValuesE->TryGetValue(100006, e));
    EXPECT_EQ(e, 8);
    EXPECT_FLOAT_EQ(own04(100006), 25);

    // Clearing keeps the other values and the rank answer.
    bonds->SetRankValues(3, 4);
    bonds->ClearBondAndStage();
    EXPECT_EQ(bonds->GetBondPoints(100006), 0);
    EXPECT_EQ(bonds->GetStageValue(100006), 0);
    EXPECT_EQ(bonds->BondBonusTotal, 0);
    EXPECT_EQ(bonds->GetValueC(100006), 6);
    EXPECT_EQ(bonds->GetRankValueA(), 3);
    EXPECT_EQ(bonds->GetRankEntry(0), nullptr);

    EXPECT_EQ(CharacterBondManager::ElementCode(BondText(&MasterTexts::kFamily3)), 3);
    EXPECT_EQ(CharacterBondManager::ElementCode(cv::Str()), 0);
}

TEST_F(CharacterBondTest, ARowAPatchRemovedIsLoggedAndNeverReached)
{
    HundredsThresholds();
    Patch(data->get_CharacterStageTable(), 137005, "\"bonusKind\":\"bond_bonus_018\"", "\"bonusKind\":\"atk\"");
    Patch(data->get_ThresholdTableB(), 132003, "\"no\":4", "\"no\":40");
    Patch(data->get_CharacterStageTable(), 137005, "\"no\":5", "\"no\":50");
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "The bond thresholds lack row 4; bond level 4 cannot be reached",
                            "The character stages lack row 5; no stage value takes stage 5"}));
    EXPECT_EQ((*bonds->LevelThresholds)[3], CharacterBondManager::kUnreachable);
    EXPECT_EQ(bonds->MaxBond, 500);
    bonds->SetBondPoints(100002, 450);
    EXPECT_EQ(RewardsOf(bonds), (Rewards{4, 8, 150, 0, 0})) << "level 4 never applies";
    EXPECT_EQ(bonds->GetLevelIndex(450), 2);
    EXPECT_EQ(bonds->GetNextThreshold(100002), 500);

    // Stage 5's value with stage 5 missing: stored, no stage, no bonus (stage 5 would add 5).
    ModelTable::get_Instance()->Set(cv::Str("bond_count_bonus"), cv::Str("1"));
    bonds->SetStageValue(100003, 20);
    EXPECT_EQ(bonds->GetStageValue(100003), 20);
    for (int32_t i = 0; i < StatBlock::kCount; ++i)
        EXPECT_FLOAT_EQ(bonds->OwnBonus(100003)->GetAt(i), 0) << i;
}
}  // namespace
