/*
 * Builds option statuses from a table of rows and runs their battle callbacks. BuildOptionStatus
 * finds the row, fills one OptionCapture with the skill's values, has the row make the inner
 * action, entry trigger and provider, and hands them to one of four creation methods, which gates
 * the turn-end trigger and attaches the effect. Later the provider picks the entries to mark, and
 * using one reaches a callback on the capture if the row has a trigger. The callback may adjust
 * Inner, then plays the skill, and Inner is applied when the presentation reports back. Values
 * written to the capture stay until overwritten.
 */
#include "Game/Battle/Passive/OptionStatuses.h"

#include <algorithm>
#include <iterator>

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/HookModifiers.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/Descriptors/TriggerStage.h"
#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Battle/Passive/ObjectActions.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/Passive/StrikeActions.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Battle/CellAction.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Player/Units/BattleController.h"

namespace Game::Passive
{
// The table's helpers (named: the batched builds join the files' unnamed namespaces).
namespace OptionTable
{
// The record of the skill whose turn predicate raises the skill signal of the unit it admits.
constexpr int32_t kSignalSkill = 312009;

// The presenter as one of the play controller's other faces (null when it is not one).
template <class I>
I* StageAs(ISkillPresenter* presenter)
{
    return cv::As<I>(Require(presenter)->CvObject());
}

// Returns the concrete action type, so Announced can go on to set its Reporter and a row can still
// use the derived class.
template <class A>
A* WithId(OptionCapture* capture, A* action)
{
    action->Id = capture->Record->id;
    return action;
}
// With id, and the presenter's announce callback as its Reporter.
template <class A>
A* Announced(OptionCapture* capture, A* action)
{
    WithId(capture, action)->Reporter = SkillEffect::ReporterOf(capture->Presenter);
    return action;
}

cv::List<BattleUnit*>* TargetsOf(BattleUnit* unit)
{
    auto* list = cv::New<cv::List<BattleUnit*>>();
    list->Add(unit);
    return list;
}

// The holder's entries that pass, in list order.
template <class Accept>
cv::List<CellAction*>* EntriesOf(BattleUnit* holder, Accept accept)
{
    // A null holder or a holder without an entry list raises, while null entries inside the list
    // are skipped, so accept is never called with null.
    if (Require(holder)->Actions == nullptr)
        cv::ThrowNullReference();
    auto* result = cv::New<cv::List<CellAction*>>();
    for (CellAction* entry : *holder->Actions)
        if (entry != nullptr && accept(entry))
            result->Add(entry);
    return result;
}
bool IsFree(CellAction* entry) { return entry->kind == CellAction::kReachable || entry->kind == CellAction::kNear; }
bool IsOccupied(CellAction* entry) { return entry->kind == CellAction::kStrike; }
// A list of one of the candidates (the battle's picking helper), or the empty list.
cv::List<CellAction*>* OneOf(cv::List<CellAction*>* candidates)
{
    // The result is always a new list, and PickOne is reached only with at least one candidate.
    auto* result = cv::New<cv::List<CellAction*>>();
    if (candidates->get_Count() > 0)
        result->Add(RandomUtil::PickOne(candidates));
    return result;
}

// HalfSp needs no capture, so it is bound as a static function and one cached delegate can serve
// the guarded statuses of different holders.
cv::DelegateBase* MakeHalfSp() { return cv::BindStatic<&OptionCapture::HalfSp>(); }
}  // namespace OptionTable
namespace OT = OptionTable;

// --- play ------------------------------------------------------------------------------------------

void OptionCapture::Play(BattleUnit* unit, cv::List<BattleUnit*>* targets, cv::List<BattleUnit*>* receivers)
{
    // Each call gets its own OptionPlay, so a second play started before the first has finished
    // does not replace the first one's receivers. Both still share the capture's Inner. Here unit
    // plays the skill, targets are what the presenter is given to show, and receivers are the
    // units Inner is applied to at the end.
    auto* play = cv::New<OptionPlay>();
    play->capture = this;
    play->receivers = receivers;
    Require(Presenter)->PlaySkill(unit, targets, Require(Record)->id, Priority, cv::Bind<&OptionPlay::Done>(play));
}

void OptionPlay::Done()
{
    // Inner is read when the presentation ends, not when it starts, so an amount changed in
    // between is the one applied. Null or empty receivers apply nothing.
    SkillAction* inner = Require(capture)->Inner;
    for (int32_t i = 0; receivers != nullptr && i < receivers->get_Count(); ++i)
        Require(inner)->Apply((*receivers)[i]);
}

void OptionPlay::DoneOnEntry()
{
    // The modifier is made on first need and kept on the capture, so later plays reuse it.
    if (capture->Inner == nullptr)
        capture->Inner = capture->MakePenetration();
    // The entry is looked at again once the presentation is over: the unit then first on it gets
    // the modifier, and the target chosen at the start is only the fallback for a missing or empty
    // entry.
    BattleUnit* first = entry == nullptr ? nullptr : entry->FirstUnit();
    capture->Inner->Apply(first != nullptr ? first : played);
}

SkillAction* OptionCapture::MakePenetration()
{
    // Value2 is read at the time of the call, so the capture's values must be filled in before a
    // row asks for this action.
    return OT::Announced(this, cv::New<PenetrationAction>(Holder, Value2, true, true, true, true));
}

// --- trigger callbacks -----------------------------------------------------------------------------

void OptionCapture::AttackByDistance(TriggerKind, BattleUnit* attacker, BattleUnit* defender)
{
    // The attacker's Partner is preferred over the defender reported by the trigger, and the
    // distance is measured to whichever is chosen.
    BattleUnit* other = Require(attacker)->Partner != nullptr ? attacker->Partner : defender;
    // The amount grows with distance and has to be set before Play, because Inner is shared by all
    // attacks: a Value1 of 5 at distance 3 gives 15. The cast relies on the row having built a
    // StatEntryAction.
    cv::As<StatEntryAction>(Inner)->Amount =
        float(Value1 * GridCell::GridDistance(attacker->get_Cell(), Require(other)->get_Cell()));
    Play(attacker, OT::TargetsOf(attacker), OT::TargetsOf(attacker));
}

void OptionCapture::AttackPayingHp(TriggerKind, BattleUnit* attacker, BattleUnit*)
{
    // The price is Value1 percent of the current HP, cut to a whole number but at least 1: 10
    // percent of 57 HP is 5.7 and costs 5, while 10 percent of 3 HP is 0.3 and costs 1.
    const int32_t paid =
        std::max(1, int32_t(float(Value1 * Require(attacker)->GetHp()) / 100.0f));
    attacker->NotifyRecovered(true, float(-paid));
    attacker->ChangeHpAndRefresh(false, float(-paid));
    // Showing the number is optional: with a presenter that is no ITriggerStage the HP is paid all
    // the same.
    if (auto* stage = OT::StageAs<ITriggerStage>(Presenter))
        stage->ShowUnitNumber(attacker, paid, 0);
    // Inner was built with a rate of 0; the real rate is written here, before the play that
    // applies it.
    cv::As<CriticalRateAction>(Inner)->Amount = Value2;
    Play(attacker, OT::TargetsOf(attacker), OT::TargetsOf(attacker));
}

void OptionCapture::AttackOnDefender(TriggerKind, BattleUnit* attacker, BattleUnit* defender)
{
    Play(attacker, OT::TargetsOf(defender), OT::TargetsOf(defender));
}

void OptionCapture::AttackWithDebuff(TriggerKind, BattleUnit* attacker, BattleUnit*)
{
    // This stat entry is a second action beside Inner, made anew for each attack and applied to
    // the attacker at once. Inner follows only after the presentation, which shows the holder as
    // target although the attacker is the receiver.
    auto* lowering = OT::Announced(this, cv::New<StatEntryAction>(attacker, Value1, true, 0, true, true));
    lowering->Apply(attacker);
    Play(attacker, OT::TargetsOf(Holder), OT::TargetsOf(attacker));
}

void OptionCapture::AttackOnAttacker(TriggerKind, BattleUnit* attacker, BattleUnit*)
{
    Play(attacker, OT::TargetsOf(attacker), OT::TargetsOf(attacker));
}

void OptionCapture::BeforeHitOnDefender(TriggerKind, BattleUnit*, BattleUnit* defender)
{
    // The defender plays the skill on itself here, whereas HitOnDefender lets the holder play it
    // on the defender.
    Play(defender, OT::TargetsOf(defender), OT::TargetsOf(defender));
}

void OptionCapture::HitOnDefender(TriggerKind, BattleUnit* defender, int32_t)
{
    Play(Holder, OT::TargetsOf(defender), OT::TargetsOf(defender));
}

void OptionCapture::EntryAreaStrike(TriggerKind, BattleUnit* unit, System::Object*)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    // The area is centred on the holder's own cell, not on the entry that was used, and takes its
    // shape from the capture's AreaCode.
    cv::List<GridCell>* cells = BattleCalc::get_Instance()->GetAreaCells(AreaCode, Require(Holder)->get_Cell(), false);
    if (auto* stage = OT::StageAs<ITriggerStage>(Presenter))
        stage->MarkCells(cells, 4);
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    for (GridCell cell : *cells)
        if (BattleUnit* opponent = units->FindOpponentAt(Holder, cell))
            targets->Add(opponent);
    // The recovery scales with the opponents found and reaches the holder before the presentation
    // starts: 3 opponents and a Value2 of 10 give 30, and none gives 0. Recovery exists only when
    // the row's inner step created it, hence the Require.
    Require(Recovery)->Amount = float(targets->get_Count() * Value2);
    Recovery->Apply(Holder);
    Play(unit, targets, targets);
}

void OptionCapture::EntryOnUnit(TriggerKind, BattleUnit* unit, System::Object*)
{
    Play(unit, OT::TargetsOf(unit), OT::TargetsOf(unit));
}

void OptionCapture::EntryOnAllies(TriggerKind, BattleUnit* unit, System::Object*)
{
    // One list serves as both targets and receivers, so the units shown are also those that get
    // Inner.
    cv::List<BattleUnit*>* allies = BattleUnitList::get_Instance()->GetAllies(unit);
    Play(unit, allies, allies);
}

void OptionCapture::EntryOnOpponents(TriggerKind, BattleUnit* unit, System::Object*)
{
    cv::List<BattleUnit*>* opponents = BattleUnitList::get_Instance()->GetOpponents(unit);
    Play(unit, opponents, opponents);
}

void OptionCapture::EntryOnPartnerOrFirst(TriggerKind, BattleUnit* unit, System::Object* entryObject)
{
    // The entry can be null, since ObjectListAction fires with null when no marked entry lies on
    // the unit's cell; then only the Partner can supply a target.
    auto* entry = cv::As<CellAction>(entryObject);
    BattleUnit* target = Require(unit)->Partner;
    if (target == nullptr && entry != nullptr)
        target = entry->FirstUnit();
    // Without a target the skill is not played at all, so nothing is applied either.
    if (target == nullptr)
        return;
    // Play is bypassed because its completion knows only a receiver list, while DoneOnEntry needs
    // the entry to look up its first unit again.
    auto* play = cv::New<OptionPlay>();
    play->capture = this;
    play->entry = entry;
    play->played = target;
    Require(Presenter)->PlaySkill(unit, OT::TargetsOf(target), Require(Record)->id, Priority,
                                  cv::Bind<&OptionPlay::DoneOnEntry>(play));
}

// --- predicates ------------------------------------------------------------------------------------

bool OptionCapture::ReadyUnit(BattleUnit* unit)
{
    if (Require(unit)->TurnMode > 0)
        return false;
    // This test has a side effect: for the signal skill, a unit that passes also raises its kind
    // 25 event. It should therefore run once per use and not serve as a plain query.
    if (Require(Record)->id == OT::kSignalSkill)
        unit->RaiseKind25(unit);
    return true;
}

bool OptionCapture::HitShare(BattleUnit*, int32_t damage)
{
    // Stores Value2 percent of the damage, cut to a whole number, as the strike's Rate: 30 percent
    // of 45 is 13.5 and gives 13. Every hit overwrites the Rate of the one shared Inner, and the
    // predicate itself never refuses.
    cv::As<TurnEndStrikeAction>(Inner)->Rate = float(int32_t(float(Value2) / 100.0f * float(damage)));
    return true;
}

bool OptionCapture::PaysSp(BattleUnit* unit)
{
    // The payment happens inside the predicate, which then admits the unit whatever its SP. The SP
    // condition is HalfSp, tested on the turn trigger, so each extra call here would cost Value1
    // again.
    Require(unit)->ChangeSpRaw(-Value1, false);
    return true;
}

bool OptionCapture::HalfSp(BattleUnit* unit)
{
    IUnitController* view = Require(Require(unit)->GetController());
    // Both numbers are turned into floats first, as a whole-number division would give 0 for
    // anything below the maximum. The limit is inclusive: 25 of 50 passes and 24 of 50, at 48
    // percent, does not.
    return float(unit->GetSp()) / float(view->GetMaxSp()) * 100.0f >= 50.0f;
}

// --- providers -------------------------------------------------------------------------------------

cv::List<CellAction*>* OptionCapture::FreeEntries() { return OT::EntriesOf(Holder, OT::IsFree); }
cv::List<CellAction*>* OptionCapture::OccupiedEntries() { return OT::EntriesOf(Holder, OT::IsOccupied); }

cv::List<CellAction*>* OptionCapture::OccupiedBeside()
{
    // The holder's cell is copied when the entries are picked; a Manhattan distance of at most 1
    // leaves the orthogonal neighbours and the cell itself, without diagonals.
    const GridCell home = Require(Holder)->get_Cell();
    return OT::EntriesOf(Holder, [home](CellAction* entry) {
        return OT::IsOccupied(entry) && GridCell::ManhattanDistance(entry->cell, home) <= 1;
    });
}

cv::List<CellAction*>* OptionCapture::OccupiedBeyondOne()
{
    // Uses GridDistance where OccupiedBeside uses ManhattanDistance, so the two lists should not
    // be assumed to complement each other.
    const GridCell home = Require(Holder)->get_Cell();
    return OT::EntriesOf(Holder, [home](CellAction* entry) {
        return OT::IsOccupied(entry) && GridCell::GridDistance(entry->cell, home) > 1;
    });
}

cv::List<CellAction*>* OptionCapture::RandomOccupied() { return SkillRegistry::PickRandomOccupiedEntry(Holder); }

cv::List<CellAction*>* OptionCapture::RandomOccupiedWhenReady()
{
    // Returns an empty list before any random pick is made; SpawnObjectsAction marks nothing for
    // it, just as for null.
    if (Require(Holder)->TurnMode > 0)
        return cv::New<cv::List<CellAction*>>();
    return SkillRegistry::PickRandomOccupiedEntry(Holder);
}

cv::List<CellAction*>* OptionCapture::RandomKind5() { return SkillRegistry::PickRandomKind5Entry(Holder); }

// Keeps the strike entries whose area would cover at least two different opponents without a mark
// effect. The area uses the holder's AreaCode, not the one on the capture, and is centred on each
// entry's cell in turn.
cv::List<CellAction*>* OptionCapture::CrowdedEntries()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    BattleCalc* calc = BattleCalc::get_Instance();
    auto* result = cv::New<cv::List<CellAction*>>();
    for (CellAction* entry : *OccupiedEntries())
    {
        // Holds the opponents already counted for this entry, so one found on several cells counts
        // once: cells giving A, A and B count two.
        auto* counted = cv::New<cv::List<BattleUnit*>>();
        for (GridCell cell : *calc->GetAreaCells(Holder->AreaCode, entry->cell, false))
        {
            BattleUnit* unit = units->FindOpponentAt(Holder, cell);
            if (unit == nullptr || unit->HasMarkEffect() || counted->Contains(unit))
                continue;
            // Targets are added while counting, so an entry that ends with a single opponent keeps
            // that target even though it is not returned.
            entry->AddTarget(unit);
            counted->Add(unit);
            // The second opponent settles it; leaving the loop here keeps the entry from being
            // listed twice and stops adding further targets.
            if (counted->get_Count() > 1)
            {
                result->Add(entry);
                break;
            }
        }
    }
    return result->get_Count() > 0 ? result : nullptr;
}

// Picks one free entry near the fighting. With strike entries present it is a random free entry
// within two steps of a randomly chosen one; without them it is the free entry closest to the
// first opponent in the list, which need not be the nearest opponent.
cv::List<CellAction*>* OptionCapture::NearestFreeEntry()
{
    cv::List<CellAction*>* occupied = OccupiedEntries();
    cv::List<CellAction*>* free = FreeEntries();
    if (occupied->get_Count() == 0)
    {
        cv::List<BattleUnit*>* opponents = BattleUnitList::get_Instance()->GetOpponents(Holder);
        // With no opponent to approach, the choice falls back to a random entry in range 1.
        if (opponents == nullptr || opponents->get_Count() == 0)
            return SkillRegistry::PickRandomEntryInRange(Holder, 1);
        const GridCell first = (*opponents)[0]->get_Cell();
        auto* result = cv::New<cv::List<CellAction*>>();
        CellAction* chosen = nullptr;
        // Starting at 999 ignores entries farther away than that. Because the comparison is <=,
        // the last of equally close entries wins: distances 4, 2, 2 choose the third.
        int32_t best = 999;
        for (CellAction* entry : *free)
            if (const int32_t steps = GridCell::ManhattanDistance(entry->cell, first); steps <= best)
                chosen = entry, best = steps;
        if (chosen != nullptr)
            result->Add(chosen);
        return result;
    }
    const GridCell anchor = RandomUtil::PickOne(occupied)->cell;
    auto* near = cv::New<cv::List<CellAction*>>();
    for (CellAction* entry : *free)
        if (GridCell::ManhattanDistance(entry->cell, anchor) <= 2)
            near->Add(entry);
    // Gives an empty list when no free entry lies within two steps of the anchor.
    return OT::OneOf(near);
}

// --- the table -------------------------------------------------------------------------------------

namespace OptionTable
{
// Selects which of the four creation methods gates the turn-end trigger. Once takes no odds, so
// the odds of such a row have no effect.
enum class Creation : uint8_t
{
    Chance,
    EveryNth,
    Guarded,
    Once,
};
// The chance (or period) the creation gets: 100, Value1, or the period 3.
enum class Odds : uint8_t
{
    Full,
    Value1,
    Period3,
};

// One status as data. BuildOptionStatus calls the functions in the order inner, trigger, provider,
// extra, and the later ones may use what the earlier ones left on the capture, such as a gate
// prepared for the extra step.
struct OptionRow
{
    int16_t number;
    SkillAction* (*inner)(OptionCapture*);
    // Null: no entry trigger.
    SkillTrigger* (*trigger)(OptionCapture*);
    ObjectListProvider* (*provider)(OptionCapture*);
    Creation creation;
    Odds odds;
    // Becomes the effect's OptionMode; it is separate from the Mode that SpawnObjectsAction
    // derives from a skill name.
    int8_t mode;
    // Null: no extra step.
    void (*extra)(OptionCapture*, PassiveSkillEffect*);
};

// Taking the method as a template argument makes each binding a plain function, which a constexpr
// row can point to; the delegate itself is made only when a status is built.
template <auto M>
ObjectListProvider* Provider(OptionCapture* capture)
{
    return cv::Bind<M>(capture);
}
template <class T, auto M>
SkillTrigger* Trigger(OptionCapture* capture)
{
    return cv::New<T>(cv::Bind<M>(capture));
}
template <class T, auto M, auto P>
SkillTrigger* TriggerWith(OptionCapture* capture)
{
    // Callback and predicate are bound to the same capture, which lets a predicate such as
    // HitShare write a value into Inner that the callback then plays.
    SkillTrigger* trigger = cv::New<T>(cv::Bind<M>(capture));
    trigger->Predicate = cv::Bind<P>(capture);
    return trigger;
}

// The rows' capture type, short.
using Opt = OptionCapture;
// Null when the presenter does not offer this interface; only a null presenter raises.
IPassiveStage* StrikeStage(OptionCapture* c) { return StageAs<IPassiveStage>(c->Presenter); }

// There are no rows for 103 and 110, so BuildOptionStatus returns null for them. Row 95 has no
// entry trigger, which makes ObjectListAction apply its inner action directly to the holder.
constexpr OptionRow kOptionRows[] = {
    {95, [](Opt* c) -> SkillAction* { return cv::New<AlliesRecordAction>(c->Holder, c->Value1, c->Value2, false); },
     nullptr, &Provider<&Opt::FreeEntries>, Creation::Chance, Odds::Full, 3, nullptr},
    {96,
     [](Opt* c) -> SkillAction* {
         // No amount is given, because AttackByDistance works it out for each attack.
         auto* p = cv::New<StatEntryAction>(c->Holder, false);
         p->IsPercent = true, p->Turns = 0, p->OncePerEffect = true;
         return Announced(c, p);
     },
     &Trigger<AttackTrigger, &Opt::AttackByDistance>, &Provider<&Opt::OccupiedEntries>, Creation::Chance, Odds::Full, 1,
     nullptr},
    {97,
     [](Opt* c) -> SkillAction* { return Announced(c, cv::New<CriticalRateAction>(c->Holder, 0, true, 0, false)); },
     &Trigger<AttackTrigger, &Opt::AttackPayingHp>, &Provider<&Opt::OccupiedBeside>, Creation::Chance, Odds::Full, 4,
     nullptr},
    {98,
     [](Opt* c) -> SkillAction* {
         auto* p = cv::New<Status10Action>(c->Holder);
         p->Turns = c->Value2;
         return Announced(c, p);
     },
     &Trigger<AttackTrigger, &Opt::AttackOnDefender>, &Provider<&Opt::RandomOccupied>,
     Creation::Chance, Odds::Value1, 4,
     nullptr},
    {99,
     [](Opt* c) -> SkillAction* {
         // Starts at 0 and is kept on the capture beside Inner, since EntryAreaStrike sets its
         // amount and applies it apart from the strike.
         c->Recovery = cv::New<EffectRecordAction>(c->Holder, false, 0.0f);
         const int32_t slot = SkillRegistry::FindSkillSlot(c->Holder, c->Record->id);
         return cv::New<StrikeAction>(c->Holder, StrikeStage(c), slot);
     },
     &Trigger<ActionEntryTrigger, &Opt::EntryAreaStrike>, &Provider<&Opt::RandomOccupied>, Creation::EveryNth,
     Odds::Period3, 4, nullptr},
    {100, [](Opt* c) -> SkillAction* { return Announced(c, cv::New<OpponentsAction>(c->Holder, StrikeStage(c))); },
     &Trigger<AttackTrigger, &Opt::AttackWithDebuff>, &Provider<&Opt::CrowdedEntries>, Creation::Chance, Odds::Full, 4,
     nullptr},
    {101, [](Opt* c) -> SkillAction* { return cv::New<NoticeAction>(c->Holder, StrikeStage(c), c->Record); },
     [](Opt* c) {
         SkillTrigger* trigger = TriggerWith<ActionEntryTrigger, &Opt::EntryOnUnit, &Opt::ReadyUnit>(c);
         // This gate sits on the entry trigger, while the Value1 chance belongs to the turn
         // trigger. It is also stored on the capture because the effect that must subscribe it
         // does not exist yet; the row's extra step does that later.
         trigger->Gate = c->PreparedGate = cv::New<OnceGate>();
         return trigger;
     },
     &Provider<&Opt::RandomOccupiedWhenReady>, Creation::Chance, Odds::Value1, 4,
     [](Opt* c, PassiveSkillEffect* effect) { effect->SubscribeGate(c->Holder, c->PreparedGate); }},
    {102,
     [](Opt* c) -> SkillAction* {
         // The Rate of 0 is only a start value; HitShare replaces it from the damage dealt.
         auto* p = cv::New<TurnEndStrikeAction>(c->Holder, StrikeStage(c), c->Priority, 0.0f);
         p->Turns = 2;
         return p;
     },
     &TriggerWith<HitDealtTrigger, &Opt::HitOnDefender, &Opt::HitShare>, &Provider<&Opt::RandomOccupied>,
     Creation::Chance,
     Odds::Value1, 4, nullptr},
    {104,
     [](Opt* c) -> SkillAction* {
         auto* p = cv::New<StatEntryAction>(c->Holder, true);
         // Value2 is the amount granted; Value1 is the SP price that PaysSp takes when the entry
         // is used.
         p->OncePerEffect = true, p->Turns = 0, p->Amount = float(c->Value2);
         return Announced(c, p);
     },
     &TriggerWith<ActionEntryTrigger, &Opt::EntryOnUnit, &Opt::PaysSp>, &Provider<&Opt::RandomOccupied>,
     Creation::Guarded,
     Odds::Full, 4, nullptr},
    {105,
     [](Opt* c) -> SkillAction* {
         // The capture holds a single Inner, so two actions for the same receivers are wrapped in
         // one composite.
         auto* actions = cv::New<cv::List<SkillAction*>>();
         actions->Add(Announced(c, cv::New<DefenseAction>(c->Holder, c->Value2, true, true, c->Value1)));
         actions->Add(WithId(c, cv::New<Status5Action>(c->Holder, c->Value1)));
         return Announced(c, cv::New<CompositeAction>(c->Holder, actions));
     },
     &Trigger<ActionEntryTrigger, &Opt::EntryOnAllies>, &Provider<&Opt::NearestFreeEntry>,
     Creation::Once, Odds::Full, 3,
     nullptr},
    {106,
     [](Opt* c) -> SkillAction* {
         auto* actions = cv::New<cv::List<SkillAction*>>();
         actions->Add(Announced(c, cv::New<Status13Action>(c->Holder)));
         actions->Add(Announced(c, cv::New<Status12Action>(c->Holder)));
         return cv::New<CompositeAction>(c->Holder, actions);
     },
     &Trigger<AttackTrigger, &Opt::AttackOnDefender>, &Provider<&Opt::OccupiedEntries>,
     Creation::Chance, Odds::Value1, 4,
     nullptr},
    {107,
     [](Opt* c) -> SkillAction* {
         auto* p = cv::New<StatEntryAction>(c->Holder, c->Value2, true, 0, false, true);
         p->OncePerEffect = true;
         return Announced(c, p);
     },
     &Trigger<AttackTrigger, &Opt::AttackOnAttacker>, &Provider<&Opt::OccupiedBeyondOne>,
     Creation::Chance, Odds::Full, 4,
     [](Opt* c, PassiveSkillEffect*) {
         // The move bonus is put on the holder while the status is being built, so neither the
         // turn gate nor the use of an entry controls it. Each further build for the same holder
         // adds another one.
         auto* move = cv::New<ExtraMoveStatus>();
         move->SkillId = c->Record->id;
         move->MoveBonus = c->Value1;
         // The holder's list is created on demand, and an existing one is extended so that other
         // modifiers stay.
         if (c->Holder->MoveModifiers == nullptr)
             c->Holder->MoveModifiers = cv::New<cv::List<UnitStatus*>>();
         c->Holder->MoveModifiers->Add(move);
     }},
    {108,
     [](Opt* c) -> SkillAction* {
         auto* components = cv::New<cv::List<EffectComponent*>>();
         components->Add(cv::New<StatModifierComponent>(true, true, true, float(c->Value2)));
         components->Add(cv::New<CriticalRateModifierComponent>(c->Value2, true, true));
         return Announced(c, cv::New<MultiComponentAction>(c->Holder, components, c->Value2, true, 1));
     },
     &Trigger<ActionEntryTrigger, &Opt::EntryOnOpponents>, &Provider<&Opt::RandomKind5>,
     Creation::Chance, Odds::Value1, 2,
     nullptr},
    {109, [](Opt* c) -> SkillAction* { return c->MakePenetration(); },
     &Trigger<ActionEntryTrigger, &Opt::EntryOnPartnerOrFirst>, &Provider<&Opt::RandomOccupied>, Creation::Chance,
     Odds::Value1, 4, nullptr},
    {111, [](Opt* c) -> SkillAction* { return cv::New<ParticleAction>(c->Holder, StrikeStage(c)); },
     &Trigger<BeforeHitTrigger, &Opt::BeforeHitOnDefender>, &Provider<&Opt::RandomOccupied>, Creation::Chance,
     Odds::Value1, 4, nullptr},
};
// Adding or removing a row means changing this count too.
static_assert(std::size(kOptionRows) == 15);

// Evaluated at compile time: each row's number must be one that IsOptionStatusFactory accepts, so
// a new row needs its number known there as well.
constexpr bool RowsMatchTheFactories()
{
    int32_t count = 0;
    for (const OptionRow& row : kOptionRows)
        count += SkillRegistry::IsOptionStatusFactory(row.number) ? 1 : 0;
    return count == int32_t(std::size(kOptionRows));
}
static_assert(RowsMatchTheFactories());

// Steps 1 and 2 of every creation: the passive effect (no presentation) and its turn trigger over
// the effect's holder target.
PassiveSkillEffect* NewStatus(SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder, int32_t level,
                              int32_t priority, TurnEndTrigger*& turn)
{
    PassiveSkillEffect* effect = SkillEffect::CreatePassive(record, presenter, holder, level, priority, false);
    // The trigger is handed back without being added, so that the caller can still set a gate or
    // predicate on it.
    turn = cv::New<TurnEndTrigger>(cv::Bind<&SkillEffect::TargetHolder>(static_cast<SkillEffect*>(effect)));
    return effect;
}
// Steps 5 to 7: the marking action, the trigger on the holder, the holder's attached effect.
PassiveSkillEffect* FinishStatus(PassiveSkillEffect* effect, SkillAction* inner, SkillTrigger* entryTrigger,
                                 ISkillPresenter* presenter, BattleUnit* holder, ObjectListProvider* provider)
{
    IActionStage* stage = StageAs<IActionStage>(presenter);
    // The entry trigger is not added to the effect; it travels inside this action and comes into
    // play only when a marked entry is used.
    effect->AddAction(cv::New<SpawnObjectsAction>(holder, stage, inner, entryTrigger, provider));
    // Attaching comes after the triggers, gates and action are in place. The holder has one
    // AttachedSkillEffect, so the new status takes the place of a former one there.
    effect->AttachTriggers(nullptr);
    holder->AttachedSkillEffect = effect;
    return effect;
}
}  // namespace OptionTable
}  // namespace Game::Passive

namespace Game
{
using Passive::OptionCapture;
namespace OT = Passive::OptionTable;

PassiveSkillEffect* SkillRegistry::CreateOptionStatus(Passive::SkillAction* inner, SkillTrigger* entryTrigger,
                                                      SkillRecord* record,
                                                      ISkillPresenter* presenter, BattleUnit* holder, int32_t level,
                                                      int32_t priority, int32_t chance, EntryProvider* provider)
{
    TurnEndTrigger* turn = nullptr;
    PassiveSkillEffect* effect = OT::NewStatus(record, presenter, holder, level, priority, turn);
    // The chance is in percent, so the 100 of a Full row is meant to pass at every turn end.
    turn->Gate = cv::New<TriggerGate>(chance, record);
    effect->AddTrigger(turn);
    return OT::FinishStatus(effect, inner, entryTrigger, presenter, holder, provider);
}

PassiveSkillEffect* SkillRegistry::CreateOptionStatusEveryNth(Passive::SkillAction* inner, SkillTrigger* entryTrigger,
                                                              SkillRecord* record, ISkillPresenter* presenter,
                                                              BattleUnit* holder, int32_t level, int32_t priority,
                                                              int32_t period, EntryProvider* provider)
{
    TurnEndTrigger* turn = nullptr;
    PassiveSkillEffect* effect = OT::NewStatus(record, presenter, holder, level, priority, turn);
    effect->AddTrigger(turn);
    auto* gate = cv::New<EveryNthGate>(period);
    // Index 0 is the turn trigger just added, which holds as long as CreatePassive adds no trigger
    // of its own.
    effect->GetTrigger(0)->Gate = gate;
    // The gate keeps state between turns, so it also listens to the holder's kind 1 event through
    // OnUnitReset.
    holder->AddKind1Handler(cv::Bind<&EveryNthGate::OnUnitReset>(gate));
    return OT::FinishStatus(effect, inner, entryTrigger, presenter, holder, provider);
}

PassiveSkillEffect* SkillRegistry::CreateOptionStatusGuarded(Passive::SkillAction* inner, SkillTrigger* entryTrigger,
                                                             SkillRecord* record, ISkillPresenter* presenter,
                                                             BattleUnit* holder, int32_t level, int32_t priority,
                                                             int32_t chance,
                                                             cv::Delegate<bool(BattleUnit*)>* turnPredicate,
                                                             EntryProvider* provider)
{
    TurnEndTrigger* turn = nullptr;
    PassiveSkillEffect* effect = OT::NewStatus(record, presenter, holder, level, priority, turn);
    // The predicate goes on the turn trigger itself, separate from the chance gate set below, so a
    // row with full odds still depends on it.
    turn->Predicate = turnPredicate;
    effect->AddTrigger(turn);
    effect->GetTrigger(0)->Gate = cv::New<TriggerGate>(chance, record);
    return OT::FinishStatus(effect, inner, entryTrigger, presenter, holder, provider);
}

PassiveSkillEffect* SkillRegistry::CreateOptionStatusOnce(Passive::SkillAction* inner, SkillTrigger* entryTrigger,
                                                          SkillRecord* record, ISkillPresenter* presenter,
                                                          BattleUnit* holder, int32_t level, int32_t priority,
                                                          EntryProvider* provider)
{
    TurnEndTrigger* turn = nullptr;
    PassiveSkillEffect* effect = OT::NewStatus(record, presenter, holder, level, priority, turn);
    effect->AddTrigger(turn);
    auto* gate = cv::New<OnceGate>();
    effect->GetTrigger(0)->Gate = gate;
    // Without this subscription nothing here would call Rearm on the gate after its first use.
    holder->AddKind1Handler(cv::Bind<&OnceGate::Rearm>(gate));
    return OT::FinishStatus(effect, inner, entryTrigger, presenter, holder, provider);
}

PassiveSkillEffect* SkillRegistry::BuildOptionStatus(int32_t number, SkillRecord* record, ISkillPresenter* presenter,
                                                     BattleUnit* holder, int32_t level, int32_t priority)
{
    const OT::OptionRow* row = nullptr;
    for (const OT::OptionRow& candidate : OT::kOptionRows)
        if (candidate.number == number)
            row = &candidate;
    // An unknown number gives null before the arguments are checked, so it does so even with a
    // null record, holder or presenter.
    if (row == nullptr)
        return nullptr;
    Passive::Require(record);
    Passive::Require(holder);
    Passive::Require(presenter);
    auto* capture = cv::New<OptionCapture>();
    capture->Take(record, holder, presenter, priority, record->areaCode);
    capture->Registry = this;
    capture->Number = number;
    IUnitController* model = holder->Controller;
    // A holder without a controller does not raise here; the value look-ups below are then given a
    // null controller.
    auto* controller = cv::As<IBattleController>(model == nullptr ? nullptr : model->CvObject());
    BattleCalc* calc = BattleCalc::get_Instance();
    // Both values must be set before the row's functions run, since these copy them into actions
    // and the odds may be Value1.
    capture->Value1 = calc->GetEffectValueInt(controller, record, level, 1);
    capture->Value2 = calc->GetEffectValueInt(controller, record, level, 2);
    // Stored on the capture as well as passed on, because the trigger callbacks reach the action
    // through capture->Inner.
    capture->Inner = row->inner(capture);
    SkillTrigger* entryTrigger = row->trigger != nullptr ? row->trigger(capture) : nullptr;
    Passive::ObjectListProvider* provider = row->provider(capture);
    // A Value1 row with a value of 35 gives a chance of 35; Period3 gives 3, which the EveryNth
    // creation takes as its period and not as a percentage.
    const int32_t odds = row->odds == OT::Odds::Full ? 100 : row->odds == OT::Odds::Value1 ? capture->Value1 : 3;
    PassiveSkillEffect* effect = nullptr;
    // Every Creation value needs a case here: without one, effect would stay null and be
    // dereferenced after the switch.
    switch (row->creation)
    {
    case OT::Creation::Chance:
        effect = CreateOptionStatus(capture->Inner, entryTrigger, record, presenter, holder, level, priority, odds,
                                    provider);
        break;
    case OT::Creation::EveryNth:
        effect = CreateOptionStatusEveryNth(capture->Inner, entryTrigger, record, presenter, holder, level, priority,
                                            odds, provider);
        break;
    case OT::Creation::Guarded:
        // Every Guarded row gets the HalfSp predicate; the row has no field for another one.
        effect = CreateOptionStatusGuarded(
            capture->Inner, entryTrigger, record, presenter, holder, level, priority, odds,
            CachedPredicateAs<cv::Delegate<bool(BattleUnit*)>>(kHalfSpPredicateSlot, &OT::MakeHalfSp), provider);
        break;
    case OT::Creation::Once:
        effect = CreateOptionStatusOnce(capture->Inner, entryTrigger, record, presenter, holder, level, priority,
                                        provider);
        break;
    }
    capture->Effect = effect;
    effect->factory = number;
    // Runs after the effect is built and stored, because an extra step may subscribe a gate on it.
    if (row->extra != nullptr)
        row->extra(capture, effect);
    effect->OptionMode = row->mode;
    return effect;
}
}  // namespace Game
