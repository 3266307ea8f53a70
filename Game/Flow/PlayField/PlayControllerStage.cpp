// The play controller's stage: its start, its frame, the party's walk over the field and the
// leader's darkness.
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Flow/Field/FieldMessages.h"

#include "Game/Battle/BattleUnitList.h"
#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/EffectNames.h"
#include "Game/Scene/SkillFx/SkillFxCloneStrike.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Flow/Play/PlayBattleLink.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Scene/GridCellTile.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Scene/StageField.h"
#include "Game/Scene/TaggedObject.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/Server/Stores/HashedNames.h"

#include <string>

namespace Game
{
namespace
{
// The top of a tile's collider, or the cell's indexes when the field has no tile there.
Vector3f TileTop(VexraEngine::Transform* tile)
{
    // Needs a live tile. Only the height comes from the collider: a tile at (4, 0, 7) with a
    // collider top of 0.5 gives (4, 0.5, 7). Without a collider the tile's own position is
    // returned.
    const Vector3f position = tile->get_position();
    VexraEngine::Collider* collider = tile->GetComponent<VexraEngine::Collider>();
    if (collider == nullptr)
        return position;
    return Vector3f(position.x, VexraEngine::Bounds::get_max(collider->get_bounds()).y, position.z);
}

// Moves either way by at most maxDelta and lands exactly on the target instead of passing it: from
// 0.5 towards 1.0 in steps of 0.2 it gives 0.7, 0.9 and 1.0. A maxDelta of 0 leaves the value
// unchanged.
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
    // The model is only asked for while the unit's root is live, so callers need to test nothing
    // but the result.
    VexraEngine::Transform* model = unit != nullptr && PlayController::IsLive(unit->root) ? unit->field.GetModel() : nullptr;
    return model != nullptr ? model->GetComponent<VexraEngine::Animator>() : nullptr;
}

// The companion's field clips (its body's legacy animation).
constexpr char16_t kCompanionWalkClip[] = u"walk";
constexpr char16_t kCompanionIdleClip[] = u"idle";

// The path line and the destination marker: red when the walk ends at a unit, cyan otherwise.
void TintPath(VexraEngine::LineRenderer* line, VexraEngine::Transform* marker, bool actionable)
{
    const ColorRGBAf colour = actionable ? ColorRGBAf(1.0f, 0.2f, 0.2f, 1.0f) : ColorRGBAf(0.0f, 0.9f, 0.9f, 1.0f);
    // The line is itself a renderer, while the marker's has to be looked up. Missing ones become
    // null and are skipped, so either can be tinted alone.
    VexraEngine::Renderer* renderers[] = {
        PlayController::IsLive(line) ? line : nullptr,
        PlayController::IsLive(marker) ? marker->GetComponent<VexraEngine::Renderer>() : nullptr};
    // The colour is set on the shared material, so other renderers that use the same material
    // change with it.
    for (VexraEngine::Renderer* renderer : renderers)
        if (renderer != nullptr)
            if (VexraEngine::Material* material = renderer->get_sharedMaterial())
                material->set_color(colour);
}
}  // namespace

// Runs a step on the scene manager if there is one. A System::Exception from the step is logged
// and swallowed, so the caller carries on; other exception types pass through.
void PlayWalk::OnSceneManager(void (*step)(GameSceneManager* manager))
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

int32_t PlayWalk::PlayMode()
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
    // A unit whose root is gone counts as no actor.
    return unit != nullptr && PlayController::IsLive(unit->root) ? unit->root->get_gameObject() : nullptr;
}

VexraEngine::Transform* PlayFocus()
{
    PlayController* controller = PlayController::FindTagged();
    return controller != nullptr ? controller->GetFocusTransform() : nullptr;
}

// In field mode the answer is null, which keeps the play's focus out of the field's effects.
VexraEngine::Transform* PlayStageFocus(bool fieldMode) { return fieldMode ? nullptr : PlayFocus(); }

// The effect links pass units as plain objects. Anything that is not a BattleUnit becomes null,
// and the users of the result cope with that.
BattleUnit* UnitOf(System::Object* unit) { return cv::As<BattleUnit>(unit); }

// The play stage takes over the effects: play mode, and the link's play entries (the field's
// entries, set by the field screen, stay as they are), with the skill effects' hits, ends and
// battle units.
void TakeOverEffects()
{
    // Starts from a copy of the current link, because SetLink below stores the link as a whole:
    // beginning with an empty one would drop the field screen's entries.
    EffectLink link = EffectManager::Link();
    link.stageActor = &PlayStageActor;
    link.playFocus = &PlayFocus;
    link.stageFocus = &PlayStageFocus;
    // The lambdas capture nothing and look the controller up on each call, so an effect that
    // outlives its scene finds none and does nothing.
    link.applyCellAction = [](int32_t hitCount, GridCell cell, int32_t hit) {
        if (PlayController* controller = PlayController::FindTagged())
            controller->ApplyCellAction(hitCount, cell, hit);
    };
    // In field mode the controller is not even looked up, so the end of a field effect cannot
    // finish a play action.
    link.actionDone = [](bool fieldMode, VexraEngine::GameObject* object) {
        if (PlayController* controller = fieldMode ? nullptr : PlayController::FindTagged())
            controller->OnActionDone(object);
    };
    link.stageModel = [](bool fieldMode) -> VexraEngine::Transform* {
        PlayController* controller = fieldMode ? nullptr : PlayController::FindTagged();
        return controller != nullptr ? controller->GetActorModel() : nullptr;
    };
    link.actorUnit = []() -> System::Object* {
        PlayController* controller = PlayController::FindTagged();
        return controller != nullptr ? controller->GetActingUnit() : nullptr;
    };
    link.firstInactiveChild = &GameSceneManager::FindFirstInactiveChild;
    // The skill effects' hold on the acting unit's animation, its restart and the continuation.
    link.restartStageAnimation = [](bool fieldMode) {
        if (PlayController* controller = fieldMode ? nullptr : PlayController::FindTagged())
            controller->RestartActorAnimation();
    };
    // A null animation gives the unit its own one back, see HandUnitAnimation.
    link.setUnitAnimation = [](System::Object* unit, VexraEngine::Animation* animation) {
        if (PlayController* controller = PlayController::FindTagged())
            controller->HandUnitAnimation(UnitOf(unit), animation);
    };
    link.setEffectControlsAnimation = [](System::Object* unit, bool on) {
        if (PlayController* controller = PlayController::FindTagged())
            controller->SetEffectDrivesAnimation(UnitOf(unit), on);
    };
    // With no actor named, ContinueActor falls back to the acting unit.
    link.continueActor = [] {
        if (PlayController* controller = PlayController::FindTagged())
            controller->ContinueActor(nullptr, nullptr);
    };
    // The battle grid: a cell's standing position and the object standing there (the tile).
    link.cellTop = [](GridCell cell) {
        GameSceneManager* manager = GameSceneManager::GetExisting();
        // Without a scene manager the cell's indexes serve as the position: cell (3, 5) gives (3,
        // 0, 5).
        return manager != nullptr ? manager->GetCellTopPosition(cell) : Vector3f(float(cell.x), 0.0f, float(cell.y));
    };
    link.cellObject = [](GridCell cell) -> VexraEngine::GameObject* {
        GameSceneManager* manager = GameSceneManager::GetExisting();
        VexraEngine::Transform* standing = manager != nullptr ? manager->GetObjectByIndex(cell) : nullptr;
        return PlayController::IsLive(standing) ? standing->get_gameObject() : nullptr;
    };
    link.unitPartner = [](System::Object* unit) -> System::Object* {
        BattleUnit* battleUnit = UnitOf(unit);
        return battleUnit != nullptr ? battleUnit->get_Partner() : nullptr;
    };
    link.unitPosition = [](System::Object* unit) {
        BattleUnit* battleUnit = UnitOf(unit);
        // An object that is no unit yields the world origin, which cannot be told from a unit
        // standing there.
        return battleUnit != nullptr ? battleUnit->field.GetWorldPoint() : Vector3f::zero;
    };
    EffectManager::SetLink(link);
    SkillFxUnitLink units;
    units.alive = [](System::Object* unit) {
        BattleUnit* battleUnit = UnitOf(unit);
        // A unit must still be on the field and have hit points left: one already removed is not
        // alive, whatever its points say.
        return battleUnit != nullptr && !battleUnit->field.IsGone() && battleUnit->GetHp() > 0;
    };
    units.transform = [](System::Object* unit) -> VexraEngine::Transform* {
        BattleUnit* battleUnit = UnitOf(unit);
        return battleUnit != nullptr && PlayController::IsLive(battleUnit->root) ? battleUnit->root : nullptr;
    };
    units.facePoint = [](System::Object* unit) {
        BattleUnit* battleUnit = UnitOf(unit);
        return battleUnit != nullptr ? battleUnit->field.GetWorldPoint() : Vector3f::zero;
    };
    // Built from scratch, unlike the effect link, so entries not set above keep the defaults of a
    // new SkillFxUnitLink.
    SkillFxUnitLink::Set(units);
    // Field mode is left only after both links are set, so play mode starts with the play's
    // entries in place.
    if (EffectManager* effects = EffectManager::GetInstance())
        effects->SetFieldMode(false);
}
}  // namespace

// Start does this itself. Running it again is harmless, since the same entries are just set once
// more.
void PlayController::LinkEffects() { TakeOverEffects(); }

// Keeps a list of the units whose animation an effect controls. A unit is held at most once, so a
// single off releases it, however many times on was asked.
void PlayController::SetEffectDrivesAnimation(BattleUnit* unit, bool on)
{
    if (unit == nullptr)
        return;
    // Created for an off call too, so that Remove has a list to work on.
    if (effectDrivenUnits == nullptr)
        effectDrivenUnits = cv::New<cv::List<BattleUnit*>>();
    if (on && !effectDrivenUnits->Contains(unit))
        effectDrivenUnits->Add(unit);
    else if (!on)
        effectDrivenUnits->Remove(unit);
}

// While this is true, RestartUnitAnimation leaves the unit alone.
bool PlayController::IsAnimationDrivenByEffect(BattleUnit* unit) const
{
    return unit != nullptr && effectDrivenUnits != nullptr && effectDrivenUnits->Contains(unit);
}

// Lends a unit an effect's animation, or with null gives its own back. handedUnits and
// handedOwnAnimations run in parallel: the same index belongs to the same unit in both.
void PlayController::HandUnitAnimation(BattleUnit* unit, VexraEngine::Animation* animation)
{
    if (unit == nullptr)
        return;
    if (handedUnits == nullptr)
    {
        // Both lists are created together and change together; a change to just one would give
        // units the wrong animation back.
        handedUnits = cv::New<cv::List<BattleUnit*>>();
        handedOwnAnimations = cv::New<cv::List<VexraEngine::Animation*>>();
    }
    const int32_t index = handedUnits->IndexOf(unit);
    if (animation != nullptr)
    {
        // The unit's own animation is kept at the first hand-over only: a second effect's
        // animation replaces the first's, and the unit still gets its own back.
        if (index < 0)
        {
            handedUnits->Add(unit);
            handedOwnAnimations->Add(unit->legacyAnimation);
        }
        unit->SetLegacyAnimation(animation);
        return;
    }
    // Nothing was lent, so nothing is returned. ContinueWith relies on this and asks without
    // checking first.
    if (index < 0)
        return;
    // The own animation is read before the entries are removed, because the removal shifts the
    // indexes.
    unit->SetLegacyAnimation((*handedOwnAnimations)[index]);
    handedUnits->RemoveAt(index);
    handedOwnAnimations->RemoveAt(index);
}

// An actor that is null or no unit stands for the acting unit.
void PlayController::ContinueActor(System::Object* actor, System::Object* argument)
{
    BattleUnit* unit = UnitOf(actor);
    ContinueWith(unit != nullptr ? unit : GetActingUnit(), argument);
}

void PlayController::ContinueWith(BattleUnit* unit, System::Object* argument)
{
    (void)argument;
    // Counts the hand-backs without a unit as well.
    ++actorContinues;
    if (unit == nullptr)
    {
        GameLog::Info(CV_LIT(u"Play controller: an effect handed control back with no acting unit"));
        return;
    }
    // The hold must be lifted first: RestartUnitAnimation returns early for a unit that an effect
    // still drives.
    SetEffectDrivesAnimation(unit, false);
    // The unit's own animation is back before the restart below, so that the restart does not act
    // on the borrowed one.
    HandUnitAnimation(unit, nullptr);
    RestartUnitAnimation(unit);
    GameLog::Info(cv::Concat({cv::Str(CV_LIT(u"Play controller: ")), unit->GetDisplayName(),
                              cv::Str(CV_LIT(u" goes on after its effect"))}));
}

void PlayController::RestartActorAnimation() { RestartUnitAnimation(GetActingUnit()); }

// Brings a unit back to its resting animation. Units that are gone, or held by an effect, are
// skipped and not counted.
void PlayController::RestartUnitAnimation(BattleUnit* unit)
{
    if (unit == nullptr || !IsLive(unit->root) || unit->field.IsGone() || IsAnimationDrivenByEffect(unit))
        return;
    ++actorAnimationRestarts;
    if (VexraEngine::AnimatorOverrideController* clips = unit->field.GetOverrideController(); IsLive(clips))
    {
        // Puts the default strike clip back in its slot before the reset state is played, so a
        // clip set there for an earlier strike does not remain. Units without an override
        // controller go through PlayRest instead.
        clips->set_Item(cv::Str(CV_LIT(PlayActions::kStrikeClipSlot)),
                        UiPanelRegistry::GetInstance()->GetClip(cv::Str(CV_LIT(PlayActions::kDefaultStrikeClip))));
        unit->PlayStateHash(HashedNames::Get(HashedNames::kReset), false);
        return;
    }
    unit->PlayRest();
}

// Turns a hit reported by a skill effect into a blow on whoever stands on the cell. hitCount and
// hit serve only the log line; they do not scale or split the damage.
void PlayController::ApplyCellAction(int32_t hitCount, GridCell cell, int32_t hit)
{
    SkillAction* action = currentAction;
    if (action == nullptr || action->IsFinished() || action->unit == nullptr)
        return;
    // Counts every hit reported for a live action, also those that strike nobody below.
    ++skillEffectHits;
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: skill effect hit on ({0}, {1}), {2} of {3}"), cell.x, cell.y, hit,
                             hitCount));
    // An action that resolves its own blows (no effect waits for it) is not struck a second time.
    if (action != skillEffectAction)
        return;
    BattleUnit* unit = action->unit;
    // The intended target is preferred while it stands on the cell; on other cells an opponent
    // found there is struck, so one effect can hit several units.
    BattleUnit* target = skillEffectTarget != nullptr && skillEffectTarget->GetCell() == cell
                             ? skillEffectTarget
                             : BattleUnitList::get_Instance()->FindOpponentAt(unit, cell);
    // A target is struck once per effect: if three hits are reported on the same cell, the first
    // lands and the other two stop here.
    if (target == nullptr || target == unit || target->GetHp() <= 0 || skillEffectStruck->Contains(target))
        return;
    // Entered before the blow is resolved, so a hit reported meanwhile does not strike again.
    // FinishSkillEffect also reads this list to tell whether the effect missed.
    skillEffectStruck->Add(target);
    // Kept for the log line, since ResolveAction may change the hit points.
    const int32_t before = target->GetHp();
    // The attack record and the defence record are both prepared before ResolveAction.
    unit->stats.PrepareAttackRecord(PlayActions::kSkillStrikeKind);
    target->stats.PrepareDefenseRecord();
    ResolveAction(unit, target, PlayActions::kSkillStrikeKind, action->slot, 0.0f);
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: {0}'s skill {1} hits {2}: {3} to {4} hit points"),
                             unit->GetDisplayName(), action->skill != nullptr ? action->skill->id : 0,
                             target->GetDisplayName(), before, target->GetHp()));
}

void PlayController::OnActionDone(VexraEngine::GameObject* object)
{
    ++skillEffectsEnded;
    // The ended object may already be gone, so its name is read only while it is live.
    if (IsLive(object))
        GameLog::Info(cv::Concat({cv::Str(CV_LIT(u"Play controller: skill effect ")), object->get_name(), cv::Str(CV_LIT(u" ended"))}));
    // Only the effect started for the waiting action ends it; other effects that finish are merely
    // counted and logged.
    if (skillEffectAction != nullptr && object == skillEffectMarker)
    {
        // The effect hands its unit back: what its presenter changed on the unit (a prop in a
        // part's place, a part's texture) is undone, and the unit's animation goes on.
        BattleUnit* unit = skillEffectAction->unit;
        // Sent while the effect is still the current one. DontRequireReceiver makes an object
        // without a handler for the message acceptable.
        if (IsLive(object))
            object->SendMessage(cv::Str(EffectNames::kRestoreMessage), nullptr,
                                static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
        // Clears skillEffectAction, which is why the unit was read above.
        FinishSkillEffect();
        // Follows the end of the action, so the unit takes up its resting animation after the last
        // blow.
        ContinueWith(unit, nullptr);
    }
}

// Ends the waiting effect and its action, striking the target first if no hit reached it. Without
// a waiting effect it does nothing, so it may be called twice.
void PlayController::FinishSkillEffect()
{
    SkillAction* action = skillEffectAction;
    if (action == nullptr)
        return;
    // The target is copied and the miss decided while the shared fields still hold the effect;
    // they are cleared right after.
    BattleUnit* target = skillEffectTarget;
    // An action ended meanwhile (the battle's end ends every action) strikes nothing more.
    const bool missed = !action->IsFinished() && target != nullptr && target->GetHp() > 0 &&
                        !skillEffectStruck->Contains(target);
    // Cleared before the late blow is resolved. A hit reported during it then no longer matches
    // skillEffectAction, and a nested call returns at once.
    skillEffectAction = nullptr;
    skillEffectMarker = nullptr;
    skillEffectTarget = nullptr;
    skillEffectStruck = nullptr;
    if (missed && action->unit != nullptr)
    {
        // The blow is never lost to an effect that missed its target.
        BattleUnit* unit = action->unit;
        // Taken before the blow, for the log only.
        const int32_t before = target->GetHp();
        unit->stats.PrepareAttackRecord(PlayActions::kSkillStrikeKind);
        target->stats.PrepareDefenseRecord();
        ResolveAction(unit, target, PlayActions::kSkillStrikeKind, action->slot, 0.0f);
        GameLog::Info(cv::Format(CV_LIT(u"Play controller: the effect of skill {0} ended without a hit on {1}; "
                                       u"struck at its end: {2} to {3} hit points"),
                                action->skill != nullptr ? action->skill->id : 0, target->GetDisplayName(), before,
                                target->GetHp()));
    }
    // Tested again because the late blow may itself have ended the action.
    if (!action->IsFinished())
        actions.EndAction(action);
}

// An action that has finished no longer counts as running, even while its fields are not yet
// cleared.
bool PlayController::IsSkillEffectRunning(BattleUnit* unit) const
{
    return skillEffectAction != nullptr && !skillEffectAction->IsFinished() && skillEffectAction->unit == unit;
}

VexraEngine::Transform* PlayController::GetActorModel()
{
    BattleUnit* unit = GetActingUnit();
    return unit != nullptr && !unit->field.IsGone() ? unit->field.GetModel() : nullptr;
}

// Returns the first behaviour on the object that implements IFieldMessages. The interface is found
// by casting each component in turn, since the look-up itself goes by class.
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

// Links the effects and gathers the scene objects that the other methods use. Missing ones are
// logged but do not stop the start, so later code has to test them before use.
void PlayController::Start()
{
    TakeOverEffects();
    // Goes through OnSceneManager, so a failing scene manager is logged and the rest of the start
    // still runs.
    PlayWalk::OnSceneManager([](GameSceneManager* manager) { manager->ShowBlackScreen(); });
    mainCamera = VexraEngine::Camera::get_main();
    rigTransform = get_transform();
    if (VexraEngine::GameObject* field = FindTaggedObject(PlayStage::kStageFieldTag))
        stageField = field->GetComponent<SceneBehaviour07>();
    messageDisplay = FindTaggedObject(PlayStage::kMessageTag);
    fieldMessages = FindFieldMessages(messageDisplay);
    // The camera rig stays unset without a main camera or without the component on it.
    if (PlayController::IsLive(mainCamera))
        cameraRig = mainCamera->GetComponent<CameraFollowOffset>();
    trackedMarkers = cv::New<cv::List<System::Object*>>();
    // The dissolve materials' fade property, for the vanish and appear routines.
    fadePropertyId = VexraEngine::Shader::PropertyToID(cv::Str(CV_LIT(PlayEffects::kFadeProperty)));
    if (PlayController::IsLive(pickupEffectTransform))
        pickupParticles = pickupEffectTransform->GetComponent<VexraEngine::ParticleSystem>();
    // An array that is already set is kept. Its length limits a path: ConfirmDestination checks it
    // before it adds the last cell.
    if (pathCells == nullptr)
        pathCells = cv::Array<GridPoint>::New(PlayStage::kPathCapacity);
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
    // Reset first, so the number describes this start alone.
    missingObjects = 0;
    for (const auto& role : roles)
        if (!role.present)
        {
            ++missingObjects;
            GameLog::Error(cv::Str(CV_LIT(u"Play controller: the stage scene lacks ")) + cv::Str(cv::NewString(role.role, static_cast<int32_t>(std::char_traits<char16_t>::length(role.role)))));
        }
    UserOptions::get_Instance()->Init(this, targetSearch);
    stage.ComputeContinueOffer();
}

// Runs one frame: input, then either the battle tick or the walk. On the field it moves the
// leader, then the followers, the camera rig and the companion, and finally adjusts the speed
// factor for the next frame.
void PlayController::Update()
{
    // The material effects on the units' bodies run out on the frames' time, paused play or not.
    MaterialEffectManager::get_Instance()->Advance(VexraEngine::Time::get_deltaTime());
    if (playPaused)
        return;
    // While auto play is active, the player's input is not read.
    if (!UserOptions::get_Instance()->IsAutoActive())
        walk.HandleInput();
    // In battle a linked tick replaces the sequencer. Without one, the sequencer is advanced only
    // if this controller is its listener, and the field walk below is skipped either way.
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
    // Maps the speed factor to the animation blend: 0.5 gives 0, 0.75 gives 0.5, 1.0 gives 1 and
    // 1.1 gives 1.2.
    const float blend = (speedFactor - 0.5f) * 2.0f;
    // Flag2 is the walking flag that SetPartyWalking sets.
    if (leader->get_Flag2())
    {
        VexraEngine::Transform* body = leader->root;
        // The step is time times unit speed times factor: 0.02 s at speed 3 and factor 1 moves
        // 0.06. MoveTowards stops on the target, so the equality test below can succeed.
        const Vector3f now =
            VexraEngine::Vector3::MoveTowards(body->get_position(), leader->moveTarget, dt * leader->speedValue * speedFactor);
        body->set_position(now);
        if (now == leader->moveTarget)
        {
            // Reaching a cell ends the walk if it was halted, is scripted, or has no path left;
            // AdvancePath sets the length to 0 after the last cell.
            if (walkHalted || scriptedMovement || pathLength == 0)
            {
                walk.SetPartyWalking(false);
                if (!playPaused)
                    walk.PlayLeaderWalk(leader, false);
                // Leaves the frame here, so followers, camera rig and speed factor are not updated
                // this time.
                if (destinationTile == nullptr)
                    return;
                if (arrivalCallback != nullptr)
                {
                    // Taken out of the field before it runs, so it fires once and may set a new
                    // callback itself.
                    Callback* callback = arrivalCallback;
                    arrivalCallback = nullptr;
                    callback->Invoke();
                }
            }
            else if (pathProgress < pathCells->Length())
            {
                GameSceneManager* field = GameSceneManager::GetInstance();
                VexraEngine::Transform* tile = field->GetObjectByIndex((*pathCells)[pathProgress]);
                // Looks at the cell just reached, since pathProgress moves on only in AdvancePath.
                // Asking has an effect of its own: a locked goal shows its notice.
                if (tile != nullptr && !playPaused && walk.IsGoalTile(tile))
                {
                    // The goal routine takes over, so the path is not advanced any further.
                    walk.StartGoal();
                    return;
                }
                walk.AdvancePath();
            }
        }
        if (!scriptedMovement)
            leader->field.MoveTowards(leader->moveTarget, 5.0f);
        PlayWalk::SetWalkBlend(leader, blend);
    }
    // Runs whether or not the leader walks, so followers can switch their walk animation off after
    // a stop.
    walk.FollowerStep();
    if (units->get_Count() > 0)
    {
        BattleUnit* first = units->GetAt(0);
        // The rig takes the position of the first unit in the list; UpdateMinimap reads it from
        // there.
        if (first != nullptr && PlayController::IsLive(first->root) && PlayController::IsLive(rigTransform))
            rigTransform->set_position(first->root->get_position());
        // The companion trails the last unit and is not updated while the party has a single one.
        if (units->get_Count() > 1)
            if (BattleUnit* last = units->GetAt(units->get_Count() - 1))
                walk.UpdateCompanion(last->root);
    }
    // A destination with a unit on its way raises the factor to 1.1 at 2 per second, so from 0.5
    // it takes 0.3 s.
    if (destinationActionable)
        speedFactor = MoveTowardsValue(speedFactor, 1.1f, dt * 2.0f);
    else if (pathLength - pathProgress < 2 || walkHalted || scriptedMovement)
        speedFactor = MoveTowardsValue(speedFactor, 0.5f, dt);
    else
        speedFactor = MoveTowardsValue(speedFactor, 1.0f, dt);
}

// Makes the party walk in a row: each unit trails the one before it in the list. Unit 0 is the
// head of the row and is left out.
void PlayWalk::FollowerStep()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    const float dt = VexraEngine::Time::get_deltaTime();
    GameSceneManager* field = GameSceneManager::GetInstance();
    const int32_t count = units->get_Count();
    for (int32_t i = 1; i < count; ++i)
    {
        BattleUnit* unit = units->GetAt(i);
        BattleUnit* ahead = units->GetAt(i - 1);
        // A skipped unit does not break the row, because the next one still trails it.
        if (unit == nullptr || ahead == nullptr || !unit->follows || !PlayController::IsLive(unit->root) || !PlayController::IsLive(ahead->root))
            continue;
        VexraEngine::Transform* aheadModel = ahead->field.GetModel();
        // The model's direction is preferred to the root's, since the two can differ.
        const Vector3f forward =
            aheadModel != nullptr ? aheadModel->get_forward() : ahead->root->get_forward();
        // The spot to reach lies 0.6 behind the unit ahead: if that one is at (5, 0, 5) and faces
        // +z, it is (5, 0, 4.4).
        const Vector3f behind = ahead->root->get_position() + forward * -0.6f;
        const Vector3f own = unit->root->get_position();
        // Closes a share of the gap each frame: at 0.02 s it is a tenth. Height is left out here
        // and follows at its own steady rate on the next line.
        const Vector3f eased = VexraEngine::Vector3::Lerp(own, Vector3f(behind.x, own.y, behind.z), dt * 5.0f);
        const float y = MoveTowardsValue(eased.y, unit->moveTarget.y, dt * 2.0f);
        // Taken from the spot behind the unit ahead, not from where the follower is now, so its
        // cell can change a little before its body gets there.
        const GridPoint cell = GameSceneManager::CellOfWorld(behind);
        if (!(cell == unit->GetCell()))
        {
            unit->SetCell(cell);
            // Only the height of moveTarget is used here. On a cell without a tile the last height
            // stays in force.
            if (VexraEngine::Transform* tile = field->GetObjectByIndex(cell))
                unit->moveTarget = Vector3f(eased.x, TileTop(tile).y, eased.z);
        }
        // The cell is kept up to date above even for a standing unit; position and animation
        // change only while it walks.
        if (unit->get_Flag2())
        {
            if (!unit->walkAnimation)
                if (VexraEngine::Animator* animator = UnitAnimator(unit))
                {
                    // Each follower's walk starts a little later in its cycle than the one before.
                    animator->SetFloat(HashedNames::Get(HashedNames::kAttack), static_cast<float>(i) * 0.4f);
                    animator->SetBool(HashedNames::Get(HashedNames::kSpeed), true);
                }
            // Set even without an animator, so that the start branch and the stop branch below
            // each run once per walk.
            unit->walkAnimation = true;
            unit->root->set_position(Vector3f(eased.x, y, eased.z));
            SetWalkBlend(unit, (play.speedFactor - 0.5f) * 2.0f);
            unit->field.MoveTowards(behind, 10.0f);
        }
        else if (unit->walkAnimation)
        {
            unit->walkAnimation = false;
            if (VexraEngine::Animator* animator = UnitAnimator(unit))
                animator->SetBool(HashedNames::Get(HashedNames::kSpeed), false);
        }
    }
}

// Lets the companion trail the given unit. It moves and turns only while the leader walks;
// otherwise its idle state is set.
void PlayWalk::UpdateCompanion(VexraEngine::Transform* follower)
{
    if (!PlayController::IsLive(play.companionTransform) || !PlayController::IsLive(follower))
        return;
    const float dt = VexraEngine::Time::get_deltaTime();
    // Uses the follower's root direction and a slightly larger distance than between units, 0.8
    // instead of 0.6.
    const Vector3f target = follower->get_position() + follower->get_forward() * -0.8f;
    const Vector3f own = play.companionTransform->get_position();
    Vector3f eased = VexraEngine::Vector3::Lerp(own, Vector3f(target.x, own.y, target.z), dt * 5.0f);
    // Replaces the height from the Lerp: it moves at 2 units per second towards the last known
    // tile top.
    eased.y = MoveTowardsValue(own.y, play.companionHeight, dt * 2.0f);
    const GridPoint cell = GameSceneManager::CellOfWorld(target);
    // The tile is looked up only on a change of cell; where there is no tile, the previous height
    // remains.
    if (!(cell == play.companionCell))
    {
        play.companionCell = cell;
        if (VexraEngine::Transform* tile = GameSceneManager::GetInstance()->GetObjectByIndex(cell))
            play.companionHeight = TileTop(tile).y;
    }
    // The clips are on the first child, not on the companion's own transform.
    VexraEngine::Transform* body = play.companionTransform->get_childCount() > 0 ? play.companionTransform->GetChild(0) : nullptr;
    VexraEngine::Animation* animation = body != nullptr ? body->GetComponent<VexraEngine::Animation>() : nullptr;
    if (play.leader != nullptr && play.leader->get_Flag2())
    {
        // The walk clip while the leader walks (its particles started once), the companion turned
        // towards where it goes.
        if (animation != nullptr && !animation->IsPlaying(CV_LIT(kCompanionWalkClip)))
            animation->Play(CV_LIT(kCompanionWalkClip));
        // The flag keeps the particles from being started anew on each frame of the walk.
        if (!play.companionEffectsOn)
        {
            play.companionEffectsOn = true;
            if (PlayController::IsLive(play.companionParticles))
                play.companionParticles->Play();
        }
        play.companionTransform->set_position(eased);
        const Vector3f offset(target.x - eased.x, 0.0f, target.z - eased.z);
        // With no horizontal offset there is no direction to turn to, so the present rotation is
        // kept.
        if (offset.x != 0.0f || offset.z != 0.0f)
            play.companionTransform->set_rotation(VexraEngine::Quaternion::Lerp(
                play.companionTransform->get_rotation(), VexraEngine::Quaternion::LookRotation(offset), dt * 10.0f));
    }
    else
        StopCompanionEffects();
}

// Called on each frame in which the leader stands, so it must be repeatable: the idle clip starts
// only if it is not playing yet, and the particles stop only if the flag says they were started.
void PlayWalk::StopCompanionEffects()
{
    if (!PlayController::IsLive(play.companionTransform))
        return;
    VexraEngine::Transform* body = play.companionTransform->get_childCount() > 0 ? play.companionTransform->GetChild(0) : nullptr;
    VexraEngine::Animation* animation = body != nullptr ? body->GetComponent<VexraEngine::Animation>() : nullptr;
    if (animation != nullptr && !animation->IsPlaying(CV_LIT(kCompanionIdleClip)))
        animation->Play(CV_LIT(kCompanionIdleClip));
    if (play.companionEffectsOn && PlayController::IsLive(play.companionParticles))
        play.companionParticles->Stop();
    play.companionEffectsOn = false;
}

void PlayWalk::UpdateMinimap()
{
    if (!PlayController::IsLive(play.minimapMaterial) || !PlayController::IsLive(play.rigTransform))
        return;
    const Vector3f at = play.rigTransform->get_position();
    play.minimapMaterial->SetFloat(cv::Str("_OffsetX"), at.x / 60.0f);
    play.minimapMaterial->SetFloat(cv::Str("_OffsetY"), at.z / 60.0f);
}

// Makes a tile the destination, searches and shows the way to it, and places the marker. The walk
// itself starts only with ConfirmDestination.
void PlayWalk::SelectDestination(VexraEngine::Transform* tile)
{
    // Choosing the same tile again changes nothing: neither a new search nor the callback happens.
    if (tile == play.destinationTile)
        return;
    play.destinationTile = tile;
    // The old length goes before anything else, so where no search follows, the path counts as
    // empty.
    play.pathLength = 0;
    const bool isTile = PlayController::IsLive(tile) && tile->GetComponent<SceneBehaviour08>() != nullptr;
    if (play.battleMode)
        play.stage.SelectInBattle(tile, isTile);
    else if (isTile && play.leader != nullptr)
    {
        const GridPoint cell = GameSceneManager::GetCellTag(tile);
        // The leader is already there, so the arrival callback runs at once. The length stays 0,
        // and ShowSearchedPath then clears the line.
        if (play.leader->GetCell() == cell)
        {
            if (play.arrivalCallback != nullptr)
            {
                PlayController::Callback* callback = play.arrivalCallback;
                play.arrivalCallback = nullptr;
                callback->Invoke();
            }
        }
        else
            SearchPathTo(play.leader->GetCell(), cell);
        ShowSearchedPath();
        play.destinationActionable = false;
        // Units on the way are looked for only while lanternLit is set; otherwise the path keeps
        // its plain colour.
        if (play.lanternLit && play.stageField != nullptr)
        {
            for (int32_t i = play.pathLength - 1; i >= 0 && !play.destinationActionable; --i)
                play.destinationActionable = play.stageField->HasUnitAt((*play.pathCells)[i]);
            // The destination is asked separately, because the searched cells do not count on
            // holding it: ConfirmDestination adds it later.
            if (!play.destinationActionable)
                play.destinationActionable = play.stageField->HasUnitAt(cell);
        }
        TintPath(play.pathLine, play.destinationMarker, play.destinationActionable);
    }
    else if (!isTile)
    {
        play.ClearGuideLine();
        if (PlayController::IsLive(play.destinationMarker))
            play.destinationMarker->get_gameObject()->SetActive(false);
    }
    // Also done in battle mode: the point and the marker follow the chosen object as long as it is
    // live.
    if (PlayController::IsLive(tile))
    {
        play.destinationPoint = TileTop(tile);
        if (PlayController::IsLive(play.destinationMarker))
        {
            play.destinationMarker->set_position(play.destinationPoint);
            play.destinationMarker->get_gameObject()->SetActive(true);
        }
    }
}

// Fills pathCells and pathLength with the way between two cells. With no route the player gets a
// notice, if one is linked.
void PlayWalk::SearchPathTo(GridPoint from, GridPoint to)
{
    play.pathLength = GameSceneManager::GetInstance()->FindPath(play.pathCells, from, to, false, true, nullptr, 100, true, 1);
    if (play.pathLength == -1)
    {
        if (PlayStageLink::Get().showNotice != nullptr)
            PlayStageLink::Get().showNotice(CV_LIT(u"notice_no_route_title"), CV_LIT(u"notice_no_route"));
        // The -1 of a failed search becomes 0, so the rest of the code sees an empty path.
        play.pathLength = 0;
    }
}

void PlayWalk::ShowSearchedPath()
{
    if (play.pathLength > 0)
    {
        // pathCells now holds the new way, so a walk in progress must not go on through it: Update
        // stops the leader at the cell it is heading for.
        play.walkHalted = true;
        DrawPath();
    }
    else
        play.ClearGuideLine();
}

// Turns the searched path into the one to walk: reversed, with the destination added, and counted
// from the start.
void PlayWalk::ConfirmDestination()
{
    if (!PlayController::IsLive(play.destinationTile) || play.pathCells == nullptr)
        return;
    // Swaps from both ends inwards: cells C, B, A become A, B, C, and a middle cell stays in
    // place.
    for (int32_t i = 0, j = play.pathLength - 1; i < j; ++i, --j)
    {
        const GridPoint swap = (*play.pathCells)[i];
        (*play.pathCells)[i] = (*play.pathCells)[j];
        (*play.pathCells)[j] = swap;
    }
    const GridPoint end = GameSceneManager::GetCellTag(play.destinationTile);
    // The destination is added only if an object stands at its cell and the array has room for one
    // more.
    if (GameSceneManager::GetInstance()->GetObjectByIndex(end) != nullptr && play.pathLength < play.pathCells->Length())
    {
        (*play.pathCells)[play.pathLength] = end;
        ++play.pathLength;
    }
    play.pathProgress = 0;
    // A leader who is already walking is left alone: Update advances the path when he reaches his
    // cell. AdvancePath counts up first, so the walk begins at index 1.
    if (play.leader != nullptr && !play.leader->get_Flag2())
        AdvancePath();
}

// Draws the line from the destination towards the party, so it needs pathCells in searched order,
// before ConfirmDestination reverses them.
void PlayWalk::DrawPath()
{
    if (!PlayController::IsLive(play.pathLine) || play.pathLength < 1 || !PlayController::IsLive(play.destinationTile))
        return;
    GameSceneManager* field = GameSceneManager::GetInstance();
    // One point more than the path has cells, because the destination is point 0.
    SetPathLinePoints(play.pathLength + 1);
    // Lifts the line by 0.2 so that it does not lie in the tiles' surface.
    const Vector3f lift(0.0f, 0.2f, 0.0f);
    play.pathLine->SetPosition(0, TileTop(play.destinationTile) + lift);
    for (int32_t i = 0; i < play.pathLength; ++i)
    {
        VexraEngine::Transform* tile = field->GetObjectByIndex((*play.pathCells)[i]);
        if (tile == nullptr)
        {
            // Cuts the line at the first cell without a tile: if that is i = 2, points 0 to 2 are
            // set and the count becomes 3.
            SetPathLinePoints(i + 1);
            return;
        }
        play.pathLine->SetPosition(i + 1, TileTop(tile) + lift);
    }
}

// Takes the party one cell further. Events, hidden units and the cell's data are dealt with first;
// Update then moves the leader's body to the target set here. Past the last cell it looks for the
// arrival event instead.
void PlayWalk::AdvancePath()
{
    ++play.pathProgress;
    play.AskBattleTalk(true);
    GameSceneManager* field = GameSceneManager::GetInstance();
    if (play.pathProgress < play.pathLength)
    {
        if (play.stageField != nullptr)
            play.stageField->OnPartyStep();
        const GridPoint cell = (*play.pathCells)[play.pathProgress];
        VexraEngine::Transform* tile = field->GetObjectByIndex(cell);
        if (tile == nullptr || play.leader == nullptr)
            return;
        // Not forced, unlike what the second parameter allows.
        UpdateDarknessForTile(tile, false);
        field->ShowChunksAround(cell);
        // Comes before the leader's cell is set, so a pass event is met as the step begins, not
        // when the body arrives.
        if (play.stageField != nullptr)
            MeetFieldEvent(play.stageField->GetPassEvent(cell), kPassEventKind);
        if (play.stageField != nullptr && play.stageField->RevealAround(cell))
        {
            // Hidden units came to light: the battle begins (once: a running turn change goes on).
            if (play.turnRoutine == nullptr)
                play.turns.StartTurnChange(true, 0.0f);
            // Looked up after the reveal, since the reveal may have brought a unit to light on
            // this very cell.
            BattleUnit* standing = BattleUnitList::get_Instance()->FindAt(cell);
            if (standing != nullptr && standing->IsOpposing())
            {
                // The leader does not enter a cell held by an opponent: his cell and target are
                // not yet changed. Auto play is left running.
                StopWalking(false);
                return;
            }
        }
        UpdateMinimap();
        // The line begins at the destination, so a lower count takes points off the party's end:
        // with 5 path cells and progress 2, 3 points remain.
        if (PlayController::IsLive(play.pathLine) && play.pathLinePoints > 0)
            SetPathLinePoints(play.pathLength - play.pathProgress);
        // The leader's cell changes as the step begins, so it runs ahead of his visible position.
        play.leader->SetCell(cell);
        if (play.visitedCells != nullptr)
            play.visitedCells->Add(cell);
        play.leader->moveTarget = TileTop(tile);
        // A scripted movement sets neither the walking flag nor the walk animation here.
        if (!play.scriptedMovement)
        {
            if (!play.leader->walkAnimation)
                PlayLeaderWalk(play.leader, true);
            SetPartyWalking(true);
        }
        // Also undoes the slower pace that ResolveFieldEvent gives the first unit.
        play.leader->speedValue = play.walkSpeed;
        // Rolled once per step, after the new cell and target are set.
        play.stage.RollEncounter();
        return;
    }
    if (PlayController::IsLive(play.destinationTile))
    {
        // Tells Update that the path is used up, so the walk ends there.
        play.pathLength = 0;
        if (play.stageField != nullptr)
            MeetFieldEvent(play.stageField->GetArrivalEvent(GameSceneManager::GetCellTag(play.destinationTile)),
                           PlayAttacks::kInstantEventKind);
    }
}

// Makes the marker's event the current one and starts the approach to it. Without a marker, the
// usual case of a plain cell, nothing happens.
void PlayWalk::MeetFieldEvent(FieldMarkerRecord* marker, int32_t kind)
{
    if (marker == nullptr || play.leader == nullptr)
        return;
    FieldEventRecord* current = play.currentFieldEvent;
    // An event already in progress at the same object is not started again. CloseFieldEvent resets
    // kind and anchor, which opens the way for the next one.
    if (current != nullptr && current->eventKind != 0 && current->anchor == marker->transform)
        return;
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: the walk meets field event {0} (kind {1}) on {2},{3}"), marker->id,
                             kind, marker->cell.x, marker->cell.y));
    // The record is filled before the approach starts. A pass event gets 0 where the other kind
    // repeats the marker's id.
    play.SetFieldEvent(kind, marker->id, kind == kPassEventKind ? 0 : marker->id, marker->cell, marker->transform);
    play.StartCoroutine(play.attacks.CreateEventApproach(play.leader));
}

// Drops the remaining path and ends the walk animations. The walking flag stays, so Update still
// brings the leader to his present target and clears it there.
void PlayWalk::StopWalking(bool stopAuto)
{
    play.pathLength = 0;
    // Auto play is stopped only on request; a stop in front of a revealed opponent leaves it on.
    if (stopAuto && UserOptions::get_Instance()->IsAutoActive())
        UserOptions::get_Instance()->StopAuto();
    // A waiting callback runs even though the destination was not reached, so whoever set it is
    // not left waiting.
    if (play.arrivalCallback != nullptr)
    {
        PlayController::Callback* callback = play.arrivalCallback;
        play.arrivalCallback = nullptr;
        callback->Invoke();
    }
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (int32_t i = 0; i < units->get_Count(); ++i)
        PlayLeaderWalk(units->GetAt(i), false);
}

void PlayWalk::SetPartyWalking(bool flag)
{
    // The leader is set on his own as well, so the flag reaches him even if the unit list does not
    // hold him.
    if (play.leader != nullptr)
        play.leader->set_Flag2(flag);
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (int32_t i = 0; i < units->get_Count(); ++i)
        if (BattleUnit* unit = units->GetAt(i))
            unit->set_Flag2(flag);
}

// Despite its name it serves any unit; StopWalking uses it for the whole list. Paused play and
// mounted units are skipped, and their walkAnimation keeps its value.
void PlayWalk::PlayLeaderWalk(BattleUnit* unit, bool flag)
{
    if (play.playPaused || unit == nullptr || unit->mounted)
        return;
    unit->walkAnimation = flag;
    // In this class kSpeed is the on/off switch of the walk, not a number.
    if (VexraEngine::Animator* animator = UnitAnimator(unit))
        animator->SetBool(HashedNames::Get(HashedNames::kSpeed), flag);
}

void PlayWalk::SetWalkBlend(BattleUnit* unit, float value)
{
    if (unit == nullptr)
        return;
    // Stored even when the unit has no animator to pass it to.
    unit->walkBlend = value;
    if (VexraEngine::Animator* animator = UnitAnimator(unit))
        animator->SetFloat(HashedNames::Get(HashedNames::kGuard), value);
}

void PlayWalk::HideMarkers()
{
    if (PlayController::IsLive(play.destinationMarker))
        play.destinationMarker->get_gameObject()->SetActive(false);
}

// The result is the reverse of what the name suggests: true means that the goal was not entered,
// false that StartGoal was called.
bool PlayWalk::TryEnterGoal()
{
    if (play.playPaused || !IsGoalTile(play.destinationTile))
        return true;
    StartGoal();
    return false;
}

bool PlayWalk::IsGoalTile(VexraEngine::Transform* tile)
{
    // Goal tiles are told by their object's layer. Other tiles end here and show no notice.
    if (!PlayController::IsLive(tile) || tile->get_gameObject()->get_layer() != GameSceneManager::kBaseLayer)
        return false;
    if (play.goalUnlocked)
        return true;
    // A locked goal answers false and also shows a notice, so callers should ask only when the
    // player has really reached or chosen the tile.
    if (PlayStageLink::Get().showNotice != nullptr)
        PlayStageLink::Get().showNotice(CV_LIT(u"notice_goal_locked_title"), CV_LIT(u"notice_goal_locked"));
    return false;
}

void PlayWalk::StartGoal()
{
    // Done before the check below, so the party stops on repeated calls too, while the routine
    // starts once.
    SetPartyWalking(false);
    if (play.goalStarted)
        return;
    play.goalStarted = true;
    ++play.goalStarts;
    GameLog::Info(CV_LIT(u"Play controller: the party reached the goal"));
    // Without a live destination tile the routine gets a zero vector as its direction.
    const Vector3f forward = PlayController::IsLive(play.destinationTile) ? play.destinationTile->get_forward() : Vector3f::zero;
    play.goalRoutine = play.stage.CreateGoalRoutine(forward);
    play.StartCoroutine(play.goalRoutine);
}

void PlayWalk::UpdateDarknessForTile(VexraEngine::Transform* tile, bool force)
{
    if (!play.darknessEnabled || !PlayController::IsLive(tile))
        return;
    // The tag decides both ways: a dark tile turns darkness on and any other tile turns it off.
    play.effects.SetDark(tile->CompareTag(cv::Str(kDarkTileTag)), force);
}

// Sets the tile alone: there is no search, marker or line as in SelectDestination, and an object
// that is no transform clears the destination.
void PlayController::SetMoveTarget(System::Object* ground)
{
    destinationTile = cv::As<VexraEngine::Transform>(ground);
}

// The path and the marker stay as they are, but ConfirmDestination does nothing without a
// destination.
void PlayController::ClearTargets() { destinationTile = nullptr; }

// Removes the drawn line only; pathCells and pathLength are kept.
void PlayController::ClearGuideLine() { walk.SetPathLinePoints(0); }

void PlayWalk::SetPathLinePoints(int32_t count)
{
    // Kept even without a line object, because AdvancePath reads this number before it shortens
    // the line.
    play.pathLinePoints = count;
    if (PlayController::IsLive(play.pathLine))
        play.pathLine->set_positionCount(count);
}

void PlayController::OnPathFailed()
{
    pathLength = 0;
    ClearGuideLine();
}

void PlayController::StartMovement()
{
    // The line is drawn before ConfirmDestination, which reverses the cells and adds the
    // destination; drawn afterwards it would run the wrong way and hold the destination twice.
    if (pathLength > 0)
        walk.DrawPath();
    walk.ConfirmDestination();
}
}  // namespace Game
