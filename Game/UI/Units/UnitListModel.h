#pragma once
// The state and rules of the unit list screen, apart from its widgets: the five modes and the units
// each shows, the sort setting kept per mode and its saved text, the party being formed in the
// party modes, the picks of the level-up and release modes, and the texts and numbers the timer
// slots, the level-up panel, the release panel and the timer boost popup show.
//
//     UnitListModel* model = cv::New<UnitListModel>();
//     model->LoadSortSettings(savedText);       // the player preferences' text (may be empty)
//     model->SetMode(0);
//     model->BuildList(roster->GetUnitsPartyFirst(), nullptr, nullptr);
//     PartyToggle result = model->TogglePartyMember(unit, stateValue, partyLimit);
//
// Modes: 0 party formation (every unit), 1 unit timers (state below 0), 2 leader level-up (state
// below 1 and not -2), 3 release (state at most 1), 4 character group party (the group's candidates
// that are in the list). Opening in the mode of the last build keeps the sorter and the list
// position; another mode drops the current sorter (the mode's setting keeps it and the next build
// applies it again).
//
// The saved sort text is a JSON array of {"mode", "sorter"} records. A text that does not parse,
// is no array, or names a foreign sorter gives settings without a sorter; entries past the fifth
// are ignored; there is always one setting per mode 0-4, whatever the text holds. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Units/UnitSorters.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// The sort setting of one mode.
class UnitSortSetting final : public System::Object
{
public:
    int32_t mode = 0;
    UnitSorter* sorter = nullptr;
    CV_CLASS(UnitSortSetting, System::Object, CV_NONSERIALIZED(mode, sorter));
};

// The saved form of a setting: the mode and the sorter's name (empty: none).
class SavedSortSetting final : public System::Object
{
public:
    int32_t mode = 0;
    cv::Str sorter = cv::EmptyString();
    CV_CLASS(SavedSortSetting, System::Object, CV_SERIALIZED(mode, sorter));
};

// The answer of a party edit; every refusal names its message key (PartyMessageKey).
enum class PartyToggle : int32_t
{
    Removed,
    Added,
    // A full party with an empty slot left by a drag: the empty entry gave way to the unit.
    FilledEmpty,
    CannotJoin,
    Unavailable,
    SameCharacter,
    Full,
};

// The answer of a pick in the level-up and release modes.
enum class PickToggle : int32_t
{
    Removed,
    Added,
    // The picks are at their limit: nothing happens, no message.
    Ignored,
};

// What the countdown of a unit on a timer shows.
struct TimerCountdown
{
    enum Kind : int32_t
    {
        Finished,
        HoursMinutes,
        DaysHours,
    };
    Kind kind = Finished;
    int32_t first = 0, second = 0;
};

// The level the leader reaches with a gain of experience, as the level-up panel shows it.
struct LevelReach
{
    int32_t level = 0;
    int32_t next = 0;
    int32_t need = 0;
    bool maxed = false;
};

// One yield slot of the release panel.
struct ReleaseYield
{
    int32_t slot = 0;
    int32_t amount = 0;
    float x = 0.0f;
};

// The selection of the timer boost popup: items to spend, held items, the plus button's grey state.
struct BoostSelection
{
    int32_t selected = 1;
    int32_t owned = 0;
    double remainingHours = 0.0;
    bool plusGrey = false;
};

class UnitListModel final : public System::Object
{
public:
    static constexpr int32_t kModeCount = 5;
    static constexpr int32_t kItemCount = 10;
    static constexpr int32_t kLevelUpPickLimit = 5;
    static constexpr int32_t kReleasePickLimit = 10;
    static constexpr int32_t kAutoFillLimit = 4;
    static constexpr int32_t kDefaultPartySize = 4;
    static constexpr int32_t kTimerSlotCount = 8;
    static constexpr int32_t kTimerState = -2;
    static constexpr int32_t kLeaderState = 2;
    static constexpr float kYieldSpacing = 58.0f;

    // The message keys of the party rules and of the level-up and release refusals.
    static cv::Str BusyUnitKey() { return CV_LIT(u"msg_unit_list_busy"); }
    static cv::Str CannotJoinKey() { return CV_LIT(u"msg_unit_list_cannot_join"); }
    static cv::Str UnavailableKey() { return CV_LIT(u"msg_unit_list_unavailable"); }
    static cv::Str SameCharacterKey() { return CV_LIT(u"msg_unit_list_same_character"); }
    static cv::Str PartyFullKey() { return CV_LIT(u"msg_unit_list_party_full"); }
    static cv::Str NotReadyKey() { return CV_LIT(u"msg_unit_list_not_ready"); }
    static cv::Str LockedUnitKey() { return CV_LIT(u"msg_unit_list_locked"); }
    static cv::Str OnTimerKey() { return CV_LIT(u"msg_unit_list_on_timer"); }
    static cv::Str InPartyKey() { return CV_LIT(u"msg_unit_list_in_party"); }
    static cv::Str TooLowFormatKey() { return CV_LIT(u"msg_unit_list_level_too_low"); }
    static cv::Str BadRankTimerKey() { return CV_LIT(u"msg_unit_list_timer_refused"); }
    // The texts of the countdowns (the finished text and the two formats).
    static cv::Str TimerFinishedKey() { return CV_LIT(u"unit_timer_finished"); }
    static cv::Str TimerHoursMinutesKey() { return CV_LIT(u"unit_timer_hours_minutes"); }
    static cv::Str TimerDaysHoursKey() { return CV_LIT(u"unit_timer_days_hours"); }
    // The boost popup's amount texts: hours of n, and days and hours of n.
    static cv::Str BoostHoursKey() { return CV_LIT(u"unit_boost_hours"); }
    static cv::Str BoostDaysKey() { return CV_LIT(u"unit_boost_days"); }
    // The system parameters: the party size, the five rank requirements of the level-up.
    static cv::Str RankRequirementParameter(int32_t rank);
    static int32_t RankRequirementDefault(int32_t rank);

    int32_t mode = 1;
    int32_t previousMode = 0;
    cv::List<CharacterUnitModel*>* shownUnits = nullptr;
    cv::List<CharacterUnitModel*>* pickedUnits = nullptr;
    cv::List<int64_t>* partySerials = nullptr;
    cv::List<UnitSortSetting*>* sortSettings = nullptr;
    UnitSorter* currentSorter = nullptr;
    UnitSorter* autoFillSorter = nullptr;
    bool partyChanged = false;
    int32_t lastItemIndex = 0;
    // The topmost row when the screen closed: the next opening in the same mode starts there.
    int32_t listTop = 0;

    UnitListModel();

    bool IsPartyMode() const { return mode == 0; }
    bool IsTimedSlotMode() const { return mode == 1; }
    bool IsLevelUpMode() const { return mode == 2; }
    bool IsReleaseMode() const { return mode == 3; }
    bool IsGroupPartyMode() const { return mode == 4; }
    // Another mode than the last build's drops the current sorter.
    void SetMode(int32_t value);
    // Whether the list keeps its position at the next build (the last build's mode).
    bool KeepsPosition() const { return previousMode == mode; }
    // Whether a unit belongs in the list of a mode 1-3 (every unit for 0 and 4).
    static bool ShownInMode(int32_t mode, CharacterUnitModel* unit);

    // --- sort settings -----------------------------------------------------------------------------
    // Replaces the five settings from the saved text (null or empty: five without a sorter).
    void LoadSortSettings(cv::Str text);
    cv::Str SaveSortSettings() const;
    // The setting of a mode; null outside 0-4.
    UnitSortSetting* SettingOf(int32_t value) const;
    // A sort button's key: a sorter of that kind (the same kind as the current one flips its
    // direction), applied to the shown units and kept as the mode's setting. An empty list makes no
    // sorter.
    UnitSorter* ChangeSort(int32_t key);
    // The sort bar's selected index.
    int32_t SortIndex() const { return UnitSorters::SortIndex(currentSorter); }

    // --- the list --------------------------------------------------------------------------------------
    // The units of the mode from the roster's list (the current party first, then the others), in
    // that order, sorted by the mode's setting; the picks cleared. Modes 0 and 4 also set the party:
    // mode 0 from the first four units of `partyUnits` (the active party list), mode 4 from the
    // members of `groupSelected` in the list. Mode 4 walks `groupCandidates` in its order.
    void BuildList(cv::List<CharacterUnitModel*>* partyFirst, cv::List<CharacterUnitModel*>* partyUnits,
                   cv::List<CharacterUnitModel*>* groupCandidates, cv::List<CharacterUnitModel*>* groupSelected);
    // The unit of a row, null past the shown units (an empty row).
    CharacterUnitModel* UnitAtRow(int32_t dataIndex) const;

    // --- the party -------------------------------------------------------------------------------------
    // Mode 0: the party being formed holds the serial; other modes: the roster's current party.
    bool IsInParty(int64_t serial);
    // The serials IsInParty answers true for, appended to the list.
    void CopyPartySerials(cv::List<int64_t>* into);
    // The panel's slots: 8 when the state value is 2, the group's member count when it is 6, else 4.
    static int32_t SlotCount(int32_t stateValue, int32_t groupMemberCount);
    // The party limit from the system parameter (default 4).
    static int32_t PartyLimit();
    // Adds or removes the unit from the party being formed by the party rules.
    PartyToggle TogglePartyMember(CharacterUnitModel* unit, int32_t stateValue, int32_t limit);
    static cv::Str PartyMessageKey(PartyToggle result);
    // Fills the party from the shown units by level (highest first), at most four members and at
    // most `slotCount`, skipping units of a character already taken and units that cannot join.
    void AutoFill(int32_t stateValue, int32_t slotCount);
    void ClearParty();
    // The party's passive effects: the side bonuses cleared, then each member's party skills
    // applied (at each build of modes 0 and 4, each add and remove, and after a save).
    void ApplyPartyEffects();
    // The serials of the slots after a drag, left to right (0 for an empty slot).
    void SetPartyOrder(cv::List<int64_t>* serials);
    // Whether a released party slot was tapped (held under 0.3 s and moved at most 50 units) rather
    // than dragged.
    static bool IsSlotTap(float heldSeconds, float moved) { return heldSeconds < 0.3f && moved <= 50.0f && moved >= -50.0f; }
    // Whether the party differs from the stored members (count or any serial at its position).
    bool PartyDiffers(cv::List<int64_t>* stored) const;

    // --- picks, level-up and release -----------------------------------------------------------------
    // Toggles a pick; adding is ignored at the limit.
    PickToggle TogglePick(CharacterUnitModel* unit, int32_t limit);
    // The experience the picked units give (the roster's value per level and rank).
    int32_t PickedGain() const;
    // The level the leader reaches with the gain.
    static LevelReach ComputeLevelReach(CharacterUnitModel* leader, int32_t leaderLevel, int32_t gain);
    // The first picked unit the leader's level is too low for: its requirement - 1 and its rank (the
    // too-low message's numbers); false when every pick passes. A rank outside 1-5 is refused too.
    bool FindTooLowPick(int32_t leaderLevel, int32_t& shownLevel, int32_t& rank) const;
    // Whether any picked unit has a rank above 4 (the release asks a second time).
    bool HasHighRankPick() const;
    cv::List<int64_t>* PickedSerials() const;
    // The yield slots of the picked units: a slot per material key of the five bands with an amount,
    // centred on 0 in steps of 58.
    int32_t ReleaseYields(ReleaseYield (&out)[5]) const;

    // --- timers ------------------------------------------------------------------------------------------
    // The end of a unit's timer (its start + its rank's duration).
    static System::DateTime TimerEnd(CharacterUnitModel* unit, int32_t durationSeconds);
    static TimerCountdown CountdownOf(System::DateTime end, System::DateTime now);
    // The localised countdown text.
    static cv::Str CountdownText(const TimerCountdown& countdown);

    // --- timer boost ----------------------------------------------------------------------------------
    // The selection at opening: the whole hours left + 1, no more than held (-1: no entry, 0).
    static BoostSelection StartBoost(double remainingSeconds, int32_t held);
    static bool BoostPlus(BoostSelection& selection);
    static bool BoostMinus(BoostSelection& selection);
    // The amount text of n items: days and hours above 24, hours otherwise.
    static cv::Str BoostAmountText(int32_t count);

    // The lock flag and the engagement value of a unit (entries 0 and 1 of its flag list). An
    // engagement read while no mission is under way is over: it is reset to 0 and sent.
    static int32_t LockFlag(CharacterUnitModel* unit);
    static int32_t Engagement(CharacterUnitModel* unit);

    CV_CLASS(UnitListModel, System::Object,
             CV_NONSERIALIZED(mode, previousMode, shownUnits, pickedUnits, partySerials, sortSettings, currentSorter,
                              autoFillSorter, partyChanged, lastItemIndex, listTop));

private:
    bool PartyHasCharacter(int32_t characterId) const;
};
}  // namespace Game
