#pragma once
// The battle's effect descriptors and what carries them: a descriptor (the root of every effect a
// unit holds: a status, a trigger, a mark), the unit effect that holds descriptors for one unit
// with a turn count, the save records of effects that outlive a battle save, the trigger parameter
// record handed to a unit, the unit status slot's base class, and the material-effect manager that
// flashes a unit's body.
//
//     auto* effect = Game::UnitEffect::Make(unit, 3);
//     effect->Attach(descriptor);                       // joins the children, then descriptor->Attach(unit)
//     auto* status = effect->FindFirstOfType<Game::UnitStatus>();
//     int32_t report = effect->TurnUpdate(phase);        // 2 ended, 1 a descriptor asks, 0 otherwise
//
// A descriptor's virtual operations in their slot order: Attach (unit), Detach (unit), Amount,
// TurnQuery, DisplayText; the effects that a battle save keeps add SaveState (their JSON text),
// LoadState (text) and Reattach (to the unit their record names). The defaults do nothing, answer
// the descriptor's amount, 0 and the empty text, and save nothing (a null text).
//
// UnitStatus::Apply is the status apply operation: the unit's status slot gets a new status of the
// kind (its id the applying effect's) inside a new UnitEffect of the count; when the slot already
// holds that kind only the holding effect's count is set; another kind's effects (other than the
// neutral status) are ended first. ApplyMark puts a count mark into the unit's mark list,
// ApplyNormal the neutral status into the slot. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class BattleUnit;

class EffectDescriptor : public System::Object
{
public:
    int32_t id = 0;
    uint8_t value = 0;
    uint8_t flag = 0;
    int16_t count = 0;
    System::Object* link = nullptr;
    float amount = 0;

    uint8_t get_Value() const { return value; }
    void set_Value(uint8_t v) { value = v; }

    virtual void Attach(BattleUnit*) {}
    virtual void Detach(BattleUnit*) {}
    virtual float Amount() { return amount; }
    virtual int32_t TurnQuery() { return 0; }
    virtual cv::Str DisplayText();
    virtual cv::Str SaveState() { return nullptr; }
    virtual void LoadState(cv::Str) {}
    virtual void Reattach() {}

    // A saved state's record of the type, read from its JSON text; null, with one logged error
    // naming the effect, for a text that is not such a record (not JSON, a member of the wrong
    // type or range, the JSON null).
    static System::Object* ReadSavedState(cv::Str json, const cv::Class* recordType, cv::Str effectName);

    CV_CLASS(EffectDescriptor, System::Object, CV_NONSERIALIZED(id, value, flag, count, link, amount));
};

// The saved form of a trigger effect: the unit it belongs to, its own number, the descriptor's
// value, flag and count.
class EffectSaveRecord final : public System::Object
{
public:
    int32_t unitId = 0;
    int32_t number = 0;
    uint8_t value = 0;
    uint8_t flag = 0;
    int16_t count = 0;

    EffectSaveRecord() = default;
    EffectSaveRecord(int32_t unit, int32_t n, uint8_t v, uint8_t f, int16_t c)
        : unitId(unit), number(n), value(v), flag(f), count(c)
    {
    }
    CV_CLASS(EffectSaveRecord, System::Object, CV_SERIALIZED(unitId, number, value, flag, count));
};

// The saved form of an effect subscribed to a unit's events: the unit's key, the effect's value,
// the descriptor's value, flag and count.
class BattleEventSubscription final : public System::Object
{
public:
    int64_t unitKey = 0;
    float percent = 0;
    uint8_t value = 0;
    uint8_t flag = 0;
    int16_t count = 0;
    CV_CLASS(BattleEventSubscription, System::Object, CV_SERIALIZED(unitKey, percent, value, flag, count));
};

// What an effect hands to a unit to apply: the object it concerns, a value, a flag byte and a code
// the creator sets.
class TriggerParams final : public System::Object
{
public:
    System::Object* target = nullptr;
    float value = 0;
    uint8_t flag = 0;
    int32_t code = 0;

    static TriggerParams* Make(float value, System::Object* target, uint8_t flag, int32_t code);
    CV_CLASS(TriggerParams, System::Object, CV_NONSERIALIZED(target, value, flag, code));
};

// Descriptors held for one unit while the effect's count lasts.
class UnitEffect final : public System::Object
{
public:
    BattleUnit* unit = nullptr;
    cv::List<System::Object*>* children = nullptr;
    int16_t count = 0;
    bool ended = false;

    UnitEffect();
    static UnitEffect* Make(BattleUnit* unit, int16_t count);
    // Appends the child; a descriptor is then attached for the effect's unit.
    void Attach(System::Object* child);
    // Detaches every descriptor child from the unit, once.
    void End();
    // The turn step: 2 (and the effect ended) at a count of 0; the count lowers except in phases
    // 1, 2, 5 and 7; then 1 when any descriptor's TurnQuery gives 1, else 0.
    int32_t TurnUpdate(int32_t phase);
    // Whether a descriptor child carries the id.
    bool HoldsId(int32_t descriptorId);

    // The first child, from index 0, that is a T; null when none is or there is no list.
    template <class T>
    T* FindFirstOfType()
    {
        if (children == nullptr)
            return nullptr;
        for (int32_t i = 0; i < children->get_Count(); ++i)
            if (T* found = cv::As<T>((*children)[i]))
                return found;
        return nullptr;
    }

    CV_CLASS(UnitEffect, System::Object, CV_NONSERIALIZED(unit, children, count, ended));
};

// The base of a unit's statuses: its kind number and flag, set by each kind's constructor.
class UnitStatus : public EffectDescriptor
{
public:
    int32_t statusKind = 0;
    bool statusFlag = false;
    // The move points a move condition adds (BattleUnit::MoveModifiers).
    int32_t MoveBonus = 0;

    // The status kinds the skill effect types apply (1, 5, 6, 9, 10 and 12); null for another.
    static UnitStatus* MakeKind(int32_t kind);
    // Puts a new status of the kind into the unit's slot (see the header); false for a kind
    // without a status class or a null unit.
    // The source is the applying skill's owner (kept by kind 6 beside the unit carrying it).
    static bool Apply(int32_t kind, BattleUnit* unit, int32_t effectId, int16_t count, BattleUnit* source = nullptr);
    static void ApplyMark(BattleUnit* unit, int32_t effectId, int32_t markCount);
    static void ApplyNormal(BattleUnit* unit);

    CV_CLASS(UnitStatus, EffectDescriptor, CV_NONSERIALIZED(statusKind, statusFlag, MoveBonus));
};

// A damage absorber while its effect lasts: Apply puts it into the bearer's Barriers (merged into
// a barrier with the same id, which takes over the new amount), Remove takes it out. Absorb
// (damage, negative): with r = remaining + damage, r <= 0 empties the barrier and answers
// trunc(r); otherwise the barrier keeps r and answers 0.
class Barrier final : public EffectDescriptor
{
public:
    int32_t SkillId = 0;
    float Remaining = 0;

    Barrier() = default;
    Barrier(int32_t skillId, float amount) : SkillId(skillId), Remaining(amount) {}
    float GetAmount() { return Remaining; }
    float Amount() override { return Remaining; }
    int32_t Absorb(int32_t damage);
    // Takes over another barrier's amount.
    void Merge(Barrier* other) { Remaining = other->Remaining; }
    void Attach(BattleUnit* unit) override;
    void Detach(BattleUnit* unit) override;
    CV_CLASS(Barrier, EffectDescriptor, CV_NONSERIALIZED(SkillId, Remaining));
};

// The record of a recovery a skill action describes: its amount (a percentage of the maximum hit
// points when IsPercent), whether it recovers a unit that is not active or has no hit points left,
// its id (-2 for the turn start's regeneration) and its source.
class EffectRecordAction : public System::Object
{
public:
    float Amount = 0;
    bool IsPercent = false;
    bool Unconditional = false;
    int32_t Id = 0;
    System::Object* Source = nullptr;
    CV_CLASS(EffectRecordAction, System::Object, CV_NONSERIALIZED(Amount, IsPercent, Unconditional, Id, Source));
};

// The material effects shown on unit bodies: started effects wait in the queue until they run out
// (the battle's view removes them); Tick refreshes the busy flag the battle flow waits on.
// Starts the flash material effect (MaterialEffectManager::kFlash) on the unit's body renderer;
// NullReferenceException for a null unit.
void FlashBattleUnit(BattleUnit* unit);

class MaterialEffectManager final : public LazySingleton<MaterialEffectManager>
{
public:
    static constexpr int32_t kFlash = 3;
    cv::List<System::Object*>* renderers = nullptr;
    cv::List<int32_t>* types = nullptr;
    bool busy = false;
    int32_t ticks = 0;

    MaterialEffectManager();
    void Start(System::Object* renderer, int32_t type);
    void Tick();
    CV_CLASS(MaterialEffectManager, LazySingleton<MaterialEffectManager>, CV_NONSERIALIZED(renderers, types, busy, ticks));
};
}  // namespace Game
