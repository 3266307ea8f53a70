/*
 * Keeps the unit list's state and rules: which units a mode shows, their order, the party under
 * edit, the picks, and the timer and boost figures. LoadSortSettings creates the settings, SetMode
 * chooses the mode, and BuildList then fills the list for that mode and applies its sorter. Party
 * edits work on partySerials, where serial 0 is an empty place, while level-up and release read
 * pickedUnits. The countdown and boost methods keep nothing in the model: they work from their
 * arguments.
 */
#include "Game/UI/Units/UnitListModel.h"

#include <cmath>

#include "Game/Battle/BattleRegistry.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Common/MasterTable.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
using UnitList = cv::List<CharacterUnitModel*>;

// A null unit reads as state 0, serial 0 and character 0, so it passes as idle in the state tests
// and lands in a serial list as an empty place.
int32_t ModelStateOf(CharacterUnitModel* unit) { return unit == nullptr ? 0 : unit->GetState(); }
int64_t ModelSerialOf(CharacterUnitModel* unit) { return unit == nullptr ? 0 : unit->GetUnitKey(); }
int32_t ModelCharacterOf(CharacterUnitModel* unit) { return unit == nullptr ? 0 : UnitSortKeys::CharacterId(unit); }

// Compares pointers, not serials, so both lists must hold the same unit objects. A null list
// contains nothing.
bool ModelContainsUnit(UnitList* list, CharacterUnitModel* unit)
{
    if (list == nullptr)
        return false;
    for (CharacterUnitModel* other : *list)
        if (other == unit)
            return true;
    return false;
}

// The state values in which the engagement keeps a unit out of a party.
bool ModelEngagementMatters(int32_t stateValue) { return stateValue == 1 || stateValue == 6; }
}  // namespace

// The lists are created once and afterwards cleared and refilled in place. sortSettings stays
// empty until LoadSortSettings, so SettingOf returns null before that.
UnitListModel::UnitListModel()
    : shownUnits(cv::New<UnitList>()),
      pickedUnits(cv::New<UnitList>()),
      partySerials(cv::New<cv::List<int64_t>>()),
      sortSettings(cv::New<cv::List<UnitSortSetting*>>())
{
}

// Rank 3 gives the key "leader_feed_level_rank3".
cv::Str UnitListModel::RankRequirementParameter(int32_t rank)
{
    return cv::Concat({CV_LIT(u"leader_feed_level_rank"), cv::DecimalText(rank)});
}

// The leader level a pick of this rank asks for when the parameter table has no value: rank 3
// reads kDefaults[2], which is 11. A rank outside 1 to 5 gives 0.
int32_t UnitListModel::RankRequirementDefault(int32_t rank)
{
    static constexpr int32_t kDefaults[] = {1, 1, 11, 16, 21};
    return rank >= 1 && rank <= 5 ? kDefaults[rank - 1] : 0;
}

// The sorter is dropped when the mode differs from previousMode; otherwise ChangeSort could take a
// first press in the new mode for a repeated one and reverse the order. previousMode itself is not
// updated here.
void UnitListModel::SetMode(int32_t value)
{
    mode = value;
    if (mode != previousMode)
        currentSorter = nullptr;
}

// State 1 is hidden in modes 1 and 2 but shown in mode 3, and state 2 is hidden in all three. The
// remaining modes show every state.
bool UnitListModel::ShownInMode(int32_t listMode, CharacterUnitModel* unit)
{
    const int32_t state = ModelStateOf(unit);
    switch (listMode)
    {
    case 1:
        return state < 0;
    case 2:
        return state < 1 && state != kTimerState;
    case 3:
        return state <= 1;
    default:
        return true;
    }
}

// --- sort settings ---------------------------------------------------------------------------------

void UnitListModel::LoadSortSettings(cv::Str text)
{
    // The result holds kModeCount settings whatever the text contains; an empty text leaves them
    // all without a sorter.
    sortSettings->Clear();
    cv::List<SavedSortSetting*>* saved = nullptr;
    if (!cv::Str::IsNullOrEmpty(text))
    {
        // Text that does not parse must not stop the list from opening: the error is logged and
        // loading goes on as if nothing had been saved.
        try
        {
            saved = JsonUtil::Deserialize<cv::List<SavedSortSetting*>>(text);
        }
        catch (System::Exception* error)
        {
            GameLog::Error(cv::Concat({CV_LIT(u"Unit list: the saved sort settings do not read, none kept: "),
                                       error->get_Message()}));
            saved = nullptr;
        }
    }
    // The position gives the mode: a stored mode number is not trusted as an index.
    for (int32_t j = 0; j < kModeCount; ++j)
    {
        auto* setting = cv::New<UnitSortSetting>();
        setting->mode = j;
        // A short saved list or a null entry leaves the mode's sorter null, and entries past
        // kModeCount are ignored.
        if (saved != nullptr && j < saved->get_Count() && (*saved)[j] != nullptr)
            setting->sorter = UnitSorters::FromName((*saved)[j]->sorter, this);
        sortSettings->Add(setting);
    }
}

// A mode without a sorter is still written, with an empty name, because loading goes by position:
// leaving it out would shift the later modes' sorters.
cv::Str UnitListModel::SaveSortSettings() const
{
    auto* saved = cv::New<cv::List<SavedSortSetting*>>();
    for (UnitSortSetting* setting : *sortSettings)
    {
        auto* record = cv::New<SavedSortSetting>();
        record->mode = setting->mode;
        record->sorter = setting->sorter != nullptr ? setting->sorter->Name() : cv::Str(cv::EmptyString());
        saved->Add(record);
    }
    return JsonUtil::Serialize(saved);
}

// Null for a mode that has no setting, which the callers test for.
UnitSortSetting* UnitListModel::SettingOf(int32_t value) const
{
    for (UnitSortSetting* setting : *sortSettings)
        if (setting->mode == value)
            return setting;
    return nullptr;
}

// Choosing the key already in use reverses the order. A new sorter is made each time, so the
// direction has to be taken from the old one: true becomes false, and the next press makes it true
// again. An empty list gives null.
UnitSorter* UnitListModel::ChangeSort(int32_t key)
{
    UnitSorter* sorter = nullptr;
    if (shownUnits->get_Count() > 0)
    {
        sorter = UnitSorters::Create(key, this);
        if (sorter != nullptr && currentSorter != nullptr && currentSorter->Key() == sorter->Key())
            sorter->defaultOrder = !currentSorter->defaultOrder;
        UnitSorters::Apply(shownUnits, sorter);
    }
    // The setting carries the choice onward: BuildList applies it again on the next fill and
    // SaveSortSettings writes its name.
    if (UnitSortSetting* setting = SettingOf(mode))
    {
        setting->sorter = sorter;
        currentSorter = sorter;
    }
    return sorter;
}

// --- the list ------------------------------------------------------------------------------------------

void UnitListModel::BuildList(UnitList* partyFirst, UnitList* partyUnits, UnitList* groupCandidates,
                              UnitList* groupSelected)
{
    // Picks belong to the list they were made in, so they are emptied together with it.
    shownUnits->Clear();
    pickedUnits->Clear();
    // Mode 4 keeps the order of groupCandidates and shows only those also found in partyFirst. The
    // chosen members pass the same test, so no serial comes from a unit outside partyFirst.
    if (mode == 4)
    {
        for (int32_t i = 0; groupCandidates != nullptr && i < groupCandidates->get_Count(); ++i)
            if (ModelContainsUnit(partyFirst, (*groupCandidates)[i]))
                shownUnits->Add((*groupCandidates)[i]);
        partySerials->Clear();
        for (int32_t i = 0; groupSelected != nullptr && i < groupSelected->get_Count(); ++i)
            if (ModelContainsUnit(partyFirst, (*groupSelected)[i]))
                partySerials->Add(ModelSerialOf((*groupSelected)[i]));
    }
    else
    {
        for (int32_t i = 0; partyFirst != nullptr && i < partyFirst->get_Count(); ++i)
            if ((*partyFirst)[i] != nullptr && ShownInMode(mode, (*partyFirst)[i]))
                shownUnits->Add((*partyFirst)[i]);
        // Only mode 0 loads the party from partyUnits, up to kAutoFillLimit entries; modes 1 to 3
        // leave partySerials as it was. A null entry becomes serial 0, which keeps the later
        // members in their places.
        if (mode == 0)
        {
            partySerials->Clear();
            for (int32_t i = 0; partyUnits != nullptr && i < partyUnits->get_Count() && i < kAutoFillLimit; ++i)
                partySerials->Add(ModelSerialOf((*partyUnits)[i]));
        }
    }
    // The bonuses are rebuilt from partySerials, so this must follow the filling above.
    if (mode == 0 || mode == 4)
        ApplyPartyEffects();
    // Without a stored sorter the units stay in the order they were added.
    if (UnitSortSetting* setting = SettingOf(mode))
        if (setting->sorter != nullptr)
        {
            UnitSorters::Apply(shownUnits, setting->sorter);
            currentSorter = setting->sorter;
        }
}

// A row outside the list gives null instead of an index error.
CharacterUnitModel* UnitListModel::UnitAtRow(int32_t dataIndex) const
{
    if (dataIndex < 0 || dataIndex >= shownUnits->get_Count())
        return nullptr;
    return (*shownUnits)[dataIndex];
}

// --- the party -------------------------------------------------------------------------------------------

bool UnitListModel::IsInParty(int64_t serial)
{
    // Only mode 0 looks at the party under edit; the other modes, mode 4 included, ask the
    // roster's current party.
    if (mode == 0)
        return partySerials->Contains(serial);
    UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty();
    return party != nullptr && party->Contains(serial);
}

// Appends to the given list without clearing it. The edited party is copied with its empty places,
// while the stored party's zeros are left out.
void UnitListModel::CopyPartySerials(cv::List<int64_t>* into)
{
    if (mode == 0)
    {
        for (int64_t serial : *partySerials)
            into->Add(serial);
        return;
    }
    if (UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty())
        for (int64_t serial : *party->get_Data()->members)
            if (serial != 0)
                into->Add(serial);
}

// State 2 has 8 slots, state 6 as many as the group has members, and the others 4.
int32_t UnitListModel::SlotCount(int32_t stateValue, int32_t groupMemberCount)
{
    if (stateValue == 2)
        return 8;
    if (stateValue == 6)
        return groupMemberCount;
    return 4;
}

int32_t UnitListModel::PartyLimit()
{
    return ModelTable::get_Instance()->GetIntValue(PartyCollection::PartySizeParameter(),
                                                    cv::BoxValue<int32_t>(kDefaultPartySize));
}

// Compares characters rather than serials, since two different units can be of the same character.
// Empty places and serials the roster does not know are skipped.
bool UnitListModel::PartyHasCharacter(int32_t characterId) const
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (int64_t serial : *partySerials)
    {
        if (serial == 0)
            continue;
        CharacterUnitModel* member = roster->TryGet(serial);
        if (member != nullptr && ModelCharacterOf(member) == characterId)
            return true;
    }
    return false;
}

// Removal is tested first, so a member whose state or engagement would now refuse it can still be
// taken out. The refusals follow in a fixed order, and the first that applies decides the message.
PartyToggle UnitListModel::TogglePartyMember(CharacterUnitModel* unit, int32_t stateValue, int32_t limit)
{
    const int64_t serial = ModelSerialOf(unit);
    if (partySerials->Contains(serial))
    {
        partySerials->Remove(serial);
        ApplyPartyEffects();
        return PartyToggle::Removed;
    }
    if (ModelStateOf(unit) < 0)
        return PartyToggle::CannotJoin;
    // The state is tested before Engagement is called, because that read can change the unit.
    if (ModelEngagementMatters(stateValue) && Engagement(unit) > 0)
        return PartyToggle::Unavailable;
    if (partySerials->get_Count() < limit)
    {
        if (PartyHasCharacter(ModelCharacterOf(unit)))
            return PartyToggle::SameCharacter;
        partySerials->Add(serial);
        ApplyPartyEffects();
        return PartyToggle::Added;
    }
    // A full list may still hold the empty entries a drag left: they give way to the unit (a unit
    // of a character already in the party stays refused).
    if (!partySerials->Contains(0))
        return PartyToggle::Full;
    if (PartyHasCharacter(ModelCharacterOf(unit)))
        return PartyToggle::SameCharacter;
    // Runs from the end so that a removal does not shift entries still to be visited. With a limit
    // of 4, the list 11, 0, 12, 0 becomes 11, 12 and then takes unit 13 as its third entry.
    for (int32_t i = partySerials->get_Count() - 1; i >= 0; --i)
        if ((*partySerials)[i] == 0)
            partySerials->RemoveAt(i);
    partySerials->Add(serial);
    return PartyToggle::FilledEmpty;
}

// Reads the current partySerials, so callers change the list first. Empty places and unknown
// serials add nothing.
void UnitListModel::ApplyPartyEffects()
{
    // The side bonuses are rebuilt from nothing, so an edit never leaves a former member's skills.
    BattleRegistry::get_Instance()->ResetSideBonuses();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (int64_t serial : *partySerials)
        if (CharacterUnitModel* unit = serial != 0 ? roster->TryGet(serial) : nullptr; unit != nullptr)
            unit->ApplyPartySkills();
}

// Results that need no message, such as Added and Removed, give an empty string.
cv::Str UnitListModel::PartyMessageKey(PartyToggle result)
{
    switch (result)
    {
    case PartyToggle::CannotJoin:
        return CannotJoinKey();
    case PartyToggle::Unavailable:
        return UnavailableKey();
    case PartyToggle::SameCharacter:
        return SameCharacterKey();
    case PartyToggle::Full:
        return PartyFullKey();
    default:
        return cv::Str();
    }
}

void UnitListModel::AutoFill(int32_t stateValue, int32_t slotCount)
{
    // Sorting a copy leaves the order on screen untouched.
    auto* work = cv::New<UnitList>();
    for (CharacterUnitModel* unit : *shownUnits)
        work->Add(unit);
    if (autoFillSorter == nullptr)
        autoFillSorter = cv::New<LevelSorter>();
    // Set on each call, so the fill does not depend on the direction the kept sorter last had.
    autoFillSorter->defaultOrder = true;
    UnitSorter* sorter = autoFillSorter;
    // If the sort throws, the fill still runs, with the copy in whatever order it has then.
    try
    {
        work->Sort([sorter](CharacterUnitModel* a, CharacterUnitModel* b) { return sorter->Compare(a, b) < 0; });
    }
    catch (System::Exception* error)
    {
        GameLog::Error(cv::Concat({CV_LIT(u"Unit list: the auto-fill order was refused: "), error->get_Message()}));
    }
    partySerials->Clear();
    auto* usedCharacters = cv::New<cv::List<int32_t>>();
    int32_t c = 0;
    // The party stops at the smaller of kAutoFillLimit and slotCount, or earlier when the units
    // run out.
    for (int32_t i = 0; partySerials->get_Count() < kAutoFillLimit && i < slotCount; ++i)
    {
        // The position c carries over from slot to slot, since a unit passed over once would be
        // refused again. With units of characters 7, 7 and 9 and two slots, the first and the
        // third are taken.
        for (; c < work->get_Count(); ++c)
        {
            CharacterUnitModel* unit = (*work)[c];
            if (usedCharacters->Contains(ModelCharacterOf(unit)) || ModelStateOf(unit) < 0)
                continue;
            if (ModelEngagementMatters(stateValue) && Engagement(unit) > 0)
                continue;
            // For state 3 only units with a state above 0 are taken.
            if (stateValue == 3 && ModelStateOf(unit) <= 0)
                continue;
            break;
        }
        if (c >= work->get_Count())
            break;
        usedCharacters->Add(ModelCharacterOf((*work)[c]));
        partySerials->Add(ModelSerialOf((*work)[c]));
        ++c;
    }
    // Raised even when the fill gives the same members as before; PartyDiffers makes the real
    // comparison.
    partyChanged = true;
}

void UnitListModel::ClearParty()
{
    partySerials->Clear();
    partyChanged = true;
}

// Zeros are copied too, so empty places keep their position, and a null list empties the party.
// The argument must not be partySerials itself, which is cleared before the copy.
void UnitListModel::SetPartyOrder(cv::List<int64_t>* serials)
{
    partySerials->Clear();
    for (int32_t i = 0; serials != nullptr && i < serials->get_Count(); ++i)
        partySerials->Add((*serials)[i]);
    partyChanged = true;
}

// Compares place by place, so the same members in another order count as a difference: 1, 2
// differs from 2, 1. A null stored list differs even from an empty party.
bool UnitListModel::PartyDiffers(cv::List<int64_t>* stored) const
{
    if (stored == nullptr || stored->get_Count() != partySerials->get_Count())
        return true;
    for (int32_t i = 0; i < stored->get_Count(); ++i)
        if ((*stored)[i] != (*partySerials)[i])
            return true;
    return false;
}

// --- picks, level-up and release ---------------------------------------------------------------------

PickToggle UnitListModel::TogglePick(CharacterUnitModel* unit, int32_t limit)
{
    // Remove reports whether the unit was picked, which makes this a toggle. As it comes before
    // the limit, a pick can be undone when the list is full.
    if (pickedUnits->Remove(unit))
        return PickToggle::Removed;
    if (pickedUnits->get_Count() >= limit)
        return PickToggle::Ignored;
    pickedUnits->Add(unit);
    return PickToggle::Added;
}

// Summed in 64 bits and capped at INT32_MAX, so that many picks cannot wrap to a negative gain.
int32_t UnitListModel::PickedGain() const
{
    int64_t gain = 0;
    for (CharacterUnitModel* unit : *pickedUnits)
        gain += UnitRosterManager::GetLevelValue(unit->GetLevel(), UnitSortKeys::Rank(unit));
    return gain > INT32_MAX ? INT32_MAX : static_cast<int32_t>(gain);
}

// Spends the gain level by level; GetExpForLevel is treated as a running total. With 50 xp at
// level 1, totals of 100 and 250 for levels 2 and 3, a higher cap and a gain of 120, 50 goes to
// reach level 2 and the other 70 lowers the next need from 150 to 80. The leader must not be null,
// but its data may be.
LevelReach UnitListModel::ComputeLevelReach(CharacterUnitModel* leader, int32_t leaderLevel, int32_t gain)
{
    LevelReach reach;
    int32_t level = leaderLevel;
    int32_t next = level + 1;
    int64_t spent = leader->data == nullptr ? 0 : leader->data->xp;
    int64_t need = leader->GetExpForLevel(next) - spent;
    int64_t left = gain;
    const int32_t cap = leader->GetLevelCap();
    while (true)
    {
        if (need < left)
        {
            left -= need;
            ++next;
            // A total below 1 means there is no further level to fill, so the walk ends as maxed
            // before level is raised.
            if (leader->GetExpForLevel(next) < 1)
            {
                reach.maxed = true;
                break;
            }
            spent += need;
            ++level;
            need = leader->GetExpForLevel(next) - spent;
        }
        else
        {
            need -= left;
            left = 0;
        }
        // Tested after both branches, so a leader already at the cap is reported as maxed even
        // with no gain.
        if (level >= cap)
        {
            reach.maxed = true;
            break;
        }
        if (left < 1)
            break;
    }
    // The xp can already exceed the next total when the cap ends the walk; the need is then shown
    // as 0, not as a negative number.
    if (need < 0)
    {
        need = 0;
        reach.maxed = true;
    }
    reach.level = level;
    reach.next = next;
    reach.need = need > INT32_MAX ? INT32_MAX : static_cast<int32_t>(need);
    return reach;
}

// Stops at the first pick that refuses the level-up and describes it through the two outputs. They
// carry a message only when the result is true.
bool UnitListModel::FindTooLowPick(int32_t leaderLevel, int32_t& shownLevel, int32_t& rank) const
{
    ModelTable* parameters = ModelTable::get_Instance();
    for (CharacterUnitModel* unit : *pickedUnits)
    {
        rank = UnitSortKeys::Rank(unit);
        // No requirement exists for such a rank, so the pick is refused with level 0 instead of
        // passing with a default of 0.
        if (rank < 1 || rank > 5)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Unit list: the level-up refuses unit {0} of rank {1}"),
                                      ModelSerialOf(unit), rank));
            shownLevel = 0;
            return true;
        }
        const int32_t requirement = parameters->GetIntValue(RankRequirementParameter(rank),
                                                            cv::BoxValue<int32_t>(RankRequirementDefault(rank)));
        if (leaderLevel < requirement)
        {
            // The highest level that is still too low: with a requirement of 11, a leader at level
            // 10 is refused and 10 is shown, while level 11 passes.
            shownLevel = requirement - 1;
            return true;
        }
    }
    return false;
}

bool UnitListModel::HasHighRankPick() const
{
    for (CharacterUnitModel* unit : *pickedUnits)
        if (UnitSortKeys::Rank(unit) > 4)
            return true;
    return false;
}

// Returns a new list in pick order, so later changes to the picks do not reach it.
cv::List<int64_t>* UnitListModel::PickedSerials() const
{
    auto* serials = cv::New<cv::List<int64_t>>();
    for (CharacterUnitModel* unit : *pickedUnits)
        serials->Add(ModelSerialOf(unit));
    return serials;
}

namespace
{
CharacterSettingRecord* ModelSettingOfRank(int32_t rank)
{
    return MasterDataRegistry::get_Instance()->get_CharacterSettingTable()->Find(
        [&](CharacterSettingRecord* r) { return r->band == rank; });
}
}  // namespace

// Adds up the materials the picks give and lays them out as columns. Only the first entries of
// out, as many as the returned count, are written.
int32_t UnitListModel::ReleaseYields(ReleaseYield (&out)[5]) const
{
    // The position in this array becomes the yield's slot number, so the order matters.
    const System::String* keys[] = {&MasterTexts::kMat220001, &MasterTexts::kMat220002, &MasterTexts::kMat220003,
                                    &MasterTexts::kMat220004, &MasterTexts::kMat220005};
    int64_t totals[5] = {0, 0, 0, 0, 0};
    int32_t categories = 0;
    for (CharacterUnitModel* unit : *pickedUnits)
    {
        CharacterSettingRecord* row = ModelSettingOfRank(UnitSortKeys::Rank(unit));
        if (row == nullptr)
            continue;
        for (int32_t k = 0; k < 5; ++k)
            if (row->materialKey == RowText(keys[k]))
            {
                // A material is counted on its first amount. This expects positive amounts, so
                // that categories equals the number of columns shown below.
                if (totals[k] == 0)
                    ++categories;
                totals[k] += row->materialCount;
                break;
            }
    }
    int32_t shown = 0;
    for (int32_t k = 0; k < 5; ++k)
        if (totals[k] > 0)
        {
            out[shown].slot = k;
            out[shown].amount = totals[k] > INT32_MAX ? INT32_MAX : static_cast<int32_t>(totals[k]);
            // Centres the row around 0: two columns stand at minus and plus half of kYieldSpacing,
            // three at minus one spacing, 0 and plus one spacing.
            out[shown].x = static_cast<float>(shown) * kYieldSpacing -
                           static_cast<float>(categories - 1) * (kYieldSpacing / 2.0f);
            ++shown;
        }
    return shown;
}

// --- timers ---------------------------------------------------------------------------------------------

System::DateTime UnitListModel::TimerEnd(CharacterUnitModel* unit, int32_t durationSeconds)
{
    // A unit without data counts from DefaultTime; the unit itself must not be null.
    const System::DateTime start = unit->data != nullptr ? unit->data->dispatchStart : UserUnitData::DefaultTime();
    return start.AddSeconds(static_cast<double>(durationSeconds));
}

TimerCountdown UnitListModel::CountdownOf(System::DateTime end, System::DateTime now)
{
    TimerCountdown countdown;
    // An end already past returns the countdown as constructed. An end equal to now goes on and
    // gives 0 hours and 0 minutes.
    if (end < now)
        return countdown;
    const int64_t ticks = (end - now).get_Ticks();
    // Each division drops the remainder: 5 h 59 min 59 s gives 5 and 59, and 25 h 30 min gives 1
    // day and 1 hour, the minutes being left out.
    const int64_t days = ticks / System::TimeSpan::TicksPerDay;
    const int64_t hours = (ticks % System::TimeSpan::TicksPerDay) / System::TimeSpan::TicksPerHour;
    const int64_t minutes = (ticks % System::TimeSpan::TicksPerHour) / System::TimeSpan::TicksPerMinute;
    if (days < 1)
    {
        countdown.kind = TimerCountdown::HoursMinutes;
        countdown.first = static_cast<int32_t>(hours);
        countdown.second = static_cast<int32_t>(minutes);
    }
    else
    {
        countdown.kind = TimerCountdown::DaysHours;
        countdown.first = days > INT32_MAX ? INT32_MAX : static_cast<int32_t>(days);
        countdown.second = static_cast<int32_t>(hours);
    }
    return countdown;
}

cv::Str UnitListModel::CountdownText(const TimerCountdown& countdown)
{
    switch (countdown.kind)
    {
    case TimerCountdown::HoursMinutes:
        return cv::Format(Localization::Get(TimerHoursMinutesKey()), countdown.first, countdown.second);
    case TimerCountdown::DaysHours:
        return cv::Format(Localization::Get(TimerDaysHoursKey()), countdown.first, countdown.second);
    default:
        return Localization::Get(TimerFinishedKey());
    }
}

// --- timer boost ------------------------------------------------------------------------------------------

BoostSelection UnitListModel::StartBoost(double remainingSeconds, int32_t held)
{
    // One boost stands for one hour. With 9000 s left, 2.5 hours, the selection starts at 3, which
    // covers the rest and greys the plus button; with only 2 held it starts at 2 and the button is
    // not grey.
    BoostSelection selection;
    selection.remainingHours = remainingSeconds / 3600.0;
    selection.owned = held < 0 ? 0 : held;
    const double whole = std::trunc(selection.remainingHours);
    // The bound is tested before the cast, because converting a double too large for int32_t is
    // undefined, and it leaves room for the added 1.
    selection.selected = whole >= static_cast<double>(INT32_MAX - 1) ? INT32_MAX : static_cast<int32_t>(whole) + 1;
    if (held < 0)
        selection.selected = 0;
    else if (held < selection.selected)
        selection.selected = held;
    selection.plusGrey = selection.remainingHours <= static_cast<double>(selection.selected);
    return selection;
}

bool UnitListModel::BoostPlus(BoostSelection& selection)
{
    if (selection.selected >= selection.owned)
        return false;
    if (selection.remainingHours <= static_cast<double>(selection.selected))
    {
        selection.plusGrey = true;
        return false;
    }
    ++selection.selected;
    selection.plusGrey = selection.remainingHours <= static_cast<double>(selection.selected);
    return true;
}

// Never goes below 1, and a selection of 0 stays 0. After a step down there is a boost to add
// again, so the plus button is freed.
bool UnitListModel::BoostMinus(BoostSelection& selection)
{
    if (selection.selected < 2)
        return false;
    selection.plusGrey = false;
    --selection.selected;
    return true;
}

cv::Str UnitListModel::BoostAmountText(int32_t count)
{
    // Exactly 24 is still shown in hours; 25 becomes 1 day and 1 hour.
    if (count > 24)
        return cv::Format(Localization::Get(BoostDaysKey()), count / 24, count % 24);
    return cv::Format(Localization::Get(BoostHoursKey()), count);
}

int32_t UnitListModel::LockFlag(CharacterUnitModel* unit)
{
    if (unit == nullptr || unit->data == nullptr)
        return 0;
    // Must come before FlagList, whose result is used without a null test. The lock is the first
    // flag, and an empty list reads as 0.
    unit->EnsureFlagList();
    cv::List<int32_t>* flags = unit->data->FlagList();
    return flags->get_Count() > 0 ? (*flags)[0] : 0;
}

// Not a plain getter: callers should test their cheaper conditions first and call it only when the
// answer matters, as TogglePartyMember and AutoFill do.
int32_t UnitListModel::Engagement(CharacterUnitModel* unit)
{
    if (unit == nullptr || unit->data == nullptr)
        return 0;
    // An engagement whose mission has ended is cleared (and the unit's flag list sent) on the read.
    return unit->ConsumeFlag1();
}
}  // namespace Game
