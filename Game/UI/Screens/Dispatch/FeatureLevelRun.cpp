#include "Game/UI/Screens/Dispatch/FeatureLevelRun.h"

#include <initializer_list>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/FeatureLevelManager.h"
#include "Game/Player/ItemInventory.h"
#include "Game/Player/UserProfile.h"
#include "Game/Player/UserProfileData.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/ServerClient.h"
#include "Game/UI/MessageBoxManager.h"
#include "Game/UI/ScreenParts.h"
#include "Game/UI/Screens/Dispatch/DispatchParts.h"
#include "Game/UI/Screens/Dispatch/FeatureUpgradePopup.h"
#include "Game/UI/Screens/Dispatch/PagedGridPanelA.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{
using namespace DispatchParts;
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartOf;
using VexraEngine::GameObject;
using VexraEngine::Transform;

namespace
{
constexpr int32_t kRewardPopup = 43;

template <class T>
Transform* With(Transform* at)
{
    at->get_gameObject()->AddComponent<T>();
    return at;
}
int32_t Shown(Transform* at) { return IsLive(at) && at->get_gameObject()->get_activeSelf() ? 1 : 0; }
FeatureUnlockRecord* RowNumbered(int32_t n) { return MasterDataRegistry::get_Instance()->get_FeatureUnlockTable()->GetByNumber(n); }
}  // namespace

void FeatureLevelRunPopup::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    cv::Str line = cv::Format(CV_LIT(u"FeatureLevelRun: popup {0} {1}"), kRewardPopup, call);
    const int32_t n = args != nullptr ? args->Length() : 0;
    for (int32_t i = 0; i < n; ++i)
        line = cv::Format(CV_LIT(u"{0} {1}"), line, CommonUtil::ToText((*args)[i]));
    GameLog::Info(line);
}

void FeatureLevelRun::Start()
{
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = profile->readyFlag = true;
    profile->levelInfo->record->CurrencyB = 100000;
    for (int32_t n = 2; n <= 4; ++n)
        FeatureLevelManager::get_Instance()->SetLevel(RowNumbered(n)->id, 1, false);
}

void FeatureLevelRun::MakeGrid()
{
    Transform* root = NewPart(get_transform(), u"Grid");
    // Built inactive: the kit's panel and scroll view start once the layout is whole.
    root->get_gameObject()->SetActive(false);
    Transform* view = NewPart(root, u"Scroll");
    auto* panel = view->get_gameObject()->AddComponent<NGUI::UIPanel>();
    auto* scroll = view->get_gameObject()->AddComponent<NGUI::UIScrollView>();
    if (panel != nullptr)
        panel->set_clipping(NGUI::UIPanel::kSoftClip);
    if (scroll != nullptr)
        scroll->movement = NGUI::UIScrollView::kHorizontal;
    NewPart(view, u"Cards")->get_gameObject()->AddComponent<NGUI::UIWrapContent>()->itemSize = 300;
    Transform* pages = NewPart(root, u"PageIndicators");
    for (int32_t i = 0; i < 4; ++i)
        With<NGUI::UISprite>(NewPart(With<NGUI::UIButton>(NewPart(pages, u"Page")), u"Dot"));
    Transform* card = NewPart(get_transform(), u"Card");
    With<NGUI::UISprite>(NewPart(card, u"Icon"));
    With<NGUI::UILabel>(NewPart(card, u"Name"));
    With<NGUI::UILabel>(NewPart(card, u"Status"));
    With<NGUI::UILabel>(NewPart(NewPart(card, u"Available"), u"LevelText"));
    With<NGUI::UILabel>(NewPart(NewPart(NewPart(card, u"Locked"), u"UnlockCost"), u"Amount"));
    With<NGUI::UILabel>(NewPart(card, u"Requirement"));
    With<NGUI::UILabel>(NewPart(With<NGUI::UILabel>(NewPart(card, u"Cost")), u"Material"));
    NewPart(card, u"Max");
    With<NGUI::UIButton>(NewPart(card, u"DetailButton"));
    With<NGUI::UIButton>(NewPart(card, u"UnlockButton"));
    grid = root->get_gameObject()->AddComponent<PagedGridPanelA>();
    grid->cardPrefab = card->get_gameObject();
    root->get_gameObject()->SetActive(true);
    card->get_gameObject()->SetActive(false);
}

void FeatureLevelRun::MakePopups()
{
    PopupManager* popups = PopupManager::GetInstance();
    Transform* root = NewPart(get_transform(), u"Popup31");
    for (const char16_t* column : {u"Now", u"Next"})
    {
        Transform* at = NewPart(root, column);
        With<NGUI::UISprite>(NewPart(at, u"Icon"));
        With<NGUI::UILabel>(NewPart(at, u"Level"));
        With<NGUI::UILabel>(NewPart(at, u"Effect"));
    }
    Transform* cost = NewPart(root, u"Cost");
    With<NGUI::UILabel>(NewPart(cost, u"Needed"));
    With<NGUI::UISprite>(NewPart(cost, u"Icon"));
    With<NGUI::UILabel>(NewPart(cost, u"Material"));
    With<NGUI::UILabel>(NewPart(cost, u"Held"));
    With<NGUI::UILabel>(NewPart(root, u"Name"));
    root->get_gameObject()->SetActive(false);
    popup = root->get_gameObject()->AddComponent<FeatureUpgradePopup>();
    popups->OpenPopup(FeatureUpgradePopup::kPopupId, 0, 11, root, popup, cv::EmptyString(), cv::EmptyString(), false, 1);
    Transform* reward = NewPart(get_transform(), u"Popup43");
    reward->get_gameObject()->SetActive(false);
    auto* stand = reward->get_gameObject()->AddComponent<FeatureLevelRunPopup>();
    popups->OpenPopup(kRewardPopup, 0, 1, reward, stand, cv::EmptyString(), cv::EmptyString(), false, 1);
}

void FeatureLevelRun::LogCard(int32_t number)
{
    for (Transform* card : *grid->cardWrap->Rows())
    {
        IntTag* tag = PartOf<IntTag>(card);
        if (!IsLive(card) || !card->get_gameObject()->get_activeSelf() || tag == nullptr || tag->get_Value() != number)
            continue;
        GameLog::Info(cv::Format(
            CV_LIT(u"FeatureLevelRun: card {0} | {1} | {2} | available {3} \"{4}\" cost \"{5}\" | locked {6} \"{7}\" unlock {8} \"{9}\""),
            number, TextOf(card->Find(CV_LIT(u"Name"))), TextOf(card->Find(CV_LIT(u"Status"))),
            Shown(card->Find(CV_LIT(u"Available"))), TextOf(ChildAt(card->Find(CV_LIT(u"Available")), 0)),
            Shown(card->Find(CV_LIT(u"Cost"))) != 0 ? TextOf(card->Find(CV_LIT(u"Cost"))) : cv::Str(cv::EmptyString()),
            Shown(card->Find(CV_LIT(u"Requirement"))), TextOf(card->Find(CV_LIT(u"Requirement"))),
            Shown(ChildAt(card->Find(CV_LIT(u"Locked")), 0)), TextOf(ChildAt(card->Find(CV_LIT(u"Locked")), {0, 0}))));
        return;
    }
    GameLog::Info(cv::Format(CV_LIT(u"FeatureLevelRun: card {0} not shown"), number));
}

void FeatureLevelRun::LogPopup(const char* when)
{
    Transform* p = popup->get_transform();
    GameLog::Info(cv::Format(CV_LIT(u"FeatureLevelRun: popup 31 {0}: shown {1} row {2} | {3} | {4} -> {5} | {6} | held {7}"),
                             cv::Str(when), Shown(p), popup->rowNumber, TextOf(p->Find(CV_LIT(u"Name"))),
                             TextOf(ChildAt(p, {0, 1})), TextOf(ChildAt(p, {1, 1})), TextOf(ChildAt(p, {2, 0})),
                             TextOf(ChildAt(p, {2, 3}))));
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
        step = 100;
    }
}

void FeatureLevelRun::Step()
{
    ServerClient* client = ServerClient::Instance();
    if (waitFrames > 0)
    {
        --waitFrames;
        return;
    }
    switch (step)
    {
    case 0:  // the start-up answers
        if (client->PendingCount() != 0 || MaterialInventory::get_Instance()->stacks->get_Count() == 0)
            return;
        MakeGrid();
        MakePopups();
        break;
    case 1:
    {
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
        for (Transform* card : *grid->cardWrap->Rows())
            if (PartOf<IntTag>(card) != nullptr && PartOf<IntTag>(card)->get_Value() == 5)
                NGUI::UIButton::current = PartOf<NGUI::UIButton>(card->Find(CV_LIT(u"DetailButton")));
        grid->OnDetailClick();
        NGUI::UIButton::current = nullptr;
        GameLog::Info(cv::Format(CV_LIT(u"FeatureLevelRun: detail of row 5: {0}"), MessageBoxManager::LastKey()));
        break;
    case 3:
        PopupManager::GetInstance()->ShowPopup31(cv::BoxValue<int32_t>(3));
        LogPopup("opened");
        for (int32_t i = 0; i < 3; ++i)
            popup->OnNextClick();
        LogPopup("after next x3");
        for (int32_t i = 0; i < 5; ++i)
            popup->OnPreviousClick();
        LogPopup("after previous x5");
        popup->SendUpgrade();
        break;
    case 4:  // the upgrade's answer
        client->Update();
        if (client->PendingCount() != 0)
            return;
        LogPopup("after the upgrade");
        GameLog::Info(cv::Format(CV_LIT(u"FeatureLevelRun: row 1 level {0}"),
                                 FeatureLevelManager::get_Instance()->GetLevel(RowNumbered(1)->id)));
        grid->selectedIndex = 5;
        grid->SendUnlock();
        break;
    case 5:  // the unlock's answer
        client->Update();
        if (client->PendingCount() != 0)
            return;
        GameLog::Info(cv::Format(CV_LIT(u"FeatureLevelRun: row 5 level {0}, first locked {1}"),
                                 FeatureLevelManager::get_Instance()->GetLevel(RowNumbered(5)->id),
                                 FeatureLevelManager::GetFirstLockedNumber()));
        LogCard(5);
        LogCard(6);
        break;
    default:
        return;
    }
    ++step;
    waitFrames = 5;
}
}  // namespace Game
