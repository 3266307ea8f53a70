// The battle field's per-frame step (the boss walks to its target and turns toward it) and its
// routines: the units facing the play controller, the material flash, the night sweep, the map's
// reload and the indicator's growth (FieldMapController.h). The camera's zoom asks the play
// controller through the view link.
#include "Game/Common/RandomUtil.h"
#include "Game/Scene/Camera/CameraFollowOffset.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/SceneObjects.h"

namespace Game
{
namespace
{
// Advances the boss's walk frame by frame and runs the field's timed effects and enemy
// distribution as coroutines. Update acts only on a walk that MoveBossToRandomCell has set up: it
// moves the root towards the unit's target and, on arrival, either asks for another step or clears
// the walking flags. The methods that return an enumerator only wrap the matching Run coroutine,
// whose body is spread over frames by its yields. The distribution gathers its free cells first,
// then places one entry at a time and hands over to the play controller at the end.
constexpr float kArrived = 1e-10f;

float SquaredDistance(Vector3f a, Vector3f b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
}  // namespace

void SceneBehaviour07::Update()
{
    // The check on usedBossCells also protects the call further down: MoveBossToRandomCell uses
    // that list without testing it, and RelocateBoss is what creates it.
    if (usedBossCells == nullptr || !bossMoved || bossUnit == nullptr || !bossUnit->present || !bossUnit->walking ||
        !IsLiveObject(bossUnit->root))
        return;
    VexraEngine::Transform* root = bossUnit->root;
    // Distance for this frame, so the walk does not depend on the frame rate: a moveSpeed of 2 and
    // a frame of 0.02 s give 0.02 * 2 * 1.5 = 0.06 units.
    const float step = VexraEngine::Time::get_deltaTime() * bossUnit->moveSpeed * 1.5f;
    const Vector3f at = VexraEngine::Vector3::MoveTowards(root->get_position(), bossUnit->target, step);
    root->set_position(at);
    TurnModelTowards(root, bossUnit->target);
    // The limit is a squared distance, so 1e-10 means the root is within 0.00001 units of the
    // target. MoveTowards does not overshoot, so the last step lands on the target itself.
    if (SquaredDistance(at, bossUnit->target) >= kArrived)
        return;
    // Arrived: a unit with steps left takes its next random step in the same frame.
    if (!bossUnit->blocked && bossUnit->remainingSteps > 0)
    {
        --bossUnit->remainingSteps;
        // On success the unit already has a new target and its walking flags are set again, so the
        // clearing below must be skipped. When no cell can be found, the walk ends here even if
        // steps remain.
        if (MoveBossToRandomCell())
            return;
    }
    bossMoved = false;
    bossUnit->walking = false;
    bossUnit->actionFlag = false;
}

// Turns the root's first child and leaves the root's own rotation alone. The height difference is
// dropped so the model stays upright, and a target straight above or below gives no direction, so
// the rotation is kept.
void SceneBehaviour07::TurnModelTowards(VexraEngine::Transform* root, Vector3f target)
{
    if (!IsLiveObject(root) || root->get_childCount() == 0)
        return;
    const Vector3f from = root->get_position();
    const Vector3f flat(target.x - from.x, 0.0f, target.z - from.z);
    if (flat.x == 0.0f && flat.z == 0.0f)
        return;
    VexraEngine::Transform* model = root->GetChild(0);
    // Each call covers a fraction of the remaining angle, so the turn slows as it closes in: a
    // 0.02 s frame covers 0.2 of it, and frames of 0.1 s or more finish it at once.
    model->set_localRotation(VexraEngine::Quaternion::Lerp(model->get_localRotation(), VexraEngine::Quaternion::LookRotation(flat),
                                                           VexraEngine::Time::get_deltaTime() * 10.0f));
}

System::Collections::IEnumerator* SceneBehaviour07::FaceUnitsRoutine() { return RunFaceUnits().AsEnumerator(); }

cv::Coroutine SceneBehaviour07::RunFaceUnits()
{
    VexraEngine::Transform* facing = IsLiveObject(playController) ? playController->get_transform() : nullptr;
    float timer = 1.0f;
    while (timer > 0.0f)
    {
        timer -= VexraEngine::Time::get_deltaTime();
        // Tested on each pass because the controller can be destroyed while the routine is
        // suspended; the timer still runs out and the labels are still refreshed.
        if (IsLiveObject(facing))
            for (int32_t i = 0; i < units->get_Count(); ++i)
                if (FieldUnit* unit = units->get_Item(i); unit->active && unit->registered)
                    TurnModelTowards(unit->root, facing->get_position());
        co_yield nullptr;
    }
    if (messageDisplay != nullptr && ViewLink().refreshMarkerLabels != nullptr)
        ViewLink().refreshMarkerLabels(messageDisplay);
}

System::Collections::IEnumerator* SceneBehaviour07::FlashMaterialRoutine(VexraEngine::Material* material)
{
    return RunFlash(material).AsEnumerator();
}

cv::Coroutine SceneBehaviour07::RunFlash(VexraEngine::Material* material)
{
    const int32_t id = VexraEngine::Shader::PropertyToID(cv::Str(FieldNames::kFlashProperty));
    if (IsLiveObject(material))
        material->SetFloat(id, 8.0f);
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.14f);
    // The material may have been destroyed during the wait, so it is tested again. The property
    // goes to 1, not to the value it had before the flash.
    if (IsLiveObject(material))
        material->SetFloat(id, 1.0f);
}

System::Collections::IEnumerator* SceneBehaviour07::SweepRoutine(VexraEngine::Transform* target, bool reveal)
{
    return RunSweep(target, reveal).AsEnumerator();
}

cv::Coroutine SceneBehaviour07::RunSweep(VexraEngine::Transform* target, bool reveal)
{
    if (!IsLiveObject(target))
        co_return;
    auto* renderer = target->GetComponent<VexraEngine::Renderer>();
    VexraEngine::Material* material = IsLiveObject(renderer) ? renderer->get_material() : nullptr;
    if (!IsLiveObject(material))
        co_return;
    const int32_t sweepId = VexraEngine::Shader::PropertyToID(cv::Str(FieldNames::kSweepProperty));
    // The depth property takes the negated z of the target once, at the start; a target that moves
    // during the sweep does not update it.
    material->SetFloat(VexraEngine::Shader::PropertyToID(cv::Str(FieldNames::kDepthProperty)), -target->get_position().z);
    float level = -8.0f;
    material->SetFloat(sweepId, level);
    if (reveal)
    {
        // Revealing runs the level from 8 down to -8, hiding runs it back up. At 30 units a second
        // the 16 units take about 0.53 s. The -8 written above is replaced before the first yield.
        level = 8.0f;
        while (level > -8.0f)
        {
            level -= VexraEngine::Time::get_deltaTime() * 30.0f;
            material->SetFloat(sweepId, level);
            co_yield nullptr;
        }
    }
    else
        while (level < 8.0f)
        {
            level += VexraEngine::Time::get_deltaTime() * 30.0f;
            material->SetFloat(sweepId, level);
            co_yield nullptr;
        }
}

System::Collections::IEnumerator* SceneBehaviour07::ReloadMapRoutine() { return RunReloadMap().AsEnumerator(); }

cv::Coroutine SceneBehaviour07::RunReloadMap()
{
    // Waits one frame so that the map is not rebuilt inside the call that started the routine.
    co_yield nullptr;
    LoadMap(FieldBuilder::Standard);
}

System::Collections::IEnumerator* SceneBehaviour07::GrowIndicatorRoutine() { return RunGrowIndicator().AsEnumerator(); }

cv::Coroutine SceneBehaviour07::RunGrowIndicator()
{
    co_yield nullptr;
    if (!IsLiveObject(indicator))
        co_return;
    // Only z starts at 0, so the indicator grows along one axis. The flat scale is set before the
    // object is activated, otherwise it would appear at its old size.
    indicator->set_localScale(Vector3f(1.0f, 1.0f, 0.0f));
    indicator->get_gameObject()->SetActive(true);
    if (IsLiveObject(exitSign))
        exitSign->get_gameObject()->SetActive(true);
    // The scale moves one unit a second, so growth takes a little under a second and stops at the
    // first value of 0.95 or more.
    while (IsLiveObject(indicator) && indicator->get_localScale().z < 0.95f)
    {
        indicator->set_localScale(VexraEngine::Vector3::MoveTowards(indicator->get_localScale(), Vector3f(1.0f, 1.0f, 1.0f),
                                                                    VexraEngine::Time::get_deltaTime()));
        co_yield nullptr;
    }
}

bool SceneBehaviour07::ZoomAllowedOn(VexraEngine::GameObject* controllerObject)
{
    // A tagged object that carries no play controller does not allow it.
    VexraEngine::MonoBehaviour* controller = Link().playControllerOn != nullptr && IsLiveObject(controllerObject)
                                                 ? Link().playControllerOn(controllerObject)
                                                 : nullptr;
    // Both links have to answer: one finds the controller on the object, the other decides for it.
    // A missing entry in either means no zoom.
    return controller != nullptr && ViewLink().zoomAllowed != nullptr && ViewLink().zoomAllowed(controller);
}
}  // namespace Game

namespace Game
{
// Builds the list of cells the enemies may be placed on. Without a cellFree entry the area's cells
// count as free, and without an areaCells entry the list is empty, so the routine places nobody.
void SceneBehaviour07::StartDistributionRoutine(GridCell centre, void (*finished)())
{
    auto* cells = cv::New<cv::List<GridCell>>();
    if (cv::List<GridCell>* around = Link().areaCells != nullptr ? Link().areaCells(5, centre) : nullptr; around != nullptr)
        for (int32_t i = 0; i < around->get_Count(); ++i)
            if (ViewLink().cellFree == nullptr || ViewLink().cellFree(around->get_Item(i)))
                cells->Add(around->get_Item(i));
    // The cells the units stand on are not free.
    for (int32_t i = 0; i < units->get_Count(); ++i)
        cells->Remove(units->get_Item(i)->cell);
    StartCoroutine(DistributeEnemiesRoutine(finished, cells));
}

System::Collections::IEnumerator* SceneBehaviour07::DistributeEnemiesRoutine(void (*finished)(), cv::List<GridCell>* freeCells)
{
    return RunDistribution(finished, freeCells).AsEnumerator();
}

cv::Coroutine SceneBehaviour07::RunDistribution(void (*finished)(), cv::List<GridCell>* freeCells)
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.0f);
    // Refers to the shared link itself, so a link set while the routine is waiting is used from
    // the next step on.
    const FieldViewLink& view = ViewLink();
    if (finished != nullptr)
        finished();
    if (view.prepareGrid != nullptr)
        view.prepareGrid();
    const int32_t count = view.enemyEntryCount != nullptr ? view.enemyEntryCount() : 0;
    for (int32_t index = 0; index < count; ++index)
    {
        // Without free cells the remaining entries are skipped at once.
        if (freeCells->get_Count() == 0)
            continue;
        bool placed = false;
        GridCell cell = GridCell::Invalid();
        // One entry's failure is logged and the distribution goes on with the next entry.
        try
        {
            const int32_t pick = RandomUtil::Range(0, freeCells->get_Count());
            cell = freeCells->get_Item(pick);
            if (Link().takeFreeCell != nullptr)
                Link().takeFreeCell(cell);
            // Drawn cells leave the list whether or not the spawn succeeds, so one cell is not
            // offered to two entries.
            freeCells->RemoveAt(pick);
            placed = view.spawnEnemyEntry != nullptr && view.spawnEnemyEntry(this, index, cell);
            if (!placed)
                VexraEngine::Debug::LogError(
                    cv::Concat({cv::Str("SceneBehaviour07: the enemy entry "), cv::DecimalText(index), cv::Str(" was not placed")}), this);
        }
        catch (System::Exception* error)
        {
            VexraEngine::Debug::LogError(cv::Concat({cv::Str("SceneBehaviour07: the enemy entry "), cv::DecimalText(index),
                                                     cv::Str(" failed: "), error->get_Message()}),
                                         this);
        }
        // Both a refused spawn and an exception end up here, as placed is still false in either
        // case. The next entry follows without the 0.1 s pause.
        if (!placed)
        {
            // The failed entry's cell goes back to the grid's free cells.
            ++distributionFailures;
            if (cell != GridCell::Invalid() && Link().giveFreeCell != nullptr)
                Link().giveFreeCell(cell);
            continue;
        }
        // Takes the last unit in the list as the one just spawned, which relies on new units being
        // appended as CreateEnemyView does.
        if (units->get_Count() > 0 && view.spawnEffect != nullptr)
            view.spawnEffect(units->get_Item(units->get_Count() - 1));
        co_yield cv::New<VexraEngine::WaitForSeconds>(0.1f);
    }
    // Play starts only if there is a first unit and its cell passes this check; an empty field is
    // reported as a failure too.
    if (units->get_Count() > 0 && SceneAnimLogic01(units->get_Item(0)->cell))
    {
        if (playController != nullptr && view.startPlay != nullptr)
            view.startPlay(playController);
        co_return;
    }
    const cv::Str report(CV_LIT(u"SceneBehaviour07: the distributed field has no unit on its first unit's cell"));
    VexraEngine::Debug::LogError(report, this);
    if (view.reportFailure != nullptr)
        view.reportFailure(report, cv::Str(CV_LIT(u"distribution")));
}
}  // namespace Game
