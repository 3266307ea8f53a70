#pragma once
// The effect components that strike at their bearer's turn end through the play controller (the
// passive skills' stage, IPassiveStage): they join the bearer's turn-end chain like the hooked
// triggers (Descriptors/HookedTriggers.h) and always let the chain go on, struck or not.
//
//     auto* strike = cv::New<Game::TurnEndStrikeComponent>(stage, source, 2, 35.0f);
//     effect->Attach(bearer, strike);   // each turn end: ResolveAction (source, bearer, 7, 2, 35)
//
// TurnEndStrikeComponent (stage, source, power, rate): at each turn end of an active bearer the
// source's action of attack kind 7 on the bearer, Power the skill slot the attack's power is read
// from and Rate a fixed power that replaces it when above 0 (ResolveAction's slot and fixed power).
// So a lingering wound of a share of a blow writes that share into Rate, and a strike of the
// source's skill leaves Rate at 0 and names its slot.
//
// AreaStrikeComponent (stage, source, slot, kind, area code): a strike zone laid on the cell its
// bearer stood on when the component was applied (MoveTo moves it to another cell). At each turn
// end of the bearer every opponent of the source standing on the skill cells of the area code
// around the zone's cell (BattleCalc::GetTargetCells: the centre included, the whole-side codes
// of the source) takes the source's action of the kind at the slot, once each, in cell order.
//
// Neither strikes without a stage or a source, nor when the bearer is not active. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Descriptors/HookedTriggers.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class BattleUnit;
class IPassiveStage;

class TurnEndStrikeComponent final : public HookedTrigger
{
public:
    static constexpr int32_t kStrikeKind = 7;
    IPassiveStage* Stage = nullptr;
    BattleUnit* Source = nullptr;
    int32_t Power = 0;
    float Rate = 0;
    TurnEndStrikeComponent() = default;
    TurnEndStrikeComponent(IPassiveStage* stage, BattleUnit* source, int32_t power, float rate)
        : Stage(stage), Source(source), Power(power), Rate(rate)
    {
    }
    void Run(BattleUnit* unit) override;
    cv::Str DisplayText() override;
    CV_CLASS(TurnEndStrikeComponent, HookedTrigger, CV_NONSERIALIZED(Stage, Source, Power, Rate));
};

class AreaStrikeComponent final : public HookedTrigger
{
public:
    IPassiveStage* Stage = nullptr;
    BattleUnit* Source = nullptr;
    int32_t Slot = 0;
    int32_t Kind = 0;
    int32_t AreaCode = 0;
    // The zone's cell (the bearer's when applied, then where MoveTo puts it).
    GridCell Centre;
    // Zone strikes resolved so far.
    int32_t Strikes = 0;
    AreaStrikeComponent() = default;
    AreaStrikeComponent(IPassiveStage* stage, BattleUnit* source, int32_t slot, int32_t kind, int32_t areaCode)
        : Stage(stage), Source(source), Slot(slot), Kind(kind), AreaCode(areaCode)
    {
    }
    void Apply(BattleUnit* bearer) override;
    void MoveTo(GridCell cell) { Centre = cell; }
    void Run(BattleUnit* unit) override;
    cv::Str DisplayText() override;
    CV_CLASS(AreaStrikeComponent, HookedTrigger, CV_NONSERIALIZED(Stage, Source, Slot, Kind, AreaCode, Centre, Strikes));
};
}  // namespace Game
