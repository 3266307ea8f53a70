/*
 * Drives the unit detail popup: it finds its child transforms, wires the buttons, and shows one
 * unit on a status, skill or equipment page. ReceiveCall leads to Setup or SetupVariant2, which
 * takes over the unit and calls ShowTab; ShowTab first copies unit and tab into the model view and
 * the equipment tab, then switches pages and refreshes the header. Initialise has to run before
 * any of this, so both OnEnable and SetupVariant2 call it. A lock change is kept on the screen
 * until the popup closes or the user steps to another unit.
 */
#include "Game/UI/Units/UnitDetailScreen.h"

#include <cmath>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/SkillFx/SkillFxSettings.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Game/UI/Units/CellHighlightWidget.h"
#include "Game/UI/Units/UnitEquipmentTab.h"
#include "Game/UI/Units/UnitModelView.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
using VexraEngine::GameObject;
using VexraEngine::Transform;

// Gives null for a missing parent, so lookups can be chained: if HeaderPanel is absent,
// HeaderExtra and HeaderNote below it simply become null too, and the later uses go through
// helpers that accept that.
Transform* UDNamed(Transform* parent, const char* name)
{
    return ScreenParts::IsLive(parent) ? parent->Find(cv::Str(name)) : nullptr;
}

// Does nothing when the transform is missing or carries no label, so callers pass the result of a
// lookup straight in. UDSprite works the same way for sprites.
void UDLabel(Transform* at, cv::Str text)
{
    if (NGUI::UILabel* label = ScreenParts::PartOf<NGUI::UILabel>(at))
        label->set_text(text);
}

void UDSprite(Transform* at, cv::Str name)
{
    if (NGUI::UISprite* sprite = ScreenParts::PartOf<NGUI::UISprite>(at))
        sprite->set_spriteName(name);
}

// The badge child of a tab button.
Transform* UDBadge(Transform* tabBar, int32_t tab) { return UDNamed(ScreenParts::ChildAt(tabBar, tab), "Badge"); }
}  // namespace

// Both lists get three zeros at once, one for each growth stat, so that indexes 0 to 2 can be read
// before a unit has been set; UnitDetailRun reads all three pending points by index.
UnitDetailScreen::UnitDetailScreen()
    : pendingPoints(cv::New<cv::List<int32_t>>()), allocationPoints(cv::New<cv::List<int32_t>>())
{
    for (int32_t i = 0; i < 3; ++i)
    {
        pendingPoints->Add(0);
        allocationPoints->Add(0);
    }
}

// --- lifecycle -------------------------------------------------------------------------------------------

void UnitDetailScreen::WireButton(Transform* at, cv::Delegate<void()>* handler)
{
    // A button the prefab lacks is skipped, so a layout without, say, a LockButton still
    // initialises.
    if (NGUI::UIButton* button = ScreenParts::PartOf<NGUI::UIButton>(at))
        NGUI::EventDelegate::Add(button->onClick, handler);
}

// Runs its body once per screen. It can be reached first from OnEnable or from SetupVariant2,
// whichever comes earlier, and a second pass would make another UnitEquipmentTab and go through
// all the button wiring again.
void UnitDetailScreen::Initialise()
{
    if (initialised)
        return;
    initialised = true;
    rootTransform = get_transform();
    // The three pages are taken by child position, which has to stay status, skill, equipment; the
    // remaining parts are found by name and may be reordered freely in the prefab.
    statusPage = ScreenParts::ChildAt(rootTransform, 0);
    skillPage = ScreenParts::ChildAt(rootTransform, 1);
    equipmentPage = ScreenParts::ChildAt(rootTransform, 2);
    tabBar = UDNamed(rootTransform, "TabBar");
    classPanel = UDNamed(rootTransform, "ClassPanel");
    headerPanel = UDNamed(rootTransform, "HeaderPanel");
    headerExtra = UDNamed(headerPanel, "HeaderExtra");
    headerNote = UDNamed(headerExtra, "HeaderNote");
    equipmentColumn = UDNamed(rootTransform, "EquipmentColumn");
    captionBar = UDNamed(rootTransform, "CaptionBar");
    skillNamePlate = UDNamed(skillPage, "SkillName");
    noSkillNote = UDNamed(skillPage, "NoSkill");
    statGrid = UDNamed(statusPage, "StatGrid");
    actionRow = UDNamed(statusPage, "ActionRow");
    offerPanel = UDNamed(statusPage, "OfferPanel");
    timerPanel = UDNamed(statusPage, "TimerPanel");
    confirmBar = UDNamed(statusPage, "ConfirmBar");
    growthBadge = UDNamed(statusPage, "GrowthBadge");
    growthStats = UDNamed(statusPage, "GrowthStats");

    // Has to come after the lookups above, because MakeParts copies these transforms into the
    // model view and the equipment tab; anything found later would reach them as null.
    MakeParts();
    for (int32_t i = 0; ScreenParts::IsLive(tabBar) && i < tabBar->get_childCount(); ++i)
        WireButton(tabBar->GetChild(i), cv::Bind<&UnitDetailScreen::OnTabClicked>(this));
    // Position decides the meaning here: children 0, 1 and 2 of the growth stats add to the first,
    // second and third stat, and in the confirm bar child 0 confirms while child 1 cancels.
    WireButton(ScreenParts::ChildAt(growthStats, 0), cv::Bind<&UnitDetailScreen::AddGrowthPoint1>(this));
    WireButton(ScreenParts::ChildAt(growthStats, 1), cv::Bind<&UnitDetailScreen::AddGrowthPoint2>(this));
    WireButton(ScreenParts::ChildAt(growthStats, 2), cv::Bind<&UnitDetailScreen::AddGrowthPoint3>(this));
    WireButton(ScreenParts::ChildAt(confirmBar, 0), cv::Bind<&UnitDetailScreen::ConfirmGrowth>(this));
    WireButton(ScreenParts::ChildAt(confirmBar, 1), cv::Bind<&UnitDetailScreen::CancelPendingGrowth>(this));
    WireButton(UDNamed(offerPanel, "PriceButton"), cv::Bind<&UnitDetailScreen::OnHireClicked>(this));
    WireButton(UDNamed(rootTransform, "LockButton"), cv::Bind<&UnitDetailScreen::ToggleLock>(this));
    WireButton(UDNamed(rootTransform, "NextButton"), cv::Bind<&UnitDetailScreen::ShowNextUnit>(this));
    WireButton(UDNamed(rootTransform, "PreviousButton"), cv::Bind<&UnitDetailScreen::ShowPreviousUnit>(this));
    WireButton(UDNamed(rootTransform, "CloseButton"), cv::Delegate<void()>::FromLambda([] {
                   PopupManager::GetInstance()->ClosePopup(kPopupId, false);
               }));
    // The action row's six buttons: which action each carries is the prefab's (its IntTag names
    // the handler: 0 release, 1 unit-list action, 2 record list, 3 value row panel, 4 value row
    // item, 5 character board, 6 unit list mode 2, 7 scroll container, 8 unit list mode 1, 9 entry
    // list, 10 group panel, 11 record item, 12 play controller).
    using Handler = void (UnitDetailScreen::*)();
    // The index is the IntTag value, so the order is part of the prefab's data: a button tagged 5
    // opens the character board. Add new handlers at the end, since inserting one in the middle
    // would shift the action of every later tag.
    static constexpr Handler kActions[] = {
        &UnitDetailScreen::OnReleaseClicked,     &UnitDetailScreen::OnListActionClicked,
        &UnitDetailScreen::OpenRecordList,       &UnitDetailScreen::OpenValueRowPanel,
        &UnitDetailScreen::OpenValueRowItem,     &UnitDetailScreen::OpenCharacterBoard,
        &UnitDetailScreen::OpenUnitListMode2,    &UnitDetailScreen::OpenScrollContainer,
        &UnitDetailScreen::OpenUnitListMode1,    &UnitDetailScreen::OpenCharacterEntryList,
        &UnitDetailScreen::OpenGroupPanel,       &UnitDetailScreen::OpenRecordItem,
        &UnitDetailScreen::SendUnitToPlayController,
    };
    for (int32_t i = 0; ScreenParts::IsLive(actionRow) && i < actionRow->get_childCount(); ++i)
    {
        Transform* button = actionRow->GetChild(i);
        // The reset button is recognised by its name before any tag is read, so it needs no IntTag
        // and takes no place in the table.
        if (button->get_gameObject()->get_name() == cv::Str("ResetButton"))
        {
            WireButton(button, cv::Bind<&UnitDetailScreen::OnResetClicked>(this));
            continue;
        }
        const int32_t action = IntTag::ValueOn(button, -1);
        // With 13 entries the valid tags are 0 to 12. A button without a tag reads as -1 and stays
        // unwired instead of indexing outside the table.
        if (action < 0 || action >= static_cast<int32_t>(sizeof(kActions) / sizeof(kActions[0])))
            continue;
        UnitDetailScreen* self = this;
        const Handler handler = kActions[action];
        // The lambda captures the screen and the handler by value, as it runs on a click long
        // after this loop's locals are gone.
        WireButton(button, cv::Delegate<void()>::FromLambda([self, handler] { (self->*handler)(); }));
    }
    // The skill page's reset button (tab 1's paid reset) is its own.
    WireButton(UDNamed(skillPage, "ResetButton"), cv::Bind<&UnitDetailScreen::OnResetClicked>(this));
    // A tap on the model (the skill page's button over the preview's viewport) plays the preview
    // of the first active skill; the equip button (shown while a candidate's detail is open)
    // equips that candidate.
    UnitDetailScreen* screen = this;
    // The model view and the tab are tested when the click arrives, not when the button is wired,
    // so a tap outside the skill tab does nothing.
    WireButton(UDNamed(skillPage, "PreviewButton"), cv::Delegate<void()>::FromLambda([screen] {
                   if (ScreenParts::IsLive(screen->modelView) && screen->currentTab == kSkillTab)
                       screen->modelView->PlayPreview();
               }));
    WireButton(UDNamed(rootTransform, "EquipButton"), cv::Delegate<void()>::FromLambda([screen] {
                   if (screen->equipmentTab != nullptr)
                       screen->equipmentTab->OnEquipClicked();
               }));
}

// Completes the parts the scene didn't supply and hands them their references. References are
// copied once, so a transform replaced on the screen afterwards doesn't reach the parts; what
// changes per unit or tab goes through SyncParts instead.
void UnitDetailScreen::MakeParts()
{
    // Without a preview camera of the scene's, the preview stage is made from its resource (the
    // camera and the cell root, far from the interface) and the pooled cell is its resource's.
    if (!ScreenParts::IsLive(previewCamera))
    {
        GameSceneManager* scenes = GameSceneManager::GetExisting();
        previewStage = ScreenParts::IsLive(scenes) ? scenes->InstantiateResource(nullptr, CV_LIT(kPreviewStagePath)) : nullptr;
        if (ScreenParts::IsLive(previewStage))
        {
            previewCamera = UDNamed(previewStage, "PreviewCamera");
            // A cell root the scene already supplied is kept, even when the camera has to come
            // from the stage resource.
            if (!ScreenParts::IsLive(cellRoot))
                cellRoot = UDNamed(previewStage, "CellRoot");
            // The camera starts switched off; ShowTab turns it on for the skill tab and off again
            // for the other two.
            ScreenParts::SetShown(previewCamera, false);
        }
    }
    VexraEngine::GameObject* cell = ScreenParts::IsLive(cellPrefab) ? cellPrefab->get_gameObject() : nullptr;
    // The cell resource is loaded only along with a made stage. A scene that brings its own camera
    // is expected to bring its own cell prefab as well, otherwise the view gets null here.
    if (cell == nullptr && ScreenParts::IsLive(previewStage))
        cell = VexraEngine::Resources::Load<VexraEngine::GameObject>(CV_LIT(kPreviewCellPath));
    // The model view: the prefab's, or one made on the screen's object; it takes the skill page's
    // and the preview's parts.
    modelView = GetComponent<UnitModelView>();
    if (!ScreenParts::IsLive(modelView))
        modelView = get_gameObject()->AddComponent<UnitModelView>();
    if (ScreenParts::IsLive(modelView))
    {
        modelView->previewCamera = previewCamera;
        modelView->cellRoot = cellRoot;
        modelView->cellPrefab = cell;
        modelView->hitEffect = hitEffect;
        modelView->glowEffect = ScreenParts::IsLive(glowEffect) ? glowEffect->get_transform() : nullptr;
        modelView->skillPage = skillPage;
        modelView->skillNamePlate = skillNamePlate;
        modelView->noSkillNote = noSkillNote;
        modelView->captionBar = captionBar;
        modelView->classPanel = classPanel;
        modelView->skillSlotPrefab = skillSlotPrefab;
        modelView->onSkillSlotClick = cv::Bind<&UnitDetailScreen::OnSkillSlotClicked>(this);
    }
    // The equipment tab: the slot column and the candidate grid, calling back into the screen.
    equipmentTab = cv::New<UnitEquipmentTab>();
    equipmentTab->equipmentColumn = equipmentColumn;
    equipmentTab->equipmentPage = equipmentPage;
    equipmentTab->tabBar = tabBar;
    equipmentTab->classPanel = classPanel;
    equipmentTab->captionBar = captionBar;
    equipmentTab->candidatePrefab = candidatePrefab;
    equipmentTab->equipButton = UDNamed(rootTransform, "EquipButton");
    equipmentTab->equipmentSlotPrefab = equipmentSlotPrefab;
    // These callbacks let the equipment tab change the page, the stats, the glow and the category
    // grid without holding the screen itself. They are bound to this screen, so the tab must not
    // call them after the screen is gone.
    equipmentTab->showTab = cv::Bind<&UnitDetailScreen::ShowTab>(this);
    equipmentTab->refreshStats = cv::Bind<&UnitDetailScreen::RefreshStats>(this);
    UnitDetailScreen* self = this;
    equipmentTab->showGlow = UnitEquipmentTab::ShowCallback::FromLambda([self](bool show) {
        // Only a request to show acts, by having the view refresh its glow; a call with false is
        // ignored.
        if (show && ScreenParts::IsLive(self->modelView))
            self->modelView->RefreshGlow();
    });
    equipmentTab->fillCategoryGrid = cv::Bind<&UnitDetailScreen::RefreshCategoryGrid>(this);
}

// Marks the model for reloading and shows again what OnPopupClose had switched off. The new model
// isn't made here: the mark waits on the view, while a model that still exists is made visible in
// the meantime.
void UnitDetailScreen::OnEnable()
{
    Initialise();
    modelNeedsReload = true;
    if (ScreenParts::IsLive(model))
        model->get_gameObject()->SetActive(true);
    if (ScreenParts::IsLive(modelView))
    {
        modelView->modelNeedsReload = true;
        if (ScreenParts::IsLive(modelView->model))
            modelView->model->get_gameObject()->SetActive(true);
        // The animator's moving flag is set again each time the screen is enabled, so the existing
        // model goes back into that state.
        if (ScreenParts::IsLive(modelView->modelAnimator))
            modelView->modelAnimator->SetBool(HashedNames::Get(HashedNames::kMoving), true);
    }
}

// Settles what is still open before the visuals go: the lock change is sent first, then pending
// growth is cancelled, and after that the camera, the models and the effect are put away. The
// objects are only hidden, so OnEnable can show them again; OnDestroy is what destroys them.
void UnitDetailScreen::OnPopupClose()
{
    SendLockIfChanged();
    CancelPendingGrowth();
    if (ScreenParts::IsLive(previewCamera))
        previewCamera->get_gameObject()->SetActive(false);
    HidePreview();
    if (ScreenParts::IsLive(modelView))
    {
        // The stop message is optional for the receiver, so an effect that has no script listening
        // for it raises no error.
        if (ScreenParts::IsLive(modelView->previewEffect))
            modelView->previewEffect->SendMessage(CV_LIT(UnitModelView::kStopMessage), nullptr,
                                                  static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
        if (ScreenParts::IsLive(modelView->model))
            modelView->model->get_gameObject()->SetActive(false);
        ScreenParts::SetShown(modelView->previewCamera, false);
    }
    // Preview mode belongs to the shared effect manager, not to this screen, so it has to be
    // turned off here or it would outlast the popup.
    if (EffectManager* effects = EffectManager::GetInstance())
        effects->SetPreviewMode(false);
}

void UnitDetailScreen::OnDestroy()
{
    // The camera is listed apart from the stage because it may come from the scene, in which case
    // no stage was made by MakeParts. Each entry is tested just before its use, so missing ones
    // are skipped.
    for (Transform* owned : {model, previewCamera, previewStage})
        if (ScreenParts::IsLive(owned))
            VexraEngine::Object::Destroy(owned->get_gameObject());
}

// --- set-up --------------------------------------------------------------------------------------------

void UnitDetailScreen::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    System::Object* first = ScreenParts::ArgAt(args, 0);
    if (call == cv::Str(CV_LIT(u"UnitDetailScreen.Setup")))
    {
        // A boxed 64-bit id is unboxed directly, since the fallback reads the argument into an
        // int32_t and an id above 2147483647 wouldn't fit there.
        if (first != nullptr && first->GetClass() == cv::TypeOf<int64_t>())
            Setup(*static_cast<int64_t*>(cv::Unbox(first)));
        else if (int32_t id = 0; ScreenParts::ArgNumber(args, 0, id))
            Setup(id);
    }
    else if (call == cv::Str(CV_LIT(u"UnitDetailScreen.SetupVariant2")))
    {
        SetupVariant2(cv::As<CharacterUnitModel>(first));
    }
}

// Resolves the id and passes the unit on to SetupVariant2. On an inactive screen, or when the id
// is found neither by TryGet nor in the main roster list, nothing changes and the previous unit
// stays shown.
void UnitDetailScreen::Setup(int64_t unitId)
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    CharacterUnitModel* found = roster->TryGet(unitId);
    if (found == nullptr)
        for (CharacterUnitModel* candidate : *roster->GetList(kMainRoster))
            if (candidate != nullptr && candidate->GetUnitKey() == unitId)
            {
                found = candidate;
                break;
            }
    if (found != nullptr)
        SetupVariant2(found);
}

// The unit's category doubles as its roster kind and is compared with kMainRoster throughout. A
// missing unit or missing data gives 0.
int32_t UnitDetailScreen::RosterKindOf(CharacterUnitModel* shown)
{
    return shown != nullptr && shown->get_UnitData() != nullptr ? shown->get_UnitData()->category : 0;
}

int32_t UnitDetailScreen::StateCodeOf(CharacterUnitModel* shown) { return shown != nullptr ? shown->GetState() : 0; }

// The list the next and previous buttons walk through: the whole main roster in the profile's
// state 3, otherwise the party. The class guide searches the same list for other units.
cv::List<CharacterUnitModel*>* UnitDetailScreen::NavigationList()
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    return UserProfile::get_Instance()->IsState3() ? roster->GetList(kMainRoster) : roster->get_PartyUnitList();
}

// Looks up the cost row for the slot's current skill level. Without a row for that level it
// returns false and leaves cost untouched, so cost may be read only after a true result.
bool UnitDetailScreen::SlotCost(CharacterUnitModel* shown, int32_t slot, int32_t& cost)
{
    SkillLevelCostRecord* row =
        MasterDataRegistry::get_Instance()->get_SkillLevelCostTable()->FindLevel(shown->GetSkillLevel(slot));
    if (row == nullptr)
        return false;
    cost = row->requiredLevelUps;
    return true;
}

// Returns the first slot in index order whose cost is covered, not the cheapest, or -1 if there is
// none. With 2 skill points and costs of 3, 2 and 1 the answer is slot 1. With enabledOnly set,
// disabled slots are passed over before their cost is looked up.
int32_t UnitDetailScreen::FirstAffordableSlot(CharacterUnitModel* shown, bool enabledOnly)
{
    if (shown == nullptr || shown->get_UnitData() == nullptr)
        return -1;
    for (int32_t slot = 0; slot < UnitModel::kSlotCount; ++slot)
    {
        int32_t cost = 0;
        if (enabledOnly && !shown->IsSlotEnabled(slot))
            continue;
        if (SlotCost(shown, slot, cost) && cost <= shown->get_UnitData()->skillPoints)
            return slot;
    }
    return -1;
}

// Takes over the unit and redraws everything. The block for a changed unit holds what should
// happen once per unit, such as the guides and the tab bar layout; the part after it also runs
// when the same unit is set again, which makes this usable as a refresh.
void UnitDetailScreen::SetupVariant2(CharacterUnitModel* shown)
{
    if (shown == nullptr)
        return;
    Initialise();
    initialLocked = shown->GetFlag0() == 1;
    if (shown != unit)
    {
        unit = shown;
        if (!shown->get_EffectsApplied())
            shown->RefreshEffects();
        modelNeedsReload = true;
        CancelPendingGrowth();
        const int32_t rosterKind = RosterKindOf(shown);
        // Only main roster units have an equipment tab. For the others the bar is placed 120 units
        // further along x, at 380 instead of 260, and the status tab is forced, because the tab
        // left open by the previous unit could be the one now hidden.
        ScreenParts::SetShown(ScreenParts::ChildAt(tabBar, kEquipmentTab), rosterKind == kMainRoster);
        if (rosterKind != kMainRoster)
        {
            if (ScreenParts::IsLive(tabBar))
                tabBar->set_localPosition(Vector3f(380.0f, 170.0f, 0.0f));
            currentTab = kStatusTab;
        }
        else
        {
            if (ScreenParts::IsLive(tabBar))
                tabBar->set_localPosition(Vector3f(260.0f, 170.0f, 0.0f));
            GameFieldManager* guides = GameFieldManager::GetInstance();
            // Negative state codes get no guide at all. The growth guide is checked on its own and
            // can play together with one of the other two, while the class guide is for the leader
            // state and the skill guide for the remaining states.
            if (StateCodeOf(shown) >= 0 && guides != nullptr)
            {
                if (guides->CanInteract(kGrowthGuide) && shown->get_UnitData()->growthPoints > 0)
                    PlayGrowthGuide();
                if (StateCodeOf(shown) == kLeaderState)
                {
                    if (guides->CanInteract(kClassGuide) && shown->get_ClassRecord() != nullptr)
                    {
                        bool shared = false;
                        const int32_t classId = shown->GetClassId();
                        // Looks for another unit of the same class that has a skill in an enabled
                        // slot from 1 to 3. The shown unit is left out by its key, and one match
                        // is enough, so both loops stop there and the guide plays at most once.
                        for (CharacterUnitModel* other : *NavigationList())
                        {
                            if (other == nullptr || other->GetUnitKey() == shown->GetUnitKey() ||
                                other->get_ClassRecord() == nullptr || other->GetClassId() != classId)
                                continue;
                            for (int32_t s = 1; s <= 3 && !shared; ++s)
                                shared = other->GetSkill(s) != nullptr && other->IsSlotEnabled(s);
                            if (shared)
                                break;
                        }
                        if (shared)
                            PlayClassGuide();
                    }
                }
                else if (guides->CanInteract(kSkillGuide) && FirstAffordableSlot(shown, false) >= 0)
                {
                    PlaySkillGuide();
                }
            }
        }
    }
    locked = shown->GetFlag0() == 1;
    // The tab stays as it was, so stepping through main roster units on the skill page keeps that
    // page open.
    ShowTab(currentTab);
    RefreshGrowthPoints();
    ScreenParts::SetShown(confirmBar, false);
    RefreshStatusBadge();
    RefreshSkillBadge();
    if (ScreenParts::IsLive(modelView))
        modelView->SetupPreviewCamera();
}

// --- badges, tabs and the header ------------------------------------------------------------------------

void UnitDetailScreen::RefreshStatusBadge()
{
    ScreenParts::SetShown(UDBadge(tabBar, kStatusTab), unit != nullptr && unit->get_UnitData()->growthPoints > 0);
}

void UnitDetailScreen::RefreshSkillBadge()
{
    // With no unit the search gives -1 and the badge is hidden.
    ScreenParts::SetShown(UDBadge(tabBar, kSkillTab), FirstAffordableSlot(unit, true) >= 0);
}

// The tab number comes from the clicked button's IntTag, whereas the badges and the hidden
// equipment tab are found by child position. The two have to agree: the button at position 1 must
// carry tag 1. The current button is only meaningful while its click is being handled.
void UnitDetailScreen::OnTabClicked()
{
    CancelPendingGrowth();
    const int32_t tab = IntTag::ValueOn(NGUI::UIButton::current, -1);
    ShowTab(tab);
}

// Both pointers are handled because the screen's model is a copy taken in SyncParts; once the view
// has made a new model the two can differ.
void UnitDetailScreen::HidePreview()
{
    if (ScreenParts::IsLive(model))
        model->get_gameObject()->SetActive(false);
    if (ScreenParts::IsLive(modelView) && ScreenParts::IsLive(modelView->model))
        modelView->model->get_gameObject()->SetActive(false);
}

// Brings the parts up to date with the screen and takes the view's model and panel back. It has to
// run before the parts refresh, or they would draw the previous unit or tab.
void UnitDetailScreen::SyncParts()
{
    // The parts read the unit, its roster list and the tab from the screen.
    if (ScreenParts::IsLive(modelView))
    {
        modelView->unit = unit;
        modelView->rosterKind = RosterKindOf(unit);
        modelView->currentTab = currentTab;
        // The mark goes to the view, which makes the model again once and clears it.
        if (modelNeedsReload)
            modelView->modelNeedsReload = true;
        modelNeedsReload = false;
        model = modelView->model;
        modelPanel = modelView->modelPanel;
    }
    if (equipmentTab != nullptr)
        equipmentTab->unit = unit;
}

void UnitDetailScreen::RefreshCategoryGrid()
{
    // The class's equipment category row (its key the class's first slot category) names the
    // group the category grid lights; no row: the grid is left as it is.
    CellHighlightWidget* grid = ScreenParts::PartOf<CellHighlightWidget>(UDNamed(classPanel, "CategoryGrid"));
    if (grid == nullptr || unit == nullptr || unit->get_ClassRecord() == nullptr)
        return;
    if (EquipmentCategoryRecord* row =
            MasterDataRegistry::get_Instance()->get_EquipmentCategoryTable()->FindByKey(unit->GetEquipCategory(0)))
        grid->SetGroup(row->value);
}

// Switches to a tab in a fixed order: parts first, then the equip button off and the header
// redrawn, then the page itself. Each page sets the visibility of the others explicitly, so any
// tab can follow any other.
void UnitDetailScreen::ShowTab(int32_t tab)
{
    currentTab = tab;
    SyncParts();
    if (equipmentTab != nullptr)
        equipmentTab->ShowEquipButton(false);
    RefreshHeader();
    Transform* slots = ScreenParts::ChildAt(equipmentColumn, 0);
    // Shows the marker, child 3 of each equipment slot, on one slot and hides it on the rest. An
    // index of -1 matches no slot and clears them all.
    auto showMarkers = [slots](int32_t shownIndex) {
        for (int32_t i = 0; ScreenParts::IsLive(slots) && i < slots->get_childCount(); ++i)
            ScreenParts::SetShown(ScreenParts::ChildAt(slots->GetChild(i), 3), i == shownIndex);
    };
    const bool mainRoster = RosterKindOf(unit) == kMainRoster;
    auto hidePreviewParts = [this] {
        HidePreview();
        ScreenParts::SetShown(cellRoot, false);
        ScreenParts::SetShown(previewCamera, false);
    };
    switch (tab)
    {
    case kEquipmentTab:
        ScreenParts::SetShown(statusPage, false);
        ScreenParts::SetShown(skillPage, false);
        ScreenParts::SetShown(equipmentPage, true);
        ScreenParts::SetShown(captionBar, false);
        // Units outside the main roster have no equipment column, whichever page is open.
        ScreenParts::SetShown(equipmentColumn, mainRoster);
        ScreenParts::SetShown(classPanel, true);
        hidePreviewParts();
        RefreshStats(false, true);
        if (equipmentTab != nullptr)
            equipmentTab->RefreshCandidates();
        showMarkers(selectedSlot);
        break;
    case kSkillTab:
        ScreenParts::SetShown(statusPage, false);
        ScreenParts::SetShown(skillPage, true);
        for (Transform* hidden : {equipmentPage, captionBar, classPanel, equipmentColumn, cellRoot})
            ScreenParts::SetShown(hidden, false);
        ScreenParts::SetShown(previewCamera, true);
        if (ScreenParts::IsLive(modelView))
        {
            modelView->SetupPreviewCamera();
            modelView->PlaceAreaCells(1, Vector3f(0.0f, 200.0f, 0.0f));
            modelView->RefreshSkillSlots();
        }
        if (ScreenParts::IsLive(previewEffect))
            if (auto* settings = previewEffect->GetComponent<SkillFxSettings>(); ScreenParts::IsLive(settings))
                settings->StopEffect();
        showMarkers(-1);
        if (MenuScreenManager* menus = MenuScreenManager::Current())
            menus->CloseAll();
        break;
    case kStatusTab:
        ScreenParts::SetShown(statusPage, true);
        ScreenParts::SetShown(skillPage, false);
        ScreenParts::SetShown(equipmentPage, false);
        ScreenParts::SetShown(classPanel, true);
        ScreenParts::SetShown(equipmentColumn, mainRoster);
        ScreenParts::SetShown(captionBar, mainRoster);
        hidePreviewParts();
        RefreshStats(false, true);
        showMarkers(-1);
        if (MenuScreenManager* menus = MenuScreenManager::Current())
            menus->CloseAll();
        RefreshStatusButtons();
        break;
    default:
        break;
    }
    // Comes after the switch so that the glow is refreshed with the page's final visibility in
    // place.
    if (ScreenParts::IsLive(modelView))
        modelView->RefreshGlow();
}

// Redraws the texts, icons and badges that all tabs share, along with the portrait, category grid
// and equipment slots. The last three read from the parts, which is why ShowTab calls SyncParts
// first.
void UnitDetailScreen::RefreshHeader()
{
    if (unit == nullptr)
        return;
    UserUnitData* data = unit->get_UnitData();
    const int32_t stateCode = StateCodeOf(unit);
    const int32_t rosterKind = RosterKindOf(unit);
    UDLabel(UDNamed(rootTransform, "Name"), unit->GetDisplayText());
    UDLabel(UDNamed(headerPanel, "Title"), Localization::Get(unit->GetNameTextKey()));
    UDLabel(UDNamed(classPanel, "ClassName"), Localization::Get(unit->GetClassTextKey()));
    // The icon's sprite name is just the class id in decimal, so a class 12 needs a sprite called
    // "12" in the atlas.
    if (unit->get_ClassRecord() != nullptr)
        UDSprite(UDNamed(classPanel, "ClassIcon"), cv::DecimalText(unit->GetClassId()));
    Transform* progress = UDNamed(headerPanel, "Progress");
    if (stateCode == 0 || stateCode == kLeaderState)
    {
        const float p = unit->GetLevelProgress();
        // A progress of 1 or more, and one that isn't a finite number, leaves the label empty.
        // Below that, 0.4567 becomes 456 tenths and is shown as 45.6%.
        if (std::isfinite(p) && p < 1.0f)
        {
            // The percentage with one decimal, cut toward zero (a negative fraction shows as 0.0).
            const int32_t tenths = p > 0.0f ? static_cast<int32_t>(p * 1000.0f) : 0;
            UDLabel(progress, cv::Concat({Localization::Get(CV_LIT(kProgressKey)), CV_LIT(u" "),
                                          cv::DecimalText(tenths / 10), CV_LIT(u"."), cv::DecimalText(tenths % 10),
                                          CV_LIT(u"%")}));
        }
        else
            UDLabel(progress, cv::EmptyString());
    }
    else if (stateCode == 1)
    {
        UDLabel(progress, cv::EmptyString());
    }
    Transform* level = UDNamed(headerPanel, "Level");
    UDLabel(level, cv::DecimalText(data->level));
    UDLabel(ScreenParts::ChildAt(level, 0), cv::Concat({CV_LIT(kLevelCapPrefix), cv::DecimalText(data->levelCap)}));
    UDSprite(UDNamed(headerPanel, "Rarity"), cv::Concat({CV_LIT(kRarityPrefix), cv::DecimalText(data->band)}));
    UDLabel(UDNamed(headerPanel, "StateCode"),
            Localization::Get(cv::Concat({CV_LIT(kStatePrefix), cv::DecimalText(stateCode)})));
    Transform* profileBadge = UDNamed(headerPanel, "ProfileBadge");
    if (rosterKind != kMainRoster)
    {
        ScreenParts::SetShown(profileBadge, false);
        ScreenParts::SetShown(headerExtra, false);
    }
    else
    {
        ScreenParts::SetShown(profileBadge, UserProfile::get_Instance()->IsState2() && stateCode != kLeaderState);
    }
    ScreenParts::SetShown(headerExtra, stateCode != kLeaderState);
    if (ScreenParts::IsLive(modelView))
        modelView->RefreshPortrait();
    RefreshCategoryGrid();
    // The icon follows the screen's own locked value, so ToggleLock has to redraw the header to
    // make a change visible.
    UDSprite(ScreenParts::ChildAt(UDNamed(rootTransform, "LockButton"), 0), locked ? CV_LIT(kLockedSprite) : CV_LIT(kUnlockedSprite));
    ScreenParts::SetShown(ScreenParts::ChildAt(headerNote, 0), false);
    if (equipmentTab != nullptr)
        equipmentTab->RefreshEquipmentSlots();
}

// --- lock and navigation ---------------------------------------------------------------------------------

void UnitDetailScreen::ToggleLock()
{
    if (unit == nullptr)
        return;
    locked = !locked;
    unit->SetFlag0(locked ? 1 : 0, false);
    RefreshHeader();
}

// Compares with the value taken in SetupVariant2 and passes true to SetFlag0 only for a real
// difference. Moving initialLocked along afterwards keeps a second call, such as closing after a
// step, from repeating it.
void UnitDetailScreen::SendLockIfChanged()
{
    if (unit != nullptr && locked != initialLocked)
    {
        unit->SetFlag0(locked ? 1 : 0, true);
        initialLocked = locked;
    }
}

void UnitDetailScreen::StepUnit(int32_t direction)
{
    CancelPendingGrowth();
    if (unit == nullptr)
        return;
    // Must come before SetupVariant2, which replaces both the unit and initialLocked; afterwards
    // the change on the old unit could no longer be told.
    SendLockIfChanged();
    if (RosterKindOf(unit) != kMainRoster)
        return;
    cv::List<CharacterUnitModel*>* list = NavigationList();
    if (list == nullptr || list->get_Count() == 0)
        return;
    const int32_t count = list->get_Count();
    const int32_t at = list->IndexOf(unit);
    // Wraps at both ends: with 5 units, going forward from 4 gives 5 and then 0, going back from 0
    // gives -1 and then 4. A unit that isn't in the list has index -1, so forward starts at the
    // first entry and back at the last.
    int32_t next = at + direction;
    if (next >= count)
        next = 0;
    else if (next < 0)
        next = count - 1;
    CharacterUnitModel* target = (*list)[next];
    if (target == nullptr)
        return;
    // Stepping onto a unit counts as having seen it, so its new mark is cleared by key before it
    // is shown.
    UnitRosterManager::get_Instance()->ClearNew(target->GetUnitKey());
    SetupVariant2(target);
    if (MenuScreenManager* menus = MenuScreenManager::Current())
        menus->CloseAll();
}
}  // namespace Game
