/*
 * Starts a duel and a hazard routine on the play controller at two set frames and copies the
 * controller's routine trace to the log. Update finds the controller, gives it the trace list and
 * watches the frames; StartDuel prepares the units and hands them to two move-attack routines. The
 * sequence entry given to the second routine is how Update learns that the strike is over.
 */
#include "Game/Flow/RoutineShowcase.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Flow/PlayControllerTypes.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
}  // namespace

void RoutineShowcase::Update()
{
    // Counted even while no controller is found, and the steps test for equality, so a step whose
    // frame passes before then does not run. The first value tested is 1, so a frame left at 0
    // never matches.
    ++frame;
    if (controller == nullptr)
    {
        controller = PlayController::FindTagged();
        if (controller == nullptr)
            return;
        controller->routineTrace = cv::New<cv::List<cv::Str>>();
    }
    if (frame == duelFrame)
        StartDuel();
    if (frame == hazardFrame)
        controller->StartCoroutine(controller->CreatePartyHazardRoutine());
    cv::List<cv::Str>* trace = controller->routineTrace;
    // loggedLines stays between frames, so a line is logged once: with 3 logged and 5 in the list,
    // indexes 3 and 4 follow.
    for (; trace != nullptr && loggedLines < trace->get_Count(); ++loggedLines)
        GameLog::Info(cv::Str("RoutineShow: ") + cv::Format(cv::Str("{0} "), frame) + (*trace)[loggedLines]);
    if (duelEntry != nullptr && duelEntry->IsDone && !loggedEntry)
    {
        loggedEntry = true;
        GameLog::Info(CV_LIT(u"RoutineShow: the duel's entry finished"));
    }
}

void RoutineShowcase::StartDuel()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    BattleUnit* walker = units->GetAt(0);
    BattleUnit* striker = units->GetAt(1);
    BattleUnit* target = units->EngagedEnemies != nullptr && units->EngagedEnemies->get_Count() > 0
                             ? (*units->EngagedEnemies)[0]
                             : nullptr;
    // Tested before the first change, so a stage short of units is left unpaused and untouched.
    if (walker == nullptr || striker == nullptr || target == nullptr || !PlayController::IsLive(target->root))
    {
        GameLog::Error(CV_LIT(u"RoutineShow: the stage has no party of two and no enemy to duel"));
        return;
    }
    controller->playPaused = true;
    target->root->get_gameObject()->SetActive(true);
    // One unit short of the target along x: a target at x 5 gives a destination at x 4.
    walker->WalkDestination = target->root->get_position() - Vector3f(1.0f, 0.0f, 0.0f);
    striker->WalkDestination = striker->GetWorldPoint() + Vector3f(0.5f, 0.0f, 0.0f);
    striker->LoadController(FlowText(kStrikeController));
    striker->kindKey = FlowText(kStrikeKind);
    if (auto* sound = VexraEngine::Resources::Load<VexraEngine::GameObject>(FlowText(kStrikeSound)))
        if (auto* source = sound->GetComponent<VexraEngine::AudioSource>(); PlayController::IsLive(source))
            striker->hitSoundClip = source->get_clip();
    duelEntry = cv::New<SequenceEntry>();
    controller->StartCoroutine(controller->CreateMoveAttackRoutine(walker, target, nullptr));
    controller->StartCoroutine(controller->CreateMoveAttackRoutine(striker, target, duelEntry));
}
}  // namespace Game
