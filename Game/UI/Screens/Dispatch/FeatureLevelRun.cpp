#include "Game/UI/Screens/Dispatch/FeatureLevelRun.h"

#include <initializer_list>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/FeatureLevelManager.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Dispatch/DispatchParts.h"
#include "Game/UI/Screens/Dispatch/FeatureUpgradePopup.h"
#include "Game/UI/Screens/Dispatch/PagedGridPanelA.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{

namespace
{
constexpr int32_t kFeatureRunRewardPopup = 43;
constexpr char16_t kFeatureRunGridPrefab[] = u"UI/Dispatch/FeatureGrid";

template <class T>
VexraEngine::Transform* FeatureRunWith(VexraEngine::Transform* at)
{
    at->get_gameObject()->AddComponent<T>();
    return at;
}
// Gives 1 or 0 so that it can go straight into a log line. It reads the object's own active flag,
// so an object under an inactive parent can still count as shown.
int32_t FeatureRunShown(VexraEngine::Transform* at) { return ScreenParts::IsLive(at) && at->get_gameObject()->get_activeSelf() ? 1 : 0; }
FeatureUnlockRecord* FeatureRunRow(int32_t n) { return MasterDataRegistry::get_Instance()->get_FeatureUnlockTable()->GetByNumber(n); }
}  // namespace

// Builds one log line from the call's name and the text of its arguments, in order. A null
// argument array counts as empty, so the name alone is logged.
void FeatureLevelRunPopup::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    cv::Str line = cv::Format(CV_LIT(u"FeatureLevelRun: popup {0} {1}"), kFeatureRunRewardPopup, call);
    const int32_t n = args != nullptr ? args->Length() : 0;
    for (int32_t i = 0; i < n; ++i)
        line = cv::Format(CV_LIT(u"{0} {1}"), line, CommonUtil::ToText((*args)[i]));
    GameLog::Info(line);
}

// A new profile is created only when there is no level record yet, because the currency write
// below needs that record. Row 1 gets no level here; rows 2 to 4 are set to 1.
void FeatureLevelRun::Start()
{
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = profile->readyFlag = true;
    profile->levelInfo->record->CurrencyB = 100000;
    for (int32_t n = 2; n <= 4; ++n)
        FeatureLevelManager::get_Instance()->SetLevel(FeatureRunRow(n)->id, 1, false);
}

void FeatureLevelRun::MakeGrid()
{
    // Under the interface root, as a game scene's screen: on the interface layer that its camera
    // draws (a copy under the run's own object would take that object's layer).
    GameSceneManager::GetInstance();
    VexraEngine::Transform* made = UIManager::GetInstance()->CreateUnderRoot(CV_LIT(kFeatureRunGridPrefab));
    // The panel component sits on the prefab's child "Grid", not on the root that CreateUnderRoot
    // returns. A missing prefab, child or component all end in the same error below.
    VexraEngine::Transform* root = made != nullptr ? made->Find(CV_LIT(u"Grid")) : nullptr;
    grid = root != nullptr ? root->get_gameObject()->GetComponent<PagedGridPanelA>() : nullptr;
    if (!ScreenParts::IsLive(grid))
    {
        GameLog::Error(cv::Format(CV_LIT(u"FeatureLevelRun: no feature grid in \"{0}\""), cv::Str(CV_LIT(kFeatureRunGridPrefab))));
        // IsLive may reject a pointer that is not null, while Step tests the field against
        // nullptr, so the field is cleared here to make that test hold.
        grid = nullptr;
    }
}

void FeatureLevelRun::MakePopups()
{
    // The popup manager creates popup 31 from its prefab under the interface root through the scene
    // manager.
    GameSceneManager::GetInstance();
    VexraEngine::Transform* reward = DispatchParts::NewPart(get_transform(), u"Popup43");
    reward->get_gameObject()->SetActive(false);
    auto* stand = reward->get_gameObject()->AddComponent<FeatureLevelRunPopup>();
    PopupManager::GetInstance()->OpenPopup(kFeatureRunRewardPopup, 0, 1, reward, stand, cv::EmptyString(), cv::EmptyString(), false, 1);
}

// Finds the card by its tag value, not by its position, because a wrapping list reuses its card
// objects for other rows as it scrolls. Inactive cards are passed over, and a number without an
// active card gets the "not shown" line.
void FeatureLevelRun::LogCard(int32_t number)
{
    for (VexraEngine::Transform* card : *grid->cardWrap->Rows())
    {
        IntTag* tag = ScreenParts::PartOf<IntTag>(card);
        if (!ScreenParts::IsLive(card) || !card->get_gameObject()->get_activeSelf() || tag == nullptr || tag->get_Value() != number)
            continue;
        // The cost text is replaced by an empty one while its object is inactive. The other texts
        // are logged either way, so read the requirement, available and unlock texts together with
        // the 0 or 1 before them.
        GameLog::Info(cv::Format(
            CV_LIT(u"FeatureLevelRun: card {0} | {1} | {2} | available {3} \"{4}\" cost \"{5}\" | locked {6} \"{7}\" unlock {8} \"{9}\""),
            number, DispatchParts::TextOf(card->Find(CV_LIT(u"Name"))), DispatchParts::TextOf(card->Find(CV_LIT(u"Status"))),
            FeatureRunShown(card->Find(CV_LIT(u"Available"))), DispatchParts::TextOf(ScreenParts::ChildAt(card->Find(CV_LIT(u"Available")), 0)),
            FeatureRunShown(card->Find(CV_LIT(u"Cost"))) != 0 ? DispatchParts::TextOf(card->Find(CV_LIT(u"Cost"))) : cv::Str(cv::EmptyString()),
            FeatureRunShown(card->Find(CV_LIT(u"Requirement"))), DispatchParts::TextOf(card->Find(CV_LIT(u"Requirement"))),
            FeatureRunShown(ScreenParts::ChildAt(card->Find(CV_LIT(u"Locked")), 0)), DispatchParts::TextOf(ScreenParts::ChildAt(card->Find(CV_LIT(u"Locked")), {0, 0}))));
        return;
    }
    GameLog::Info(cv::Format(CV_LIT(u"FeatureLevelRun: card {0} not shown"), number));
}

// The child paths must match those FeatureUpgradePopup::OnEnable fills: {0, 1} and {1, 1} are the
// two level texts, {2, 0} the needed amount and {2, 3} the held one. When OnEnable returns early
// the labels keep their earlier texts, so the shown flag and row number matter when reading the
// line.
void FeatureLevelRun::LogPopup(const char* when)
{
    VexraEngine::Transform* p = popup->get_transform();
    GameLog::Info(cv::Format(CV_LIT(u"FeatureLevelRun: popup 31 {0}: shown {1} row {2} | {3} | {4} -> {5} | {6} | held {7}"),
                             cv::Str(when), FeatureRunShown(p), popup->rowNumber, DispatchParts::TextOf(p->Find(CV_LIT(u"Name"))),
                             DispatchParts::TextOf(ScreenParts::ChildAt(p, {0, 1})), DispatchParts::TextOf(ScreenParts::ChildAt(p, {1, 1})), DispatchParts::TextOf(ScreenParts::ChildAt(p, {2, 0})),
                             DispatchParts::TextOf(ScreenParts::ChildAt(p, {2, 3}))));
}

void FeatureLevelRun::Update()
{
    try
    {
        Step();
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"FeatureLevelRun: step {0} failed: {1}"), step, e->get_Message()));
        // No case handles 100, so a failure is logged once and the step is not tried again on the
        // next frame.
        step = 100;
    }
}

// A case that breaks moves on to the next step after a pause; a case that returns is run again on
// the next frame, which is how the waiting steps poll.
void FeatureLevelRun::Step()
{
    ServerClient* client = ServerClient::Instance();
    // A finished step leaves 5 here. The next five calls count down to 0 and return, and the sixth
    // runs the following step. The third of them reaches 2, and step is already 2 by then because
    // it was raised when step 1 finished.
    if (waitFrames > 0)
    {
        // The grid at its home position (page 0) is taken three frames after its step.
        if (--waitFrames == 2 && step == 2 && !gridTaken)
        {
            gridTaken = true;
            VexraEngine::ScreenCapture::CaptureScreenshot(CV_LIT(u"feature-grid.png"), 1);
        }
        return;
    }
    switch (step)
    {
    // An empty queue alone could also mean that no request has been sent yet, so the step waits
    // for material stacks as well.
    case 0:  // the start-up answers
        if (client->PendingCount() != 0 || MaterialInventory::get_Instance()->stacks->get_Count() == 0)
            return;
        MakeGrid();
        if (grid == nullptr)
        {
            step = 100;
            return;
        }
        MakePopups();
        break;
    case 1:
    {
        // Refreshes the indicators from the scroll view's present x, so the alphas logged below
        // match the position the grid is at.
        grid->UpdatePageIndicators(grid->scrollView->get_transform()->get_localPosition().x);
        cv::Str line = cv::Format(CV_LIT(u"FeatureLevelRun: home {0}, first locked {1}, pages"), grid->homePosition.x,
                                  FeatureLevelManager::GetFirstLockedNumber());
        for (int32_t i = 0; i < grid->pageIndicators->get_childCount(); ++i)
            line = cv::Format(CV_LIT(u"{0} {1}"), line,
                              ScreenParts::PartAt<NGUI::UISprite>(grid->pageIndicators->GetChild(i), {0})->get_color().a);
        GameLog::Info(line);
        for (int32_t n = 1; n <= 5; ++n)
            LogCard(n);
        break;
    }
    case 2:
        // NGUI keeps the button being clicked in UIButton::current. OnDetailClick takes no
        // argument, so the detail button of row 5 is put there first, and it is cleared afterwards
        // so that later code does not take it for a live click.
        for (VexraEngine::Transform* card : *grid->cardWrap->Rows())
            if (ScreenParts::PartOf<IntTag>(card) != nullptr && ScreenParts::PartOf<IntTag>(card)->get_Value() == 5)
                NGUI::UIButton::current = ScreenParts::PartOf<NGUI::UIButton>(card->Find(CV_LIT(u"DetailButton")));
        grid->OnDetailClick();
        NGUI::UIButton::current = nullptr;
        GameLog::Info(cv::Format(CV_LIT(u"FeatureLevelRun: detail of row 5: {0}"), MessageBoxManager::LastKey()));
        break;
    case 3:
        PopupManager::GetInstance()->ShowPopup31(cv::BoxValue<int32_t>(3));
        // The popup is looked up in the same step, so it has to exist by the time ShowPopup31
        // returns; otherwise the run stops here.
        if (VexraEngine::GameObject* made = PopupManager::GetInstance()->GetPopupObject(FeatureUpgradePopup::kPopupId))
            popup = ScreenParts::IsLive(made) ? made->GetComponent<FeatureUpgradePopup>() : nullptr;
        if (!ScreenParts::IsLive(popup))
        {
            GameLog::Error(CV_LIT(u"FeatureLevelRun: popup 31 did not open"));
            step = 100;
            return;
        }
        LogPopup("opened");
        for (int32_t i = 0; i < 3; ++i)
            popup->OnNextClick();
        LogPopup("after next x3");
        // From row 4 the presses go to 3, 2 and 1, and the last two do nothing. That leaves row 1
        // selected for SendUpgrade, and row 1 is the level the next step logs.
        for (int32_t i = 0; i < 5; ++i)
            popup->OnPreviousClick();
        LogPopup("after previous x5");
        // Called directly, past the confirmation box that OnUpgradeClick would open and that would
        // wait for a tap.
        popup->SendUpgrade();
        break;
    case 4:  // the upgrade's answer
        // waitFrames is 0 while this case waits, so the client is updated and checked on each
        // frame until the answer has been handled.
        client->Update();
        if (client->PendingCount() != 0)
            return;
        LogPopup("after the upgrade");
        GameLog::Info(cv::Format(CV_LIT(u"FeatureLevelRun: row 1 level {0}"),
                                 FeatureLevelManager::get_Instance()->GetLevel(FeatureRunRow(1)->id)));
        // The row is chosen by setting the index directly, without a card click, and this has to
        // come before the unlock is sent.
        grid->selectedIndex = 5;
        grid->SendUnlock();
        break;
    case 5:  // the unlock's answer
        client->Update();
        if (client->PendingCount() != 0)
            return;
        GameLog::Info(cv::Format(CV_LIT(u"FeatureLevelRun: row 5 level {0}, first locked {1}"),
                                 FeatureLevelManager::get_Instance()->GetLevel(FeatureRunRow(5)->id),
                                 FeatureLevelManager::GetFirstLockedNumber()));
        // Logs the unlocked row and the one after it, to show how both cards look once the level
        // has changed.
        LogCard(5);
        LogCard(6);
        break;
    // Reached after the last step, when step is 6, and after a stop at 100. Nothing changes here,
    // so later frames do no work.
    default:
        return;
    }
    ++step;
    waitFrames = 5;
}
}  // namespace Game
