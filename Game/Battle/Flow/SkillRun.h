#pragma once
// One use of a skill by a unit as the play controller aims it: its owner unit, its targeting kind
// (kCellTargeting: aimed at a cell) and its state (kFinished once done). This is the least form the
// cell commands need: Step only counts its calls and finishes the run; the skill-run work that
// starts runs, announces them to the play controller and steps their targeting replaces it in
// place.
//
//     auto* run = cv::New<Game::SkillRun>();
//     run->owner = unit;
//     run->targetingKind = Game::SkillRun::kCellTargeting;
//     controller->currentSkillRun = run;
//
// ICellTargetHandler is what a unit that aims its own cell commands implements: the target it
// names at a cell, whether it accepts that target, and the command performed on it. Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"

namespace Game
{

class SkillRun final : public System::Object
{
public:
    static constexpr int32_t kCellTargeting = 2;
    static constexpr int32_t kFinished = 2;
    BattleUnit* owner = nullptr;
    int32_t targetingKind = 0;
    int32_t state = 0;
    int32_t steps = 0;
    void Step()
    {
        ++steps;
        state = kFinished;
    }
    CV_CLASS(SkillRun, System::Object, CV_NONSERIALIZED(owner, targetingKind, state, steps));
};

class ICellTargetHandler : public System::Interface
{
public:
    virtual System::Object* NameTarget(GridCell cell) = 0;
    virtual bool AcceptsTarget(System::Object* target) = 0;
    // The command's two values, the cell, the owner and target, the field messages, the play
    // controller (as an object) and the one-damage mode.
    virtual void PerformCommand(int32_t a, int32_t b, GridCell cell, BattleUnit* owner, System::Object* target,
                                System::Object* fieldMessages, System::Object* controller, bool oneDamage) = 0;
    CV_INTERFACE(ICellTargetHandler);

protected:
    ~ICellTargetHandler() = default;
};
}  // namespace Game
