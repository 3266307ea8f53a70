#include "Game/Flow/FlowClasses.h"
#include "Game/Flow/Field/GameFieldManager.h"

#include "Game/Common/Singleton.h"
#include <string_view>

#include "Game/Flow/Field/FieldMarkerMesh.h"
#include "Game/Flow/Runs/FieldMarkerRun.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Field/FieldMessages.h"
#include "Game/Flow/Field/FieldStageLinks.h"
#include "Game/Flow/Runs/LevelBuildRun.h"
#include "Game/Flow/Runs/MeshEffectsRun.h"
#include "Game/Flow/Play/PlayClosures.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Links/FlowLink.h"
// The roster lineup's entries of the scene support link.
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Scene/Support/SupportLink.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/WeeklyEventManager.h"
#include "Kits/NGUI/UICamera.h"

namespace Game
{
void RegisterSceneFlowRoutines(cv::Image* image);
void RegisterSceneEffectRoutines(cv::Image* image);

// A leaving item returns home from the field scene.
static_assert(std::u16string_view(ItemInventory::kLeaveSceneName) == std::u16string_view(FlowNames::kScene3));
// The weekly event's battle runs in the event scene.
static_assert(std::u16string_view(WeeklyEventManager::kBattleScene) == std::u16string_view(FlowNames::kScene5));

// GameSceneRoute.cpp.
void InstallSceneRouteSearch();
// The scene support behaviours' link to the scene manager (SupportLinks.cpp).
void InstallSupportLink();
// PlayControllerTurns.cpp.
void RegisterPlayTurnClasses(cv::Image* image);
// PlayAttacks.cpp.
void RegisterPlayAttackClasses(cv::Image* image);
// Unit events and knock-back: PlayAttacksKnockback.cpp.
void RegisterPlayKnockbackClasses(cv::Image* image);
// The effect routines (PlayEffects.cpp).
void RegisterPlayEffectClasses(cv::Image* image);
// The move, attack and hazard routines (PlayAttacksMoveAttack.cpp, PlayAttacksHazard.cpp).
void RegisterPlayMoveAttackClasses(cv::Image* image);
void RegisterPlayHazardClasses(cv::Image* image);

void RegisterFlowClasses(cv::Image* image)
{
    // The battle grid's walks search their routes with the scene manager.
    InstallSceneRouteSearch();
    // The level builders reach the scene manager's overlay and cells.
    InstallSupportLink();
    // The battle units' passive effects play on the scene's play controller.
    BattleUnit::ScenePresenter = [] { return static_cast<ISkillPresenter*>(PlayController::FindTagged()); };
    // A slot's marker is an inactive instance of the bundle's prefab at the path, named as it.
    BattleUnit::SlotMarkerLoaded = &PlayActions::InstantiateSlotMarker;
    // A status-13 hit moves its target on the scene's play controller.
    StatusApplier::ForcedMoveStarted = [](BattleUnit* target, BattleUnit* source, int32_t distance, int32_t check) {
        if (PlayController* controller = PlayController::FindTagged())
            controller->StartForcedMove(target, source, distance, check);
    };
    cv::RegisterClass<UserOptionsFlagSet>(image);
    cv::RegisterClass<UserOptionsData>(image);
    cv::RegisterClass<LazySingleton<UserOptions>>(image);
    cv::RegisterClass<UserOptions>(image);
    NGUI::RegisterClasses(image);
    cv::RegisterClass<PlayRoutine>(image);
    RegisterSceneFlowRoutines(image);
    RegisterSceneEffectRoutines(image);
    cv::RegisterClass<GameSceneManager>(image);
    cv::RegisterClass<FieldEventRecord>(image);
    RegisterPlayClosures(image);
    cv::RegisterClass<IFieldMessages>(image);
    RegisterPlayTurnClasses(image);
    RegisterPlayAttackClasses(image);
    // Unit events and knock-back.
    RegisterPlayKnockbackClasses(image);
    RegisterPlayEffectClasses(image);
    // The move, attack and hazard routines.
    RegisterPlayMoveAttackClasses(image);
    RegisterPlayHazardClasses(image);
    cv::RegisterClass<CellTrapRecord>(image);
    cv::RegisterClass<CellMarkerRecord>(image);
    cv::RegisterClass<GameFieldManager>(image);
    RegisterGuideRoutines(image);
    // The battle stage's field links and the game's stage over them.
    RegisterFieldStageLinkClasses(image);
    // The field marker mesh and its scripted run.
    cv::RegisterClass<ProceduralMeshBehaviour>(image);
    cv::RegisterClass<FieldMarkerRun>(image);
    // The level build's scripted run.
    cv::RegisterClass<LevelBuildRun>(image);
    cv::RegisterClass<MeshEffectsRun>(image);
    FlowLink link;
    link.startGameFlow = &GameSceneManager::StartGameFlow;
    link.returnToTitle = &GameSceneManager::ReturnToTitle;
    link.onErrorBoxClosed = &GameSceneManager::OnErrorBoxClosed;
    link.refreshLanguageName = [] {
        if (GameSceneManager* manager = GameSceneManager::GetExisting())
            manager->RefreshLanguageName();
    };
    link.setSceneMode = [](int32_t mode) {
        if (GameSceneManager* manager = GameSceneManager::GetExisting())
            manager->SetMode(mode);
    };
    link.startPartyExit = [] {
        PlayController* controller = PlayController::FindTagged();
        if (controller == nullptr)
            return false;
        controller->StartPartyExit();
        return true;
    };
    link.currentSceneName = [] {
        GameSceneManager* manager = GameSceneManager::GetExisting();
        return manager != nullptr ? manager->currentSceneName : cv::Str();
    };
    link.returnHomeKeepData = &GameSceneManager::ReturnHomeKeepData;
    link.makeRandomName = &GameSceneManager::MakeRandomName;
    link.changeScene = [](cv::Str name) {
        if (GameSceneManager* manager = GameSceneManager::GetExisting())
            manager->ChangeScene(name, false, nullptr);
    };
    FlowLink::Set(link);
    GameSceneManager::InstallConnectionHooks();
    // The roster lineup's entries of the scene support link, added to what the link holds: busy
    // while a scene change runs, the quit confirmation, the scene's objects by path, the centred row.
    SupportLink support = CurrentSupportLink();
    support.sceneBusy = [] {
        GameSceneManager* manager = GameSceneManager::GetExisting();
        return manager != nullptr && manager->isTransitioning;
    };
    support.showQuitDialog = &GameSceneManager::ShowQuitConfirmation;
    support.findObject = &GameSceneManager::Find;
    support.centeredRowOffset = &GameSceneManager::CenteredRowOffset;
    SetSupportLink(support);
    AdsHelper::SetAdShowingHook([](bool showing) {
        if (GameSceneManager* manager = GameSceneManager::GetExisting())
            manager->SetAdShowing(showing);
    });
}
}  // namespace Game
