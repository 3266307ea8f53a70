#pragma once
// The trigger framework of passive skills: a trigger ties one moment of a battle unit (an entry of
// its handler table, or a cycle call of the action sequencer) to a callback of its skill effect.
//
//     auto* trigger = cv::New<Game::DamageTakenTrigger>(
//         cv::Bind<&Game::SkillEffect::TargetEventUnitSecond>(effect));   // a PairValueTriggerCallback
//     trigger->Gate = cv::New<Game::EveryNthGate>(2);
//     effect->AddTrigger(trigger);
//     effect->AttachTriggers(nullptr);                                     // subscribes to the holder
//
// The rule of every Fire (the handler Attach subscribes):
//   1. a CheckedUnitTrigger fired with go false returns at once;
//   2. the Predicate, when set, is asked with Fire's arguments (the amount by reference for a
//      UnitAmountRefTrigger, so it may change it); false stops;
//   3. the Gate, when set, is tested; false stops. A gate is asked only after the predicate passed,
//      so a counting gate counts only the events that passed the predicate;
//   4. a Callback that is null or not of the signature class's callback type is ignored silently;
//   5. the Callback is called with (Kind, arguments...).
// A trigger whose own callback is still running when its moment is raised again (an action that
// raises the event it listens to) drops that nested fire: the other handlers of the moment still
// run, and the first drop of a battle is logged once (ResetReentryNotice starts a new battle).
// Errors of the predicate, the gate or the callback reach the raiser. Main thread only.
//
// The signature classes (the shape of Fire) and the callback type each accepts:
//     UnitTrigger             (unit)                    UnitTriggerCallback (kind, unit)
//     CheckedUnitTrigger      (unit, go)                UnitTriggerCallback; predicate (unit)
//     UnitPairTrigger         (first, second)           PairTriggerCallback (kind, first, second)
//     UnitAmountTrigger       (unit, amount)            AmountTriggerCallback (kind, unit, amount)
//     UnitAmountRefTrigger    (unit, amount by ref)     AmountTriggerCallback (the amount after the predicate)
//     UnitPairAmountTrigger   (unit, record, amount)    PairAmountTriggerCallback (kind, unit, record, amount)
//     UnitPairValueTrigger    (first, second, amount)   PairValueTriggerCallback (kind, first, second, amount)
//     AmountPairTrigger       (first, second) integers  AmountPairTriggerCallback (kind, first, second)
//     ActionEntryTrigger      (unit, entry)             EntryTriggerCallback (kind, unit, entry); predicate (unit)
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Passive/TriggerGate.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;
class EffectRecordAction;

// The trigger kinds; the skill effect compares RoundCall, TurnEnd and TurnClose, the object list
// action MarkedEntry.
enum class TriggerKind : int16_t
{
    None = 0,
    Attack,
    Notified,
    HitDealt,
    RoundCall,
    RecoveryPhase,
    CriticalHit,
    BeforeHit,
    IncomingDamage,
    DamageTaken,
    TurnEnd,
    Reset,
    Healed,
    Evaded,
    RateDamage,
    ForcedMove,
    Defeated,
    SkillSignal,
    MarkedEntry,
    TurnClose,
    HealedBy,
};
CV_ENUM(TriggerKind);
inline constexpr int32_t kTriggerKindCount = 21;
// The kinds' names in value order (the enum's registration).
extern const char* const kTriggerKindNames[kTriggerKindCount];

// The callback types (the first argument is always the trigger's kind).
using UnitTriggerCallback = cv::Delegate<void(TriggerKind kind, BattleUnit* unit)>;
using PairTriggerCallback = cv::Delegate<void(TriggerKind kind, BattleUnit* first, BattleUnit* second)>;
using AmountTriggerCallback = cv::Delegate<void(TriggerKind kind, BattleUnit* unit, int32_t amount)>;
using PairAmountTriggerCallback =
    cv::Delegate<void(TriggerKind kind, BattleUnit* unit, EffectRecordAction* record, int32_t amount)>;
using PairValueTriggerCallback = cv::Delegate<void(TriggerKind kind, BattleUnit* first, BattleUnit* second, int32_t amount)>;
using AmountPairTriggerCallback = cv::Delegate<void(TriggerKind kind, int32_t first, int32_t second)>;
using EntryTriggerCallback = cv::Delegate<void(TriggerKind kind, BattleUnit* unit, System::Object* entry)>;

// The predicate types.
using UnitTriggerPredicate = cv::Delegate<bool(BattleUnit* unit)>;
using CheckedUnitTriggerPredicate = cv::Delegate<bool(BattleUnit* unit)>;
using UnitPairTriggerPredicate = cv::Delegate<bool(BattleUnit* first, BattleUnit* second)>;
using UnitAmountTriggerPredicate = cv::Delegate<bool(BattleUnit* unit, int32_t amount)>;
using UnitAmountRefTriggerPredicate = cv::Delegate<bool(BattleUnit* unit, int32_t& amount)>;
using UnitPairAmountTriggerPredicate = cv::Delegate<bool(BattleUnit* unit, EffectRecordAction* record, int32_t amount)>;
using UnitPairValueTriggerPredicate = cv::Delegate<bool(BattleUnit* first, BattleUnit* second, int32_t amount)>;
using AmountPairTriggerPredicate = cv::Delegate<bool(int32_t first, int32_t second)>;
using ActionEntryTriggerPredicate = cv::Delegate<bool(BattleUnit* unit)>;

namespace Detail
{
// One address per callback type: the trigger remembers which type its callback was made as.
template <class D>
struct CallbackTag
{
    static constexpr char kTag = 0;
};
}  // namespace Detail

class SkillTrigger : public System::Object
{
public:
    TriggerGate* Gate = nullptr;
    cv::DelegateBase* Callback = nullptr;
    TriggerKind Kind = TriggerKind::None;
    int32_t Priority = 0;
    cv::DelegateBase* Predicate = nullptr;
    // The callback's type (Detail::CallbackTag of it); null with no callback.
    const void* callbackType = nullptr;
    // Set while this trigger's callback runs: a nested fire of the same trigger is dropped.
    bool firing = false;

    SkillTrigger() = default;
    template <class D>
    explicit SkillTrigger(D* callback) : Callback(callback), callbackType(callback ? &Detail::CallbackTag<D>::kTag : nullptr)
    {
    }

    virtual void Attach(BattleUnit* target) = 0;
    virtual void Detach(BattleUnit* target) = 0;

    // The callback as a D when it was made as one; null otherwise.
    template <class D>
    D* CallbackAs() const
    {
        return callbackType == &Detail::CallbackTag<D>::kTag ? static_cast<D*>(Callback) : nullptr;
    }
    template <class P>
    P* PredicateAs() const
    {
        return static_cast<P*>(Predicate);
    }

    // Whether this trigger's callback is running (the fire is then dropped and noted).
    bool Dropped();
    // Step 3: the gate's answer (true without a gate).
    bool GateAdmits();
    // Steps 4 and 5 with the re-entry guard: calls the callback as a D with (Kind, arguments).
    // Whether it was called.
    template <class D, class... A>
    bool Call(A... arguments)
    {
        D* callback = CallbackAs<D>();
        if (callback == nullptr)
            return false;
        if (firing)
        {
            NoteReentry();
            return false;
        }
        firing = true;
        try
        {
            callback->Invoke(Kind, arguments...);
        }
        catch (...)
        {
            firing = false;
            throw;
        }
        firing = false;
        return true;
    }
    // A new battle: the next dropped nested fire is logged again.
    static void ResetReentryNotice();
    // The number of nested fires dropped since the process started (for the battle's tests).
    static int32_t DroppedFires();

    CV_CLASS(SkillTrigger, System::Object, CV_NONSERIALIZED(Gate, Callback, Kind, Priority, Predicate, firing),
             CV_NATIVE(callbackType));

private:
    void NoteReentry();
};

// The signature classes.
class UnitTrigger : public SkillTrigger
{
public:
    using SkillTrigger::SkillTrigger;
    virtual void Fire(BattleUnit* unit);
    CV_CLASS(UnitTrigger, SkillTrigger);
};

class CheckedUnitTrigger : public SkillTrigger
{
public:
    using SkillTrigger::SkillTrigger;
    virtual void Fire(BattleUnit* unit, bool go);
    CV_CLASS(CheckedUnitTrigger, SkillTrigger);
};

class UnitPairTrigger : public SkillTrigger
{
public:
    using SkillTrigger::SkillTrigger;
    virtual void Fire(BattleUnit* first, BattleUnit* second);
    CV_CLASS(UnitPairTrigger, SkillTrigger);
};

class UnitAmountTrigger : public SkillTrigger
{
public:
    using SkillTrigger::SkillTrigger;
    virtual void Fire(BattleUnit* unit, int32_t amount);
    CV_CLASS(UnitAmountTrigger, SkillTrigger);
};

class UnitAmountRefTrigger : public SkillTrigger
{
public:
    using SkillTrigger::SkillTrigger;
    virtual void Fire(BattleUnit* unit, int32_t& amount);
    CV_CLASS(UnitAmountRefTrigger, SkillTrigger);
};

class UnitPairAmountTrigger : public SkillTrigger
{
public:
    using SkillTrigger::SkillTrigger;
    virtual void Fire(BattleUnit* unit, EffectRecordAction* record, int32_t amount);
    CV_CLASS(UnitPairAmountTrigger, SkillTrigger);
};

class UnitPairValueTrigger : public SkillTrigger
{
public:
    using SkillTrigger::SkillTrigger;
    virtual void Fire(BattleUnit* first, BattleUnit* second, int32_t amount);
    CV_CLASS(UnitPairValueTrigger, SkillTrigger);
};

class AmountPairTrigger : public SkillTrigger
{
public:
    using SkillTrigger::SkillTrigger;
    virtual void Fire(int32_t first, int32_t second);
    CV_CLASS(AmountPairTrigger, SkillTrigger);
};
}  // namespace Game

// The triggers' records name the unit, which must be whole by the end of every file that uses them:
// the effects' header brings it (after its own classes, which the unit's header needs first).
#include "Game/Battle/Passive/SkillEffect.h"
