// The play controller's knock-back: a unit pushed away from its pusher cell by cell over the tops
// of the field's tiles (PlayController.h, "Unit events and knock-back").
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"

#include <cstdlib>

namespace Game
{
class KnockbackRoutine;

// One step's test of the next cell: run over every unit, it finds the cell taken.
class KnockbackProbe final : public System::Object
{
public:
    KnockbackRoutine* routine = nullptr;
    GridPoint cell;
    bool free = true;
    void Run(BattleUnit* unit)
    {
        if (unit != nullptr && unit->GetCell() == cell)
            free = false;
    }
    CV_CLASS(KnockbackProbe, System::Object, CV_NONSERIALIZED(routine, cell, free));
};

// The push, held in the controller's knockbackRoutine from its start to its end. However it ends
// (its last step, its unit gone, a failure, its disposal) the field is cleared and a committed
// push resumes the unit action machine's state, so no later knock-back is refused for good and the
// battle never waits on a push that is over.
class KnockbackRoutine final : public PlayRoutine
{
public:
    int32_t stepIndex = 0;
    int32_t steps = 0;
    BattleUnit* unit = nullptr;
    BattleUnit* pusher = nullptr;
    GridPoint delta;
    int32_t distance = 0;
    Vector2f direction = Vector2f(0.0f, 0.0f);
    bool commit = false;
    // Whether a committed push resumes the state machine's current state at its end (a command's
    // push does, a status's forced move does not).
    bool resumeState = true;
    Vector3f position = Vector3f::zero;
    VexraEngine::Transform* tile = nullptr;
    Vector3f tileTop = Vector3f::zero;
    PlayController* owner = nullptr;
    KnockbackProbe* probe = nullptr;
    bool released = false;

    void OnEnd() override
    {
        if (released)
            return;
        released = true;
        if (unit != nullptr)
        {
            unit->set_Partner(nullptr);
            GameLog::Info(cv::Format(CV_LIT(u"Play controller: the push of {0} ends on {1},{2}"),
                                     unit->GetDisplayName(), unit->GetCell().x, unit->GetCell().y));
        }
        if (owner == nullptr)
            return;
        if (owner->knockbackRoutine == this)
            owner->knockbackRoutine = nullptr;
        if (commit && resumeState && owner->commandStateMachine != nullptr)
            owner->commandStateMachine->ResumeCurrent();
    }
    static KnockbackRoutine* Make(PlayController* owner, BattleUnit* unit, BattleUnit* pusher, int32_t steps,
                                  bool commit);
    CV_CLASS(KnockbackRoutine, PlayRoutine,
             CV_NONSERIALIZED(stepIndex, steps, unit, pusher, delta, distance, direction, commit, resumeState,
                              position, tile, tileTop, owner, probe, released));
};

void RegisterPlayKnockbackClasses(cv::Image* image)
{
    cv::RegisterClass<KnockbackProbe>(image);
    cv::RegisterClass<KnockbackRoutine>(image);
}

namespace
{
// The step along one axis: a component of at least one half moves a cell, so a straight push
// moves along one axis and an exact diagonal along both.
int32_t AxisStep(float component) { return component >= 0.5f ? 1 : component <= -0.5f ? -1 : 0; }

cv::Coroutine KnockbackSteps(KnockbackRoutine* push)
{
    co_yield nullptr;
    BattleUnit* unit = push->unit;
    for (push->stepIndex = 0; push->stepIndex < push->steps; ++push->stepIndex)
    {
        if (!PlayController::IsLive(unit->root))
            co_return;
        push->probe = cv::New<KnockbackProbe>();
        push->probe->routine = push;
        const GridPoint from = unit->GetCell(), by = push->pusher->GetCell();
        push->delta = GridPoint{from.x - by.x, from.y - by.y};
        push->distance = std::abs(push->delta.x) + std::abs(push->delta.y);
        // A unit on its pusher's own cell has no way to go.
        push->direction = push->distance == 0 ? Vector2f(0.0f, 0.0f)
                                              : Vector2f(float(push->delta.x) / float(push->distance),
                                                         float(push->delta.y) / float(push->distance));
        push->probe->cell = GridPoint{from.x + AxisStep(push->direction.x), from.y + AxisStep(push->direction.y)};
        push->probe->free = true;
        if (push->commit)
        {
            BattleUnitList::get_Instance()->ForEachPlayerAndEngaged(cv::Bind<&KnockbackProbe::Run>(push->probe));
            if (!push->probe->free)
                break;
        }
        push->position = unit->root->get_position();
        GameSceneManager* field = GameSceneManager::GetExisting();
        push->tile = field != nullptr ? field->GetObjectByIndex(push->probe->cell) : nullptr;
        // Past the field's edge, or over a hole: the step is spent where the unit stands.
        if (!PlayController::IsLive(push->tile))
            continue;
        push->tileTop = field->GetCellTopPosition(push->probe->cell);
        while (VexraEngine::Vector3::op_Inequality(push->position, push->tileTop))
        {
            push->position = VexraEngine::Vector3::MoveTowards(
                push->position, push->tileTop, VexraEngine::Time::get_deltaTime() * PlayAttacks::kKnockbackSpeed);
            unit->field.SetWorldPosition(push->position.x, push->position.y, push->position.z, PlayAttacks::kKnockbackLift);
            co_yield nullptr;
            if (!PlayController::IsLive(unit->root))
                co_return;
        }
        ++push->owner->knockbackSteps;
        if (push->commit)
            unit->SetCell(push->probe->cell, false);
        GameLog::Info(cv::Format(CV_LIT(u"Play controller: {0} pushed over {1},{2}"), unit->GetDisplayName(),
                                 push->probe->cell.x, push->probe->cell.y));
    }
}
}  // namespace

KnockbackRoutine* KnockbackRoutine::Make(PlayController* owner, BattleUnit* unit, BattleUnit* pusher, int32_t steps,
                                         bool commit)
{
    auto* routine = cv::New<KnockbackRoutine>();
    routine->unit = unit;
    routine->pusher = pusher;
    routine->steps = steps;
    routine->commit = commit;
    routine->owner = owner;
    routine->Bind(KnockbackSteps(routine));
    return routine;
}

PlayRoutine* PlayAttacks::CreateKnockbackRoutine(BattleUnit* unit, BattleUnit* pusher, int32_t steps, bool commit)
{
    if (unit == nullptr || pusher == nullptr)
        cv::ThrowNullReference();
    return KnockbackRoutine::Make(&play, unit, pusher, steps, commit);
}

void PlayAttacks::StartKnockback(BattleUnit* unit, BattleUnit* pusher, int32_t steps, int32_t commit)
{
    if (play.knockbackRoutine != nullptr || unit == nullptr || pusher == nullptr)
        return;
    // The pushed unit faces the push: its pusher is its target until the push ends.
    unit->set_Partner(pusher);
    play.knockbackRoutine = CreateKnockbackRoutine(unit, pusher, steps, commit != 0);
    ++play.knockbackStarts;
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: {0} is pushed from {1},{2} by {3}, {4} cells{5}"),
                             unit->GetDisplayName(), unit->GetCell().x, unit->GetCell().y, pusher->GetDisplayName(),
                             steps, commit != 0 ? cv::Str(CV_LIT(u", committed")) : cv::Str()));
    play.StartCoroutine(play.knockbackRoutine);
}

void PlayController::StartForcedMove(BattleUnit* target, BattleUnit* source, int32_t distance, int32_t blockingCheck)
{
    if (knockbackRoutine != nullptr || target == nullptr || source == nullptr)
        return;
    target->RaiseKind21(source, target);
    // A handler of the event may have started a move of its own.
    if (knockbackRoutine != nullptr)
        return;
    auto* move = KnockbackRoutine::Make(this, target, source, distance, blockingCheck != 0);
    move->resumeState = false;
    knockbackRoutine = move;
    ++forcedMoveStarts;
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: {0} is moved away from {1} from {2},{3}, {4} cells"),
                             target->GetDisplayName(), source->GetDisplayName(), target->GetCell().x,
                             target->GetCell().y, distance));
    StartCoroutine(move);
}
}  // namespace Game
