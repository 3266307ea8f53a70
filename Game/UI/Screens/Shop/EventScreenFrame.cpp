/*
 * Runs the shop screen's frame: it finds the grids, takes calls by name, switches modes, waits for
 * the store and lights the inbox badge. Awake has to find the grids before a mode can be shown.
 * SetMode is the centre: it stops the running routines, loads the rows of the new mode, has its
 * list built and sets the header groups. While the store wait overlay is up, SetMode holds back
 * and WaitForStore calls it again once the purchaser is ready. The mode, the row lists and the two
 * routine handles are shared with the list, timer and click code.
 */
#include "Game/UI/Screens/Shop/EventScreen.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Game/UI/Store/PurchaseService.h"
#include "Game/UI/Store/StorePurchaser.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIScrollView.h"

namespace Game
{
namespace
{
// Uses activeInHierarchy, so an overlay that is switched on below a hidden parent counts as not
// shown.
bool ShopObjectShown(VexraEngine::GameObject* object)
{
    return ScreenParts::IsLive(object) && object->get_activeInHierarchy();
}

// A gift of a kind that lights the inbox badge.
bool IsBadgeGift(const GiftItem* gift) { return gift != nullptr && gift->rewardKind >= 9 && gift->rewardKind <= 11; }
}  // namespace

// The length is found by scanning for the terminator, so the text must be null-terminated.
cv::Str EventScreen::Literal(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}

// The lists start out empty instead of null, so SetMode can clear them on its first call. The two
// waits, 60 seconds and 1 second, are made once and reused by the screen's countdowns.
EventScreen::EventScreen()
    : stepProgress(cv::New<cv::List<EventStepProgress*>>()),
      slowTick(cv::New<VexraEngine::WaitForSeconds>(60.0f)),
      fastTick(cv::New<VexraEngine::WaitForSeconds>(1.0f)),
      offers(cv::New<cv::List<EventRecord*>>()),
      steps(cv::New<cv::List<EventStepRecord*>>()),
      presets(cv::New<cv::List<CharacterPresetRecord*>>()),
      entries(cv::New<cv::List<EventEntryRecord*>>())
{
}

void EventScreen::Awake()
{
    VexraEngine::Transform* root = get_transform();
    // The step and offer grids are found by child position, so reordering the children in the
    // prefab would break them; the pack and entry grids are found through named panels.
    stepGrid = ScreenParts::ChildAt(root, {0, 0});
    offerGrid = ScreenParts::ChildAt(root, {1, 0});
    packGrid = ScreenParts::ChildAt(Named(kPackPanelName), 0);
    entryGrid = ScreenParts::ChildAt(Named(kEntryPanelName), 0);
    // Loaded once here, whereas offers, steps and presets are loaded by SetMode when their mode is
    // chosen.
    entries = MasterDataRegistry::get_Instance()->get_EventEntryTable()->GetAll();
}

void EventScreen::OnDisable()
{
    // A stopped routine does not reach its own last lines, so the handles are cleared by hand. A
    // stale countdownRoutine would make the null tests in the term code believe that a countdown
    // still runs.
    StopAllCoroutines();
    countdownRoutine = nullptr;
    storeWaitRoutine = nullptr;
}

// Gives null for a dead root or an unknown name, so callers must accept null.
VexraEngine::Transform* EventScreen::Named(const char16_t* name) const
{
    VexraEngine::Transform* root = const_cast<EventScreen*>(this)->get_transform();
    if (!ScreenParts::IsLive(root))
        return nullptr;
    VexraEngine::Transform* found = root->Find(Literal(name));
    return ScreenParts::IsLive(found) ? found : nullptr;
}

void EventScreen::ShowNamed(const char16_t* name, bool shown) const { ScreenParts::SetShown(Named(name), shown); }

// Arguments are checked before use: a call with a missing or wrong first argument does nothing,
// and neither does an unknown name.
void EventScreen::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t number = 0;
    bool flag = false;
    if (call == cv::Str(CV_LIT(u"EventScreen.Setup")))
    {
        if (ScreenParts::ArgFlag(args, 0, flag))
            Setup(flag);
    }
    else if (call == cv::Str(CV_LIT(u"EventScreen.Refresh")))
    {
        if (ScreenParts::ArgNumber(args, 0, number))
            Refresh(number);
    }
}

void EventScreen::Refresh(int32_t newMode)
{
    // Stored before SetMode because SetMode returns early while the store overlay is up;
    // WaitForStore then applies the value kept here.
    mode = newMode;
    SetMode(newMode);
    if (auto* view = ScreenParts::PartOf<SharedItemView>(Named(kSharedViewName)))
    {
        view->selected = mode;
        view->Refresh(mode);
    }
}

cv::List<EventRecord*>* EventScreen::OffersOfKind(cv::Str kind)
{
    // The lambda holds kind by reference, which is sound as long as FindAll finishes its search
    // before this method returns.
    return MasterDataRegistry::get_Instance()->get_EventTable()->FindAll(
        [&](EventRecord* row) { return cv::Str::Equals(row->key2, kind); });
}

cv::List<EventStepRecord*>* EventScreen::StepsOfKind(cv::Str kind)
{
    return MasterDataRegistry::get_Instance()->get_EventStepTable()->FindAll(
        [&](EventStepRecord* row) { return cv::Str::Equals(row->key2, kind); });
}

void EventScreen::SetMode(int32_t newMode)
{
    if (ShopObjectShown(storeWaitOverlay))
    {
        // Waiting for the store: only the tabs follow; the wait applies the kept mode once ready.
        if (auto* view = ScreenParts::PartOf<SharedItemView>(Named(kSharedViewName)))
        {
            view->selected = mode;
            view->Refresh(mode);
        }
        return;
    }
    // The scroll position is reset on a change of mode; rebuilding the same mode, as WaitForStore
    // does, keeps the player's place.
    if (newMode != mode)
        listScrollReset = false;
    mode = newMode;
    // Both lists are emptied whatever the new mode is, because the default branch of OnItemClicked
    // decides by which of them has rows.
    offers->Clear();
    steps->Clear();
    ShowNamed(kStepCountdownName, false);
    // Also ends the pack countdowns, for which no handle is kept, and a pending store wait. The
    // two handles are cleared right after, as the stopped routines cannot do it.
    StopAllCoroutines();
    countdownRoutine = nullptr;
    storeWaitRoutine = nullptr;
    switch (mode)
    {
        case 0:
            offers = OffersOfKind(Literal(kOfferKind));
            BuildOfferList();
            break;
        case 1:
            steps = StepsOfKind(Literal(kStepKindA));
            // Must come before BuildStepList, which passes stepProgress on to the grid builder.
            BuildStepProgress();
            ShowNamed(kStepCountdownName, true);
            StopCountdownRoutine();
            countdownRoutine = StepResetCountdown(ScreenParts::PartOf<NGUI::UILabel>(Named(kStepCountdownName)));
            BuildStepList();
            break;
        case 2:
            steps = StepsOfKind(Literal(kStepKindB));
            BuildStepProgress();
            BuildStepList();
            break;
        case 3:
            offers = OffersOfKind(Literal(kBundleKind));
            BuildStepList();
            break;
        case 4:
            offers = OffersOfKind(Literal(kPackKind));
            // Mode 4 needs both tables: the offers give the sale and the presets the look, and a
            // tap joins them by key.
            presets = MasterDataRegistry::get_Instance()->get_CharacterPresetTable()->GetAll();
            BuildPackList();
            break;
        case 5:
            BuildStepList();
            ShowTermHeader();
            // Modes 5 and 6 return from the switch because their header methods set the groups and
            // the countdown themselves; the block below would hide them again.
            return;
        case 6:
            BuildEntryList();
            ShowEntryHeader();
            return;
        default:
            break;
    }
    // HideCountdowns also stops countdownRoutine, which in mode 1 is the daily reset started just
    // above; hence the exception for that mode.
    if (mode <= 4)
    {
        ShowNamed(kResetGroupName, false);
        ShowNamed(kTermGroupName, false);
        ShowNamed(kDoneMarkerName, false);
        // Mode 1's daily-reset label keeps ticking: only the term and reset countdowns are hidden.
        if (mode != 1)
            HideCountdowns();
    }
}

void EventScreen::OnTabClick()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button))
        return;
    SetMode(IntTag::ValueOn(button, mode));
}

void EventScreen::ShowGrid(VexraEngine::Transform* grid)
{
    // It is the parent of each grid that is switched, so the panel around it goes with it. Passing
    // null hides all four.
    for (VexraEngine::Transform* each : {stepGrid, offerGrid, packGrid, entryGrid})
        if (ScreenParts::IsLive(each))
            ScreenParts::SetShown(each->get_parent(), each == grid);
}

void EventScreen::ResetScrollOnce(VexraEngine::Transform* grid)
{
    if (listScrollReset)
        return;
    if (auto* scroll = ScreenParts::PartOf<NGUI::UIScrollView>(grid))
        scroll->ResetToContentPivot();
    // Set even when the grid has no scroll view, so the attempt is made once until the mode
    // changes.
    listScrollReset = true;
}

void EventScreen::SetLabel()
{
    ApplyOpenedFlag();
    PurchaseService* store = PurchaseService::get_Instance();
    // Initialization is started only if it is neither finished nor under way, so showing the
    // screen again does not start a second one.
    if (!store->purchaser->IsInitialized() && !store->get_Initializing())
        store->Initialize();
    // Ends an earlier wait, so that two of them do not both reapply the mode.
    if (storeWaitRoutine != nullptr)
        StopCoroutine(storeWaitRoutine);
    storeWaitRoutine = StartCoroutine(WaitForStore(this));
    if (mode == 6)
        ShowEntryHeader();
    else if (mode == 5)
        RefreshTermHeader();
    else
    {
        ShowNamed(kResetGroupName, false);
        ShowNamed(kTermGroupName, false);
        ShowNamed(kStepCountdownName, false);
        HideCountdowns();
    }
    BuildStepProgress();
    GiftBox* inbox = GiftBox::get_Instance();
    // Gifts already fetched are used at once; otherwise the badge has to wait for the request to
    // come back through OnInboxLoaded.
    if (inbox->get_Fetched() != 0)
        UpdateBadge();
    else
    {
        EventScreen* self = this;
        inbox->RequestGifts(0, RequestListener::FromLambda([self](ServerRequest*) {
                                if (ScreenParts::IsLive(self))
                                    self->OnInboxLoaded();
                            }));
    }
}

// Static with the screen passed in, so it can test whether the screen still exists after the wait.
// The null yield resumes it on the next frame.
cv::Coroutine EventScreen::WaitForStore(EventScreen* screen)
{
    if (ScreenParts::IsLive(screen->storeWaitOverlay))
        screen->storeWaitOverlay->SetActive(true);
    while (!PurchaseService::get_Instance()->purchaser->IsInitialized())
        co_yield nullptr;
    if (!ScreenParts::IsLive(screen))
        co_return;
    // The handle is cleared before SetMode runs, and the overlay must be hidden by then too:
    // SetMode returns early while the overlay is visible, and the list would not be built.
    screen->storeWaitRoutine = nullptr;
    if (ScreenParts::IsLive(screen->storeWaitOverlay))
        screen->storeWaitOverlay->SetActive(false);
    screen->SetMode(screen->mode);
}

void EventScreen::ApplyOpenedFlag() { ShowNamed(kFlagChildName, openedAutomatically); }

void EventScreen::UpdateBadge()
{
    bool due = false;
    for (GiftItem* gift : *GiftBox::get_Instance()->gifts)
        if (IsBadgeGift(gift))
        {
            due = true;
            break;
        }
    // A dead badgeRoot leads to a null badge, which SetShown receives just as it does an unknown
    // name.
    VexraEngine::Transform* badge = ScreenParts::IsLive(badgeRoot) ? badgeRoot->Find(Literal(kBadgeName)) : nullptr;
    ScreenParts::SetShown(badge, due);
    if (!due)
        return;
    // The guide is considered only when a gift of kind 9 to 11 is waiting, and CanInteract has the
    // last word.
    GameFieldManager* guide = GameFieldManager::GetOrCreateInstance();
    if (guide->CanInteract(kBadgeGuide))
        guide->ShowSimple(kBadgeGuide, badgeRoot);
}

void EventScreen::OnClose()
{
    VexraEngine::PlayerPrefs::SetInt(cv::Str(kAutoOpenPref), 0);
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
}
}  // namespace Game
