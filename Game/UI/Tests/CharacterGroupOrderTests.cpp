// The character group lists' order: the sort table over the groups of the master data with the
// player's progress and party (claimable first, completable before open, the member share, ids
// last, claimed last), the rule's symmetry over every pair of a 200-group fixture mixing both
// kinds, every state and extreme ids, the band filter, and the sub-group links' cycle check.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupOrder.h"

namespace
{
using namespace Game;
using GameTests::Errors;
namespace Order = CharacterGroupOrder;

class CharacterGroupOrderTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        GameLog::SetSink(&GameTests::RecordErrors);
        Errors().clear();
        roster = UnitRosterManager::get_Instance();
        groups = CharacterGroupManager::get_Instance();
        progress = cv::New<cv::List<Response1228Entry*>>();
        handle = cv::NewStrongHandle(progress);
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        cv::FreeHandle(handle);
    }
    // A party unit of the character at the band.
    void PartyUnit(int64_t key, int32_t character, int32_t band, int32_t level = 10)
    {
        auto* unit = cv::New<CharacterUnitModel>();
        unit->data->unitKey = key;
        unit->data->band = band;
        unit->data->level = level;
        unit->data->characterId = character;
        roster->unitsByKey->set_Item(key, unit);
        roster->mainUnits->Add(unit);
        roster->GetPartyUnitList()->Add(unit);
    }
    void State(int32_t id, int32_t state)
    {
        auto* record = cv::New<Response1228Entry>();
        record->MasterId = id, record->State = state, record->Count = 1;
        progress->Add(record);
        groups->LoadProgress(progress);
    }
    static std::vector<int32_t> Ids(cv::List<CharacterGroupRecord*>* list)
    {
        std::vector<int32_t> ids;
        for (CharacterGroupRecord* group : *list)
            ids.push_back(group->id);
        return ids;
    }

    UnitRosterManager* roster = nullptr;
    CharacterGroupManager* groups = nullptr;
    cv::List<Response1228Entry*>* progress = nullptr;
    uint32_t handle = 0;
};

// Band 1's member groups: 690001 (members 100003, 100004, 100011), 690006 (100012, 100015,
// 100016, 100017), 690011, 690016, ... in table order.
TEST_F(CharacterGroupOrderTest, ClaimableFirstCompletableNextThenTheHigherShareThenIdsAndClaimedLast)
{
    for (int32_t id : {690001, 690006, 690011, 690016, 690021, 690026})
        ASSERT_EQ(groups->FindGroup(id)->level, 1) << id;
    // 690001 completable: a band-1 unit of each member; a band-2 unit does not count.
    PartyUnit(1, 100003, 1), PartyUnit(2, 100004, 1), PartyUnit(3, 100011, 1), PartyUnit(4, 100012, 2);
    // 690006: two of its four members (0.5).
    PartyUnit(5, 100012, 1), PartyUnit(6, 100015, 1);
    const std::vector<int32_t> m11 = {groups->FindGroup(690011)->member1, groups->FindGroup(690011)->member2};
    // 690011: one member (share 1/3 or 1/4, below 0.5).
    PartyUnit(7, m11[0], 1);
    State(690016, 1);  // claimable, whatever its members
    State(690021, 2);  // claimed
    State(690026, 0);
    cv::List<CharacterGroupRecord*>* shown = Order::Filter(CharacterGroupManager::GetGroupsOfTypeA(), 1);
    ASSERT_EQ(shown->get_Count(), 18);
    const std::vector<int32_t> ids = Ids(shown);
    EXPECT_EQ(ids[0], 690016) << "claimable first";
    EXPECT_EQ(ids[1], 690001) << "completable before open";
    EXPECT_EQ(ids[2], 690006) << "the higher share";
    EXPECT_EQ(ids[3], 690011);
    EXPECT_EQ(ids.back(), 690021) << "claimed last";
    // The rest: no share, ascending id.
    EXPECT_TRUE(std::is_sorted(ids.begin() + 4, ids.end() - 1));
    for (int32_t id : ids)
        EXPECT_EQ(groups->FindGroup(id)->level, 1);

    // Two completable groups by id; equal shares by id.
    PartyUnit(8, m11[1], 1);
    EXPECT_LT(Order::Compare(groups->FindGroup(690026), groups->FindGroup(690031)), 0) << "both share 0: ids";
    EXPECT_EQ(Order::Compare(groups->FindGroup(690026), groups->FindGroup(690026)), 0);
}

// The facts of 200 groups: both kinds, states 0, 1, 2 and values the server should not send,
// completable or not, shares in steps of a quarter, ids at both ends of the 32-bit range.
std::vector<Order::SortFacts> TwoHundredFacts()
{
    std::mt19937 draw(159);
    std::vector<Order::SortFacts> facts;
    const int32_t states[] = {0, 1, 2, 0, 1, 2, 3, -4, INT32_MIN, INT32_MAX};
    const int32_t ids[] = {INT32_MIN, INT32_MAX, -1, 0, 1};
    for (int32_t i = 0; i < 200; ++i)
    {
        Order::SortFacts f;
        f.state = states[draw() % std::size(states)];
        f.completable = f.state == 0 && draw() % 3 == 0;
        f.memberKind = draw() % 4 != 0;
        f.share = static_cast<float>(draw() % 5) / 4.0f;  // read only for open member groups
        f.id = i < 5 ? ids[i] : 690000 + static_cast<int32_t>(draw() % 400);
        facts.push_back(f);
    }
    return facts;
}

TEST_F(CharacterGroupOrderTest, TheRuleIsAntisymmetricAndTransitiveOverEveryPairOfTwoHundredGroups)
{
    const std::vector<Order::SortFacts> facts = TwoHundredFacts();
    auto sign = [](int32_t v) { return (v > 0) - (v < 0); };
    for (const auto& a : facts)
        for (const auto& b : facts)
            ASSERT_EQ(sign(Order::CompareFacts(a, b)), -sign(Order::CompareFacts(b, a)))
                << a.state << "/" << a.id << " against " << b.state << "/" << b.id;
    // Sorted with the rule, every later group compares not below every earlier one.
    std::vector<Order::SortFacts> sorted = facts;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return Order::CompareFacts(a, b) < 0; });
    for (size_t i = 0; i < sorted.size(); ++i)
        for (size_t j = i + 1; j < sorted.size(); ++j)
            ASSERT_LE(Order::CompareFacts(sorted[i], sorted[j]), 0) << i << " " << j;
    // Ids far apart order by comparison, not by a difference that wraps.
    Order::SortFacts low, high;
    low.id = INT32_MIN, high.id = INT32_MAX;
    EXPECT_LT(Order::CompareFacts(low, high), 0);
    EXPECT_GT(Order::CompareFacts(high, low), 0);
    // A collection group counts as a share of 0 (whatever its facts hold): between two member
    // groups of different shares it cannot close a cycle.
    Order::SortFacts high3, low9, collection5;
    high3.memberKind = true, high3.share = 0.25f, high3.id = 3;
    low9.memberKind = true, low9.share = 0.75f, low9.id = 9;
    collection5.memberKind = false, collection5.share = 1.0f, collection5.id = 5;
    EXPECT_LT(Order::CompareFacts(low9, high3), 0);
    EXPECT_LT(Order::CompareFacts(high3, collection5), 0);
    EXPECT_LT(Order::CompareFacts(low9, collection5), 0);
}

TEST_F(CharacterGroupOrderTest, GroupsOfExtremeIdsAndStatesSortAsTheRuleOrdersThem)
{
    // Groups made here (both kinds), with ids at the ends of the 32-bit range and states the
    // server should not send.
    auto* groupsMade = cv::New<cv::List<CharacterGroupRecord*>>();
    const uint32_t madeHandle = cv::NewStrongHandle(groupsMade);
    const int32_t ids[] = {INT32_MAX, INT32_MIN, -1, 0, 1, 690001, INT32_MIN + 1, INT32_MAX - 1, 42, -42};
    const int32_t states[] = {0, 1, 2, 3, -4, INT32_MIN, INT32_MAX, 0, 1, 0};
    for (int32_t i = 0; i < 10; ++i)
    {
        auto* group = cv::New<CharacterGroupRecord>();
        group->id = ids[i];
        group->level = 1;
        group->categoryKey = i % 3 == 0 ? cv::Str(CV_LIT(CharacterGroupManager::TypeB))
                                        : cv::Str(CV_LIT(CharacterGroupManager::TypeA));
        group->member1 = 100003;
        group->member2 = i % 2 == 0 ? 100004 : 0;
        groupsMade->Add(group);
        State(ids[i], states[i]);
    }
    PartyUnit(1, 100003, 1);
    cv::List<CharacterGroupRecord*>* sorted = Order::Filter(groupsMade, -1);
    const uint32_t sortedHandle = cv::NewStrongHandle(sorted);
    ASSERT_EQ(sorted->get_Count(), 10);
    for (int32_t i = 1; i < sorted->get_Count(); ++i)
        EXPECT_LT(Order::Compare((*sorted)[i - 1], (*sorted)[i]), 0) << (*sorted)[i - 1]->id << " " << (*sorted)[i]->id;
    EXPECT_EQ((*sorted)[0]->id, INT32_MIN + 1) << "its state INT32_MAX ranks first";
    EXPECT_EQ((*sorted)[9]->id, 690001) << "its state INT32_MIN ranks last, below claimed";
    cv::FreeHandle(sortedHandle);
    cv::FreeHandle(madeHandle);
}

TEST_F(CharacterGroupOrderTest, EveryGroupOfTheTableWithMixedProgressSortsConsistently)
{
    // Both kinds in one list, states from the progress and units for some members.
    cv::List<CharacterGroupRecord*>* all = cv::New<cv::List<CharacterGroupRecord*>>();
    const uint32_t allHandle = cv::NewStrongHandle(all);
    for (CharacterGroupRecord* group : *CharacterGroupManager::GetGroupsOfTypeA())
        all->Add(group);
    for (CharacterGroupRecord* group : *CharacterGroupManager::GetGroupsOfTypeB())
        all->Add(group);
    ASSERT_EQ(all->get_Count(), 110);
    for (int32_t i = 1; i < all->get_Count(); i += 3)
        State((*all)[i]->id, i % 9 == 1 ? 2 : (i % 2));
    PartyUnit(1, 100003, 1), PartyUnit(2, 100004, 1), PartyUnit(3, 100011, 1), PartyUnit(4, 100012, 2);
    PartyUnit(5, 100015, 2), PartyUnit(6, 100016, 3);
    // Every pair over the groups' facts as the manager gives them; the sort's own reading of the
    // party (once for all groups) gives the same facts.
    std::vector<Order::SortFacts> facts;
    for (CharacterGroupRecord* group : *all)
        facts.push_back(Order::FactsOf(group));
    const std::vector<Order::SortFacts> sortFacts = Order::SortFactsOf(all);
    ASSERT_EQ(sortFacts.size(), facts.size());
    int32_t completable = 0, shared = 0;
    for (size_t i = 0; i < facts.size(); ++i)
    {
        SCOPED_TRACE(facts[i].id);
        EXPECT_EQ(sortFacts[i].state, facts[i].state);
        EXPECT_EQ(sortFacts[i].completable, facts[i].completable);
        EXPECT_EQ(sortFacts[i].share, facts[i].share);
        completable += facts[i].completable ? 1 : 0;
        shared += facts[i].share > 0.0f ? 1 : 0;
    }
    EXPECT_GT(completable, 0);
    EXPECT_GT(shared, 0);
    for (const auto& a : facts)
        for (const auto& b : facts)
            ASSERT_EQ(Order::CompareFacts(a, b) < 0, Order::CompareFacts(b, a) > 0) << a.id << " " << b.id;
    cv::List<CharacterGroupRecord*>* sorted = Order::Filter(all, -1);
    const uint32_t sortedHandle = cv::NewStrongHandle(sorted);
    ASSERT_EQ(sorted->get_Count(), 110);
    for (int32_t i = 1; i < sorted->get_Count(); ++i)
        ASSERT_LE(Order::Compare((*sorted)[i - 1], (*sorted)[i]), 0) << i;
    EXPECT_EQ(Ids(all).size(), 110u) << "the list filtered is left as it was";
    EXPECT_EQ((*all)[0]->id, 690001);
    cv::FreeHandle(sortedHandle);
    cv::FreeHandle(allHandle);
}

TEST_F(CharacterGroupOrderTest, SubGroupCyclesAreFoundOnceEachAndLoggedWithoutRecursing)
{
    cv::List<CharacterGroupRecord*>* collection = CharacterGroupManager::GetGroupsOfTypeB();
    EXPECT_EQ(Order::CheckSubGroupLinks(collection), 0) << "the shipped table links to member groups only";
    EXPECT_TRUE(Errors().empty());
    auto* table = data->get_CharacterGroupTable();
    // 690091 -> 690092 -> 690091, and 690093 -> itself.
    Patch(table, 690091, "\"member1\":690001", "\"member1\":690092");
    Patch(table, 690092, "\"member1\":690002", "\"member1\":690091");
    Patch(table, 690093, "\"member1\":690003", "\"member1\":690093");
    EXPECT_EQ(Order::CheckSubGroupLinks(CharacterGroupManager::GetGroupsOfTypeB()), 2);
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_NE(Errors()[0].find("leads back to it"), std::string::npos) << Errors()[0];
    // No list: nothing to walk.
    EXPECT_EQ(Order::CheckSubGroupLinks(nullptr), 0);
}
}  // namespace
