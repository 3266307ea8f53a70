/*
 * Builds a passive effect that arms one random entry of its holder at turn end and grants the
 * holder a penetration modifier when that entry is used. The constructor wires the chain: the
 * gated turn trigger runs a SpawnObjectsAction, which marks the entry PickEntries chose and
 * carries both the modifier and the trigger that calls PlayGuard. PlayGuard hands ApplyGuard to
 * the presenter as its completion callback. One Penetration object serves every grant, so
 * RefreshValues changes its amount in place.
 */
#include "Game/Battle/Passive/GuardianEffect.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Battle/Passive/ObjectActions.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Passive/TriggerGate.h"
#include "Game/Battle/CellAction.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Player/Units/BattleController.h"
#include "Game/Player/Units/UnitController.h"

namespace Game
{
GuardianEffect::GuardianEffect(BattleUnit* holder, SkillRecord* record, int32_t level, int32_t priority,
                               ISkillPresenter* presenter, bool presentable)
    : PassiveSkillEffect(record, presenter, presentable)
{
    using namespace Passive;
    RecordId = Require(record)->id;
    SlotValue = priority;
    GuardHolder = Require(holder);
    Presenter = Require(presenter);
    Level = level;
    // MakePenetration reads GuardHolder, RecordId and Presenter, so they are assigned first; the
    // amount given here is replaced by RefreshValues on the next line.
    Penetration = MakePenetration(Value2);
    RefreshValues();
    auto* entryTrigger = cv::New<ActionEntryTrigger>(cv::Bind<&GuardianEffect::PlayGuard>(this));
    set_Holder(holder);
    // Runs after RefreshValues, which writes the same Value1 and Value2, so the gate below gets
    // the record's chance while the modifier keeps the slot skill's amount.
    ComputeValues(record, Level);
    auto* turnTrigger = cv::New<TurnEndTrigger>(cv::Bind<&SkillEffect::TargetHolder>(static_cast<SkillEffect*>(this)));
    turnTrigger->Gate = cv::New<TriggerGate>(Value1, record);
    AddTrigger(turnTrigger);
    auto* stage = Require(cv::As<IActionStage>(presenter->CvObject()));
    AddAction(cv::New<SpawnObjectsAction>(holder, stage, Penetration, entryTrigger,
                                          cv::Bind<&GuardianEffect::PickEntries>(this)));
    AttachTriggers(nullptr);
    holder->AttachedSkillEffect = this;
    OptionMode = 4;
}

Passive::PenetrationAction* GuardianEffect::MakePenetration(int32_t amount)
{
    auto* penetration = cv::New<Passive::PenetrationAction>(GuardHolder, amount, true, true, true, true);
    penetration->Id = RecordId;
    penetration->Reporter = ReporterOf(Presenter);
    return penetration;
}

void GuardianEffect::RefreshValues()
{
    IUnitController* controller = Passive::Require(Passive::Require(GuardHolder)->GetController());
    SkillRecord* skill = controller->GetSkill(SlotValue);
    auto* model = cv::As<IBattleController>(controller->CvObject());
    BattleCalc* calc = BattleCalc::get_Instance();
    Value1 = calc->GetEffectValueInt(model, skill, Level, 1);
    Value2 = calc->GetEffectValueInt(model, skill, Level, 2);
    if (Penetration != nullptr)
        Penetration->Amount = Value2;
}

cv::List<CellAction*>* GuardianEffect::PickEntries() { return PickRandomKindSix(GuardHolder); }

void GuardianEffect::PlayGuard(TriggerKind, BattleUnit*, System::Object*)
{
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    targets->Add(GuardHolder);
    Passive::Require(Presenter)->PlaySkill(GuardHolder, targets, RecordId, SlotValue,
                                           cv::Bind<&GuardianEffect::ApplyGuard>(this));
}

void GuardianEffect::ApplyGuard()
{
    // An effect made by the default constructor has no modifier yet; one is built here and kept
    // for later grants.
    if (Penetration == nullptr)
        Penetration = MakePenetration(Value2);
    Penetration->Apply(GuardHolder);
}
}  // namespace Game
