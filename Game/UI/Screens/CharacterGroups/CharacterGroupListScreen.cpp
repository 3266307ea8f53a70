/*
 * Runs a list of character groups in two tabs, one for groups picked by level band and one for
 * collections made of other groups. Awake loads the groups and builds a fixed pool of rows per
 * tab; OnShown then settles the category, and ApplyCategory turns that into the visible tab and,
 * for a band, a new filter. Rows are reused while scrolling, so a click finds its group through
 * the LongTag written at binding. Claims go out one at a time through the group manager, and the
 * answer updates the rows already bound in place.
 */
#include "Game/UI/Screens/CharacterGroups/CharacterGroupListScreen.h"

#include <cfloat>

#include "Game/Common/Localization.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupOrder.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupParts.h"
#include "Game/UI/Widgets/UISpringToTarget.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIPanel.h"

namespace Game
{

namespace
{
CharacterGroupManager* ListGroups() { return CharacterGroupManager::get_Instance(); }

// The group id of the nearest LongTag from the clicked button's parent upwards (0: none).
int64_t ClickedRowId()
{
    // NGUI sets the current button only while it runs that button's click delegates, so this has
    // to be called from inside a click handler, not later from a callback.
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button))
        return 0;
    VexraEngine::Transform* parent = button->get_transform()->get_parent();
    if (!ScreenParts::IsLive(parent))
        return 0;
    LongTag* tag = parent->GetComponentInParent<LongTag>();
    return ScreenParts::IsLive(tag) ? tag->get_Value() : 0;
}

// Guards the casts from a 64-bit tag to a 32-bit group id. Zero is refused because it stands for a
// missing tag; INT32_MIN is refused as well.
bool FitsId(int64_t value) { return value > INT32_MIN && value <= INT32_MAX && value != 0; }

// The member list's category of a band (1..5 give 0..4); -1 for a band the bar has no entry of
// (a fault of the master data: nothing is selected for it).
int32_t CategoryOfBand(int32_t band)
{
    return band >= 1 && band <= CharacterGroupListScreen::kCollectionCategory ? band - 1 : -1;
}
}  // namespace

// --- the list tab ---------------------------------------------------------------------------------

CharacterGroupListTab::CharacterGroupListTab(VexraEngine::Transform* listRoot, NGUI::UIScrollView* view,
                                             NGUI::UIWrapContent* wrap)
    : root(listRoot), scrollView(view), wrapContent(wrap)
{
    allGroups = cv::New<cv::List<CharacterGroupRecord*>>();
    shownGroups = cv::New<cv::List<CharacterGroupRecord*>>();
}

// Replaces the shown list but leaves the rows as they are; Refresh has to follow before they match
// the new list.
void CharacterGroupListTab::Filter(int32_t band) { shownGroups = CharacterGroupOrder::Filter(allGroups, band); }

// An index outside the shown list gives null, which the row bindings take as nothing to fill.
CharacterGroupRecord* CharacterGroupListTab::ShownAt(int32_t index) const
{
    return shownGroups != nullptr && index >= 0 && index < shownGroups->get_Count() ? (*shownGroups)[index] : nullptr;
}

// Creates the row pool once. The shown list must already be filtered, because the closing Refresh
// lays the rows out by its count. Without a prefab no rows are added, but the children already
// there are still collected and given the callback.
void CharacterGroupListTab::BuildRows(VexraEngine::GameObject* prefab, int32_t count, RowCallback* created,
                                      NGUI::UIWrapContent::InitializeItem* initialise)
{
    if (!ScreenParts::IsLive(wrapContent))
        return;
    if (ScreenParts::IsLive(prefab))
        for (int32_t i = 0; i < count; ++i)
        {
            VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(wrapContent->get_gameObject(), prefab);
            // A row copied from an inactive prefab is a row all the same: the wrap content takes it.
            row->SetActive(true);
            // Runs once per row object, not per binding, which makes it the place to attach click
            // handlers.
            if (created != nullptr)
                created->Invoke(row->get_transform());
        }
    if (ScreenParts::IsLive(scrollView))
        scrollView->SetDragAmount(0.0f, 0.0f);
    // Collecting comes after the rows exist and are active, and the callback is set before Refresh
    // so that the first layout can already bind them.
    wrapContent->CollectActiveChildren();
    wrapContent->onInitializeItem = initialise;
    Refresh();
    // Both tabs end hidden; ApplyCategory later shows the one that belongs to the category.
    ScreenParts::SetShown(root, false);
}

// Lays the rows out again from the first entry and brings the view back to its start, so the
// former scroll place is lost. A missing shown list counts as empty.
void CharacterGroupListTab::Refresh()
{
    if (!ScreenParts::IsLive(wrapContent))
        return;
    wrapContent->ShowFirstItems(shownGroups != nullptr ? shownGroups->get_Count() : 0);
    wrapContent->RepositionChildren();
    if (!ScreenParts::IsLive(scrollView))
        return;
    scrollView->SetDragAmount(0.0f, 0.0f);
    if (NGUI::UIPanel* panel = scrollView->get_panel(); ScreenParts::IsLive(panel))
    {
        // A scrolled panel's position is the opposite of its clip offset: an offset of (0, -120)
        // gives the spring target (0, 120, 0).
        const Vector2f clip = panel->get_clipOffset();
        NGUI::SpringPanel* spring = SpringPanelMover::Begin(panel->get_gameObject(), Vector3f(-clip.x, -clip.y, 0.0f),
                                                            CharacterGroupListScreen::kSpringStrength);
        // The first showing's target is the list's top: the home a jump to a row counts from.
        if (ScreenParts::IsLive(spring) && homePosition.x == 0.0f && homePosition.y == 0.0f && homePosition.z == 0.0f)
            homePosition = spring->target;
    }
}

// --- set-up and showing ---------------------------------------------------------------------------

CharacterGroupListTab* CharacterGroupListScreen::Tab(int32_t index) const
{
    // Null before Awake has made the tabs and for an index outside them; index 0 is the band tab,
    // 1 the collection tab.
    return tabs != nullptr && index >= 0 && index < tabs->get_Count() ? (*tabs)[index] : nullptr;
}

// The order matters: tabs first, then their groups, then the filters, then the rows, since
// building rows ends in a layout of the filtered list.
void CharacterGroupListScreen::Awake()
{
    cachedTransform = get_transform();
    noticeLabel = ScreenParts::PartAt<NGUI::UILabel>(cachedTransform, {0, 2});
    categoryBar = GroupScreenParts::Named(cachedTransform, kCategoryBarName);
    pointsLabel = ScreenParts::PartOf<NGUI::UILabel>(GroupScreenParts::Named(cachedTransform, kPointsName));
    // No category has been applied yet; OnShown recognises this value and falls back to the first
    // category.
    currentCategory = -1;
    tabs = cv::New<cv::List<CharacterGroupListTab*>>();
    for (int32_t i = 0; i < 2; ++i)
    {
        // The tab roots are the first two children of child 0; the notice label is the third.
        VexraEngine::Transform* root = ScreenParts::ChildAt(cachedTransform, {0, i});
        tabs->Add(cv::New<CharacterGroupListTab>(root, ScreenParts::PartOf<NGUI::UIScrollView>(root),
                                                 ScreenParts::PartAt<NGUI::UIWrapContent>(root, {0})));
    }
    Tab(0)->allGroups = CharacterGroupManager::GetGroupsOfTypeA();
    Tab(1)->allGroups = CharacterGroupManager::GetGroupsOfTypeB();
    CharacterGroupOrder::CheckSubGroupLinks(Tab(1)->allGroups);
    // Each category entry's button selects its category.
    for (int32_t i = 0; ScreenParts::IsLive(categoryBar) && i < categoryBar->get_childCount(); ++i)
        if (auto* entry = ScreenParts::PartOf<NGUI::UIButton>(categoryBar->GetChild(i)))
            NGUI::EventDelegate::Add(entry->onClick, cv::Bind<&CharacterGroupListScreen::OnCategoryClicked>(this));
    // This filter lasts until ApplyCategory sets the band of the chosen category. The collection
    // tab's filter below stays in force, since nothing in the screen replaces it.
    Tab(0)->Filter(0);
    Tab(1)->Filter(-1);
    Tab(0)->BuildRows(firstKindRowPrefab, kFirstKindRows, cv::Bind<&CharacterGroupListScreen::AttachFirstKindButtons>(this),
                      cv::Bind<&CharacterGroupListScreen::InitFirstKindRow>(this));
    Tab(1)->BuildRows(secondKindRowPrefab, kSecondKindRows,
                      cv::Bind<&CharacterGroupListScreen::AttachSecondKindButtons>(this),
                      cv::Bind<&CharacterGroupListScreen::InitSecondKindRow>(this));
    // Decides whether the first showing opens on the band of the current group, which applies just
    // to groups of the first tab's type. OnShown clears the flag once it has used it.
    CharacterGroupRecord* current = ListGroups()->get_CurrentGroup();
    openOnCurrentGroupBand =
        current != nullptr && current->categoryKey == cv::Str(CV_LIT(CharacterGroupManager::TypeA));
    if (ScreenParts::IsLive(noticeLabel))
        noticeLabel->get_gameObject()->SetActive(false);
}

void CharacterGroupListScreen::OnShown()
{
    if (tabs == nullptr)
        return;
    const int32_t entries = ScreenParts::IsLive(categoryBar) ? categoryBar->get_childCount() : 0;
    // The label index runs one behind the number: with six entries, entries 0 to 4 are numbered 1
    // to 5 and the last one, the collection, keeps its own text.
    for (int32_t i = 1; i < entries; ++i)
        GroupScreenParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(categoryBar, {i - 1, 0}),
                cv::Concat({Localization::Get(CV_LIT(kCategoryKey)), CV_LIT(kCategorySeparator), cv::DecimalText(i)}));
    SharedItemView* bar = ScreenParts::PartOf<SharedItemView>(categoryBar);
    CharacterGroupRecord* current = ListGroups()->get_CurrentGroup();
    // A current group whose level has no category falls through to the normal choice below and
    // leaves the flag set.
    if (openOnCurrentGroupBand && current != nullptr && CategoryOfBand(current->level) >= 0)
    {
        const int32_t category = CategoryOfBand(current->level);
        if (ScreenParts::IsLive(bar))
            bar->SetSelected(category);
        if (currentCategory != category)
        {
            // Stored before the call because ApplyCategory takes the category from this field.
            currentCategory = category;
            ApplyCategory();
        }
        RefreshPoints();
        openOnCurrentGroupBand = false;
    }
    else
    {
        // On a later showing the category is kept and not applied again, so the list keeps its
        // filter and scroll place; just the bar's selection is restored.
        if (currentCategory == -1)
        {
            if (ScreenParts::IsLive(bar))
                bar->SetSelected(0);
            currentCategory = 0;
            ApplyCategory();
        }
        else if (ScreenParts::IsLive(bar))
            bar->SetSelected(currentCategory);
        RefreshPoints();
    }
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field != nullptr && field->CanInteract(kGuide))
        ShowGuideStep();
}

// Choosing the category already open does nothing; applying it again would send a band list back
// to its top.
void CharacterGroupListScreen::SelectCategory(int32_t index)
{
    if (index == currentCategory)
        return;
    currentCategory = index;
    ApplyCategory();
}

// Brings tabs, filter and badge in line with currentCategory, which the caller must have set. It
// does nothing while the tabs do not exist.
void CharacterGroupListScreen::ApplyCategory()
{
    CharacterGroupListTab* first = Tab(0);
    CharacterGroupListTab* second = Tab(1);
    if (first == nullptr || second == nullptr)
        return;
    const int32_t c = currentCategory;
    if (c < kCollectionCategory)
    {
        ScreenParts::SetShown(second->root, false);
        ScreenParts::SetShown(first->root, true);
        // Turns the category back into a band, the reverse of CategoryOfBand: category 2 shows
        // band 3. Refresh must follow, as the rows still hold the former band's groups.
        first->Filter(c + 1);
        first->Refresh();
    }
    else
    {
        ScreenParts::SetShown(second->root, true);
        ScreenParts::SetShown(first->root, false);
        // The collection list is never filtered again: it keeps every collection group and its place.
    }
    if (ScreenParts::IsLive(noticeLabel))
        noticeLabel->get_gameObject()->SetActive(false);
    // Opening a category clears its new badge; the badges of the other entries are left alone.
    ScreenParts::SetShown(GroupScreenParts::Named(ScreenParts::ChildAt(categoryBar, c), kNewBadgeName), false);
}

// Opens the group's category and springs its list to the group's row. The category is applied
// first because that rebuilds the shown list, and the row index must be counted in the new one.
void CharacterGroupListScreen::ScrollToGroup(int32_t category, CharacterGroupRecord* group)
{
    if (SharedItemView* bar = ScreenParts::PartOf<SharedItemView>(categoryBar))
        bar->SetSelected(category);
    if (category != currentCategory)
    {
        currentCategory = category;
        ApplyCategory();
    }
    // Categories 0 to 4 are bands and share the first tab; the one above them is the collection
    // tab.
    CharacterGroupListTab* tab = Tab(category > 4 ? 1 : 0);
    if (tab == nullptr || !ScreenParts::IsLive(tab->scrollView))
        return;
    const int32_t row = tab->shownGroups != nullptr ? tab->shownGroups->IndexOf(group) : -1;
    // With a home y of 10, rows 100 high and the group at index 3, the target y is 310.
    const Vector3f target(0.0f, tab->homePosition.y + static_cast<float>(row) * tab->ItemSize(), 0.0f);
    // The view is first shifted by the target plus 30, then the spring pulls it to the target
    // itself, so a target y of 310 means a shift of 340 and a resting place of 310.
    tab->scrollView->MoveRelative(Vector3f(0.0f, target.y + 30.0f, 0.0f));
    if (NGUI::UIPanel* panel = tab->scrollView->get_panel(); ScreenParts::IsLive(panel))
        SpringPanelMover::Begin(panel->get_gameObject(), target, kSpringStrength);
}

// Updates the points text and refills the current group's row if one is bound to it. It returns
// after the text when there is no current group or no band row for it.
void CharacterGroupListScreen::RefreshPoints()
{
    CharacterGroupManager* groups = ListGroups();
    GroupScreenParts::SetText(pointsLabel, Localization::Format(CV_LIT(kPointsKey), cv::BoxValue<int32_t>(CharacterGroupManager::GetCounterA()),
                                              cv::BoxValue<int32_t>(CharacterGroupManager::GetLimitB())));
    CharacterGroupRecord* current = groups->get_CurrentGroup();
    LevelBandRecord* band = groups->CurrentBandRow();
    CharacterGroupListTab* first = Tab(0);
    if (current == nullptr || band == nullptr || first == nullptr || !ScreenParts::IsLive(first->wrapContent))
        return;
    VexraEngine::Transform* rows = first->wrapContent->get_transform();
    // Rows are matched by tag, as their child order says nothing about the list position. A group
    // scrolled out of the pool matches no row and is read afresh at its next binding.
    for (int32_t i = 0; i < rows->get_childCount(); ++i)
        if (LongTag::ValueOn(rows->GetChild(i), 0) == current->id)
            FillFirstKindRow(rows->GetChild(i), current, band);
}

// Redoes only the state marks of the bound collection rows. A claim moves a group from state 1 to
// 2, and the badges treat both as done, so they need no refill for it.
void CharacterGroupListScreen::RefreshSecondKindStates()
{
    CharacterGroupListTab* second = Tab(1);
    if (second == nullptr || !ScreenParts::IsLive(second->wrapContent))
        return;
    VexraEngine::Transform* rows = second->wrapContent->get_transform();
    for (int32_t i = 0; i < rows->get_childCount(); ++i)
    {
        VexraEngine::Transform* row = rows->GetChild(i);
        const int64_t id = LongTag::ValueOn(row, 0);
        CharacterGroupRecord* group = FitsId(id) ? CharacterGroupManager::FindGroup(static_cast<int32_t>(id)) : nullptr;
        if (group == nullptr)
            break;
        ShowStateMarks(ScreenParts::ChildAt(row, 0), ScreenParts::ChildAt(row, 1), ScreenParts::ChildAt(row, 2), group);
    }
}

// Shows one guide step and passes itself as the callback, so each call moves the guide on by one.
// Steps without a branch below are shown with a null target.
void CharacterGroupListScreen::ShowGuideStep()
{
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field == nullptr)
        return;
    int32_t s = guideStep;
    // Step 2 points at the first category tab, which is pointless when that category is already
    // open, so the guide goes straight on to the help target.
    if (s == 2 && currentCategory == 0)
        s = 3;
    // The end of the chain: the counter still moves on, but nothing is shown and no callback is
    // handed over.
    if (s > 4)
    {
        guideStep = s + 1;
        return;
    }
    VexraEngine::Transform* target = nullptr;
    if (s == 2)
        target = ScreenParts::ChildAt(GroupScreenParts::Named(cachedTransform, kGuideTabsName), 0);
    else if (s == 3)
        target = GroupScreenParts::Named(cachedTransform, kGuideHelpName);
    else if (s == 4)
    {
        // The topmost visible row's detail button.
        CharacterGroupListTab* first = Tab(0);
        VexraEngine::Transform* rows = first != nullptr && ScreenParts::IsLive(first->wrapContent) ? first->wrapContent->get_transform()
                                                                                      : nullptr;
        // Starts below any row position, so the first visible button is accepted. Larger y is
        // higher up: a row at -100 wins over one at -200. Positions are compared because reused
        // rows do not stay in child order.
        float best = -FLT_MAX;
        for (int32_t i = 0; rows != nullptr && i < rows->get_childCount(); ++i)
        {
            VexraEngine::Transform* button = ScreenParts::ChildAt(rows->GetChild(i), {0, 0});
            if (ScreenParts::IsLive(button) && button->get_gameObject()->get_activeInHierarchy() &&
                rows->GetChild(i)->get_localPosition().y > best)
            {
                best = rows->GetChild(i)->get_localPosition().y;
                target = button;
            }
        }
    }
    // Advanced before Show receives the callback, so that the callback finds the next step. With s
    // at 4, step 5 is shown and the next call ends the guide.
    guideStep = s + 1;
    field->Show(kGuide, s + 1, target, cv::Bind<&CharacterGroupListScreen::ShowGuideStep>(this));
}

// --- the buttons ----------------------------------------------------------------------------------

void CharacterGroupListScreen::OnCategoryClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    // The entry's IntTag (the bar tags its entries), else its place on the bar.
    if (ScreenParts::IsLive(button))
        SelectCategory(IntTag::ValueOn(button, button->get_transform()->GetSiblingIndex()));
}

void CharacterGroupListScreen::OnDetailClicked()
{
    const int64_t id = ClickedRowId();
    if (!FitsId(id))
        return;
    // Has to come before the popup opens, because popup 75 takes its group from the manager.
    ListGroups()->BeginGroup(static_cast<int32_t>(id));
    PopupManager::GetInstance()->ShowPopup75();
}

void CharacterGroupListScreen::OnClaimClicked()
{
    const int64_t id = ClickedRowId();
    if (FitsId(id))
        Claim(static_cast<int32_t>(id), NGUI::UIButton::current);
}

// Starts a claim and returns true once it is handed to the manager. It returns false while another
// claim is waiting or when the group is not claimable; the group is selected in the manager even
// then.
bool CharacterGroupListScreen::Claim(int32_t groupId, NGUI::UIButton* button)
{
    CharacterGroupManager* groups = ListGroups();
    groups->SelectGroup(groupId);
    if (claimInFlight != 0 || groups->GetState(groupId) != 1)
        return false;
    // The group and button are recorded before the send, so the answer handlers find them however
    // soon they run. A nonzero value also blocks further claims.
    claimInFlight = groupId;
    claimButton = ScreenParts::IsLive(button) ? button : nullptr;
    if (claimButton != nullptr)
        claimButton->set_isEnabled(false);
    // A send the request layer holds back stays registered and goes out later: the claim waits for
    // its answer or its failure either way.
    groups->SendAction81(groupId, cv::Bind<&CharacterGroupListScreen::OnClaimDone>(this),
                         cv::Bind<&CharacterGroupListScreen::OnClaimFailed>(this));
    return true;
}

// Ends a claim after a failure and also serves OnClaimDone as the common clean-up. The button is
// checked again because it may have been destroyed while the request was out.
void CharacterGroupListScreen::OnClaimFailed()
{
    if (ScreenParts::IsLive(claimButton))
        claimButton->set_isEnabled(true);
    claimButton = nullptr;
    claimInFlight = 0;
}

void CharacterGroupListScreen::OnClaimDone()
{
    // Copied first because the clean-up on the next line sets the field to 0, and
    // RefreshClaimedRows needs the id afterwards.
    const int32_t claimed = claimInFlight;
    OnClaimFailed();
    RefreshPoints();
    RefreshSecondKindStates();
    RefreshClaimedRows(claimed);
    PopupManager::GetInstance()->ShowPopup79();
}

void CharacterGroupListScreen::RefreshClaimedRows(int32_t groupId)
{
    // The claimed row's marks follow its new state at once, not only at its next binding.
    CharacterGroupListTab* first = Tab(0);
    CharacterGroupRecord* group = CharacterGroupManager::FindGroup(groupId);
    if (first == nullptr || group == nullptr || !ScreenParts::IsLive(first->wrapContent))
        return;
    VexraEngine::Transform* rows = first->wrapContent->get_transform();
    for (int32_t i = 0; i < rows->get_childCount(); ++i)
        if (VexraEngine::Transform* row = rows->GetChild(i); LongTag::ValueOn(row, 0) == groupId)
            ShowStateMarks(ScreenParts::ChildAt(row, {0, 0}), ScreenParts::ChildAt(row, {0, 1}), ScreenParts::ChildAt(row, {0, 2}), group);
}

// Searches the unfiltered lists, so a group hidden by the current band is found too. The first tab
// is searched first, and tabIndex, which may be null, is written only on a hit.
CharacterGroupRecord* CharacterGroupListScreen::FindListed(int32_t id, int32_t* tabIndex) const
{
    for (int32_t t = 0; t < 2; ++t)
        if (CharacterGroupListTab* tab = Tab(t); tab != nullptr && tab->allGroups != nullptr)
            for (CharacterGroupRecord* group : *tab->allGroups)
                if (group != nullptr && group->id == id)
                {
                    if (tabIndex != nullptr)
                        *tabIndex = t;
                    return group;
                }
    return nullptr;
}

void CharacterGroupListScreen::OnSubGroupBadgeClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    // Read from the button itself; ClickedRowId starts at the parent and would find the collection
    // row's tag instead of the badge's.
    const int64_t id = ScreenParts::IsLive(button) ? LongTag::ValueOn(button, 0) : 0;
    int32_t tab = 0;
    CharacterGroupRecord* group = FitsId(id) ? FindListed(static_cast<int32_t>(id), &tab) : nullptr;
    // A sub-group in the first tab with level 3 leads to category 2, one in the second tab to the
    // collection. An unknown id or a level without a category gives -1, and the list stays where
    // it is.
    const int32_t category = group == nullptr ? -1 : (tab == 0 ? CategoryOfBand(group->level) : kCollectionCategory);
    if (category >= 0)
        ScrollToGroup(category, group);
}

// These two buttons sit on the nodes ShowStateMarks switches, so a row offers the detail button in
// state 0 and the claim button in state 1, not both.
void CharacterGroupListScreen::AttachFirstKindButtons(VexraEngine::Transform* row)
{
    if (auto* detail = ScreenParts::PartAt<NGUI::UIButton>(row, {0, 0}))
        NGUI::EventDelegate::Add(detail->onClick, cv::Bind<&CharacterGroupListScreen::OnDetailClicked>(this));
    if (auto* claim = ScreenParts::PartAt<NGUI::UIButton>(row, {0, 1}))
        NGUI::EventDelegate::Add(claim->onClick, cv::Bind<&CharacterGroupListScreen::OnClaimClicked>(this));
}

// Collection rows get no detail handler; their claim button is child 1, the node shown in state 1.
void CharacterGroupListScreen::AttachSecondKindButtons(VexraEngine::Transform* row)
{
    if (auto* claim = ScreenParts::PartAt<NGUI::UIButton>(row, {1}))
        NGUI::EventDelegate::Add(claim->onClick, cv::Bind<&CharacterGroupListScreen::OnClaimClicked>(this));
}
}  // namespace Game
