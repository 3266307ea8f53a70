/*
 * Replays a small set of cached effect instances and passes stage events on to whoever currently
 * plays the stage. An effect request looks up its cached transform, has MakeInstance build one if
 * it is absent or destroyed, moves it and restarts its particles. Calls such as
 * RestartStageAnimation ask PreviewTarget first, then the matching EffectLink entry with the
 * current fieldMode, and otherwise do nothing. Cached engine objects are tested with IsLiveObject
 * before use, because a scene load can destroy them while the pointer stays set.
 */
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/EffectPreviewTarget.h"

#include <string>

#include "Game/Common/Singleton.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Scene/Effects/EffectNames.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Scene/SceneObjects.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
// The link is a function-local static, built on the first call, so it is ready even if SetLink
// runs during static initialisation of another source file. Callers fetch it anew for each use, so
// a replaced link takes effect at once.
EffectLink& CurrentLink()
{
    static EffectLink link;
    return link;
}

System::Object** ManagerSlot()
{
    static System::Object** const slot = detail::NewSingletonSlot();
    return slot;
}

// Missing, destroyed or particle-less components are skipped quietly, so callers can hand over any
// child without testing it. Walking the children is left to them.
void PlayParticles(VexraEngine::Component* component)
{
    if (!IsLiveObject(component))
        return;
    if (auto* particles = component->GetComponent<VexraEngine::ParticleSystem>(); IsLiveObject(particles))
        particles->Play();
}

// SendMessageOptions.DontRequireReceiver.
constexpr int32_t kDontRequireReceiver = 1;
}  // namespace

const EffectLink& EffectManager::Link() { return CurrentLink(); }
// The whole struct is replaced. An entry left unset in the new link becomes null even if the
// previous link had it, so to change one entry, copy Link(), edit the copy and set that.
void EffectManager::SetLink(const EffectLink& link) { CurrentLink() = link; }

EffectManager* EffectManager::GetInstance()
{
    VEXRA_ASSERT_MAIN_THREAD();  // it finds or makes a scene object
    return FindOrMakeComponent<EffectManager>(ManagerSlot(), EffectNames::kManagerObjectName);
}

void EffectManager::Awake() { DontDestroyOnLoad(this); }

cv::Array<VexraEngine::Transform*>* EffectManager::EffectSlots()
{
    // The field is declared as a plain object and the cast below is unchecked, so nothing but an
    // array of transforms may be stored in it.
    if (effectSlots == nullptr)
        effectSlots = cv::Array<VexraEngine::Transform*>::New(kSlotCount);
    return static_cast<cv::Array<VexraEngine::Transform*>*>(effectSlots);
}

cv::Array<VexraEngine::Transform*>* EffectManager::TargetEffectSlots()
{
    if (targetEffectSlots == nullptr)
        targetEffectSlots = cv::Array<VexraEngine::Transform*>::New(kSlotCount);
    return static_cast<cv::Array<VexraEngine::Transform*>*>(targetEffectSlots);
}

VexraEngine::Transform* EffectManager::MakeInstance(const char* path)
{
    const cv::Str text(path);
    VexraEngine::GameObject* instance = nullptr;
    // A set entry decides alone: when it answers null, the resource load is not tried as a second
    // choice.
    if (CurrentLink().instantiate != nullptr)
        instance = CurrentLink().instantiate(text);
    else if (auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(text); IsLiveObject(prefab))
        instance = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    if (IsLiveObject(instance))
        return instance->get_transform();
    // The list silences only the repeated warning. The load above has already been tried again, so
    // a prefab that turns up later is still found.
    if (!missingPaths->Contains(text))
    {
        missingPaths->Add(text);
        VexraEngine::Debug::LogWarning(cv::Str((std::string("EffectManager: no effect prefab at ") + path).c_str()));
    }
    return nullptr;
}

VexraEngine::Transform* EffectManager::GetAuxEffect()
{
    // The link is asked, with the fieldMode of that moment, only when there is no live companion;
    // a live one is returned as it is.
    if (!IsLiveObject(auxEffect) && CurrentLink().companionEffect != nullptr)
        auxEffect = CurrentLink().companionEffect(fieldMode);
    return IsLiveObject(auxEffect) ? auxEffect : nullptr;
}

void EffectManager::PlayEffect(int32_t index, Vector3f position)
{
    if (index == kNoEffect || index < 0 || index >= kSlotCount)
        return;
    // A reference into the array, so the instance assigned below is stored for the next request
    // with this index.
    VexraEngine::Transform*& slot = EffectSlots()->Elements()[index];
    if (!IsLiveObject(slot))
    {
        const std::string path = EffectNames::kPositionEffectStem + std::to_string(index);
        slot = MakeInstance(path.c_str());
        if (slot != nullptr)
            slot->set_parent(get_transform());
    }
    if (IsLiveObject(slot))
    {
        slot->set_position(position);
        // Only the direct children are played, not the slot's own object.
        const int32_t count = slot->get_childCount();
        for (int32_t i = 0; i < count; ++i)
            PlayParticles(slot->GetChild(i));
    }
    // Indexes 1 and 2 end here. Indexes 0 and 3 go on to the stage even if their prefab was
    // missing, since the live check above guards only the instance.
    if (index != 0 && index != 3)
        return;
    // A preview replaces the stage's kick but not the companion effect, which is played below in
    // both cases.
    if (IEffectPreviewTarget* preview = PreviewTarget())
        preview->Refresh3();
    else if (CurrentLink().kickStage != nullptr)
        CurrentLink().kickStage(fieldMode);
    VexraEngine::Transform* companion = GetAuxEffect();
    if (companion == nullptr)
        return;
    companion->set_position(position + Vector3f(0.0f, kCompanionLift, 0.0f));
    // The direction is taken from the unlifted position: an effect at (2, 0, 5) with the focus at
    // (2, 0, 9) gives (0, 0, 4), while the companion itself stands at (2, 0.3, 5). Without a live
    // focus it keeps its last facing.
    if (VexraEngine::Transform* focus = CurrentLink().playFocus != nullptr ? CurrentLink().playFocus() : nullptr; IsLiveObject(focus))
        companion->set_forward(focus->get_position() - position);
    for (int32_t i = 0; i < 2 && i < companion->get_childCount(); ++i)
        PlayParticles(companion->GetChild(i));
}

// Differs from PlayEffect in three ways: the instance gets no parent, only its first child is
// played, and indexes 0 and 3 do not reach the stage.
void EffectManager::PlayEffectAtTarget(VexraEngine::Transform* target, int32_t index)
{
    if (index == kNoEffect || index < 0 || index >= kSlotCount || !IsLiveObject(target))
        return;
    VexraEngine::Transform*& slot = TargetEffectSlots()->Elements()[index];
    if (!IsLiveObject(slot))
    {
        const std::string path = EffectNames::kTargetEffectStem + std::to_string(index);
        slot = MakeInstance(path.c_str());
    }
    if (!IsLiveObject(slot))
        return;
    slot->set_position(target->get_position());
    if (slot->get_childCount() > 0)
        PlayParticles(slot->GetChild(0));
}

cv::Coroutine EffectManager::SpotRoutine(bool second, Vector3f position)
{
    // Each spot has one shared instance, so requests for the same spot take turns, looking again
    // after each yield. Without the wait, a second request in the same frame would move the
    // instance away from the first position. Spots A and B have separate flags and do not hold
    // each other up.
    while (second ? spotBusyB : spotBusyA)
        co_yield nullptr;
    (second ? spotBusyB : spotBusyA) = true;
    VexraEngine::Transform*& spot = second ? spotEffectB : spotEffectA;
    if (!IsLiveObject(spot))
        spot = MakeInstance(second ? EffectNames::kSpotEffectBPath : EffectNames::kSpotEffectAPath);
    if (IsLiveObject(spot))
    {
        spot->set_position(position);
        PlayParticles(spot);
    }
    // The flag stays set across this yield and is released on the line after it, so the routine
    // has to run to its end before a waiting request can go on.
    co_yield nullptr;
    (second ? spotBusyB : spotBusyA) = false;
}

void EffectManager::PlaySound(VexraEngine::AudioClip* clip)
{
    if (!IsLiveObject(clip))
        return;
    if (!IsLiveObject(soundManager))
    {
        // Cleared first, so that a failed search by tag leaves null and not a pointer to a
        // destroyed object. The next sound then searches again.
        soundManager = nullptr;
        if (auto* object = VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(SoundNames::kSoundTag)); IsLiveObject(object))
            soundManager = object->GetComponent<SoundManager>();
    }
    if (auto* sounds = cv::As<SoundManager>(soundManager); IsLiveObject(sounds))
        sounds->PlayEffect(clip, false, false);
}

void EffectManager::PlayEffectOnCells(int32_t index, cv::List<GridCell>* cells, VexraEngine::AudioClip* clip,
                                      int32_t actionKind, int32_t step, Vector3f position)
{
    PlayEffect(index, position);
    PlaySound(clip);
    if (cells == nullptr)
        return;
    // The effect and the sound have already played once for the whole group, so each cell gets
    // kNoEffect and no clip. Three cells outside a preview mean one effect, one sound, three cell
    // actions and three camera bumps.
    for (int32_t i = 0; i < cells->get_Count(); ++i)
        PlayEffectOnCell(kNoEffect, (*cells)[i], nullptr, actionKind, step, position);
}

void EffectManager::PlayEffectOnCell(int32_t index, GridCell cell, VexraEngine::AudioClip* clip, int32_t actionKind,
                                     int32_t step, Vector3f position)
{
    if (index != kNoEffect)
        PlayEffect(index, position);
    PlaySound(clip);
    if (IsPreviewStage())
        return;
    // The link receives the step counted from one: a caller's step 0 arrives as 1.
    if (CurrentLink().applyCellAction != nullptr)
        CurrentLink().applyCellAction(actionKind, cell, step + 1);
    if (CurrentLink().bumpCamera != nullptr)
        CurrentLink().bumpCamera();
}

Vector3f EffectManager::GetCellPosition(GridCell cell)
{
    // The cell's y becomes the world z: cell (3, 5) stands at (3, 200, 5).
    if (IsPreviewStage())
        return Vector3f(static_cast<float>(cell.x), kFieldCellHeight, static_cast<float>(cell.y));
    return CurrentLink().cellTop != nullptr ? CurrentLink().cellTop(cell) : Vector3f(0.0f, 0.0f, 0.0f);
}

bool EffectManager::HasCellObject(GridCell cell)
{
    if (IsPreviewStage())
        return true;
    return CurrentLink().cellObject != nullptr && IsLiveObject(CurrentLink().cellObject(cell));
}

void EffectManager::NotifyActionDone(VexraEngine::GameObject* object)
{
    if (IEffectPreviewTarget* preview = PreviewTarget())
        preview->Refresh4();
    else if (CurrentLink().actionDone != nullptr)
        CurrentLink().actionDone(fieldMode, object);
    // Tested after the stage was told, because that callback may have hidden or destroyed the
    // object.
    if (IsLiveObject(object) && object->get_activeInHierarchy())
        object->SendMessage(cv::Str(IsPreviewStage() ? EffectNames::kDisposeMessage : EffectNames::kHideMessage), nullptr,
                            kDontRequireReceiver);
}

cv::Coroutine EffectManager::DelayedNotify(VexraEngine::GameObject* object, float seconds)
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(seconds);
    // The object and the mode are judged after the wait, not when the delay was requested: an
    // object destroyed meanwhile gets no message, and a switch of field or preview mode counts.
    NotifyActionDone(object);
}

void EffectManager::RestartStageAnimation()
{
    if (IEffectPreviewTarget* preview = PreviewTarget())
        preview->Refresh2();
    else if (CurrentLink().restartStageAnimation != nullptr)
        CurrentLink().restartStageAnimation(fieldMode);
}

VexraEngine::GameObject* EffectManager::GetStageActor()
{
    if (IEffectPreviewTarget* preview = PreviewTarget())
        return cv::As<VexraEngine::GameObject>(preview->GetValue2());
    // The link's stageActor takes no mode argument, so the field overlay is ruled out here.
    if (fieldMode || CurrentLink().stageActor == nullptr)
        return nullptr;
    return CurrentLink().stageActor();
}

VexraEngine::Transform* EffectManager::GetStageFocus()
{
    if (IEffectPreviewTarget* preview = PreviewTarget())
        return preview->GetValue();
    return CurrentLink().stageFocus != nullptr ? CurrentLink().stageFocus(fieldMode) : nullptr;
}

VexraEngine::Transform* EffectManager::GetStageModel()
{
    if (IEffectPreviewTarget* preview = PreviewTarget())
        return preview->GetValue3();
    return CurrentLink().stageModel != nullptr ? CurrentLink().stageModel(fieldMode) : nullptr;
}

IEffectPreviewTarget* EffectManager::PreviewTarget()
{
    if (!previewMode || previewTarget == nullptr)
        return nullptr;
    // An engine object destroyed since is no target.
    if (auto* engineObject = cv::As<VexraEngine::Object>(previewTarget); engineObject != nullptr && !IsLiveObject(engineObject))
        return nullptr;
    return cv::As<IEffectPreviewTarget>(previewTarget);
}

void EffectManager::PlayIndexedEffect(VexraEngine::Transform* at, int32_t index)
{
    if (IsLiveObject(at))
        PlayEffect(index, at->get_position());
}

int32_t EffectManager::GetPreviewStateHash()
{
    IEffectPreviewTarget* preview = PreviewTarget();
    return preview != nullptr ? preview->Refresh() : 0;
}

VexraEngine::Transform* EffectManager::GetActorTransform()
{
    VexraEngine::GameObject* actor = GetStageActor();
    return IsLiveObject(actor) ? actor->get_transform() : nullptr;
}

VexraEngine::Transform* EffectManager::GetActorEffectPoint()
{
    if (VexraEngine::Transform* model = GetStageModel(); IsLiveObject(model))
        return model;
    VexraEngine::Transform* actor = GetActorTransform();
    // Falls back from the model to the actor's first child, then to the actor itself, then to
    // null. A plain null test is enough because GetActorTransform has already turned a dead actor
    // into null.
    return actor != nullptr && actor->get_childCount() > 0 ? actor->GetChild(0) : actor;
}

System::Object* EffectManager::GetActorUnit()
{
    if (IsPreviewStage() || CurrentLink().actorUnit == nullptr)
        return nullptr;
    return CurrentLink().actorUnit();
}

void EffectManager::SetUnitAnimation(System::Object* unit, VexraEngine::Animation* animation)
{
    if (unit != nullptr && CurrentLink().setUnitAnimation != nullptr)
        CurrentLink().setUnitAnimation(unit, animation);
}

void EffectManager::SetEffectControlsAnimation(System::Object* unit, bool on)
{
    if (unit != nullptr && CurrentLink().setEffectControlsAnimation != nullptr)
        CurrentLink().setEffectControlsAnimation(unit, on);
}

VexraEngine::Transform* EffectManager::FirstInactiveChild(VexraEngine::Transform* parent)
{
    if (CurrentLink().firstInactiveChild != nullptr)
        return CurrentLink().firstInactiveChild(parent);
    if (!IsLiveObject(parent))
        return nullptr;
    // Tests the child's own active flag, so children switched on under an inactive parent do not
    // count as free. With children on, off, off the second is returned; with all of them on the
    // answer is null and no new child is made.
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        if (VexraEngine::Transform* child = parent->GetChild(i); !child->get_gameObject()->get_activeSelf())
            return child;
    return nullptr;
}

void EffectManager::SetHandleAnimation(SceneObjectHandle* handle, VexraEngine::Animation* animation)
{
    if (handle != nullptr)
        handle->SetAnimation(animation);
}
}  // namespace Game
