#pragma once
// The running instance of a passive skill for the unit that holds it: its actions (what it does to
// a unit) and its triggers (when), built by a factory of the skill registry.
//
//     Game::SkillEffect* effect = Game::SkillEffect::Create(record, presenter, holder, level, priority);
//     effect->AddTrigger(trigger);        // the trigger's Priority = the effect's
//     effect->AddAction(action);          // stamped with the skill id, the priority and the reporter
//     effect->AttachTriggers(nullptr);    // every trigger subscribes to the holder
//     ...
//     effect->Dispose();                  // every subscription it made is gone; it never fires again
//
// A trigger's callback is one of the target operations below, bound to the effect; it picks the
// targets and calls Activate (kind, targets):
//   - an empty list (not a null one) tells IdleNotice (true);
//   - with a presentation and a target, the presenter plays the skill and calls done once; done
//     runs the actions on every target in list order and, for kind TurnEnd, continues the holder's
//     turn-end chain;
//   - without presentation: RoundCall hands the sequencer back its cycle (RefreshCallState),
//     TurnEnd continues the holder's turn-end chain (when its TurnEndDone is set), TurnClose runs
//     the actions on every target, any other kind does nothing.
// So a trigger of the turn's flow hands control back exactly once per activation. ActivateForUnit
// is the same for one unit (TurnClose without presentation does nothing), ActivateWithAction runs
// one given action instead of the list (with a presentation even for an empty list; for TurnEnd the
// chain of each target goes on right after its Apply).
//
// Target operations (the list handed to Activate):
//     TargetEventUnit / TargetEventUnitSecond ...   a new list of the event's first / second unit
//     TargetHolder (and its forwarders)             a new list of Holder; nothing once disposed
//     TargetHolderOpponents / TargetUnitOpponents   the opposing side list itself (of the holder /
//     TargetUnitAllies                              the event's unit); the unit's own side list
//     TargetBySelector                              Selector (Holder); nothing without a selector
//
// Gate subscriptions re-arm the gate of trigger TriggerIndex: SubscribeSequencer (3) and
// SubscribeSequencerAlt (4) before every sequence entry runs (the sequencer's BeforeEntryRuns),
// SubscribeReset (5) after every reset of the unit (its entry 1); SubscribeGate resets the gate it
// is given on the unit's entry 24. Dispose removes the subscription of kind 3 to 5 and the
// entry-24 handler, detaches every trigger from every unit it was attached to and drops the lists,
// so a disposed effect is never called again. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Passive/SkillTrigger.h"
#include "Game/Battle/Passive/TriggerGate.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;
class EffectRecordAction;
class SkillRecord;
namespace Passive
{
class SkillAction;
}

// The reporter a skill hands to its unit effects and statuses (UnitEffect::ReportHandler): bearer,
// skill id, one text per component, value, amount. The passive skills' effects and actions too.
using SkillReporter = cv::Delegate<void(BattleUnit*, int32_t, cv::List<cv::Str>*, int32_t, int32_t)>;
// A target selector: a unit in, a list of units out (the allies or the opponents of the unit).
using TargetSelector = cv::Delegate<cv::List<BattleUnit*>*(BattleUnit* unit)>;

// The presenter's operation that plays a skill: (holder, targets, skill id, priority, done). The
// presenter calls done once the presentation is over.
using PresentCallback =
    cv::Delegate<void(BattleUnit* holder, cv::List<BattleUnit*>* targets, int32_t skillId, int32_t priority,
                      cv::Delegate<void()>* done)>;
using IdleNoticeCallback = cv::Delegate<void(bool idle)>;

// The presenter of passive skills: the play controller of the battle scene (above the battle)
// implements it; a test stage does too.
class ISkillPresenter : public System::Interface
{
public:
    virtual void PlaySkill(BattleUnit* holder, cv::List<BattleUnit*>* targets, int32_t skillId, int32_t priority,
                           cv::Delegate<void()>* done) = 0;
    virtual void ReportEffect(BattleUnit* bearer, int32_t skillId, cv::List<cv::Str>* texts, int32_t value,
                              int32_t amount) = 0;
    virtual void OnEffectWithoutTargets(bool idle) = 0;
    // Plays the scene's unit effect at the unit (a presenter without that effect object shows
    // nothing: the play controller's scene effect is not built yet and replaces this).
    virtual void PlayUnitEffect(BattleUnit* unit) { (void)unit; }
    // Asks that the rest of the current attack raise no hit events; the presenter clears the request
    // when its next action starts. A presenter that raises no hit events of its own ignores it (the
    // play controller's damage resolution replaces this when it honours the request).
    virtual void SuppressHitEvents() {}
    CV_INTERFACE(ISkillPresenter);

protected:
    ~ISkillPresenter() = default;
};

class SkillEffect;
class PassiveSkillEffect;
class CellAction;

// One activation: the targets (or the one target), the kind, the effect and the one action of
// ActivateWithAction; the presenter's done action is bound to it and keeps it alive.
class SkillActivation final : public System::Object
{
public:
    cv::List<BattleUnit*>* targets = nullptr;
    BattleUnit* target = nullptr;
    Passive::SkillAction* action = nullptr;
    SkillEffect* effect = nullptr;
    TriggerKind kind = TriggerKind::None;

    // The presenter is done: the actions on every target, then for TurnEnd the holder's chain.
    void Done();
    // The one action on every target, each target's chain going on right after its Apply for TurnEnd.
    void DoneWithAction();
    CV_CLASS(SkillActivation, System::Object, CV_NONSERIALIZED(targets, target, action, effect, kind));
};

class SkillEffect : public System::Object
{
public:
    cv::List<Passive::SkillAction*>* Actions = nullptr;
    cv::List<SkillTrigger*>* Triggers = nullptr;
    int32_t Level = 0;
    int32_t Value1 = 0;
    float Value1Exact = 0;
    int32_t Value2 = 0;
    float Value2Exact = 0;
    TargetSelector* Selector = nullptr;
    BattleUnit* Holder = nullptr;
    int32_t SkillId = 0;
    cv::Str ClassKey;
    cv::Str StatusName;
    int32_t Priority = 0;
    int32_t AreaCode = 0;
    cv::Str TargetRuleText;
    PresentCallback* Presentation = nullptr;
    SkillReporter* Reporter = nullptr;
    IdleNoticeCallback* IdleNotice = nullptr;
    cv::List<BattleUnit*>* AffectedUnits = nullptr;
    bool Subscribed = false;
    int32_t TriggerIndex = 0;
    int32_t SubscriptionKind = 0;
    TriggerGate* ExtraGate = nullptr;
    // The registry's factory that built it (1-based, in the registry's order; 0 when none did), and
    // the unit its entry-24 handler (SubscribeGate) went to.
    int32_t factory = 0;
    BattleUnit* extraGateUnit = nullptr;

    SkillEffect();
    // NullReferenceException for a null record. The presenter may be null: no presentation, no
    // reporter, no idle notice. With presentable false, or a record whose asset name has fewer than
    // two characters, the flagged form binds no presentation.
    SkillEffect(SkillRecord* record, ISkillPresenter* presenter);
    SkillEffect(SkillRecord* record, ISkillPresenter* presenter, bool presentable);

    static SkillEffect* Create(SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder, int32_t level,
                               int32_t priority);
    static SkillEffect* CreateWithFlag(SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder,
                                       int32_t level, int32_t priority, bool presentable);
    // The same for an option status's effect (PassiveSkillEffect, the flagged form).
    static PassiveSkillEffect* CreatePassive(SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder,
                                             int32_t level, int32_t priority, bool presentable);
    // The two level-scaled values through the holder's controller (the holder must be set).
    void ComputeValues(SkillRecord* record, int32_t level);
    // The announce callback bound to the presenter's ReportEffect (the binding every effect's
    // Reporter has); null for a null presenter.
    static SkillReporter* ReporterOf(ISkillPresenter* presenter);

    BattleUnit* get_Holder() { return Holder; }
    void set_Holder(BattleUnit* unit) { Holder = unit; }
    int32_t get_SkillId() { return SkillId; }
    cv::Str get_ClassKey() { return ClassKey; }
    int32_t TriggerCount() { return Triggers == nullptr ? 0 : Triggers->get_Count(); }
    // Null at or past the count and with no list; a negative index is out of range.
    SkillTrigger* GetTrigger(int32_t index);
    // The first trigger, in list order, that is a T; null when none is or there is no list.
    template <class T>
    T* GetTrigger()
    {
        if (Triggers == nullptr)
            return nullptr;
        for (int32_t i = 0; i < Triggers->get_Count(); ++i)
            if (T* found = cv::As<T>((*Triggers)[i]))
                return found;
        return nullptr;
    }

    // Actions.
    void AddAction(Passive::SkillAction* action);
    void RunActions(BattleUnit* target);

    // Triggers.
    void AddTrigger(SkillTrigger* trigger);
    void AttachTriggers(BattleUnit* target);
    void AttachTrigger(SkillTrigger* trigger, BattleUnit* target);
    void DetachAll();
    void DetachFromHolder(SkillTrigger* trigger);
    void AddAffected(BattleUnit* unit) { AffectedUnits->Add(unit); }
    bool IsAffected(BattleUnit* unit) { return AffectedUnits != nullptr && AffectedUnits->Contains(unit); }
    // The object's Attach (target) for a trigger handed over as a plain object; nothing for another.
    static void ApplyTrigger(System::Object* object, BattleUnit* target);

    void Dispose();
    cv::Str ToString();
    // One of the unit's action entries of kind 6, in a new list (empty when it has none), picked
    // through RandomUtil::PickOne over all of them (SkillRegistry.cpp, beside the registry's
    // pickers). NullReferenceException for a null unit or one without entries.
    static cv::List<CellAction*>* PickRandomKindSix(BattleUnit* unit);

    // Activations.
    virtual void ActivateForUnit(TriggerKind kind, BattleUnit* target);
    virtual void Activate(TriggerKind kind, cv::List<BattleUnit*>* targets);
    virtual void ActivateWithAction(int32_t kind, cv::List<BattleUnit*>* targets, Passive::SkillAction* action);
    virtual void RefreshValues() {}

    // Target operations, one per callback shape. "Second" takes the event's second unit.
    void TargetEventUnit(TriggerKind kind, BattleUnit* unit);
    void TargetEventUnitOfPair(TriggerKind kind, BattleUnit* first, BattleUnit* second);
    void TargetEventUnitOfAmount(TriggerKind kind, BattleUnit* unit, int32_t amount);
    void TargetEventUnitOfRecord(TriggerKind kind, BattleUnit* unit, EffectRecordAction* record, int32_t amount);
    void TargetEventUnitOfValue(TriggerKind kind, BattleUnit* first, BattleUnit* second, int32_t amount);
    void TargetEventUnitOfEntry(TriggerKind kind, BattleUnit* unit, System::Object* entry);
    void TargetEventUnitSecond(TriggerKind kind, BattleUnit* first, BattleUnit* second);
    void TargetEventUnitSecondOfValue(TriggerKind kind, BattleUnit* first, BattleUnit* second, int32_t amount);
    void TargetEventUnitSecondOfEntry(TriggerKind kind, BattleUnit* unit, System::Object* entry);
    void TargetHolder(TriggerKind kind, BattleUnit* unit);
    void TargetHolderOfPair(TriggerKind kind, BattleUnit*, BattleUnit*) { TargetHolder(kind, nullptr); }
    void TargetHolderOfAmount(TriggerKind kind, BattleUnit*, int32_t) { TargetHolder(kind, nullptr); }
    void TargetHolderOfRecord(TriggerKind kind, BattleUnit*, EffectRecordAction*, int32_t) { TargetHolder(kind, nullptr); }
    void TargetHolderOfValue(TriggerKind kind, BattleUnit*, BattleUnit*, int32_t) { TargetHolder(kind, nullptr); }
    void TargetHolderOfInts(TriggerKind kind, int32_t, int32_t) { TargetHolder(kind, nullptr); }
    void TargetHolderOpponents(TriggerKind kind, BattleUnit* unit);
    void TargetUnitOpponents(TriggerKind kind, BattleUnit* unit);
    void TargetUnitAllies(TriggerKind kind, BattleUnit* unit);
    void TargetBySelector(TriggerKind kind, BattleUnit* unit);
    void TargetBySelectorOfPair(TriggerKind kind, BattleUnit*, BattleUnit*) { TargetBySelector(kind, nullptr); }
    void TargetBySelectorOfValue(TriggerKind kind, BattleUnit*, BattleUnit*, int32_t) { TargetBySelector(kind, nullptr); }

    // Gate subscriptions (the unit is the holder in every use; the sequencer's ignore it).
    void SubscribeSequencer(BattleUnit* unit, int32_t index);
    void SubscribeSequencerAlt(BattleUnit* unit, int32_t index);
    void SubscribeReset(BattleUnit* unit, int32_t index);
    void SubscribeGate(BattleUnit* unit, TriggerGate* gate);
    // The gate handlers: the gate of trigger TriggerIndex back to its start; ExtraGate's.
    void ResetTriggerGate();
    void ResetTriggerGateAlt() { ResetTriggerGate(); }
    void ResetTriggerGateOnReset(BattleUnit*) { ResetTriggerGate(); }
    void ResetExtraGate(BattleUnit*);

    CV_CLASS(SkillEffect, System::Object,
             CV_NONSERIALIZED(Actions, Triggers, Level, Value1, Value1Exact, Value2, Value2Exact, Selector, Holder,
                              SkillId, ClassKey, StatusName, Priority, AreaCode, TargetRuleText, Presentation),
             CV_NONSERIALIZED(Reporter, IdleNotice, AffectedUnits, Subscribed, TriggerIndex, SubscriptionKind, ExtraGate,
                              factory, extraGateUnit));

private:
    void Bind(SkillRecord* record, ISkillPresenter* presenter, bool presentable);
};

// The effect of an option status: a skill effect that also carries the option mode (1 to 4, 0
// until its factory writes it) the battle scene reads from the holder's AttachedSkillEffect when
// the holder uses a marked action entry.
class PassiveSkillEffect : public SkillEffect
{
public:
    int32_t OptionMode = 0;

    PassiveSkillEffect() = default;
    PassiveSkillEffect(SkillRecord* record, ISkillPresenter* presenter) : SkillEffect(record, presenter) {}
    PassiveSkillEffect(SkillRecord* record, ISkillPresenter* presenter, bool presentable)
        : SkillEffect(record, presenter, presentable)
    {
    }
    bool IsPassive() const { return true; }
    CV_CLASS(PassiveSkillEffect, SkillEffect, CV_NONSERIALIZED(OptionMode));
};
}  // namespace Game

// The records above name the unit and the actions, which must be whole by the end of every file
// that uses them; the unit's header brings the actions' (it includes this one first).
#include "Game/Battle/BattleUnit.h"
