// Other players' teams: the made-up team's id, name and icon under pinned draws, the unit entries
// and their values, worn pieces, and the bonus sets a unit of a slot sums.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Links/FlowLink.h"
#include "Game/Player/Results/TeamSnapshot.h"
#include "Game/Server/Records/SmallRecords.h"

namespace
{
using namespace Game;

// Filled by LetterName, a plain function with no fixture to record into, and cleared before each
// made-up team.
std::vector<int32_t> Names;

// Stands in for the flow's name maker: one letter per piece, the counts asked recorded.
cv::Str LetterName(int32_t count)
{
    Names.push_back(count);
    return cv::Str(std::string(static_cast<size_t>(count), 'n').c_str());
}

cv::List<int32_t>* IntList(std::initializer_list<int32_t> values)
{
    auto* list = cv::New<cv::List<int32_t>>();
    for (int32_t v : values)
        list->Add(v);
    return list;
}

std::vector<int32_t> Values(cv::List<int32_t>* list) { return {list->begin(), list->end()}; }

UserUnitData* Unit(int64_t key, int32_t characterId)
{
    auto* unit = cv::New<UserUnitData>();
    unit->unitKey = key;
    unit->characterId = characterId;
    return unit;
}

class TeamSnapshotTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        RandomUtil::SetSource(&source);
        Names.clear();
        FlowLink link;
        link.makeRandomName = &LetterName;
        FlowLink::Set(link);
    }
    // RandomUtil was given a pointer to a member of this fixture, and LetterName sits in a shared
    // link. Both are reset here, or later code could draw from a destroyed source.
    void TearDown() override
    {
        FlowLink::Set(FlowLink{});
        RandomUtil::SetSource(nullptr);
    }
    // Gives the lowest value of a range or, with high set, the highest, and records each range
    // asked. The upper bound is exclusive: {3, 8} gives 3 or 7.
    GameTests::EdgeSource source;
};

TEST_F(TeamSnapshotTest, MadeUpTeamsDrawTheirNameLengthThenTheirIcon)
{
    struct Case
    {
        bool high;
        int32_t pieces, icon;
    };
    for (const Case& c : {Case{false, 3, 1}, Case{true, 7, 5}})
    {
        source.high = c.high;
        source.bounds.clear();
        Names.clear();
        TeamSnapshot* team = TeamSnapshot::CreateRandom(0);
        // An id of 0 asks for a new one, whose kind is 0; an id such as 42 is kept.
        EXPECT_EQ(UniqueIdGenerator::KindOf(team->Id), 0);
        EXPECT_NE(team->Id, 0);
        EXPECT_LT(team->Id, 10000000000000000LL);
        ASSERT_EQ(Names, std::vector<int32_t>{c.pieces});
        EXPECT_EQ(team->Name.Length(), c.pieces);
        EXPECT_EQ(team->get_IconIndex(), c.icon);
        EXPECT_EQ(GameTests::Utf8(team->get_IconName()), "icon_team_" + std::to_string(c.icon));
        EXPECT_EQ(GameTests::Utf8(team->Comment), "");
        const std::vector<std::pair<int32_t, int32_t>> draws{{3, 8}, {1, 6}};
        EXPECT_EQ(source.bounds, draws) << "the name's length first, then the icon";
    }
    EXPECT_EQ(TeamSnapshot::CreateRandom(42)->Id, 42);

    // A team created by name draws no icon: the index is 0 and the icon name is empty.
    TeamSnapshot* named = TeamSnapshot::Create(9, CV_LIT(u"Kor"));
    EXPECT_EQ(named->Id, 9);
    EXPECT_EQ(GameTests::Utf8(named->Name), "Kor");
    EXPECT_EQ(named->get_IconIndex(), 0);
    EXPECT_EQ(GameTests::Utf8(named->get_IconName()), "");

    named->Units->Add(Unit(1, 1));
    // The entry has one value on purpose: the four values found after Clear must then be the zeros
    // given for an unknown unit, not this entry.
    named->AddUnitEntry(1, IntList({1}));
    named->Clear();
    EXPECT_EQ(named->Id, 0);
    EXPECT_EQ(named->Units->get_Count(), 0);
    EXPECT_EQ(named->GetUnitValues(1)->get_Count(), 4) << "entries emptied";
}

TEST_F(TeamSnapshotTest, UnitEntriesKeepTheirFirstValuesAsCopies)
{
    auto* team = cv::New<TeamSnapshot>();
    cv::List<int32_t>* first = IntList({5, 6, 7, 8});
    EXPECT_TRUE(team->AddUnitEntry(11, first));
    EXPECT_FALSE(team->AddUnitEntry(11, IntList({1, 2, 3, 4})));
    first->set_Item(0, 99);
    EXPECT_EQ(Values(team->GetUnitValues(11)), (std::vector<int32_t>{5, 6, 7, 8})) << "a copy, kept first";
    team->GetUnitValues(11)->set_Item(1, 0);
    EXPECT_EQ(Values(team->GetUnitValues(11)), (std::vector<int32_t>{5, 6, 7, 8})) << "handed out as copies";
    EXPECT_EQ(Values(team->GetUnitValues(12)), (std::vector<int32_t>{0, 0, 0, 0}));

    auto* worn = cv::New<UserEquipmentData>();
    // SlotCode 1 is there to be replaced: the piece handed back is a copy that carries kWornSlot,
    // with the other values kept.
    worn->UniqueId = 400, worn->EquipmentId = 7, worn->Count = 1, worn->OwnerUnitId = 11, worn->SlotCode = 1;
    worn->Stat1 = 3, worn->Option3 = 9;
    team->AddEquipment(worn);
    auto* other = cv::New<UserEquipmentData>();
    other->UniqueId = 401, other->OwnerUnitId = 12;
    team->AddEquipment(other);
    cv::List<UserEquipmentData*>* of11 = team->GetEquipmentOf(11);
    ASSERT_EQ(of11->get_Count(), 1);
    UserEquipmentData* piece = (*of11)[0];
    EXPECT_NE(piece, worn);
    EXPECT_EQ(piece->SlotCode, UserEquipmentData::kWornSlot);
    EXPECT_EQ(piece->UniqueId, 400);
    EXPECT_EQ(piece->EquipmentId, 7);
    EXPECT_EQ(piece->Stat1, 3);
    EXPECT_EQ(piece->Option3, 9);
    EXPECT_EQ(team->GetEquipmentOf(13)->get_Count(), 0);
}

TEST_F(TeamSnapshotTest, AUnitsBonusSumsTotalSlotElementAndClass)
{
    // A character whose class has an element, and one of another class.
    CharacterRecord* elemental = nullptr;
    // Stops at the first character whose element code is not 0, as the key bonus below needs one.
    for (CharacterRecord* row : *data->get_CharacterTable()->GetAll())
        if (CharacterUnitModel::GetElementCodeOfCharacter(row) != 0)
        {
            elemental = row;
            break;
        }
    ASSERT_NE(elemental, nullptr);
    // Key bonuses are filed under the element code plus 1, so code 1 uses key 2.
    const int32_t elementKey = CharacterUnitModel::GetElementCodeOfCharacter(elemental) + 1;
    // The position of bonus kind 12 within a StatBlock. It must not be negative, as GetAt reads by
    // it below.
    const int32_t element = StatBlock::ElementOfKind(12);
    ASSERT_GE(element, 0);

    auto* team = cv::New<TeamSnapshot>();
    team->Units->Add(Unit(501, elemental->id));
    team->Units->Add(Unit(502, elemental->id));
    // Each source adds its own power of ten, so the digits of a sum show which sources went in.
    team->AddTotalBonus(12, 1.0f);
    team->AddSlotBonusByUnit(502, 12, 10.0f);
    team->AddSlotBonusByCharacter(-5, 12, 100.0f);  // no such character: slot 0
    team->AddKeyBonus(elementKey, 12, 1000.0f);
    team->AddKeyBonusB(elemental->classId, 12, 10000.0f);
    // Takes key 3 if the unit's own key is 2, and 2 otherwise, so the two always differ; a wrong
    // match would show as an extra 100000.
    team->AddKeyBonus(elementKey == 2 ? 3 : 2, 12, 100000.0f);  // another element: never added
    team->AddTotalBonus(0, 5.0f);                              // selects no element

    struct Case
    {
        int32_t slot;
        float expected;
    };
    // Slot 0 sums 1 + 100 + 1000 + 10000 = 11101. Slot 1 has 10 as its slot bonus in place of the
    // 100, which makes 11011. Slots 2 and -1 hold no unit and give 0, without even the total
    // bonus.
    for (const Case& c : {Case{0, 11101.0f}, Case{1, 11011.0f}, Case{2, 0.0f}, Case{-1, 0.0f}})
        EXPECT_FLOAT_EQ(team->GetUnitBonus(c.slot)->GetAt(element), c.expected) << c.slot;
    // Had GetUnitBonus summed into TotalBonus itself, the calls above would have raised this
    // value.
    EXPECT_FLOAT_EQ(team->TotalBonus->GetAt(element), 1.0f) << "the sum is a new set";
    EXPECT_EQ((*team->SlotBonuses)[2], nullptr) << "slots made on demand";
}
}  // namespace
