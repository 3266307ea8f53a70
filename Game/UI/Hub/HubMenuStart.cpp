// The hub menu's start-up sequence, the daily checks, the return mode, the badges, the guide
// button and the menu hidden and shown (HubMenuPanel.h).
#include "Game/UI/Hub/HubMenuPanel.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/PlayStores.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Messages/RequestCodes.h"
#include "Game/Common/GameLog.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Account/NameEntryCommand.h"
#include "Game/UI/Hub/HubMenuParts.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Notices/NoticeListPanel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Notices/NoticeListOpener.h"
#include "Game/UI/Screens/Daily/DailyScreenOpener.h"
#include "Game/UI/Screens/Options/OptionsScreenOpener.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"

namespace Game
{

namespace
{

// The scenario step of the hub's guided rows: the first row of the hub's scene whose command is
// the hub's guide; null when the table has none.
ScenarioStepRecord* GuideStepRow()
{
    // The loop stops at the first match, so when several rows fit, table order decides. Start and
    // RunGuidedStart take the guide's step number from this row.
    ScenarioStepRecord* found = nullptr;
    for (ScenarioStepRecord* row : *MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->GetAll())
        if (row->sceneKey == HubMenuParts::Text(HubMenuPanel::kGuideSceneKey) && row->command == HubMenuParts::Text(HubMenuPanel::kGuideCommand))
        {
            found = row;
            break;
        }
    return found;
}

// The rows the first filter keeps (the hub's scene), the last of them.
ScenarioStepRecord* LastSceneRow()
{
    // There is no break here: a later row replaces an earlier one, so table order decides which
    // row is last. SetMenuHidden compares its step with the stored one.
    ScenarioStepRecord* last = nullptr;
    for (ScenarioStepRecord* row : *MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->GetAll())
        if (row->sceneKey == HubMenuParts::Text(HubMenuPanel::kGuideSceneKey))
            last = row;
    return last;
}

// The profile holds data once its progress count is above 0 (a created or registered player's);
// a fresh record, which every profile holds from its reset, counts 0.
bool ProfileHasData()
{
    // Each link is tested before the next is read, so a profile without level info or profile data
    // counts as having none. Start asks this to choose between the normal start and the scenario
    // steps.
    UserProfile* profile = UserProfile::get_Instance();
    return profile->levelInfo != nullptr && profile->levelInfo->get_ProfileData() != nullptr &&
           profile->levelInfo->get_ProfileData()->get_Count() > 0;
}

// HUD entry 2: the tab bar's tab 2, which the hub list's guide points at.
VexraEngine::Transform* HudEntry2() { return UIManager::GetInstance()->GetHudEntry2(); }

// Runs when the hub list's fetch calls back. The count is read again because the list can still be
// empty after the fetch, and then there is no entry to point at.
void ShowHubListGuide()
{
    GameFieldManager* field = GameFieldManager::GetOrCreateInstance();
    if (HubListModel::get_Instance()->GetEntryCount() > 0 && field->CanInteract(16))
        field->ShowSimple(16, HudEntry2());
}

// Both answers to the prompt box store the same 1, so the preference says that the player
// answered, not which way.
void StorePromptAnswer()
{
    VexraEngine::PlayerPrefs::SetInt(cv::Str(HubMenuPanel::kPromptPref), 1);
}
}  // namespace

// Packs the date into one comparable number: 5 March 2024 gives 20240000 + 300 + 5 = 20240305. The
// result is never 0, so it always differs from the default RunDailyChecks reads when no date is
// stored.
int32_t HubMenuPanel::DateNumber(System::DateTime local)
{
    return local.get_Year() * 10000 + local.get_Month() * 100 + local.get_Day();
}

// Sets up the page and the HUD first, then takes the guided or the normal path, then the daily
// checks, and the return mode last, so the return mode's popups are asked for after those of the
// daily checks.
void HubMenuPanel::Start()
{
    if (!hubScene.IsNull())
        hubScene->ApplyPage(currentPage);
    ShowPage(0);
    if (GameSceneManager* flow = GameSceneManager::GetExisting())
        flow->SetOverlay(cv::EmptyString(), 1.0f);
    imageEffectsSupported = VexraEngine::SystemInfo::get_supportsImageEffects();
    HubMenuParts::RecordUi(kHudVisibleCall, true);
    UIManager::GetInstance()->SetHudVisible(true);
    // The banner badge as last known, until the badge refresh asks again.
    UIManager::GetInstance()->SetBannerBadge(UIManager::GetInstance()->bannerBadge);
    // Read once and used for both branches below, so a change made by the guided start cannot send
    // this run down the other path.
    bool guided = SceneObjectController::IsGuidedPlay();
    if (guided)
    {
        bool stop = false;
        // When this sets stop, popup 10 is open, and the step objects, the daily checks and the
        // return mode are all skipped for this Start.
        RunGuidedStart(stop);
        if (stop)
            return;
    }
    else if (ProfileHasData())
        RunNormalStart();
    // Guided play and a profile without data both run the scenario steps. Without data and outside
    // guided play, RunNormalStart has been skipped, so this is the only start-up branch taken.
    if (guided || !ProfileHasData())
    {
        // A profile without data has the guide row's step stored first, because the stored step is
        // read right after to choose what to apply. Without such a row nothing is stored and the
        // step is applied as it stands.
        if (!ProfileHasData())
            if (ScenarioStepRecord* row = GuideStepRow())
                UserProfile::SetStoredIndex(row->stepNo);
        SceneObjectController* steps = SceneObjectController::get_Instance();
        steps->ApplyStep(UserProfile::get_Instance()->GetStoredStep());
        steps->StartStepRoutine();
    }
    SceneObjectController::get_Instance()->ShowStepObjects();
    GameFieldManager* field = GameFieldManager::GetInstance();
    // The daily checks open popups, so they wait while the field manager's panel is up. Skipping
    // them leaves firstVisit true, and a later Start can still make the once-per-process pass.
    if (ServerSession::get_Instance()->IsReady() && (field == nullptr || !field->IsPanelShown()))
        RunDailyChecks();
    RunReturnMode();
}

// Leaves everything untouched when the table has no guide row or the player has not reached it;
// Start then applies the stored step itself.
void HubMenuPanel::RunGuidedStart(bool& stop)
{
    ScenarioStepRecord* row = GuideStepRow();
    if (row == nullptr)
        return;
    const int32_t step = row->stepNo;
    UserProfile* profile = UserProfile::get_Instance();
    // With the guide row at step 12, a stored step of 9 returns here, while 12 or 15 goes on.
    if (profile->GetStoredStep() < step)
        return;
    // The device's own value: kept in the player preferences, not with the account.
    if (VexraEngine::PlayerPrefs::GetInt(cv::Str(kDeviceResumePref), 0) > 0)
    {
        // Popup 10 is the name entry, which Update treats as a whole cover: the hub's pages and
        // HUD are hidden on the next check.
        HubMenuParts::Popups()->ShowPopup10(false);
        stop = true;
        return;
    }
    // The guide row's step is stored even when the player was past it, so the hub's guided scene
    // is loaded from its own step.
    UserProfile::SetStoredIndex(step);
    SceneObjectController::get_Instance()->LoadStep(HubMenuParts::Text(kGuideSceneKey));
}

// firstVisit is cleared in RunDailyChecks, which Start calls after RunNormalStart. The first Start
// of the process therefore never makes the button; it can appear from a later visit on.
void HubMenuPanel::CheckGuideButton(int32_t guideValue)
{
    if (firstVisit || guideValue != 2 || !GameFieldManager::GetOrCreateInstance()->CanInteract(23))
        return;
    // One unit in state -1 is enough, and returning at the first keeps several such units from
    // making several buttons.
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetList(0))
        if (unit != nullptr && unit->GetState() == -1)
        {
            CreateGuideButton();
            return;
        }
}

// The two requests are independent: if one cannot be sent, that is logged and the other is still
// tried. No callbacks are passed, so the start does not wait for the answers.
void HubMenuPanel::RequestEventState()
{
    if (!ServerCallGate::Send(RequestCode::ParameterList, cv::New<ParamBag>(), true, nullptr, nullptr))
        GameLog::Error(CV_LIT(u"Hub: the server's parameters (1219) were not asked for"));
    if (!ServerResultHandlers::Send1214(kEventStateMode, nullptr, nullptr))
        GameLog::Error(CV_LIT(u"Hub: the timed rewards' periods (1214) were not asked for"));
}

// The HUD, header, menu and notice state are shown with or without a session. Only the server
// requests, the hub list and the guides depend on a ready one.
void HubMenuPanel::RunNormalStart()
{
    if (!hudGroup.IsNull())
        hudGroup->SetActive(true);
    if (ServerSession::get_Instance()->IsReady())
    {
        RequestEventState();
        // CheckGuideButton accepts only the value 2, so the 0 passed here as the fallback means no
        // guide button.
        const int32_t guideValue = ValueConvert::ToInt(ParameterStore::GetChecked(HubMenuParts::Text(kGuideStepKey), cv::BoxValue<int32_t>(0)));
        HubListModel* list = HubListModel::get_Instance();
        if (list->GetEntryCount() < 1)
        {
            // The guide and the badges need the list's entries, so they wait for the callback,
            // while the guide button is checked at once. The lambda captures nothing, so it does
            // not depend on this panel still existing when the answer comes.
            list->Fetch(HubListModel::GetKey(), cv::Delegate<void()>::FromLambda([] {
                            ShowHubListGuide();
                            RefreshMenuBadges();
                        }));
            CheckGuideButton(guideValue);
        }
        else
        {
            GameFieldManager* field = GameFieldManager::GetOrCreateInstance();
            // With the list already loaded, guide 16 goes first, and the guide button is
            // considered only when 16 cannot run.
            if (field->CanInteract(16))
                field->ShowSimple(16, HudEntry2());
            else
                CheckGuideButton(guideValue);
            RefreshMenuBadges();
        }
    }
    HubMenuParts::RecordUi(kPlayerHeaderCall, true);
    HubMenuParts::RecordUi(kMenuVisibleCall, true);
    HubMenuParts::RecordUi(kNoticeStateCall, true);
    UIManager* ui = UIManager::GetInstance();
    ui->RefreshPlayerHeader();
    ui->SetMenuVisible(true);
    ui->RefreshNoticeState();
}

// The ticket notice and the prompt are tried whenever Start gets here; what follows the firstVisit
// test runs once per process.
void HubMenuPanel::RunDailyChecks()
{
    if (ValueConvert::ToBool(ParameterStore::GetOrAddValue(HubMenuParts::Text(kTicketNoticeKey), cv::BoxValue<bool>(true), false)))
        HubMenuParts::Popups()->ShowPopup33();
    if (promptDue)
    {
        // The first callback opens the address and the second does not, but both store the answer
        // and clear promptDue. Until one of them runs, the box comes up again at the next pass.
        // The flag is static, so the callbacks need no panel.
        MessageBoxManager::Show(2, Localization::Get(HubMenuParts::Text(kPromptKey)), cv::Delegate<void()>::FromLambda([] {
                                    VexraEngine::Application::OpenURL(HubMenuParts::Text(kPromptAddress));
                                    StorePromptAnswer();
                                    promptDue = false;
                                }),
                                cv::Delegate<void()>::FromLambda([] {
                                    StorePromptAnswer();
                                    promptDue = false;
                                }),
                                cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
    }
    if (!firstVisit)
        return;
    // Cleared before the returns below, so guide 16 or popup 89 uses up this process's pass and
    // the daily popup is not tried again until the next launch.
    firstVisit = false;
    if (GameFieldManager::GetOrCreateInstance()->CanInteract(16))
        return;
    if (UIManager::IsFirstVisitPopupDue())
    {
        HubMenuParts::Popups()->ShowPopup89();
        return;
    }
    const int32_t today = DateNumber(System::DateTime::get_Now());
    // With 20240305 stored and 20240306 today, the new date is saved and the flag raised to 1. On
    // another launch the same day the dates match and the flag alone decides whether the popup
    // opens.
    if (today != VexraEngine::PlayerPrefs::GetInt(cv::Str(kDailyDatePref), 0))
    {
        VexraEngine::PlayerPrefs::SetInt(cv::Str(kDailyDatePref), today);
        VexraEngine::PlayerPrefs::SetInt(cv::Str(kDailyFlagPref), 1);
    }
    if (VexraEngine::PlayerPrefs::GetInt(cv::Str(kDailyFlagPref), 0) == 1)
        HubMenuParts::Popups()->ShowPopup100Variant3(0, true);
}

// Reads the mode the game flow left in the preferences. A missing value reads as 0 and, like any
// number without a case, opens nothing.
void HubMenuPanel::RunReturnMode()
{
    switch (VexraEngine::PlayerPrefs::GetInt(cv::Str(kReturnModePref), 0))
    {
        case 6:
            // The page is made current before popup 74 opens, so page 1 lies behind it. This does
            // not go through EnterPage1, so its level check is not run.
            currentPage = 1;
            GoToPage(1);
            HubMenuParts::Popups()->ShowPopup74();
            return;
        case 3:
            currentPage = 2;
            GoToPage(2);
            HubMenuParts::Popups()->ShowPopup16();
            return;
        case 1:
        {
            UserCollectionModel* collection = UserCollectionModel::get_Instance();
            // Mode 1 goes on only while collection entry 2 is active and its value is above 0.
            if (!collection->IsEntryActive(2) || collection->GetEntryValue(2) <= 0)
                return;
            // A single unit with stat A at 0 or below stops the return: the message box takes the
            // place of popups 5 and 83, and its first callback leads to popup 23.
            for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetList(0))
                if (unit != nullptr && unit->GetCurrentStatA() <= 0)
                {
                    MessageBoxManager::Show(2, Localization::Get(HubMenuParts::Text(kUnitTiredKey)),
                                            cv::Delegate<void()>::FromLambda([] { HubMenuParts::Popups()->ShowPopup23(0); }), nullptr,
                                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
                    return;
                }
            // The stored argument is one higher than the one passed: 3 passes 2, and a missing
            // preference passes -1. Popup 83 is asked for after popup 5.
            HubMenuParts::Popups()->ShowPopup5(1, VexraEngine::PlayerPrefs::GetInt(cv::Str(kPage0ArgumentPref), 0) - 1);
            HubMenuParts::Popups()->ShowPopup83(collection);
            return;
        }
        default:
            return;
    }
}

// The first three badges are set at once from models already held; the task and banner badges
// follow when their callbacks run.
void HubMenuPanel::RefreshMenuBadges()
{
    UIManager* ui = UIManager::GetInstance();
    const bool hubListEntries = HubListModel::get_Instance()->GetEntryCount() > 0;
    HubMenuParts::RecordUi(kHudBadgeCall, hubListEntries);
    ui->SetHudEntryBadge2(hubListEntries);
    ui->SetPanelEntryBadge2(StatusModel::get_Instance()->GetPendingCount() > 0);
    ui->SetMenuBarBadge5(StatusModel::get_Instance()->GetStatus() == 2);
    // The task list's answer: read from its own message, whichever list the profile keeps it in.
    auto* onLoaded = RequestListener::FromLambda([](ServerRequest* request) {
        // A null request, a result of another type or a missing list all end as an empty task
        // list, which ApplyTaskBadges ignores.
        ResponseBag* answer = request != nullptr ? cv::As<ResponseBag>(request->get_Result()) : nullptr;
        cv::List<System::Object*>* list = answer != nullptr ? ResultReader::List(answer, CV_LIT(u"f1213f")) : nullptr;
        auto* tasks = cv::New<cv::List<TaskEntryRecord*>>();
        if (list != nullptr)
            for (System::Object* element : *list)
                tasks->Add(TaskEntryRecord::From(ServerRecords::One(element)));
        ApplyTaskBadges(tasks);
    });
    // Without a ready session the request is not even tried. The refresh flag is what makes
    // SetMenuHidden refresh the badges when the menu returns, so clearing it here stops that
    // retry; after a sent request it is cleared only by an answer with tasks.
    if (!ServerSession::get_Instance()->IsReady() || !UserProfile::FetchTaskList(kBadgeTaskKind, 0, onLoaded, nullptr))
        UserStateHelperA::get_Instance()->SetRefreshFlag(false);
    RefreshBannerBadge();
}

void HubMenuPanel::RefreshBannerBadge()
{
    // The unread check is made inside the callback and only after a successful load, so a failed
    // one turns the badge off.
    UIManager::GetInstance()->FetchBannerState(cv::Delegate<void(bool)>::FromLambda(
        [](bool loaded) { UIManager::GetInstance()->SetBannerBadge(loaded && NoticeListPanel::HasNews()); }));
}

void HubMenuPanel::ApplyTaskBadges(cv::List<TaskEntryRecord*>* tasks)
{
    // An empty answer changes nothing: the side menu's badge, the task flags and the refresh flag
    // keep their values.
    if (tasks == nullptr || tasks->get_Count() == 0)
        return;
    UIManager* ui = UIManager::GetInstance();
    ui->SetSideMenuBadge(true);
    UserStateHelperA::get_Instance()->SetRefreshFlag(false);
    for (TaskEntryRecord* task : *tasks)
        if (task != nullptr)
        {
            // The flags are only ever raised here, so later tasks cannot undo earlier ones:
            // statuses 1, 0 and 2 leave both true.
            ui->hasNewTasksA = ui->hasNewTasksA || task->status == 1;
            ui->hasNewTasksB = ui->hasNewTasksB || task->status == 2;
        }
}

// Polls what is open and acts only when the cover level changes, so the code that opens or closes
// a screen does not have to tell the hub.
void HubMenuPanel::Update()
{
    MessageBoxManager* boxes = MessageBoxManager::GetExisting();
    // The name entry is tested first, so it gives the whole cover even when other popups or a
    // message box are open too.
    const int32_t cover = PopupManager::IsPopupOpen(kNameEntryPopup)                         ? kCoveredWhole
                          : PopupManager::GetInstance()->GetOpenPopupCount() > 0 || DailyScreenOpener::IsShown() || OptionsScreenOpener::IsShown() || NoticeListOpener::IsShown() ||
                                  (boxes != nullptr && boxes->IsShowing())                 ? kCoveredHud
                                                                                           : kUncovered;
    if (cover == coveredLevel)
        return;
    // What the last cover hid comes back as it was before the next one hides its own parts.
    if (hiddenWhileCovered != nullptr)
        for (VexraEngine::GameObject* part : *hiddenWhileCovered)
            if (!cv::Ref<VexraEngine::GameObject>(part).IsNull())
                part->SetActive(true);
    hiddenWhileCovered = nullptr;
    coveredLevel = cover;
    if (cover == kUncovered)
        return;
    hiddenWhileCovered = cv::New<cv::List<VexraEngine::GameObject*>>();
    auto hide = [this](VexraEngine::GameObject* part) {
        // Only parts still switched on are hidden and listed, so one that was already off stays
        // off after the cover closes. This is also why the old cover is undone first: going from
        // the HUD cover to the whole one, parts still hidden would not be listed again and would
        // never come back.
        if (!cv::Ref<VexraEngine::GameObject>(part).IsNull() && part->get_activeSelf())
        {
            part->SetActive(false);
            hiddenWhileCovered->Add(part);
        }
    };
    if (cover == kCoveredWhole)
        for (VexraEngine::Transform* part :
             {pagesRoot.Get(), pageDots.Get(), pageMarker.Get(), labelRoot.Get(), markerRoot.Get()})
            if (!cv::Ref<VexraEngine::Transform>(part).IsNull())
                hide(part->get_gameObject());
    // The HUD is hidden under both covers; the hub's own parts above only under the name entry.
    hide(hudGroup.Get());
    // The containers are looked up by name each time a cover begins, and a missing root or
    // container is passed over.
    if (VexraEngine::Transform* root = UIManager::GetInstance()->GetInterfaceRoot())
        for (const char* container : {UIManager::kStatusContainer, UIManager::kMenuContainer, UIManager::kMapContainer,
                                      UIManager::kBannerContainer, UIManager::kMenusAnchor})
            if (VexraEngine::Transform* found = root->Find(cv::Str(container)))
                hide(found->get_gameObject());
}

// In guided play the argument does not decide the HUD: the group is switched off for both values,
// and only the recorded call at the end carries it.
void HubMenuPanel::SetMenuHidden(bool hidden)
{
    if (SceneObjectController::IsGuidedPlay())
    {
        if (!hudGroup.IsNull())
            hudGroup->SetActive(false);
        ScenarioStepRecord* last = LastSceneRow();
        // When the stored step is that of the scene's last row, guide 23 points at the main page's
        // menu entry under the guide parent, if both are found.
        if (last != nullptr && last->stepNo == UserProfile::get_Instance()->GetStoredStep())
            if (VexraEngine::GameObject* parent = VexraEngine::GameObject::FindWithTag(cv::Str(kGuideParentTag)))
                if (VexraEngine::Transform* target = parent->get_transform()->Find(HubMenuParts::Text(kGuideHighlightPath)))
                    GameFieldManager::GetOrCreateInstance()->ShowSimple(23, target);
    }
    else
    {
        if (!hudGroup.IsNull())
            hudGroup->SetActive(!hidden);
        if (!hubScene.IsNull())
            hubScene->SetDecorationVisible(!hidden);
        if (hidden)
        {
            // Labels and bubble are stopped on hiding but not restarted on showing; the way back
            // only refreshes the badges, and only if the refresh flag is set.
            ShowLabels(false);
            StopSpeechBubble();
        }
        else if (UserStateHelperA::get_Instance()->GetRefreshFlag())
            RefreshMenuBadges();
    }
    HubMenuParts::RecordUi(kHubCoveredCall, hidden);
}

// The short form keeps the party as it is, so the backdrop is not asked to show the units again.
void HubMenuPanel::ShowHud() { ShowHud(true); }

void HubMenuPanel::ShowHud(bool keepParty)
{
    if (!hudGroup.IsNull())
        hudGroup->SetActive(true);
    if (!keepParty && !pageBackdrop.IsNull())
        pageBackdrop->ShowPartyUnits();
    // The popup backdrop's effect is switched off as the HUD returns, whatever keepParty says.
    SetCameraEffect(false);
}

// imageEffectsSupported is false until Start sets it, so calls before that do nothing. A missing
// main camera or effect component is passed over too.
void HubMenuPanel::SetCameraEffect(bool on)
{
    if (!imageEffectsSupported)
        return;
    cv::Ref<VexraEngine::Camera> camera(VexraEngine::Camera::get_main());
    if (camera.IsNull())
        return;
    if (PopupBackdropEffect* backdrop = camera->GetComponent<PopupBackdropEffect>())
        backdrop->set_enabled(on);
}

// Builds a bare click area under the tagged guide parent: a collider and a button, with no sprite
// added here. Guide 23 then points at it.
void HubMenuPanel::CreateGuideButton()
{
    cv::Ref<VexraEngine::GameObject> parent(VexraEngine::GameObject::FindWithTag(cv::Str(kGuideParentTag)));
    if (parent.IsNull())
        return;
    VexraEngine::GameObject* button = NGUI::NGUITools::AddChild(parent.Get());
    // OnGuideButtonClick finds the button again by this name, so the two must use the same
    // constant.
    button->set_name(HubMenuParts::Text(kGuideButtonName));
    button->get_transform()->set_localPosition(Vector3f(-275.0f, 45.0f, 0.0f));
    // An NGUI button gets its clicks through a collider, so without this box the handler would not
    // be called.
    auto* box = button->AddComponent<VexraEngine::BoxCollider>();
    box->set_size(Vector3f(160.0f, 120.0f, 0.0f));
    box->set_enabled(true);
    auto* kit = button->AddComponent<NGUI::UIButton>();
    // The last argument makes the delegate one-shot: NGUI drops it after the first click, so the
    // handler runs once per button made.
    NGUI::EventDelegate::Add(kit->onClick, cv::Bind<&HubMenuPanel::OnGuideButtonClick>(this), true);
    GameFieldManager::GetOrCreateInstance()->ShowSimple(23, button->get_transform());
}

// Popup 23 is opened before the lookup, so it comes up even if the guide parent is gone. The
// button is then switched off, not destroyed.
void HubMenuPanel::OnGuideButtonClick()
{
    HubMenuParts::Popups()->ShowPopup23(1);
    cv::Ref<VexraEngine::GameObject> parent(VexraEngine::GameObject::FindWithTag(cv::Str(kGuideParentTag)));
    if (parent.IsNull())
        return;
    if (VexraEngine::Transform* button = parent->get_transform()->Find(HubMenuParts::Text(kGuideButtonName)))
        button->get_gameObject()->SetActive(false);
}
}  // namespace Game
