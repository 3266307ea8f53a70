// The stat bonus store: which records apply to a model or a battle unit, in which order they are
// summed, the records made on demand and the resets that keep the stored records.
#include <gtest/gtest.h>

#include "Game/Battle/BattleRegistry.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"

namespace
{
using namespace Game;

class StatBonusStoreTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        store = BattleRegistry::get_Instance();
        model = CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
        ASSERT_NE(model->classRow, nullptr);
        ASSERT_NE(model->data, nullptr);
    }
    int32_t CharacterId() { return model->data->characterId; }
    int32_t ElementCode() { return CharacterUnitModel::GetElementCode(model->classRow); }
    BattleRegistry* store = nullptr;
    CharacterUnitModel* model = nullptr;
};

TEST_F(StatBonusStoreTest, CollectedBonusesSumTheRecordsThatApplyOrAnswerTheStoredOne)
{
    store->CommonBonus->set_Primary1(1);
    EXPECT_EQ(store->CollectBonuses(model), store->CommonBonus) << "nothing added: the stored record itself";

    // In the current party with a class record only: common + party + class, in a new record.
    UnitRosterManager::get_Instance()->GetPartyUnitList()->Add(model);
    store->get_PartyBonus()->set_Primary1(10);
    store->GetOrAddClassBonus(model->classRow->id)->set_Primary1(100);
    StatBlock* sum = store->CollectBonuses(model);
    EXPECT_NE(sum, store->CommonBonus);
    EXPECT_FLOAT_EQ(sum->get_Primary1(), 111);
    EXPECT_FLOAT_EQ(store->CommonBonus->get_Primary1(), 1) << "the records stay as they were";

    // Character and element records add too; FoldBonuses gives the same sums.
    store->GetOrAddCharacterBonusById(CharacterId())->set_Primary1(1000);
    store->GetOrAddElementBonus(ElementCode())->set_Primary1(10000);
    EXPECT_FLOAT_EQ(store->CollectBonuses(model)->get_Primary1(), 11111);
    float folded[StatBlock::kCount];
    store->FoldBonuses(model, folded);
    EXPECT_FLOAT_EQ(folded[0], 11111);
    // One entry alone is the same single-precision sum, added in the same order, to the bit.
    store->CommonBonus->set_Primary1(1e8f);
    store->get_PartyBonus()->set_Primary1(3.3f);
    store->GetOrAddClassBonus(model->classRow->id)->set_Primary1(-1e8f);
    EXPECT_EQ(store->CollectBonusAt(model, 0), store->CollectBonuses(model)->get_Primary1());

    // A flagged model gets the enemy side's record whatever is stored under its keys.
    model->remoteUnit = true;
    EXPECT_EQ(store->CollectBonuses(model), store->get_EnemyBonus());
    EXPECT_EQ(store->GetBaseBonus(model), store->get_EnemyBonus());
    model->remoteUnit = false;
    EXPECT_EQ(store->GetBaseBonus(model), store->CommonBonus);
}

TEST_F(StatBonusStoreTest, UnitsGetTheirSidesRecordOrTheirCharactersCollection)
{
    BattleUnitList* list = BattleUnitList::get_Instance();
    BattleUnit* enemy = list->Add(model, BattleUnit::kOpposingSide, {1, 1});
    EXPECT_EQ(store->GetUnitBonus(enemy), store->get_EnemyBonus());
    BattleUnit* bare = cv::New<BattleUnit>();
    store->get_PartyBonus()->set_Secondary5(2);
    store->CommonBonus->set_Secondary5(3);
    EXPECT_FLOAT_EQ(store->GetUnitBonus(bare)->get_Secondary5(), 5) << "no character: party + common";
    BattleUnit* ally = list->Add(model, 0, {2, 2});
    EXPECT_EQ(store->GetUnitBonus(ally), store->CommonBonus) << "not in the party";
    // One entry of a unit's record without the summed record: the same value on either side, for a
    // character in the party (several records summed).
    store->get_EnemyBonus()->set_Secondary5(7);
    UnitRosterManager::get_Instance()->GetPartyUnitList()->Add(model);
    for (BattleUnit* unit : {enemy, ally})
        for (int32_t i = 0; i < StatBlock::kCount; ++i)
            EXPECT_EQ(list->GetUnitBonusAt(unit, i), list->GetUnitBonus(unit)->GetAt(i)) << i;
}

TEST_F(StatBonusStoreTest, LookUpsAnswerNullAndRecordsAreMadeOnDemand)
{
    EXPECT_EQ(store->GetClassBonus(model), nullptr);
    EXPECT_EQ(store->GetCharacterBonus(model), nullptr);
    StatBlock* element = store->GetOrAddElementBonus(ElementCode());
    EXPECT_EQ(store->GetClassBonus(model), element) << "one record: itself";
    StatBlock* byClass = store->GetOrAddClassBonus(model->classRow->id);
    EXPECT_EQ(store->GetOrAddClassBonus(model->classRow->id), byClass);
    element->set_Primary2(1);
    byClass->set_Primary2(2);
    EXPECT_FLOAT_EQ(store->GetClassBonusOf(model->classRow)->get_Primary2(), 3);

    store->EnsureCharacterBonus(CharacterId());
    EXPECT_NE(store->GetCharacterBonus(model), nullptr);
    EXPECT_EQ(store->GetCharacterBonuses()->get_Count(), 1);
    EXPECT_EQ(store->GetElementBonuses()->get_Item(0), element);

    // A flagged model's records are not stored.
    model->remoteUnit = true;
    StatBlock* fresh = store->GetOrAddCharacterBonus(model);
    EXPECT_NE(fresh, store->GetCharacterBonusById(CharacterId()));
    EXPECT_EQ(store->CharacterBonuses->get_Count(), 1);
    store->EnsureElementBonus(model);
    EXPECT_EQ(store->ElementBonuses->get_Count(), 1);
}

TEST_F(StatBonusStoreTest, ResetsKeepTheStoredRecordsAndZeroThem)
{
    StatBlock* common = store->CommonBonus;
    StatBlock* party = store->get_PartyBonus();
    StatBlock* enemy = store->get_EnemyBonus();
    for (StatBlock* block : {common, party, enemy})
        block->set_Battle38(4);
    store->GetOrAddClassBonus(1);
    store->GetOrAddCharacterBonusById(2);
    store->GetOrAddElementBonus(3);

    store->ResetSideBonuses();
    EXPECT_FLOAT_EQ(party->get_Battle38(), 0);
    EXPECT_FLOAT_EQ(enemy->get_Battle38(), 0);
    EXPECT_FLOAT_EQ(common->get_Battle38(), 4);
    EXPECT_EQ(store->ClassBonuses->get_Count(), 1);

    store->ResetBonuses();
    EXPECT_EQ(store->CommonBonus, common);
    EXPECT_EQ(store->get_PartyBonus(), party);
    EXPECT_FLOAT_EQ(common->get_Battle38(), 0);
    EXPECT_EQ(store->ClassBonuses->get_Count() + store->CharacterBonuses->get_Count() + store->ElementBonuses->get_Count(), 0);
}
}  // namespace
