#pragma once
// The lasting effect a skill leaves on a set of field cells: Apply has the play place a cell
// marker (the effect data and Amount) on every cell in order; Remove has it take the markers off
// every cell and takes the play's cell turn-end handler off every unit of every listed unit list;
// SaveState writes the small state (the source unit's key, Amount, the two bytes and the count)
// as a BattleEventSubscription's JSON text and LoadState reads one back; Restore places the
// markers again, or answers false and places none when no unit of the battle has the saved key
// (the source has left the field).
//
//     auto* lasting = cv::New<Game::FieldCellEffect>(stage, effectData, 1, 2, cells, lists, 30.0f);
//     lasting->SetSource(caster);      // the key Restore looks the source up by
//     lasting->Apply();
//     cv::Str saved = lasting->SaveState();
//
// The cells are not part of the state: the code that rebuilds a battle makes the effect with
// them and then loads the state. A saved state that is not JSON, is the JSON null or carries an
// amount that is no number or beyond the 32-bit range is logged; the effect keeps its values and
// no source key, so it restores no markers. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Descriptors/TriggerStage.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class BattleUnit;

class FieldCellEffect final : public System::Object
{
public:
    ITriggerStage* Controller = nullptr;
    float Amount = 0;
    System::Object* EffectData = nullptr;
    // Set by the creator; not read here.
    int32_t First = 0, Second = 0;
    cv::List<GridCell>* Cells = nullptr;
    cv::List<cv::List<BattleUnit*>*>* UnitLists = nullptr;
    BattleEventSubscription* State = nullptr;
    uint8_t StateValue = 0, StateFlag = 0;
    int16_t StateCount = 0;

    FieldCellEffect();
    FieldCellEffect(ITriggerStage* controller, System::Object* effectData, int32_t first, int32_t second,
                    cv::List<GridCell>* cells, cv::List<cv::List<BattleUnit*>*>* unitLists, float amount);
    cv::Str GetLabel() { return cv::EmptyString(); }
    // Records the source unit's key in the state.
    void SetSource(BattleUnit* source);
    void Apply();
    void Remove();
    cv::Str SaveState();
    void LoadState(cv::Str json);
    bool Restore();
    CV_CLASS(FieldCellEffect, System::Object,
             CV_NONSERIALIZED(Controller, Amount, EffectData, First, Second, Cells, UnitLists, State, StateValue, StateFlag,
                              StateCount));
};
}  // namespace Game
