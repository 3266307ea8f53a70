// The play controller's party hazard routine (PlayController.h, "move, attack and hazard
// routines"): the event object over the party charges up, bursts and takes a share of every
// player unit's hit points. The sequencer's busy count, the light's tint and the shown event object
// are let go in OnEnd, so the battle goes on however the routine ends.
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Common/Conversions.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// One hook is shared by all hazard routines. It is null until set, and HazardSteps tests it before
// the call, so the battle runs without a label display.
void (*hazardLabelHook)(cv::Str title, cv::Str text, ColorRGBAf colour) = nullptr;
}

// held and tinted record what the steps have really taken, so that OnEnd gives back just those
// things, even when the routine stops halfway.
class PartyHazardRoutine final : public PlayRoutine
{
public:
    PlayController* owner = nullptr;
    VexraEngine::Animation* animation = nullptr;
    VexraEngine::Material* material = nullptr;
    float glow = 0;
    float share = PlayAttacks::kHazardDefaultShare;
    bool held = false;
    bool tinted = false;
    void OnEnd() override
    {
        // Finishing the steps is not enough to count as whole: they also return early when the
        // event object is missing or destroyed, and such a run is traced as stopped.
        const bool whole = completed && PlayController::IsLive(owner->eventObject);
        owner->attacks.TraceRoutine(CV_LIT(u"hazard"), nullptr, cv::Str(whole ? "end" : "stopped"));
        if (tinted && PlayController::IsLive(owner->lightFlicker))
            owner->lightFlicker->Restore();
        tinted = false;
        if (PlayController::IsLive(owner->eventObject))
            owner->eventObject->SetActive(false);
        if (held)
        {
            // Cleared before the release, so a repeated OnEnd cannot lower the busy count a second
            // time.
            held = false;
            owner->attacks.EndBattleBusy();
        }
    }
    // Binding is separate from construction because the coroutine takes the routine itself as an
    // argument, so the object has to exist first.
    void Start(cv::Coroutine steps) { Bind(steps); }
    CV_CLASS(PartyHazardRoutine, PlayRoutine, CV_NONSERIALIZED(owner, animation, material, glow, share, held, tinted));
};

void RegisterPlayHazardClasses(cv::Image* image) { cv::RegisterClass<PartyHazardRoutine>(image); }

namespace
{
// The child's transform at the index; null when the object has fewer children.
VexraEngine::Transform* ChildAt(VexraEngine::GameObject* object, int32_t index)
{
    VexraEngine::Transform* transform = object->get_transform();
    // Only the upper bound is tested, so the index must not be negative.
    return index < transform->get_childCount() ? transform->GetChild(index) : nullptr;
}

void SetGlow(PartyHazardRoutine* routine)
{
    // The material stays null when the glow part or its renderer is absent. The glow value still
    // runs its course then, so the timing of the steps does not depend on it.
    if (PlayController::IsLive(routine->material))
        routine->material->SetFloat(HashedNames::Get(HashedNames::kTintColor), routine->glow);
}

bool ClipPlaying(VexraEngine::Animation* animation, const char16_t* clip)
{
    // A missing animation reads as not playing, which ends the charge loop at once instead of
    // holding the battle.
    return PlayController::IsLive(animation) && animation->IsPlaying(PlayText(clip));
}

void PlayClip(VexraEngine::Animation* animation, const char16_t* clip)
{
    if (PlayController::IsLive(animation))
        animation->Play(PlayText(clip));
}

// The event object, made on first use under the scene manager's root (its clips slowed) and kept;
// null (logged by the manager) when the resource is missing.
VexraEngine::GameObject* HazardObject(PlayController* owner)
{
    if (PlayController::IsLive(owner->eventObject))
        return owner->eventObject;
    GameSceneManager* manager = GameSceneManager::GetExisting();
    VexraEngine::Transform* made =
        manager != nullptr ? manager->InstantiateResourceAtRoot(PlayText(PlayAttacks::kHazardResource)) : nullptr;
    if (!PlayController::IsLive(made))
        return nullptr;
    // Stored on the controller rather than on the routine, so the next hazard reuses the object
    // and the setup below is done once per instance.
    owner->eventObject = made->get_gameObject();
    // The burst's sparks wait for the burst (a particle system plays when its object awakes).
    if (VexraEngine::Transform* burst = ChildAt(owner->eventObject, 2))
        if (auto* particles = burst->GetComponent<VexraEngine::ParticleSystem>(); PlayController::IsLive(particles))
        {
            // Stopping ends further emission, and clearing removes the particles already out; both
            // are needed for the burst to start from nothing.
            VexraEngine::ParticleSystem::Internal_Stop(particles, 0);
            VexraEngine::ParticleSystem::Internal_Clear(particles);
        }
    if (auto* animation = owner->eventObject->GetComponent<VexraEngine::Animation>(); PlayController::IsLive(animation))
        for (const char16_t* clip : {PlayAttacks::kHazardChargeClip, PlayAttacks::kHazardBurstClip})
            if (VexraEngine::AnimationState* state = animation->get_Item(PlayText(clip)); PlayController::IsLive(state))
                state->set_speed(PlayAttacks::kHazardClipSpeed);
    return owner->eventObject;
}

// The party's average ground position with its highest unit's height (the origin without units).
Vector3f PartyCentre()
{
    Vector3f sum = Vector3f::zero;
    // A low starting value that a real unit is expected to exceed; if all units stood below it,
    // the result would keep -100 as its height.
    float topHeight = -100.0f;
    int32_t count = 0;
    if (cv::List<BattleUnit*>* units = BattleUnitList::get_Instance()->PlayerUnits)
        for (BattleUnit* unit : *units)
        {
            if (unit == nullptr)
                continue;
            const Vector3f at = unit->field.GetWorldPoint();
            sum = sum + at;
            if (topHeight < at.y)
                topHeight = at.y;
            ++count;
        }
    // Covers a missing list, an empty one and one with only null entries, and keeps the division
    // below from dividing by zero.
    if (count == 0)
        return Vector3f::zero;
    sum = sum * (1.0f / float(count));
    // The averaged height is replaced by the highest one. Units at (0,1,0) and (4,3,2) average to
    // (2,2,1), and the result is (2,3,1).
    sum.y = topHeight;
    return sum;
}

cv::Coroutine HazardSteps(PlayController* owner, PartyHazardRoutine* routine)
{
    // Set together with taking the busy count, before the first possible return, so OnEnd releases
    // it on every path from here on.
    routine->held = true;
    owner->attacks.BeginBattleBusy();
    owner->attacks.TraceRoutine(CV_LIT(u"hazard"), nullptr, cv::Str("start"));
    VexraEngine::GameObject* object = HazardObject(owner);
    // Without the object the hazard is skipped altogether: no damage is dealt, and OnEnd frees the
    // battle.
    if (object == nullptr)
        co_return;
    routine->animation = object->GetComponent<VexraEngine::Animation>();
    PlayClip(routine->animation, PlayAttacks::kHazardChargeClip);
    VexraEngine::Transform* transform = object->get_transform();
    transform->set_rotation(VexraEngine::Quaternion::Euler(0.0f, PlayAttacks::kHazardYaw, 0.0f));
    const Vector3f point = PartyCentre();
    transform->set_position(point);
    object->SetActive(true);

    if (VexraEngine::Transform* glowPart = ChildAt(object, 1))
        if (auto* renderer = glowPart->GetComponent<VexraEngine::Renderer>(); PlayController::IsLive(renderer))
            routine->material = renderer->get_material();
    routine->glow = 0;
    if (PlayController::IsLive(owner->lightFlicker))
    {
        owner->lightFlicker->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        // Marks that the light was really changed; OnEnd restores it only in that case.
        routine->tinted = true;
    }
    owner->effects.MoveCameraTo(point, PlayAttacks::kHazardCameraSpeed);

    routine->share = PlayAttacks::HazardShare();
    owner->hazardTitle = Localization::Get(PlayText(PlayAttacks::kHazardTitleKey));
    // The label shows whole percent with the fraction cut off: a share of 0.125 becomes 12.5 and
    // reads 12. The damage below uses the uncut share.
    owner->hazardShareText =
        cv::Format(Localization::Get(PlayText(PlayAttacks::kHazardShareKey)), TruncToInt32(routine->share * 100.0f));
    if (hazardLabelHook != nullptr)
        hazardLabelHook(owner->hazardTitle, owner->hazardShareText, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f));

    // The charge.
    owner->attacks.TraceRoutine(CV_LIT(u"hazard"), nullptr, cv::Str("charge ") + owner->hazardShareText);
    // The clip decides how long the charge lasts, not the glow, which simply stays at its peak if
    // it gets there early.
    while (ClipPlaying(routine->animation, PlayAttacks::kHazardChargeClip))
    {
        if (routine->glow < PlayAttacks::kHazardGlowPeak)
            routine->glow = VexraEngine::Mathf::MoveTowards(routine->glow, PlayAttacks::kHazardGlowPeak,
                                                            PlayFrameTime() * PlayAttacks::kHazardGlowRise);
        SetGlow(routine);
        co_yield nullptr;
        // The object can be destroyed while the routine waits for the next frame, and the code
        // after the loop uses its transform and children. Leaving here also means that the party
        // takes no damage.
        if (!PlayController::IsLive(object))
            co_return;
    }

    // The burst.
    owner->attacks.TraceRoutine(CV_LIT(u"hazard"), nullptr, cv::Str("burst"));
    if (PlayController::IsLive(owner->cameraRig))
        owner->cameraRig->Bump();
    if (SoundManager* sounds = SoundManager::FindInScene())
        sounds->PlayImpactCue();
    PlayStage::PlayParticles(ChildAt(object, 2));
    // Applied once, between the charge and the fade. An interruption during the fade therefore
    // does not undo or repeat it.
    owner->turns.DamagePlayerUnitsByRatio(routine->share);
    if (PlayController::IsLive(owner->defeatParticles))
    {
        owner->defeatParticles->set_position(transform->get_position());
        PlayStage::PlayParticles(owner->defeatParticles);
    }
    GameSceneManager* manager = GameSceneManager::GetExisting();
    if (manager != nullptr && PlayController::IsLive(owner->mainCamera))
        owner->StartCoroutine(manager->CreateShakeRoutine(
            owner->mainCamera->get_transform(), PlayAttacks::kHazardShakeRate, PlayAttacks::kHazardShakeCount,
            nullptr, false, Vector3f(PlayAttacks::kHazardShakeAmplitude, 0.0f, 0.0f),
            PlayAttacks::kHazardShakeDamping));
    PlayClip(routine->animation, PlayAttacks::kHazardBurstClip);

    // The fade.
    owner->attacks.TraceRoutine(CV_LIT(u"hazard"), nullptr, cv::Str("fade"));
    // The fade starts from a fixed value, whatever glow the charge had reached.
    routine->glow = PlayAttacks::kHazardFadeStart;
    // The new glow is written before the test, so the material receives the final 0 as well.
    // MoveTowards stops exactly at its target, which lets the loop end without a tolerance. The
    // burst clip is not waited for; OnEnd hides the object once the fade is over.
    do
    {
        routine->glow =
            VexraEngine::Mathf::MoveTowards(routine->glow, 0.0f, PlayFrameTime() * PlayAttacks::kHazardGlowFade);
        SetGlow(routine);
        co_yield nullptr;
        if (!PlayController::IsLive(object))
            co_return;
    } while (routine->glow > 0.0f);
}
}  // namespace

float PlayAttacks::HazardShare()
{
    // Each branch below either picks a key or returns, so -1 does not reach the array access at
    // the end.
    int32_t key = -1;
    // Tested first, so this mode takes its key without looking at the stage records. In the other
    // modes, a missing current stage gives the default share without a table lookup.
    if (PlayWalk::PlayMode() == 6)
        key = 5;
    else if (DataRecordSet* records = DataRecordSet::get_Instance(); records->currentStage == nullptr)
        return kHazardDefaultShare;
    else if (records->FirstIsKind5())
        key = 4;
    else
    {
        const cv::Str name = records->currentStage->Text1;
        // Used when the stage has no name or its name is not among the four listed.
        key = 3;
        if (!cv::Str::IsNullOrEmpty(name))
            for (int32_t i = 0; i < 4; ++i)
                if (name == PlayText(kHazardRecordNames[i]))
                {
                    // The first two names share a key: indices 0, 1, 2 and 3 give keys 0, 0, 1 and
                    // 2.
                    key = i == 0 ? 0 : i - 1;
                    break;
                }
    }
    return ModelTable::get_Instance()->GetFloat(PlayText(kHazardShareKeys[key]), kHazardDefaultShare);
}

PlayRoutine* PlayAttacks::CreatePartyHazardRoutine()
{
    // Counts routines as they are created, so one that stops early is included.
    ++play.hazardRoutines;
    auto* routine = cv::New<PartyHazardRoutine>();
    // The owner has to be in place before the routine starts, because OnEnd follows it without a
    // null test.
    routine->owner = &play;
    routine->Start(HazardSteps(&play, routine));
    return routine;
}

void PlayAttacks::SetHazardLabelHook(void (*hook)(cv::Str title, cv::Str text, ColorRGBAf colour))
{
    // A later call replaces the earlier hook, and passing null switches the label off.
    hazardLabelHook = hook;
}
}  // namespace Game
