/*
 * Offers the units that can stand for one member and puts the player's choice into the group
 * manager. ReceiveCall stores the member id, Awake builds and wires the rows, and each showing
 * runs Refresh, which fetches the candidates and has the wrap content fill its rows through
 * InitRow. InitRow leaves the unit's key in the row's tag; the chosen mark and both click handlers
 * find the unit again by that key, so the rows have to be filled before MarkChosen runs.
 */
#include "Game/UI/Screens/CharacterGroups/GroupMemberPickPanel.h"

#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupListScreen.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupParts.h"
#include "Game/UI/Widgets/UISpringToTarget.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIPanel.h"

namespace Game
{

namespace
{
// Searches the manager's candidate list, not the panel's field, so a key counts only while the
// manager still holds its unit. Gives null when there is no list or no match.
CharacterUnitModel* CandidateByKey(int64_t key)
{
    if (cv::List<CharacterUnitModel*>* all = CharacterGroupManager::get_Instance()->get_Candidates())
        for (CharacterUnitModel* unit : *all)
            if (unit != nullptr && unit->GetUnitKey() == key)
                return unit;
    return nullptr;
}
}  // namespace

void GroupMemberPickPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t id = 0;
    // Another call name, or a first argument that does not read as a number, leaves the earlier
    // member id in place.
    if (call == cv::Str(CV_LIT(kMemberIdCall)) && ScreenParts::ArgNumber(args, 0, id))
        memberId = id;
}

void GroupMemberPickPanel::Awake()
{
    VexraEngine::Transform* at = get_transform();
    listRoot = ScreenParts::ChildAt(at, {0, 0});
    scrollView = ScreenParts::PartOf<NGUI::UIScrollView>(listRoot);
    wrapContent = ScreenParts::PartAt<NGUI::UIWrapContent>(listRoot, {0});
    rowContainer = ScreenParts::ChildAt(at, {0, 0, 0});
    // OnShown returns while this is null, so a showing before Awake does nothing.
    candidates = cv::New<cv::List<CharacterUnitModel*>>();
    if (!ScreenParts::IsLive(wrapContent))
        return;
    if (ScreenParts::IsLive(rowPrefab))
        for (int32_t i = 0; i < kRowCount; ++i)
        {
            VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(wrapContent->get_gameObject(), rowPrefab);
            row->SetActive(true);
            // The same handler serves every row; it learns which one was clicked from
            // UIButton::current.
            if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(row->get_transform()))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&GroupMemberPickPanel::OnRowClicked>(this));
            if (auto* choose = ScreenParts::PartAt<NGUI::UIButton>(row->get_transform(), {2}))
                NGUI::EventDelegate::Add(choose->onClick, cv::Bind<&GroupMemberPickPanel::OnChooseClicked>(this));
        }
    if (ScreenParts::IsLive(scrollView))
        scrollView->SetDragAmount(0.0f, 0.0f);
    // Only active children are collected, so the rows must have been added and switched on by now.
    // The callback is bound last, so nothing in Awake runs InitRow.
    wrapContent->CollectActiveChildren();
    wrapContent->onInitializeItem = cv::Bind<&GroupMemberPickPanel::InitRow>(this);
}

void GroupMemberPickPanel::OnShown()
{
    if (candidates == nullptr)
        return;
    CharacterGroupManager::get_Instance()->Refresh();
    Refresh();
}

void GroupMemberPickPanel::Refresh()
{
    CharacterGroupManager* groups = CharacterGroupManager::get_Instance();
    groups->Refresh();
    // Set before the wrap content is told to show items, because InitRow reads this list while the
    // rows are being filled.
    candidates = groups->GetCandidates(memberId);
    if (!ScreenParts::IsLive(wrapContent))
        return;
    wrapContent->ShowFirstItems(candidates->get_Count());
    wrapContent->RepositionChildren();
    if (ScreenParts::IsLive(scrollView))
    {
        scrollView->SetDragAmount(0.0f, 0.0f);
        if (NGUI::UIPanel* panel = scrollView->get_panel(); ScreenParts::IsLive(panel))
        {
            // Read after the drag is reset, so it belongs to the top of the list. A scroll view
            // moves its panel and the clip opposite ways, hence the turned signs: an offset of (0,
            // -120) gives the target (0, 120).
            const Vector2f clip = panel->get_clipOffset();
            SpringPanelMover::Begin(panel->get_gameObject(), Vector3f(-clip.x, -clip.y, 0.0f),
                                    CharacterGroupListScreen::kSpringStrength);
        }
    }
    // Restores the mark of a choice made earlier. This has to follow the filling of the rows,
    // since MarkChosen compares their tags; the first chosen unit of this character settles it.
    if (cv::List<CharacterUnitModel*>* chosen = groups->get_Chosen())
        for (CharacterUnitModel* unit : *chosen)
            if (unit != nullptr && unit->data != nullptr && unit->data->characterId == memberId)
            {
                MarkChosen(unit->GetUnitKey());
                break;
            }
}

void GroupMemberPickPanel::InitRow(VexraEngine::GameObject* row, int32_t, int32_t realIndex)
{
    if (!ScreenParts::IsLive(row) || candidates == nullptr)
        return;
    // Recycled rows past the end of the data are switched off: with four candidates, real indexes
    // 4 and 5 are hidden. Such a row keeps its old tag, which is why MarkChosen also tests the
    // active state.
    if (realIndex < 0 || realIndex > wrapContent->maxIndex || realIndex >= candidates->get_Count())
    {
        row->SetActive(false);
        return;
    }
    row->SetActive(true);
    CharacterUnitModel* unit = (*candidates)[realIndex];
    if (unit == nullptr)
        return;
    VexraEngine::Transform* at = row->get_transform();
    GroupScreenParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(at, {1, 0}), cv::DecimalText(unit->GetStatA()));
    GroupScreenParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(at, {1, 1}), cv::DecimalText(unit->GetStatB()));
    GroupScreenParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(at, {1, 2}), cv::DecimalText(unit->GetStatC()));
    CharacterRecord* character = GroupScreenParts::FindCharacter(unit->data != nullptr ? unit->data->characterId : 0);
    if (character == nullptr)
        return;
    auto* portrait = ScreenParts::PartAt<NGUI::UISprite>(at, {0, 0});
    GroupScreenParts::SetSprite(portrait, character->assetKey);
    VexraEngine::Transform* markA = GroupScreenParts::Named(at, GroupScreenParts::kMarkA);
    VexraEngine::Transform* markB = GroupScreenParts::Named(at, GroupScreenParts::kMarkB);
    if (CharacterGroupManager::IsUnitUsable(unit))
    {
        GroupScreenParts::SetTint(portrait, 1.0f);
        ScreenParts::SetShown(markA, false);
        ScreenParts::SetShown(markB, false);
    }
    else
    {
        GroupScreenParts::SetTint(portrait, 0.2f);
        // Eligibility is tested first, so a unit that is both ineligible and engaged shows mark A
        // alone.
        if (!CharacterGroupManager::IsEligible(unit))
        {
            ScreenParts::SetShown(markA, true);
            ScreenParts::SetShown(markB, false);
        }
        else if (unit->ConsumeFlag1() > 0)
        {
            ScreenParts::SetShown(markA, false);
            ScreenParts::SetShown(markB, true);
        }
    }
    // This key is what ties the recycled row to its present unit for the marks and the clicks.
    if (LongTag* tag = ScreenParts::PartOf<LongTag>(at))
        tag->set_Value(unit->GetUnitKey());
}

bool GroupMemberPickPanel::MarkChosen(int64_t unitKey)
{
    CharacterUnitModel* unit = CandidateByKey(unitKey);
    // A refusal here leaves the marks and the manager's choice as they were.
    if (unit == nullptr || !CharacterGroupManager::IsUnitUsable(unit) || !ScreenParts::IsLive(rowContainer))
        return false;
    bool found = false;
    // Runs through all rows without stopping at the match, so the mark leaves the former row in
    // the same pass that sets it on the new one.
    for (int32_t i = 0; i < rowContainer->get_childCount(); ++i)
    {
        VexraEngine::Transform* row = rowContainer->GetChild(i);
        const bool holds = row->get_gameObject()->get_activeSelf() && LongTag::ValueOn(row, 0) == unitKey;
        ScreenParts::SetShown(ScreenParts::ChildAt(row, 4), holds);
        if (holds)
        {
            // Stored only when an active row holds the key: a candidate scrolled out of the rows
            // is not chosen, and the result is false.
            CharacterGroupManager::get_Instance()->PutChosen(unit);
            found = true;
        }
    }
    return found;
}

void GroupMemberPickPanel::OnRowClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button))
        return;
    // The row's own button sits on the object that carries the tag, so the key is read directly
    // from it; zero or less means no unit.
    const int64_t key = LongTag::ValueOn(button, 0);
    if (key <= 0)
        return;
    if (CharacterUnitModel* unit = CandidateByKey(key))
        PopupManager::GetInstance()->ShowPopup2Variant2(unit);
}

void GroupMemberPickPanel::OnChooseClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button))
        return;
    // The choose button is a child of the row, so the tag is looked for upwards from it.
    LongTag* tag = button->GetComponentInParent<LongTag>();
    if (ScreenParts::IsLive(tag))
        Choose(tag->get_Value());
}

bool GroupMemberPickPanel::Choose(int64_t unitKey)
{
    // A refused unit leaves the popup open for another choice.
    if (!MarkChosen(unitKey))
        return false;
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
    return true;
}
}  // namespace Game
