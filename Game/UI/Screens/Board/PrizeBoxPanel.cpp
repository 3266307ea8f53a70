/*
 * Shows the boxes a user can draw prizes from, the prizes of the selected box, and sends the draw
 * and reset requests. Initialise makes a fixed set of list rows and grid cells, and later calls
 * only refill, show or hide them. selectedBoxId ties the two halves together: a row click changes
 * it, and the grid, the draw and the reset read it. An answer is first written into PrizeBoxData,
 * and only then does the Done callback redraw the panel from there. ShowList has to run before
 * ShowBoxContents on a refresh, because it sets listEmpty, which decides whether cells are shown.
 */
#include "Game/UI/Screens/Board/PrizeBoxPanel.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Records/PrizeBoxData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
// Cyan and red colour a prize's remaining count, white and grey a box's title in the list.
const ColorRGBAf kPrizeCyan(0.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kPrizeRed(1.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kPrizeGrey(0.5f, 0.5f, 0.5f, 1.0f);
const ColorRGBAf kPrizeWhite(1.0f, 1.0f, 1.0f, 1.0f);

PrizeBoxData* PrizePanelData() { return PrizeBoxData::get_Instance(); }
AreaTable* PrizePanelBoxes() { return MasterDataRegistry::get_Instance()->get_AreaTable(); }

// Takes a null label, so callers can pass the result of a part lookup straight in.
void PrizeText(NGUI::UILabel* label, cv::Str text)
{
    if (label != nullptr)
        label->set_text(text);
}

// The answer's number field, false (logged) when it holds none.
bool PrizeAnswerNumber(UserValueRecord* answer, cv::Str text, int32_t& value)
{
    // On failure the caller must drop the whole answer; the log names the command by the answer's
    // code, or 0 without an answer.
    if (UserValueRecord::TryParseInt(text, value))
        return true;
    GameLog::Error(cv::Format(CV_LIT(u"A prize box answer of command {0} holds no number where one was due"),
                              answer != nullptr ? answer->code : 0));
    return false;
}
}  // namespace

// --- Requests ------------------------------------------------------------------------------------

bool PrizeBoxRequests::RequestDraw(int32_t boxId, bool firstRequest, Done* onDone)
{
    // The box id is captured by value, so the answer is applied to the box that was drawn from
    // even if another one has been selected since.
    auto* record = cv::New<UserValueRecord>(kDrawCommand);
    record->SetB(cv::DecimalText(boxId));
    // The user action goes out with the notification mode the request layer holds.
    RewardManager::get_Instance()->set_NotifyMode(firstRequest ? kFirstDrawMode : kDrawMode);
    return RequestParams::Build(record, RequestDone::FromLambda([boxId, onDone](UserValueRecord* answer) {
                                    ApplyDrawAnswer(boxId, answer, onDone);
                                }));
}

void PrizeBoxRequests::ApplyDrawAnswer(int32_t boxId, UserValueRecord* answer, Done* onDone)
{
    int32_t tickets = 0, prizeId = 0, drawn = 0;
    // All three numbers (C the tickets left, D the prize id, E its drawn count) are parsed before
    // anything is stored. One bad field therefore leaves PrizeBoxData untouched and onDone
    // uncalled.
    if (answer == nullptr || !PrizeAnswerNumber(answer, answer->GetC(), tickets) ||
        !PrizeAnswerNumber(answer, answer->GetD(), prizeId) || !PrizeAnswerNumber(answer, answer->GetE(), drawn))
        return;
    // A draw that the data refuses ends here too, so onDone runs only after the stored counts have
    // changed.
    if (!PrizePanelData()->ApplyDraw(boxId, tickets, prizeId, drawn))
        return;
    if (onDone != nullptr)
        onDone->Invoke();
}

bool PrizeBoxRequests::RequestReset(int32_t boxId, Done* onDone)
{
    auto* record = cv::New<UserValueRecord>(kResetCommand);
    record->SetB(cv::DecimalText(boxId));
    return RequestParams::Build(record, RequestDone::FromLambda([boxId, onDone](UserValueRecord* answer) {
                                    // No field of the answer is read: its arrival alone means the
                                    // reset is applied to the captured box, while a null answer
                                    // changes nothing.
                                    if (answer == nullptr)
                                        return;
                                    PrizePanelData()->ApplyReset(boxId);
                                    if (onDone != nullptr)
                                        onDone->Invoke();
                                }));
}

void PrizeBoxRequests::ShowPrize(int32_t boxId, int32_t index, System::Object* a, System::Object* b, System::Object* c,
                                 System::Object* amount)
{
    PrizeEntry* prize = PrizePanelData()->GetPrize(boxId, index);
    if (prize == nullptr)
        return;
    // A prize without a reward key is looked up by its own id as text: id 12 with an empty key
    // gives "12".
    const cv::Str key = cv::Str::IsNullOrEmpty(prize->rewardKey) ? cv::DecimalText(prize->id) : prize->rewardKey;
    RewardManager::get_Instance()->SetupWidgetsByName(prize->rewardKindName, key.Get(), prize->rewardAmount, a, b, c,
                                                      amount, nullptr);
}

// --- The panel -----------------------------------------------------------------------------------

void PrizeBoxPanel::Initialise()
{
    using ScreenParts::ChildAt;
    // Meant to run once, since a second call would add another set of rows and cells. The child
    // paths must match the prefab's layout.
    cachedTransform = get_transform();
    listArea = ChildAt(cachedTransform, {1, 0});
    gridRoot = ChildAt(cachedTransform, {0, 0, 0, 0});
    gridScrollView = gridRoot != nullptr ? ScreenParts::PartOf<NGUI::UIScrollView>(gridRoot->get_parent()) : nullptr;
    boxWrap = ScreenParts::PartAt<NGUI::UIWrapContent>(listArea, {0});
    // The scroll view is not required here; ShowBoxContents tests it before use.
    if (boxWrap == nullptr || gridRoot == nullptr || !ScreenParts::IsLive(listRowPrefab) || !ScreenParts::IsLive(gridCellPrefab))
    {
        GameLog::Error(CV_LIT(u"The prize box panel lacks its list, its grid or a prefab: nothing is built"));
        return;
    }
    for (int32_t i = 0; i < kRowCount; ++i)
    {
        VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(boxWrap->get_gameObject(), listRowPrefab);
        row->set_name(cv::DecimalText(i));
        if (auto* button = row->GetComponent<NGUI::UIButton>(); ScreenParts::IsLive(button))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&PrizeBoxPanel::OnBoxClicked>(this));
    }
    // The wrap content works on the children it has collected, so this must come after the rows
    // are added.
    boxWrap->CollectActiveChildren();
    boxWrap->onInitializeItem = cv::Bind<&PrizeBoxPanel::InitBoxRow>(this);
    // The grid gets as many cells as the box with the most prizes needs, capped at kMaxPrizes.
    // With boxes of 4, 9 and 6 prizes, 9 cells are made and the smaller boxes leave the rest
    // hidden.
    int32_t cells = 0;
    for (AreaRecord* box : *PrizePanelBoxes()->GetAll())
        if (box != nullptr)
            cells = std::max(cells, PrizePanelData()->GetPrizeCount(box->id));
    cells = std::min<int32_t>(cells, PrizeBoxData::kMaxPrizes);
    for (int32_t u = 0; u < cells; ++u)
    {
        VexraEngine::GameObject* cell = NGUI::NGUITools::AddChild(gridRoot->get_gameObject(), gridCellPrefab);
        cell->set_name(cv::DecimalText(u));
        // Cells fill row by row, downwards along negative y: u = kColumns is the first cell of the
        // second row, at x 0 and y -kCellHeight.
        cell->get_transform()->set_localPosition(
            Vector3f(kCellWidth * static_cast<float>(u % kColumns), -kCellHeight * static_cast<float>(u / kColumns), 0.0f));
    }
    firstDrawRequest = true;
}

void PrizeBoxPanel::DefaultSelection()
{
    // An id of 0 means nothing is selected. The table's first box is then taken whether or not the
    // user owns it, and an empty table leaves the id at 0.
    if (selectedBoxId != 0)
        return;
    if (AreaRecord* first = PrizePanelBoxes()->Count() > 0 ? PrizePanelBoxes()->GetAt(0) : nullptr)
        selectedBoxId = first->id;
}

void PrizeBoxPanel::Refresh()
{
    DefaultSelection();
    ShowList();
    ShowBoxContents();
    GameFieldManager* guides = GameFieldManager::GetInstance();
    if (guides != nullptr && guides->CanInteract(kGuideKind) && guides->GetCurrentGuide() == kGuideKind)
    {
        // The list of owned boxes may lack the box that guide step 1 points at, so the full list
        // is drawn before the guide starts.
        if (!showAllBoxes)
        {
            showAllBoxes = true;
            ShowList();
        }
        ContinueGuide();
    }
}

void PrizeBoxPanel::ShowList()
{
    if (boxWrap == nullptr)
        return;
    VexraEngine::Transform* notice = ScreenParts::IsLive(listArea) ? listArea->Find(CV_LIT(kEmptyName)) : nullptr;
    int32_t count = 0;
    if (showAllBoxes)
        count = PrizePanelData()->CountBoxes();
    else
        count = PrizePanelData()->CountOwnedBoxes();
    // Only the owned list can count as empty. With no owned box the notice replaces the list and
    // ShowBoxContents hides every cell; with all boxes shown the flag stays false.
    listEmpty = !showAllBoxes && count <= 0;
    ScreenParts::SetShown(boxWrap->get_transform(), !listEmpty);
    ScreenParts::SetShown(notice, listEmpty);
    boxWrap->ShowFirstItems(std::max(count, 0));
    boxWrap->RepositionChildren(false, 0);
}

// Called by the wrap content whenever a row is given a data index. Rows are reused while
// scrolling, so each visible part must be set again here, including the states that switch
// something off.
void PrizeBoxPanel::InitBoxRow(VexraEngine::GameObject* row, int32_t, int32_t dataIndex)
{
    if (!ScreenParts::IsLive(row))
        return;
    PrizeBoxData* data = PrizePanelData();
    int32_t boxId = 0;
    if (showAllBoxes)
    {
        // The full list is ordered by the record's number, which starts at 1: index 0 shows the
        // box numbered 1. A number without a record hides its row.
        AreaRecord* numbered = PrizePanelBoxes()->Find([&](AreaRecord* r) { return r->number == dataIndex + 1; });
        boxId = numbered != nullptr ? numbered->id : 0;
    }
    else if (dataIndex >= 0 && dataIndex < data->CountOwnedBoxes())
        boxId = data->GetOwnedBoxId(dataIndex);
    AreaRecord* definition = boxId != 0 ? PrizePanelBoxes()->Get(boxId) : nullptr;
    row->SetActive(definition != nullptr);
    if (definition == nullptr)
        return;
    VexraEngine::Transform* t = row->get_transform();
    auto* title = ScreenParts::PartAt<NGUI::UILabel>(t, {0});
    PrizeText(title, cv::Format(CV_LIT(kTitleFormat), data->GetTierName(definition->areaKind),
                                Localization::Get(definition->areaKey), Localization::Get(CV_LIT(kTitleSuffixKey))));
    // Both colours are set explicitly, as the row may still carry the grey of the box it showed
    // before.
    if (title != nullptr)
        title->set_color(data->GetTicketValue(boxId) <= 0 ? kPrizeGrey : kPrizeWhite);
    PrizeText(ScreenParts::PartAt<NGUI::UILabel>(t, {4}), cv::DecimalText(data->GetTicketCount(boxId)));
    IntTag* tag = row->GetComponent<IntTag>();
    if (!ScreenParts::IsLive(tag))
        tag = row->AddComponent<IntTag>();
    // OnBoxClicked and the guide identify a row by this tag, not by its position, which changes
    // meaning as the list scrolls.
    tag->set_Value(boxId);
    // Child 2 is the selection mark. Setting it here keeps it right for a selected box that
    // scrolls out of view and back.
    ScreenParts::SetShown(ScreenParts::ChildAt(t, 2), boxId == selectedBoxId);
}

VexraEngine::Transform* PrizeBoxPanel::CellAt(int32_t index) const { return ScreenParts::ChildAt(gridRoot, index); }

void PrizeBoxPanel::ShowBoxContents()
{
    DefaultSelection();
    PrizeBoxData* data = PrizePanelData();
    if (ScreenParts::IsLive(cachedTransform))
        if (VexraEngine::Transform* tickets = cachedTransform->Find(CV_LIT(kTicketName)))
            PrizeText(ScreenParts::PartAt<NGUI::UILabel>(tickets, {0}), cv::DecimalText(data->GetTicketCount(selectedBoxId)));
    const int32_t count = data->GetPrizeCount(selectedBoxId);
    // The cell count is fixed by Initialise and is independent of this box's prize count.
    const int32_t cells = ScreenParts::IsLive(gridRoot) ? gridRoot->get_childCount() : 0;
    for (int32_t j = 0; j < cells; ++j)
    {
        VexraEngine::Transform* cell = CellAt(j);
        // With 12 cells and a box of 9 prizes, cells 0-8 are filled and 9-11 hidden.
        const bool shown = !listEmpty && j < count;
        ScreenParts::SetShown(cell, shown);
        if (!shown)
            continue;
        using ScreenParts::PartAt;
        PrizeBoxRequests::ShowPrize(selectedBoxId, j, PartAt<NGUI::UISprite>(cell, {0}), PartAt<NGUI::UISprite>(cell, {1}),
                                    PartAt<NGUI::UISprite>(cell, {2}), PartAt<NGUI::UILabel>(cell, {3}));
        const int32_t total = data->GetPrizeTotal(selectedBoxId, j);
        const int32_t drawn = data->GetPrizeDrawn(selectedBoxId, j);
        if (auto* remaining = PartAt<NGUI::UILabel>(cell, {4}))
        {
            // The subtraction is done in 64 bits so that it cannot overflow. A total of 10 with 3
            // drawn passes 7 and 10 to the format.
            remaining->set_text(cv::Format(CV_LIT(kRemainingFormat), int64_t{total} - drawn, total));
            remaining->set_color(drawn < total ? kPrizeCyan : kPrizeRed);
        }
        // Child 5 marks a prize that is used up; it appears at the same point where the count
        // turns red.
        ScreenParts::SetShown(ScreenParts::ChildAt(cell, 5), drawn >= total);
    }
    if (ScreenParts::IsLive(gridScrollView) && count > 0 && !listEmpty)
    {
        // Each redraw returns the grid to its start, and dragging is enabled only for boxes with
        // more than kScrollAbove prizes.
        gridScrollView->SetDragAmount(0.0f, 0.0f);
        gridScrollView->set_enabled(count > kScrollAbove);
    }
}

void PrizeBoxPanel::OnBoxClicked()
{
    // NGUI sets current only while a button's click callbacks run, so this method does nothing
    // when called from elsewhere.
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button))
        return;
    const int32_t boxId = IntTag::ValueOn(button, 0);
    // The old mark is removed while selectedBoxId still holds the previous box, so this loop must
    // stay ahead of the assignment below. Clicking the selected box again clears its mark and then
    // sets it back.
    if (boxWrap != nullptr)
        for (int32_t i = 0; i < boxWrap->get_transform()->get_childCount(); ++i)
        {
            VexraEngine::Transform* row = boxWrap->get_transform()->GetChild(i);
            if (IntTag::ValueOn(row, 0) == selectedBoxId)
                ScreenParts::SetShown(ScreenParts::ChildAt(row, 2), false);
        }
    ScreenParts::SetShown(ScreenParts::ChildAt(button->get_transform(), 2), true);
    selectedBoxId = boxId;
    ShowBoxContents();
}

void PrizeBoxPanel::OnToggleClicked()
{
    // Switching lists keeps the selected box; child 0 of the button is the tick for showing all
    // boxes.
    showAllBoxes = !showAllBoxes;
    if (NGUI::UIButton* button = NGUI::UIButton::current; ScreenParts::IsLive(button))
        ScreenParts::SetShown(ScreenParts::ChildAt(button->get_transform(), 0), showAllBoxes);
    ShowList();
}

bool PrizeBoxPanel::OnDrawClicked()
{
    // The checks run in order and the first that fails ends the click without a request: either
    // storage full, then the unit roster full, which offers to expand it, then no ticket for the
    // box. The result tells whether a request was sent, not whether a prize was won.
    if (ServerStorage::get_Instance()->IsFull(1) || UserStorage::get_Instance()->IsFull(1))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kStorageFullKey));
        return false;
    }
    if (UnitRosterManager::get_Instance()->IsFull())
    {
        UnitRosterManager::get_Instance()->ConfirmCapacityExpansion();
        return false;
    }
    if (PrizePanelData()->GetTicketCount(selectedBoxId) <= 0)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNoTicketKey));
        return false;
    }
    const bool sent = PrizeBoxRequests::RequestDraw(selectedBoxId, firstDrawRequest, cv::Bind<&PrizeBoxPanel::OnDrawDone>(this));
    firstDrawRequest = false;
    return sent;
}

void PrizeBoxPanel::OnResetClicked()
{
    // A box from which nothing has been drawn is refused before the user is asked. Otherwise only
    // the question is shown here, and the request goes out from ResetConfirmed.
    if (!PrizePanelData()->HasDrawnPrizes(selectedBoxId))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNothingToResetKey));
        return;
    }
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kConfirmResetKey)), cv::Bind<&PrizeBoxPanel::ResetConfirmed>(this),
                            nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void PrizeBoxPanel::ResetConfirmed() { PrizeBoxRequests::RequestReset(selectedBoxId, cv::Bind<&PrizeBoxPanel::OnResetDone>(this)); }

void PrizeBoxPanel::OnDrawDone()
{
    // The draw changed both the prize's drawn count in the grid and the ticket count shown on the
    // box's row, so both are redrawn.
    ShowBoxContents();
    ShowList();
}

void PrizeBoxPanel::OnResetDone()
{
    MessageBoxManager::ShowMessageKey(CV_LIT(kResetDoneKey));
    ShowBoxContents();
}

void PrizeBoxPanel::ContinueGuide()
{
    // The guide calls back into this method to advance. The first call has step 0, shows number 1
    // without a target and leaves guideStep at 1; the call with step 6 shows number 7, and later
    // calls return at once.
    const int32_t step = guideStep++;
    if (step >= 7)
        return;
    VexraEngine::Transform* target = nullptr;
    VexraEngine::Transform* root = cachedTransform;
    auto named = [&](cv::Str name) { return ScreenParts::IsLive(root) ? root->Find(name) : nullptr; };
    switch (step)
    {
    case 1:
        // The row is found by its box id among the wrap content's children; if none carries it,
        // the step is shown without a target.
        if (boxWrap != nullptr)
            for (int32_t i = 0; i < boxWrap->get_transform()->get_childCount(); ++i)
                if (VexraEngine::Transform* row = boxWrap->get_transform()->GetChild(i); IntTag::ValueOn(row, 0) == kGuideBoxId)
                    target = row;
        break;
    case 2: target = named(CV_LIT(kGuideListName)); break;
    case 3:
    case 4:
        // Steps 3 and 4 share one pointer object, which is moved onto a different grid cell each
        // time. If the cell is not found, the pointer stays where it is and is still the target.
        target = named(CV_LIT(kGuidePointerName));
        if (VexraEngine::Transform* cell = ScreenParts::IsLive(gridRoot) ? gridRoot->Find(step == 3 ? cv::Str(CV_LIT(kGuideCellA)) : cv::Str(CV_LIT(kGuideCellB))) : nullptr;
            target != nullptr && cell != nullptr)
            target->set_position(cell->get_position());
        break;
    case 5: target = named(CV_LIT(kGuideDrawName)); break;
    case 6: target = named(CV_LIT(kGuideResetName)); break;
    default: break;
    }
    // guideStep was already raised above, so the number passed is step + 1.
    if (GameFieldManager* guides = GameFieldManager::GetInstance())
        guides->Show(kGuideKind, guideStep, target, cv::Bind<&PrizeBoxPanel::ContinueGuide>(this));
}
}  // namespace Game
