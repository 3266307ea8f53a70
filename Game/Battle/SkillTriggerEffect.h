#pragma once
// The effect that makes its unit use a fixed skill whenever the unit raises its kind-4 event, and
// flashes the event's unit (material effect 3) when that use is over, unless that unit is out of
// play by then. The skill id is the component's SkillId.
//
//     auto* effect = Game::SkillTriggerEffect::Make(unit, controller, skillId);
//     effect->Apply(unit);                       // subscribes to the unit's kind-4 event
//     cv::Str saved = effect->Save();   // {"unitId":0,"number":0,"value":0,"flag":1,"count":0}
//     restored->Load(saved);
//     restored->Reattach();                         // to the unit the record's unitId names
//
// Save copies storedNumber, the value, the flag and the count into the save record (its
// unitId is left to the code that saves the battle's effects) and gives the record's JSON text.
// Load takes those four back from such a text; a text that is not such a record (not JSON,
// a member of the wrong type or range, null) is logged and the four values start from their
// defaults (0) with an empty record. The skill id, the controller and the owner are not saved.
// Main thread only.
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/SkillStage.h"

namespace Game
{
class BattleUnit;

class SkillTriggerEffect final : public EffectComponent
{
public:
    ISkillStage* controller = nullptr;
    int32_t storedNumber = 0;
    BattleUnit* ownerUnit = nullptr;
    EffectSaveRecord* state = nullptr;

    SkillTriggerEffect();
    static SkillTriggerEffect* Make(BattleUnit* owner, ISkillStage* controller, int32_t skillId);

    cv::Str DisplayText() override;
    // The kind-4 event's handler: the owner uses the skill with its action argument.
    void OnTriggered(BattleUnit* eventData);
    void Apply(BattleUnit* unit) override;
    void Remove(BattleUnit* unit) override;
    cv::Str Save() override;
    void Load(cv::Str json) override;
    void Reattach() override;

    CV_CLASS(SkillTriggerEffect, EffectComponent, CV_NONSERIALIZED(controller, storedNumber, ownerUnit, state),
             CV_METHODS(OnTriggered));
};
}  // namespace Game
