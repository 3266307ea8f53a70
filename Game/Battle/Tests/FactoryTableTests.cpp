// The skill registry's factory table: every factory with a row builds its effect once for a fixture
// holder from a skill row naming one of its keys (the compiled-in skill table's row, or a patched
// row where none names the key), written as text (triggers with their callbacks, predicates and
// gates; the selector; the actions with their constants) and compared with the golden text
// (Tests/Golden/factory-table.txt; VEXRA_UPDATE_GOLDENS=1 rewrites it). A few callbacks are run on
// units of a small field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Passive/FactoryCallbacks.h"
#include "Game/Battle/Passive/FactoryTable.h"
#include "Game/Battle/Passive/ObjectActions.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/Passive/StrikeActions.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/Tests/GoldenText.h"
#include "Game/Battle/Units/DamageConversionComponent.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using namespace Game::Passive;
using GameTests::TestUnitController;
using GameTests::Utf8;

// The runtime class name of an object, or "-" for null. The golden texts contain these names, so
// renaming a class changes them.
std::string ClassName(System::Object* object)
{
    return object == nullptr ? "-" : std::string(object->GetClass()->name);
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

// The name of the operation a callback binds: one of the effect's target operations or one of the
// capture's operations, found by comparing with the same operation bound to the same object.
std::string OperationName(cv::DelegateBase* callback, SkillEffect* effect)
{
    // Triggers without a predicate and effects without a selector come through here as well, so
    // null is an ordinary answer.
    if (callback == nullptr)
        return "-";
    // Each candidate is bound anew to the effect at hand, because the comparison takes in the
    // bound object as well as the operation. The same operation bound to another effect would not
    // be recognised.
    std::vector<std::pair<const char*, cv::DelegateBase*>> known = {
        {"TargetHolderOfPair", cv::Bind<&SkillEffect::TargetHolderOfPair>(effect)},
        {"TargetEventUnitSecond", cv::Bind<&SkillEffect::TargetEventUnitSecond>(effect)},
        {"TargetBySelectorOfPair", cv::Bind<&SkillEffect::TargetBySelectorOfPair>(effect)},
        {"TargetBySelector", cv::Bind<&SkillEffect::TargetBySelector>(effect)},
        {"TargetEventUnitOfPair", cv::Bind<&SkillEffect::TargetEventUnitOfPair>(effect)},
        {"TargetEventUnitOfAmount", cv::Bind<&SkillEffect::TargetEventUnitOfAmount>(effect)},
        {"TargetHolderOfAmount", cv::Bind<&SkillEffect::TargetHolderOfAmount>(effect)},
        {"TargetHolder", cv::Bind<&SkillEffect::TargetHolder>(effect)},
        {"TargetEventUnitOfValue", cv::Bind<&SkillEffect::TargetEventUnitOfValue>(effect)},
        {"TargetHolderOfValue", cv::Bind<&SkillEffect::TargetHolderOfValue>(effect)},
        {"TargetHolderOfInts", cv::Bind<&SkillEffect::TargetHolderOfInts>(effect)},
        {"TargetHolderOpponents", cv::Bind<&SkillEffect::TargetHolderOpponents>(effect)},
    };
    // A callback bound to something other than the effect cannot match the candidates above, so
    // the list is replaced by one for the object it is really bound to.
    if (auto* units = cv::As<BattleUnitList>(callback->BoundTarget()))
    {
        known = {{"allies selector", cv::Bind<&BattleUnitList::GetAllies>(units)},
                 {"opponents selector", cv::Bind<&BattleUnitList::GetOpponents>(units)}};
    }
    else if (auto* capture = cv::As<TableCapture>(callback->BoundTarget()))
    {
        // The list has to be kept in step with the operations the factories bind. One that is
        // missing here still compiles, but it is written as "other:" with the class name, so two
        // such operations could no longer be told apart in the golden text.
        known = {
            {"capture.HpShareOfUnit", cv::Bind<&TableCapture::HpShareOfUnit>(capture)},
            {"capture.DistanceAmount", cv::Bind<&TableCapture::DistanceAmount>(capture)},
            {"capture.SelfCostForValue2", cv::Bind<&TableCapture::SelfCostForValue2>(capture)},
            {"capture.ChanceNotInStateSignal", cv::Bind<&TableCapture::ChanceNotInStateSignal>(capture)},
            {"capture.RateOfDamage", cv::Bind<&TableCapture::RateOfDamage>(capture)},
            {"capture.ShareOfAmountValue1", cv::Bind<&TableCapture::ShareOfAmountValue1>(capture)},
            {"capture.ShareOfDamageAtLeastOne", cv::Bind<&TableCapture::ShareOfDamageAtLeastOne>(capture)},
            {"capture.SpPercentAtLeast", cv::Bind<&TableCapture::SpPercentAtLeast>(capture)},
            {"capture.NeighbourCount", cv::Bind<&TableCapture::NeighbourCount>(capture)},
            {"capture.HpPercentAtMost", cv::Bind<&TableCapture::HpPercentAtMost>(capture)},
            {"capture.StackBelowValue2", cv::Bind<&TableCapture::StackBelowValue2>(capture)},
            {"capture.ShareOfDefenderHp", cv::Bind<&TableCapture::ShareOfDefenderHp>(capture)},
            {"capture.BothActiveShare", cv::Bind<&TableCapture::BothActiveShare>(capture)},
            {"capture.DefenderFar", cv::Bind<&TableCapture::DefenderFar>(capture)},
            {"capture.AimAtOtherUnit", cv::Bind<&TableCapture::AimAtOtherUnit>(capture)},
            {"capture.DefenderLevelBelow", cv::Bind<&TableCapture::DefenderLevelBelow>(capture)},
            {"capture.AttackerNear", cv::Bind<&TableCapture::AttackerNear>(capture)},
            {"capture.SplitDamage", cv::Bind<&TableCapture::SplitDamage>(capture)},
            {"capture.DefenderHpRatioAtMost", cv::Bind<&TableCapture::DefenderHpRatioAtMost>(capture)},
            {"capture.AlliesInSkillCells", cv::Bind<&TableCapture::AlliesInSkillCells>(capture)},
            {"capture.OpponentsBeside", cv::Bind<&TableCapture::OpponentsBeside>(capture)},
            {"capture.OpponentsInHolderArea", cv::Bind<&TableCapture::OpponentsInHolderArea>(capture)},
            {"capture.PartnerOnly", cv::Bind<&TableCapture::PartnerOnly>(capture)},
            {"capture.OtherAlliesInSkillCells", cv::Bind<&TableCapture::OtherAlliesInSkillCells>(capture)},
            {"capture.OpponentsInSkillCells", cv::Bind<&TableCapture::OpponentsInSkillCells>(capture)},
            {"capture.OpponentsOnSkillCellsLinked", cv::Bind<&TableCapture::OpponentsOnSkillCellsLinked>(capture)},
            {"capture.OtherAllies", cv::Bind<&TableCapture::OtherAllies>(capture)},
            {"capture.OpponentsOnCells", cv::Bind<&TableCapture::OpponentsOnCells>(capture)},
            {"capture.RearmFirstGate", cv::Bind<&TableCapture::RearmFirstGate>(capture)},
            {"capture.HolderHpRatioAtMost", cv::Bind<&TableCapture::HolderHpRatioAtMost>(capture)},
            {"capture.HolderLevelBelowAttacker", cv::Bind<&TableCapture::HolderLevelBelowAttacker>(capture)},
            {"capture.HolderHpPercentAtMostValue1", cv::Bind<&TableCapture::HolderHpPercentAtMostValue1>(capture)},
            {"capture.ShareOfAmountValue2", cv::Bind<&TableCapture::ShareOfAmountValue2>(capture)},
            {"capture.RateShareOfDamage", cv::Bind<&TableCapture::RateShareOfDamage>(capture)},
            {"capture.OpponentsOnSkillCellsOnce", cv::Bind<&TableCapture::OpponentsOnSkillCellsOnce>(capture)},
            {"capture.AlliesInHolderArea", cv::Bind<&TableCapture::AlliesInHolderArea>(capture)},
            {"capture.OpponentsAroundHolder", cv::Bind<&TableCapture::OpponentsAroundHolder>(capture)},
            {"capture.AlliesOfUnitInSkillCells", cv::Bind<&TableCapture::AlliesOfUnitInSkillCells>(capture)},
            {"capture.AlliesOnSkillCells", cv::Bind<&TableCapture::AlliesOnSkillCells>(capture)},
            {"capture.OpposedShares", cv::Bind<&TableCapture::OpposedShares>(capture)},
            {"capture.ChanceOfValue2", cv::Bind<&TableCapture::ChanceOfValue2>(capture)},
            {"capture.FirstOnDefenderOfKind1", cv::Bind<&TableCapture::FirstOnDefenderOfKind1>(capture)},
            {"capture.SecondOnAllies", cv::Bind<&TableCapture::SecondOnAllies>(capture)},
            {"capture.DefenderSurvivesWithin", cv::Bind<&TableCapture::DefenderSurvivesWithin>(capture)},
            {"capture.DefenderRatioAfterWithin", cv::Bind<&TableCapture::DefenderRatioAfterWithin>(capture)},
            {"capture.ResetHealedGateAndContinue", cv::Bind<&TableCapture::ResetHealedGateAndContinue>(capture)},
            {"capture.ResetFirstGateAndRefresh", cv::Bind<&TableCapture::ResetFirstGateAndRefresh>(capture)},
            {"capture.ActivateOnAlliesInSkillCells", cv::Bind<&TableCapture::ActivateOnAlliesInSkillCells>(capture)},
            {"capture.HolderThenOthers", cv::Bind<&TableCapture::HolderThenOthers>(capture)},
            {"capture.HolderWalkPending", cv::Bind<&TableCapture::HolderWalkPending>(capture)},
            {"capture.SaveDefenderAtOneOnce", cv::Bind<&TableCapture::SaveDefenderAtOneOnce>(capture)},
            {"capture.SurviveAtOneOnce", cv::Bind<&TableCapture::SurviveAtOneOnce>(capture)},
            {"capture.SurviveWhileCounted", cv::Bind<&TableCapture::SurviveWhileCounted>(capture)},
            {"capture.HealOfOtherRecordOnce", cv::Bind<&TableCapture::HealOfOtherRecordOnce>(capture)},
            {"capture.OpponentsAroundHolderOnce", cv::Bind<&TableCapture::OpponentsAroundHolderOnce>(capture)},
            {"capture.AttachSecondToOpponents", cv::Bind<&TableCapture::AttachSecondToOpponents>(capture)},
            {"capture.StrikeDefenderAroundHolder", cv::Bind<&TableCapture::StrikeDefenderAroundHolder>(capture)},
            {"capture.AttachDamageTakenToAllies", cv::Bind<&TableCapture::AttachDamageTakenToAllies>(capture)},
            {"capture.ShareDamageWithHolder", cv::Bind<&TableCapture::ShareDamageWithHolder>(capture)},
            {"capture.AttachSecondToEveryone", cv::Bind<&TableCapture::AttachSecondToEveryone>(capture)},
            {"capture.FirstOnHolderWhenOtherHealed", cv::Bind<&TableCapture::FirstOnHolderWhenOtherHealed>(capture)},
        };
    }
    // A linear search is enough here; the first equal candidate gives the name.
    for (const auto& [name, bound] : known)
        if (callback->EqualsSingle(bound))
            return name;
    // Static operations have no bound object, so none of the bound candidates fits them. They are
    // compared with newly bound static ones, which works because equality does not need the same
    // delegate object.
    if (callback->BoundTarget() == nullptr)
    {
        const std::pair<const char*, cv::DelegateBase*> cached[] = {
            {"cached.AttackerIsKind1", cv::BindStatic<&TableCapture::AttackerIsKind1>()},
            {"cached.DefenderIsMarked", cv::BindStatic<&TableCapture::DefenderIsMarked>()},
            {"cached.DefenderIsDisabled", cv::BindStatic<&TableCapture::DefenderIsDisabled>()}};
        for (const auto& [name, bound] : cached)
            if (callback->EqualsSingle(bound))
                return name;
    }
    // Reached by an operation that none of the lists knows. A static one has no target and comes
    // out as "other:-".
    return "other:" + ClassName(callback->BoundTarget());
}

// Writes a gate as its class name plus the constant that governs it: the period, the limit, or the
// chance with its skill id. Once and distinct gates get the name alone. A gate class without a
// branch of its own falls into the chance form, so a new class with other constants needs a branch
// here.
std::string GateText(TriggerGate* gate)
{
    if (gate == nullptr)
        return "-";
    std::string text = ClassName(gate);
    if (auto* nth = cv::As<EveryNthGate>(gate))
        text += "(" + std::to_string(nth->Period) + ")";
    else if (auto* limited = cv::As<LimitedCountGate>(gate))
        text += "(" + std::to_string(limited->Limit) + ")";
    else if (cv::As<OnceGate>(gate) == nullptr && cv::As<DistinctGate>(gate) == nullptr)
        text += "(chance " + std::to_string(gate->ChancePercent) + ", skill " + std::to_string(gate->SkillId) + ")";
    return text;
}

// Writes an action as its class name followed by its constants as name=value pairs. The first
// branch that matches wins. A class without a branch is written by its name alone, so a change to
// its constants would not show in the golden text until a branch is added. Wrapping actions call
// this method again for the actions they hold.
std::string ActionText(Passive::SkillAction* action)
{
    System::Object* o = action;
    std::string t = ClassName(o);
    // Both helpers append to t in the order they are called, so the order of the calls in a branch
    // is part of the golden text. Integer constants pass through num as floats and are written
    // without a decimal point.
    auto flag = [&](const char* name, bool value) { t += std::string(" ") + name + "=" + (value ? "on" : "off"); };
    auto num = [&](const char* name, float value) { t += std::string(" ") + name + "=" + Number(value); };
    if (auto* a = cv::As<EffectRecordAction>(o))
        flag("percent", a->IsPercent), num("amount", a->Amount), flag("unconditional", a->Unconditional);
    else if (auto* a = cv::As<ValueChangeAction>(o))
        flag("percent", a->IsPercent), num("amount", float(a->Amount));
    else if (auto* a = cv::As<StatEntryAction>(o))
        flag("percent", a->IsPercent), num("amount", a->Amount), num("turns", float(a->Turns)),
            flag("debuff", a->IsDebuff), flag("firstEvent", a->UseFirstEvent), flag("oncePerEffect", a->OncePerEffect),
            flag("addNew", a->AddNew), flag("permanent", a->IsPermanent);
    else if (auto* a = cv::As<CriticalRateAction>(o))
        flag("percent", a->IsPercent), num("amount", float(a->Amount)), num("turns", float(a->Turns));
    else if (auto* a = cv::As<Status10Action>(o))
        num("turns", float(a->Turns));
    else if (auto* a = cv::As<Status1Action>(o))
        num("turns", float(a->Turns));
    else if (auto* a = cv::As<MultiComponentAction>(o))
    {
        // The components are written after the shared constants, each in brackets with its own
        // class and amount, in the order of the list. That order is compared too.
        num("amount", float(a->Amount)), num("turns", float(a->Turns));
        for (EffectComponent* component : *a->Components)
            t += " [" + ClassName(component) + " " + Number(component->Amount) + "]";
    }
    else if (auto* a = cv::As<StrikeAction>(o))
        num("slot", float(a->Slot));
    else if (auto* a = cv::As<SkillStrikeAction>(o))
        num("slot", float(a->Slot)), num("fixed", float(a->FixedAmount));
    else if (auto* a = cv::As<Kind7StrikeAction>(o))
        num("slot", float(a->Slot)), num("fixed", float(a->FixedAmount));
    else if (auto* a = cv::As<TurnEndStrikeAction>(o))
        num("power", float(a->Power)), num("rate", a->Rate), num("turns", float(a->Turns));
    else if (auto* a = cv::As<StatusResistanceAction>(o))
        flag("percent", a->IsPercent), num("amount", float(a->Amount)), num("turns", float(a->Turns)),
            flag("debuff", a->IsDebuff);
    else if (auto* a = cv::As<StatusPowerAction>(o))
        flag("percent", a->IsPercent), num("amount", float(a->Amount)), num("turns", float(a->Turns)),
            flag("debuff", a->IsDebuff);
    else if (auto* a = cv::As<ParticleLinkAction>(o))
        t += " inner=" + ActionText(a->Inner);
    else if (auto* a = cv::As<SpawnObjectsAction>(o))
    {
        // Both the entry trigger and the inner action may be missing here and are then written as
        // "-". The trigger is given by its class alone.
        num("mode", float(a->Mode));
        t += " entryTrigger=" + (a->EntryTrigger != nullptr ? ClassName(a->EntryTrigger) : std::string("-"));
        t += " inner=" + (a->Inner != nullptr ? ActionText(a->Inner) : std::string("-"));
    }
    else if (auto* a = cv::As<DefenseAction>(o))
        flag("percent", a->IsPercent), num("amount", a->Amount), num("turns", float(a->Turns)),
            flag("firstEvent", a->UseFirstEvent), flag("debuff", a->IsDebuff), flag("permanent", a->IsPermanent);
    else if (auto* a = cv::As<DefenseBonusAction>(o))
        num("amount", a->Amount), num("turns", float(a->Turns)), flag("debuff", a->IsDebuff),
            flag("oncePerEffect", a->OncePerEffect);
    else if (auto* a = cv::As<DamageTakenOnceAction>(o))
        num("amount", float(a->Amount));
    else if (auto* a = cv::As<AttackBonusAction>(o))
        num("amount", float(a->Amount)), num("turns", float(a->Turns)), flag("debuff", a->IsDebuff),
            flag("oncePerEffect", a->OncePerEffect);
    else if (auto* a = cv::As<ExtraMoveAction>(o))
        num("id", float(a->Id)), num("turns", float(a->Turns)), num("count", float(a->Count));
    else if (auto* a = cv::As<RangedGuardAction>(o))
        num("amount", float(a->Amount)), num("turns", float(a->Turns));
    else if (auto* a = cv::As<Status4Action>(o))
        num("turns", float(a->Turns));
    else if (auto* a = cv::As<Status6Action>(o))
        num("turns", float(a->Turns));
    else if (auto* a = cv::As<Status9Action>(o))
        num("turns", float(a->Turns));
    else if (auto* a = cv::As<Status5TimedAction>(o))
        num("amount", float(a->Amount)), num("turns", float(a->Turns));
    else if (auto* a = cv::As<EntryStepAction>(o))
        num("amount", float(a->Amount)), flag("increase", a->IsIncrease);
    else if (auto* a = cv::As<GaugeShiftAction>(o))
        num("amount", float(a->Amount)), flag("increase", a->IsIncrease);
    else if (auto* a = cv::As<TurnEndStrikeRecoveryAction>(o))
        num("power", float(a->Power)), num("rate", float(a->Rate)), num("amount", float(a->Amount)),
            num("turns", float(a->Turns));
    else if (auto* a = cv::As<ReportAction>(o))
        num("amount", float(a->Amount));
    else if (auto* a = cv::As<BarrierAction>(o))
        num("amount", float(a->Amount)), num("turns", float(a->Turns));
    else if (auto* a = cv::As<EvasionAction>(o))
        num("amount", float(a->Amount)), num("turns", float(a->Turns)), flag("debuff", a->IsDebuff);
    else if (auto* a = cv::As<RecoveryRateAction>(o))
        num("amount", float(a->Amount)), num("turns", float(a->Turns)), flag("debuff", a->IsDebuff);
    else if (auto* a = cv::As<UnitValueAction>(o))
        num("amount", float(a->Amount)), flag("percent", a->IsPercent), num("report", float(a->ReportAmount));
    else if (auto* a = cv::As<SelfEvasionAction>(o))
        num("amount", float(a->Amount)), num("turns", float(a->Turns)), num("value", float(a->Value));
    else if (auto* a = cv::As<FlashAction>(o))
        num("count", float(a->Count));
    else if (auto* a = cv::As<AreaStrikeAction>(o))
        num("A", float(a->A)), num("B", float(a->B)), num("C", float(a->C));
    else if (auto* a = cv::As<DamageConversionAction>(o))
        num("amount", float(a->Amount)), num("turns", float(a->Turns));
    else if (auto* a = cv::As<DamageTakenAction>(o))
        num("amount", float(a->Amount)), num("turns", float(a->Turns));
    else if (auto* a = cv::As<SceneCallAction>(o))
        num("count", float(a->Count));
    else if (auto* a = cv::As<CompositeAction>(o))
        for (Passive::SkillAction* inner : *a->Actions)
            t += " [" + ActionText(inner) + " id=" + std::to_string(inner->Id) + " value=" +
                 std::to_string(inner->Value) + " reporter=" + (inner->Reporter != nullptr ? "on" : "off") + "]";
    // For a composite, t now also holds its members, each with its id, value and whether it has a
    // reporter. Those three are not written for an action standing directly in an effect's list.
    return t;
}

// Gives the tests a holder unit, a skill row for each factory number and the text form of an
// effect. The usual path runs from KeysByFactory, which finds a logic key for a number, through
// RowOf, which finds or makes a row with that key, to the registry, which builds the effect, and
// on to Describe for the tests that compare golden texts.
class FactoryTableTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // Fetched after the base set-up, so that the master data is in place before the registry
        // is used.
        registry = SkillRegistry::get_Instance();
    }
    // skill: its first skill (an option status's marking reads its mode from that skill's asset).
    BattleUnit* Holder(SkillRecord* skill = nullptr)
    {
        auto* unit = cv::New<BattleUnit>();
        // The unit has 80 of 100 hit points. The survival and ratio tests count on these numbers:
        // a ratio of 0.8, and 10 points left after a hit of 70.
        TestUnitController* controller = TestUnitController::Make(2, 4100, 80, 100);
        controller->level = 5;
        if (skill != nullptr)
            controller->skill = skill;
        unit->SetController(controller);
        // Units made here are all on the enemy side, even those a test calls the defender. Tests
        // that need real opponents use PlacedUnit instead.
        unit->IsEnemy = true;
        unit->UnitNumber = 41;
        // The listener does nothing, so a recovery reported on the unit leaves the test's own
        // values alone.
        unit->RecoveryListener = BattleUnit::RecoveryHandler::FromLambda([](BattleUnit*, bool, float) {});
        return unit;
    }
    // The first key of each factory, by registration.
    std::map<int32_t, std::string> KeysByFactory()
    {
        // Finds out which factory serves a key by building an effect for each registered key and
        // reading the factory number from it. Several keys may lead to one factory; the first is
        // kept, so the choice follows the order of ForEach. Numbers no key leads to are absent
        // from the map, and callers check the count or supply a key before using at().
        std::map<int32_t, std::string> keys;
        // One probe row serves the whole loop with just its key changed. That is enough because
        // nothing but the factory number is read from the effects.
        auto* probe = cv::New<SkillRecord>();
        registry->EffectFactories->ForEach([&](const cv::Str& key, SkillEffectFactory*) {
            probe->logicKey = key;
            // Built without a holder, so this search attaches no triggers to a unit of the tests.
            // Keys that yield no effect are passed over.
            SkillEffect* effect = registry->CreateEffect(probe, nullptr, 1, 0);
            if (effect != nullptr && keys.count(effect->factory) == 0)
                keys[effect->factory] = Utf8(key);
        });
        return keys;
    }
    // The compiled-in row naming the key, or a patched row carrying it.
    SkillRecord* RowOf(const std::string& key, int32_t number, bool& patched)
    {
        const cv::Str text(key.c_str());
        // Takes the first row with the key. Several rows may share one, so the level values in the
        // golden text belong to the row that comes first in the table.
        SkillRecord* row = data->get_SkillTable()->Find([&](SkillRecord* r) { return r->logicKey == text; });
        patched = row == nullptr;
        if (row != nullptr)
            return row;
        // No row names the key, so one is made up. It is returned without being added to the skill
        // table and therefore cannot be found there by its id.
        row = cv::New<SkillRecord>();
        // The number stays readable in the id: factory 14 would get 990014.
        row->id = 990000 + number;
        row->logicKey = text;
        row->assetName = cv::Str("patched_asset");
        row->areaCode = 2;
        // The main and sub columns get different non-zero numbers, so mixing them up would show in
        // the written values.
        row->mainBase = 12, row->mainGrowth = 2, row->subBase = 6, row->subGrowth = 1;
        return row;
    }
    // Writes an effect as a head line, a line for each trigger, the selector and a line for each
    // action. The head line names the row and says whether it was patched, so a golden text that
    // changes because of the master data can be told from one that changes because of a factory.
    static std::string Describe(int32_t number, const std::string& key, SkillRecord* row, bool patched,
                                SkillEffect* effect)
    {
        std::string text = "A" + std::to_string(number) + " key=" + key + " skill=" + std::to_string(row->id) +
                           (patched ? " (patched row)" : "") + " value1=" + std::to_string(effect->Value1) +
                           " value2=" + std::to_string(effect->Value2) + "\n";
        for (int32_t i = 0; i < effect->TriggerCount(); ++i)
        {
            // Triggers are taken by index, so their order is part of the text; several tests here
            // rely on it when they ask for trigger 0 or 1. The kind is looked up by its number, so
            // the name table must follow the order of the kinds.
            SkillTrigger* trigger = effect->GetTrigger(i);
            text += "  trigger " + std::to_string(i) + " " + ClassName(trigger) +
                    " kind=" + kTriggerKindNames[int32_t(trigger->Kind)] +
                    " priority=" + std::to_string(trigger->Priority) +
                    " callback=" + OperationName(trigger->Callback, effect) +
                    " predicate=" + OperationName(trigger->Predicate, effect) + " gate=" + GateText(trigger->Gate) + "\n";
        }
        // The selector may be null and is then written as "-". The list of actions is dereferenced
        // without a check, so the effect must have one, even if it is empty.
        text += "  selector=" + OperationName(effect->Selector, effect) + "\n";
        for (Passive::SkillAction* action : *effect->Actions)
            text += "  action " + ActionText(action) + "\n";
        return text;
    }
    // Compares the text with the file of the given name under the source tree, so the result does
    // not depend on the directory the test is started from.
    static void ExpectGolden(const std::string& name, const std::string& text)
    {
        GameTests::ExpectGoldenText(std::string(VEXRA_SOURCE_DIR) + "/Game/Battle/Tests/Golden/" + name + ".txt", text);
    }

    SkillRegistry* registry = nullptr;
};

TEST_F(FactoryTableTest, EveryFactoryWithARowBuildsTheEffectOfItsGoldenTextAndAttachesItsTriggers)
{
    const std::map<int32_t, std::string> keys = KeysByFactory();
    std::string text;
    // Factory numbers start at 1 and the loop includes the last row.
    for (int32_t number = 1; number <= FactoryTable::LastRow(); ++number)
    {
        // Fatal, because keys.at() below would throw for a number that no key leads to.
        ASSERT_EQ(keys.count(number), 1u) << number;
        if (!FactoryTable::HasRow(number))
        {
            // A factory without a row still leaves a line in the text, so giving it a row later
            // changes the golden text at this place.
            text += "A" + std::to_string(number) + " key=" + keys.at(number) + " (no row: the effect alone)\n";
            continue;
        }
        bool patched = false;
        SkillRecord* row = RowOf(keys.at(number), number, patched);
        // A new holder for each factory keeps the triggers and bonuses of one effect from reaching
        // the next.
        BattleUnit* holder = Holder();
        SkillEffect* effect = registry->CreateEffect(row, holder, 3, 2, nullptr);
        ASSERT_NE(effect, nullptr) << number;
        // Confirms that the key really led back to the factory it was collected for, as the row
        // may come from the skill table rather than from the probe.
        EXPECT_EQ(effect->factory, number);
        EXPECT_GT(effect->TriggerCount(), 0) << number;
        // Every trigger went to the holder at once, and the holder is recorded as affected.
        EXPECT_TRUE(effect->IsAffected(holder)) << number;
        text += Describe(number, keys.at(number), row, patched, effect);
    }
    // One comparison for the whole table: a change to a single factory appears as a few differing
    // lines in one text. A fatal failure in the loop ends the test before this point.
    ExpectGolden("factory-table", text);
}

// The factories past the table's last row build option statuses (all but 103, which has its row,
// and 110, which builds none): each built once through the registry's option-status builder for the
// fixture holder, written the same way with its mode, against its own golden text.
TEST_F(FactoryTableTest, EveryOptionStatusFactoryBuildsTheStatusOfItsGoldenText)
{
    const std::map<int32_t, std::string> keys = KeysByFactory();
    std::vector<std::string> log;
    auto* presenter = cv::New<GameTests::PresenterProbe>();
    // The strong handle keeps the collector from freeing the presenter while the loop allocates
    // rows, units and effects; it is released once the loop is done.
    const uint32_t keep = cv::NewStrongHandle(presenter);
    // The probe writes to a vector on this test's stack, so it must not be used after the test
    // ends.
    presenter->log = &log;
    std::string text;
    for (int32_t number = FactoryTable::LastRow() + 1; number <= 111; ++number)
    {
        // Numbers that build no option status are still listed, so the text accounts for the whole
        // range up to 111.
        if (!SkillRegistry::IsOptionStatusFactory(number))
        {
            text += "A" + std::to_string(number) + " (builds no option status)\n";
            continue;
        }
        // A factory may have no registered key, because this builder is called by number and not
        // through a key. A made-up key then leads RowOf to a patched row.
        const std::string key = keys.count(number) != 0 ? keys.at(number) : "option_status_" + std::to_string(number);
        bool patched = false;
        SkillRecord* row = RowOf(key, number, patched);
        // The same row goes in as the skill and as the holder's first skill, so a mode read from
        // the holder's skill belongs to the effect being described.
        PassiveSkillEffect* effect = registry->BuildOptionStatus(number, row, presenter, Holder(row), 3, 2);
        ASSERT_NE(effect, nullptr) << number;
        text += Describe(number, key, row, patched, effect) + "  mode=" + std::to_string(effect->OptionMode) + "\n";
    }
    cv::FreeHandle(keep);
    ExpectGolden("option-statuses", text);
}

TEST_F(FactoryTableTest, TwoEffectsOfOneFactoryShareNoTriggerGateActionOrCapture)
{
    const std::map<int32_t, std::string> keys = KeysByFactory();
    bool patched = false;
    // Both effects come from one row with the same arguments, so they differ in their objects
    // alone and the checks below compare pointers.
    SkillRecord* row = RowOf(keys.at(14), 14, patched);
    SkillEffect* first = registry->CreateEffect(row, Holder(), 3, 2, nullptr);
    SkillEffect* second = registry->CreateEffect(row, Holder(), 3, 2, nullptr);
    for (int32_t i = 0; i < first->TriggerCount(); ++i)
    {
        EXPECT_NE(first->GetTrigger(i), second->GetTrigger(i));
        // The callbacks' bound objects hold an effect's working state. If two effects shared one,
        // an event on the first holder would alter the second effect.
        EXPECT_NE(first->GetTrigger(i)->Callback->BoundTarget(), second->GetTrigger(i)->Callback->BoundTarget());
    }
    EXPECT_NE(first->GetTrigger(0)->Gate, second->GetTrigger(0)->Gate);
    EXPECT_NE((*first->Actions)[0], (*second->Actions)[0]);
    // The notified trigger re-arms the first trigger's once gate.
    TriggerGate* gate = first->GetTrigger(0)->Gate;
    // Testing a once gate also spends it: the first call passes and the second fails. The order of
    // these lines therefore matters, and the last check passes only because the callback in
    // between armed the gate again.
    EXPECT_TRUE(gate->Test());
    EXPECT_FALSE(gate->Test());
    first->GetTrigger(1)->CallbackAs<UnitTriggerCallback>()->Invoke(TriggerKind::Notified, first->Holder);
    EXPECT_TRUE(gate->Test());
}

TEST_F(FactoryTableTest, TheCachedPredicatesAreMadeOnceAndSharedByEveryEffectBuiltLater)
{
    const std::map<int32_t, std::string> keys = KeysByFactory();
    // Builds a new effect on a new holder at each call, so equal results mean that the predicate
    // itself is shared and not that the same effect was returned twice.
    auto predicateOf = [&](int32_t number) {
        bool patched = false;
        SkillEffect* effect = registry->CreateEffect(RowOf(keys.at(number), number, patched), Holder(), 3, 2, nullptr);
        return effect->GetTrigger(0)->Predicate;
    };
    cv::DelegateBase* marked = predicateOf(63);
    EXPECT_EQ(predicateOf(63), marked);
    // Each cached predicate has its own index: factory 47 uses 0, factory 63 uses 1 and factory 64
    // uses 2. Storing one under another's index would hand later effects the wrong condition.
    EXPECT_EQ((*registry->CachedPredicates)[1], marked);
    EXPECT_EQ(predicateOf(47), (*registry->CachedPredicates)[0]);
    EXPECT_EQ(predicateOf(64), (*registry->CachedPredicates)[2]);
    EXPECT_NE(predicateOf(64), marked);
}

TEST_F(FactoryTableTest, TheCaptureCallbacksWriteTheActionsFromTheEventsValues)
{
    const std::map<int32_t, std::string> keys = KeysByFactory();
    // Returns the effect alone; whether the row was patched does not matter here, because the
    // expected values are worked out from the effect's own Value1.
    auto build = [&](int32_t number, BattleUnit* holder) {
        bool patched = false;
        return registry->CreateEffect(RowOf(keys.at(number), number, patched), holder, 3, 2, nullptr);
    };
    BattleUnit* holder = Holder();
    BattleUnit* defender = Holder();
    // The cells differ by 3 and by 1. Added up that is 4, the factor expected from factory 7; the
    // larger of the two, 3, is the distance the near and far checks below use.
    holder->set_CellRaw({2, 2});
    defender->set_CellRaw({5, 1});

    // Note 2: Value1 times the rows plus columns between the holder and the defender.
    SkillEffect* distance = build(7, holder);
    // The predicate does more than answer: it writes the amount into the action, so the action
    // holds the right value only after the predicate has run.
    EXPECT_TRUE(distance->GetTrigger(0)->PredicateAs<UnitPairTriggerPredicate>()->Invoke(holder, defender));
    EXPECT_EQ(cv::As<StatEntryAction>((*distance->Actions)[0])->Amount, float(distance->Value1 * 4));

    // Note 26: the damage split into the share taken once and the rest changed at once.
    SkillEffect* split = build(43, holder);
    EXPECT_TRUE(split->GetTrigger(0)->PredicateAs<UnitPairValueTriggerPredicate>()->Invoke(defender, holder, 200));
    // With a Value1 of 25, for example, this would be 0.75 * 200 = 150, leaving 50 for the other
    // action. Taking the rest by subtraction keeps the two parts adding up to the full 200
    // whatever the truncation does.
    const int32_t v = int32_t((1.0f - float(split->Value1) / 100.0f) * 200.0f);
    EXPECT_EQ(cv::As<DamageTakenOnceAction>((*split->Actions)[1])->Amount, v);
    EXPECT_EQ(cv::As<ValueChangeAction>((*split->Actions)[0])->Amount, 200 - v);
    // ... and the holder's bonus entry 29 was raised by Value1 before the trigger.
    EXPECT_EQ(holder->Controller->GetBonuses()->GetAt(29), float(split->Value1));

    // Notes 22 and 25: the distances are Chebyshev distances (3 here), compared with 1 and 2.
    EXPECT_TRUE(build(37, holder)->GetTrigger(0)->PredicateAs<UnitPairTriggerPredicate>()->Invoke(holder, defender));
    // At distance 3 the far condition of factory 37 holds and the near condition of factory 40
    // does not. The units swap places in the call because 37 looks from the holder as attacker,
    // while 40 has the holder as the one attacked.
    EXPECT_FALSE(build(40, holder)->GetTrigger(0)->PredicateAs<UnitPairTriggerPredicate>()->Invoke(defender, holder));
    // Now both differences are 1, so the distance is 1 and the two answers are reversed.
    defender->set_CellRaw({3, 3});
    EXPECT_TRUE(build(40, holder)->GetTrigger(0)->PredicateAs<UnitPairTriggerPredicate>()->Invoke(defender, holder));
    EXPECT_FALSE(build(37, holder)->GetTrigger(0)->PredicateAs<UnitPairTriggerPredicate>()->Invoke(holder, defender));

    // Note 40: the share of the damage taken from the defender and given to the holder at once; the
    // trigger's callback does not run.
    SkillEffect* opposed = build(71, holder);
    // False is the expected answer even though the work was done: the predicate has already
    // applied both changes.
    EXPECT_FALSE(opposed->GetTrigger(0)->PredicateAs<UnitAmountTriggerPredicate>()->Invoke(defender, 50));
    // The share is at least 1: a Value1 of 1 would give 0.5 and be raised to 1.
    const float g = std::max(float(opposed->Value1) / 100.0f * 50.0f, 1.0f);
    // Truncation toward zero treats both signs alike, so a share of 7.5 would take 7 and give 7.
    EXPECT_EQ(cv::As<ValueChangeAction>((*opposed->Actions)[0])->Amount, int32_t(-g));
    EXPECT_EQ(cv::As<ValueChangeAction>((*opposed->Actions)[1])->Amount, int32_t(g));

    // Note 28: the defender's HP ratio against Value1 percent (the defender has 80 of 100).
    SkillEffect* ratio = build(45, holder);
    // The expected answer is worked out from Value1, since the row may come from the skill table.
    // Equality counts as fulfilled.
    EXPECT_EQ(ratio->GetTrigger(0)->PredicateAs<UnitPairTriggerPredicate>()->Invoke(holder, defender),
              0.8f <= float(ratio->Value1) / 100.0f);
}

TEST_F(FactoryTableTest, TheLastSurvivalAndHealRowsGateTheirCallbacksByTheirOwnGates)
{
    const std::map<int32_t, std::string> keys = KeysByFactory();
    auto build = [&](int32_t number, BattleUnit* holder) {
        bool patched = false;
        return registry->CreateEffect(RowOf(keys.at(number), number, patched), holder, 3, 2, nullptr);
    };
    // Note 47: the holder is left at 1 hit point once; the trigger's own gate is the same once gate.
    BattleUnit* holder = Holder();
    SkillEffect* survive = build(78, holder);
    // The two amounts are the unit's hit points and the damage, here 80 and 200, so the hit would
    // be lethal.
    auto* defeat = survive->GetTrigger(0)->PredicateAs<AmountPairTriggerPredicate>();
    // The predicate itself sets the hit points to 1 and spends the gate, which is why the same
    // call is refused afterwards.
    EXPECT_TRUE(defeat->Invoke(80, 200));
    EXPECT_EQ(holder->GetHp(), 1);
    EXPECT_FALSE(defeat->Invoke(80, 200));
    EXPECT_FALSE(survive->GetTrigger(0)->Gate->Test());

    // Note 49: the counted gate is read, not advanced, by the predicate; below Value1 percent nothing.
    SkillEffect* counted = build(79, Holder());
    auto* limited = cv::As<LimitedCountGate>(counted->GetTrigger(0)->Gate);
    // Fatal, because the gate's counter and limit are used directly below.
    ASSERT_NE(limited, nullptr);
    auto* rise = counted->GetTrigger(0)->PredicateAs<AmountPairTriggerPredicate>();
    // 1 of 100 hit points lies below the effect's percentage and is refused, while 80 is enough.
    // The second amount is the same in both calls, so the hit points decide.
    EXPECT_FALSE(rise->Invoke(1, 5));
    EXPECT_TRUE(rise->Invoke(80, 5));
    // The counter is pushed past the limit by hand, because asking the predicate does not move it.
    // The next call repeats the arguments that were accepted before, so the gate is the only
    // reason for the refusal.
    limited->Counter = limited->Limit + 1;
    EXPECT_FALSE(rise->Invoke(80, 5));

    // Note 59: each healing record id is admitted once; the holder's own heals and the effect's own
    // record never are.
    SkillEffect* heal = build(85, holder);
    // The healing condition sits on the second trigger of this effect, hence index 1.
    auto* admit = heal->GetTrigger(1)->PredicateAs<UnitPairAmountTriggerPredicate>();
    BattleUnit* other = Holder();
    auto* record = cv::New<EffectRecordAction>(other, false, 10.0f);
    record->Id = 5;
    // Refusing the holder's own heal does not use up record id 5: the next line is admitted with
    // the same record.
    EXPECT_FALSE(admit->Invoke(holder, record, 10));
    EXPECT_TRUE(admit->Invoke(other, record, 10));
    EXPECT_FALSE(admit->Invoke(other, record, 10));
    // This id has not been admitted before, so the refusal that follows comes from its being the
    // effect's own and not from a repeat.
    record->Id = heal->SkillId;
    EXPECT_FALSE(admit->Invoke(other, record, 10));
}

TEST_F(FactoryTableTest, TheSaveRowKeepsADefenderAtOneHitPointOnlyWithinATenthAndWhileItsGateIsArmed)
{
    const std::map<int32_t, std::string> keys = KeysByFactory();
    auto build = [&](int32_t number, BattleUnit* holder) {
        bool patched = false;
        return registry->CreateEffect(RowOf(keys.at(number), number, patched), holder, 3, 2, nullptr);
    };
    // Note 45 (the defender has 80 of 100): a ratio after the hit above 0.1 is never saved, one at
    // exactly 0.1 is (and keeps its hit points), and a lethal hit is raised so that 1 is left; the
    // trigger's once gate must be armed.
    SkillEffect* save = build(77, Holder());
    // The first argument is the attacker. It is null in these calls, so the condition has to
    // manage without one.
    auto* admits = save->GetTrigger(0)->PredicateAs<UnitPairValueTriggerPredicate>();
    BattleUnit* defender = Holder();
    // 80 - 69 leaves 11 of 100, a ratio of 0.11 and just above the border; a hit of 70 leaves 10,
    // which is exactly 0.1.
    EXPECT_FALSE(admits->Invoke(nullptr, defender, 69));
    EXPECT_TRUE(admits->Invoke(nullptr, defender, 70));
    EXPECT_EQ(defender->GetHp(), 80);
    // The hit points go up from 80 to 91 before the damage is taken, so that 91 - 90 leaves 1. The
    // call is admitted although the one before was too, so the predicate reads the gate without
    // spending it.
    EXPECT_TRUE(admits->Invoke(nullptr, defender, 90));
    EXPECT_EQ(defender->GetHp() - 90, 1);
    cv::As<OnceGate>(save->GetTrigger(0)->Gate)->Armed = false;
    // Uses a new unit with 80 hit points, because the first now has 91. A hit of 95 is lethal and
    // would be admitted if the gate were armed.
    EXPECT_FALSE(admits->Invoke(nullptr, Holder(), 95));
}

TEST_F(FactoryTableTest, TheOpponentsStrikeRowAttachesItsHitTriggerToEachOpponentOnceHoweverOftenItIsCalled)
{
    const std::map<int32_t, std::string> keys = KeysByFactory();
    // The unit list is shared between tests, so it is emptied first; a unit left behind could
    // count as a further opponent.
    BattleUnitList::get_Instance()->Clear();
    BattleUnit* holder = GameTests::PlacedUnit(1, true, {2, 2});
    // Placed on the other side and one cell away from the holder, so that the effect has an
    // opponent to find.
    BattleUnit* opponent = GameTests::PlacedUnit(2, false, {3, 2});
    bool patched = false;
    SkillEffect* effect = registry->CreateEffect(RowOf(keys.at(83), 83, patched), holder, 3, 2, nullptr);
    // Counts the opponent's entries for handler kind 9. The handler may not exist until something
    // is attached, and that counts as 0.
    auto handlers = [&] {
        auto* handler = opponent->GetHandlerOf<9>();
        return handler == nullptr ? 0 : handler->EntryCount();
    };
    // Measured after the effect is built and before the callback runs, so the comparison covers
    // just what the two calls add.
    const int32_t before = handlers();
    auto* call = effect->GetTrigger(0)->CallbackAs<UnitTriggerCallback>();
    call->Invoke(TriggerKind::RoundCall, holder);
    // The second call finds the opponent already recorded as affected and must leave it alone: one
    // more entry than before, not two.
    call->Invoke(TriggerKind::RoundCall, holder);
    EXPECT_EQ(handlers(), before + 1);
    EXPECT_TRUE(effect->IsAffected(opponent));
    BattleUnitList::get_Instance()->Clear();
}
}  // namespace
