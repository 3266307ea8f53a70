#pragma once
// The notice list: the game's notices, downloaded as one JSON array for the player's language
// (UIManager::FetchBannerState), shown as an accordion of rows (NoticeListRow) in a kit scroll
// view. Tapping a row opens it (its body shows and the rows below move down) and closes any other;
// tapping the open row closes it. Opening marks the notice read (NoticeReadMarks); HasNews tells
// the hub whether any downloaded notice is unread.
//
//     panel->Load();                         // on enable: fetch, then build or refresh the rows
//     if (Game::NoticeListPanel::HasNews()) ...;
//
// The panel's object: child 0's first child's first child is the rows' container (its child 0
// the footer, kept below the last row), its parent carries the scroll view; child 0 also holds the
// empty notice (kEmptyNoticeName), shown when there is nothing to list. Rows stack from y 185 in
// steps of 55 (plus an open body); the layout runs at the end of the frame and springs the view
// back to the top (SpringPanelMover, kSpringStrength). Main thread only.
//
// The downloaded text is bounded before anything is built: a text longer than
// UIManager::kMaxNoticeListLength, one that is no JSON array of objects, or an entry whose title,
// body or subtitle is present but no text, refuses the whole list (logged once a text; the empty
// notice shows). Past kMaxNotices entries the rest are dropped; titles and subtitles longer than
// kMaxTitleLength units and bodies longer than kMaxBodyLength are cut (a pair of surrogates is
// never split), logged. An id that is no 32-bit integer, or whose JSON text is longer than
// kMaxIdLength characters, is ignored: its notice shows without a read mark (id -1).
#include <cstdint>

#include "Game/Battle/NoticeListRow.h"
#include "Game/Common/GameNamespace.h"
#include "Game/Common/Singleton.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UIScrollView.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
// One notice of the downloaded list. id -1: a notice without a read mark.
class NoticeEntry final : public System::Object
{
public:
    int32_t id = -1;
    cv::Str subtitle;
    cv::Str title;
    cv::Str body;
    CV_CLASS(NoticeEntry, System::Object, CV_NONSERIALIZED(id, subtitle, title, body));
};

// The list state shared by every panel: the downloaded notices (null before a list was loaded),
// the language they were downloaded for, the language the built rows show and the running download
// (a newer one stops it).
class NoticeListState final : public LazySingleton<NoticeListState>
{
public:
    cv::List<NoticeEntry*>* entries = nullptr;
    cv::Str entriesOptionText;
    cv::Str shownOptionText;
    NoticeListDownload* download = nullptr;
    CV_CLASS(NoticeListState, LazySingleton<NoticeListState>,
             CV_NONSERIALIZED(entries, entriesOptionText, shownOptionText, download));
};

class NoticeListPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char16_t kEmptyNoticeName[] = u"EmptyNotice";
    static constexpr const char16_t kPathFormat[] = u"notices/notice_list_{0}.json";
    static constexpr int32_t kMaxNotices = 100;
    static constexpr int32_t kMaxTitleLength = 200;
    static constexpr int32_t kMaxBodyLength = 20000;
    static constexpr int32_t kMaxIdLength = 64;
    static constexpr float kSpringStrength = 14.0f;

    // The list file of a language (its address is the content server's, by the request manager's
    // mode, as for every downloaded list).
    static cv::Str PathFor(cv::Str optionText);
    // The notices of a downloaded text, bounded as above; null (logged) when the text is refused.
    // An empty array gives an empty list.
    static cv::List<NoticeEntry*>* ParseEntries(cv::Str text);
    // Whether a downloaded notice of a read-mark id is unread.
    static bool HasNews();

    VexraEngine::GameObject* itemPrefab = nullptr;
    cv::List<NoticeListRow*>* items = nullptr;
    VexraEngine::Transform* container = nullptr;
    VexraEngine::Coroutine* layoutRoutine = nullptr;
    VexraEngine::Transform* footer = nullptr;
    NGUI::UIScrollView* scrollView = nullptr;
    float viewHeight = 0.0f;
    // Made once, yielded by every layout.
    VexraEngine::WaitForEndOfFrame* endOfFrame = nullptr;

    void Awake();
    void OnEnable();
    // False (logged) when the panel's object lacks the container, its footer or the scroll view.
    bool FindParts();
    void Load();
    // The hub's banner badge off: the list is being seen (on enable, before the load).
    static void ClearBadge();
    void ShowList(bool loaded);
    void BuildList(cv::List<NoticeEntry*>* list);
    void RefreshMarks();
    // Opens the row of the index alone (-1 closes all), then lays the rows out.
    void OpenOnly(int32_t index, bool animate);
    // The click of a row's button (UIButton::current and its IntTag).
    void OnItemButton();
    void StartLayout(bool animate);
    // The rows' placement at the end of this frame (the coroutine's body, run at once by tests).
    void PlaceRows(bool animate);

    CV_CLASS(NoticeListPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(itemPrefab),
             CV_NONSERIALIZED(items, container, layoutRoutine, footer, scrollView, viewHeight, endOfFrame),
             CV_METHODS(Awake, OnEnable, FindParts, Load, ClearBadge, ShowList, RefreshMarks, OpenOnly, OnItemButton,
                        StartLayout, PlaceRows));

private:
    VexraEngine::GameObject* EmptyNotice();
    void SetEmptyNotice(bool shown);
    void DropRows();
    static cv::Coroutine LayoutRoutine(NoticeListPanel* panel, bool animate);
};
}  // namespace Game
