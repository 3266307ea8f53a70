/*
 * Turns a skill record into a live effect that reacts to battle events by applying actions to
 * chosen units. Creation copies the record, binds callbacks to the presenter, then sets holder,
 * values and priority, which later calls copy into added actions and triggers. An attached trigger
 * calls a target operation, which builds a unit list and passes it to Activate. From there a
 * SkillActivation carries the targets through the presentation until its done callback applies the
 * actions, or control goes straight back to the turn flow. Dispose undoes subscriptions and
 * attachments before it drops the references they depend on.
 */
#include "Game/Battle/Passive/SkillEffect.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/Passive/TriggerGate.h"
#include "Game/Battle/SkillRegistry.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The unit is added without a null test. A null unit therefore gives a list with a count of 1,
// which Activate treats as having a target: IdleNotice stays silent and a bound presentation is
// played.
cv::List<BattleUnit*>* ListOf(BattleUnit* unit)
{
    auto* list = cv::New<cv::List<BattleUnit*>>();
    list->Add(unit);
    return list;
}

// The hand-back of an activation that plays nothing.
void HandBack(SkillEffect* effect, TriggerKind kind)
{
    // Only these two kinds have a flow waiting for an answer; for any other kind this does
    // nothing. The Holder test covers a disposed effect, and the chain is continued only while
    // TurnEndDone is set.
    if (kind == TriggerKind::RoundCall)
        ActionSequencer::get_Instance()->RefreshCallState();
    else if (kind == TriggerKind::TurnEnd && effect->Holder != nullptr && effect->Holder->TurnEndDone != nullptr)
        effect->Holder->ContinueTurnEnd();
}
}  // namespace

void SkillActivation::Done()
{
    // ActivateForUnit fills target and leaves targets null, while Activate does the reverse, so a
    // set target marks the single-unit form.
    if (target != nullptr)
    {
        effect->RunActions(target);
        // Holder is tested after the actions, not before, because an action may dispose the effect
        // and Dispose clears Holder.
        if (kind == TriggerKind::TurnEnd && effect->Holder != nullptr)
            effect->Holder->ContinueTurnEnd();
        return;
    }
    if (targets == nullptr)
        cv::ThrowNullReference();
    // The count is read again on each round, so a list that shrinks while the actions run is not
    // read past its end.
    for (int32_t i = 0; i < targets->get_Count(); ++i)
        effect->RunActions((*targets)[i]);
    if (kind == TriggerKind::TurnEnd && effect->Holder != nullptr)
        effect->Holder->ContinueTurnEnd();
}

void SkillActivation::DoneWithAction()
{
    if (targets == nullptr)
        cv::ThrowNullReference();
    // Here the chain belongs to each target, not to the holder. With targets A and B and kind
    // TurnEnd the order is Apply A, continue A, Apply B, continue B, so B's action runs after A's
    // chain has been resumed.
    for (int32_t i = 0; i < targets->get_Count(); ++i)
    {
        BattleUnit* unit = (*targets)[i];
        action->Apply(unit);
        if (kind == TriggerKind::TurnEnd && unit != nullptr)
            unit->ContinueTurnEnd();
    }
}

// The other constructors delegate to this one, so the three lists exist before Bind runs and
// AddAction, AddTrigger and AttachTriggers can use them without a null test until Dispose.
SkillEffect::SkillEffect()
    : Actions(cv::New<cv::List<Passive::SkillAction*>>()), Triggers(cv::New<cv::List<SkillTrigger*>>()),
      AffectedUnits(cv::New<cv::List<BattleUnit*>>())
{
}

SkillEffect::SkillEffect(SkillRecord* record, ISkillPresenter* presenter) : SkillEffect()
{
    // This form binds the presentation whatever the asset name is; only the flagged form looks at
    // its length.
    Bind(record, presenter, true);
}

SkillEffect::SkillEffect(SkillRecord* record, ISkillPresenter* presenter, bool presentable) : SkillEffect()
{
    // The null test on the record keeps this expression from dereferencing it; Bind then throws
    // for the null record. With presentable true, an asset name of one character gives false and
    // one of two characters gives true.
    Bind(record, presenter, presentable && record != nullptr && !record->assetName.IsNull() && record->assetName.Length() >= 2);
}

void SkillEffect::Bind(SkillRecord* record, ISkillPresenter* presenter, bool presentable)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    SkillId = record->id;
    ClassKey = record->logicKey;
    StatusName = record->effectKey;
    AreaCode = record->areaCode;
    TargetRuleText = record->targetRule;
    // The record's fields are already copied here, so an effect without a presenter is still
    // usable. Its three callbacks stay null, and the activation methods test Presentation and
    // IdleNotice before using them.
    if (presenter == nullptr)
        return;
    System::Object* stage = presenter->CvObject();
    // The flag governs Presentation alone. An effect that plays nothing still reports and still
    // gives the idle notice.
    if (presentable)
        Presentation = PresentCallback::FromLambda(
            [stage](BattleUnit* holder, cv::List<BattleUnit*>* targets, int32_t id, int32_t priority,
                    cv::Delegate<void()>* done) {
                cv::As<ISkillPresenter>(stage)->PlaySkill(holder, targets, id, priority, done);
            });
    Reporter = ReporterOf(presenter);
    IdleNotice = IdleNoticeCallback::FromLambda([stage](bool idle) {
        cv::As<ISkillPresenter>(stage)->OnEffectWithoutTargets(idle);
    });
}

// Static, so a caller can get the same reporter binding without having an effect.
SkillReporter* SkillEffect::ReporterOf(ISkillPresenter* presenter)
{
    if (presenter == nullptr)
        return nullptr;
    System::Object* stage = presenter->CvObject();
    return SkillReporter::FromLambda(
        [stage](BattleUnit* bearer, int32_t id, cv::List<cv::Str>* texts, int32_t value, int32_t amount) {
            cv::As<ISkillPresenter>(stage)->ReportEffect(bearer, id, texts, value, amount);
        });
}

namespace
{
// The steps every creation shares after the construction: the holder, its values at the level,
// the priority.
template <class E>
E* Prepared(E* effect, SkillRecord* record, BattleUnit* holder, int32_t level, int32_t priority)
{
    // Holder must be set first because ComputeValues throws without it. Priority has to be in
    // place before the effect is handed out, since AddAction and AddTrigger copy it at the time of
    // the call.
    effect->Holder = holder;
    effect->ComputeValues(record, level);
    effect->Priority = priority;
    return effect;
}
}  // namespace

SkillEffect* SkillEffect::Create(SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder, int32_t level,
                                 int32_t priority)
{
    return Prepared(cv::New<SkillEffect>(record, presenter), record, holder, level, priority);
}

SkillEffect* SkillEffect::CreateWithFlag(SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder,
                                         int32_t level, int32_t priority, bool presentable)
{
    return Prepared(cv::New<SkillEffect>(record, presenter, presentable), record, holder, level, priority);
}

PassiveSkillEffect* SkillEffect::CreatePassive(SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder,
                                               int32_t level, int32_t priority, bool presentable)
{
    return Prepared(cv::New<PassiveSkillEffect>(record, presenter, presentable), record, holder, level, priority);
}

void SkillEffect::ComputeValues(SkillRecord* record, int32_t level)
{
    if (Holder == nullptr)
        cv::ThrowNullReference();
    // A holder without a controller is allowed: null goes on to the calculation instead of being
    // dereferenced here.
    auto* controller = cv::As<IBattleController>(Holder->Controller == nullptr ? nullptr : Holder->Controller->CvObject());
    BattleCalc* calc = BattleCalc::get_Instance();
    // The last argument picks the value, 1 or 2. The integer form is asked from BattleCalc
    // separately and not cut from the exact one here, so its rounding is decided there.
    Value1Exact = calc->GetEffectValue(controller, record, level, 1);
    Value1 = calc->GetEffectValueInt(controller, record, level, 1);
    Value2Exact = calc->GetEffectValue(controller, record, level, 2);
    Value2 = calc->GetEffectValueInt(controller, record, level, 2);
}

SkillTrigger* SkillEffect::GetTrigger(int32_t index)
{
    if (Triggers == nullptr)
        return nullptr;
    // With two triggers, index 1 gives the second, index 2 gives null and index -1 throws. The
    // missing list is tested first, so after Dispose even a negative index gives null.
    if (index < 0)
        cv::ThrowIndexOutOfRange();
    return index >= Triggers->get_Count() ? nullptr : (*Triggers)[index];
}

void SkillEffect::AddAction(Passive::SkillAction* action)
{
    if (action == nullptr)
        cv::ThrowNullReference();
    // These are copies, so a later change of the effect's Priority or Reporter does not reach
    // actions already added. The action's Value starts out as the priority, not as Value1 or
    // Value2.
    action->Id = SkillId;
    action->Value = Priority;
    action->Reporter = Reporter;
    Actions->Add(action);
}

void SkillEffect::RunActions(BattleUnit* target)
{
    // The list is read again after every action: one may dispose the effect.
    for (int32_t i = 0; Actions != nullptr && i < Actions->get_Count(); ++i)
        (*Actions)[i]->Apply(target);
}

void SkillEffect::AddTrigger(SkillTrigger* trigger)
{
    if (trigger == nullptr)
        cv::ThrowNullReference();
    // Overwrites whatever priority the trigger had. The order of these calls also fixes the
    // indexes that GetTrigger and TriggerIndex use, starting at 0.
    trigger->Priority = Priority;
    Triggers->Add(trigger);
}

void SkillEffect::AttachTriggers(BattleUnit* target)
{
    if (target == nullptr)
        target = Holder;
    for (int32_t i = 0; i < Triggers->get_Count(); ++i)
        (*Triggers)[i]->Attach(target);
    // DetachAll finds its units through this list, so a unit must be recorded here for its
    // handlers to be removed later.
    AffectedUnits->Add(target);
}

void SkillEffect::AttachTrigger(SkillTrigger* trigger, BattleUnit* target)
{
    if (trigger == nullptr)
        cv::ThrowNullReference();
    if (target == nullptr)
        target = Holder;
    // The trigger is not added to Triggers here. DetachAll walks that list, so it reaches this
    // trigger only if AddTrigger was called for it as well.
    trigger->Attach(target);
    AffectedUnits->Add(target);
}

void SkillEffect::DetachAll()
{
    if (Triggers == nullptr || AffectedUnits == nullptr)
        return;
    // Detaches every pairing, since no record is kept of which trigger went to which unit: 2
    // triggers and 3 units make 6 calls. A trigger may thus be asked to detach from a unit it was
    // attached to only through its neighbours.
    for (int32_t i = 0; i < Triggers->get_Count(); ++i)
        for (int32_t u = 0; u < AffectedUnits->get_Count(); ++u)
            (*Triggers)[i]->Detach((*AffectedUnits)[u]);
    AffectedUnits->Clear();
}

void SkillEffect::DetachFromHolder(SkillTrigger* trigger)
{
    if (trigger == nullptr)
        cv::ThrowNullReference();
    trigger->Detach(Holder);
    AffectedUnits->Remove(Holder);
}

// Being static, this records no affected unit, so an effect's DetachAll does not learn of the
// target from this call.
void SkillEffect::ApplyTrigger(System::Object* object, BattleUnit* target)
{
    if (object == nullptr)
        cv::ThrowNullReference();
    if (auto* trigger = cv::As<SkillTrigger>(object))
        trigger->Attach(target);
}

void SkillEffect::Dispose()
{
    // The subscriptions go first because kind 5 needs Holder, which is cleared further down. Each
    // branch removes the very method its Subscribe call bound. A second Dispose finds the flag,
    // extraGateUnit and Triggers already cleared and changes nothing.
    if (Subscribed)
    {
        ActionSequencer* sequencer = ActionSequencer::get_Instance();
        if (SubscriptionKind == 3)
            sequencer->BeforeEntryRuns =
                SequencerCallback::Remove(sequencer->BeforeEntryRuns, cv::Bind<&SkillEffect::ResetTriggerGate>(this));
        else if (SubscriptionKind == 4)
            sequencer->BeforeEntryRuns =
                SequencerCallback::Remove(sequencer->BeforeEntryRuns, cv::Bind<&SkillEffect::ResetTriggerGateAlt>(this));
        else if (SubscriptionKind == 5 && Holder != nullptr)
            Holder->RemoveKind1Handler(cv::Bind<&SkillEffect::ResetTriggerGateOnReset>(this));
        Subscribed = false;
    }
    // The entry-24 handler of SubscribeGate goes too, so nothing of a disposed effect runs again.
    if (extraGateUnit != nullptr)
    {
        extraGateUnit->RemoveKind24Handler(cv::Bind<&SkillEffect::ResetExtraGate>(this));
        extraGateUnit = nullptr;
    }
    // Must come before Triggers is set to null, as DetachAll returns at once without that list and
    // the handlers would stay on the units.
    DetachAll();
    Triggers = nullptr;
    if (Actions != nullptr)
        Actions->Clear();
    // Setting the member to null ends a RunActions loop in progress, which tests it before each
    // step, and makes TargetHolder ignore late callbacks.
    Actions = nullptr;
    Selector = nullptr;
    Holder = nullptr;
    Presentation = nullptr;
    Reporter = nullptr;
}

cv::Str SkillEffect::ToString()
{
    // A disposed effect has no Holder, so the name is asked for only when there is one; the id and
    // class key survive Dispose.
    return cv::Format(CV_LIT(u"Passive skill {0} ({1}) of {2}"), SkillId, ClassKey,
                      Holder == nullptr ? cv::Str(cv::EmptyString()) : Holder->GetDisplayName());
}

void SkillEffect::Activate(TriggerKind kind, cv::List<BattleUnit*>* targets)
{
    auto* activation = cv::New<SkillActivation>();
    activation->targets = targets;
    activation->kind = kind;
    activation->effect = this;
    if (targets != nullptr && targets->get_Count() == 0 && IdleNotice != nullptr)
        IdleNotice->Invoke(true);
    if (Presentation != nullptr)
    {
        if (targets == nullptr)
            cv::ThrowNullReference();
        // With an empty list there is nothing to play, so control falls through to the code below
        // and is handed back at once.
        if (targets->get_Count() > 0)
        {
            Presentation->Invoke(Holder, targets, SkillId, Priority, cv::Bind<&SkillActivation::Done>(activation));
            // Done now owns the rest of the activation. Running HandBack here too could continue a
            // TurnEnd chain twice, and before the presentation is over.
            return;
        }
    }
    // The only kind whose actions run without a presentation. It is also the only one that then
    // insists on a list: for other kinds a null list simply reaches HandBack.
    if (kind == TriggerKind::TurnClose)
    {
        if (targets == nullptr)
            cv::ThrowNullReference();
        for (int32_t i = 0; i < targets->get_Count(); ++i)
            RunActions((*targets)[i]);
        return;
    }
    HandBack(this, kind);
}

void SkillEffect::ActivateForUnit(TriggerKind kind, BattleUnit* target)
{
    auto* activation = cv::New<SkillActivation>();
    activation->target = target;
    activation->kind = kind;
    activation->effect = this;
    if (target == nullptr && IdleNotice != nullptr)
        IdleNotice->Invoke(true);
    if (Presentation != nullptr && target != nullptr)
    {
        // The list is made for the presenter only. The activation keeps target, so Done applies
        // the actions to that unit even if the presenter changes the list.
        Presentation->Invoke(Holder, ListOf(target), SkillId, Priority, cv::Bind<&SkillActivation::Done>(activation));
        return;
    }
    HandBack(this, kind);
}

void SkillEffect::ActivateWithAction(int32_t kind, cv::List<BattleUnit*>* targets, Passive::SkillAction* action)
{
    // Keeps the low 16 bits and reads them as a signed number: 0x10005 becomes 5 and 0xFFFF
    // becomes -1. The activation and HandBack both get this reduced kind, so upper bits never
    // affect their comparisons.
    const auto low = TriggerKind(int16_t(uint16_t(uint32_t(kind) & 0xFFFFu)));
    auto* activation = cv::New<SkillActivation>();
    activation->targets = targets;
    activation->action = action;
    activation->kind = low;
    activation->effect = this;
    if (targets != nullptr && targets->get_Count() == 0 && IdleNotice != nullptr)
        IdleNotice->Invoke(true);
    // No count test here, unlike Activate: an empty list gives the idle notice and is still
    // played. Without a presentation or with a null list the given action is not applied, and only
    // HandBack runs.
    if (Presentation != nullptr && targets != nullptr)
    {
        Presentation->Invoke(Holder, targets, SkillId, Priority, cv::Bind<&SkillActivation::DoneWithAction>(activation));
        return;
    }
    HandBack(this, low);
}

void SkillEffect::TargetEventUnit(TriggerKind kind, BattleUnit* unit) { Activate(kind, ListOf(unit)); }
void SkillEffect::TargetEventUnitOfPair(TriggerKind kind, BattleUnit* first, BattleUnit*) { Activate(kind, ListOf(first)); }
void SkillEffect::TargetEventUnitOfAmount(TriggerKind kind, BattleUnit* unit, int32_t) { Activate(kind, ListOf(unit)); }
void SkillEffect::TargetEventUnitOfRecord(TriggerKind kind, BattleUnit* unit, EffectRecordAction*, int32_t)
{
    Activate(kind, ListOf(unit));
}
void SkillEffect::TargetEventUnitOfValue(TriggerKind kind, BattleUnit* first, BattleUnit*, int32_t)
{
    Activate(kind, ListOf(first));
}
void SkillEffect::TargetEventUnitOfEntry(TriggerKind kind, BattleUnit* unit, System::Object*) { Activate(kind, ListOf(unit)); }
void SkillEffect::TargetEventUnitSecond(TriggerKind kind, BattleUnit*, BattleUnit* second) { Activate(kind, ListOf(second)); }
void SkillEffect::TargetEventUnitSecondOfValue(TriggerKind kind, BattleUnit*, BattleUnit* second, int32_t)
{
    Activate(kind, ListOf(second));
}
void SkillEffect::TargetEventUnitSecondOfEntry(TriggerKind kind, BattleUnit*, System::Object* entry)
{
    // The second unit arrives as a plain object in this callback shape, hence the cast back to a
    // unit.
    Activate(kind, ListOf(cv::As<BattleUnit>(entry)));
}

void SkillEffect::TargetHolder(TriggerKind kind, BattleUnit*)
{
    if (Actions == nullptr || Holder == nullptr)
        return;
    Activate(kind, ListOf(Holder));
}

void SkillEffect::TargetHolderOpponents(TriggerKind kind, BattleUnit*)
{
    Activate(kind, BattleUnitList::get_Instance()->GetOpponents(Holder));
}

void SkillEffect::TargetUnitOpponents(TriggerKind kind, BattleUnit* unit)
{
    Activate(kind, BattleUnitList::get_Instance()->GetOpponents(unit));
}

void SkillEffect::TargetUnitAllies(TriggerKind kind, BattleUnit* unit)
{
    Activate(kind, BattleUnitList::get_Instance()->GetAllies(unit));
}

void SkillEffect::TargetBySelector(TriggerKind kind, BattleUnit*)
{
    if (Selector == nullptr)
        return;
    Activate(kind, Selector->Invoke(Holder));
}

void SkillEffect::SubscribeSequencer(BattleUnit*, int32_t index)
{
    // Subscribed, TriggerIndex and SubscriptionKind have room for one subscription of kind 3 to 5.
    // Dispose undoes only the kind recorded last, so an effect should use just one of these three
    // methods, once.
    Subscribed = true;
    TriggerIndex = index;
    SubscriptionKind = 3;
    ActionSequencer* sequencer = ActionSequencer::get_Instance();
    // The slot is shared by all subscribers of the sequencer, so the handler is combined with
    // those already there; a plain assignment would drop them.
    sequencer->BeforeEntryRuns =
        SequencerCallback::Combine(sequencer->BeforeEntryRuns, cv::Bind<&SkillEffect::ResetTriggerGate>(this));
}

void SkillEffect::SubscribeSequencerAlt(BattleUnit*, int32_t index)
{
    Subscribed = true;
    TriggerIndex = index;
    SubscriptionKind = 4;
    ActionSequencer* sequencer = ActionSequencer::get_Instance();
    sequencer->BeforeEntryRuns =
        SequencerCallback::Combine(sequencer->BeforeEntryRuns, cv::Bind<&SkillEffect::ResetTriggerGateAlt>(this));
}

void SkillEffect::SubscribeReset(BattleUnit* unit, int32_t index)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    Subscribed = true;
    TriggerIndex = index;
    SubscriptionKind = 5;
    // Dispose removes this handler from Holder, not from a remembered unit, so the unit passed in
    // must be the holder.
    unit->AddKind1Handler(cv::Bind<&SkillEffect::ResetTriggerGateOnReset>(this));
}

void SkillEffect::SubscribeGate(BattleUnit* unit, TriggerGate* gate)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    ExtraGate = gate;
    // Kept apart from the Subscribed fields, so it can be combined with one of the other
    // subscriptions. Dispose detaches from this unit, which therefore need not be the holder; a
    // second call would replace the record of the first.
    extraGateUnit = unit;
    unit->AddKind24Handler(cv::Bind<&SkillEffect::ResetExtraGate>(this));
}

void SkillEffect::ResetTriggerGate()
{
    // The trigger is looked up at each reset, not when subscribing, so it may be added after the
    // Subscribe call. An index at or past the count, or a trigger without a gate, makes the reset
    // do nothing.
    SkillTrigger* trigger = GetTrigger(TriggerIndex);
    if (trigger != nullptr && trigger->Gate != nullptr)
        trigger->Gate->Reset();
}

void SkillEffect::ResetExtraGate(BattleUnit*)
{
    if (ExtraGate != nullptr)
        ExtraGate->Reset();
}
}  // namespace Game
