// The play controller's stage routines: the intro and its camera intro, the suspend, the hiding of
// a unit; the continue dialog, a destination's information on the message panel and the tracked
// markers (the goal, its close-up and the party's exit are in PlayStageGoal.cpp).
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Battle/CellAction.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayBattleLink.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Scene/StageField.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Session/ServerSession.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
VexraEngine::WaitForSeconds* WaitSeconds(float seconds) { return cv::New<VexraEngine::WaitForSeconds>(seconds); }

bool GuideMayShow(int32_t step)
{
    GameFieldManager* guides = GameFieldManager::GetInstance();
    // Without a field manager no guide may show, and ComputeContinueOffer then makes no offer
    // either.
    return guides != nullptr && guides->CanInteract(step);
}

cv::Coroutine IntroSteps(PlayController* owner)
{
    co_yield WaitSeconds(PlayStage::kIntroDelay);
    // An old destination is dropped before control begins, so the stage does not start with a
    // target left over.
    owner->destinationTile = nullptr;
    VexraEngine::Transform* focus = owner->stageField != nullptr ? owner->stageField->GetIntroFocus() : nullptr;
    // Each branch leads to one BeginControl: directly here, or at the end of the camera intro.
    // Calling it after the start of the camera intro as well would begin control while the camera
    // is still held on the focus.
    if (PlayController::IsLive(focus))
        owner->StartCoroutine(owner->stage.CreateCameraIntroRoutine(focus, PlayStage::kIntroFocusDistance,
                                                              PlayStage::kIntroHold));
    else
        owner->stage.BeginControl();
}

cv::Coroutine CameraIntroSteps(PlayController* owner, VexraEngine::Transform* focus, float distance, float hold)
{
    PlayWalk::OnSceneManager([](GameSceneManager* manager) { manager->ShowAllChunks(); });
    // The lock comes before the camera moves, so that no input is taken during the hold.
    owner->stage.SetInputLocked(true);
    owner->FocusCamera(focus, distance);
    if (PlayController::IsLive(owner->lightFlicker))
        owner->lightFlicker->SetTarget(focus);
    co_yield WaitSeconds(hold);
    // The guide is shown after the hold and just before control begins; without a field manager
    // the intro goes on without it.
    if (GameFieldManager* guides = GameFieldManager::GetInstance())
        guides->ShowSimple(PlayStage::kIntroGuide, nullptr);
    owner->stage.BeginControl();
}

cv::Coroutine SuspendSteps(PlayController* owner, float seconds)
{
    co_yield WaitSeconds(seconds);
    owner->stage.Suspend();
}

cv::Coroutine HideSteps(BattleUnit* unit, VexraEngine::GameObject* extra)
{
    // The frame's wait lets the caller finish its work on the unit while its object is still
    // active; RemoveLeaver still reads the unit after it has started this routine. The objects are
    // tested only after the wait, as they may be gone by then.
    co_yield nullptr;
    if (PlayController::IsLive(unit->root))
    {
        unit->root->get_gameObject()->SetActive(false);
        // The root is moved as well as switched off, so code that reads its position later finds
        // it 1000 units up and not on the goal tile.
        unit->root->set_position(Vector3f(0.0f, 1000.0f, 0.0f));
    }
    if (PlayController::IsLive(extra))
        extra->SetActive(false);
}

}  // namespace

PlayRoutine* PlayStage::CreateIntroRoutine()
{
    // The counter rises when the routine is made, not when it first runs.
    ++play.introStarts;
    return PlayRoutine::Make(IntroSteps(&play));
}

PlayRoutine* PlayStage::CreateCameraIntroRoutine(VexraEngine::Transform* focus, float distance, float hold)
{
    ++play.cameraIntroStarts;
    return PlayRoutine::Make(CameraIntroSteps(&play, focus, distance, hold));
}

PlayRoutine* PlayStage::CreateSuspendRoutine(float seconds) { return PlayRoutine::Make(SuspendSteps(&play, seconds)); }

PlayRoutine* PlayStage::CreateHideRoutine(BattleUnit* unit, VexraEngine::GameObject* extra)
{
    return PlayRoutine::Make(HideSteps(unit, extra));
}

void PlayStage::ComputeContinueOffer()
{
    // Cleared first, so the early return below leaves no offer from an earlier computation.
    play.continueOfferAllowed = false;
    const int32_t enabled = ModelTable::get_Instance()->GetIntValue(CV_LIT(kContinueModelKey), cv::BoxValue<int32_t>(1));
    if (enabled != 1)
        return;
    const int32_t counted = CommonUtil::ToInt(ParameterStore::Get(CV_LIT(kContinueCountKey), cv::BoxValue<int32_t>(0)));
    const int32_t declined =
        CommonUtil::ToInt(ParameterStore::GetChecked(CV_LIT(kContinueDeclinedKey), cv::BoxValue<int32_t>(0)));
    // All three must hold: the guide may show, nothing has been counted yet and no offer was
    // declined. A count of 1, or the 1 that OnContinueDeclined stores, is enough to refuse the
    // offer.
    play.continueOfferAllowed = GuideMayShow(kContinueGuide) && counted <= 0 && declined == 0;
}

// The order of the tests decides the outcome. A session that is not ready finishes the stage in
// whatever mode; another mode than 1 then does nothing; a local stage finishes with the other
// flag; only what is left gets the dialog.
void PlayStage::ShowContinueDialog()
{
    if (play.resultRequested)
        return;
    if (!ServerSession::get_Instance()->IsReady())
    {
        FinishStage(true);
        return;
    }
    if (PlayWalk::PlayMode() != 1)
        return;
    const PlayStageLink& link = PlayStageLink::Get();
    if (link.isLocalOnly != nullptr && link.isLocalOnly())
    {
        FinishStage(false);
        return;
    }
    if (PlayBattleLink::Get().beginBusy != nullptr)
        PlayBattleLink::Get().beginBusy();
    ++play.continueDialogs;
    // Only the first answer needs the controller, so it holds the reference and tests it. The
    // second calls a static method and works without one.
    cv::Ref<PlayController> self(&play);
    ShowMessageDialog(2, Localization::Get(CV_LIT(kContinueTextKey)), cv::Delegate<void()>::FromLambda([self] {
                          if (self != nullptr)
                              self->stage.OnContinueChosen();
                      }),
                      cv::Delegate<void()>::FromLambda([] { PlayStage::OnContinueDeclined(); }),
                      cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()),
                      cv::Str(cv::EmptyString()));
}

void PlayStage::OnContinueChosen()
{
    ++play.continueChoices;
    GameLog::Info(CV_LIT(u"Play controller: the party continues"));
}

void PlayStage::OnContinueDeclined()
{
    if (PlayBattleLink::Get().endBusy != nullptr)
        PlayBattleLink::Get().endBusy();
    // Written with the checked form because ComputeContinueOffer reads this key with GetChecked;
    // keep the two in step, or the refusal would not be found.
    ParameterStore::SetChecked(CV_LIT(kContinueDeclinedKey), cv::BoxValue<int32_t>(1));
}

void PlayStage::ShowDestinationInfo(CellAction* record)
{
    if (record == nullptr)
        return;
    // Both texts start empty, and a kind without a case, or a unit without a skill in slot 0,
    // leaves them so. The panel is still called with them.
    cv::Str title = cv::EmptyString();
    cv::Str body = cv::EmptyString();
    BattleUnit* unit = play.actingUnit;
    switch (record->kind)
    {
        case 5:
            title = Localization::Get(CV_LIT(u"field_target_out_title"));
            body = Localization::Get(CV_LIT(u"field_target_out"));
            break;
        case 6:
            title = Localization::Get(CV_LIT(u"field_target_empty_title"));
            body = Localization::Format(CV_LIT(u"field_target_empty"), unit != nullptr ? unit->hitPoints : 0);
            break;
        case 7:
            title = Localization::Get(CV_LIT(u"field_target_move_title"));
            body = Localization::Get(CV_LIT(u"field_target_move"));
            break;
        default:
            // The range includes both ends. The texts are chosen by the id of the skill in slot 0
            // and not by the record's kind: skill 12 uses skill_12_name and skill_12_info.
            if (record->kind >= 10 && record->kind <= 30 && unit != nullptr)
                if (SkillRecord* skill = unit->skills.SlotSkill(0))
                {
                    title = Localization::Get(cv::Format(CV_LIT(u"skill_{0}_name"), skill->id));
                    body = Localization::Get(cv::Format(CV_LIT(u"skill_{0}_info"), skill->id));
                }
            break;
    }
    if (PlayStageLink::Get().showUnitInfo != nullptr)
        PlayStageLink::Get().showUnitInfo(unit, title, body, true);
}

void PlayStage::PlayParticles(VexraEngine::Transform* holder)
{
    if (!PlayController::IsLive(holder))
        return;
    if (VexraEngine::ParticleSystem* particles = holder->GetComponent<VexraEngine::ParticleSystem>())
        VexraEngine::ParticleSystem::Internal_Play(particles);
}

void PlayStage::HideMessage()
{
    if (PlayStageLink::Get().hideMessage != nullptr)
        PlayStageLink::Get().hideMessage();
}

void PlayStage::ClearTrackedMarkers()
{
    if (play.trackedMarkers == nullptr)
        return;
    // Entries that are not game objects, or are no longer live, are passed over. The list is
    // cleared afterwards, so it keeps no reference to a destroyed marker.
    for (int32_t i = play.trackedMarkers->get_Count() - 1; i >= 0; --i)
        if (auto* marker = cv::As<VexraEngine::GameObject>((*play.trackedMarkers)[i]); PlayController::IsLive(marker))
            VexraEngine::Object::Destroy(marker);
    play.trackedMarkers->Clear();
}

void PlayStage::StopBattleEffects()
{
    if (PlayBattleLink::Get().clear != nullptr)
        PlayBattleLink::Get().clear();
}
}  // namespace Game
