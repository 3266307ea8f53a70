/*
 * Runs a two-tab inbox of gifts: it lists them in reused rows, claims them singly or as a batch,
 * and leads a guide through them. Setup requests the gifts and the answer runs Refresh, which
 * filters the box into entries; OnInitializeItem then binds a row to an entry. Both claim paths go
 * through IsClaimable and Claim, and sentClaims holds the ids already sent until a Refresh finds
 * them gone from the box. Refresh can also move guideStep on, so changes to the list affect the
 * guide.
 */
#include "Game/UI/Screens/Misc/ToggleListPanel.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
GiftBox* Inbox() { return GiftBox::get_Instance(); }

void SetInboxText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

void LockInboxInput(bool locked)
{
    if (GameSceneManager* scene = GameSceneManager::GetExisting())
        scene->SetUiLock(locked);
}
}  // namespace

// Both lists are made here, so Refresh and IsClaimable can use them without a null test.
ToggleListPanel::ToggleListPanel()
{
    entries = cv::New<cv::List<GiftItem*>>();
    sentClaims = cv::New<cv::List<int64_t>>();
}

bool ToggleListPanel::IsBadgeKind(const GiftItem* gift)
{
    return gift != nullptr && gift->rewardKind >= 9 && gift->rewardKind <= 11;
}

// Needs a gift that is not null. An expiry of 0 means no limit, and a time already past counts as
// 0. With 93600 seconds left, the division gives 1 day and the remainder of 7200 gives 2 hours;
// smaller parts are dropped, so 3599 seconds reads as 0 and 0.
cv::Str ToggleListPanel::TimeLeftText(const GiftItem* gift)
{
    if (gift->expiresAt == 0)
        return Localization::Get(CV_LIT(kNoLimitKey));
    const int64_t left = gift->RemainingSeconds() > 0 ? gift->RemainingSeconds() : 0;
    return cv::Format(Localization::Get(CV_LIT(kTimeLeftKey)), left / 86400, left % 86400 / 3600);
}

// Calls under another name are ignored, and a first argument that gives no number selects tab 0.
void ToggleListPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t tab = 0;
    if (call == cv::Str(CV_LIT(u"ToggleListPanel.Setup")))
        Setup(ScreenParts::ArgNumber(args, 0, tab) ? tab : 0);
}

void ToggleListPanel::Setup(int32_t tab)
{
    tabIndex = tab;
    if (SharedItemView* tabs = Tabs())
        tabs->SetSelected(tab);
    Inbox()->RequestGifts(0, cv::Bind<&ToggleListPanel::OnListReceived>(this));
}

void ToggleListPanel::Awake()
{
    VexraEngine::Transform* root = get_transform();
    listRoot = ScreenParts::ChildAt(root, {0, 0});
    emptyLabel = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 1});
    tabBar = UIManager::FindNamed(root, kTabBarName);
    countLabel = ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(root, kCountName));
    scrollView = ScreenParts::PartOf<NGUI::UIScrollView>(listRoot);
    wrapContent = ScreenParts::PartAt<NGUI::UIWrapContent>(listRoot, {0});
    claimWait = cv::New<VexraEngine::WaitForSeconds>(kClaimAllSeconds);
    if (!ScreenParts::IsLive(wrapContent))
        return;
    if (ScreenParts::IsLive(rowPrefab))
        for (int32_t i = 0; i < kRowCount; ++i)
        {
            VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(wrapContent->get_gameObject(), rowPrefab);
            if (auto* button = ScreenParts::PartAt<NGUI::UIButton>(row->get_transform(), {5}))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&ToggleListPanel::OnClaimClicked>(this));
        }
    wrapContent->CollectActiveChildren();
    wrapContent->onInitializeItem = cv::Bind<&ToggleListPanel::OnInitializeItem>(this);
    wrapContent->RepositionChildren();
}

SharedItemView* ToggleListPanel::Tabs() const
{
    auto* tabs = ScreenParts::PartOf<SharedItemView>(tabBar);
    return ScreenParts::IsLive(tabs) ? tabs : nullptr;
}

void ToggleListPanel::OnEnable()
{
    if (SharedItemView* tabs = Tabs())
    {
        tabs->SetDisabledIndex(UserProfile::get_Instance()->IsState3() ? 0 : -1);
        tabs->RefreshCurrent();
    }
    // Claim clears isRefreshed for a character reward, so the list is rebuilt when the panel is
    // enabled again before another Refresh.
    if (!isRefreshed)
        Refresh();
}

void ToggleListPanel::OnDisable()
{
    StopAllCoroutines();
    // Stopping the coroutine skips the unlock at the end of ClaimAllRun, so the lock is given back
    // here. The test keeps a panel with no run under way from releasing a lock it did not take.
    if (claimAllRoutine != nullptr)
        LockInboxInput(false);
    claimAllRoutine = nullptr;
    claimWork = nullptr;
}

void ToggleListPanel::ShowTabBadge(int32_t tab, bool shown)
{
    ScreenParts::SetShown(ScreenParts::IsLive(tabBar) && tab >= 0 && tab < tabBar->get_childCount()
                              ? UIManager::FindNamed(tabBar->GetChild(tab), kBadgeName)
                              : nullptr,
                          shown);
}

// Rebuilds entries from the box for the current tab, then draws the list or the empty text. It
// clears entries, so a loop over that list must end once this has run inside it.
void ToggleListPanel::Refresh()
{
    isRefreshed = true;
    ScreenParts::SetShown(listRoot, true);
    entries->Clear();
    cv::List<GiftItem*>* source = Inbox()->gifts;
    // A claim whose gift has left the box is answered: only the others stay pending.
    for (int32_t i = sentClaims->get_Count() - 1; i >= 0; --i)
        if (!Inbox()->Exists((*sentClaims)[i]))
            sentClaims->RemoveAt(i);
    cv::Str emptyText = Localization::Get(CV_LIT(kEmptyKey));
    bool otherTab = false;
    int32_t passedOver = 0;
    // Gifts past kMaxShown are counted for the log and stay in the box; the count label shows the
    // listed number, not the tab's total.
    const auto list = [&](GiftItem* gift) {
        if (entries->get_Count() < kMaxShown)
            entries->Add(gift);
        else
            ++passedOver;
    };
    if (tabIndex == 1)
    {
        for (GiftItem* gift : *source)
            if (IsBadgeKind(gift))
                list(gift);
            else
                otherTab = true;
    }
    else if (tabIndex == 0)
    {
        // In this state tab 0 lists nothing and has its own text for the empty list; OnEnable
        // disables the same tab.
        if (UserProfile::get_Instance()->IsState3())
            emptyText = Localization::Get(CV_LIT(kState3EmptyKey));
        else
            for (GiftItem* gift : *source)
                if (IsBadgeKind(gift))
                    otherTab = true;
                else if (gift != nullptr)
                    list(gift);
    }
    if (passedOver > 0)
        GameLog::Info(cv::Format(CV_LIT(u"The inbox lists its first {0} gifts of the tab; {1} more are not shown."),
                                 static_cast<int32_t>(kMaxShown), passedOver));
    const int32_t count = entries->get_Count();
    SetInboxText(countLabel, cv::DecimalText(count));
    if (count > 0)
    {
        ScreenParts::SetShown(listRoot, true);
        ScreenParts::SetShown(ScreenParts::IsLive(emptyLabel) ? emptyLabel->get_transform() : nullptr, false);
        if (ScreenParts::IsLive(scrollView))
            scrollView->SetDragAmount(0.0f, 0.0f);
        if (ScreenParts::IsLive(wrapContent))
        {
            wrapContent->ShowFirstItems(count);
            wrapContent->RepositionChildren();
        }
        auto* clip = ScreenParts::IsLive(scrollView) ? scrollView->GetComponent<NGUI::UIPanel>() : nullptr;
        if (ScreenParts::IsLive(clip))
        {
            const Vector2f offset = clip->get_clipOffset();
            NGUI::SpringPanel* spring =
                NGUI::SpringPanel::Begin(scrollView->get_gameObject(), Vector3f(-offset.x, -offset.y, 0.0f), kSpringStrength);
            if (guideStep >= 1 && spring != nullptr)
                spring->onFinished = cv::Bind<&ToggleListPanel::OnSpringFinished>(this);
        }
        ShowTabBadge(tabIndex, true);
    }
    else
    {
        ScreenParts::SetShown(listRoot, false);
        if (ScreenParts::IsLive(emptyLabel))
        {
            ScreenParts::SetShown(emptyLabel->get_transform(), true);
            emptyLabel->set_text(emptyText);
        }
        ShowTabBadge(tabIndex, false);
        // An empty list starts no spring, so a guide under way is moved on from here.
        if (guideStep >= 1)
            NextGuideStep();
    }
    // The other tab's index: 0 gives (0 + 1) % 2 = 1, and 1 gives (1 + 1) % 2 = 0.
    ShowTabBadge((tabIndex + 1) % 2, otherTab);
}

void ToggleListPanel::SetTab(int32_t tab)
{
    tabIndex = tab;
    Refresh();
}

void ToggleListPanel::OnTabClicked()
{
    // Meant to run during a click, while NGUI holds the pressed button in current; the present tab
    // is passed as the fallback.
    tabIndex = IntTag::ValueOn(NGUI::UIButton::current, tabIndex);
    Refresh();
}

// Binds a reused row to the entry at realIndex. With 3 entries, -1 and 3 hide the row, and a later
// index in range must switch it on again.
void ToggleListPanel::OnInitializeItem(VexraEngine::GameObject* row, int32_t, int32_t realIndex)
{
    if (!ScreenParts::IsLive(row))
        return;
    if (realIndex < 0 || realIndex >= entries->get_Count())
    {
        row->SetActive(false);
        return;
    }
    row->SetActive(true);
    GiftItem* gift = (*entries)[realIndex];
    VexraEngine::Transform* at = row->get_transform();
    if (auto* button = ScreenParts::PartAt<NGUI::UIButton>(at, {5}))
        NGUI::EventDelegate::Add(button->onClick, cv::Bind<&ToggleListPanel::OnClaimClicked>(this));
    // The tag is how OnClaimClicked gets from the pressed row back to its gift, so it must be
    // renewed whenever the row is reused.
    if (auto* tag = row->GetComponent<ObjectTag>())
        tag->set_Target(gift);
    SetInboxText(ScreenParts::PartAt<NGUI::UILabel>(at, {1}), RewardDisplay::NameOf(gift->rewardKind, gift->rewardId));
    SetInboxText(ScreenParts::PartAt<NGUI::UILabel>(at, {2}), gift->message);
    VexraEngine::Transform* icons = UIManager::FindNamed(at, kIconGroupName);
    RewardDisplay::Show(gift->rewardKind, gift->rewardId, gift->amount, ScreenParts::PartAt<NGUI::UISprite>(icons, {0}),
                        ScreenParts::PartAt<NGUI::UILabel>(icons, {3}), nullptr);
    SetInboxText(ScreenParts::PartAt<NGUI::UILabel>(at, {3}), TimeLeftText(gift));
}

void ToggleListPanel::OnClaimClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    VexraEngine::Transform* row = ScreenParts::IsLive(button) ? button->get_transform()->get_parent() : nullptr;
    auto* tag = ScreenParts::IsLive(row) ? row->GetComponent<ObjectTag>() : nullptr;
    auto* picked = tag == nullptr ? nullptr : cv::As<GiftItem>(tag->get_Target());
    if (picked == nullptr)
        return;
    // Matched by id, as Refresh may have rebuilt entries since the row was bound.
    for (GiftItem* entry : *entries)
        if (entry->id == picked->id)
        {
            if (IsClaimable(entry))
                Claim(entry);
            // The loop must end here: Claim can call Refresh, which clears the list being walked.
            return;
        }
}

bool ToggleListPanel::IsClaimable(GiftItem* gift) const
{
    return gift != nullptr && Inbox()->Exists(gift->id) && !sentClaims->Contains(gift->id);
}

// Returns true when the request was sent, not when the reward has arrived. The reward is validated
// first, then checked with CanApply, then requested; a false result also ends ClaimAllRun.
bool ToggleListPanel::Claim(GiftItem* entry)
{
    RewardManager* rewards = RewardManager::get_Instance();
    const int32_t code = entry->rewardKind;
    System::Object* key = entry->rewardId.Get();
    if (!rewards->Validate(code, key))
    {
        // The server still holds the gift: the removal is this device's alone, so it is logged.
        GameLog::Info(cv::Format(CV_LIT(u"Inbox gift {0} names no reward (kind {1}, key \"{2}\"); removed on this device only."),
                                 entry->id, code, entry->rewardId));
        Inbox()->Remove(entry->id);
        Refresh();
        return false;
    }
    if (!rewards->CanApply(code, key, entry->amount, RewardManager::StorageBoxOf(code)))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kCannotClaimKey));
        return false;
    }
    if (IsCharacterReward(code))
        isRefreshed = false;
    if (!Inbox()->RequestReceive(entry->id))
        return false;
    // Recorded after the send succeeds, so a failed request can be tried again while a sent one is
    // held back by IsClaimable.
    sentClaims->Add(entry->id);
    return true;
}

void ToggleListPanel::OnClaimAllClicked()
{
    if (claimAllRoutine != nullptr)
        return;
    // A copy, because Refresh may rebuild entries between two claims.
    claimWork = cv::New<cv::List<GiftItem*>>();
    for (GiftItem* gift : *entries)
        claimWork->Add(gift);
    claimAllRoutine = StartCoroutine(ClaimAllRun(this));
}

// Claims the queue from the front, with a pause after a send while gifts remain. For claimable
// gifts of kinds 2, 9 and 5, the first is sent, the run waits, 9 is passed without a wait, and 5
// is sent and ends the run.
cv::Coroutine ToggleListPanel::ClaimAllRun(ToggleListPanel* panel)
{
    LockInboxInput(true);
    while (panel->claimWork->get_Count() > 0)
    {
        GiftItem* gift = (*panel->claimWork)[0];
        panel->claimWork->RemoveAt(0);
        if (gift == nullptr)
            break;
        // Kinds 9 to 15 are claimed one by one; a gift already sent or gone from the box is passed.
        if ((gift->rewardKind >= 9 && gift->rewardKind <= 15) || !panel->IsClaimable(gift))
            continue;
        if (!panel->Claim(gift))
            break;
        if (panel->claimWork->get_Count() > 0)
            co_yield panel->claimWait;
        // The panel may have gone during the pause, so its fields are not touched once this test
        // fails.
        if (!ScreenParts::IsLive(panel))
            co_return;
    }
    LockInboxInput(false);
    panel->claimAllRoutine = nullptr;
    panel->claimWork = nullptr;
}

void ToggleListPanel::OnListReceived(ServerRequest*)
{
    if (!ScreenParts::IsLive(this))
        return;
    Refresh();
    GameFieldManager* guides = GameFieldManager::GetInstance();
    if (guides != nullptr && guides->GetCurrentGuide() == kGuideKind)
        NextGuideStep();
}

void ToggleListPanel::OnSpringFinished()
{
    if (entries->get_Count() == 0 || guideStep != 3)
        return;
    // One listed gift of another kind keeps the guide at step 3.
    for (GiftItem* gift : *entries)
        if (!IsCharacterReward(gift->rewardKind))
            return;
    NextGuideStep();
}

void ToggleListPanel::ShowGuide(int32_t page, VexraEngine::Transform* target, bool withCallback)
{
    if (GameFieldManager* guides = GameFieldManager::GetInstance())
        guides->Show(kGuideKind, page, target, withCallback ? cv::Bind<&ToggleListPanel::NextGuideStep>(this) : nullptr);
}

void ToggleListPanel::FinishGuide(int32_t page)
{
    if (GameFieldManager* guides = GameFieldManager::GetInstance())
        guides->CloseGuide(kGuideKind, page, nullptr, nullptr, true);
}

// On tab 0 the steps run 1, 3, 4, 5; on tab 1 step 2 comes after step 1 and points at the first
// tab. The new step is stored before the guide is shown, so a callback run from within that call
// would see the new value.
void ToggleListPanel::NextGuideStep()
{
    const int32_t step = guideStep;
    if (step == 0)
    {
        guideStep = 1;
        ShowGuide(1, nullptr, true);
    }
    else if (step == 1 && tabIndex == 1)
    {
        guideStep = 2;
        ShowGuide(2, ScreenParts::ChildAt(tabBar, 0), true);
    }
    else if (step == 1 || step == 2)
    {
        guideStep = 3;
        // Page 3 has no callback; the guide moves on through the spring's end, an empty list or a
        // new answer.
        ShowGuide(3, UIManager::FindNamed(get_transform(), kGuideTargetName), false);
    }
    else if (step == 3)
    {
        guideStep = 4;
        bool characterReward = false;
        for (GiftItem* gift : *entries)
            characterReward = characterReward || IsCharacterReward(gift->rewardKind);
        // Hidden rows are passed over, since OnInitializeItem switches off those without an entry.
        // With no active row the guide is closed instead of being shown without a target.
        VexraEngine::Transform* firstRow = nullptr;
        if (ScreenParts::IsLive(wrapContent))
            for (int32_t i = 0; i < wrapContent->get_transform()->get_childCount() && firstRow == nullptr; ++i)
                if (VexraEngine::Transform* row = wrapContent->get_transform()->GetChild(i);
                    row->get_gameObject()->get_activeSelf())
                    firstRow = row;
        if (characterReward && firstRow != nullptr)
            ShowGuide(4, UIManager::FindNamed(firstRow, kRowGuideName), true);
        else
            FinishGuide(4);
    }
    else if (step == 4)
    {
        guideStep = 5;
        FinishGuide(5);
    }
    else
        guideStep = step + 1;
}

void RegisterInboxClasses(cv::Image* image)
{
    cv::RegisterClass<ToggleListPanel>(image);
}
}  // namespace Game
