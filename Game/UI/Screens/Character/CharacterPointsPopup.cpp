/*
 * Fills a popup for one character from the bond manager, the master data and the player's item
 * stacks. A character must be set through Setup or SetupVariant2 before the object is switched on,
 * because OnEnable reads characterId and gives up when no record has that id. OnEnable then fills
 * the bonus rows and the item grid, may start the guide, and asks the server for the rank when the
 * points are high enough; that answer comes back later through OnRankAnswer. A click in the grid
 * hides the content and opens the item menu, whose callback brings the content back. At the end
 * stands the registration of the classes of the character screens.
 */
#include "Game/UI/Screens/Character/CharacterPointsPopup.h"
#include "Game/UI/Screens/Character/ClassChangeListScreen.h"
#include "Game/UI/Screens/Character/ClassPromotionRun.h"
#include "Game/UI/Screens/Character/UnitRankPopups.h"
#include "Game/UI/Screens/Character/SkillInheritancePanel.h"
#include "Game/UI/Screens/Character/SkillListPanel.h"
#include "Game/UI/Screens/Character/SkillsClassRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/Screens/Character/CharacterPointsRun.h"
#include "Game/UI/Screens/Character/PointsRankingPopup.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Game/UI/Screens/Character/RecruitmentScreen.h"

namespace Game
{
namespace
{
// Grey is shared by the three tinted parts of a locked bonus row; gold, cyan and white are their
// colours once it unlocks.
const ColorRGBAf kPointsGrey(0.5f, 0.5f, 0.5f, 1.0f);
const ColorRGBAf kPointsGold(1.0f, 0.7f, 0.0f, 1.0f);
const ColorRGBAf kPointsCyan(0.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kPointsWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Skips a widget that is absent or destroyed, so callers can pass the result of a child lookup
// straight in.
void PointsTint(NGUI::UIWidget* widget, const ColorRGBAf& color)
{
    if (ScreenParts::IsLive(widget))
        widget->set_color(color);
}

void PointsText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}
}  // namespace

// The argument's boxed type decides as well as the call's name: the key is unboxed as int64 only
// after its class has been compared. A known call with a wrongly typed argument is dropped and the
// character stays as it was.
void CharacterPointsPopup::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t id = 0;
    System::Object* key = ScreenParts::ArgAt(args, 0);
    if (call == UIManager::TextOf(kSetupCall) && ScreenParts::ArgNumber(args, 0, id))
        Setup(id);
    else if (call == UIManager::TextOf(kSetupVariant2Call) && key != nullptr && key->GetClass() == cv::TypeOf<int64_t>())
        SetupVariant2(*static_cast<int64_t*>(cv::Unbox(key)));
}

// unitModel is looked up once here and kept; OnGridItemClicked later tests it for null to tell
// whether the character is owned.
void CharacterPointsPopup::Setup(int32_t id)
{
    characterId = id;
    unitModel = UnitRosterManager::get_Instance()->FindByCharacterId(id);
}

void CharacterPointsPopup::SetupVariant2(int64_t ownerKey)
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(ownerKey);
    // Leaving before either field is written keeps characterId and unitModel a matching pair.
    if (unit == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The character points popup got the key {0} of no owned unit"), ownerKey));
        return;
    }
    unitModel = unit;
    characterId = unit->GetMasterId();
}

// Finds the fixed parts and builds the bonus rows once, so later refreshes only rewrite them. The
// methods that fill the popup work from contentRoot, which is the main page.
void CharacterPointsPopup::Awake()
{
    VexraEngine::Transform* root = get_transform();
    mainPage = ScreenParts::ChildAt(root, 0);
    subPage = ScreenParts::ChildAt(root, 1);
    contentRoot = mainPage;
    bonusColumn = UIManager::FindNamed(root, kBonusColumnName);
    gridArea = UIManager::FindNamed(root, kGridAreaName);
    if (!ScreenParts::IsLive(bonusColumn) || !ScreenParts::IsLive(bonusRowPrefab))
        return;
    // The order of creation matters: RefreshBonusRows takes child i of the column as the row of
    // threshold i.
    for (int32_t i = 0; i < bonusRowCount; ++i)
    {
        VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(bonusColumn->get_gameObject(), bonusRowPrefab);
        row->get_transform()->set_localPosition(GameSceneManager::CenteredColumnOffset(bonusRowCount, i, kRowSpacing));
    }
}

// With INT32_MAX as the fallback, the comparison in OnEnable holds for any smaller point count, so
// the no-rank text is shown.
int32_t CharacterPointsPopup::RankMinimum()
{
    ThresholdRecordA* row = MasterDataRegistry::get_Instance()->get_ThresholdTableA()->GetByNumber(kRankMinimumRow);
    return row != nullptr ? row->points : INT32_MAX;
}

VexraEngine::Transform* CharacterPointsPopup::RankLabel() const { return UIManager::FindNamed(mainPage, kRankName); }

// Runs at every activation, so switching the object off and on is the way to refill the popup
// after its character or points change.
void CharacterPointsPopup::OnEnable()
{
    CharacterRecord* character = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId);
    if (character == nullptr || !ScreenParts::IsLive(contentRoot))
        return;
    ScreenParts::SetShown(mainPage, true);
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    const int32_t points = bonds->GetBondPoints(characterId);
    bonds->ShowBond(characterId, ScreenParts::PartAt<NGUI::UILabel>(contentRoot, {1, 0}),
                    ScreenParts::PartAt<NGUI::UISprite>(contentRoot, {1, 1}));
    if (VexraEngine::Transform* type = UIManager::FindNamed(contentRoot, kClassName); ScreenParts::IsLive(type))
    {
        // The class text and its icon share the class id: an id of 3 gives the text key
        // 3_class_name and the sprite icon_type_3.
        PointsText(ScreenParts::PartOf<NGUI::UILabel>(type),
                   Localization::Get(cv::Concat({cv::DecimalText(character->classId), CV_LIT(kClassSuffix)})));
        if (auto* icon = ScreenParts::PartAt<NGUI::UISprite>(type, {0}))
            icon->set_spriteName(cv::Concat({CV_LIT(kTypeSpritePrefix), cv::DecimalText(character->classId)}));
    }
    RefreshBonusRows();
    RefreshItemGrid();
    // The first guide step is taken after the rows and the grid are filled, since later steps
    // point at them.
    if (GameFieldManager* field = GameFieldManager::GetInstance(); ScreenParts::IsLive(field) && field->CanInteract(kGuideKind))
        NextGuideStep();
    // Too few points for a rank: the label is settled locally and the server is not asked.
    if (points < RankMinimum())
    {
        PointsText(ScreenParts::PartOf<NGUI::UILabel>(RankLabel()), Localization::Get(CV_LIT(kNoRankKey)));
        return;
    }
    // The rank label keeps its previous text until the answer arrives.
    ++rankRequests;
    bonds->RequestCharacterStage(characterId, cv::Bind<&CharacterPointsPopup::OnRankAnswer>(this), nullptr);
}

// The answer arrives some time after the request, when the popup may already have been destroyed,
// hence the check before any member is used.
void CharacterPointsPopup::OnRankAnswer(ServerRequest*)
{
    if (ScreenParts::IsLive(this))
        OnRankReceived();
}

// The rank is read from the bond manager for the character shown now, not from the request; zero
// or less counts as no rank.
void CharacterPointsPopup::OnRankReceived()
{
    const int32_t rank = CharacterBondManager::get_Instance()->GetStageValue(characterId);
    PointsText(ScreenParts::PartOf<NGUI::UILabel>(RankLabel()),
               rank > 0 ? cv::DecimalText(rank) : Localization::Get(CV_LIT(kNoRankKey)));
}

// Shows the progress label or the top-level label, then fills each row from three sources that
// share one index: the level threshold, the profile's reward key and its amount. It can be called
// again at any time, since it creates nothing.
void CharacterPointsPopup::RefreshBonusRows()
{
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    const int32_t points = bonds->GetBondPoints(characterId);
    cv::Array<int32_t>* thresholds = bonds->LevelThresholds;
    VexraEngine::Transform* pointsLabel = ScreenParts::ChildAt(contentRoot, 2);
    VexraEngine::Transform* maxPoints = UIManager::FindNamed(contentRoot, kMaxPointsName);
    // Reaching the last threshold exactly counts as the top. If the last were 500, then 500 points
    // would show the top label and 499 still the progress.
    const bool atTop = points >= (*thresholds)[kBonusRows - 1];
    ScreenParts::SetShown(pointsLabel, !atTop);
    ScreenParts::SetShown(maxPoints, atTop);
    if (atTop)
        PointsText(ScreenParts::PartOf<NGUI::UILabel>(maxPoints), cv::DecimalText(bonds->GetStageValue(characterId)));
    PointsText(ScreenParts::PartOf<NGUI::UILabel>(pointsLabel),
               cv::Format(Localization::Get(CV_LIT(kPointsFormatKey)), points, bonds->GetNextThreshold(characterId)));
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    // A local copy lets the search lambda capture the plain id instead of the popup.
    const int32_t id = characterId;
    CharacterProfileRecord* profile =
        data->get_CharacterProfileTable()->Find([id](CharacterProfileRecord* r) { return r->characterId == id; });
    if (profile == nullptr || !ScreenParts::IsLive(bonusColumn))
        return;
    // Both arrays must keep the order of the level thresholds, because the loop below uses one
    // index for all of them.
    const cv::Str keys[] = {profile->rewardKey1, profile->rewardKey2, profile->rewardKey3, profile->rewardKey4,
                            profile->rewardKey5};
    const int32_t amounts[] = {profile->rewardAmount1, profile->rewardAmount2, profile->rewardAmount3,
                               profile->rewardAmount4, profile->rewardAmount5};
    // The second bound covers a column with fewer than five children, as when bonusRowCount is
    // smaller than kBonusRows.
    for (int32_t i = 0; i < kBonusRows && i < bonusColumn->get_childCount(); ++i)
    {
        VexraEngine::Transform* row = bonusColumn->GetChild(i);
        const cv::Str key = keys[i];
        CharacterTextRecord* text =
            data->get_CharacterTextTable()->Find([&key](CharacterTextRecord* r) { return r->bonusKey == key; });
        // Written ahead of the text check below, so the threshold appears even for a reward key
        // without a text record.
        PointsText(ScreenParts::PartAt<NGUI::UILabel>(row, {5}),
                   cv::Format(Localization::Get(CV_LIT(kThresholdFormatKey)), (*thresholds)[i]));
        if (text == nullptr)
            return;
        // Title and value come from two keys built on the same text id: id 7 reads 7_title and
        // 7_value, and the amount goes into the value's format.
        const cv::Str title = Localization::Get(cv::Concat({cv::DecimalText(text->id), CV_LIT(kTitleSuffix)}));
        const cv::Str value =
            cv::Format(Localization::Get(cv::Concat({cv::DecimalText(text->id), CV_LIT(kValueSuffix)})), amounts[i]);
        auto* levelName = ScreenParts::PartAt<NGUI::UILabel>(row, {1});
        auto* bonus = ScreenParts::PartAt<NGUI::UILabel>(row, {2});
        auto* levelSprite = ScreenParts::PartAt<NGUI::UISprite>(row, {3});
        // The comparison is inclusive: with a threshold of 300, a row is locked at 299 points and
        // unlocked at 300.
        const bool unlocked = (*thresholds)[i] <= points;
        ScreenParts::SetShown(ScreenParts::ChildAt(row, 0), unlocked);
        PointsTint(levelName, unlocked ? kPointsGold : kPointsGrey);
        PointsTint(bonus, unlocked ? kPointsCyan : kPointsGrey);
        PointsTint(levelSprite, unlocked ? kPointsWhite : kPointsGrey);
        // The prefix and separator wrap the title in NGUI's bold tags, so an unlocked row could
        // read [b]Attack[/b] +5 and the same row, locked, Attack +5.
        PointsText(bonus, unlocked ? cv::Concat({CV_LIT(kUnlockedPrefix), title, CV_LIT(kUnlockedSeparator), value})
                                   : cv::Concat({title, CV_LIT(kLockedSeparator), value}));
        GameUi::SetLabelText(levelName, Localization::Get(cv::Concat(
                                            {CV_LIT(CharacterBondManager::LevelKeyPrefix), cv::DecimalText(i)})));
        if (ScreenParts::IsLive(levelSprite))
            levelSprite->set_spriteName(
                cv::Concat({CV_LIT(CharacterBondManager::SpritePrefix), cv::DecimalText(i)}));
    }
}

// Shows one guide step and hands itself on as the callback that leads to the next. The old counter
// value picks the target while the raised one goes to Show: the first call has step 0 and shows 1,
// the fifth has step 4 and shows 5, and the sixth stops at the check.
void CharacterPointsPopup::NextGuideStep()
{
    const int32_t step = guideStep++;
    if (step > kGuideLastStep)
        return;
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (!ScreenParts::IsLive(field))
        return;
    VexraEngine::Transform* target = nullptr;
    // Steps 1 and 2 move the one shared target object over a part of the popup: first the named
    // focus, then the last bonus row. Step 3 points at the item grid itself, and steps 0 and 4
    // pass no target.
    if ((step == 1 || step == 2) && ScreenParts::IsLive(guideTarget))
    {
        VexraEngine::Transform* over = step == 1 ? UIManager::FindNamed(contentRoot, kGuideFocusName)
                                                 : ScreenParts::ChildAt(bonusColumn, kBonusRows - 1);
        target = guideTarget->get_transform();
        if (ScreenParts::IsLive(over))
            target->set_position(over->get_position());
        // The collider is resized along with the move, 300 wide for step 1 and 470 for step 2,
        // both 80 high.
        if (auto* box = guideTarget->GetComponent<VexraEngine::BoxCollider>(); ScreenParts::IsLive(box))
            box->set_size(Vector3f(step == 1 ? 300.0f : 470.0f, 80.0f, 0.0f));
    }
    else if (step == 3)
        target = gridArea;
    field->Show(kGuideKind, guideStep, target, cv::Bind<&CharacterPointsPopup::NextGuideStep>(this));
}

// Works in whole numbers with the block centred on the origin. For cell 5 of 10, x is 1 * 110 - 3
// * 55 = -55 and y is 2 * 55 - 1 * 110 = 0, the second column of the middle row.
Vector3f CharacterPointsPopup::GridCellOffset(int32_t count, int32_t index)
{
    // Fewer cells than columns are centred on their own width: two cells land at x -55 and 55.
    const int32_t shownColumns = count < kGridColumns ? count : kGridColumns;
    const int32_t x = (index % kGridColumns) * kGridCell - (shownColumns - 1) * (kGridCell / 2);
    const int32_t y = ((count - 1) / kGridColumns) * (kGridCell / 2) - (index / kGridColumns) * kGridCell;
    return Vector3f(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

// Cells are reused between refreshes and made only where the grid has too few. The capacity sets
// how many are handled, so stacks beyond it get no cell.
void CharacterPointsPopup::RefreshItemGrid()
{
    ScreenParts::SetShown(ScreenParts::ChildAt(gridArea, 1), false);
    VexraEngine::Transform* view = ScreenParts::ChildAt(gridArea, 0);
    ScreenParts::SetShown(view, true);
    VexraEngine::Transform* grid = ScreenParts::ChildAt(view, 0);
    if (!ScreenParts::IsLive(grid))
        return;
    const int32_t count = UserProfile::get_Instance()->GetCapacityB();
    cv::List<ListEntry*>* entries = ServerApiCall::FindAllMatching(1, CV_LIT(kGridCategory));
    const int32_t held = entries != nullptr ? entries->get_Count() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::Transform* cell = i < grid->get_childCount() ? grid->GetChild(i) : nullptr;
        if (cell == nullptr)
        {
            if (!ScreenParts::IsLive(gridItemPrefab))
                break;
            cell = NGUI::NGUITools::AddChild(grid->get_gameObject(), gridItemPrefab)->get_transform();
            // The click handler is added only when a cell is made; adding it on reuse would risk
            // several calls for one click.
            if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(cell))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&CharacterPointsPopup::OnGridItemClicked>(this));
        }
        if (i < held)
            FillGridItem(cell, entries->get_Item(i));
        else
            ClearGridItem(cell);
        // Reused cells are placed again too, because the centring depends on the count, which may
        // have changed since the last refresh.
        cell->set_localPosition(GridCellOffset(count, i));
    }
    // Comes last, once the cells have their final places.
    if (auto* scroll = ScreenParts::PartOf<NGUI::UIScrollView>(view))
        scroll->ResetToContentPivot();
}

void CharacterPointsPopup::FillGridItem(VexraEngine::Transform* cell, ListEntry* entry)
{
    // The stack's item key, which the click's lookup (ServerApiCall::FindEntry) matches; the new
    // mark is the item marks' entry of its unique id.
    const cv::Str key = entry->GetItemKey();
    // The tag carries the key as a string object, which OnGridItemClicked casts back to find the
    // stack.
    if (auto* tag = ScreenParts::PartOf<ObjectTag>(cell))
        tag->set_Target(key.Get());
    if (auto* icon = ScreenParts::PartAt<NGUI::UISprite>(cell, {0}))
        icon->set_spriteName(entry->get_Value() != nullptr ? entry->get_Value()->displayKey : cv::Str(cv::EmptyString()));
    ScreenParts::SetShown(ScreenParts::ChildAt(cell, 2),
                          ItemInventory::get_Instance()->Contains(cv::DecimalText(entry->get_UniqueId())));
}

// A reused cell may still show a stack from an earlier refresh, so its tag, icon and mark are all
// reset. The null tag leaves a click no key to look up.
void CharacterPointsPopup::ClearGridItem(VexraEngine::Transform* cell)
{
    if (auto* tag = ScreenParts::PartOf<ObjectTag>(cell))
        tag->set_Target(nullptr);
    if (auto* icon = ScreenParts::PartAt<NGUI::UISprite>(cell, {0}))
        icon->set_spriteName(cv::EmptyString());
    ScreenParts::SetShown(ScreenParts::ChildAt(cell, 2), false);
}

void CharacterPointsPopup::OnGridItemClicked()
{
    if (unitModel == nullptr)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNotOwnedKey));
        return;
    }
    // NGUI sets the current button only while it runs the click callbacks, so this must be read
    // inside the handler.
    NGUI::UIButton* button = NGUI::UIButton::current;
    auto* tag = ScreenParts::IsLive(button) ? button->GetComponent<ObjectTag>() : nullptr;
    auto* key = ScreenParts::IsLive(tag) ? cv::As<System::String>(tag->get_Target()) : nullptr;
    ListEntry* entry = key != nullptr ? ServerApiCall::FindEntry(cv::Str(key)) : nullptr;
    // Covers an empty cell as well as a key that no longer matches a stack.
    if (entry == nullptr)
        return;
    MenuScreenManager::GetInstance()->OpenPanel(0, entry->get_UniqueId(),
                                                cv::Bind<&CharacterPointsPopup::RestoreAfterMenu>(this),
                                                unitModel->GetKey(), false);
    // The grid is hidden separately from the content root, and RestoreAfterMenu, given to the menu
    // as its callback, must show the same two objects again.
    ScreenParts::SetShown(contentRoot, false);
    ScreenParts::SetShown(gridArea, false);
}

void CharacterPointsPopup::RestoreAfterMenu()
{
    ScreenParts::SetShown(contentRoot, true);
    ScreenParts::SetShown(gridArea, true);
}

// Rebuilds both parts that read the points and the item stacks, then closes the menus. The rank is
// not asked for again here.
void CharacterPointsPopup::RefreshAfterMenuAction()
{
    RefreshBonusRows();
    RefreshItemGrid();
    if (MenuScreenManager* menus = MenuScreenManager::Current(); ScreenParts::IsLive(menus))
        menus->CloseAll();
}

void CharacterPointsPopup::OnRankingButton() { PointsRankingPopup::Show(-1); }

void CharacterPointsPopup::ShowSubPage()
{
    ScreenParts::SetShown(mainPage, false);
    ScreenParts::SetShown(subPage, true);
}

// One entry point registers the classes of the character screens with the image; the recruitment
// screen brings its own function for its classes.
void RegisterCharacterScreenClasses(cv::Image* image)
{
    cv::RegisterClass<CharacterPointsPopup>(image);
    cv::RegisterClass<PointsRankingPopup>(image);
    cv::RegisterClass<CharacterPointsRun>(image);
    // The class change list.
    cv::RegisterClass<RecordListScreen>(image);
    // The promotion and level-cap popups.
    cv::RegisterClass<PromotionPopup>(image);
    cv::RegisterClass<LevelCapPopup>(image);
    cv::RegisterClass<ClassPromotionRun>(image);
    // The skill inheritance panel and its candidates.
    cv::RegisterClass<SkillInheritCandidate>(image);
    cv::RegisterClass<SkillInheritancePanel>(image);
    // The skill list (popup 11).
    cv::RegisterClass<SkillListPanel>(image);
    cv::RegisterClass<SkillsClassRun>(image);
    // The recruitment screen and its scripted run.
    RegisterRecruitmentClasses(image);
}
}  // namespace Game
