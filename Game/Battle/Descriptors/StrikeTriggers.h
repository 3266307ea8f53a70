#pragma once
// The effect components that strike when a unit's event is raised, and the follow-up marker.
// Both strikes are SavedDescriptors (amount, flags and count saved, the key recorded at Apply);
// the stage and the source unit are not saved: the code that rebuilds a battle makes each with
// them and then loads its state. No handler passes the once gate.
//
//     auto* sweep = cv::New<Game::SweepStrikeTrigger>(stage, source, skillId, slot, 0, 50.0f);
//     effect->Attach(bearer, sweep);          // the bearer's kind-6 event (ActedOn)
//
// SweepStrikeTrigger (the bearer's kind 6, with the unit u that raised it): the opponents of the
// source on the cells of area pattern 3 around u, u itself never among them; the cells are
// marked (kind 4), one skill use of the source on those targets is queued, and its completion
// strikes each target for trunc(the source's attack power of its ActionSlot at the grid distance
// from the source to u x Amount / 100) (an action of kind 2), then ends the play's skill step.
// GuardedStrikeTrigger (the kind 8 of every unit of the source's side, with the unit u and an
// amount a): nothing for a unit of the source's team (not counted either); else the strike amount
// is Amount percent of a (IsPercent) or Amount, the count goes up, u is the last target, one skill
// use of the source on u is queued, and its completion resolves an action of ActionKind on the
// last target for the strike amount when that unit is still active. Its ActionKind is 6 when the
// skill's kind text is the magic kind (BattleCalc::GetKindByName 2), else 7. Its status record
// (Status: the text key kStatusKey, no subject, an empty second text, number 0) points at the
// trigger with state kStrikingState from the moment a blow is answered, and is shown after each
// completion, struck or not (counted in its Shows until the battle HUD's status display reads it);
// ShowStatusDisplay starts material effect kStatusEffect on the record. PlayPresentation starts the
// strike presentation on [LastTarget] through the presenter of the source's view at index Side
// (FindStrikePresenter, Game/Battle/Units/StrikePresenter.h); nothing without one.
// FollowUpMarker: a marker of value 10 and flag 1 that hooks nothing; IsAvailable answers true.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Descriptors/TriggerStage.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class BattleUnit;

class SweepStrikeTrigger final : public SavedDescriptor
{
public:
    static constexpr int32_t kSweepPattern = 3;
    static constexpr int32_t kMarkerKind = 4;
    ITriggerStage* Stage = nullptr;
    BattleUnit* Source = nullptr;
    int32_t ActionSlot = 0;
    // Kept as given; nothing reads it.
    int32_t SecondValue = 0;
    SweepStrikeTrigger() = default;
    SweepStrikeTrigger(ITriggerStage* stage, BattleUnit* source, int32_t skillId, int32_t actionSlot, int32_t secondValue,
                       float amount)
        : Stage(stage), Source(source), ActionSlot(actionSlot), SecondValue(secondValue)
    {
        SkillId = skillId;
        Amount = amount;
    }
    void OnActedOn(BattleUnit* unit, BattleUnit* other);
    void Hook(BattleUnit* bearer, bool on) override;
    CV_CLASS(SweepStrikeTrigger, SavedDescriptor, CV_NONSERIALIZED(Stage, Source, ActionSlot, SecondValue));
};

// The status record of a guarded strike: its text key, the object it points at, a second text, a
// number, its state and how often it was shown.
class GuardedStrikeStatus final : public System::Object
{
public:
    cv::Str TextKey;
    System::Object* Subject = nullptr;
    cv::Str SecondText;
    int32_t Number = 0;
    int32_t State = 0;
    int32_t Shows = 0;
    CV_CLASS(GuardedStrikeStatus, System::Object, CV_NONSERIALIZED(TextKey, Subject, SecondText, Number, State, Shows));
};

class GuardedStrikeTrigger final : public SavedDescriptor
{
public:
    static constexpr char16_t kStatusKey[] = u"guarded_strike_status";
    static constexpr int32_t kStrikingState = 5, kStatusEffect = 5;
    ITriggerStage* Stage = nullptr;
    BattleUnit* Source = nullptr;
    int32_t Side = 0;
    int32_t ExtraValue = 0;
    int32_t StrikeCount = 0;
    BattleUnit* LastTarget = nullptr;
    float StrikeAmount = 0;
    uint8_t ActionKind = 7;
    GuardedStrikeStatus* Status = MakeStatus();
    GuardedStrikeTrigger() = default;
    GuardedStrikeTrigger(int32_t skillId, ITriggerStage* stage, BattleUnit* source, int32_t amount, bool percent,
                         int32_t extraValue);
    void OnAmountDealt(BattleUnit* unit, int32_t amount);
    // Hooks every unit of the source's side (the bearer only names the source's battle).
    void Hook(BattleUnit* bearer, bool on) override;
    void ShowStatusDisplay();
    // Starts the strike presentation of the source's view at the source side on the last target,
    // when that view has a presenter.
    void PlayPresentation();
    static GuardedStrikeStatus* MakeStatus();
    CV_CLASS(GuardedStrikeTrigger, SavedDescriptor,
             CV_NONSERIALIZED(Stage, Source, Side, ExtraValue, StrikeCount, LastTarget, StrikeAmount, ActionKind, Status));
};

class FollowUpMarker final : public EffectComponent
{
public:
    int32_t MarkerValue = 10;
    bool MarkerFlag = true;
    bool IsAvailable() const { return true; }
    CV_CLASS(FollowUpMarker, EffectComponent, CV_NONSERIALIZED(MarkerValue, MarkerFlag));
};
}  // namespace Game
