/*
 * Joins the battle to the rest of the game in two ways. It fills the BattleLink, a table of
 * functions through which the player's units reach battle code, and it registers the battle's
 * classes in the game's image. RegisterBattleClasses is the entry point: it sets the link first,
 * then goes through the classes and calls the nested registration functions on the way. Order is
 * the main rule, with bases before derived classes and element classes before the lists of them.
 * The link's lambdas fetch the singleton they need when they run, so the link can be set before
 * those classes are registered.
 */
#include "Game/Battle/BattleClasses.h"
#include "Game/Battle/ActionOrderQueue.h"

#include <algorithm>

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/Flow/SkillRun.h"
#include "Game/Player/Links/BattleLink.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleRegistry.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/BattleUnitRegistry.h"
#include "Game/Battle/Passive/GuardianEffect.h"
#include "Game/Battle/Passive/OptionStatuses.h"
#include "Game/Battle/Descriptors/FieldCellEffect.h"
#include "Game/Battle/Descriptors/HookModifiers.h"
#include "Game/Battle/Descriptors/HookedTriggers.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/Descriptors/StrikeTriggers.h"
#include "Game/Battle/Descriptors/TurnEndStrikes.h"
#include "Game/Battle/Skills/SceneSkills.h"
#include "Game/Battle/Skills/AnnounceEffectSkill.h"
#include "Game/Battle/Skills/FactorySkills.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Battle/Flow/BattleCommand.h"
#include "Game/Battle/Flow/FrameRoutine.h"
#include "Game/Battle/Flow/TileOverlay.h"
#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/SlotMotion.h"
#include "Game/Battle/TimedEffectManager.h"
#include "Game/Battle/Support/HandlerTable.h"
#include "Game/Battle/CellAction.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Battle/Skills/ISkill.h"
#include "Game/Player/Stages/FieldTargetSearch.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Battle/PercentAmountEffect.h"
#include "Game/Battle/ChosenTargetSkill.h"
#include "Game/Battle/SmallSkills.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/Units/EffectGrantingSkills.h"
#include "Game/Battle/Units/RangedGuardSkill.h"
#include "Game/Battle/Units/RepeatStrikeSkill.h"
#include "Game/Battle/SkillTriggerEffect.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/Passive/StrikeActions.h"
#include "Game/Battle/Passive/ObjectActions.h"
#include "Game/Battle/Passive/SwapActions.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Passive/TriggerGate.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Battle/NoticeListRow.h"
#include "Game/Scene/SceneClasses.h"
// The strike presenter of a unit view.
#include "Game/Battle/Units/StrikePresenter.h"

namespace Game
{
namespace
{
// The player's units reach the formulas, the appliers and the battle's units through this link.
BattleLink MakeBattleLink()
{
    // The link is handed out by value and this local is gone once the function returns. The
    // lambdas below capture nothing, and one added here must not capture the local by reference
    // either.
    BattleLink link;
    link.effectValue = [](IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block) {
        // GetEffectValue is static: the instance is fetched but not passed on, so only the four
        // arguments reach the formula. The same goes for the integer form below.
        return BattleCalc::get_Instance()->GetEffectValue(unit, skill, level, block);
    };
    link.effectValueInt = [](IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block) {
        return BattleCalc::get_Instance()->GetEffectValueInt(unit, skill, level, block);
    };
    // Static members take no hidden this argument, so their addresses fit the link directly. If
    // either function changes its parameters or stops being static, these two assignments no
    // longer compile.
    link.baseValue = &BattleCalc::GetBaseValue;
    link.kindByName = &BattleCalc::GetKindByName;
    // This one accepts a general UnitModel, while the party and self variants below take a
    // CharacterUnitModel. All three hand over to the SkillRegistry and return nothing, so the
    // caller does not learn from the link whether the skill changed anything.
    link.apply = [](SkillRecord* skill, UnitModel* unit, int32_t level) {
        SkillRegistry::get_Instance()->Apply(skill, unit, level);
    };
    link.applyPartySkill = [](SkillRecord* skill, CharacterUnitModel* model, int32_t level) {
        SkillRegistry::get_Instance()->ApplyPartySkill(skill, model, level);
    };
    link.applySelfSkill = [](SkillRecord* skill, CharacterUnitModel* model, int32_t level) {
        SkillRegistry::get_Instance()->ApplySelfSkill(skill, model, level);
    };
    // Covers the side bonuses only. The data reset at the end of this function calls ResetBonuses
    // instead and clears the unit list as well, so the two entries are not interchangeable.
    link.resetBonusSets = [] { BattleRegistry::get_Instance()->ResetSideBonuses(); };
    // The array is passed by reference with its length in the type, so the registry works on the
    // caller's own five slots and an array of another length does not compile.
    link.bonusSetsOf = [](CharacterUnitModel* unit, StatBlock* (&sets)[5], int32_t element) {
        return BattleRegistry::get_Instance()->BonusSetsOf(unit, sets, element);
    };
    // A key that has no battle unit is an expected outcome and gives false. True means that the
    // refresh was run, not that it changed a skill.
    link.refreshBattleUnit = [](int64_t unitKey) {
        BattleUnit* battleUnit = BattleRegistry::get_Instance()->FindBattleUnit(unitKey);
        if (battleUnit == nullptr)
            return false;
        battleUnit->skills.Refresh();
        return true;
    };
    // Both percent restores go to the unit list and not to one unit, so they take no key. They
    // also return nothing, unlike restoreUnit below, and the percent is passed on as given.
    link.restorePercentA = [](int32_t percent) { BattleUnitList::get_Instance()->RestorePercentA(percent); };
    link.restorePercentB = [](int32_t percent) { BattleUnitList::get_Instance()->RestorePercentB(percent); };
    // Adds an amount to one value of one unit: pointsA when valueA is true, hitPoints otherwise.
    // False means only that the key has no battle unit; a restore that leaves the value as it was
    // still returns true.
    link.restoreUnit = [](int64_t unitKey, bool valueA, int32_t amount) {
        BattleUnit* battleUnit = BattleRegistry::get_Instance()->FindBattleUnit(unitKey);
        if (battleUnit == nullptr)
            return false;
        // A reference, so the assignment below writes into the unit itself. The maximum further
        // down is picked by the same flag, and the two choices must stay in step.
        int32_t& value = valueA ? battleUnit->pointsA : battleUnit->hitPoints;
        // The sum is made in 64 bits because a 32-bit value plus a large amount could overflow
        // before the cap applies. A negative amount counts as 0, so a restore takes nothing away.
        // With hitPoints 80, maxHitPoints 100 and amount 50, the sum of 130 is capped to 100.
        const int64_t restored = std::min<int64_t>(int64_t{value} + std::max(amount, 0),
                                                   valueA ? battleUnit->maxPointsA : battleUnit->maxHitPoints);
        // Keeps a value that already lies above its maximum: with hitPoints 120, maxHitPoints 100
        // and amount 10, restored is 100 and the value stays 120. The result is either the old
        // value or one no higher than the maximum, so the cast back to 32 bits loses nothing.
        value = static_cast<int32_t>(std::max<int64_t>(value, restored));
        return true;
    };
    // The player's data reset: the lists, then every bonus record of the store.
    link.clearBattleUnits = [] {
        BattleUnitList::get_Instance()->Clear();
        BattleRegistry::get_Instance()->ResetBonuses();
    };
    return link;
}
}  // namespace

// A unit's record lists its passive skill effects, whose records list their affected units: the
// unit's record runs this right after it is named, so that each list names a class already named.
void RegisterPassiveSkillClasses(cv::Image* image)
{
    // The passive skill actions.
    cv::RegisterClass<Passive::SkillAction>(image);
    // A row makes the class known to the image and creates no action. A new passive action needs a
    // row of its own, placed below the class it derives from.
    cv::RegisterClass<Passive::StatusPowerAction>(image);
    cv::RegisterClass<Passive::StatEntryAction>(image);
    cv::RegisterClass<Passive::EvasionAction>(image);
    cv::RegisterClass<Passive::StatusResistanceAction>(image);
    cv::RegisterClass<Passive::RangedGuardAction>(image);
    cv::RegisterClass<Passive::SelfEvasionAction>(image);
    cv::RegisterClass<Passive::DefenseAction>(image);
    cv::RegisterClass<Passive::PenetrationAction>(image);
    cv::RegisterClass<Passive::DefenseBonusAction>(image);
    cv::RegisterClass<Passive::AttackBonusAction>(image);
    cv::RegisterClass<Passive::BarrierAction>(image);
    cv::RegisterClass<Passive::DamageTakenAction>(image);
    cv::RegisterClass<Passive::DamageTakenOnceAction>(image);
    cv::RegisterClass<Passive::CriticalRateAction>(image);
    cv::RegisterClass<Passive::CriticalDamageAction>(image);
    cv::RegisterClass<Passive::RecoveryRateAction>(image);
    cv::RegisterClass<Passive::MeleeGuardAction>(image);
    // The modifier actions that strike through the play controller.
    cv::RegisterClass<Passive::TurnEndStrikeRecoveryAction>(image);
    cv::RegisterClass<Passive::TurnEndStrikeAction>(image);
    cv::RegisterClass<Passive::AreaStrikeAction>(image);
    cv::RegisterClass<Passive::MultiComponentAction>(image);
    cv::RegisterClass<Passive::CompositeAction>(image);
    // The status, recovery and countdown actions (the recovery record first: the allies' derive from it).
    cv::RegisterClass<EffectRecordAction>(image);
    // EffectRecordAction above is named without Passive:: because it is found in Game itself,
    // while the rest of this group is in the Passive namespace. Keep the qualifiers when rows are
    // moved or copied.
    cv::RegisterClass<Passive::Status1Action>(image);
    cv::RegisterClass<Passive::Status4Action>(image);
    cv::RegisterClass<Passive::Status5Action>(image);
    cv::RegisterClass<Passive::Status6Action>(image);
    cv::RegisterClass<Passive::Status9Action>(image);
    cv::RegisterClass<Passive::Status10Action>(image);
    cv::RegisterClass<Passive::Status12Action>(image);
    cv::RegisterClass<Passive::Status13Action>(image);
    cv::RegisterClass<Passive::ExtraMoveAction>(image);
    cv::RegisterClass<Passive::ClearStatusAction>(image);
    cv::RegisterClass<Passive::Status5TimedAction>(image);
    cv::RegisterClass<Passive::AlliesRecordAction>(image);
    cv::RegisterClass<Passive::AlliesEffectRecordAction>(image);
    cv::RegisterClass<Passive::UnitValueAction>(image);
    cv::RegisterClass<Passive::ValueChangeAction>(image);
    cv::RegisterClass<Passive::ReportAction>(image);
    cv::RegisterClass<Passive::EntryStepAction>(image);
    cv::RegisterClass<Passive::GaugeShiftAction>(image);
    cv::RegisterClass<Passive::ForwardAction>(image);
    cv::RegisterClass<Passive::ForwardActionB>(image);
    // The strike and turn-order actions.
    cv::RegisterClass<Passive::StrikeAction>(image);
    cv::RegisterClass<Passive::SkillStrikeAction>(image);
    cv::RegisterClass<Passive::Kind7StrikeAction>(image);
    cv::RegisterClass<Passive::EvadableStrikeAction>(image);
    cv::RegisterClass<Passive::OpponentsAction>(image);
    cv::RegisterClass<Passive::FlashAction>(image);
    cv::RegisterClass<Passive::NoticeAction>(image);
    cv::RegisterClass<Passive::ParticleAction>(image);
    cv::RegisterClass<Passive::ParticleLinkAction>(image);
    cv::RegisterClass<Passive::SceneCallAction>(image);
    // The option status's entry actions and the trigger relay.
    cv::RegisterClass<Passive::SpawnObjectsAction>(image);
    cv::RegisterClass<Passive::ObjectListAction>(image);
    cv::RegisterClass<Passive::TriggerRelayAction>(image);
    // The place-exchange actions.
    cv::RegisterClass<Passive::PlaceExchangeAction>(image);
    cv::RegisterClass<Passive::SwapPlacesAction>(image);
    cv::RegisterClass<Passive::DisplaceAllyAction>(image);
    {
        // The name table carries no numbers, so this array supplies them: the name at index 3 is
        // registered with the value 3. That is right only while TriggerKind counts up from 0
        // without gaps, in the order of kTriggerKindNames.
        int64_t values[kTriggerKindCount];
        for (int32_t i = 0; i < kTriggerKindCount; ++i)
            values[i] = i;
        // The one count sizes the array, the loop and the registration, so names and values stay
        // paired. A new kind needs its name at the index equal to its value, and the count raised
        // with it.
        cv::RegisterEnum<TriggerKind>(image, "TriggerKind", "Game", kTriggerKindNames, values, kTriggerKindCount);
    }
    cv::RegisterClass<ISkillPresenter>(image);
    // The triggers start here and must stay above the effects at the end of the function, because
    // the effects' records list them. A trigger that derives from another one goes below its base.
    cv::RegisterClass<SkillTrigger>(image);
    cv::RegisterClass<UnitTrigger>(image);
    cv::RegisterClass<CheckedUnitTrigger>(image);
    cv::RegisterClass<UnitPairTrigger>(image);
    cv::RegisterClass<UnitAmountTrigger>(image);
    cv::RegisterClass<UnitAmountRefTrigger>(image);
    cv::RegisterClass<UnitPairAmountTrigger>(image);
    cv::RegisterClass<UnitPairValueTrigger>(image);
    cv::RegisterClass<AmountPairTrigger>(image);
    cv::RegisterClass<AttackTrigger>(image);
    cv::RegisterClass<AttackInStateTrigger>(image);
    cv::RegisterClass<NotifiedTrigger>(image);
    cv::RegisterClass<HitDealtTrigger>(image);
    cv::RegisterClass<SequencerTrigger>(image);
    cv::RegisterClass<RecoveryPhaseTrigger>(image);
    cv::RegisterClass<CriticalHitTrigger>(image);
    cv::RegisterClass<BeforeHitTrigger>(image);
    cv::RegisterClass<IncomingDamageTrigger>(image);
    cv::RegisterClass<DamageTakenTrigger>(image);
    cv::RegisterClass<TurnFinishedTrigger>(image);
    cv::RegisterClass<ResetTrigger>(image);
    cv::RegisterClass<HealedTrigger>(image);
    cv::RegisterClass<EvadeTrigger>(image);
    cv::RegisterClass<RateDamageTrigger>(image);
    cv::RegisterClass<ForcedMoveTrigger>(image);
    cv::RegisterClass<DefeatTrigger>(image);
    cv::RegisterClass<SkillSignalTrigger>(image);
    cv::RegisterClass<ActionEntryTrigger>(image);
    cv::RegisterClass<TurnEndTrigger>(image);
    cv::RegisterClass<HealedByTrigger>(image);
    // The gates follow the triggers and come before the effects. A gate that derives from
    // TriggerGate belongs below this row.
    cv::RegisterClass<TriggerGate>(image);
    cv::RegisterClass<SplitChanceGate>(image);
    cv::RegisterClass<EveryNthGate>(image);
    cv::RegisterClass<LimitedCountGate>(image);
    cv::RegisterClass<OnceGate>(image);
    cv::RegisterClass<DistinctGate>(image);
    // Last the effects, whose records list the triggers and the actions.
    cv::RegisterClass<SkillEffect>(image);
    // The battle unit's list of these effects is what makes the unit's record run this function.
    // By this row the actions, triggers and gates have all been registered.
    cv::RegisterClass<PassiveSkillEffect>(image);
    cv::RegisterClass<SkillActivation>(image);
    // The option statuses' captures and presentations, and the guardian effect.
    cv::RegisterClass<Passive::OptionCapture>(image);
    cv::RegisterClass<Passive::OptionPlay>(image);
    // GuardianEffect is a class of Game and not of the Passive namespace, although its header lies
    // in the Passive folder, so it takes no qualifier here.
    cv::RegisterClass<GuardianEffect>(image);
}

// The image passed in goes to each row and to the nested registration functions. Read the rows
// from top to bottom as dependencies: put a new class below its base and below the classes that
// its fields and lists name, and above whatever names it in turn.
void RegisterBattleClasses(cv::Image* image)
{
    // Set before the first row, so the player's side has its functions in place whatever the
    // registrations lead to. Building the link calls none of its functions.
    BattleLink::Set(MakeBattleLink());
    // Element classes before the lists and arrays of them.
    cv::RegisterClass<GridCell>(image);
    // The scene's classes next: a battle unit is a scene object handle.
    RegisterSceneClasses(image);
    cv::RegisterClass<ISkillStage>(image);
    cv::RegisterClass<IPassiveStage>(image);
    cv::RegisterClass<ISkill>(image);
    // BattleCalc derives from Singleton<BattleCalc>, and each use of the template is a class of
    // its own. The base therefore gets a row just before the derived class, and the other
    // singletons below follow the same pattern. LazySingleton is a separate template and is paired
    // in the same way.
    cv::RegisterClass<Singleton<BattleCalc>>(image);
    cv::RegisterClass<BattleCalc>(image);
    // The effect components, bases first, and their records.
    cv::RegisterClass<EffectComponent>(image);
    // EffectComponent::ReadSavedState reads a saved state into a class that it is given as a
    // cv::Class, so plain save records have rows here beside the components.
    cv::RegisterClass<ComponentSaveRecord>(image);
    cv::RegisterClass<DescriptorSaveRecord>(image);
    // Barrier, further down, builds its Save and Load on this class, so this row has to stay above
    // Barrier's.
    cv::RegisterClass<SavedDescriptor>(image);
    cv::RegisterClass<StatModifierComponent>(image);
    cv::RegisterClass<PercentRateModifier>(image);
    cv::RegisterClass<FlatBonusModifier>(image);
    cv::RegisterClass<SignedModifier>(image);
    cv::RegisterClass<SignedModifierA>(image);
    cv::RegisterClass<SignedModifierB>(image);
    cv::RegisterClass<ValueOverrideModifier>(image);
    cv::RegisterClass<ITriggerStage>(image);
    // The strike presenter of a unit view.
    cv::RegisterClass<IStrikePresenter>(image);
    cv::RegisterClass<HookedTrigger>(image);
    cv::RegisterClass<HookedActionTrigger>(image);
    cv::RegisterClass<HookedEffectTrigger>(image);
    cv::RegisterClass<HookedSweepTrigger>(image);
    cv::RegisterClass<BarrierGrantDescriptor>(image);
    // The turn-end strike components.
    cv::RegisterClass<TurnEndStrikeComponent>(image);
    cv::RegisterClass<AreaStrikeComponent>(image);
    cv::RegisterClass<FlatQueryModifier>(image);
    cv::RegisterClass<StatHookModifier>(image);
    cv::RegisterClass<CriticalRateModifierComponent>(image);
    cv::RegisterClass<CriticalDamageModifierComponent>(image);
    cv::RegisterClass<ValueHookModifier>(image);
    cv::RegisterClass<MeleeGuardModifierComponent>(image);
    cv::RegisterClass<RecoveryModifierComponent>(image);
    cv::RegisterClass<SweepStrikeTrigger>(image);
    cv::RegisterClass<GuardedStrikeTrigger>(image);
    cv::RegisterClass<GuardedStrikeStatus>(image);
    cv::RegisterClass<FollowUpMarker>(image);
    cv::RegisterClass<EffectSaveRecord>(image);
    cv::RegisterClass<BattleEventSubscription>(image);
    cv::RegisterClass<TriggerParams>(image);
    // A UnitEffect keeps its components in a list of EffectComponent, so it belongs below that
    // class's row near the top.
    cv::RegisterClass<UnitEffect>(image);
    cv::RegisterClass<UnitStatus>(image);
    cv::RegisterClass<Barrier>(image);
    // The status kinds have a registration function of their own. It is called after UnitEffect,
    // UnitStatus and Barrier, so the classes in it can build on those three.
    RegisterUnitStatusClasses(image);
    cv::RegisterClass<NoticeListRow>(image);
    cv::RegisterClass<SkillCallback>(image);
    cv::RegisterClass<SkillEffectRun>(image);
    cv::RegisterClass<FieldTarget>(image);
    // This name is looked up in Game, while the passive list registers Passive::SkillAction. The
    // two rows look alike, so check the namespace before changing or removing either.
    cv::RegisterClass<SkillAction>(image);
    cv::RegisterClass<UnitCycleRegistration>(image);
    cv::RegisterClass<HandlerTable>(image);
    // A unit lists its reachable cells: their record first.
    cv::RegisterClass<CellAction>(image);
    // The unit's record runs RegisterPassiveSkillClasses, so the passive classes are registered
    // from this row on and not first by the call near the end. A class that they need beforehand
    // therefore belongs above this row.
    cv::RegisterClass<BattleUnit>(image);
    cv::RegisterClass<SlotMotion>(image);
    cv::RegisterClass<ActionOrderEntry>(image);
    cv::RegisterClass<LazySingleton<ActionOrderQueue>>(image);
    cv::RegisterClass<ActionOrderQueue>(image);
    // BattleUnitList, BattleRegistry and BattleUnitRegistry are three separate singletons. The
    // link uses the first for the percent restores and for clearing the units, and the second for
    // lookups by unit key and for the bonuses. The third has no part in the link.
    cv::RegisterClass<LazySingleton<BattleUnitList>>(image);
    cv::RegisterClass<BattleUnitList>(image);
    // Its unit lists name the battle unit's class.
    cv::RegisterClass<FieldCellEffect>(image);
    cv::RegisterClass<LazySingleton<BattleRegistry>>(image);
    cv::RegisterClass<BattleRegistry>(image);
    cv::RegisterClass<ISequenceActor>(image);
    cv::RegisterClass<ISequencerListener>(image);
    cv::RegisterClass<SequenceEntry>(image);
    cv::RegisterClass<SequenceNode>(image);
    cv::RegisterClass<CycleCall>(image);
    // The sequencer is paired with Singleton, while the singletons just above use LazySingleton.
    // The template named in the row must be the class's real base, so do not copy a neighbouring
    // pair without checking it.
    cv::RegisterClass<Singleton<ActionSequencer>>(image);
    cv::RegisterClass<ActionSequencer>(image);
    // The skill run the play controller's cell commands aim, and a unit's cell targeting.
    cv::RegisterClass<SkillRun>(image);
    cv::RegisterClass<ICellTargetHandler>(image);
    // The unit action machine: the play controller's face, the states (bases first), the machine.
    cv::RegisterClass<IActionStage>(image);
    cv::RegisterClass<UnitActionState>(image);
    cv::RegisterClass<TurnStartState>(image);
    cv::RegisterClass<DecisionState>(image);
    cv::RegisterClass<ArrivalState>(image);
    cv::RegisterClass<TargetActionState>(image);
    cv::RegisterClass<SettleState>(image);
    // Has to stay above the states that derive from it, even when the other states are reordered.
    cv::RegisterClass<MoveStateBase>(image);
    cv::RegisterClass<MoveState>(image);
    cv::RegisterClass<CombatDecisionState>(image);
    cv::RegisterClass<SupportDecisionState>(image);
    cv::RegisterClass<MarkerDecisionState>(image);
    cv::RegisterClass<FrameRoutine>(image);
    cv::RegisterClass<UnitActionRoutine>(image);
    cv::RegisterClass<UnitActionMachine>(image);
    cv::RegisterClass<CommandMarker>(image);
    cv::RegisterClass<SkillVisual>(image);
    cv::RegisterClass<SlotEffect>(image);
    cv::RegisterClass<BattleCommand>(image);
    cv::RegisterClass<TileOverlayFade>(image);
    cv::RegisterClass<TileOverlay>(image);
    cv::RegisterClass<LazySingleton<BattleUnitRegistry>>(image);
    cv::RegisterClass<BattleUnitRegistry>(image);
    // The link's apply, applyPartySkill and applySelfSkill all end in this singleton. They fetch
    // it when they are called, so its row can come this late although the link is already set.
    cv::RegisterClass<Singleton<SkillRegistry>>(image);
    cv::RegisterClass<SkillRegistry>(image);
    cv::RegisterClass<SkillBase>(image);
    cv::RegisterClass<SkillLogic05>(image);
    cv::RegisterClass<SkillLogic06>(image);
    cv::RegisterClass<ChosenTargetSkill>(image);
    cv::RegisterClass<ValueTriggerSkill>(image);
    cv::RegisterClass<SplitTargetSkill>(image);
    // The active skill logic classes and the components they attach, bases first.
    cv::RegisterClass<Singleton<ActiveSkillFactory>>(image);
    cv::RegisterClass<ActiveSkillFactory>(image);
    cv::RegisterClass<DamageSkill>(image);
    cv::RegisterClass<LimitedUseSkill>(image);
    cv::RegisterClass<TimedGrantSkill>(image);
    cv::RegisterClass<EvasionBuffSkill>(image);
    cv::RegisterClass<TurnEndNoticeSkill>(image);
    cv::RegisterClass<StatusResistBuffSkill>(image);
    cv::RegisterClass<TimedStateSkill>(image);
    cv::RegisterClass<GuardedStrikeSkill>(image);
    cv::RegisterClass<SceneLogic17>(image);
    cv::RegisterClass<ChanceLinkSkill>(image);
    cv::RegisterClass<StatusDownSkill>(image);
    cv::RegisterClass<PrimaryRateDownSkill>(image);
    cv::RegisterClass<EntryRateDownSkill>(image);
    cv::RegisterClass<DoubleRateDownSkill>(image);
    cv::RegisterClass<SignedDownSkill>(image);
    cv::RegisterClass<DamageShareTriggerSkill>(image);
    cv::RegisterClass<QuantityShareTriggerSkill>(image);
    cv::RegisterClass<OnceStatusSkill>(image);
    cv::RegisterClass<SelfCostSkill>(image);
    cv::RegisterClass<SkillTextSkill>(image);
    cv::RegisterClass<SelfEffectFromDamageSkill>(image);
    cv::RegisterClass<SweepTriggerGrantSkill>(image);
    cv::RegisterClass<RateDownWithFollowUpSkill>(image);
    // The announcing effect skill of the in-scene rules (its least form; the support variant
    // derives from it).
    cv::RegisterClass<AnnounceEffectSkill>(image);
    // The further skill kinds of the factory and the unit states they install.
    cv::RegisterClass<UnitStateKind8>(image);
    cv::RegisterClass<TurnCountState>(image);
    cv::RegisterClass<UnitStateKind9>(image);
    cv::RegisterClass<SceneLogic14>(image);
    cv::RegisterClass<DataModifierSkill>(image);
    cv::RegisterClass<PercentQueryDownSkill>(image);
    cv::RegisterClass<SceneLogic04>(image);
    cv::RegisterClass<ActiveUnitsSelfSkill>(image);
    cv::RegisterClass<SummonOnFreeCellsSkill>(image);
    cv::RegisterClass<RecordLinkSkill>(image);
    cv::RegisterClass<HealOrStrikeSkill>(image);
    cv::RegisterClass<RangedGuardSkill>(image);
    cv::RegisterClass<AllyAttackBuffSkill>(image);
    cv::RegisterClass<SelfStrikeStanceSkill>(image);
    cv::RegisterClass<AllyRecoverySkill>(image);
    cv::RegisterClass<AllyRecoveryStatusSkill>(image);
    // From here to SurroundingStrikeComponent the rows are components and no longer skills. Their
    // common ground, EffectComponent, was registered near the top, so a further component can be
    // added to this run.
    cv::RegisterClass<EvasionModifierComponent>(image);
    cv::RegisterClass<StatusResistanceModifierComponent>(image);
    cv::RegisterClass<RecordLinkComponent>(image);
    cv::RegisterClass<StatusPowerModifierComponent>(image);
    cv::RegisterClass<RangedGuardModifierComponent>(image);
    cv::RegisterClass<RecoveryComponent>(image);
    cv::RegisterClass<SurroundingStrikeComponent>(image);
    // FlashBattleUnit reaches this manager through get_Instance, so the singleton base needs its
    // row as much as the manager does.
    cv::RegisterClass<LazySingleton<MaterialEffectManager>>(image);
    cv::RegisterClass<MaterialEffectManager>(image);
    cv::RegisterClass<LazySingleton<TimedEffectManager>>(image);
    cv::RegisterClass<TimedEffectManager>(image);
    cv::RegisterClass<SkillTriggerEffect>(image);
    cv::RegisterClass<PercentAmountEffect>(image);
    // The battle unit's record runs the same function earlier, so its rows can meet an image that
    // already holds these classes. Keep that function to registrations: anything else added to it
    // could take effect more than once.
    RegisterPassiveSkillClasses(image);
    // The repeat strike and damage conversion, and the support effect and skill variants.
    RegisterRepeatStrikeAndVariantClasses(image);
}
}  // namespace Game
