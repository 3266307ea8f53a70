// The play controller's stage: its start, its frame, the party's walk over the field and the
// leader's darkness.
#include "Game/Flow/PlayControllerTypes.h"

#include "Game/Flow/FieldMessages.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Flow/PlayBattleLink.h"
#include "Game/Flow/PlayRoutine.h"
#include "Game/Scene/GridCellTile.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Scene/StageField.h"
#include "Game/Scene/TaggedObject.h"
#include "Game/Server/Stores/HashedNames.h"

#include <string>

namespace Game
{
namespace
{
// The top of a tile's collider, or the cell's indexes when the field has no tile there.
Vector3f TileTop(VexraEngine::Transform* tile)
{
    const Vector3f position = tile->get_position();
    VexraEngine::Collider* collider = tile->GetComponent<VexraEngine::Collider>();
    if (collider == nullptr)
        return position;
    return Vector3f(position.x, VexraEngine::Bounds::get_max(collider->get_bounds()).y, position.z);
}

float MoveTowardsValue(float current, float target, float maxDelta)
{
    if (target - current <= maxDelta && current - target <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// The dark tiles' tag.
constexpr char kDarkTileTag[] = "DarkTile";
// A unit's animator: the one on its model (null without a model or an animator).
VexraEngine::Animator* UnitAnimator(BattleUnit* unit)
{
    VexraEngine::Transform* model = unit != nullptr && PlayController::IsLive(unit->root) ? unit->GetModel() : nullptr;
    return model != nullptr ? model->GetComponent<VexraEngine::Animator>() : nullptr;
}

// The companion's field clips (its body's legacy animation).
constexpr char16_t kCompanionWalkClip[] = u"walk";
constexpr char16_t kCompanionIdleClip[] = u"idle";

// The path line and the destination marker: red when the walk ends at a unit, cyan otherwise.
void TintPath(VexraEngine::LineRenderer* line, VexraEngine::Transform* marker, bool actionable)
{
    const ColorRGBAf colour = actionable ? ColorRGBAf(1.0f, 0.2f, 0.2f, 1.0f) : ColorRGBAf(0.0f, 0.9f, 0.9f, 1.0f);
    VexraEngine::Renderer* renderers[] = {
        PlayController::IsLive(line) ? line : nullptr,
        PlayController::IsLive(marker) ? marker->GetComponent<VexraEngine::Renderer>() : nullptr};
    for (VexraEngine::Renderer* renderer : renderers)
        if (renderer != nullptr)
            if (VexraEngine::Material* material = renderer->get_sharedMaterial())
                material->set_color(colour);
}
}  // namespace

void PlayController::OnSceneManager(void (*step)(GameSceneManager* manager))
{
    GameSceneManager* manager = GameSceneManager::GetExisting();
    if (manager == nullptr)
        return;
    try
    {
        step(manager);
    }
    catch (System::Exception* failure)
    {
        GameLog::Error(cv::Str(CV_LIT(u"Play controller: the scene manager failed: ")) + failure->get_Message());
    }
}

int32_t PlayController::PlayMode()
{
    UserProfile* profile = UserProfile::get_Instance();
    return profile->GetModeCode();
}

namespace
{
// The effect manager's play-mode entries: the acting unit, the focus the effects aim at. Read at
// call time, so a controller destroyed with its scene answers null.
VexraEngine::GameObject* PlayStageActor()
{
    PlayController* controller = PlayController::FindTagged();
    BattleUnit* unit = controller != nullptr ? controller->GetActingUnit() : nullptr;
    return unit != nullptr && PlayController::IsLive(unit->root) ? unit->root->get_gameObject() : nullptr;
}

VexraEngine::Transform* PlayFocus()
{
    PlayController* controller = PlayController::FindTagged();
    return controller != nullptr ? controller->GetFocusTransform() : nullptr;
}

VexraEngine::Transform* PlayStageFocus(bool fieldMode) { return fieldMode ? nullptr : PlayFocus(); }

// The play stage takes over the effects: play mode, and the link's play entries (the field's
// entries, set by the field screen, stay as they are).
void TakeOverEffects()
{
    EffectLink link = EffectManager::Link();
    link.stageActor = &PlayStageActor;
    link.playFocus = &PlayFocus;
    link.stageFocus = &PlayStageFocus;
    EffectManager::SetLink(link);
    if (EffectManager* effects = EffectManager::GetInstance())
        effects->SetFieldMode(false);
}
}  // namespace

IFieldMessages* FindFieldMessages(VexraEngine::GameObject* object)
{
    if (!PlayController::IsLive(object))
        return nullptr;
    cv::Array<VexraEngine::Component*>* parts =
        object->GetComponents(cv::TypeObjectForClass(VexraEngine::MonoBehaviour::StaticClass()));
    if (parts != nullptr)
        for (int32_t i = 0; i < parts->Length(); ++i)
            if (IFieldMessages* messages = cv::As<IFieldMessages>((*parts)[i]))
                return messages;
    return nullptr;
}

void PlayController::Start()
{
    TakeOverEffects();
    OnSceneManager([](GameSceneManager* manager) { manager->ShowBlackScreen(); });
    mainCamera = VexraEngine::Camera::get_main();
    rigTransform = get_transform();
    if (VexraEngine::GameObject* field = FindTaggedObject(kStageFieldTag))
        stageField = field->GetComponent<SceneBehaviour07>();
    messageDisplay = FindTaggedObject(kMessageTag);
    fieldMessages = FindFieldMessages(messageDisplay);
    if (PlayController::IsLive(mainCamera))
        cameraRig = mainCamera->GetComponent<CameraFollowOffset>();
    trackedMarkers = cv::New<cv::List<System::Object*>>();
    // The dissolve materials' fade property, for the vanish and appear routines.
    fadePropertyId = VexraEngine::Shader::PropertyToID(cv::Str(CV_LIT(kFadeProperty)));
    if (PlayController::IsLive(pickupEffectTransform))
        pickupParticles = pickupEffectTransform->GetComponent<VexraEngine::ParticleSystem>();
    if (pathCells == nullptr)
        pathCells = cv::Array<GridPoint>::New(kPathCapacity);
    // A stage object that is missing would stop every later operation that needs it silently:
    // each is named once here.
    const struct
    {
        bool present;
        const char16_t* role;
    } roles[] = {
        {stageField != nullptr, u"the stage field (tag \"StageField\")"},
        {messageDisplay != nullptr, u"the message panel (tag \"FieldMessage\")"},
        {PlayController::IsLive(mainCamera), u"the main camera"},
        {PlayController::IsLive(pickupEffectTransform), u"the pick-up effect"},
    };
    missingObjects = 0;
    for (const auto& role : roles)
        if (!role.present)
        {
            ++missingObjects;
            GameLog::Error(cv::Str(CV_LIT(u"Play controller: the stage scene lacks ")) + cv::Str(cv::NewString(role.role, static_cast<int32_t>(std::char_traits<char16_t>::length(role.role)))));
        }
    UserOptions::get_Instance()->Init(this, targetSearch);
    ComputeContinueOffer();
}

void PlayController::Update()
{
    // The material effects on the units' bodies run out on the frames' time, paused play or not.
    MaterialEffectManager::get_Instance()->Advance(VexraEngine::Time::get_deltaTime());
    if (playPaused)
        return;
    if (!UserOptions::get_Instance()->IsAutoActive())
        HandleInput();
    if (battleMode)
    {
        if (PlayBattleLink::Get().tick != nullptr)
            PlayBattleLink::Get().tick();
        else if (ActionSequencer* sequencer = ActionSequencer::get_Instance(); sequencer->Listener == this)
            sequencer->Update();
        return;
    }
    BattleUnitList* units = BattleUnitList::get_Instance();
    if (leader == nullptr || !PlayController::IsLive(leader->root))
        return;
    const float dt = VexraEngine::Time::get_deltaTime();
    const float blend = (speedFactor - 0.5f) * 2.0f;
    if (leader->get_Flag2())
    {
        VexraEngine::Transform* body = leader->root;
        const Vector3f now =
            VexraEngine::Vector3::MoveTowards(body->get_position(), leader->moveTarget, dt * leader->speedValue * speedFactor);
        body->set_position(now);
        if (now == leader->moveTarget)
        {
            if (walkHalted || scriptedMovement || pathLength == 0)
            {
                SetPartyWalking(false);
                if (!playPaused)
                    PlayLeaderWalk(leader, false);
                if (destinationTile == nullptr)
                    return;
                if (arrivalCallback != nullptr)
                {
                    Callback* callback = arrivalCallback;
                    arrivalCallback = nullptr;
                    callback->Invoke();
                }
            }
            else if (pathProgress < pathCells->Length())
            {
                GameSceneManager* field = GameSceneManager::GetInstance();
                VexraEngine::Transform* tile = field->GetObjectByIndex((*pathCells)[pathProgress]);
                if (tile != nullptr && !playPaused && IsGoalTile(tile))
                {
                    StartGoal();
                    return;
                }
                AdvancePath();
            }
        }
        if (!scriptedMovement)
            leader->MoveTowards(leader->moveTarget, 5.0f);
        SetWalkBlend(leader, blend);
    }
    FollowerStep();
    if (units->get_Count() > 0)
    {
        BattleUnit* first = units->GetAt(0);
        if (first != nullptr && PlayController::IsLive(first->root) && PlayController::IsLive(rigTransform))
            rigTransform->set_position(first->root->get_position());
        if (units->get_Count() > 1)
            if (BattleUnit* last = units->GetAt(units->get_Count() - 1))
                UpdateCompanion(last->root);
    }
    if (destinationActionable)
        speedFactor = MoveTowardsValue(speedFactor, 1.1f, dt * 2.0f);
    else if (pathLength - pathProgress < 2 || walkHalted || scriptedMovement)
        speedFactor = MoveTowardsValue(speedFactor, 0.5f, dt);
    else
        speedFactor = MoveTowardsValue(speedFactor, 1.0f, dt);
}

void PlayController::FollowerStep()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    const float dt = VexraEngine::Time::get_deltaTime();
    GameSceneManager* field = GameSceneManager::GetInstance();
    const int32_t count = units->get_Count();
    for (int32_t i = 1; i < count; ++i)
    {
        BattleUnit* unit = units->GetAt(i);
        BattleUnit* ahead = units->GetAt(i - 1);
        if (unit == nullptr || ahead == nullptr || !unit->follows || !PlayController::IsLive(unit->root) || !PlayController::IsLive(ahead->root))
            continue;
        VexraEngine::Transform* aheadModel = ahead->GetModel();
        const Vector3f forward =
            aheadModel != nullptr ? aheadModel->get_forward() : ahead->root->get_forward();
        const Vector3f behind = ahead->root->get_position() + forward * -0.6f;
        const Vector3f own = unit->root->get_position();
        const Vector3f eased = VexraEngine::Vector3::Lerp(own, Vector3f(behind.x, own.y, behind.z), dt * 5.0f);
        const float y = MoveTowardsValue(eased.y, unit->moveTarget.y, dt * 2.0f);
        const GridPoint cell = GameSceneManager::CellOfWorld(behind);
        if (!(cell == unit->GetCell()))
        {
            unit->SetCell(cell);
            if (VexraEngine::Transform* tile = field->GetObjectByIndex(cell))
                unit->moveTarget = Vector3f(eased.x, TileTop(tile).y, eased.z);
        }
        if (unit->get_Flag2())
        {
            if (!unit->walkAnimation)
                if (VexraEngine::Animator* animator = UnitAnimator(unit))
                {
                    // Each follower's walk starts a little later in its cycle than the one before.
                    animator->SetFloat(HashedNames::Get(HashedNames::kAttack), static_cast<float>(i) * 0.4f);
                    animator->SetBool(HashedNames::Get(HashedNames::kSpeed), true);
                }
            unit->walkAnimation = true;
            unit->root->set_position(Vector3f(eased.x, y, eased.z));
            SetWalkBlend(unit, (speedFactor - 0.5f) * 2.0f);
            unit->MoveTowards(behind, 10.0f);
        }
        else if (unit->walkAnimation)
        {
            unit->walkAnimation = false;
            if (VexraEngine::Animator* animator = UnitAnimator(unit))
                animator->SetBool(HashedNames::Get(HashedNames::kSpeed), false);
        }
    }
}

void PlayController::UpdateCompanion(VexraEngine::Transform* follower)
{
    if (!PlayController::IsLive(companionTransform) || !PlayController::IsLive(follower))
        return;
    const float dt = VexraEngine::Time::get_deltaTime();
    const Vector3f target = follower->get_position() + follower->get_forward() * -0.8f;
    const Vector3f own = companionTransform->get_position();
    Vector3f eased = VexraEngine::Vector3::Lerp(own, Vector3f(target.x, own.y, target.z), dt * 5.0f);
    eased.y = MoveTowardsValue(own.y, companionHeight, dt * 2.0f);
    const GridPoint cell = GameSceneManager::CellOfWorld(target);
    if (!(cell == companionCell))
    {
        companionCell = cell;
        if (VexraEngine::Transform* tile = GameSceneManager::GetInstance()->GetObjectByIndex(cell))
            companionHeight = TileTop(tile).y;
    }
    VexraEngine::Transform* body = companionTransform->get_childCount() > 0 ? companionTransform->GetChild(0) : nullptr;
    VexraEngine::Animation* animation = body != nullptr ? body->GetComponent<VexraEngine::Animation>() : nullptr;
    if (leader != nullptr && leader->get_Flag2())
    {
        // The walk clip while the leader walks (its particles started once), the companion turned
        // towards where it goes.
        if (animation != nullptr && !animation->IsPlaying(CV_LIT(kCompanionWalkClip)))
            animation->Play(CV_LIT(kCompanionWalkClip));
        if (!companionEffectsOn)
        {
            companionEffectsOn = true;
            if (PlayController::IsLive(companionParticles))
                companionParticles->Play();
        }
        companionTransform->set_position(eased);
        const Vector3f offset(target.x - eased.x, 0.0f, target.z - eased.z);
        if (offset.x != 0.0f || offset.z != 0.0f)
            companionTransform->set_rotation(VexraEngine::Quaternion::Lerp(
                companionTransform->get_rotation(), VexraEngine::Quaternion::LookRotation(offset), dt * 10.0f));
    }
    else
        StopCompanionEffects();
}

void PlayController::StopCompanionEffects()
{
    if (!PlayController::IsLive(companionTransform))
        return;
    VexraEngine::Transform* body = companionTransform->get_childCount() > 0 ? companionTransform->GetChild(0) : nullptr;
    VexraEngine::Animation* animation = body != nullptr ? body->GetComponent<VexraEngine::Animation>() : nullptr;
    if (animation != nullptr && !animation->IsPlaying(CV_LIT(kCompanionIdleClip)))
        animation->Play(CV_LIT(kCompanionIdleClip));
    if (companionEffectsOn && PlayController::IsLive(companionParticles))
        companionParticles->Stop();
    companionEffectsOn = false;
}

void PlayController::UpdateMinimap()
{
    if (!PlayController::IsLive(minimapMaterial) || !PlayController::IsLive(rigTransform))
        return;
    const Vector3f at = rigTransform->get_position();
    minimapMaterial->SetFloat(cv::Str("_OffsetX"), at.x / 60.0f);
    minimapMaterial->SetFloat(cv::Str("_OffsetY"), at.z / 60.0f);
}

void PlayController::SelectDestination(VexraEngine::Transform* tile)
{
    if (tile == destinationTile)
        return;
    destinationTile = tile;
    pathLength = 0;
    const bool isTile = PlayController::IsLive(tile) && tile->GetComponent<SceneBehaviour08>() != nullptr;
    if (battleMode)
        SelectInBattle(tile, isTile);
    else if (isTile && leader != nullptr)
    {
        const GridPoint cell = GameSceneManager::GetCellTag(tile);
        if (leader->GetCell() == cell)
        {
            if (arrivalCallback != nullptr)
            {
                Callback* callback = arrivalCallback;
                arrivalCallback = nullptr;
                callback->Invoke();
            }
        }
        else
            SearchPathTo(leader->GetCell(), cell);
        ShowSearchedPath();
        destinationActionable = false;
        if (lanternLit && stageField != nullptr)
        {
            for (int32_t i = pathLength - 1; i >= 0 && !destinationActionable; --i)
                destinationActionable = stageField->HasUnitAt((*pathCells)[i]);
            if (!destinationActionable)
                destinationActionable = stageField->HasUnitAt(cell);
        }
        TintPath(pathLine, destinationMarker, destinationActionable);
    }
    else if (!isTile)
    {
        ClearGuideLine();
        if (PlayController::IsLive(destinationMarker))
            destinationMarker->get_gameObject()->SetActive(false);
    }
    if (PlayController::IsLive(tile))
    {
        destinationPoint = TileTop(tile);
        if (PlayController::IsLive(destinationMarker))
        {
            destinationMarker->set_position(destinationPoint);
            destinationMarker->get_gameObject()->SetActive(true);
        }
    }
}

void PlayController::SearchPathTo(GridPoint from, GridPoint to)
{
    pathLength = GameSceneManager::GetInstance()->FindPath(pathCells, from, to, false, true, nullptr, 100, true, 1);
    if (pathLength == -1)
    {
        if (PlayStageLink::Get().showNotice != nullptr)
            PlayStageLink::Get().showNotice(CV_LIT(u"notice_no_route_title"), CV_LIT(u"notice_no_route"));
        pathLength = 0;
    }
}

void PlayController::ShowSearchedPath()
{
    if (pathLength > 0)
    {
        walkHalted = true;
        DrawPath();
    }
    else
        ClearGuideLine();
}

void PlayController::ConfirmDestination()
{
    if (!PlayController::IsLive(destinationTile) || pathCells == nullptr)
        return;
    for (int32_t i = 0, j = pathLength - 1; i < j; ++i, --j)
    {
        const GridPoint swap = (*pathCells)[i];
        (*pathCells)[i] = (*pathCells)[j];
        (*pathCells)[j] = swap;
    }
    const GridPoint end = GameSceneManager::GetCellTag(destinationTile);
    if (GameSceneManager::GetInstance()->GetObjectByIndex(end) != nullptr && pathLength < pathCells->Length())
    {
        (*pathCells)[pathLength] = end;
        ++pathLength;
    }
    pathProgress = 0;
    if (leader != nullptr && !leader->get_Flag2())
        AdvancePath();
}

void PlayController::DrawPath()
{
    if (!PlayController::IsLive(pathLine) || pathLength < 1 || !PlayController::IsLive(destinationTile))
        return;
    GameSceneManager* field = GameSceneManager::GetInstance();
    SetPathLinePoints(pathLength + 1);
    const Vector3f lift(0.0f, 0.2f, 0.0f);
    pathLine->SetPosition(0, TileTop(destinationTile) + lift);
    for (int32_t i = 0; i < pathLength; ++i)
    {
        VexraEngine::Transform* tile = field->GetObjectByIndex((*pathCells)[i]);
        if (tile == nullptr)
        {
            SetPathLinePoints(i + 1);
            return;
        }
        pathLine->SetPosition(i + 1, TileTop(tile) + lift);
    }
}

void PlayController::AdvancePath()
{
    ++pathProgress;
    GameSceneManager* field = GameSceneManager::GetInstance();
    if (pathProgress < pathLength)
    {
        if (stageField != nullptr)
            stageField->OnPartyStep();
        const GridPoint cell = (*pathCells)[pathProgress];
        VexraEngine::Transform* tile = field->GetObjectByIndex(cell);
        if (tile == nullptr || leader == nullptr)
            return;
        UpdateDarknessForTile(tile, false);
        field->ShowChunksAround(cell);
        if (stageField != nullptr && stageField->RevealAround(cell))
        {
            // Hidden units came to light: the battle begins (once: a running turn change goes on).
            if (turnRoutine == nullptr)
                StartTurnChange(true, 0.0f);
            BattleUnit* standing = BattleUnitList::get_Instance()->FindAt(cell);
            if (standing != nullptr && standing->IsOpposing())
            {
                StopWalking(false);
                return;
            }
        }
        UpdateMinimap();
        if (PlayController::IsLive(pathLine) && pathLinePoints > 0)
            SetPathLinePoints(pathLength - pathProgress);
        leader->SetCell(cell);
        if (visitedCells != nullptr)
            visitedCells->Add(cell);
        leader->moveTarget = TileTop(tile);
        if (!scriptedMovement)
        {
            if (!leader->walkAnimation)
                PlayLeaderWalk(leader, true);
            SetPartyWalking(true);
        }
        leader->speedValue = walkSpeed;
        RollEncounter();
        return;
    }
    if (PlayController::IsLive(destinationTile))
        pathLength = 0;
}

void PlayController::StopWalking(bool stopAuto)
{
    pathLength = 0;
    if (stopAuto && UserOptions::get_Instance()->IsAutoActive())
        UserOptions::get_Instance()->StopAuto();
    if (arrivalCallback != nullptr)
    {
        Callback* callback = arrivalCallback;
        arrivalCallback = nullptr;
        callback->Invoke();
    }
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (int32_t i = 0; i < units->get_Count(); ++i)
        PlayLeaderWalk(units->GetAt(i), false);
}

void PlayController::SetPartyWalking(bool flag)
{
    if (leader != nullptr)
        leader->set_Flag2(flag);
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (int32_t i = 0; i < units->get_Count(); ++i)
        if (BattleUnit* unit = units->GetAt(i))
            unit->set_Flag2(flag);
}

void PlayController::PlayLeaderWalk(BattleUnit* unit, bool flag)
{
    if (playPaused || unit == nullptr || unit->mounted)
        return;
    unit->walkAnimation = flag;
    if (VexraEngine::Animator* animator = UnitAnimator(unit))
        animator->SetBool(HashedNames::Get(HashedNames::kSpeed), flag);
}

void PlayController::SetWalkBlend(BattleUnit* unit, float value)
{
    if (unit == nullptr)
        return;
    unit->walkBlend = value;
    if (VexraEngine::Animator* animator = UnitAnimator(unit))
        animator->SetFloat(HashedNames::Get(HashedNames::kGuard), value);
}

void PlayController::HideMarkers()
{
    if (PlayController::IsLive(destinationMarker))
        destinationMarker->get_gameObject()->SetActive(false);
}

bool PlayController::TryEnterGoal()
{
    if (playPaused || !IsGoalTile(destinationTile))
        return true;
    StartGoal();
    return false;
}

bool PlayController::IsGoalTile(VexraEngine::Transform* tile)
{
    if (!PlayController::IsLive(tile) || tile->get_gameObject()->get_layer() != GameSceneManager::kBaseLayer)
        return false;
    if (goalUnlocked)
        return true;
    if (PlayStageLink::Get().showNotice != nullptr)
        PlayStageLink::Get().showNotice(CV_LIT(u"notice_goal_locked_title"), CV_LIT(u"notice_goal_locked"));
    return false;
}

void PlayController::StartGoal()
{
    SetPartyWalking(false);
    if (goalStarted)
        return;
    goalStarted = true;
    ++goalStarts;
    GameLog::Info(CV_LIT(u"Play controller: the party reached the goal"));
    const Vector3f forward = PlayController::IsLive(destinationTile) ? destinationTile->get_forward() : Vector3f::zero;
    goalRoutine = CreateGoalRoutine(forward);
    StartCoroutine(goalRoutine);
}

void PlayController::UpdateDarknessForTile(VexraEngine::Transform* tile, bool force)
{
    if (!darknessEnabled || !PlayController::IsLive(tile))
        return;
    SetDark(tile->CompareTag(cv::Str(kDarkTileTag)), force);
}

void PlayController::SetMoveTarget(System::Object* ground)
{
    destinationTile = cv::As<VexraEngine::Transform>(ground);
}

void PlayController::ClearTargets() { destinationTile = nullptr; }

void PlayController::ClearGuideLine() { SetPathLinePoints(0); }

void PlayController::SetPathLinePoints(int32_t count)
{
    pathLinePoints = count;
    if (PlayController::IsLive(pathLine))
        pathLine->set_positionCount(count);
}

void PlayController::OnPathFailed()
{
    pathLength = 0;
    ClearGuideLine();
}

void PlayController::StartMovement()
{
    if (pathLength > 0)
        DrawPath();
    ConfirmDestination();
}
}  // namespace Game
