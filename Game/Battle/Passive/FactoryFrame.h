#pragma once
// The common build of the skill registry's effect factories: every factory makes its effect in the
// same order, skipping the steps it does not need.
//
//     Game::Passive::EffectBuild build(record, presenter, holder, level, priority, 12);
//     auto* trigger = build.Trigger(cv::New<Game::AttackTrigger>(
//         cv::Bind<&Game::SkillEffect::TargetHolderOfPair>(build.effect)), cv::New<Game::EveryNthGate>(2));
//     auto* power = build.Action(cv::New<Game::Passive::StatEntryAction>(holder, true));
//     power->Amount = float(build.effect->Value1);
//     return build.Finish();              // every trigger attached to the holder, then the effect
//
//   1. a capture object when the factory's callbacks need state (FactoryCapture: the record, the
//      presenter, the holder, the selectors, the priority and the constants, an area code and a
//      gate made in advance; the effect is stored right after 2);
//   2. the effect (SkillEffect::Create: the record's values at the level, the priority);
//   3. each trigger in order: its callback (a target operation of the effect or an operation of the
//      capture), its gate and predicate, then SkillEffect::AddTrigger (the effect's priority);
//   4. the selector, where the factory gives one (the effect's Selector);
//   5. each action in order through SkillEffect::AddAction (skill id, priority and reporter);
//   6. the factory's extra operations (a subscription of the effect, a status);
//   7. SkillEffect::AttachTriggers (null): every trigger on the holder, the holder affected;
//   8. the effect is returned.
//
// A build without a holder (the registry's look-up tests pass none) makes the effect of the record
// without its level values and attaches nothing. Each build makes new triggers, gates, actions and
// a new capture; nothing is shared between two effects but the registry's cached capture-free
// predicates (SkillRegistry::CachedPredicate: a slot made on its first use and kept). Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/Passive/SkillTrigger.h"
#include "Game/Battle/Passive/TriggerGate.h"
#include "Game/Battle/SkillRegistry.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class BattleUnit;
class SkillRecord;
}  // namespace Game

namespace Game::Passive
{
// The state a factory's callbacks share, held by every callback bound to it.
class FactoryCapture : public System::Object
{
public:
    SkillEffect* Effect = nullptr;
    SkillRecord* Record = nullptr;
    BattleUnit* Holder = nullptr;
    ISkillPresenter* Presenter = nullptr;
    TargetSelector* Allies = nullptr;
    TargetSelector* Opponents = nullptr;
    int32_t Priority = 0;
    // The factory's constants: an area pattern code and a gate made in advance (which its callbacks
    // arm, test or subscribe), set where the factory's callbacks read them.
    int32_t AreaCode = 0;
    TriggerGate* PreparedGate = nullptr;

    // The build's record, holder, presenter, priority and area code, as every capture takes them.
    void Take(SkillRecord* record, BattleUnit* holder, ISkillPresenter* presenter, int32_t priority, int32_t areaCode)
    {
        Record = record;
        Holder = holder;
        Presenter = presenter;
        Priority = priority;
        AreaCode = areaCode;
    }

    CV_CLASS(FactoryCapture, System::Object,
             CV_NONSERIALIZED(Effect, Record, Holder, Presenter, Allies, Opponents, Priority, AreaCode, PreparedGate));
};

// Steps 1 to 8 on the stack of one factory call.
class EffectBuild
{
public:
    SkillEffect* effect = nullptr;
    FactoryCapture* capture = nullptr;

    // Steps 1 and 2; `factory` is the registry's factory number the effect records.
    EffectBuild(SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder, int32_t level, int32_t priority,
                int32_t factory, FactoryCapture* captureObject = nullptr);

    // Step 3 for one trigger: its gate (when given), then the effect's AddTrigger.
    template <class T>
    T* Trigger(T* trigger, TriggerGate* gate = nullptr)
    {
        if (gate != nullptr)
            trigger->Gate = gate;
        effect->AddTrigger(trigger);
        return trigger;
    }
    // Step 5 for one action.
    template <class A>
    A* Action(A* action)
    {
        effect->AddAction(action);
        return action;
    }
    // Steps 7 and 8.
    SkillEffect* Finish();
};
}  // namespace Game::Passive
