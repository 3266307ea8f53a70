#pragma once
// The player's auto-play settings and the auto-play state of the current field. The settings (a
// stop ratio, an action switch, a mode per unit and ten target flags) live in the player
// preferences and persist through Save; the state (whether auto play is on) lives for one field.
// The class also starts the leader's move toward the next target, stops auto play, shows the guide
// marker above the leader and spends auto-play items.
//
//     Game::UserOptions* options = Game::UserOptions::get_Instance();
//     options->Init(playController, fieldLogic);           // once per field: a new record
//     if (options->SetAuto(false) == Game::UserOptions::kDone) options->StartAutoMove();
//     if (options->IsAutoActive()) ...                      // polled by the play controller every frame
//     options->Save();                                      // the options panel's changes
//
// Unit modes are keyed by the 64-bit unit key (a 32-bit key would cut the game's keys). The
// changing operations answer a result code (kDone ... kNoSuchFlag) instead of raising. Stored
// unit modes that do not decode are read as none (logged); a stored flag set that does not decode
// keeps every flag on (logged). UseAutoItem spends the item before the server's answer arrives.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Player/Stages/FieldTargetSearch.h"
#include "Game/Player/Stages/GuideMarker.h"
#include "Game/Player/Stages/IPlayController.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class ServerRequest;
class BattleUnit;
class CharacterUnitModel;

// The stored form of the ten target flags, by position in the flag-name list.
class UserOptionsFlagSet final : public System::Object
{
public:
    bool flag0 = false, flag1 = false, flag2 = false, flag3 = false, flag4 = false;
    bool flag5 = false, flag6 = false, flag7 = false, flag8 = false, flag9 = false;
    // False outside 0..9; Set ignores an index outside 0..9.
    bool Get(int32_t index) const;
    void Set(int32_t index, bool value);
    CV_CLASS(UserOptionsFlagSet, System::Object,
             CV_SERIALIZED(flag0, flag1, flag2, flag3, flag4, flag5, flag6, flag7, flag8, flag9));
};

class UserOptionsData final : public System::Object
{
public:
    float stopRatio = 0.5f;
    bool actionSwitch = true;
    cv::Dictionary<int64_t, int32_t>* unitModes = nullptr;
    cv::Dictionary<cv::Str, bool>* targetFlags = nullptr;
    bool autoActive = false;

    // The defaults, the stored unit modes, every flag name on.
    UserOptionsData();
    bool get_AutoActive() const { return autoActive; }
    // force: on. Otherwise on when the party check passes.
    void SetAutoActive(bool force);
    void ClearAutoActive() { autoActive = false; }
    // Whether no own unit in state 0 (or without a record) is at or below the stop ratio; count
    // gets the number of own units whose state is above 0.
    static bool PartyCheck(int32_t& count);
    void ApplyFlags(UserOptionsFlagSet* flags);
    CV_CLASS(UserOptionsData, System::Object, CV_NONSERIALIZED(stopRatio, actionSwitch, unitModes, targetFlags, autoActive));
};

class UserOptions final : public LazySingleton<UserOptions>
{
public:
    static constexpr int32_t kDone = 0, kNoRecord = 3, kNoUnit = 4, kPartyTooWeak = 5, kNoItem = 6, kNoSuchFlag = 7;
    static constexpr int32_t kFlagCount = 10;
    static constexpr int32_t kLockedModeCode = 3;
    static constexpr int32_t kAutoItemAction = 65;
    static constexpr int32_t kPathLimit = 2000;
    static constexpr float kGuideHeight = 1.4f, kGuideForward = 1.2f, kGuideLift = 5.0f;

    // The stored values' keys and the fixed names (stored data depends on them: never change
    // them, nor the order of the flag names, which the flag set stores by position).
    static cv::Str StopRatioKey() { return CV_LIT(u"auto_stop_ratio"); }
    static cv::Str ActionSwitchKey() { return CV_LIT(u"auto_action_switch"); }
    static cv::Str TargetFlagsKey() { return CV_LIT(u"auto_target_flags"); }
    static cv::Str UnitModesKey() { return CV_LIT(u"auto_unit_modes"); }
    static cv::Str GuideName() { return CV_LIT(u"AutoGuideMarker"); }
    // The layers of the field's tiles (the layer table's field layers: the ground tiles are on B).
    static cv::Str GroundLayerA() { return CV_LIT(FlowNames::kFieldLayerA); }
    static cv::Str GroundLayerB() { return CV_LIT(FlowNames::kFieldLayerB); }
    // The inventory key of the auto-play item.
    static cv::Str AutoItemKey() { return CV_LIT(u"item_auto_play"); }
    // The ten target-flag names, in stored order.
    static cv::List<cv::Str>* FlagNames();

    UserOptionsData* data = nullptr;
    IPlayController* playController = nullptr;
    IFieldTargetSearch* fieldLogic = nullptr;
    bool guideShown = false;
    IGuideMarker* guide = nullptr;

    void Init(IPlayController* controller, IFieldTargetSearch* logic);
    void Clear() { data = nullptr; }
    void Save();

    float GetStopRatio() const { return data != nullptr ? data->stopRatio : 0.0f; }
    void SetStopRatio(float value);
    bool GetActionSwitch() const { return data != nullptr && data->actionSwitch; }
    void SetActionSwitch(bool value);

    int32_t CycleUnitMode(BattleUnit* unit);
    int32_t GetUnitMode(BattleUnit* unit) const;
    int32_t GetUnitModeOfModel(CharacterUnitModel* model) const;
    int32_t IsAutoEnabledFor(BattleUnit* unit) const;
    void EnsureUnitMode(BattleUnit* unit);

    bool IsTargetFlagOn(cv::Str name) const;
    bool IsTargetAllowed(cv::Str name) const { return IsTargetFlagOn(name); }
    int32_t ToggleTargetFlag(int32_t index);

    bool IsAutoActive() const { return data != nullptr && data->autoActive; }
    int32_t SetAuto(bool force);
    bool CheckParty(int32_t& count) const;
    bool StartAutoMove();
    void StopAuto();
    void ShowGuide(bool visible);
    void MarkGuideShown() { guideShown = true; }

    // One auto-play item less (never below 0) and action 65 to the server; whether items remain.
    static bool UseAutoItem();
    static int32_t GetAutoItemCount();

    // The options as the dispatcher of automatic play's scripted battle events: ready while
    // automatic play runs, with an event to hand out while one waits. Least form until those events
    // are built (their work replaces it): the waiting events are a count their source raises.
    int32_t waitingEvents = 0;
    bool IsEventDispatcherReady() const { return IsAutoActive(); }
    bool HasEventToHandOut() const { return waitingEvents > 0; }

    CV_CLASS(UserOptions, LazySingleton<UserOptions>,
             CV_NONSERIALIZED(data, playController, fieldLogic, guideShown, guide, waitingEvents));
};
}  // namespace Game
