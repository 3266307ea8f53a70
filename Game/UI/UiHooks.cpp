#include "Game/UI/UiHooks.h"

#include "Game/Common/Localization.h"
#include "Game/Field/FieldUiLink.h"
#include "Game/Flow/Field/FieldStageLinks.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Results/StageRecordState.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Session/ServerApiState.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/UI/Screens/Inventory/InventoryScreen.h"
#include "Game/UI/Notices/ChatPanel.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Notices/NoticeListWebFetcher.h"
#include "Game/UI/BattleTalk/BattleTalk.h"
#include "Game/UI/Scenario/SceneObjectController.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/PopupSceneBehaviours.h"
#include "Game/UI/Manager/PrefabLoader.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Account/SaveData.h"
#include "Game/UI/Rewards/TapResultPanel.h"
#include "Game/UI/Widgets/TickerSetup.h"
#include "Game/UI/Notices/NoticeQueue.h"
#include "Kits/Corvic/Object.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
UIManager* TheUi() { return UIManager::GetInstance(); }

constexpr GameUi::Hooks kGameUiHooks = {
    .showRewardPopup = [](int32_t kind, System::Object* key, int32_t count) {
        TheUi()->ShowRewardPopup(kind, key, count);
    },
    .showRewardNotice = [](int32_t kind, System::Object* key, int32_t count) {
        TheUi()->ShowRewardNotice(kind, key, count);
    },
    .refreshMaterialDisplay = [] { TheUi()->RefreshMaterialDisplay(); },
    .startRefreshRoutine = [](int32_t value) { TheUi()->StartRefreshRoutine(value); },
    .requestUpdate = [] { TheUi()->RequestUpdate(); },
    .showUnitPopup = [](int32_t popupId, int64_t unitKey) { TheUi()->ShowUnitPopup(popupId, unitKey); },
    .showXpGain = [](int64_t unitKey, int32_t levels, int32_t value, float before, float after) {
        TheUi()->ShowXpGain(unitKey, levels, value, before, after);
    },
    .onStatAChanged = [](int64_t unitKey) { TheUi()->OnStatAChanged(unitKey); },
    .onStatBChanged = [](int64_t unitKey) { TheUi()->OnStatBChanged(unitKey); },
    .startBanner = [](int32_t value) { TheUi()->StartBanner(value); },
    .stopBanner = [] { TheUi()->StopBanner(); },
    .showBannerText = [](cv::Str text) { TheUi()->ShowBannerText(text); },
    .isActiveNow = &UIManager::IsActiveNow,
    .setSpecialEntryFlag = [](bool on) { TheUi()->set_SpecialEntryFlag(on); },
    .isTrackIndicatorShown = [](int32_t kind) { return TheUi()->IsTrackIndicatorShown(kind); },
    .refreshTrackIndicators = [] { TheUi()->RefreshTrackIndicators(); },
    .applyTracksToPlay = [] { TheUi()->ApplyTracksToPlay(); },
    .showAutomationResult = [](int32_t code, int32_t value, int32_t kind, cv::Str key, int32_t count) {
        TheUi()->ShowAutomationResult(code, value, kind, key, count);
    },
    .refreshStepDisplay = [] { TheUi()->RefreshStepDisplay(); },
    .refreshPointsDisplay = [] { TheUi()->RefreshPointsDisplay(); },
    .isAutoRoutineRunning = [] { return TheUi()->IsAutoRoutineRunning(); },
    .setAutoIndicator = [](bool on) { TheUi()->SetAutoIndicator(on); },
    .setAutoRoutine = [](bool on) { TheUi()->SetAutoRoutine(on); },
    .addNotice = &NoticeQueue::AddTypedNotice,
    .setNoticeCount = &NoticeQueue::SetCount,
    .isPopupOpen = &PopupManager::IsPopupOpen,
    .refreshPopup =
        [](int32_t id) {
            if (PopupScreen* screen = PopupManager::GetPopupLink(id))
                screen->Refresh();
            // Popup 1's screen is a behaviour: a capacity change redraws its current tab.
            if (id == InventoryScreen::kPopupId)
                if (InventoryScreen* inventory = InventoryScreen::Current(); inventory != nullptr && inventory->currentTab != nullptr)
                    inventory->RefreshCurrentTab();
        },
    .closePopup = &PopupManager::Close,
    .sendToPopup11 = &PopupManager::SendToPopup11,
    .refresh4 = &PopupManager::Refresh4,
    .setPanelLabel = &PopupManager::SetPanelLabel,
    .checkManagerStates = &PopupManager::CheckManagerStates,
    .showPopup50 = &PopupManager::ShowPopup50,
    .isWidgetAlive = [](System::Object* widget) { return NGUI::IsAlive(cv::As<NGUI::UIWidget>(widget)); },
    .setSpriteName =
        [](System::Object* sprite, cv::Str name) {
            if (NGUI::UISprite* shown = cv::As<NGUI::UISprite>(sprite))
                shown->set_spriteName(name);
        },
    .setLabelText =
        [](System::Object* label, cv::Str text) {
            if (NGUI::UILabel* shown = cv::As<NGUI::UILabel>(label))
                shown->set_text(text);
        },
    // The widget's mode flag is a sprite's second material variant (a label has none).
    .setWidgetModeFlag =
        [](System::Object* widget, bool flag) {
            if (NGUI::UISprite* shown = cv::As<NGUI::UISprite>(widget))
                shown->SetVariantB(flag);
        },
    // The live menu screen manager closes both slots; the call is recorded too.
    .closeAllMenus =
        [] {
            TheUi()->RecordCall(UIManager::kCloseAllMenus, 0, 0);
            if (MenuScreenManager* menus = MenuScreenManager::Current())
                menus->CloseAll();
        },
    .refreshValuePanel = [](int32_t panel) { TheUi()->RefreshValuePanel(panel); },
    .refreshPopupRoot = &PopupManager::RefreshPopupRoot,
    .refreshAllPopups = &PopupManager::RefreshAllPopups,
    .showLevelChange =
        [](CharacterUnitModel* unit, int32_t oldLevel, int32_t newLevel, float oldProgress, float newProgress) {
            if (InventoryScreen* screen = InventoryScreen::Current())
                screen->PlayExpGain(unit, oldLevel, newLevel, oldProgress, newProgress);
        },
    .refreshItemBar =
        [] {
            TheUi()->RefreshSlot1();
            TheUi()->RefreshSlot2();
            TheUi()->RefreshSlot3();
            TheUi()->RefreshFixedItemCount();
        },
    .animateCounter = [](int32_t counter) { TheUi()->AnimateCounter(counter); },
    // The level-up and unit reveal.
    .showPopup34 = [](System::Object* oldLevels, System::Object* unitKeys, System::Object* result) {
        PopupManager::GetInstance()->ShowPopup34(oldLevels, unitKeys, result);
    },
};

constexpr FieldUiLink::Hooks kFieldUiHooks = {
    .getInterfaceRoot = [] { return TheUi()->GetInterfaceRoot(); },
    .openFieldTalk = &PopupManager::OpenFieldTalk,
    .showFieldMessage = &PopupManager::ShowFieldMessage,
    .hideFieldMessage = &PopupManager::HideFieldMessage,
};

// The box as the layers below see it: a plain object.
System::Object* ShowHookedDialog(int32_t type, cv::Str text, cv::Delegate<void()>* onConfirm,
                                 cv::Delegate<void()>* onSecond, cv::Str iconName, cv::Str valueText, cv::Str text3,
                                 cv::Str text4)
{
    return MessageBoxManager::Show(type, text, onConfirm, onSecond, iconName, valueText, text3, text4);
}
}  // namespace

namespace
{
// The game's press feedback on the kit's buttons: exactly 1.05 while pressed and 1 after the
// release, whatever the scale was; the click effect and sound go with the press.
void PressFeedback(NGUI::UIButton* button, bool pressed)
{
    const float scale = pressed ? UIManager::kPressedScale : 1.0f;
    button->get_transform()->set_localScale(Vector3f(scale, scale, scale));
    if (pressed)
    {
        UIManager::GetInstance()->SpawnClickEffect(button->get_transform()->get_position());
        UIManager::GetInstance()->RecordCall(UIManager::kClickSound, 0, 0);
        if (SoundManager* sounds = PopupManager::GetInstance()->GetSoundManager())
            sounds->PlayClick();
    }
}

// The labels print with the current language's offset, asked for at every print.
int32_t LanguageFontSizeOffset()
{
    GameSceneManager* flow = GameSceneManager::GetExisting();
    return flow != nullptr ? flow->GetLanguageFontSizeOffset() : 0;
}
// A sprite variant: a copy of the atlas material with the variant's switch on (the sixth and
// seventh shader property ids of the hashed names).
VexraEngine::Material* MakeSpriteVariant(VexraEngine::Material* base, int32_t variant)
{
    auto* material = cv::New<VexraEngine::Material>();
    material->ConstructWithMaterial(base);
    material->SetFloat(HashedNames::Get(variant == NGUI::UIAtlas::kVariantA ? HashedNames::kFade
                                                                             : HashedNames::kOutlineColor),
                       1.0f);
    return material;
}
}  // namespace

void InstallUiHooks()
{
    NGUI::UIButton::SetPressHook(&PressFeedback);
    NGUI::UILabel::SetFontSizeOffsetProvider(&LanguageFontSizeOffset);
    NGUI::UIAtlas::SetVariantMaterialMaker(&MakeSpriteVariant);
    NGUI::UILabel::SetTickerHooks(GetTickerHooks());
    SetMessageBoxKeyShower(&MessageBoxManager::ShowMessageKey);
    Localization::SetTableLoader(&LanguageTableOf);
    UIManager::SetNoticeListFetcher(&NoticeListWebFetcher::Fetch);
    SetMessageDialogShower(&ShowHookedDialog);
    GameUi::Install(&kGameUiHooks);
    HeldRecord::countAdded = [] { TheUi()->AnimateCounter3(); };
    InstallChatHooks();
    FieldUiLink::Install(&kFieldUiHooks);
    FlowScreenLink screens = FlowScreenLink::Get();
    screens.resetSavedData = [] { SaveData::GetInstance()->ResetAll(); };
    screens.activatePopup = [](int32_t popupId) { PopupManager::GetInstance()->ActivatePopup(popupId, 0); };
    screens.showQuitConfirmation = [] { PopupManager::GetInstance()->ShowPopup1000(); };
    // The goal's first clear of an area.
    screens.reportSavedEvent = [](cv::Str text) { return SaveData::GetInstance()->ReportEvent(text, true); };
    FlowScreenLink::Set(screens);
    // The stage asks the popup manager whether it is busy and how many popups are open; its leave
    // popup is the scene manager's quit confirmation.
    PlayStageLink stage = PlayStageLink::Get();
    stage.popupBusy = &PopupManager::CheckManagerStates;
    stage.openPopupCount = [] { return PopupManager::GetInstance()->GetOpenPopupCount(); };
    // The back key in the field closes the stage menu while it shows, else asks whether to leave.
    stage.openLeavePopup = [] {
        if (!FieldMessageDisplay::CloseStageMenuOnField())
            GameSceneManager::ShowQuitConfirmation();
    };
    FieldStageLinks::SetScenarioEntries(&SceneObjectController::FindMapStep, &SceneObjectController::RunStageStep);
    FieldStageLinks::SetScenarioTests(&SceneObjectController::IsNumberedScenarioPassed,
                                      &SceneObjectController::IsScenarioMaterialHeld);
    stage.makeBattleTalk = &BattleTalkManager::MakeForStage;
    stage.sayBattleTalk = &BattleTalkManager::SayOnStage;
    // A battle turn's begin closes the open popups unless the chat popup is one of them.
    stage.popupOpen = &PopupManager::IsPopupOpen;
    stage.closeAllPopups = [] { PopupManager::GetInstance()->CloseAllPopups(); };
    // Play mode 3's stage record (the battle against another player's units, which the battle log
    // records) ends that battle: the record's request goes out (kind 5 at the battle's end, 6 at the
    // result of a lost one) and the result panel shows the log's result at once; its tap hands back
    // to the play controller.
    stage.sendStageRecord = [](int32_t flag) {
        StageRecordState::Send(flag);
        TapResultPanel::Show();
    };
    // The stage result (request 1309 with the kind: 1 a won battle's end, 2 the goal's result); its
    // answer, its failure, or a request that could not go out are the controller's to handle.
    stage.sendStageResult = [](int32_t kind, PlayController* controller) {
        cv::Ref<PlayController> self(controller);
        auto* answered = RequestListener::FromLambda([self, kind](ServerRequest*) {
            if (self != nullptr)
                self->OnStageResultAnswered(kind, true);
        });
        auto* failed = RequestListener::FromLambda([self, kind](ServerRequest*) {
            if (self != nullptr)
                self->OnStageResultAnswered(kind, false);
        });
        if (!DataRecordSet::get_Instance()->RequestStatusChange(kind, answered, failed) && self != nullptr)
            self->OnStageResultAnswered(kind, false);
    };
    // The closing popups: 32 with the profile number in its value form (its second variant, the
    // note, without one) and 77, each handing its close back to the controller. The item form with
    // the area's badges is the goal's (below): a lost play or a result not asked shows no clear.
    stage.showResultPopup = [](int32_t popup, int32_t number, PlayController* controller) {
        cv::Ref<PlayController> self(controller);
        auto* closed = cv::Delegate<void()>::FromLambda([self] {
            if (self != nullptr)
                self->OnResultPopupClosed();
        });
        PopupManager* popups = PopupManager::GetInstance();
        if (popup == 77)
            popups->ShowPopup77(cv::BoxValue<int32_t>(number), closed);
        else if (number < 0)
            popups->ShowPopup32Variant2(cv::BoxValue<int32_t>(0), closed);
        else
            popups->ShowPopup32(cv::BoxValue<int32_t>(0), cv::BoxValue<int32_t>(number), closed,
                                cv::BoxValue<int32_t>(0));
    };
    // A player unit's turn begins with its status bar redrawn and the side menu closed.
    stage.prepareUnitTurn = [](BattleUnit* unit) {
        TheUi()->RefreshStatusBar(unit);
        TheUi()->SetSideMenuOpen(false);
    };
    // A field event that is only viewed opens its event's next view.
    stage.showEventView = [](int32_t eventId) { PrefabLoader::GetInstance()->ShowEventView(eventId); };
    // Entering a battle resets the field press and the field panels.
    stage.resetFieldPress = [] {
        TheUi()->RecordCall(UIManager::kBeginFieldPress, 0, 0);
        TheUi()->RecordCall(UIManager::kClearFieldMode, 0, 0);
    };
    // Automatic play's indicators are the gauge's mode view and its countdown.
    stage.setAutoIndicators = [](bool on) {
        TheUi()->SetModeView(on);
        TheUi()->SetGaugeRunning(on);
    };
    // A battle started without a ready session shows the turn banner, the interface's element.
    stage.makeTurnBanner = []() -> VexraEngine::GameObject* {
        VexraEngine::Transform* banner = TheUi()->GetElement(CV_LIT(UIManager::kTurnBannerPrefab));
        return banner != nullptr ? banner->get_gameObject() : nullptr;
    };
    PlayStageLink::Set(stage);
    // stage goal and party exit: the goal's result popup 32 carries the area's badge, and a stage
    // record's answer may open popup 66 (the automatic-play flag, then its three numbers); each
    // popup 32 hands its close back to the controller.
    PlayController::GoalLink goal = PlayController::GetGoalLink();
    goal.showResultPopup = [](int32_t number, int32_t badge, PlayController* controller) {
        cv::Ref<PlayController> self(controller);
        auto* closed = cv::Delegate<void()>::FromLambda([self] {
            if (self != nullptr)
                self->OnResultPopupClosed();
        });
        PopupManager::GetInstance()->ShowPopup32(cv::BoxValue<int32_t>(1), cv::BoxValue<int32_t>(number), closed,
                                                 cv::BoxValue<int32_t>(badge));
    };
    goal.showRecordPopup = [](bool autoPlay, int32_t first, int32_t second, int32_t third) {
        PopupManager::GetInstance()->ShowPopup66(cv::BoxValue<bool>(autoPlay), cv::BoxValue<int32_t>(first),
                                                 cv::BoxValue<int32_t>(second), cv::BoxValue<int32_t>(third));
    };
    PlayController::SetGoalLink(goal);
    // field events and scene actors: the special events' views on the prefab loader, a deployed
    // unit's slot on the field's display and the unit panels laid out again after a deployment.
    PlayController::FieldPlayLink play = PlayController::GetFieldPlayLink();
    play.showEventView = [](int32_t event, int32_t view) {
        if (event == 1)
            PrefabLoader::GetInstance()->ShowEventOneView(view);
        else
            PrefabLoader::GetInstance()->ShowEventTwoView(view);
    };
    play.addUnitEntry = [](BattleUnit* unit) {
        if (FieldMessageDisplay* display = FieldMessageDisplay::FindOnField())
            display->AddPartySlot(unit->GetControllerKind1());
    };
    play.layoutUnitPanels = [] { TheUi()->LayoutUnitPanels(); };
    PlayController::SetFieldPlayLink(play);
    // Every hit on a player unit redraws its HUD panel's bars (a unit without a live panel: nothing,
    // and no UI manager is made for it).
    PlayActionLink actions = PlayActionLink::Get();
    actions.refreshUnitPanel = [](BattleUnit* unit) {
        if (unit != nullptr && PlayController::IsLive(unit->hudPanel))
            TheUi()->RefreshUnitBars(unit);
    };
    // A hit's number shows over the unit on the field's display (the object tagged "FieldMessage";
    // none: nothing).
    actions.showNumber = &FieldMessageDisplay::ShowNumberOnField;
    // An overkill shakes the display's notice.
    actions.showOverkill = &FieldMessageDisplay::ShowOverkillOnField;
    // A hit's message with its four flags shows as the unit's hit number there too, and a fallen
    // unit's health bar goes back to the display.
    actions.showMessage = &FieldMessageDisplay::ShowMessageOnField;
    actions.releaseGauge = &FieldMessageDisplay::ReleaseGaugeOnField;
    // A hit's and a voice's clip play on the sound manager the popup manager finds (the hit on its
    // first channel, a voice on the effect channel); a sound kind without a clip plays nothing.
    actions.playSound = [](int32_t kind, System::Object* clip) {
        auto* audio = cv::As<VexraEngine::AudioClip>(clip);
        SoundManager* sounds = audio != nullptr ? PopupManager::GetInstance()->GetSoundManager() : nullptr;
        if (sounds == nullptr)
            return;
        if (kind == PlayActionLink::kHitSound)
            sounds->PlayOnChannel(audio, false, false, SoundChannelKind::First);
        else
            sounds->PlayEffect(audio, false, false);
    };
    PlayActionLink::Set(actions);
    // The party hazard's title and share show as the field display's banner in their colour.
    PlayController::SetHazardLabelHook([](cv::Str title, cv::Str text, ColorRGBAf colour) {
        if (FieldMessageDisplay* display = FieldMessageDisplay::FindOnField())
            display->ShowResultBanner(title, text, colour);
    });
    // The play controller's callbacks and hooks: the charge popup (popup 100 with its argument).
    PlayController::CallbackLink callbacks;
    callbacks.showChargePopup = [](int32_t argument) { PopupManager::GetInstance()->ShowPopup100(argument); };
    PlayController::SetCallbackLink(callbacks);
}
}  // namespace Game
