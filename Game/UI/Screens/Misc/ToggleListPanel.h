#pragma once
// Popup 25: the rewards waiting in the player's inbox (GiftBox) in two tabs, tab 1 the gifts whose
// kind lights the inbox badge (9 to 11), tab 0 the others (none in profile state 3, which shows
// kState3EmptyKey and draws tab 0 unavailable). A row shows the reward's name, the gift's message,
// the reward icon and amount, the time left on the server clock ("<days> <hours>" through
// kTimeLeftKey; kNoLimitKey for a gift without lifetime) and a claim button.
//
//     PopupManager::GetInstance()->ShowPopup25(0);   // activated first, then Setup(tab): request 1210
//
// A claim checks the reward on the client first: a kind or key that names nothing removes the gift
// from this device's box only (logged with the gift's id: the server still holds it), a reward
// that cannot be applied shows kCannotClaimKey; otherwise request 1310 goes out, and its answer
// removes the gift and refreshes the popup (SetLabel). Claim-all works on its own copy of the shown
// gifts, kClaimAllSeconds apart, skipping the kinds 9 to 15 and every gift already sent or no
// longer in the box (an answer may remove one meanwhile), so no gift is claimed twice; it stops at
// the first refusal, and the UI stays locked while it runs. At most kMaxShown gifts are listed (a
// longer box is logged once per refresh). Guide 16 walks through the screen in six steps.
//
// Children: 0 › 0 the list (UIScrollView; its child 0 the UIWrapContent of kRowCount rows), 0 › 1
// the empty label; kTabBarName a SharedItemView over the two tab buttons, each with a kBadgeName
// child; kCountName the count label; kGuideTargetName the step-3 target. A row: an ObjectTag (the
// gift), child 1 the title, 2 the detail, 3 the time label, 5 the claim button, kIconGroupName
// (child 0 the icon, 3 the amount label) and kRowGuideName (the step-4 target). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
class ServerRequest;
class SharedItemView;

class ToggleListPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 25;
    static constexpr int32_t kRowCount = 5;
    static constexpr int32_t kGuideKind = 16;
    static constexpr int32_t kMaxShown = 1000;
    static constexpr float kClaimAllSeconds = 0.3f;
    static constexpr float kSpringStrength = 14.0f;
    static constexpr const char16_t kTabBarName[] = u"Tabs";
    static constexpr const char16_t kBadgeName[] = u"Badge";
    static constexpr const char16_t kCountName[] = u"Count";
    static constexpr const char16_t kIconGroupName[] = u"Icon";
    static constexpr const char16_t kGuideTargetName[] = u"GuideTarget";
    static constexpr const char16_t kRowGuideName[] = u"GuideTarget";
    static constexpr const char16_t kEmptyKey[] = u"inbox_empty";
    static constexpr const char16_t kState3EmptyKey[] = u"inbox_empty_in_play";
    static constexpr const char16_t kNoLimitKey[] = u"inbox_no_limit";
    static constexpr const char16_t kTimeLeftKey[] = u"time_left_days_hours";
    static constexpr const char16_t kCannotClaimKey[] = u"reward_cannot_receive";

    VexraEngine::GameObject* rowPrefab = nullptr;
    VexraEngine::Transform* listRoot = nullptr;
    VexraEngine::Transform* tabBar = nullptr;
    NGUI::UILabel* emptyLabel = nullptr;
    NGUI::UIScrollView* scrollView = nullptr;
    NGUI::UIWrapContent* wrapContent = nullptr;
    cv::List<GiftItem*>* entries = nullptr;
    NGUI::UILabel* countLabel = nullptr;
    int32_t tabIndex = 0;
    int32_t guideStep = 0;
    bool isRefreshed = false;
    // Ids of the gifts whose claim was sent and whose answer has not removed them yet.
    cv::List<int64_t>* sentClaims = nullptr;
    VexraEngine::WaitForSeconds* claimWait = nullptr;
    VexraEngine::Coroutine* claimAllRoutine = nullptr;
    // The claim-all run's own copy of the shown gifts (held here, so the collector sees it).
    cv::List<GiftItem*>* claimWork = nullptr;

    ToggleListPanel();
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    // The answer of a claim (request 1310) removed a gift: the list is built again.
    void SetLabel(System::Object*) override { Refresh(); }
    void Setup(int32_t tab);
    void Awake();
    void OnEnable();
    void OnDisable();
    void Refresh();
    void SetTab(int32_t tab);
    void OnTabClicked();
    void OnClaimClicked();
    void OnClaimAllClicked();
    bool Claim(GiftItem* entry);
    void OnInitializeItem(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t realIndex);
    void OnListReceived(ServerRequest* request);
    void OnSpringFinished();
    void ClearEntries() { entries->Clear(); }
    void NextGuideStep();

    // The gift kinds of the badge tab, and the character rewards.
    static bool IsBadgeKind(const GiftItem* gift);
    static bool IsCharacterReward(int32_t code) { return code >= 11 && code <= 15; }
    // "<days> <hours>" of the time left, or the no-limit text.
    static cv::Str TimeLeftText(const GiftItem* gift);

    CV_CLASS(ToggleListPanel, PopupScreenComponent, CV_SERIALIZED(rowPrefab),
             CV_NONSERIALIZED(listRoot, tabBar, emptyLabel, scrollView, wrapContent, entries, countLabel,
                              tabIndex, guideStep, isRefreshed, sentClaims, claimWait, claimAllRoutine, claimWork),
             CV_METHODS(Setup, Awake, OnEnable, OnDisable, Refresh, SetTab, OnTabClicked, OnClaimClicked,
                        OnClaimAllClicked, ClearEntries, NextGuideStep));

private:
    static cv::Coroutine ClaimAllRun(ToggleListPanel* panel);
    bool IsClaimable(GiftItem* gift) const;
    SharedItemView* Tabs() const;
    void ShowTabBadge(int32_t tab, bool shown);
    void ShowGuide(int32_t page, VexraEngine::Transform* target, bool withCallback);
    void FinishGuide(int32_t page);
};

void RegisterInboxClasses(cv::Image* image);
}  // namespace Game
