#pragma once
// The prize box panel: the list of the player's prize boxes (all listed boxes, or only those the
// player holds tickets for) and, for the selected box, a grid of its prizes with each prize's
// remaining and total count; drawing (command 45) and resetting (command 46) go to the server.
//
// Children: 0 › 0 › 0 › 0 the grid (its parent carries the kit scroll view); 1 › 0 the list area,
// whose child 0 carries the wrap content of the kRowCount box rows and whose child kEmptyName is the
// empty-list notice; the child kTicketName shows the selected box's tickets (its child 0 label).
// A box row (named by its index): child 0 the title label, 2 the selection mark, 4 the ticket
// label; an IntTag with the box id and a kit button. A prize cell (named by its index, placed
// 116 apart in five columns, 138 apart downwards): children 0-2 the reward sprites, 3 the amount
// label, 4 remaining/total (cyan while some remain, else red), 5 the sold-out mark. The grid's
// cells are built once for the largest box of the AreaTable's boxes (at most
// PrizeBoxData::kMaxPrizes); it scrolls only for a box of more than kScrollAbove prizes.
//
// A draw is refused (a message box, no request) with a full item storage, a full roster (the
// roster's own expansion box) or no ticket; the first draw after Initialise goes with request
// mode 2, later ones with mode 1. A reset of a box with nothing drawn is refused; else it asks
// first. The answers update PrizeBoxData (PrizeBoxRequests) before the panel redraws. Guide 29
// runs seven steps over the panel from ContinueGuide. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class UserValueRecord;

// The server calls of the prize boxes: the draw and the reset as user actions, their answers
// applied to PrizeBoxData, and a prize's reward on its widgets.
class PrizeBoxRequests final : public System::Object
{
public:
    static constexpr int32_t kDrawCommand = 45;
    static constexpr int32_t kResetCommand = 46;
    static constexpr int32_t kFirstDrawMode = 2;
    static constexpr int32_t kDrawMode = 1;
    using Done = cv::Delegate<void()>;
    // Command 45 (B the box id) with the request mode 2 for the first request, else 1. The answer's
    // C is the box's new ticket count, D the drawn prize's id and E its new drawn count.
    static bool RequestDraw(int32_t boxId, bool firstRequest, Done* onDone);
    // Command 46 (B the box id); the answer sets every prize of the box to drawn 0.
    static bool RequestReset(int32_t boxId, Done* onDone);
    static void ApplyDrawAnswer(int32_t boxId, UserValueRecord* answer, Done* onDone);
    // The prize's reward on the widgets (its key, or its id as text when the key is empty).
    static void ShowPrize(int32_t boxId, int32_t index, System::Object* a, System::Object* b, System::Object* c,
                          System::Object* amount);
    CV_CLASS(PrizeBoxRequests, System::Object);
};

class PrizeBoxPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kRowCount = 8;
    static constexpr int32_t kColumns = 5;
    static constexpr float kCellWidth = 116.0f;
    static constexpr float kCellHeight = 138.0f;
    static constexpr int32_t kScrollAbove = 10;
    static constexpr int32_t kGuideKind = 29;
    static constexpr int32_t kGuideBoxId = 490001;
    static constexpr const char16_t kEmptyName[] = u"Empty";
    static constexpr const char16_t kTicketName[] = u"Tickets";
    static constexpr const char16_t kGuideListName[] = u"GuideList";
    static constexpr const char16_t kGuidePointerName[] = u"GuidePointer";
    static constexpr const char16_t kGuideDrawName[] = u"GuideDraw";
    static constexpr const char16_t kGuideResetName[] = u"GuideReset";
    static constexpr const char16_t kGuideCellA[] = u"0";
    static constexpr const char16_t kGuideCellB[] = u"4";
    static constexpr const char16_t kTitleFormat[] = u"{0} {1} {2}";
    static constexpr const char16_t kTitleSuffixKey[] = u"prize_box_title_suffix";
    static constexpr const char16_t kRemainingFormat[] = u"{0}/{1}";
    static constexpr const char16_t kStorageFullKey[] = u"msg_prize_box_storage_full";
    static constexpr const char16_t kNoTicketKey[] = u"msg_prize_box_no_ticket";
    static constexpr const char16_t kConfirmResetKey[] = u"msg_prize_box_confirm_reset";
    static constexpr const char16_t kNothingToResetKey[] = u"msg_prize_box_nothing_to_reset";
    static constexpr const char16_t kResetDoneKey[] = u"msg_prize_box_reset_done";

    VexraEngine::GameObject* listRowPrefab = nullptr;
    VexraEngine::GameObject* gridCellPrefab = nullptr;
    VexraEngine::Transform* cachedTransform = nullptr;
    VexraEngine::Transform* gridRoot = nullptr;
    VexraEngine::Transform* listArea = nullptr;
    NGUI::UIWrapContent* boxWrap = nullptr;
    NGUI::UIScrollView* gridScrollView = nullptr;
    bool firstDrawRequest = true;
    int32_t guideStep = 0;
    int32_t selectedBoxId = 0;
    bool showAllBoxes = true;
    bool listEmpty = false;

    void Initialise();
    void Refresh();
    void ShowList();
    void ShowBoxContents();
    void InitBoxRow(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t dataIndex);
    void OnBoxClicked();
    void OnToggleClicked();
    // False when refused (a message box) or not sent.
    bool OnDrawClicked();
    void OnResetClicked();
    void ResetConfirmed();
    void OnDrawDone();
    void OnResetDone();
    void ContinueGuide();
    VexraEngine::Transform* CellAt(int32_t index) const;

    CV_CLASS(PrizeBoxPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(listRowPrefab, gridCellPrefab),
             CV_NONSERIALIZED(cachedTransform, gridRoot, listArea, boxWrap, gridScrollView, firstDrawRequest,
                              guideStep, selectedBoxId, showAllBoxes, listEmpty),
             CV_METHODS(Initialise, Refresh, ShowList, ShowBoxContents, InitBoxRow, OnBoxClicked, OnToggleClicked,
                        OnDrawClicked, OnResetClicked, ResetConfirmed, OnDrawDone, OnResetDone, ContinueGuide));

private:
    void DefaultSelection();
};
}  // namespace Game
