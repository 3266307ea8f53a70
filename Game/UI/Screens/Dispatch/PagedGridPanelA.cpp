/*
 * Shows the rows of the feature unlock table as a scrolling grid in which a fixed set of card
 * objects is reused for whichever rows are in view. Awake creates the cards and hooks up the
 * buttons, and InitCard then fills a card whenever the wrap content assigns it a row. InitCard
 * also leaves the row's number, counted from 1, in the card's IntTag, and the click handlers read
 * it back to learn which row was meant. An unlock passes through selectedIndex from the click to
 * the confirmed request, and the level in the answer goes to FeatureLevelManager before the cards
 * are laid out again. Paging and the page indicators both measure from homePosition, which is
 * captured at the end of a frame after the panel is enabled.
 */
#include "Game/UI/Screens/Dispatch/PagedGridPanelA.h"

#include <algorithm>
#include <cmath>

#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/FeatureLevelManager.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Dispatch/DispatchParts.h"
#include "Game/UI/Widgets/UISpringToTarget.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{

namespace
{
FeatureUnlockTable* FeatureGridTable() { return MasterDataRegistry::get_Instance()->get_FeatureUnlockTable(); }

// The IntTag on the clicked object or the nearest parent that has one.
int32_t FeatureGridTagUpward(VexraEngine::Component* clicked, int32_t fallback)
{
    VexraEngine::Transform* at = ScreenParts::IsLive(clicked) ? clicked->get_transform() : nullptr;
    while (ScreenParts::IsLive(at))
    {
        // The buttons sit below the card, whose root carries the tag, so the walk climbs until it
        // gets there. A dead or untagged object yields the fallback.
        if (IntTag* tag = ScreenParts::PartOf<IntTag>(at))
            return tag->get_Value();
        at = at->get_parent();
    }
    return fallback;
}

void FeatureGridSetColour(NGUI::UILabel* label, float r, float g, float b)
{
    if (ScreenParts::IsLive(label))
        label->set_color(ColorRGBAf(r, g, b, 1.0f));
}
}  // namespace

// --- Formulas and shared texts ---------------------------------------------------------------------

int32_t PagedGridPanelA::CostAt(int32_t base, int32_t step, int32_t level, int32_t reduction)
{
    // Computed in double so that large levels cannot overflow an int32. Base 100, step 50, level 3
    // and a reduction of 25 percent give 0.75 * 250 = 187.5, which is charged as 187.
    const double price = static_cast<double>(base) + static_cast<double>(level) * static_cast<double>(step);
    const double product = (1.0 - static_cast<double>(reduction) / 100.0) * price;
    if (!(product < 2147483648.0) && product == product)
        return INT32_MAX;  // beyond the currency's range: the most an amount can say
    // The floor of 1 means that even a reduction of 100 percent or more leaves something to pay.
    return std::max(1, TruncToInt32(product));
}

int32_t PagedGridPanelA::CostAt(FeatureUnlockRecord* row, int32_t level)
{
    // A missing row costs the same as the floor of the formula.
    if (row == nullptr)
        return 1;
    return CostAt(row->costBase, row->costPerLevel, level, FeatureLevelManager::get_Instance()->GetCostReduction());
}

cv::Str PagedGridPanelA::RowName(FeatureUnlockRecord* row)
{
    return Localization::Get(cv::DecimalText(row->id) + CV_LIT(kNameSuffix));
}

cv::Str PagedGridPanelA::LevelText(int32_t level, int32_t maxLevel)
{
    // Locked features have a negative level; it is displayed as 0.
    return CV_LIT(kLevelPrefix) + cv::DecimalText(std::max(level, 0)) + CV_LIT(kLevelSeparator) +
           cv::DecimalText(maxLevel) + CV_LIT(kLevelSuffix);
}

int64_t PagedGridPanelA::EffectValue(FeatureUnlockRecord* row, int32_t level)
{
    // Level 1 gives the bare base and each further level adds one step: base 10, step 5, level 4
    // is 10 + 3 * 5 = 25. The 64-bit arithmetic keeps the product from overflowing.
    return int64_t{row->bonusBase} + int64_t{level - 1} * int64_t{row->bonusPerLevel};
}

cv::Str PagedGridPanelA::EffectText(FeatureUnlockRecord* row, int64_t value, bool locked)
{
    // The value is put into the row's own effect text, and a locked row gets that whole text
    // wrapped once more in the locked prefix and closing suffix.
    const cv::Str shown = CV_LIT(kValuePrefix) + cv::DecimalText(value) + CV_LIT(kClosingSuffix);
    const cv::Str effect =
        Localization::Format(cv::DecimalText(row->id) + CV_LIT(kEffectSuffix), shown.Get(), nullptr);
    return locked ? CV_LIT(kLockedPrefix) + effect + CV_LIT(kClosingSuffix) : effect;
}

int32_t PagedGridPanelA::MaterialIdOf(cv::Str key)
{
    // The first row with the key wins, and 0 stands for no match.
    for (MaterialRecord* material : *MasterDataRegistry::get_Instance()->get_MaterialTable()->GetAll())
        if (material != nullptr && material->nameKey == key)
            return material->id;
    return 0;
}

int32_t PagedGridPanelA::CachedMaterialId(cv::Str key)
{
    // The grid asks the same key card after card: the last answer is kept while the table's row
    // list is the same list of the same length (a patch replaces or extends it).
    cv::List<MaterialRecord*>* rows = MasterDataRegistry::get_Instance()->get_MaterialTable()->GetAll();
    // A null key on either side counts as a miss, which also keeps the comparison from running on
    // one. The count is compared as well because a list can grow without becoming another object.
    if (materialRows != rows || materialRowCount != rows->get_Count() || key.IsNull() || materialKey.IsNull() ||
        !(materialKey == key))
    {
        materialRows = rows;
        materialRowCount = rows->get_Count();
        materialKey = key;
        materialId = MaterialIdOf(key);
    }
    return materialId;
}

ServerDataEntry* PagedGridPanelA::HeldEntry(cv::Str key)
{
    // A null key is answered here and never reaches the inventory.
    return key.IsNull() ? nullptr : MaterialInventory::get_Instance()->FindByKey(key);
}

bool PagedGridPanelA::LevelOfAnswer(ServerRequest* response, int32_t code, int32_t& level)
{
    // A missing answer, a result of another type and an unreadable record all end in the one catch
    // below, which is why the null cases throw. level is written only after the record has been
    // found, so on false the caller's value is untouched.
    try
    {
        auto* bag = response != nullptr ? cv::As<ParamBag>(response->get_Result()) : nullptr;
        if (bag == nullptr)
            cv::ThrowNullReference();
        UserValueRecord* record = JsonUtil::Deserialize<UserValueRecord>(bag->GetText(RewardManager::ActionDataKey()));
        if (record == nullptr)
            cv::ThrowNullReference();
        level = record->number;
        return true;
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Feature levels: the answer to action {0} was not applied: {1}"), code,
                                  e->get_Message()));
        return false;
    }
}

// --- The grid -------------------------------------------------------------------------------------

int32_t PagedGridPanelA::RowCount() const { return FeatureGridTable()->GetAll()->get_Count(); }

int32_t PagedGridPanelA::FirstLockedNumber()
{
    // InitCard asks for this number for each card it fills, so it is recomputed only when the
    // manager's revision or the leader's level differs from the last call.
    const int32_t revision = FeatureLevelManager::get_Instance()->revision;
    const int32_t leader = UnitRosterManager::get_Instance()->GetLeaderLevel();
    if (revision != firstLockedRevision || leader != firstLockedLeader)
    {
        firstLocked = FeatureLevelManager::GetFirstLockedNumber();
        firstLockedRevision = revision;
        firstLockedLeader = leader;
    }
    return firstLocked;
}

void PagedGridPanelA::Awake()
{
    VexraEngine::Transform* root = get_transform();
    scrollView = ScreenParts::PartAt<NGUI::UIScrollView>(root, {0});
    cardWrap = ScreenParts::PartAt<NGUI::UIWrapContent>(root, {0, 0});
    pageIndicators = DispatchParts::Named(root, CV_LIT(kIndicatorsName));
    // cardWrap stays null in this case, and OnEnable and GoToPage test for that before they use
    // it.
    if (cardWrap == nullptr)
    {
        GameLog::Error(CV_LIT(u"Feature levels: the grid has no wrap content"));
        return;
    }
    // Width of all rows, not just of the cards that exist: 20 rows of 300 make 6000. It must be
    // set before the first cards are filled, since InitCard updates the page indicators from it.
    contentWidth = static_cast<float>(cardWrap->itemSize) * static_cast<float>(RowCount());
    // The number of cards is fixed at kCards whatever the number of rows.
    if (ScreenParts::IsLive(cardPrefab))
        for (int32_t i = 0; i < kCards; ++i)
        {
            VexraEngine::GameObject* card = NGUI::NGUITools::AddChild(cardWrap->get_gameObject(), cardPrefab);
            card->SetActive(true);
            VexraEngine::Transform* t = card->get_transform();
            // Handlers are attached once per card object and not per row. They stay valid when the
            // card is reused because they look up the row number at the moment of the click.
            if (auto* detail = ScreenParts::PartOf<NGUI::UIButton>(DispatchParts::Named(t, CV_LIT(kDetailButtonName))))
                NGUI::EventDelegate::Add(detail->onClick, cv::Bind<&PagedGridPanelA::OnDetailClick>(this));
            if (auto* unlock = ScreenParts::PartOf<NGUI::UIButton>(DispatchParts::Named(t, CV_LIT(kUnlockButtonName))))
                NGUI::EventDelegate::Add(unlock->onClick, cv::Bind<&PagedGridPanelA::OnUnlockClick>(this));
            t->set_localPosition(GameSceneManager::CenteredRowOffset(kCards, i, kCardSpacing));
        }
    const int32_t pages = ScreenParts::IsLive(pageIndicators) ? pageIndicators->get_childCount() : 0;
    for (int32_t j = 0; j < pages; ++j)
    {
        VexraEngine::Transform* page = pageIndicators->GetChild(j);
        if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(page))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&PagedGridPanelA::OnPageClick>(this));
        // Page tags count from 0, unlike card tags, which count from 1.
        IntTag* tag = ScreenParts::PartOf<IntTag>(page);
        (tag != nullptr ? tag : page->get_gameObject()->AddComponent<IntTag>())->set_Value(j);
    }
    // The children are collected only after all cards exist, and the callback is set before the
    // first items are shown so that they can be filled through InitCard.
    cardWrap->CollectActiveChildren();
    cardWrap->onInitializeItem = cv::Bind<&PagedGridPanelA::InitCard>(this);
    cardWrap->ShowFirstItems(RowCount());
}

void PagedGridPanelA::OnEnable()
{
    if (cardWrap == nullptr)
        return;
    cardWrap->RepositionChildren(true, 0);
    // A home position of practically zero length means it has not been captured yet. Once a real
    // one is known, later enables keep it, even if the grid has been scrolled since.
    const Vector3f h = homePosition;
    if (h.x * h.x + h.y * h.y + h.z * h.z < 1e-10f)
        StartCoroutine(CaptureHomeAtEndOfFrame(this));
    // Kept for OnDetailClick, which compares a row's required level with this value and not with a
    // fresh one.
    leaderLevel = UnitRosterManager::get_Instance()->GetLeaderLevel();
    VexraEngine::Transform* cards = cardWrap->get_transform();
    // Levels may have changed while the panel was off, so every tagged card is filled again. The
    // tag holds the row number from 1 and the wrap content counts from 0, hence the minus one.
    for (int32_t i = 0; i < cards->get_childCount(); ++i)
    {
        VexraEngine::Transform* card = cards->GetChild(i);
        if (IntTag* tag = ScreenParts::PartOf<IntTag>(card))
            cardWrap->UpdateItemAt(tag->get_Value() - 1);
    }
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field != nullptr && field->CanInteract(kGuideId))
    {
        // The later guide steps point at this card, so it is set before the first step runs.
        firstCard = ScreenParts::ChildAt(cards, 0);
        NextGuideStep();
    }
}

cv::Coroutine PagedGridPanelA::CaptureHomeAtEndOfFrame(PagedGridPanelA* panel)
{
    co_yield cv::New<VexraEngine::WaitForEndOfFrame>();
    // The panel may have been destroyed during the wait.
    if (ScreenParts::IsLive(panel))
        panel->CaptureHomePosition();
}

void PagedGridPanelA::CaptureHomePosition()
{
    // While a spring is moving the view, its current position is only a point on the way; the
    // spring's target is where it comes to rest, so that is preferred.
    NGUI::SpringPanel* spring = ScreenParts::IsLive(scrollView) ? ScreenParts::PartOf<NGUI::SpringPanel>(scrollView->get_transform()) : nullptr;
    if (spring != nullptr)
        homePosition = spring->target;
    else if (ScreenParts::IsLive(scrollView))
        homePosition = scrollView->get_transform()->get_localPosition();
}

// Collects a card's parts in one pass so that refilling the card needs no searches by name. Parts
// that are not found stay null, apart from the tag, which is added when missing.
FeatureCardView* FeatureCardView::Of(VexraEngine::GameObject* card)
{
    auto* view = cv::New<FeatureCardView>();
    VexraEngine::Transform* t = card->get_transform();
    view->card = card;
    view->icon = ScreenParts::PartAt<NGUI::UISprite>(t, {0});
    view->name = ScreenParts::PartOf<NGUI::UILabel>(DispatchParts::Named(t, CV_LIT(PagedGridPanelA::kNameLabelName)));
    view->status = ScreenParts::PartOf<NGUI::UILabel>(DispatchParts::Named(t, CV_LIT(PagedGridPanelA::kStatusName)));
    view->available = DispatchParts::Named(t, CV_LIT(PagedGridPanelA::kAvailableName));
    // Looked up below the available block, just as the unlock cost is looked up below the locked
    // one, so each belongs to its block.
    view->levelText = ScreenParts::PartOf<NGUI::UILabel>(DispatchParts::Named(view->available, CV_LIT(PagedGridPanelA::kLevelTextName)));
    view->locked = DispatchParts::Named(t, CV_LIT(PagedGridPanelA::kLockedName));
    view->unlockCost = DispatchParts::Named(view->locked, CV_LIT(PagedGridPanelA::kUnlockCostName));
    view->unlockCostLabel = ScreenParts::PartAt<NGUI::UILabel>(view->unlockCost, {0});
    view->requirement = DispatchParts::Named(t, CV_LIT(PagedGridPanelA::kRequirementName));
    view->requirementLabel = ScreenParts::PartOf<NGUI::UILabel>(view->requirement);
    view->costAt = DispatchParts::Named(t, CV_LIT(PagedGridPanelA::kCostName));
    view->cost = ScreenParts::PartOf<NGUI::UILabel>(view->costAt);
    view->materialName = ScreenParts::ChildAt(view->costAt, 0);
    view->materialLabel = ScreenParts::PartOf<NGUI::UILabel>(view->materialName);
    view->maxMark = DispatchParts::Named(t, CV_LIT(PagedGridPanelA::kMaxName));
    view->tag = ScreenParts::PartOf<IntTag>(t);
    if (view->tag == nullptr)
        view->tag = card->AddComponent<IntTag>();
    return view;
}

FeatureCardView* PagedGridPanelA::ViewOf(VexraEngine::GameObject* card)
{
    if (cardViews == nullptr)
        cardViews = cv::New<cv::List<FeatureCardView*>>();
    // Views are matched by card object, so a card that is reused for another row keeps the view
    // made on its first fill. With only kCards cards a plain scan is enough.
    for (FeatureCardView* view : *cardViews)
        if (view->card == card)
            return view;
    FeatureCardView* view = FeatureCardView::Of(card);
    cardViews->Add(view);
    return view;
}

void PagedGridPanelA::InitCard(VexraEngine::GameObject* card, int32_t, int32_t realIndex)
{
    // realIndex counts from 0, row numbers from 1.
    const int32_t n = realIndex + 1;
    FeatureUnlockRecord* row = FeatureGridTable()->GetByNumber(n);
    if (!ScreenParts::IsLive(card) || row == nullptr)
        return;
    FeatureCardView* v = ViewOf(card);
    // A card is in exactly one of three states, with the maximum taking precedence. If the first
    // locked number is 5 and none is at maximum, card 4 is reachable, while cards 5 and 6 show the
    // locked display.
    const int32_t first = FirstLockedNumber();
    const int32_t m = FeatureLevelManager::get_Instance()->GetLevel(row->id);
    const bool atMax = m >= row->maxLevel;
    const bool reachable = !atMax && n < first;
    const bool lockedDisplay = !atMax && !reachable;
    DispatchParts::SetSprite(v->icon, row->iconName);
    // The extra test on m keeps the mark off a row that has no level yet, even if its maximum is
    // 0.
    ScreenParts::SetShown(v->maxMark, m > 0 && atMax);
    // A locked level and the maximum show no cost; the locked display neither.
    const bool costShown = m >= 0 && !atMax;
    ScreenParts::SetShown(v->costAt, costShown);
    ScreenParts::SetShown(v->materialName, costShown);
    cv::Str status;
    // Level 0 is unlocked but not built and a negative level is locked. A locked row previews the
    // base bonus, which is what level 1 would give.
    if (m == 0)
        status = Localization::Get(CV_LIT(kNotBuiltKey));
    else if (m < 0)
        status = EffectText(row, row->bonusBase, true);
    else
        status = EffectText(row, EffectValue(row, m), false);
    DispatchParts::SetText(v->name, RowName(row));
    DispatchParts::SetText(v->status, status);
    ScreenParts::SetShown(v->available, reachable);
    ScreenParts::SetShown(v->locked, lockedDisplay);
    ScreenParts::SetShown(v->requirement, lockedDisplay);
    if (atMax)
        ScreenParts::SetShown(v->unlockCost, false);
    else if (reachable)
    {
        DispatchParts::SetText(v->levelText, LevelText(m, row->maxLevel));
        // The price of the next level follows from the current one; a negative level is priced
        // like level 0.
        const int32_t need = CostAt(row, std::max(m, 0));
        ServerDataEntry* held = HeldEntry(row->costId);
        const int32_t have = held != nullptr ? held->GetValueIfValid() : 0;
        // White when the amount held covers the price, red when it falls short or there is no
        // entry at all.
        if (held != nullptr && need <= have)
            FeatureGridSetColour(v->cost, 1.0f, 1.0f, 1.0f);
        else
            FeatureGridSetColour(v->cost, 1.0f, 0.0f, 0.0f);
        DispatchParts::SetText(v->cost, DispatchParts::Format2(CV_LIT(kCountFormatKey), have, need));
        // A material without an inventory entry still needs its name shown, so its id then comes
        // from the material table by key.
        const int32_t materialId = held != nullptr ? held->GetIdIfValid() : CachedMaterialId(row->costId);
        DispatchParts::SetText(v->materialLabel, Localization::Get(cv::DecimalText(materialId) + CV_LIT(kNameSuffix)));
    }
    else
    {
        DispatchParts::SetText(v->requirementLabel,
                CV_LIT(kLockedPrefix) + DispatchParts::Format1(CV_LIT(kRequirementKey), row->requiredLevel) + CV_LIT(kClosingSuffix));
        // Only the first locked card shows an unlock cost. Those after it show just their required
        // level.
        ScreenParts::SetShown(v->unlockCost, n == first);
        if (n == first)
            DispatchParts::SetText(v->unlockCostLabel, cv::DecimalText(row->unlockCost));
    }
    // OnEnable, OnDetailClick and OnUnlockClick all find the row through this tag, so it has to
    // change each time the card is given another row.
    v->tag->set_Value(n);
    if (ScreenParts::IsLive(scrollView))
        UpdatePageIndicators(scrollView->get_transform()->get_localPosition().x);
}

void PagedGridPanelA::OnPageClick()
{
    // Here selectedIndex holds a page counted from 0, whereas the card handlers store a row number
    // in it.
    selectedIndex = IntTag::ValueOn(NGUI::UIButton::current, 0);
    GoToPage(selectedIndex);
}

void PagedGridPanelA::GoToPage(int32_t page)
{
    const int32_t k = ScreenParts::IsLive(pageIndicators) ? pageIndicators->get_childCount() : 0;
    // Zero indicators would mean a division by zero below.
    if (k <= 0 || !ScreenParts::IsLive(scrollView) || cardWrap == nullptr)
        return;
    // With home at 0, a width of 6000, 4 pages and items of 300, page 2 gives -3000 and then
    // -3300. The extra item places the view inside that page's range in UpdatePageIndicators, not
    // on its edge.
    float x = homePosition.x - contentWidth / static_cast<float>(k) * static_cast<float>(page);
    if (page != 0)
        x -= static_cast<float>(cardWrap->itemSize);
    scrollView->MoveRelative(Vector3f(x + 100.0f, homePosition.y, 0.0f));
    SpringPanelMover::Begin(scrollView->get_gameObject(), Vector3f(x, homePosition.y, 0.0f), kSpringStrength);
}

void PagedGridPanelA::UpdatePageIndicators(float x)
{
    const int32_t k = ScreenParts::IsLive(pageIndicators) ? pageIndicators->get_childCount() : 0;
    if (k <= 0)
        return;
    float d = std::fabs(x - homePosition.x);
    if (d == 0.0f)
        d = 1.0f;
    // Each page owns a half-open stretch of the distance from home, so two can never be lit
    // together. With stretches of 1500, a distance of 3300 falls in 3000 to 4500 and lights
    // indicator 2, while the others are dimmed.
    const float w = contentWidth / static_cast<float>(k);
    for (int32_t i = 0; i < k; ++i)
    {
        auto* sprite = ScreenParts::PartAt<NGUI::UISprite>(pageIndicators->GetChild(i), {0});
        const bool current = w * static_cast<float>(i) <= d && d < w * static_cast<float>(i + 1);
        if (sprite != nullptr)
            sprite->set_color(ColorRGBAf(1.0f, 1.0f, 1.0f, current ? 1.0f : 0.2f));
    }
}

void PagedGridPanelA::OnDetailClick()
{
    const int32_t n = FeatureGridTagUpward(NGUI::UIButton::current, 0);
    selectedIndex = n;
    FeatureUnlockRecord* row = FeatureGridTable()->GetByNumber(n);
    if (row == nullptr)
        return;
    const int32_t m = FeatureLevelManager::get_Instance()->GetLevel(row->id);
    // A locked row is refused only while the leader's level is too low. Once that is high enough
    // it passes to the next test and opens the popup like any row below its maximum.
    if (m < 0 && leaderLevel < row->requiredLevel)
        DispatchParts::Message(CV_LIT(kLeaderLevelTooLowKey));
    else if (m < row->maxLevel)
        PopupManager::GetInstance()->ShowPopup31(cv::BoxValue<int32_t>(n));
    else
        DispatchParts::Message(CV_LIT(kMaxLevelKey));
}

void PagedGridPanelA::OnUnlockClick()
{
    // The number is kept in selectedIndex because the confirmation calls SendUnlock without
    // arguments.
    const int32_t n = FeatureGridTagUpward(NGUI::UIButton::current, 0);
    selectedIndex = n;
    FeatureUnlockRecord* row = FeatureGridTable()->GetByNumber(n);
    // A level of 0 or more means the feature is already unlocked, so there is nothing to buy.
    if (row == nullptr || FeatureLevelManager::get_Instance()->GetLevel(row->id) >= 0)
        return;
    MessageBoxManager::Show(2, DispatchParts::Format1(CV_LIT(kUnlockFormatKey), row->requiredLevel),
                            cv::Bind<&PagedGridPanelA::SendUnlock>(this), nullptr,
                            RewardDisplay::GetIconSprite(row->unlockCostKind, row->unlockCostId),
                            cv::DecimalText(row->unlockCost), cv::EmptyString(), cv::EmptyString());
}

void PagedGridPanelA::SendUnlock()
{
    // The cost is applied as a negative change, 500 becoming -500, and a cost that is not positive
    // becomes 0. This comes before the request, and if it is refused nothing is sent.
    FeatureUnlockRecord* row = FeatureGridTable()->GetByNumber(selectedIndex);
    if (row == nullptr)
        return;
    // The check shows its own message when the cost is not held.
    if (!RewardKinds::Apply(UiNameCode::FromName(row->unlockCostKind), row->unlockCostId.Get(),
                            row->unlockCost > 0 ? -row->unlockCost : 0, true))
        return;
    // The answer handler gets its own copy of the id, because another click may have changed
    // selectedIndex by the time it runs.
    const int32_t id = row->id;
    PagedGridPanelA* self = this;
    auto* done = RequestListener::FromLambda([self, id](ServerRequest* response) {
        int32_t level = 0;
        if (!LevelOfAnswer(response, kUnlockCode, level))
            return;
        // The level is recorded even when the panel is already gone; only the layout of the cards
        // depends on the panel being alive.
        FeatureLevelManager::get_Instance()->SetLevel(id, level, true);
        if (ScreenParts::IsLive(self) && self->cardWrap != nullptr)
            self->cardWrap->RepositionChildren(true, 0);
    });
    RewardManager::get_Instance()->SendUserAction(UserValueRecord::Make(kUnlockCode, {cv::DecimalText(id)}), done,
                                                  nullptr, 1);
}

void PagedGridPanelA::NextGuideStep()
{
    // The counter moves on before a page is shown, so the callback finds the next step. Pages 1
    // and 2 have no target, page 3 points at the first card, page 4 at its detail button, and the
    // call after that returns at once.
    const int32_t s = guideStep;
    guideStep = s + 1;
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (s > 3 || field == nullptr)
        return;
    auto* next = cv::Bind<&PagedGridPanelA::NextGuideStep>(this);
    if (s <= 1)
        field->Show(kGuideId, s + 1, nullptr, next);
    else if (s == 2)
        field->Show(kGuideId, 3, firstCard, next);
    else
        field->Show(kGuideId, 4, DispatchParts::Named(firstCard, CV_LIT(kDetailButtonName)), next);
}
}  // namespace Game
