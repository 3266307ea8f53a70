// The play controller's stage routines: the intro and its camera intro, the suspend, the hiding of
// a unit; the continue dialog, a destination's information on the message panel and the tracked
// markers (the goal, its close-up and the party's exit are in PlayControllerGoal.cpp).
#include "Game/Flow/PlayControllerTypes.h"

#include "Game/Battle/CellAction.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/GameFieldManager.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Flow/PlayBattleLink.h"
#include "Game/Flow/PlayRoutine.h"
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
    return guides != nullptr && guides->CanInteract(step);
}

cv::Coroutine IntroSteps(PlayController* owner)
{
    co_yield WaitSeconds(PlayController::kIntroDelay);
    owner->destinationTile = nullptr;
    VexraEngine::Transform* focus = owner->stageField != nullptr ? owner->stageField->GetIntroFocus() : nullptr;
    if (PlayController::IsLive(focus))
        owner->StartCoroutine(owner->CreateCameraIntroRoutine(focus, PlayController::kIntroFocusDistance,
                                                              PlayController::kIntroHold));
    else
        owner->BeginControl();
}

cv::Coroutine CameraIntroSteps(PlayController* owner, VexraEngine::Transform* focus, float distance, float hold)
{
    PlayController::OnSceneManager([](GameSceneManager* manager) { manager->ShowAllChunks(); });
    owner->SetInputLocked(true);
    owner->FocusCamera(focus, distance);
    if (PlayController::IsLive(owner->lightFlicker))
        owner->lightFlicker->SetTarget(focus);
    co_yield WaitSeconds(hold);
    if (GameFieldManager* guides = GameFieldManager::GetInstance())
        guides->ShowSimple(PlayController::kIntroGuide, nullptr);
    owner->BeginControl();
}

cv::Coroutine SuspendSteps(PlayController* owner, float seconds)
{
    co_yield WaitSeconds(seconds);
    owner->Suspend();
}

cv::Coroutine HideSteps(BattleUnit* unit, VexraEngine::GameObject* extra)
{
    co_yield nullptr;
    if (PlayController::IsLive(unit->root))
    {
        unit->root->get_gameObject()->SetActive(false);
        unit->root->set_position(Vector3f(0.0f, 1000.0f, 0.0f));
    }
    if (PlayController::IsLive(extra))
        extra->SetActive(false);
}

}  // namespace

PlayRoutine* PlayController::CreateIntroRoutine()
{
    ++introStarts;
    return PlayRoutine::Make(IntroSteps(this));
}

PlayRoutine* PlayController::CreateCameraIntroRoutine(VexraEngine::Transform* focus, float distance, float hold)
{
    ++cameraIntroStarts;
    return PlayRoutine::Make(CameraIntroSteps(this, focus, distance, hold));
}

PlayRoutine* PlayController::CreateSuspendRoutine(float seconds) { return PlayRoutine::Make(SuspendSteps(this, seconds)); }

PlayRoutine* PlayController::CreateHideRoutine(BattleUnit* unit, VexraEngine::GameObject* extra)
{
    return PlayRoutine::Make(HideSteps(unit, extra));
}

void PlayController::ComputeContinueOffer()
{
    continueOfferAllowed = false;
    const int32_t enabled = ModelTable::get_Instance()->GetIntValue(CV_LIT(kContinueModelKey), cv::BoxValue<int32_t>(1));
    if (enabled != 1)
        return;
    const int32_t counted = CommonUtil::ToInt(ParameterStore::Get(CV_LIT(kContinueCountKey), cv::BoxValue<int32_t>(0)));
    const int32_t declined =
        CommonUtil::ToInt(ParameterStore::GetChecked(CV_LIT(kContinueDeclinedKey), cv::BoxValue<int32_t>(0)));
    continueOfferAllowed = GuideMayShow(kContinueGuide) && counted <= 0 && declined == 0;
}

void PlayController::ShowContinueDialog()
{
    if (resultRequested)
        return;
    if (!ServerSession::get_Instance()->IsReady())
    {
        FinishStage(true);
        return;
    }
    if (PlayMode() != 1)
        return;
    const PlayStageLink& link = PlayStageLink::Get();
    if (link.isLocalOnly != nullptr && link.isLocalOnly())
    {
        FinishStage(false);
        return;
    }
    if (PlayBattleLink::Get().beginBusy != nullptr)
        PlayBattleLink::Get().beginBusy();
    ++continueDialogs;
    cv::Ref<PlayController> self(this);
    ShowMessageDialog(2, Localization::Get(CV_LIT(kContinueTextKey)), cv::Delegate<void()>::FromLambda([self] {
                          if (self != nullptr)
                              self->OnContinueChosen();
                      }),
                      cv::Delegate<void()>::FromLambda([] { PlayController::OnContinueDeclined(); }),
                      cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()),
                      cv::Str(cv::EmptyString()));
}

void PlayController::OnContinueChosen()
{
    ++continueChoices;
    GameLog::Info(CV_LIT(u"Play controller: the party continues"));
}

void PlayController::OnContinueDeclined()
{
    if (PlayBattleLink::Get().endBusy != nullptr)
        PlayBattleLink::Get().endBusy();
    ParameterStore::SetChecked(CV_LIT(kContinueDeclinedKey), cv::BoxValue<int32_t>(1));
}

void PlayController::ShowDestinationInfo(CellAction* record)
{
    if (record == nullptr)
        return;
    cv::Str title = cv::EmptyString();
    cv::Str body = cv::EmptyString();
    BattleUnit* unit = actingUnit;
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
            if (record->kind >= 10 && record->kind <= 30 && unit != nullptr)
                if (SkillRecord* skill = unit->SlotSkill(0))
                {
                    title = Localization::Get(cv::Format(CV_LIT(u"skill_{0}_name"), skill->id));
                    body = Localization::Get(cv::Format(CV_LIT(u"skill_{0}_info"), skill->id));
                }
            break;
    }
    if (PlayStageLink::Get().showUnitInfo != nullptr)
        PlayStageLink::Get().showUnitInfo(unit, title, body, true);
}

void PlayController::PlayParticles(VexraEngine::Transform* holder)
{
    if (!PlayController::IsLive(holder))
        return;
    if (VexraEngine::ParticleSystem* particles = holder->GetComponent<VexraEngine::ParticleSystem>())
        VexraEngine::ParticleSystem::Internal_Play(particles);
}

void PlayController::HideMessage()
{
    if (PlayStageLink::Get().hideMessage != nullptr)
        PlayStageLink::Get().hideMessage();
}

void PlayController::ClearTrackedMarkers()
{
    if (trackedMarkers == nullptr)
        return;
    for (int32_t i = trackedMarkers->get_Count() - 1; i >= 0; --i)
        if (auto* marker = cv::As<VexraEngine::GameObject>((*trackedMarkers)[i]); PlayController::IsLive(marker))
            VexraEngine::Object::Destroy(marker);
    trackedMarkers->Clear();
}

void PlayController::StopBattleEffects()
{
    if (PlayBattleLink::Get().clear != nullptr)
        PlayBattleLink::Get().clear();
}
}  // namespace Game
