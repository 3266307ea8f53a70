#pragma once
// The battle's effects and their working parts: an effect component (the root of every part an
// effect holds: a status, a trigger, a mark, a barrier, a query modifier of
// Descriptors/QueryModifiers.h), the unit effect that
// groups components on one bearer for a number of turns, the components' save records, the
// trigger parameter record handed to a unit, the unit status slot's base class, and the
// material-effect manager that flashes a unit's body.
//
//     auto* effect = cv::New<Game::UnitEffect>(skillId, slot, caster, removed, reporter, 3, 3.0f);
//     effect->Attach(unit, cv::New<Game::StatModifierComponent>(false, true, true, 10.0f));
//     unit->AddEffect(effect);                     // announced once, then listed
//     int32_t report = effect->Tick(0);            // 2 expired, 1 a component asks, 0 otherwise
//
// A component's virtual operations in their slot order: Apply (bearer), Remove (bearer),
// GetAmount, Tick, DisplayText (its text), Save (its JSON text), Load (text), Reattach. The
// defaults do nothing, answer Amount, 0 and the empty text, and save nothing (a null text).
// TryCount: false once an ApplyOnce component acted, else it counts one more act.
//
// A unit effect's Tick (phase): a permanent effect answers 0; at 0 turns it expires and answers 2
// (in any phase); else its turns go down unless the phase is 1, 2, 5 or 7 (ConsumesTurn), every
// component is ticked and the answer is 1 when any asked for it. Attach applies the component at
// once; Expire raises Removed (the bearer's OnEffectRemoved reports it, detaches the effect and
// drops it) and then detaches from the owner; Announce calls the reporter once with the
// components' texts. The creation protocol: refresh or expire the bearer's effects of the same
// skill id, else construct the effect with the bearer's removal callback and the reporter, attach
// its components, and add it to the bearer (BattleUnit::AddEffect). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;
class SkillRecord;

class EffectComponent : public System::Object
{
public:
    int32_t SkillId = 0;
    // The component lowers what it changes.
    bool IsDebuff = false;
    // The component acts only while ApplyCount is 0.
    bool ApplyOnce = false;
    uint16_t ApplyCount = 0;
    System::Object* Context = nullptr;
    float Amount = 0;
    // The trigger components' saved state bytes and count.
    uint8_t value = 0;
    uint8_t flag = 0;
    int16_t count = 0;

    uint8_t get_Value() const { return value; }
    void set_Value(uint8_t v) { value = v; }
    bool get_IsDebuff() const { return IsDebuff; }
    void set_IsDebuff(bool on) { IsDebuff = on; }
    bool TryCount();

    virtual void Apply(BattleUnit*) {}
    virtual void Remove(BattleUnit*) {}
    virtual float GetAmount() { return Amount; }
    virtual int32_t Tick() { return 0; }
    virtual cv::Str DisplayText();
    virtual cv::Str Save() { return nullptr; }
    virtual void Load(cv::Str) {}
    virtual void Reattach() {}

    // A saved state's record of the type, read from its JSON text; null, with one logged error
    // naming the effect, for a text that is not such a record (not JSON, a member of the wrong
    // type or range, the JSON null).
    static System::Object* ReadSavedState(cv::Str json, const cv::Class* recordType, cv::Str effectName);

    CV_CLASS(EffectComponent, System::Object,
             CV_NONSERIALIZED(SkillId, IsDebuff, ApplyOnce, ApplyCount, Context, Amount, value, flag, count));
};

// A component's saved state: the bearer's key while applied (0 when not), the amount and the two
// flags.
class ComponentSaveRecord : public System::Object
{
public:
    int64_t OwnerKey = 0;
    float Amount = 0;
    bool IsDebuff = false;
    bool IsPercent = false;
    CV_CLASS(ComponentSaveRecord, System::Object, CV_SERIALIZED(OwnerKey, Amount, IsDebuff, IsPercent));
};

// The base of the effect components that hook one of their bearer's events and keep their state
// across a saved battle: Apply hooks the handler onto the bearer and records the bearer's key
// (its controller data), Remove unhooks it and clears the key, Save writes a DescriptorSaveRecord
// as JSON text, Load reads one back and Reattach hooks the handler onto the unit of the saved key
// (nothing when no unit of the battle has it).
//
//     cv::Str saved = modifier->Save();              // while applied
//     auto* restored = cv::New<Game::PercentRateModifier>();
//     restored->Load(saved);
//     restored->Reattach();                          // the same unit answers the same queries
//
// Saved state is outside input when a battle is restored. Load refuses, with one logged error, a
// text that is not JSON or nests or runs beyond the JSON library's bounds, the JSON null, a record
// written by another kind (its Kind text is the writer's class name: the kinds' records share
// their members and the reader ignores unknown ones) and an amount that is not a number or lies
// beyond the 32-bit integer range; the component then keeps its values and stays detached (its
// record holds no key), so a damaged save loads without the effect instead of failing in a turn.
// The saved state: the shared members (the bearer's key, the amount, the negative and percent
// flags), the once flag, the count, the event flag and the kind that wrote it.
class DescriptorSaveRecord final : public ComponentSaveRecord
{
public:
    bool ApplyOnce = false;
    uint16_t ApplyCount = 0;
    bool EventFlag = false;
    cv::Str Kind;
    CV_CLASS(DescriptorSaveRecord, ComponentSaveRecord, CV_SERIALIZED(ApplyOnce, ApplyCount, EventFlag, Kind));
};

class SavedDescriptor : public EffectComponent
{
public:
    bool IsPercent = false;
    // Chooses between the two events of the kinds that have two.
    bool EventFlag = false;
    DescriptorSaveRecord* Record = nullptr;

    SavedDescriptor();
    void Apply(BattleUnit* bearer) override;
    void Remove(BattleUnit* bearer) override;
    cv::Str Save() override;
    void Load(cv::Str json) override;
    void Reattach() override;
    // The unit the saved key names (null when detached or no unit has it).
    BattleUnit* SavedBearer() const;
    // Joins the handler to the bearer's event (on) or takes it out; the kinds override it.
    virtual void Hook(BattleUnit*, bool) {}
    CV_CLASS(SavedDescriptor, EffectComponent, CV_NONSERIALIZED(IsPercent, EventFlag, Record));
};

// The saved form of a trigger effect: the unit it belongs to, its own number, the component's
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
// the component's value, flag and count.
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

// One buff or debuff on a unit: its components while its turns last (see the header).
class UnitEffect final : public System::Object
{
public:
    using RemovedHandler = cv::Delegate<void(UnitEffect*)>;
    // The reporter: (bearer, skill id, one text per component, value, amount).
    using ReportHandler = cv::Delegate<void(BattleUnit*, int32_t, cv::List<cv::Str>*, int32_t, int32_t)>;

    int32_t SkillId = 0;
    int32_t Value = 0;
    System::Object* Source = nullptr;
    uint16_t Turns = 0;
    cv::List<EffectComponent*>* Components = nullptr;
    bool IsPermanent = false;
    Game::SkillRecord* SkillRecord = nullptr;
    RemovedHandler* Removed = nullptr;
    ReportHandler* Reporter = nullptr;
    int32_t Amount = 0;
    bool IsAnnounced = false;
    BattleUnit* Owner = nullptr;

    UnitEffect() : Components(cv::New<cv::List<EffectComponent*>>()) {}
    // The skill row of the id is looked up once (null when the skill table has none); the amount
    // is truncated toward zero.
    UnitEffect(int32_t skillId, int32_t value, System::Object* source, RemovedHandler* removed, ReportHandler* reporter,
               uint16_t turns, float amount);

    uint16_t get_Turns() const { return Turns; }
    void set_Turns(uint16_t turns) { Turns = turns; }
    void add_Removed(RemovedHandler* handler) { Removed = RemovedHandler::Combine(Removed, handler); }
    void remove_Removed(RemovedHandler* handler) { Removed = RemovedHandler::Remove(Removed, handler); }
    // Appends the component and applies it to the owner at once.
    void Attach(BattleUnit* owner, EffectComponent* component);
    void Announce();
    void ClearAnnounced() { IsAnnounced = false; }
    void MarkAnnounced() { IsAnnounced = true; }
    int32_t Tick(int32_t phase);
    static bool ConsumesTurn(int32_t phase) { return phase != 1 && phase != 2 && phase != 5 && phase != 7; }
    void Expire();
    // Removes every component from the owner, then empties the list.
    void Detach(BattleUnit* owner);
    int32_t ComponentCount() const { return Components == nullptr ? 0 : Components->get_Count(); }
    bool HasDebuffComponent();
    bool ContainsComponent(System::Object* component);
    // "0: text" for each component in order.
    cv::Str ToString();

    // The first component, from index 0, that is a T; null when none is or there is no list.
    template <class T>
    T* GetComponent()
    {
        if (Components == nullptr)
            return nullptr;
        for (int32_t i = 0; i < Components->get_Count(); ++i)
            if (T* found = cv::As<T>((*Components)[i]))
                return found;
        return nullptr;
    }
    template <class T>
    T* FindFirstOfType()
    {
        return GetComponent<T>();
    }

    CV_CLASS(UnitEffect, System::Object,
             CV_NONSERIALIZED(SkillId, Value, Source, Turns, Components, IsPermanent, SkillRecord, Removed, Reporter,
                              Amount, IsAnnounced, Owner));
};

// The base of a unit's statuses: its kind number and flag, set by each kind's constructor.
// The base of a unit's statuses: its kind number (Code) and flag, set by each kind's constructor;
// StatusApplier (StatusApplier.h) puts them on and takes them off.
class UnitStatus : public EffectComponent
{
public:
    int32_t Code = 0;
    bool StatusFlag = false;
    // The move points a move condition adds (BattleUnit::MoveModifiers).
    int32_t MoveBonus = 0;

    // Puts a count mark of the id into the unit's mark list.
    static void ApplyMark(BattleUnit* unit, int32_t effectId, int32_t markCount);

    CV_CLASS(UnitStatus, EffectComponent, CV_NONSERIALIZED(Code, StatusFlag, MoveBonus));
};

// A damage absorber while its effect lasts: Apply puts it into the bearer's Barriers (merged into
// a barrier with the same id, which takes over the new amount; barriers of other ids stack and
// absorb in list order) and records the bearer's key, Remove takes it out. Absorb (damage,
// negative): with r = remaining + damage, r <= 0 empties the barrier and answers trunc(r);
// otherwise the barrier keeps r and answers 0. A SavedDescriptor: Save writes the remaining amount
// (the id is the rebuilding code's, as the constructor's), Load takes it back and Reattach puts the
// barrier into the saved unit's list again.
class Barrier final : public SavedDescriptor
{
public:
    float Remaining = 0;

    Barrier() = default;
    Barrier(int32_t skillId, float amount) : Remaining(amount) { SkillId = skillId; }
    float GetAmount() override { return Remaining; }
    int32_t Absorb(int32_t damage);
    // Takes over another barrier's amount.
    void Merge(Barrier* other) { Remaining = other->GetAmount(); }
    void Hook(BattleUnit* unit, bool on) override;
    cv::Str Save() override;
    void Load(cv::Str json) override;
    cv::Str DisplayText() override;
    CV_CLASS(Barrier, SavedDescriptor, CV_NONSERIALIZED(Remaining));
};

// Starts the flash material effect (MaterialEffectManager::kFlash) on the unit's body renderer;
// NullReferenceException for a null unit.
void FlashBattleUnit(BattleUnit* unit);

// The material effects shown on unit bodies. Start queues an effect of a type on a renderer and
// marks the manager busy; Advance (the frame's time: the play controller's update steps it)
// counts every queued effect down and drops the ones that ran out; Tick refreshes the busy flag
// the battle flow waits on (busy while an effect is queued). The flash (kFlash) lights the
// renderer's material for kEffectSeconds (SetHitFlash: the fade value 8 and the emission 3, then
// 1 and 0 when it ends, as the play controller's hit flash routine shows a hit); the other types
// have no look of their own yet and are queued for the same time. A renderer that is no live
// renderer with a material (a test's object, a destroyed body) is queued and shows nothing.
//
//     Game::MaterialEffectManager::get_Instance()->Start(unit->get_BodyRenderer(), MaterialEffectManager::kFlash);
//     ... each frame: manager->Advance(deltaTime);   // after 0.14 s the material is back, busy false
class MaterialEffectManager final : public LazySingleton<MaterialEffectManager>
{
public:
    static constexpr int32_t kFlash = 3;
    static constexpr float kEffectSeconds = 0.14f;
    static constexpr float kFlashFade = 8.0f, kFlashEmission = 3.0f, kPlainFade = 1.0f, kPlainEmission = 0.0f;
    cv::List<System::Object*>* renderers = nullptr;
    cv::List<int32_t>* types = nullptr;
    cv::List<float>* remaining = nullptr;
    bool busy = false;
    int32_t ticks = 0;

    MaterialEffectManager();
    void Start(System::Object* renderer, int32_t type);
    void Tick();
    void Advance(float deltaTime);
    // The hit flash's look on a material (on: lit; off: back); nothing for a material that is gone.
    static void SetHitFlash(VexraEngine::Material* material, bool on);
    CV_CLASS(MaterialEffectManager, LazySingleton<MaterialEffectManager>,
             CV_NONSERIALIZED(renderers, types, remaining, busy, ticks));

private:
    static VexraEngine::Material* MaterialOf(System::Object* renderer);
};
}  // namespace Game

// A unit's class record names its passive skill effects, whose records name their actions: each
// class a record names must be complete by the end of every file that uses the unit, so the
// actions' header comes with the effects (it needs this header whole first).
#include "Game/Battle/Passive/SkillActions.h"
