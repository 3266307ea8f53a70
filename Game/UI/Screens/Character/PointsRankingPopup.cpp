/*
 * Fills a ranking popup that serves either one character or the overall list, as decided by the id
 * given to Setup. Show checks the session, the switch and the registration, then calls Setup
 * before it activates the popup, because OnEnable picks the request to send from the mode Setup
 * stored. Awake finds the parts and makes the pooled rows. The answer's callback leads to Refresh,
 * which gives the wrap content the entry count, and the rows are filled through OnInitializeItem.
 * The popup keeps no ranking itself: header and rows read CharacterBondManager at the moment they
 * are drawn.
 */
#include "Game/UI/Screens/Character/PointsRankingPopup.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/Screens/Character/CharacterPointsPopup.h"
#include "Game/UI/Screens/RankedEvent/TimedEventPanel.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
void RankingText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

// A rank of 0 or below means unranked and gives the localized text; 12 gives "12".
cv::Str RankingRankText(int32_t rank)
{
    return rank > 0 ? cv::DecimalText(rank) : Localization::Get(CV_LIT(CharacterPointsPopup::kNoRankKey));
}
}  // namespace

PointsRankingPopup* PointsRankingPopup::Show(int32_t characterId)
{
    if (!ServerSession::get_Instance()->IsReady())
        return nullptr;
    if (ModelTable::get_Instance()->GetIntValue(CV_LIT(kEnabledKey), cv::BoxValue<int32_t>(1)) == 0)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kDisabledMessageKey));
        return nullptr;
    }
    // An id of 5 picks popup 87; 0 and -1 both pick 88.
    const int32_t id = characterId >= 1 ? kCharacterPopupId : kOverallPopupId;
    PopupManager* popups = PopupManager::GetInstance();
    PopupRecord* record = popups->FindPopup(id);
    // A missing record leaves popup null, so it ends in the same logged branch as a target that is
    // no longer live.
    auto* popup = record != nullptr ? cv::As<PointsRankingPopup>(record->target.Get()) : nullptr;
    if (!ScreenParts::IsLive(popup))
    {
        GameLog::Error(cv::Format(CV_LIT(u"The points ranking popup {0} is not registered"), id));
        return nullptr;
    }
    popup->Setup(characterId);
    popups->ActivatePopup(id, 0);
    return popup;
}

void PointsRankingPopup::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t id = 0;
    // A call of another name, or one whose first argument does not read as a number, leaves the
    // current mode untouched.
    if (call == UIManager::TextOf(kSetupCall) && ScreenParts::ArgNumber(args, 0, id))
        Setup(id);
}

void PointsRankingPopup::Setup(int32_t id)
{
    // Ids below 1 are stored as 0: -1 gives characterId 0 with overallMode on, 7 gives characterId
    // 7 with it off.
    characterId = id >= 1 ? id : 0;
    overallMode = id < 1;
}

void PointsRankingPopup::Awake()
{
    VexraEngine::Transform* root = get_transform();
    waitPage = ScreenParts::ChildAt(root, 0);
    contentPage = ScreenParts::ChildAt(root, 1);
    ScreenParts::SetShown(waitPage, false);
    ScreenParts::SetShown(contentPage, true);
    if (VexraEngine::Transform* list = UIManager::FindNamed(root, kListName); ScreenParts::IsLive(list))
    {
        wrapContent = ScreenParts::PartOf<NGUI::UIWrapContent>(list);
        if (ScreenParts::IsLive(wrapContent))
        {
            if (ScreenParts::IsLive(rowPrefab))
                for (int32_t i = 0; i < kRowCount; ++i)
                    NGUI::NGUITools::AddChild(list->get_gameObject(), rowPrefab);
            // The rows are collected only after they have been added; collected earlier, the new
            // ones would be missing from the pool.
            wrapContent->CollectActiveChildren();
            wrapContent->onInitializeItem = cv::Bind<&PointsRankingPopup::OnInitializeItem>(this);
        }
        scrollView = ScreenParts::PartOf<NGUI::UIScrollView>(list->get_parent());
    }
    if (!ScreenParts::IsLive(contentPage))
        return;
    emptyMarker = UIManager::FindNamed(contentPage, kEmptyName);
    noticeLabel = ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(contentPage, kNoticeName));
    RankingText(noticeLabel, cv::Format(Localization::Get(CV_LIT(kNoticeKey)),
                                        ModelTable::get_Instance()->GetValueOrEmpty(CV_LIT(kNoticeValueKey))));
}

void PointsRankingPopup::OnEnable()
{
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    RequestListener* answered = cv::Bind<&PointsRankingPopup::OnRankingReceived>(this);
    if (overallMode)
        bonds->RequestRanking(answered, nullptr);
    else
        bonds->RequestCharacterStage(characterId, answered, nullptr);
}

void PointsRankingPopup::OnRankingReceived(ServerRequest*)
{
    // The answer may come after the popup was destroyed, so its life is checked before any member
    // is touched.
    if (ScreenParts::IsLive(this))
        Refresh();
}

void PointsRankingPopup::Refresh()
{
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    const int32_t count = bonds->GetRankEntryCount();
    // The marker and the page's child 0 exclude each other: 0 entries show the marker, 3 entries
    // show the child.
    ScreenParts::SetShown(emptyMarker, count <= 0);
    ScreenParts::SetShown(ScreenParts::ChildAt(contentPage, 0), count > 0);
    if (count > 0 && ScreenParts::IsLive(wrapContent))
    {
        wrapContent->ShowFirstItems(count);
        wrapContent->RepositionChildren();
        // The scroll position is reset last, once the rows have been counted and placed.
        if (ScreenParts::IsLive(scrollView))
            scrollView->ResetToContentPivot();
    }
    VexraEngine::Transform* header =
        ScreenParts::IsLive(contentPage) ? UIManager::FindNamed(contentPage, kHeaderName) : nullptr;
    if (!ScreenParts::IsLive(header))
        return;
    // The own rank and points: the overall answer's pair, or the character's stored rank and points.
    RankingText(ScreenParts::PartAt<NGUI::UILabel>(header, {0}),
                RankingRankText(overallMode ? bonds->GetRankValueB() : bonds->GetStageValue(characterId)));
    RankingText(ScreenParts::PartAt<NGUI::UILabel>(header, {1}), UserProfile::get_Instance()->GetProfileText());
    RankingText(ScreenParts::PartAt<NGUI::UILabel>(header, {2}),
                cv::DecimalText(overallMode ? bonds->GetRankValueA() : bonds->GetBondPoints(characterId)));
}

cv::Str PointsRankingPopup::RowIconName(NGUI::UISprite* icon, cv::Str name)
{
    // These names never reach the atlas lookup; the fallback avatar is returned directly.
    if (cv::Str::IsNullOrEmpty(name) || name == cv::Str(CV_LIT(kPlaceholderIcon)))
        return CV_LIT(RankedRowParts::kFallbackAvatar);
    return RankedRowParts::AvatarName(icon, name);
}

void PointsRankingPopup::OnInitializeItem(VexraEngine::GameObject* row, int32_t, int32_t realIndex)
{
    if (!ScreenParts::IsLive(row))
        return;
    // The entry is looked up by realIndex, its place in the ranking, and not by the pooled row's
    // own number, which the method ignores.
    Response1231Entry* entry = CharacterBondManager::get_Instance()->GetRankEntry(realIndex);
    if (entry == nullptr)
    {
        // An index without an entry hides the row before its name or labels are touched.
        row->SetActive(false);
        return;
    }
    VexraEngine::Transform* at = row->get_transform();
    row->set_name(cv::DecimalText(realIndex));
    if (auto* icon = ScreenParts::PartAt<NGUI::UISprite>(at, {1, 0}))
        icon->set_spriteName(RowIconName(icon, entry->CommentText));
    RankingText(ScreenParts::PartAt<NGUI::UILabel>(at, {0}), cv::DecimalText(entry->SharedValue24));
    RankingText(ScreenParts::PartAt<NGUI::UILabel>(at, {2}), cv::DecimalText(entry->SharedValue23));
    // ShownName sets cut when it shortened the name. The log then gives the length of the full
    // name, not of the text shown.
    bool cut = false;
    RankingText(ScreenParts::PartAt<NGUI::UILabel>(at, {1}), RankedRowParts::ShownName(entry->ProfileText, cut));
    if (cut)
        GameLog::Error(cv::Format(CV_LIT(u"The points ranking row {0} has a name of {1} characters; shown cut"),
                                    realIndex, entry->ProfileText.Length()));
}
}  // namespace Game
