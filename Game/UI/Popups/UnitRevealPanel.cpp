/*
 * Applies a result to the leader unit and plays the popup that presents it. Setup reads level and
 * progress before and after the change, then starts IntroRoutine, which stages the leader's model
 * with the first unit's. FinishIntro ends the intro and invokes the stored continuation, so
 * ShowResults starts RevealListRoutine, which starts one SlotRevealRoutine per known unit and
 * shows the close group last. Meanwhile a hit event from the leader's model runs OnModelHit, which
 * fills the gauge from the saved old values to the new ones. introRoutine, revealRoutine and
 * onIntroDone record what is running, and StopRoutines clears them before a new run.
 */
#include "Game/UI/Popups/UnitRevealPanel.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Units/CharacterText.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/UI/Popups/ModelEventRelay.h"
#include "Game/UI/Popups/PopupSteps.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITweener.h"

namespace Game
{
namespace
{
float FrameTime() { return VexraEngine::Time::get_deltaTime(); }

// Null when there is no renderer, so callers test the material before each use.
VexraEngine::Material* MaterialAt(VexraEngine::Transform* at)
{
    auto* renderer = ScreenParts::PartOf<VexraEngine::Renderer>(at);
    return renderer != nullptr ? renderer->get_material() : nullptr;
}

// The animator sits on the model's child 0, the same body that MakeModel turns around.
VexraEngine::Animator* BodyAnimator(VexraEngine::Transform* model)
{
    return ScreenParts::PartOf<VexraEngine::Animator>(ScreenParts::ChildAt(model, 0));
}

void SetAnimatorSpeed(VexraEngine::Animator* animator, float speed)
{
    if (ScreenParts::IsLive(animator))
        animator->set_speed(speed);
}

// The tint, dissolve, second amount and fade properties of the reveal's materials.
int32_t TintId() { return HashedNames::Get(HashedNames::kColor); }
int32_t DissolveId() { return HashedNames::Get(HashedNames::kDissolve); }
int32_t SecondAmountId() { return HashedNames::Get(HashedNames::kOutlineWidth); }
int32_t FadeId() { return HashedNames::Get(HashedNames::kFade); }

// A null or short list gives 1. The value is later passed beside the unit's level to the slot's
// level label sequence. i must not be negative; RevealListRoutine passes 0 to n - 1.
int32_t FlagAt(cv::List<int32_t>* flags, int32_t i)
{
    return flags != nullptr && i < flags->get_Count() ? (*flags)[i] : 1;
}
}  // namespace

// Setup and ResetView call this themselves, so the child references exist even when they run
// first. The awoken flag makes further calls do nothing, which keeps a second effect copy from
// being made.
void UnitRevealPanel::Awake()
{
    if (awoken)
        return;
    awoken = true;
    selfTransform = get_transform();
    slotRow = ScreenParts::ChildAt(selfTransform, 0);
    closeGroup = ScreenParts::ChildAt(selfTransform, 1);
    levelGroup = ScreenParts::ChildAt(selfTransform, 2);
    // Without a live prefab effectInstance, effectTarget and hitParticles stay as they were, and
    // the later steps test for that instead of relying on the effect.
    if (ScreenParts::IsLive(effectPrefab))
    {
        auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(effectPrefab));
        if (copy != nullptr)
        {
            effectInstance = copy->get_transform();
            effectTarget = ScreenParts::ChildAt(effectInstance, 1);
            hitParticles = ScreenParts::PartOf<VexraEngine::ParticleSystem>(ScreenParts::ChildAt(effectInstance, 3));
        }
    }
    // One wait object of each length serves the list routine and all slot routines, instead of a
    // new one per slot.
    slotStep = cv::New<VexraEngine::WaitForSeconds>(kSlotStep);
    slotHold = cv::New<VexraEngine::WaitForSeconds>(kSlotHold);
}

// Two call names lead to the same Setup, and other names are ignored. The arguments go by
// position: flags, unit keys, result. Setup copes with null for each of the three.
void UnitRevealPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (!(call == cv::Str(CV_LIT(kSetupCall))) && !(call == cv::Str(CV_LIT(kOwnSetupCall))))
        return;
    Setup(cv::As<cv::List<int32_t>>(ScreenParts::ArgAt(args, 0)), cv::As<cv::List<int64_t>>(ScreenParts::ArgAt(args, 1)),
          cv::As<cv::List<int32_t>>(ScreenParts::ArgAt(args, 2)));
}

// The spacing shrinks by 30 for each unit in the row: three units give 380 - 90 = 290, five give
// 380 - 150 = 230.
Vector3f UnitRevealPanel::SlotPlace(int32_t n, int32_t i)
{
    return GameSceneManager::CenteredRowOffset(n, i, 380.0f - static_cast<float>(n) * 30.0f);
}

// The roster already holds the new level when this runs, so the levels still pending are taken
// off. Going from level 7 to 9, pending 2 shows 7, pending 1 shows 8 and pending 0 shows 9.
void UnitRevealPanel::SetLevelLabel(int32_t pending)
{
    auto* label = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(levelGroup, 1));
    if (label != nullptr)
        label->set_text(cv::DecimalText(UnitRosterManager::get_Instance()->GetLeaderLevel() - pending));
}

// The old values must be read before SetProgress and the new ones after it, since the gauge runs
// between the two pairs. The lists are handed on to the step objects, which the routines read over
// later frames.
void UnitRevealPanel::Setup(cv::List<int32_t>* flags, cv::List<int64_t>* units, cv::List<int32_t>* result)
{
    Awake();
    get_gameObject()->SetActive(true);
    // A popup opened again starts from the intro's view: the last reveal's row and close group go.
    ScreenParts::SetShown(slotRow, false);
    ScreenParts::SetShown(closeGroup, false);
    ScreenParts::SetShown(levelGroup, false);
    ScreenParts::SetShown(effectInstance, true);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    oldLevel = roster->GetLeaderLevel();
    oldProgress = roster->GetLeaderProgress();
    // The label gets the old level while its group is hidden, so the group does not appear with
    // the new level ahead of the gauge.
    if (auto* label = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(levelGroup, 1)))
        label->set_text(cv::DecimalText(oldLevel));
    CharacterUnitModel* leader = roster->GetLeaderUnit();
    // The four values are passed in the order 1, 0, 3, 2, not as they lie in the list. A null
    // result or a missing leader leaves the progress alone without a message; only a list shorter
    // than four is logged.
    if (leader != nullptr && result != nullptr && result->get_Count() >= 4)
    {
        leader->SetProgress((*result)[1], (*result)[0], (*result)[3], (*result)[2]);
        UIManager::GetInstance()->RefreshPlayerHeader();
    }
    else if (result != nullptr && result->get_Count() < 4)
        GameLog::Error(cv::Format(CV_LIT(u"UnitRevealPanel: a result of {0} values is not applied"),
                                    cv::DecimalText(result->get_Count())));
    newLevel = roster->GetLeaderLevel();
    newProgress = roster->GetLeaderProgress();
    // Zero when no result was applied or the level stayed the same; then only the progress can
    // differ.
    levelUps = newLevel - oldLevel;
    // An earlier run has to stop before the new handle is stored, because StopRoutines acts on
    // whatever introRoutine holds.
    StopRoutines();
    auto* steps = cv::New<IntroSteps>();
    steps->panel = this;
    steps->flags = flags;
    steps->units = units;
    steps->Start(IntroRoutine(steps));
    // Stored before StartCoroutine, so that an intro which ends within that call can still clear
    // the handle in FinishIntro. Set afterwards, the field would keep a finished routine.
    introRoutine = steps;
    StartCoroutine(steps);
}

// Ends both stages without running the continuation. The leader's model is left alone, since the
// next intro uses it again.
void UnitRevealPanel::StopRoutines()
{
    // The old intro ends here: its unit model goes and the back key is given back, and its
    // continuation (the old reveal) never runs.
    if (introRoutine != nullptr)
    {
        StopSteps(this, introRoutine);
        introRoutine = nullptr;
        onIntroDone = nullptr;
        if (ScreenParts::IsLive(unitModel))
            VexraEngine::Object::Destroy(unitModel->get_gameObject());
        unitModel = nullptr;
        PopupManager::GetInstance()->SetBackConfirmTarget(nullptr);
    }
    StopSteps(this, revealRoutine);
    revealRoutine = nullptr;
}

// Returns null for a null unit or when no live model comes back, and the intro goes on without
// that model. Hit events are relayed only when asked for, which the intro does for the leader
// alone, so one hit is not handled twice.
VexraEngine::Transform* UnitRevealPanel::MakeModel(CharacterUnitModel* unit, bool relayHits)
{
    if (unit == nullptr)
        return nullptr;
    VexraEngine::Transform* model = UiPanelRegistry::CreateUnitModel(unit->GetDisplayName());
    if (!ScreenParts::IsLive(model))
        return nullptr;
    // Passing false keeps the model's local pose under the new parent instead of its world pose.
    if (ScreenParts::IsLive(effectInstance))
        model->SetParent(effectInstance, false);
    model->set_localRotation(Quaternionf::identity);
    if (VexraEngine::Transform* body = ScreenParts::ChildAt(model, 0))
    {
        body->set_localEulerAngles(Vector3f(0.0f, 180.0f, 0.0f));
        if (relayHits)
            RelayModelEvents(body);
    }
    return model;
}

// The waits and the loop add up to about 5.8 seconds: 0.5 + 0.3 + 2.5 + 2.0 + 0.5. Objects may be
// destroyed between the steps, so each step tests again for live models, animators and materials.
cv::Coroutine UnitRevealPanel::IntroRoutine(IntroSteps* steps)
{
    UnitRevealPanel* panel = steps->panel;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // 1: the continuation, the back-key confirmation, the revealed unit and the owner message.
    cv::Ref<IntroSteps> held(steps);
    // Set before anything can end the intro, because FinishIntro invokes it even on the early exit
    // below. It carries the step object, which holds the flags and units for the row.
    panel->onIntroDone = cv::Delegate<void()>::FromLambda([held] {
        if (held != nullptr && held->panel != nullptr)
            held->panel->ShowResults(held->flags, held->units);
    });
    // Only the first key gets a model in the intro; the row later shows that unit again with the
    // others.
    if (steps->units != nullptr && steps->units->get_Count() > 0)
        steps->unit = roster->TryGet((*steps->units)[0]);
    CharacterUnitModel* leader = roster->GetLeaderUnit();
    // With nothing to stage, FinishIntro is called directly, so the row still appears and the
    // popup can still be closed.
    if (steps->unit == nullptr || leader == nullptr)
    {
        GameLog::Info(CV_LIT(u"UnitRevealPanel: no leader or first unit known; the reveal starts at once"));
        panel->FinishIntro();
        co_return;
    }
    PopupManager::GetInstance()->SetBackConfirmTarget(panel);
    ScreenParts::SetShown(panel->effectTarget, false);
    if (VexraEngine::GameObject* state = ScreenParts::FindTagged(CV_LIT(u"SceneMessage")))
        state->SendMessage(CV_LIT(kOwnerMessage), cv::BoxValue<int64_t>(steps->unit->GetUnitKey()),
                           static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    if (GameSceneManager* scene = GameSceneManager::GetExisting())
        scene->PlayFlash();
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);

    // 2: the two models, slowed at their first state.
    ScreenParts::SetShown(panel->effectTarget, true);
    // The leader's model is kept from one reveal to the next and only made when it is gone. The
    // unit's model is new each time, as FinishIntro and StopRoutines destroy it.
    if (!ScreenParts::IsLive(panel->leaderModel))
        panel->leaderModel = panel->MakeModel(leader, true);
    ScreenParts::SetShown(panel->leaderModel, true);
    panel->unitModel = panel->MakeModel(steps->unit, false);
    if (ScreenParts::IsLive(panel->unitModel))
    {
        panel->unitModel->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
        steps->followPoint = UIManager::FindNamed(ScreenParts::ChildAt(panel->unitModel, 0), kFollowPointName);
    }
    steps->leaderAnimator = BodyAnimator(panel->leaderModel);
    steps->unitAnimator = BodyAnimator(panel->unitModel);
    // At speed 0.02 the 0.3 second wait advances the animations by only 0.006 seconds, so both
    // models all but stand in their first pose until full speed is set.
    SetAnimatorSpeed(steps->leaderAnimator, 0.02f);
    SetAnimatorSpeed(steps->unitAnimator, 0.02f);
    if (ScreenParts::IsLive(steps->leaderAnimator))
        steps->leaderAnimator->Play(CV_LIT(kLeaderState));
    if (ScreenParts::IsLive(steps->unitAnimator))
        steps->unitAnimator->Play(CV_LIT(kUnitState));
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.3f);

    // 3 and 4: full speed; the leader dissolves in over the frames of 2.5 s, following the point.
    SetAnimatorSpeed(steps->leaderAnimator, 1.0f);
    SetAnimatorSpeed(steps->unitAnimator, 1.0f);
    steps->dissolveMaterial = MaterialAt(
        UIManager::FindNamed(ScreenParts::ChildAt(panel->leaderModel, 0), kDissolveRendererName));
    // The dissolve moves at 2 per second and so reaches 1 after half a second; for the other two
    // seconds the loop only keeps the leader on the follow point. With 0.1 second frames the
    // dissolve is done in five passes.
    float remaining = 2.5f, dissolve = 0.0f;
    while (remaining > 0.0f)
    {
        const float delta = FrameTime();
        dissolve = VexraEngine::Mathf::MoveTowards(dissolve, 1.0f, 2.0f * delta);
        if (ScreenParts::IsLive(steps->dissolveMaterial))
            steps->dissolveMaterial->SetFloat(DissolveId(), dissolve);
        // The position is copied each frame because the leader's model is not a child of the point
        // it follows.
        if (ScreenParts::IsLive(panel->leaderModel) && ScreenParts::IsLive(steps->followPoint))
            panel->leaderModel->set_position(steps->followPoint->get_position());
        remaining -= delta;
        co_yield nullptr;
    }
    co_yield cv::New<VexraEngine::WaitForSeconds>(2.0f);

    // 5 and 6.
    if (GameSceneManager* scene = GameSceneManager::GetExisting())
        scene->PlayFlash();
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);
    panel->FinishIntro();
}

void UnitRevealPanel::FinishIntro()
{
    // The routine that runs this ends by itself; only the handle is dropped (stopping it here
    // would end the step before its continuation ran).
    introRoutine = nullptr;
    if (ScreenParts::IsLive(unitModel))
        VexraEngine::Object::Destroy(unitModel->get_gameObject());
    unitModel = nullptr;
    // The field is cleared before the call, so the continuation runs once even if the code it
    // starts comes back to this panel. The back key is given back only after it has run.
    cv::Delegate<void()>* done = onIntroDone;
    onIntroDone = nullptr;
    if (done != nullptr)
        done->Invoke();
    PopupManager::GetInstance()->SetBackConfirmTarget(nullptr);
}

void UnitRevealPanel::RelayModelEvents(VexraEngine::Transform* body)
{
    if (!ScreenParts::IsLive(body))
        return;
    // A relay already on the body is used again and its callback replaced, so one model event does
    // not reach the panel through two relays.
    auto* relay = ScreenParts::PartOf<ModelEventRelay>(body);
    if (relay == nullptr)
        relay = body->get_gameObject()->AddComponent<ModelEventRelay>();
    cv::Ref<UnitRevealPanel> self(this);
    relay->callback = cv::Delegate<void(int32_t)>::FromLambda([self](int32_t value) {
        if (self != nullptr)
            self->OnModelEvent(value);
    });
}

// Values other than kHitEvent are ignored.
void UnitRevealPanel::OnModelEvent(int32_t value)
{
    if (value == kHitEvent)
        OnModelHit();
}

// Runs while the intro is still waiting or looping, at the moment the leader's animation raises
// the event. Sound, particles, shake and gauge each depend on their own objects, so a missing one
// does not stop the rest.
void UnitRevealPanel::OnModelHit()
{
    if (SoundManager* sounds = PopupManager::GetInstance()->GetSoundManager(); sounds != nullptr && hitSound != nullptr)
        sounds->PlayOnChannel(hitSound, false, false, static_cast<SoundChannelKind>(0));
    if (ScreenParts::IsLive(hitParticles))
        hitParticles->Play();
    GameSceneManager* scene = GameSceneManager::GetExisting();
    // Shakes child 0 of the effect, the same child on which StartCameraZoom looks for its camera.
    if (scene != nullptr)
        if (VexraEngine::Transform* bounce = ScreenParts::ChildAt(effectInstance, 0))
            StartCoroutine(scene->CreateShakeRoutine(bounce, 30, 8, nullptr, false, Vector3f(0.0f, 0.2f, 0.0f), -0.5f));
    ScreenParts::SetShown(levelGroup, true);
    auto* gauge = ScreenParts::PartOf<NGUI::UIProgressBar>(ScreenParts::ChildAt(levelGroup, 0));
    // FillGauge receives the number of level-ups and the progress at both ends, and its callback
    // brings the label up to date with the levels still pending. Without a scene or a gauge the
    // label goes straight to the new level.
    if (scene != nullptr && gauge != nullptr)
    {
        cv::Ref<UnitRevealPanel> self(this);
        auto* onLap = GameSceneManager::LapCallback::FromLambda([self](System::Object*, int32_t pending) {
            if (self != nullptr)
                self->SetLevelLabel(pending);
        });
        scene->FillGauge(gauge, levelUps, onLap, nullptr, 0.0f, 2.0f, oldProgress, newProgress);
    }
    else
        SetLevelLabel(0);
}

// The effect, with the models under it, is hidden before the row is shown. A list routine still
// running is stopped first, since two would fill the same slots.
void UnitRevealPanel::ShowResults(cv::List<int32_t>* flags, cv::List<int64_t>* units)
{
    ScreenParts::SetShown(effectInstance, false);
    ScreenParts::SetShown(levelGroup, false);
    ScreenParts::SetShown(slotRow, true);
    StopSteps(this, revealRoutine);
    auto* steps = cv::New<RevealListSteps>();
    steps->panel = this;
    steps->flags = flags;
    steps->units = units;
    steps->Start(RevealListRoutine(steps));
    revealRoutine = steps;
    StartCoroutine(steps);
}

cv::Coroutine UnitRevealPanel::RevealListRoutine(RevealListSteps* steps)
{
    UnitRevealPanel* panel = steps->panel;
    // Slots from an earlier reveal stay as children of the row. They are switched off here and
    // turned on again one by one as their index comes up.
    if (ScreenParts::IsLive(panel->slotRow))
        GameSceneManager::DeactivateChildren(panel->slotRow);
    const int32_t total = steps->units != nullptr ? steps->units->get_Count() : 0;
    const int32_t n = total < kMaxSlots ? total : kMaxSlots;
    if (total > n)
        GameLog::Error(cv::Format(CV_LIT(u"UnitRevealPanel: {0} units of {1} are not shown (at most {2})"),
                                    cv::DecimalText(total - n), cv::DecimalText(total), cv::DecimalText(kMaxSlots)));
    // An empty or null list still waits a second and then shows the close group, so the popup can
    // be left.
    if (n == 0)
        co_yield cv::New<VexraEngine::WaitForSeconds>(1.0f);
    else
    {
        co_yield panel->slotStep;
        int32_t unknown = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet((*steps->units)[i]);
            // An unknown key is counted and skipped, but its place in the row and its waiting step
            // remain, because positions are worked out from i and n.
            if (unit == nullptr)
                ++unknown;
            else if (ScreenParts::IsLive(panel->slotRow))
            {
                VexraEngine::Transform* slot = ScreenParts::ChildAt(panel->slotRow, i);
                // A slot is only made when the row has no child at this index, so repeated reveals
                // reuse the ones already there.
                if (slot == nullptr && ScreenParts::IsLive(panel->slotPrefab))
                    if (VexraEngine::GameObject* made = NGUI::NGUITools::AddChild(panel->slotRow->get_gameObject(), panel->slotPrefab))
                        slot = made->get_transform();
                if (slot != nullptr)
                {
                    slot->set_localPosition(SlotPlace(n, i));
                    slot->get_gameObject()->SetActive(true);
                    // Each slot gets its own step object, since several slot routines overlap: the
                    // next slot starts after one slotStep while the earlier ones are still
                    // playing.
                    auto* slotSteps = cv::New<SlotSteps>();
                    slotSteps->panel = panel;
                    slotSteps->unit = unit;
                    slotSteps->slot = slot;
                    slotSteps->flag = FlagAt(steps->flags, i);
                    slotSteps->Start(SlotRevealRoutine(slotSteps));
                    panel->StartCoroutine(slotSteps);
                }
            }
            // No step follows the last slot. Three units take one step before the loop and two
            // inside it, then the final second.
            if (i + 1 < n)
                co_yield panel->slotStep;
        }
        if (unknown > 0)
            GameLog::Error(cv::Format(CV_LIT(u"UnitRevealPanel: {0} unit entries with keys the roster does not know are skipped"),
                                        cv::DecimalText(unknown)));
        co_yield cv::New<VexraEngine::WaitForSeconds>(1.0f);
    }
    ScreenParts::SetShown(panel->closeGroup, true);
    // Clears the field only if it still refers to this run, so the handle of a newer reveal is not
    // lost.
    if (panel->revealRoutine == steps)
        panel->revealRoutine = nullptr;
}

// Works on one slot and shares only the panel's sounds, colours and wait objects with the others.
// Slots are reused, so the first part sets fade, alpha, name colour, glow and tween back to their
// starting state.
cv::Coroutine UnitRevealPanel::SlotRevealRoutine(SlotSteps* steps)
{
    UnitRevealPanel* panel = steps->panel;
    VexraEngine::Transform* slot = steps->slot;
    CharacterUnitModel* unit = steps->unit;
    // 1: the portrait, the card faded in, the name, rank and level.
    if (SoundManager* sounds = PopupManager::GetInstance()->GetSoundManager(); sounds != nullptr && panel->slotSound != nullptr)
        sounds->PlayEffect(panel->slotSound, false, false);
    steps->portrait = MaterialAt(ScreenParts::ChildAt(slot, 0));
    VexraEngine::Transform* card = ScreenParts::ChildAt(slot, 1);
    // A local for the card's child 2, not the panel's own levelGroup.
    VexraEngine::Transform* levelGroup = ScreenParts::ChildAt(card, 2);
    VexraEngine::Transform* glow = ScreenParts::ChildAt(slot, 2);
    VexraEngine::Transform* tween = ScreenParts::ChildAt(card, 3);
    auto* cardPanel = ScreenParts::PartOf<NGUI::UIPanel>(card);
    if (ScreenParts::IsLive(steps->portrait))
    {
        steps->portrait->set_mainTexture(CharacterText::LoadPictureById(unit->GetMasterId()));
        steps->portrait->SetFloat(FadeId(), 0.0f);
        steps->portrait->SetFloat(SecondAmountId(), 0.01f);
    }
    if (cardPanel != nullptr)
        cardPanel->set_alpha(0.0f);
    ScreenParts::SetShown(glow, false);
    ScreenParts::SetShown(tween, false);
    steps->nameLabel = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(card, 0));
    if (steps->nameLabel != nullptr)
    {
        steps->nameLabel->set_text(unit->GetDisplayText());
        steps->nameLabel->set_color(panel->colourA);
    }
    if (auto* rank = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(card, 1)))
        rank->set_spriteName(cv::Concat({CV_LIT(kRankSpritePrefix), cv::DecimalText(unit->GetBand())}));
    GameSceneManager* scene = GameSceneManager::GetExisting();
    auto* levelLabel = ScreenParts::PartOf<NGUI::UILabel>(levelGroup);
    if (scene != nullptr && levelLabel != nullptr)
    {
        // The label carries the level text and its child 0 the particles. The transform is held
        // for the callback, which runs after this step has moved on, and the particles are looked
        // up only then.
        cv::Ref<VexraEngine::Transform> burstAt(ScreenParts::ChildAt(levelGroup, 0));
        auto* onDone = cv::Delegate<void()>::FromLambda([burstAt] {
            if (auto* burst = ScreenParts::PartOf<VexraEngine::ParticleSystem>(burstAt.Get()))
                burst->Play();
        });
        scene->StartSequenceCoroutine(levelLabel, cv::EmptyString(), onDone, cv::EmptyString(), cv::EmptyString(), nullptr,
                                      0.0f, 0.5f, static_cast<float>(steps->flag), static_cast<float>(unit->GetLevel()));
    }
    if (scene != nullptr && cardPanel != nullptr)
        scene->FadeInPanel(cardPanel, 1, 0.0f);

    // 2: the portrait fades in over a second of frames, then holds.
    for (float fade = 0.0f; fade < 1.0f;)
    {
        co_yield nullptr;
        fade = VexraEngine::Mathf::MoveTowards(fade, 1.0f, FrameTime());
        if (ScreenParts::IsLive(steps->portrait))
            steps->portrait->SetFloat(FadeId(), fade);
    }
    co_yield panel->slotHold;

    // 3: the glow, the bounce, the red tint and the tween.
    if (ScreenParts::IsLive(steps->portrait))
    {
        steps->portrait->SetFloat(SecondAmountId(), 0.0f);
        steps->portrait->SetColor(TintId(), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    }
    ScreenParts::SetShown(glow, true);
    if (scene != nullptr && ScreenParts::IsLive(slot))
        panel->StartCoroutine(scene->CreateShakeRoutine(slot, 40, 10, nullptr, false, Vector3f(10.0f, 0.0f, 0.0f), -0.8f));
    ScreenParts::SetShown(tween, true);
    if (auto* tweener = ScreenParts::PartOf<NGUI::UITweener>(tween))
    {
        // A reused slot's tween rests at its end from the last reveal; it has to be put back to
        // the start before it can play forward again.
        tweener->ResetToBeginning();
        tweener->PlayForward();
    }
    co_yield panel->slotStep;

    // 4: the name toward colour B and the tint toward white for a second.
    for (float t = 0.0f; t < 1.0f;)
    {
        co_yield nullptr;
        const float delta = FrameTime();
        if (ScreenParts::IsLive(steps->nameLabel))
            steps->nameLabel->set_color(VexraEngine::Color::Lerp(steps->nameLabel->get_color(), panel->colourB, 3.0f * delta));
        if (ScreenParts::IsLive(steps->portrait))
            steps->portrait->SetColor(TintId(), VexraEngine::Color::Lerp(steps->portrait->GetColor(TintId()),
                                                                         ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 3.0f * delta));
        t += delta;
    }
}

// Returns null when child 0 of the effect has no camera. CameraZoomRoutine relies on this test, as
// it sets the field of view before its own first check.
VexraEngine::Coroutine* UnitRevealPanel::StartCameraZoom()
{
    auto* camera = ScreenParts::PartOf<VexraEngine::Camera>(ScreenParts::ChildAt(effectInstance, 0));
    return camera != nullptr ? StartCoroutine(PlayRoutine::Make(CameraZoomRoutine(camera))) : nullptr;
}

cv::Coroutine UnitRevealPanel::CameraZoomRoutine(VexraEngine::Camera* camera)
{
    cv::Ref<VexraEngine::Camera> held(camera);
    held->set_fieldOfView(40.0f);
    // Narrows from 40 to 14 degrees at 20 degrees per second, so 26 / 20 = 1.3 seconds. The exact
    // comparison ends the loop because MoveTowards lands on the target without passing it. The
    // camera is tested again each frame, as it may go during the zoom.
    while (!held.IsNull() && held->get_fieldOfView() != 14.0f)
    {
        held->set_fieldOfView(VexraEngine::Mathf::MoveTowards(held->get_fieldOfView(), 14.0f, FrameTime() * 20.0f));
        co_yield nullptr;
    }
}

// ResetView sends true and OnCloseClick sends false, so the two form a pair. Without a tagged
// controller nothing is sent, and a controller that does not handle the message raises no error.
void UnitRevealPanel::SendCover(bool covered)
{
    if (VexraEngine::GameObject* controller = ScreenParts::FindTagged(cv::Str(PlayController::kTag)))
        controller->SendMessage(CV_LIT(kCoverMessage), cv::BoxValue<bool>(covered),
                                static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
}

void UnitRevealPanel::OnCloseClick()
{
    PopupManager* popups = PopupManager::GetInstance();
    popups->ClosePopup(kPopupId, false);
    SendCover(false);
    // Hidden rather than destroyed, so the next intro can show the same model again.
    ScreenParts::SetShown(leaderModel, false);
    popups->ShowPopup23(kUnitListPage);
}

// Hides all four groups, unlike Setup, which leaves the effect shown for the intro.
void UnitRevealPanel::ResetView()
{
    Awake();
    ScreenParts::SetShown(slotRow, false);
    ScreenParts::SetShown(closeGroup, false);
    ScreenParts::SetShown(levelGroup, false);
    ScreenParts::SetShown(effectInstance, false);
    SendCover(true);
}

void UnitRevealPanel::DestroyModels()
{
    for (VexraEngine::Transform* model : {leaderModel, unitModel, effectInstance})
        if (ScreenParts::IsLive(model))
            VexraEngine::Object::Destroy(model->get_gameObject());
    // Cleared so that later checks see no model. IntroRoutine makes the two unit models again when
    // needed, while effectInstance is made only in the single pass of Awake.
    leaderModel = unitModel = effectInstance = nullptr;
}

void RegisterUnitRevealClasses(cv::Image* image)
{
    cv::RegisterClass<UnitRevealPanel>(image);
    cv::RegisterClass<UnitRevealPanel::IntroSteps>(image);
    cv::RegisterClass<UnitRevealPanel::RevealListSteps>(image);
    cv::RegisterClass<UnitRevealPanel::SlotSteps>(image);
}
}  // namespace Game
