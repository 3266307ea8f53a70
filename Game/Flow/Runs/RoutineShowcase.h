#pragma once
// The test stage's routine show (the game bundle's "Field" scene with its test stage builder and
// two enemies, Samples/Game), for the scripted run of the move, attack and hazard routines: at
// duelFrame (its own frame count from its first update) it pauses the play (the party's walk and
// followers stand still), brings the builder's first enemy to light and starts a duel on it: the
// party's first unit walks up to (1, 0) before it and acts, the second (its controller the strike
// controller, kStrikeController, of the kind kStrikeKind, with the strike sound kStrikeSound)
// strikes from where it stands and finishes the duel's entry; at hazardFrame it starts the party
// hazard. Every frame it logs the controller's new routine trace lines ("RoutineShow: FRAME LINE",
// FRAME its own frame count) and,
// once, when the duel's entry is finished ("RoutineShow: the duel's entry finished").
// The battle's other routines follow at their frames when set (0: not shown): at pushFrame the
// first enemy is pushed two cells away from the party's leader, committed (a unit standing in the
// way stops it), at shotFrame the second unit (given the projectile kProjectile) shoots the second
// enemy, brought to light, at defeatFrame the first enemy falls to the leader (its defeat, its
// vanish), and at appearFrame a third unit (the prefab kAppearUnit, off the party) appears by the
// leader. Their starts, steps (each pushed cell, the projectile's hit) and ends go to the same
// trace ("knock-back Enemy0: step", "projectile Party1: hit", "vanish: end", "appear Party2: end").
// At partnerFrame an ally animated by a legacy animation (the prefab kPartnerUnit, off the party,
// on kPartnerCell) makes the second enemy its partner and plays the partner attack with an aimed
// action of its own running: its "Hit" clip, the turn to the partner and the action's area on its
// cell ("partner-attack Ally: start", "Hit", "turned", "area", "end").
// With faultFrame set the show breaks routines in their middle instead, counting from that frame:
// at 0 the second unit's multi-attack on both enemies starts and at 10 its object is destroyed; at
// 60 the first enemy's committed push of two cells starts and at 65 its object is destroyed; at
// 100 the party hazard starts and at 160, while it charges, the leader's object is destroyed; at
// 300 the next turn's unit (kAppearUnit) appears, at 400 it pushes the second enemy one cell and
// starts its multi-attack on it. At 40, 90, 280 and 520 it traces what the battle holds ("battle:
// busy N, knock-back free|held": the controller's battle holds and its push).
//
//     Show
//     + Game.RoutineShowcase duelFrame=260 hazardFrame=420
//     + Game.RoutineShowcase duelFrame=200 pushFrame=300 shotFrame=360 defeatFrame=420 appearFrame=560
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Flow/Play/PlayController.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Game/Flow/Play/PlayController.h"

namespace Game
{
class RoutineShowcase final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char16_t kStrikeController[] = u"Striker";
    static constexpr char16_t kStrikeKind[] = u"human_b";
    static constexpr char16_t kStrikeSound[] = u"Effects/StrikeSound";
    static constexpr char16_t kProjectile[] = u"Effects/Projectile";
    static constexpr char16_t kVanishFlash[] = u"Effects/VanishFlash";
    static constexpr char16_t kVanishBurst[] = u"Effects/VanishBurst";
    static constexpr char16_t kAppearUnit[] = u"Stage/Party2";
    static constexpr char16_t kPartnerUnit[] = u"Stage/Ally";
    static constexpr GridCell kPartnerCell{15, 12};
    int32_t duelFrame = 0;
    int32_t hazardFrame = 0;
    int32_t pushFrame = 0, shotFrame = 0, defeatFrame = 0, appearFrame = 0;
    int32_t faultFrame = 0;
    int32_t partnerFrame = 0;
    int32_t frame = 0;
    int32_t loggedLines = 0;
    bool loggedEntry = false;
    PlayController* controller = nullptr;
    SequenceEntry* duelEntry = nullptr;
    // What the show has traced of the controller's counts, the pushed unit while its push runs,
    // and the routines it started whose end it traces (with their trace names).
    int32_t tracedPushSteps = 0, tracedHits = 0, tracedVanishes = 0, tracedAppears = 0;
    BattleUnit* pushed = nullptr;
    BattleUnit* appeared = nullptr;
    SkillAction* partnerAction = nullptr;
    cv::List<PlayRoutine*>* watched = nullptr;
    cv::List<cv::Str>* watchedNames = nullptr;
    cv::List<BattleUnit*>* watchedUnits = nullptr;

    void Update();
    void StartDuel();
    void StartPush();
    void StartShot();
    void Defeat();
    void Appear();
    void StartPartnerAttack();

    CV_CLASS(RoutineShowcase, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(duelFrame, hazardFrame, pushFrame, shotFrame, defeatFrame, appearFrame, faultFrame,
                           partnerFrame),
             CV_NONSERIALIZED(frame, loggedLines, loggedEntry, controller, duelEntry, tracedPushSteps, tracedHits,
                              tracedVanishes, tracedAppears, pushed, appeared, partnerAction, watched, watchedNames,
                              watchedUnits),
             CV_METHODS(Update));

private:
    void Watch(cv::Str name, BattleUnit* unit, PlayRoutine* routine);
    // A unit off the party with the body of the prefab and the party character of the index
    // (its key the given one), at the origin's cell; null without the prefab.
    BattleUnit* MakeUnit(const char16_t* prefab, int32_t character, int32_t key);
    void Push(BattleUnit* pusher, BattleUnit* enemy, int32_t cells);
    void MultiAttack(BattleUnit* unit, BattleUnit* first, BattleUnit* second);
    void Break(BattleUnit* unit);
    void TraceBattle();
    void RunFaults(int32_t at);
    void TraceEffects();
    BattleUnit* Enemy(int32_t index) const;
};
}  // namespace Game
