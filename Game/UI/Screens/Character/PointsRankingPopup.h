#pragma once
// The players' bond points ranking: popup 87 for one character, popup 88 overall. A header shows
// the player's own rank, name and points; eleven pooled rows (made once, recycled by the wrap
// content, each named after the list index it shows) show the ranking the last overall answer
// (1231) stored in CharacterBondManager. Each showing asks again: 1231 overall, 1232 for the
// character (whose answer changes only the header's rank).
//
//     popup->Setup(-1);                              // 0 or below: overall
//     popup->get_gameObject()->SetActive(true);      // OnEnable asks, the answer refreshes
//
// Children of the root: 0 the wait page (hidden), 1 the content page; under the content page by
// name kListName (the wrap content, its parent the scroll view), kHeaderName, kEmptyName and
// kNoticeName. The header and a row: 0 the rank label, 1 the name label with the icon sprite as
// its child 0, 2 the points label. Other players' names are cut to RankedRowParts' length and
// shown with the kit's markup escaped; their icon names are lower-cased and shown only when the
// icon's atlas holds them (kFallbackIcon otherwise). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ServerRequest;

class PointsRankingPopup final : public PopupScreenComponent
{
public:
    // Popups 87's and 88's opener call: Setup with the character id (88 gives -1).
    static constexpr char16_t kSetupCall[] = u"RecordItemView.Setup";
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    static constexpr int32_t kRowCount = 11;
    static constexpr char16_t kListName[] = u"RankingList";
    static constexpr char16_t kHeaderName[] = u"OwnRank";
    static constexpr char16_t kEmptyName[] = u"Empty";
    static constexpr char16_t kNoticeName[] = u"Notice";
    // The notice's format and the model-table text it is filled with.
    static constexpr char16_t kNoticeKey[] = u"bond_ranking_notice";
    static constexpr char16_t kNoticeValueKey[] = u"bond_ranking_period";
    // The popups' ids, the model-table switch that allows them (default 1) and the message shown
    // while it is 0.
    static constexpr int32_t kCharacterPopupId = 87;
    static constexpr int32_t kOverallPopupId = 88;
    static constexpr char16_t kEnabledKey[] = u"bond_ranking_enabled";
    static constexpr char16_t kDisabledMessageKey[] = u"msg_bond_ranking_closed";
    // An icon name that stands for "no icon".
    static constexpr char16_t kPlaceholderIcon[] = u"none";

    NGUI::UIWrapContent* wrapContent = nullptr;
    NGUI::UIScrollView* scrollView = nullptr;
    VexraEngine::GameObject* rowPrefab = nullptr;
    int32_t characterId = 0;
    VexraEngine::Transform* emptyMarker = nullptr;
    VexraEngine::Transform* contentPage = nullptr;
    VexraEngine::Transform* waitPage = nullptr;
    NGUI::UILabel* noticeLabel = nullptr;
    bool overallMode = true;

    // The openers: nothing while the session is not logged in; the disabled message while the
    // switch is 0; else the registered popup (87 for a character id of 1 and above, else 88) set
    // up and shown. A popup without its record is logged and not shown. The shown popup or null.
    static PointsRankingPopup* Show(int32_t characterId);
    // 1 and above: that character's ranking; else the overall one.
    void Setup(int32_t id);
    void Awake();
    void OnEnable();
    void Refresh();
    void OnRankingReceived(ServerRequest* request);
    void OnInitializeItem(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t realIndex);
    // The icon a ranking row shows for the sprite: kFallbackIcon for a null, empty or placeholder
    // name and for one the sprite's atlas lacks, else the name lower-cased.
    static cv::Str RowIconName(NGUI::UISprite* icon, cv::Str name);

    CV_CLASS(PointsRankingPopup, PopupScreenComponent, CV_SERIALIZED(rowPrefab),
             CV_NONSERIALIZED(wrapContent, scrollView, characterId, emptyMarker, contentPage, waitPage, noticeLabel,
                              overallMode),
             CV_METHODS(Awake, OnEnable, Refresh));
};
}  // namespace Game
