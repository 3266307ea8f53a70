#pragma once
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
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class BattleUnit;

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
}  // namespace Game
