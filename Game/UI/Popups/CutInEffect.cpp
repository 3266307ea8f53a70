/*
 * Plays the cut-in as one coroutine that ends by hiding its own object and opening popup 28.
 * Beside that sequence, clip events from the model come back through a relay to `OnModelEvent`,
 * which swaps the particle systems and starts the result bursts as a coroutine of its own.
 * `effectRoot`, cached in Awake, is the parent of the model and the key to the camera holder;
 * `sequenceRoutine` tells whether a sequence is running. The model outlives a cut-in: it is hidden
 * with the object and shown again by the next one.
 */
#include "Game/UI/Popups/CutInEffect.h"

#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/UI/Popups/PopupSteps.h"
#include "Game/UI/Manager/UIManager.h"

namespace Game
{
namespace CutInParts
{
const ColorRGBAf kLowGradeColour(0.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kHighGradeColour(1.0f, 0.92156863f, 0.015686275f, 1.0f);
constexpr int32_t kNoReceiver = static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver);

// Does nothing when no object carries the tag, and a target without a handler for the message is
// accepted.
void Tell(const char* tag, cv::Str message, bool value)
{
    if (VexraEngine::GameObject* target = ScreenParts::FindTagged(cv::Str(tag)))
        target->SendMessage(message, cv::BoxValue<bool>(value), kNoReceiver);
}

// Records the size even when the particle system is gone, so `burstSize` holds the last size asked
// for, not proof that it was applied.
void SetStartSize(CutInEffect* effect, float size)
{
    effect->burstSize = size;
    if (ScreenParts::IsLive(effect->burstEffect))
        effect->burstEffect->get_main().set_startSize(VexraEngine::ParticleSystem::MinMaxCurve(size));
}

// Without `clear`, emission ends but particles already in the air live out their time; with it
// they vanish at once, children included.
void StopAndClear(VexraEngine::ParticleSystem* system, bool clear)
{
    if (!ScreenParts::IsLive(system))
        return;
    system->Stop();
    if (clear)
        system->Clear(true);
}

VexraEngine::Transform* FirstChild(VexraEngine::Transform* at) { return ScreenParts::ChildAt(at, 0); }
}  // namespace CutInParts
using namespace CutInParts;

// Runs in Awake, which comes before the first OnEnable, so `OnShown` can already hand out
// `effectRoot`.
void CutInEffect::Initialize() { effectRoot = get_transform(); }

void CutInEffect::OnShown()
{
    Tell(kPlayerTag, CV_LIT(kPlayerMessage), true);
    PopupManager::GetInstance()->SetBackConfirmTarget(effectRoot);
}

// The model is hidden, not destroyed, so that `ShowModel` can reuse it.
void CutInEffect::OnHidden()
{
    Tell(kPlayerTag, CV_LIT(kPlayerMessage), false);
    if (ScreenParts::IsLive(unitModel))
        unitModel->get_gameObject()->SetActive(false);
}

void CutInEffect::SetActiveState()
{
    // Activation comes first: a coroutine cannot start on an inactive object, and a first
    // activation runs Awake and OnEnable here.
    get_gameObject()->SetActive(true);
    // One sequence at a time: a second activation replaces the running one, so popup 28 opens once.
    if (sequenceRoutine != nullptr)
    {
        StopCoroutine(sequenceRoutine);
        sequenceRoutine = nullptr;
    }
    ++sequencesStarted;
    sequenceRoutine = StartCoroutine(PlayRoutine::Make(Steps::Sequence(this)));
}

// Reached from the sequence's end, `sequenceRoutine` is already null and the stop below is
// skipped; a call from elsewhere during a sequence finds it set and stops it.
void CutInEffect::Finish()
{
    get_gameObject()->SetActive(false);
    ++finishes;
    PopupManager* popups = PopupManager::GetInstance();
    popups->ShowPopup28();
    if (sequenceRoutine != nullptr)
    {
        StopCoroutine(sequenceRoutine);
        sequenceRoutine = nullptr;
    }
    popups->SetBackConfirmTarget(nullptr);
}

void CutInEffect::OnModelEvent(int32_t value)
{
    if (value == 1)
    {
        StopAndClear(burstEffect, false);
        StopAndClear(flashEffect, false);
        PopupSteps::Play(trailEffect);
        // This coroutine is not kept in `sequenceRoutine`, so stopping the sequence leaves it
        // running.
        StartCoroutine(PlayRoutine::Make(Steps::ResultBursts(this)));
    }
    else if (value == 0)
    {
        PopupSteps::Play(flashEffect);
        if (SoundManager* sounds = PopupSteps::Sounds(); sounds != nullptr && ScreenParts::IsLive(voiceClip))
            sounds->PlayOnChannel(voiceClip, false, false, static_cast<SoundChannelKind>(0));
    }
    PopupSteps::Shake(this, FirstChild(effectRoot), 30, 8, Vector3f(0.0f, 0.2f, 0.0f), -0.5f);
}

// Builds the model on first use, or again when the kept one is no longer live. Without a leader
// unit or a created model, `unitModel` stays null, which the caller must expect.
void CutInEffect::ShowModel()
{
    if (!ScreenParts::IsLive(unitModel))
    {
        unitModel = nullptr;
        CharacterUnitModel* leader = UnitRosterManager::get_Instance()->GetLeaderUnit();
        if (leader == nullptr)
            return;
        unitModel = UiPanelRegistry::CreateUnitModel(leader->GetDisplayName());
        if (unitModel == nullptr)
            return;
        unitModel->set_parent(effectRoot);
        // World rotation, set after the parent so that the parent's turn does not carry over to
        // the model.
        unitModel->set_rotation(VexraEngine::Quaternion::get_identity());
        unitModel->set_localPosition(UserProfile::get_Instance()->GetProfileNumber() != 0 ? Vector3f(0.0f, 0.08f, 0.35f)
                                                                                          : Vector3f(0.0f, 0.0f, 0.5f));
        if (VexraEngine::Transform* body = FirstChild(unitModel))
        {
            body->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
            auto* relay = ScreenParts::PartOf<ModelEventRelay>(body);
            // A relay already on the body is reused, so one clip event does not reach
            // `OnModelEvent` twice.
            if (relay == nullptr)
                relay = body->get_gameObject()->AddComponent<ModelEventRelay>();
            relay->callback = cv::Bind<&CutInEffect::OnModelEvent>(this);
        }
    }
    unitModel->get_gameObject()->SetActive(true);
}

// The timeline is about 4.5 s: 0.5 s of cleared field, 0.5 s of slow animator, 0.5 s of fade (0 to
// 1 at 2 a second) and `kGrowSeconds` (3 s) of growth.
cv::Coroutine CutInEffect::Steps::Sequence(CutInEffect* effect)
{
    PopupSteps::Show(effect->overlay, false);
    PopupManager::GetInstance()->CloseAllPopups();
    Tell(kStageTag, CV_LIT(kStageMessage), true);
    if (GameSceneManager* scene = GameSceneManager::GetExisting(); ScreenParts::IsLive(scene))
        scene->PlayFlash();
    StopAndClear(effect->burstEffect, false);
    // The trail is cleared as well as stopped, since event 1 of an earlier cut-in may have left it
    // playing.
    StopAndClear(effect->trailEffect, true);
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);

    SetStartSize(effect, kStartSize);
    PopupSteps::Play(effect->burstEffect);
    PopupSteps::Show(effect->overlay, true);
    effect->ShowModel();
    // Without a model the body is null; the sequence still runs its waits and reaches `Finish`, so
    // popup 28 opens all the same.
    VexraEngine::Transform* body = effect->unitModel != nullptr ? FirstChild(effect->unitModel) : nullptr;
    VexraEngine::Animator* animator = ScreenParts::PartOf<VexraEngine::Animator>(body);
    if (animator != nullptr)
    {
        animator->set_speed(kSlowSpeed);
        animator->Play(CV_LIT(kStateName));
    }
    float fade = 0.0f;
    VexraEngine::Material* material = nullptr;
    if (ScreenParts::IsLive(body))
        if (auto* renderer = ScreenParts::PartOf<VexraEngine::Renderer>(UIManager::FindNamed(body, kModelPartName)))
            material = renderer->get_material();
    cv::Ref<VexraEngine::Material> held(material);
    if (!held.IsNull())
    {
        held->SetFloat(CV_LIT(kFadeProperty), fade);
        held->SetTexture(CV_LIT(kTextureProperty), effect->modelTexture);
    }
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);

    // Tested again, as the model may have been destroyed during the wait.
    if (ScreenParts::IsLive(animator))
        animator->set_speed(1.0f);
    while (fade < 1.0f)
    {
        fade = VexraEngine::Mathf::MoveTowards(fade, 1.0f, 2.0f * VexraEngine::Time::get_deltaTime());
        if (!held.IsNull())
            held->SetFloat(CV_LIT(kFadeProperty), fade);
        co_yield nullptr;
    }

    const float target = UserProfile::get_Instance()->GetResultCount() < 2 ? kFewResultsSize : kManyResultsSize;
    float size = kGrowFrom;
    for (float elapsed = 0.0f;;)
    {
        const float delta = VexraEngine::Time::get_deltaTime();
        elapsed += delta;
        // From 0.2 the size reaches 0.6 after 0.4 s or 1.2 after 1 s, then holds, since
        // MoveTowards does not overshoot; the loop ends on elapsed time, not on size.
        size = VexraEngine::Mathf::MoveTowards(size, target, delta);
        SetStartSize(effect, size);
        if (elapsed >= kGrowSeconds)
        {
            // Cleared before `Finish`, which would otherwise stop the very coroutine it is called
            // from.
            effect->sequenceRoutine = nullptr;
            effect->Finish();
            co_return;
        }
        co_yield nullptr;
    }
}

// One particle system serves all results: it is recoloured and played again a frame later for the
// next one. The count is read once but compared with the profile's current count on each round, so
// results removed in between are not indexed.
cv::Coroutine CutInEffect::Steps::ResultBursts(CutInEffect* effect)
{
    UserProfile* profile = UserProfile::get_Instance();
    const int32_t count = profile->GetResultCount();
    if (count == 0)
        co_return;
    co_yield nullptr;
    for (int32_t i = 0; i < count && i < profile->GetResultCount(); ++i)
    {
        VexraEngine::ParticleSystem* burst = effect->resultEffect;
        if (!ScreenParts::IsLive(burst))
            co_return;
        const bool high = profile->GetResultGrade(i) >= 3;
        burst->get_main().set_startColor(
            VexraEngine::ParticleSystem::MinMaxGradient(high ? kHighGradeColour : kLowGradeColour));
        // Child 0 belongs to grades below 3 and child 1 to grades from 3 up; both are set, because
        // the previous burst may have shown the other one.
        PopupSteps::Show(ScreenParts::ChildAt(burst->get_transform(), 0), !high);
        PopupSteps::Show(ScreenParts::ChildAt(burst->get_transform(), 1), high);
        burst->Play();
        if (i + 1 < count)
            co_yield nullptr;
    }
}

// Moves the field of view at `speed` degrees a second once the delay is over: from 60 to 45 at
// speed 30 takes 0.5 s. The speed must be above 0 for the loop to end when `from` and `to` differ.
// The exact comparison works because MoveTowards lands on `to` itself.
cv::Coroutine CutInEffect::Steps::TweenFieldOfView(CutInEffect* effect, int32_t speed, float delay, float from,
                                                   float to)
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    auto* camera = ScreenParts::PartOf<VexraEngine::Camera>(FirstChild(effect->effectRoot));
    if (camera == nullptr)
        co_return;
    float fov = from;
    camera->set_fieldOfView(fov);
    while (fov != to)
    {
        co_yield nullptr;
        if (!ScreenParts::IsLive(camera))
            co_return;
        fov = VexraEngine::Mathf::MoveTowards(fov, to, VexraEngine::Time::get_deltaTime() * static_cast<float>(speed));
        camera->set_fieldOfView(fov);
    }
}

void RegisterCutInClasses(cv::Image* image)
{
    cv::RegisterClass<ModelEventRelay>(image);
    cv::RegisterClass<CutInEffect>(image);
    // The registry gets a function rather than the type, so it can start a cut-in knowing just its
    // transform.
    UiPanelRegistry::SetCutInStarter([](VexraEngine::Transform* cutIn) {
        if (auto* effect = cutIn->GetComponent<CutInEffect>(); effect != nullptr && ScreenParts::IsLive(effect))
            effect->SetActiveState();
    });
}
}  // namespace Game
