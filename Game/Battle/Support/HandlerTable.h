#pragma once
// Every battle unit's table of typed event handlers, one slot per event kind: skill code, effects
// and scene objects subscribe handlers to the moments of play they care about on a unit, and the
// unit and the play controller raise those moments. The battle unit derives from this table.
//
//     unit->AddKind9Handler(cv::Bind<&Guard::OnBeforeHit>(guard));   // (acting unit, target)
//     target->RaiseKind9(attacker, target);                          // every kind-9 handler, in order
//     unit->RemoveKind9Handler(cv::Bind<&Guard::OnBeforeHit>(guard));
//     unit->QueueKind4Handlers(unit);                                // turn end: queued, not run
//     while (UnitHandler* next = unit->DequeueKind4Handler()) next->Invoke(unit);
//
// The rule: a slot holds one handler value, a delegate of the kind's handler type (the rows
// below), whose invocation list is the subscribed methods in subscription order. Adding combines
// the new handler after the ones there; removing takes out the last run equal to the given one
// (same target and method), so a method subscribed twice runs twice and one removal takes one
// occurrence out; removing what is not subscribed changes nothing; the last removal leaves the slot
// empty. A slot is swapped by compare-and-exchange. The operations are typed by kind, so a
// handler of the wrong type for its kind is a compile error and a slot never holds one.
//
// Raising an empty kind does nothing. An error a handler raises is not caught: it reaches the
// raiser and the later handlers of the kind do not run. Kind 19 hands its amount by reference, so
// each handler sees the value the one before it left. Kind 4 is never invoked here: raising it
// (QueueKind4Handlers) appends each of its methods, as a single-method handler, to the queue the
// unit takes them out of one at a time; nothing here empties that queue but DequeueKind4Handler.
// The add operation of kind 4 belongs to the battle unit (AddHandlerOf serves it).
//
// The kinds, with their handler type (kinds 0, 5, 11, 12 and 15 have a slot and no operation):
//     1 ResetDone (unit) - raised by the unit at the end of its reset
//     2 Paired (own unit, other) - RaiseKind2 (other)
//     3 TurnStarted (own unit, flag) - RaiseKind3 (flag): true from the turn's logic, false from play
//     4 TurnEnd (unit) - QueueKind4Handlers
//     6 ActedOn / 7 ActedOnAlt (acting unit, target) - raised by the unit during its action by mode
//     8 AmountDealt (target, amount) - RaiseKind8: on the acting unit with the computed amount
//     9 BeforeHit (acting unit, target) - RaiseKind9: on the target before the amount is computed
//     10 HitTaken (acting unit, target, amount) - RaiseKind10: on the target
//     13 ResultFlagged (acting unit, target) - RaiseKind13: on the acting unit
//     14 Evaded (acting unit) - RaiseKind14: on the target of a missed action
//     16 EffectAmount (unit, amount) / 17 EffectAmountApplied (unit, record, amount) - by the unit
//        when a recovery record's amount is applied to it (the record: the EffectRecordAction)
//     18 Credited (unit, amount) - by the unit when a positive amount is credited to it
//     19 AmountIncoming (acting unit, amount by reference) - RaiseKind19: before it is applied
//     20 ValueLowered (unit, amount) - RaiseKind20
//     21 BeforeAction (other, own unit) - RaiseKind21
//     22 StateDropped (two integers) - RaiseKind22
//     23 Kind23 / 24 Kind24 (own unit) - RaiseKind23 (), RaiseKind24 (unused unit)
//     25 SkillSignal (unit) - RaiseKind25 (unit)
//     26 EntryUsed (own unit, entry object) - RaiseKind26 (entry)
// The operations that pass the table's own unit (kinds 2, 3, 23, 24, 26) need the table to be a
// battle unit: InvalidCastException otherwise. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <atomic>
#include <cstdint>

#include "Game/Scene/SceneObjectHandle.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;
class EffectRecordAction;

// The nine handler types. A subscriber builds one over a target and a method with cv::Bind (or
// cv::BindStatic, FromLambda) and hands it to the add operation of the kind.
using UnitHandler = cv::Delegate<void(BattleUnit* unit)>;
using UnitPairHandler = cv::Delegate<void(BattleUnit* unit, BattleUnit* other)>;
using UnitFlagHandler = cv::Delegate<void(BattleUnit* unit, bool flag)>;
using UnitAmountHandler = cv::Delegate<void(BattleUnit* unit, int32_t amount)>;
using UnitPairAmountHandler = cv::Delegate<void(BattleUnit* unit, BattleUnit* other, int32_t amount)>;
using UnitEffectAmountHandler = cv::Delegate<void(BattleUnit* unit, EffectRecordAction* record, int32_t amount)>;
using UnitAmountRefHandler = cv::Delegate<void(BattleUnit* unit, int32_t& amount)>;
using UnitObjectHandler = cv::Delegate<void(BattleUnit* unit, System::Object* entry)>;
using IntPairHandler = cv::Delegate<void(int32_t first, int32_t second)>;

enum class UnitEventKind : int32_t
{
    None = 0,
    ResetDone = 1,
    Paired = 2,
    TurnStarted = 3,
    TurnEnd = 4,
    Unused5 = 5,
    ActedOn = 6,
    ActedOnAlt = 7,
    AmountDealt = 8,
    BeforeHit = 9,
    HitTaken = 10,
    Unused11 = 11,
    Unused12 = 12,
    ResultFlagged = 13,
    Evaded = 14,
    Unused15 = 15,
    EffectAmount = 16,
    EffectAmountApplied = 17,
    Credited = 18,
    AmountIncoming = 19,
    ValueLowered = 20,
    BeforeAction = 21,
    StateDropped = 22,
    Kind23 = 23,
    Kind24 = 24,
    SkillSignal = 25,
    EntryUsed = 26,
};
inline constexpr int32_t kUnitEventKindCount = 27;

// The kinds that have operations: (number, handler type). Kind 4 has no add row of its own here.
#define GAME_UNIT_EVENT_KINDS(X)                                                                      \
    X(1, UnitHandler) X(2, UnitPairHandler) X(3, UnitFlagHandler) X(4, UnitHandler)                  \
    X(6, UnitPairHandler) X(7, UnitPairHandler) X(8, UnitAmountHandler) X(9, UnitPairHandler)        \
    X(10, UnitPairAmountHandler) X(13, UnitPairHandler) X(14, UnitHandler) X(16, UnitAmountHandler)  \
    X(17, UnitEffectAmountHandler) X(18, UnitAmountHandler) X(19, UnitAmountRefHandler)              \
    X(20, UnitAmountHandler) X(21, UnitPairHandler) X(22, IntPairHandler) X(23, UnitHandler)         \
    X(24, UnitHandler) X(25, UnitHandler) X(26, UnitObjectHandler)

// The handler type of a kind (void for a kind without operations).
template <int32_t Kind>
struct UnitEventHandlerOf
{
    using Type = void;
};
#define GAME_DETAIL_HANDLER_OF(number, Handler) \
    template <>                                 \
    struct UnitEventHandlerOf<number>           \
    {                                           \
        using Type = Handler;                   \
    };
GAME_UNIT_EVENT_KINDS(GAME_DETAIL_HANDLER_OF)
#undef GAME_DETAIL_HANDLER_OF

// One cycle call the unit registered with the action sequencer: the callback and its order.
class UnitCycleRegistration final : public System::Object
{
public:
    UnitHandler* callback = nullptr;
    int32_t value = 0;
    CV_CLASS(UnitCycleRegistration, System::Object, CV_NONSERIALIZED(callback, value));
};

class HandlerTable : public SceneObjectHandle
{
public:
    // One slot per member of UnitEventKind, by its value; every slot starts empty.
    cv::Array<cv::DelegateBase*>* handlers = nullptr;
    cv::List<UnitCycleRegistration*>* registrations = nullptr;
    // The kind-4 methods queued by QueueKind4Handlers; queueHead is the first not yet taken out.
    cv::List<UnitHandler*>* queuedHandlers = nullptr;
    int32_t queueHead = 0;

    HandlerTable();

#define GAME_DETAIL_REMOVE(number, Type) \
    void RemoveKind##number##Handler(Type* handler) { RemoveHandlerOf<number>(handler); }
    GAME_UNIT_EVENT_KINDS(GAME_DETAIL_REMOVE)
#undef GAME_DETAIL_REMOVE
#define GAME_DETAIL_ADD(number, Type) \
    void AddKind##number##Handler(Type* handler) { AddHandlerOf<number>(handler); }
    GAME_DETAIL_ADD(1, UnitHandler) GAME_DETAIL_ADD(2, UnitPairHandler) GAME_DETAIL_ADD(3, UnitFlagHandler)
    GAME_DETAIL_ADD(6, UnitPairHandler) GAME_DETAIL_ADD(7, UnitPairHandler) GAME_DETAIL_ADD(8, UnitAmountHandler)
    GAME_DETAIL_ADD(9, UnitPairHandler) GAME_DETAIL_ADD(10, UnitPairAmountHandler) GAME_DETAIL_ADD(13, UnitPairHandler)
    GAME_DETAIL_ADD(14, UnitHandler) GAME_DETAIL_ADD(16, UnitAmountHandler) GAME_DETAIL_ADD(17, UnitEffectAmountHandler)
    GAME_DETAIL_ADD(18, UnitAmountHandler) GAME_DETAIL_ADD(19, UnitAmountRefHandler) GAME_DETAIL_ADD(20, UnitAmountHandler)
    GAME_DETAIL_ADD(21, UnitPairHandler) GAME_DETAIL_ADD(22, IntPairHandler) GAME_DETAIL_ADD(23, UnitHandler)
    GAME_DETAIL_ADD(24, UnitHandler) GAME_DETAIL_ADD(25, UnitHandler) GAME_DETAIL_ADD(26, UnitObjectHandler)
#undef GAME_DETAIL_ADD

    // The raise operations (see the kinds above).
    void RaiseKind2(BattleUnit* other) { RaiseOnSelf<2>(other); }
    void RaiseKind3(bool flag) { RaiseOnSelf<3>(flag); }
    void RaiseKind8(BattleUnit* unit, int32_t amount) { Raise<8>(unit, amount); }
    void RaiseKind9(BattleUnit* unit, BattleUnit* other) { Raise<9>(unit, other); }
    void RaiseKind10(BattleUnit* unit, BattleUnit* other, int32_t amount) { Raise<10>(unit, other, amount); }
    void RaiseKind13(BattleUnit* unit, BattleUnit* other) { Raise<13>(unit, other); }
    void RaiseKind14(BattleUnit* unit) { Raise<14>(unit); }
    void RaiseKind19(BattleUnit* unit, int32_t& amount) { Raise<19>(unit, amount); }
    void RaiseKind20(BattleUnit* unit, int32_t amount) { Raise<20>(unit, amount); }
    void RaiseKind21(BattleUnit* unit, BattleUnit* other) { Raise<21>(unit, other); }
    void RaiseKind22(int32_t first, int32_t second) { Raise<22>(first, second); }
    void RaiseKind23() { RaiseOnSelf<23>(); }
    void RaiseKind24(BattleUnit* unused)
    {
        (void)unused;
        RaiseOnSelf<24>();
    }
    void RaiseKind25(BattleUnit* unit) { Raise<25>(unit); }
    void RaiseKind26(System::Object* entry) { RaiseOnSelf<26>(entry); }

    // Appends every kind-4 method, in subscription order, to the queue (nothing when none); the
    // unit argument is not used.
    void QueueKind4Handlers(BattleUnit* unused);
    // The oldest queued kind-4 handler, taken out of the queue; null when the queue is empty.
    UnitHandler* DequeueKind4Handler();
    int32_t GetQueuedHandlerCount() const { return queuedHandlers->get_Count() - queueHead; }

    void ClearKinds1And2();
    // Every slot empty (the battle unit's reset of all kinds).
    void ClearAllKinds();
    cv::List<UnitCycleRegistration*>* GetRegistrations();
    int32_t GetRegistrationCount() const { return registrations != nullptr ? registrations->get_Count() : 0; }
    // For every member of UnitEventKind in ascending order: the number of subscribed methods.
    cv::List<int32_t>* GetHandlerCounts();
    // For every member in ascending order: the empty text when none is subscribed, else for each
    // method in order "<target's text>::<method name>;" (an unnamed method "?").
    cv::List<cv::Str>* DescribeHandlers();

    // The typed slot of a kind (null when empty), for the battle unit's own raising.
    template <int32_t Kind>
    typename UnitEventHandlerOf<Kind>::Type* GetHandlerOf()
    {
        return static_cast<typename UnitEventHandlerOf<Kind>::Type*>(handlers->Elements()[Kind]);
    }
    // The slot of a kind as stored; ArgumentOutOfRangeException outside the enumeration.
    cv::DelegateBase* GetHandler(UnitEventKind kind);
    // Raises the kind with the arguments when a handler is subscribed.
    template <int32_t Kind, class... A>
    void Raise(A&&... arguments)
    {
        if (auto* handler = GetHandlerOf<Kind>())
            handler->Invoke(static_cast<A&&>(arguments)...);
    }
    // The same with the table's own unit first (InvalidCastException when it is not a battle unit).
    template <int32_t Kind, class... A>
    void RaiseOnSelf(A&&... arguments)
    {
        if (auto* handler = GetHandlerOf<Kind>())
            handler->Invoke(Self(), static_cast<A&&>(arguments)...);
    }
    // Combines a handler into the kind's slot, or removes its last equal run, by compare-and-exchange.
    template <int32_t Kind>
    void AddHandlerOf(typename UnitEventHandlerOf<Kind>::Type* handler)
    {
        using H = typename UnitEventHandlerOf<Kind>::Type;
        Swap(Kind, [handler](cv::DelegateBase* current) -> cv::DelegateBase* {
            return H::Combine(static_cast<H*>(current), handler);
        });
    }
    template <int32_t Kind>
    void RemoveHandlerOf(typename UnitEventHandlerOf<Kind>::Type* handler)
    {
        using H = typename UnitEventHandlerOf<Kind>::Type;
        Swap(Kind, [handler](cv::DelegateBase* current) -> cv::DelegateBase* {
            return H::Remove(static_cast<H*>(current), handler);
        });
    }

    CV_CLASS(HandlerTable, SceneObjectHandle, CV_NONSERIALIZED(handlers, registrations, queuedHandlers, queueHead));

private:
    // The table as the battle unit it is part of (InvalidCastException when it is not one).
    BattleUnit* Self();
    template <class F>
    void Swap(int32_t kind, F next)
    {
        std::atomic_ref<cv::DelegateBase*> slot(handlers->Elements()[kind]);
        cv::DelegateBase* current = slot.load();
        while (!slot.compare_exchange_weak(current, next(current)))
        {
        }
    }
};
}  // namespace Game
