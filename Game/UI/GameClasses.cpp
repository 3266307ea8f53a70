#include "Game/UI/GameClasses.h"
#include "Game/UI/BattleTalk/BattleTalk.h"
#include "Game/UI/Screens/Daily/DailyRewardTaskScreen.h"
#include "Game/UI/Screens/Daily/DailyScreenOpener.h"
#include "Game/UI/Manager/PrefabLoader.h"
#include "Game/UI/DetailPanels/DetailPanelRun.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/DetailPanels/MenuScreenParts.h"

#include "Game/Battle/BattleClasses.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Device/DeviceClasses.h"
#include "Game/Data/DataClasses.h"
#include "Game/Field/FieldClasses.h"
#include "Game/Flow/FlowClasses.h"
#include "Game/Player/PlayerClasses.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Stages/StageRuleState.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/MessageBoxes/MessageBoxRun.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Game/UI/Field/FieldPanelClasses.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Game/UI/Account/AccountActionPanel.h"
#include "Game/UI/Account/NameEntryPanel.h"
#include "Game/UI/DetailPanels/CombinePricePanels.h"
#include "Game/UI/Rewards/ResultPopups.h"
#include "Game/UI/Rewards/RewardPopups.h"
// The effect popups, the cut-in and the dialogue presenter.
#include "Game/UI/Popups/CutInEffect.h"
#include "Game/UI/Popups/DialoguePresenter.h"
#include "Game/UI/Popups/EffectPopups.h"
#include "Game/UI/Popups/DimmingRun.h"
#include "Game/UI/Popups/SmallPopupRun.h"
// The hub's 3D backdrop.
#include "Game/UI/Hub/HubBackdrop.h"
// The clip event receivers.
#include "Game/UI/Field/AnimationEventReceivers.h"
#include "Game/UI/Popups/SmallPopups.h"
#include "Game/UI/Screens/RankedEvent/TimedEventPanel.h"
// The character points screens.
#include "Game/UI/Screens/Character/CharacterPointsPopup.h"
#include "Game/UI/Screens/Equipment/DetailTabScreen.h"
#include "Game/UI/Screens/Options/SwitchSettingsPanel.h"
#include "Game/UI/Account/AccountProviderRegistry.h"
#include "Game/UI/Screens/Options/OptionsPanel.h"
#include "Game/UI/Account/TitleScreen.h"
#include "Game/UI/Account/NewPlayerNameEntry.h"
#include "Game/UI/Screens/Options/OptionsScreenOpener.h"
#include "Game/UI/Notices/NoticeListWebFetcher.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/PopupSceneBehaviours.h"
#include "Game/UI/Notices/NoticeListOpener.h"
#include "Game/UI/Notices/NoticeListPanel.h"
#include "Game/UI/Screens/Dispatch/GroupCScreen.h"
// The character group screens.
#include "Game/UI/Screens/CharacterGroups/CharacterGroupListScreen.h"
#include "Game/UI/Notices/NoticeListRun.h"
#include "Game/UI/Notices/PagedListPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/Manager/SceneLoader.h"
#include "Game/UI/Account/SaveData.h"
#include "Game/UI/Notices/NoticeQueue.h"
#include "Game/UI/Guide/GuideClasses.h"
// The guided introductions and the hub menu buttons they unlock.
#include "Game/UI/Guide/GuideManager.h"
#include "Game/UI/Guide/GuideTrackRun.h"
#include "Game/UI/Hub/HubButtonDescriptor.h"
#include "Game/UI/Hub/HubStatusPopups.h"
// The social-network account provider.
#include "Game/Server/Session/SocialNetworkAccountProvider.h"
// The platform game-service account provider.
#include "Game/Server/Session/SocialGamingAccountProvider.h"
#include "Game/UI/UiHooks.h"
#include "Game/UI/Widgets/TickerSetup.h"
#include "Game/UI/Screens/Inventory/InventoryScreen.h"
#include "Game/UI/Screens/Inventory/InventoryScreenRun.h"
#include "Game/UI/Screens/Inventory/InventoryTab.h"
#include "Game/UI/Rewards/RewardScreenClasses.h"
// The result popups (level-up and unit reveal, reward presenter, reward results, sequential reveal).
#include "Game/UI/Popups/ResultPopupClasses.h"
#include "Game/UI/Widgets/UiSupportClasses.h"
#include "Game/UI/Units/UnitListClasses.h"
// The unit detail screen's parts.
#include "Game/UI/Units/UnitDetailPartClasses.h"
// The unit detail popup.
#include "Game/UI/Units/UnitDetailClasses.h"
// The character collection.
#include "Game/UI/Screens/Collection/CharacterCollectionPanel.h"
// The character board, the prize boxes and item combining.
#include "Game/UI/Screens/Board/CharacterBoardPanel.h"
// The event screen's exchange entries and popup.
#include "Game/UI/Exchange/ExchangeEntry.h"
#include "Game/UI/Store/PurchaseService.h"
// The shop of time-limited offers.
#include "Game/UI/Screens/Shop/EventScreen.h"
// The developer command panel.
#include "Game/UI/Screens/Developer/DebugCommandPanel.h"
// The character look panel and the reward inbox.
#include "Game/UI/Screens/Shop/GroupDPanel.h"
#include "Game/UI/Screens/Misc/ToggleListPanel.h"
// The special stage's entry panel.
#include "Game/UI/Screens/SpecialStage/SpecialStageEntryPanel.h"
// Popup 15, the party and the record list.
#include "Game/UI/Screens/PartyRecords/PartyRecordListPanel.h"
// The route map.
#include "Game/UI/Screens/Misc/RouteLayout.h"
#include "Game/UI/Screens/Misc/FieldGridSprite.h"
// The route map panel and its scripted run.
#include "Game/UI/Screens/Misc/RandomPickPanel.h"
#include "Game/UI/Screens/Misc/RouteMapRun.h"
// The progress row and the language list.
#include "Game/UI/Screens/Misc/DataRowItem.h"
#include "Game/UI/Screens/Misc/LanguageListPanel.h"
#include "Game/UI/Screens/Misc/LanguageSwitchRun.h"
// The area select screen.
#include "Game/UI/Screens/Misc/AreaSelectScreen.h"
#include "Game/UI/Screens/Misc/StepMissionPanel.h"

namespace Game
{
void RegisterUiClasses(cv::Image* image)
{
    cv::RegisterClass<MessageDialog>(image);
    cv::RegisterClass<MessageBoxManager>(image);
    cv::RegisterClass<TouchConfirmsMessageBox>(image);
    cv::RegisterClass<MessageBoxRun>(image);
    cv::RegisterClass<SmallPopupRun>(image);
    cv::RegisterClass<DimmingRun>(image);
    cv::RegisterClass<PopupScreen>(image);
    cv::RegisterClass<PopupRecord>(image);
    cv::RegisterClass<ValuePopupRecord>(image);
    cv::RegisterClass<PopupScreenComponent>(image);
    cv::RegisterClass<InventoryScreen>(image);
    cv::RegisterClass<InventoryTab>(image);
    cv::RegisterClass<EquipmentTab>(image);
    cv::RegisterClass<ItemTab>(image);
    cv::RegisterClass<MaterialTab>(image);
    cv::RegisterClass<PopupBackdropEffect>(image);
    cv::RegisterClass<CloseRelay>(image);
    cv::RegisterClass<FieldMessageRecord>(image);
    cv::RegisterClass<DelayedActionRunner>(image);
    RegisterHubClasses(image);
    RegisterBattleTalkClasses(image);
    RegisterFieldDisplayClasses(image);
    RegisterUnitListClasses(image);
    RegisterDispatchClasses(image);
    cv::RegisterClass<HubMenuPanel>(image);
    cv::RegisterClass<PopupManager>(image);
    cv::RegisterClass<MenuScreenManager>(image);
    cv::RegisterClass<DetailPanelRun>(image);
    cv::RegisterClass<InventoryScreenRun>(image);
    cv::RegisterClass<DetailPanelParts>(image);
    RegisterTickerClasses(image);
    cv::RegisterClass<UiCall>(image);
    cv::RegisterClass<XpGainRecord>(image);
    cv::RegisterClass<LazySingleton<UIManager>>(image);
    cv::RegisterClass<UIManager>(image);
    cv::RegisterClass<NoticeListDownload>(image);
    cv::RegisterClass<BehaviourSingleton<NoticeListWebFetcher>>(image);
    cv::RegisterClass<NoticeListWebFetcher>(image);
    cv::RegisterClass<PagedListEntry>(image);
    cv::RegisterClass<LazySingleton<PagedListPanel>>(image);
    cv::RegisterClass<PagedListPanel>(image);
    cv::RegisterClass<NoticeEntry>(image);
    cv::RegisterClass<LazySingleton<NoticeListState>>(image);
    cv::RegisterClass<NoticeListState>(image);
    cv::RegisterClass<NoticeListPanel>(image);
    cv::RegisterClass<NoticeListRun>(image);
    cv::RegisterClass<NoticeListCloseButton>(image);
    cv::RegisterClass<LazySingleton<NoticeQueue>>(image);
    cv::RegisterClass<NoticeQueue>(image);
    cv::RegisterClass<SceneLoader>(image);
    cv::RegisterClass<LazySingleton<SaveData>>(image);
    cv::RegisterClass<SaveData>(image);
    cv::RegisterClass<PrefabLoader>(image);
    cv::RegisterClass<SceneTag>(image);
    cv::RegisterClass<PopupOpenButton>(image);
    cv::RegisterClass<PopupCloseButton>(image);
    cv::RegisterClass<ClickRelay>(image);
    cv::RegisterClass<BackKeyListener>(image);
    cv::RegisterClass<PopupTrace>(image);
    cv::RegisterClass<LanguageTableRow>(image);
    cv::RegisterClass<SharedItemView>(image);
    cv::RegisterClass<LabelOnlyItem>(image);
    cv::RegisterClass<ExternalLinkButton>(image);
    cv::RegisterClass<NameEntryPanel>(image);
    cv::RegisterClass<AccountActionPanel>(image);
    RegisterSmallPopupClasses(image);
    RegisterRankedEventClasses(image);
    // The character points screens.
    RegisterCharacterScreenClasses(image);
    RegisterResultPopupClasses(image);
    RegisterRewardPopupClasses(image);
    RegisterCombinePriceClasses(image);
    RegisterRewardScreenClasses(image);
    cv::RegisterClass<SwitchSettingsPanel>(image);
    cv::RegisterClass<OptionsPanel>(image);
    cv::RegisterClass<AccountProviderRegistry>(image);
    cv::RegisterClass<TitleScreen>(image);
    cv::RegisterClass<NewPlayerNameEntry>(image);
    cv::RegisterClass<OptionsScreenCloseButton>(image);
    cv::RegisterClass<OptionsRunOpener>(image);
    RegisterUiSupportClasses(image);
    RegisterGuideClasses(image);
    RegisterFieldPanelClasses(image);
    // The unit detail screen's parts.
    RegisterUnitDetailPartClasses(image);
    // The unit detail popup.
    RegisterUnitDetailClasses(image);
    // The daily reward and task screen.
    RegisterDailyRewardClasses(image);
    // The daily screen's opener, close button and scripted run.
    RegisterDailyScreenOpenerClasses(image);
    // The character group screens.
    RegisterCharacterGroupClasses(image);
    // The character collection and its entry list.
    RegisterCollectionClasses(image);
    // The character board, the prize boxes and item combining.
    RegisterBoardClasses(image);
    // The event screen's exchange entries and popup.
    Exchange::RegisterExchangeClasses(image);
    RegisterStoreClasses(image);
    // The guided introductions and the hub menu buttons they unlock.
    cv::RegisterClass<GuideStepClosure>(image);
    cv::RegisterClass<GuideManager>(image);
    cv::RegisterClass<GuideTrackRun>(image);
    cv::RegisterClass<HubButtonDescriptor>(image);
    // The hub's hour-item and party status popups.
    cv::RegisterClass<UnitHourItemPanel>(image);
    cv::RegisterClass<PartyStatusPanel>(image);
    // The social-network account provider.
    cv::RegisterClass<SocialNetworkAccountProvider>(image);
    // The platform game-service account provider.
    cv::RegisterClass<SocialGamingAccountProvider>(image);
    cv::RegisterClass<SignInTimeout>(image);
    // The effect popups, the cut-in and the dialogue presenter.
    RegisterEffectPopupClasses(image);
    RegisterCutInClasses(image);
    RegisterDialogueClasses(image);
    // The result popups (level-up and unit reveal, reward presenter, reward results, sequential reveal).
    RegisterResultPresenterClasses(image);
    // The hub's 3D backdrop.
    RegisterHubBackdropClasses(image);
    // The clip event receivers.
    RegisterAnimationEventClasses(image);
    // The shop of time-limited offers.
    RegisterShopClasses(image);
    // The developer command panel.
    RegisterDeveloperClasses(image);
    // The equipment upgrade screen.
    RegisterEquipmentScreenClasses(image);
    // The character look panel and the reward inbox.
    RegisterLookPanelClasses(image);
    RegisterInboxClasses(image);
    // The route map's stored layout.
    cv::RegisterClass<RouteStoredPoint>(image);
    // The field grid sprite.
    cv::RegisterClass<FieldGridSprite>(image);
    // The route map panel and its scripted run.
    cv::RegisterClass<RandomPickPanel>(image);
    cv::RegisterClass<RouteMapRun>(image);
    // The progress and item row and the language list popup.
    cv::RegisterClass<DataRowItem>(image);
    cv::RegisterClass<LanguageListPanel>(image);
    cv::RegisterClass<LanguageSwitchRun>(image);
    // The area select screen.
    RegisterAreaSelectClasses(image);
    // The step mission popup.
    RegisterStepMissionClasses(image);
    FlowScreenLink screens = FlowScreenLink::Get();
    screens.refreshAllPopups = &PopupManager::RefreshAllPopups;
    screens.clearPopups = &PopupManager::ClearPopups;
    FlowScreenLink::Set(screens);
}

void RegisterGameAssembly(cv::Image* image)
{
    RegisterCommonClasses(image);
    RegisterDeviceClasses(image);
    RegisterServerClasses(image);
    RegisterGameClasses(image);
}

void RegisterGameClasses(cv::Image* image)
{
    RegisterDataClasses(image);
    cv::RegisterClass<ServerResultHandlers>(image);
    RegisterStageRuleClasses(image);
    RegisterPlayerClasses(image);
    RegisterEnemyClasses(image);
    RegisterAreaRunClasses(image);
    RegisterBattleClasses(image);
    RegisterFlowClasses(image);
    RegisterFieldClasses(image);
    RegisterUiClasses(image);
    // The special stage's entry panel.
    RegisterSpecialStageClasses(image);
    // Popup 15, the party and the record list.
    RegisterPartyRecordClasses(image);
    InstallUiHooks();
}
}  // namespace Game
