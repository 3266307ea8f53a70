// A character unit's levels, XP and growth points: the XP curve, the level-up loop, the progress
// fraction, the server's progress values, the band and cap, and the growth point allocation with
// its request.
#include "Game/Player/Units/CharacterUnitModel.h"

#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Player/Links/GameUi.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
namespace
{
LevelExpTable* ExpTable() { return MasterDataRegistry::get_Instance()->get_LevelExpTable(); }

// The highest level the XP table holds a row for (0 for an empty table): no level above it is
// entered, so that a level cap far above the table cannot make the loop climb through missing
// rows one by one.
int32_t HighestTableLevel()
{
    int32_t highest = 0;
    for (LevelExpRecord* row : *ExpTable()->GetAll())
        if (row != nullptr && row->level > highest)
            highest = row->level;
    return highest;
}

// Adds in 64 bits so that the sum cannot overflow before SaturateToInt32 narrows it; amount may be
// negative.
void AddSaturating(int32_t& value, int64_t amount) { value = SaturateToInt32(int64_t(value) + amount); }
}  // namespace

// A missing row reads as a need of 0 XP, which would let a unit pass it freely, so the climbing
// code also stops at HighestTableLevel. The column follows the unit's state: expA up to 0, expB
// above.
int32_t CharacterUnitModel::GetExpForLevel(int32_t level) const
{
    LevelExpRecord* row = ExpTable()->GetByNumber(level);
    if (row == nullptr)
        return 0;
    return GetState() <= 0 ? row->expA : row->expB;
}

// The share of the way from this level's need to the next one's: with needs of 100 and 300, 150 XP
// gives 50 / 200 = 0.25. At the table's last level the next need reads as 0, so a need of 300
// makes the span -300 and the result 1.
float CharacterUnitModel::GetLevelProgress() const
{
    if (data == nullptr)
        return 0;
    const int32_t low = GetExpForLevel(data->level);
    // INT32_MAX has no next level, and adding 1 to it would overflow.
    const int32_t high = data->level == INT32_MAX ? 0 : GetExpForLevel(data->level + 1);
    const int64_t span = int64_t(high) - low;
    if (span <= 0)
        return 1.0f;
    return static_cast<float>(int64_t(data->xp) - low) / static_cast<float>(span);
}

// The cap test comes first: where level < cap holds, level + 1 cannot overflow.
bool CharacterUnitModel::CanReachNextLevel(int32_t level, int32_t cap, int32_t xp) const
{
    return level < cap && GetExpForLevel(level + 1) <= xp;
}

// Returns the number of levels gained. From level 1 with 350 XP and needs of 100, 200, 300 and 400
// for levels 2 to 5, the unit reaches level 4 and 3 is returned, given a cap of at least 4.
int32_t CharacterUnitModel::TryLevelUp()
{
    if (data == nullptr || data->state == 1)
        return 0;
    const int32_t old = data->level;
    if (old >= data->levelCap || old >= HighestTableLevel() || data->xp < GetExpForLevel(old + 1))
        return 0;
    ApplyLevelsFrom(old + 1);
    return data->level - old;
}

// Enters the given level without testing it, so TryLevelUp checks cap, table end and XP
// beforehand. Then it climbs on while those three allow, paying the rewards once per level
// entered.
void CharacterUnitModel::ApplyLevelsFrom(int32_t level)
{
    if (data == nullptr)
        return;
    const int32_t highest = HighestTableLevel();
    for (;;)
    {
        data->level = level;
        const int32_t need = GetExpForLevel(level);
        // Entering a level with too little XP lifts the XP to that level's need, so the progress
        // does not start below zero.
        if (data->xp < need)
            data->xp = need;
        GrantLevelRewards();
        if (level >= data->levelCap || level >= highest || data->xp < GetExpForLevel(level + 1))
            return;
        ++level;
    }
}

// Without a growth row the growth points are skipped, but the one skill point is still given.
void CharacterUnitModel::GrantLevelRewards()
{
    if (data == nullptr)
        return;
    if (growth != nullptr)
        AddSaturating(data->growthPoints, growth->bonusStep);
    AddSaturating(data->skillPoints, 1);
}

void CharacterUnitModel::SetProgress(int32_t level, int32_t xp, int32_t skillPoints, int32_t growthPoints)
{
    if (data == nullptr)
        return;
    // Progress is computed from level and XP, so the old share has to be read before they are
    // overwritten.
    const float before = GetLevelProgress();
    const int32_t oldLevel = data->level, oldXp = data->xp;
    data->level = level;
    data->xp = xp;
    data->skillPoints = skillPoints;
    data->growthPoints = growthPoints;
    const float after = GetLevelProgress();
    // Equal or lower XP is stored without a display. The differences are taken in 64 bits, since
    // two int32 values can lie further apart than an int32 holds.
    if (int64_t(xp) - oldXp >= 1)
        GameUi::ShowXpGain(GetUnitKey(), SaturateToInt32(int64_t(level) - oldLevel), 0, before, after);
}

// The allocated values are not taken over from the update. RefillStats comes last, after the new
// level and points are in place.
void CharacterUnitModel::ApplyServerUpdate(UserUnitData* update)
{
    if (data == nullptr || update == nullptr)
        return;
    data->state = update->state;
    data->xp = update->xp;
    data->level = update->level;
    data->skillPoints = update->skillPoints;
    data->growthPoints = update->growthPoints;
    RefillStats();
}

// A level already above the new cap is not lowered; TryLevelUp then gains nothing.
bool CharacterUnitModel::SetLevelCap(int32_t cap, bool save)
{
    if (data != nullptr)
        data->levelCap = cap;
    if (save)
        UnitRosterManager::get_Instance()->SaveUnits();
    return true;
}

// The band number in data and the band row are set together so that they stay matched. The row
// lookup and the save run even without data.
bool CharacterUnitModel::SetBandAndCap(int32_t bandNumber, int32_t cap, bool save)
{
    if (data != nullptr)
    {
        data->band = bandNumber;
        data->levelCap = cap;
    }
    band = MasterDataRegistry::get_Instance()->get_LevelBandTable()->GetByNumber(bandNumber);
    if (save)
        UnitRosterManager::get_Instance()->SaveUnits();
    return true;
}

namespace
{
// Moves one growth point into the value the member pointer names, so that three methods share one
// body. IsComplete also covers the null test on data.
bool Allocate(CharacterUnitModel* unit, int32_t UserUnitData::* allocated)
{
    if (!unit->IsComplete() || unit->data->growthPoints < 1)
        return false;
    AddSaturating(unit->data->*allocated, 1);
    --unit->data->growthPoints;
    return true;
}
}  // namespace

bool CharacterUnitModel::AllocateToParam1() { return Allocate(this, &UserUnitData::allocated1); }
bool CharacterUnitModel::AllocateToParam2() { return Allocate(this, &UserUnitData::allocated2); }
bool CharacterUnitModel::AllocateToParam3() { return Allocate(this, &UserUnitData::allocated3); }

// Gives an allocation back: {2, 0, 1} takes 2 from the first value and 1 from the third and
// returns 3 growth points. The count is tested before the first write, so a short list changes
// nothing.
void CharacterUnitModel::RevertAllocation(cv::List<int32_t>* amounts)
{
    if (data == nullptr || amounts == nullptr)
        return;
    if (amounts->get_Count() < 3)
        cv::Throw(cv::NewException(System::IndexOutOfRangeException::StaticClass(),
                                   "an allocation holds three amounts"));
    AddSaturating(data->allocated1, -int64_t((*amounts)[0]));
    AddSaturating(data->allocated2, -int64_t((*amounts)[1]));
    AddSaturating(data->allocated3, -int64_t((*amounts)[2]));
    for (int32_t amount : *amounts)
        AddSaturating(data->growthPoints, amount);
}

// The allocation's answer is the unit action's echo: the kind, the unit key, the three allocated
// values as a JSON list and the unspent growth points as decimal text.
cv::Str CharacterUnitModel::AllocationListKey() { return CV_LIT(ResultKeys::argB); }
cv::Str CharacterUnitModel::AllocationPointsKey() { return CV_LIT(ResultKeys::argC); }

// Reads and checks the whole answer before writing, so a false leaves the unit as it was. The
// answer's values replace the unit's own; they are not added to them.
bool CharacterUnitModel::ApplyAllocationAnswer(ParamBag* answer)
{
    if (data == nullptr || answer == nullptr || !answer->Contains(AllocationListKey()) ||
        !answer->Contains(AllocationPointsKey()))
    {
        GameLog::Error(CV_LIT(u"The allocation answer lacks its values; the unit keeps its points."));
        return false;
    }
    cv::List<int32_t>* values = nullptr;
    int32_t points = 0;
    bool pointsRead = false;
    try
    {
        values = JsonUtil::Deserialize<cv::List<int32_t>>(answer->GetText(AllocationListKey()));
        pointsRead = UserValueRecord::TryParseInt(answer->GetText(AllocationPointsKey()), points);
    }
    catch (System::Exception*)
    {
        // Dropping the list sends unreadable text down the same path as a list that is too short.
        values = nullptr;
    }
    if (values == nullptr || values->get_Count() < 3)
    {
        GameLog::Error(CV_LIT(u"The allocation answer's list does not hold three values; the unit keeps its points."));
        return false;
    }
    if (!pointsRead || points < 0)
    {
        GameLog::Error(CV_LIT(u"The allocation answer's growth points are not a count; the unit keeps its points."));
        return false;
    }
    data->allocated1 = (*values)[0];
    data->allocated2 = (*values)[1];
    data->allocated3 = (*values)[2];
    data->growthPoints = points;
    return true;
}

namespace
{
// The success handler of one allocation request: the answer's values, then the caller's handler.
class AllocationAnswer final : public System::Object
{
public:
    CharacterUnitModel* unit = nullptr;
    cv::Delegate<void()>* onDone = nullptr;
    cv::Delegate<void()>* onFail = nullptr;
    // An answer without its values is a failure: the caller hears of it instead of a success.
    void OnAnswer(ParamBag* answer)
    {
        cv::Delegate<void()>* next = unit->ApplyAllocationAnswer(answer) ? onDone : onFail;
        if (next != nullptr)
            next->Invoke();
    }
    CV_CLASS(AllocationAnswer, System::Object, CV_NONSERIALIZED(unit, onDone, onFail));
};
}  // namespace

// Moves no points on the unit itself; ApplyAllocationAnswer writes the values the answer brings.
// An incomplete unit returns false at once, with neither delegate called.
bool CharacterUnitModel::SendAllocation(cv::List<int32_t>* amounts, cv::Delegate<void()>* onDone,
                                        cv::Delegate<void()>* onFail)
{
    if (!IsComplete())
        return false;
    auto* handler = cv::New<AllocationAnswer>();
    handler->unit = this;
    handler->onDone = onDone;
    handler->onFail = onFail;
    // A send the session refuses reaches no server and runs neither callback: the caller hears it.
    return UnitRosterManager::SendUnitAction(kAllocationAction, cv::DecimalText(GetUnitKey()),
                                             JsonUtil::Serialize(amounts), cv::EmptyString(), 1,
                                             cv::Bind<&AllocationAnswer::OnAnswer>(handler), onFail);
}
}  // namespace Game
