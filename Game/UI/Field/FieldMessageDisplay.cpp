// The field's HUD: its set-up, the controls, the menu and auto modes, the party slots with their
// press and drag, the action press and the small button handlers.
#include "Game/UI/Field/FieldMessageDisplay.h"

#include <cmath>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Field/FieldDisplayParts.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/PlayHud/PressScaleButton.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIPanel.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
using namespace FieldDisplay;

void AddPress(VexraEngine::Transform* holder, NGUI::EventDelegate::Callback* callback)
{
    if (auto* button = HudComponent<UIPressScaleButton>(holder))
        NGUI::EventDelegate::Add(button->onPress, callback);
}

// Reads the id that ties a slot to its unit; 0 stands for a slot without a tag. RefreshPartySlot
// matches units by it and SlotDragSteps hands it to the popups and the play controller.
int64_t OwnerOf(VexraEngine::Transform* slot)
{
    auto* tag = HudComponent<LongTag>(slot);
    return tag == nullptr ? 0 : tag->get_Value();
}

// Asks for any key, not for one pointer: both press routines, SlotDragSteps and ActionPressSteps,
// take its turning false as the release.
bool AnyPointerHeld() { return VexraEngine::Input::get_anyKey(); }
}  // namespace

FieldMessageDisplay::FieldMessageDisplay()
{
    pendingMessageUnits = cv::New<cv::List<int64_t>>();
    hitNumbers = cv::New<HitNumberIndex>();
}

void RegisterFieldDisplayClasses(cv::Image* image)
{
    cv::RegisterClass<FieldMessageDisplay>(image);
    cv::RegisterClass<HitNumberIndex>(image);
}

// --- Set-up, controls and modes ------------------------------------------------------------------

void FieldMessageDisplay::Awake()
{
    playController = PlayController::FindTagged();
    HudShow(controlsPanel, false);
    // Each link is tested, so a label prefab without a mesh, font or material just skips the
    // change. It is made on the font's material, not on one label.
    if (auto* mesh = HudComponent<VexraEngine::TextMesh>(HudChild(worldLabelPrefab, 0)))
        if (VexraEngine::Font* font = mesh->get_font(); HudLive(font))
            if (VexraEngine::Material* material = font->get_material(); HudLive(material))
                material->set_renderQueue(4000);
    if (HudLive(orderPanel))
        orderFrame = HudComponent<NGUI::UISprite>(orderPanel->Find(cv::Str(kOrderFrameName)));
    AddPress(HudChild(detailPanel, 0), cv::Bind<&FieldMessageDisplay::OnActionPressed>(this));
}

void FieldMessageDisplay::Start()
{
    UIManager* ui = UIManager::GetInstance();
    ui->SetMenuVisible(true);
    ui->RefreshPlayerHeader();
    ui->EnsureStateView();
    ui->SetHudVisible(true);
    ui->RefreshCounterLabel();
    ui->SetAutoLabel(autoMode);
    ui->RefreshNoticeState();
    RefreshPendingIndicator();
}

void FieldMessageDisplay::RefreshPendingIndicator()
{
    UIManager::GetInstance()->SetPanelEntryBadge2(StatusModel::get_Instance()->GetPendingCount() > 0);
}

void FieldMessageDisplay::SetControlsVisible(bool show)
{
    auto* panel = HudComponent<NGUI::UIPanel>(controlsPanel);
    if (panel == nullptr)
        return;
    if (show)
        GameSceneManager::GetInstance()->FadeInPanel(panel, kControlsFadeSpeed, 0.0f);
    else
        GameSceneManager::GetInstance()->FadeOutPanel(panel, kControlsFadeSpeed, 0.0f);
}

namespace
{
// A frame after the menu opened, play resumes unless the menu's popups 26 or 66 are open.
cv::Coroutine MenuFollowUpSteps(FieldMessageDisplay* display)
{
    // Gives popup 26 or 66 one frame to open; tested at once, a popup opened later in the same
    // frame would be missed and play would resume beneath it.
    co_yield nullptr;
    if (PopupManager::IsPopupOpen(26) || PopupManager::IsPopupOpen(66))
        co_return;
    cv::Ref<FieldMessageDisplay> self(display);
    if (!self.IsNull() && HudLive(self->playController))
        self->playController->ResumePlay();
}
}  // namespace

void FieldMessageDisplay::SetMenuOpen(bool open)
{
    HudShow(controlsPanel, !open);
    HudShow(worldLabelRoot, autoMode ? false : !open);
    HudShow(hitNumberRoot, !open);
    if (open)
    {
        PopupManager::GetInstance()->Refresh2();
        StartCoroutine(PlayRoutine::Make(MenuFollowUpSteps(this)));
    }
    else
    {
        RefreshPendingIndicator();
    }
    UIManager::GetInstance()->SetHubCovered(open);
}

void FieldMessageDisplay::SetAutoMode(bool on)
{
    // Stored first, since SetMenuOpen, OnSlotPressed and OpenPopup65InAuto decide by this flag.
    // Below, what belongs to manual play is shown with !on, the order strip and step counter with
    // on.
    autoMode = on;
    UIManager* ui = UIManager::GetInstance();
    ui->HideHudForAuto(on);
    HudShow(worldLabelRoot, !on);
    ui->SetMenuVisible(!on);
    HudShow(orderPanel, on);
    // The map view is left alone unless the linked value is 1, in both directions, so that value
    // has to hold again when auto mode ends for this call to bring the view back.
    if (DataRecordSet::get_Instance()->GetLinkedValueIfSet() == 1)
        ui->SetMapViewHidden(on);
    HudShow(stepCounter, on);
    SetStepCounter(0, 100);
    ui->SetAutoLabel(on);
    ui->SetEventButtonVisible(!on);
    if (on)
    {
        // A missing controller counts as no result and picks kAutoTitleFirstKey in red; any code
        // but 0 picks kAutoTitleKey in white.
        const bool resulted = HudLive(playController) && playController->get_ResultCode() != 0;
        cv::Str title = Localization::Get(cv::Str(resulted ? kAutoTitleKey : kAutoTitleFirstKey));
        cv::Str text = Localization::Format(cv::Str(kAutoTextKey), BattleUnitList::get_Instance()->CountEngagedEnemies());
        ShowResultBanner(title, text, resulted ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(1, 0, 0, 1));
        ui->RestartBannerRoutine(0);
    }
    else
    {
        // Clears what auto mode left on screen: health bars, detail panel and banner go at once,
        // the message rows half a second later.
        if (HudLive(healthBarRoot))
            GameSceneManager::DeactivateChildren(healthBarRoot);
        HudShow(detailPanel, false);
        HudShow(resultBanner, false);
        StartCoroutine(PlayRoutine::Make(MessageClearSteps(kAutoOffClearSeconds)));
    }
    // Hides the order icons' badges on switching on and off alike. The liveness tests sit in the
    // loop conditions, so a missing strip or badge holder ends its loop before the first turn.
    VexraEngine::Transform* icons = HudChild(orderPanel, 0);
    for (int32_t i = 0; HudLive(icons) && i < icons->get_childCount(); ++i)
    {
        VexraEngine::Transform* badges = icons->GetChild(i)->Find(cv::Str(kOrderBadgesName));
        for (int32_t b = 0; HudLive(badges) && b < badges->get_childCount(); ++b)
            HudShow(badges->GetChild(b), false);
    }
}

void FieldMessageDisplay::HideObject(VexraEngine::Component* component)
{
    if (HudLive(component))
        component->get_gameObject()->SetActive(false);
}

// --- Party slots ---------------------------------------------------------------------------------

namespace
{
// A new slot under the root, its presses wired (none in progress stage 3), bound to the unit.
void MakeSlot(FieldMessageDisplay* display, CharacterUnitModel* unit)
{
    if (!HudLive(display->slotRoot) || !HudLive(display->slotPrefab))
        return;
    VexraEngine::GameObject* made = NGUI::NGUITools::AddChild(display->slotRoot->get_gameObject(), display->slotPrefab);
    VexraEngine::Transform* slot = made->get_transform();
    // In stage 3 neither the slot nor its action button gets a callback. The choice is made once,
    // as the slot is created.
    if (UserProfile::get_Instance()->GetStateCode() != 3)
    {
        AddPress(slot, cv::Bind<&FieldMessageDisplay::OnSlotPressed>(display));
        AddPress(slot->Find(cv::Str(FieldMessageDisplay::kSlotActionButtonName)),
                 cv::Bind<&FieldMessageDisplay::OnActionPressed>(display));
    }
    UIManager::GetInstance()->BindUnitSlotByOwner(slot, unit == nullptr ? 0 : unit->GetKey());
}
}  // namespace

void FieldMessageDisplay::BuildPartySlots(cv::List<CharacterUnitModel*>* units)
{
    if (units == nullptr)
        return;
    // Appends to whatever slotRoot already holds and applies no cap, unlike AddPartySlot; a second
    // call leaves both sets of slots under the root.
    for (int32_t i = 0; i < units->get_Count(); ++i)
        MakeSlot(this, units->get_Item(i));
    UIManager::GetInstance()->LayoutUnitSlots();
}

void FieldMessageDisplay::AddPartySlot(CharacterUnitModel* unit)
{
    if (!HudLive(slotRoot) || slotRoot->get_childCount() >= kMaxSlots)
        return;
    MakeSlot(this, unit);
}

void FieldMessageDisplay::RefreshPartySlot(BattleUnit* unit)
{
    if (unit == nullptr || !HudLive(slotRoot))
        return;
    const int64_t owner = unit->GetControllerData();
    for (int32_t i = 0; i < slotRoot->get_childCount(); ++i)
    {
        VexraEngine::Transform* slot = slotRoot->GetChild(i);
        if (HudLive(slot) && OwnerOf(slot) == owner)
        {
            UIManager::GetInstance()->BindUnitSlot(slot, unit, owner);
            return;
        }
    }
}

void FieldMessageDisplay::SetSlotBadgesVisible(bool visible)
{
    for (int32_t i = 0; HudLive(slotRoot) && i < slotRoot->get_childCount(); ++i)
        if (VexraEngine::Transform* holder = HudChild(slotRoot->GetChild(i), 0))
            HudShow(holder->Find(cv::Str(kSlotBadgeName)), visible);
}

void FieldMessageDisplay::OnSlotPressed()
{
    // The slot is taken from the button being pressed and passed on as an argument, because the
    // shared current pointer can name another button by a later frame.
    UIPressScaleButton* button = UIPressScaleButton::current;
    if (autoMode || !HudLive(button))
        return;
    ++dragsStarted;
    StartCoroutine(PlayRoutine::Make(SlotDragSteps(button->get_transform())));
}

// Runs in three parts: it captures the column, follows the pointer a frame at a time, then commits
// the order. The Refs are taken first because the display, the root or the slot can be destroyed
// between frames; each is tested again after the loop.
cv::Coroutine FieldMessageDisplay::SlotDragSteps(VexraEngine::Transform* slot)
{
    cv::Ref<FieldMessageDisplay> self(this);
    cv::Ref<VexraEngine::Transform> dragged(slot);
    cv::Ref<VexraEngine::Transform> root(slotRoot);
    if (root.IsNull() || dragged.IsNull())
        co_return;
    // The column heights by child index. The column holds at most 4 slots, but a party built
    // larger still gets a height for every child.
    const int32_t childCount = root->get_childCount();
    const int32_t active = GameSceneManager::CountActiveChildren(root.Get());
    // Two children give 4 entries, the last two staying 0; six children give 6.
    std::vector<float> heights(size_t(childCount < kMaxSlots ? kMaxSlots : childCount), 0.0f);
    // The routine's frame is in the collector's heap: the list lives as long as the routine.
    auto* order = cv::New<cv::List<VexraEngine::Transform*>>();
    for (int32_t i = 0; i < childCount; ++i)
    {
        VexraEngine::Transform* child = root->GetChild(i);
        // Only slots whose child 0 is active join the sorting; the rest get a height too but are
        // appended at the release.
        if (VexraEngine::Transform* holder = HudChild(child, 0); holder != nullptr && holder->get_gameObject()->get_activeSelf())
            order->Add(child);
        heights[size_t(i)] = GameSceneManager::CenteredColumnOffset(active, i, kSlotSpacing).y;
    }
    float held = 0.0f;

    // Ends on release, on the slot's destruction or once its local x passes 200; at exactly 200 it
    // goes on. From the second turn on, the x tested is the one the turn before set from the
    // pointer.
    while (AnyPointerHeld() && !dragged.IsNull() && dragged->get_localPosition().x <= kDragRightLimit)
    {
        // Highest first; a stable insertion keeps slots at one height in their order.
        for (int32_t i = 1; i < order->get_Count(); ++i)
            for (int32_t j = i; j > 0 && order->get_Item(j - 1)->get_localPosition().y < order->get_Item(j)->get_localPosition().y; --j)
            {
                // A slot moves up past each lower neighbour. With A at 96, B at 0 and the dragged
                // C raised from -96 to 50, C swaps with B (0 < 50) and stops below A (96 < 50
                // fails), giving A, C, B.
                VexraEngine::Transform* moved = order->get_Item(j);
                order->set_Item(j, order->get_Item(j - 1));
                order->set_Item(j - 1, moved);
            }
        const float dt = VexraEngine::Time::get_deltaTime();
        for (int32_t i = 0; i < order->get_Count(); ++i)
        {
            VexraEngine::Transform* other = order->get_Item(i);
            // The dragged slot keeps its place in the order but is not eased, so the others move
            // apart and leave a gap where it would land.
            if (other == dragged.Get() || !HudLive(other))
                continue;
            const Vector3f goal(0.0f, i < int32_t(heights.size()) ? heights[size_t(i)] : 0.0f, 0.0f);
            // Covers a share of the remaining way, not a fixed distance: at dt 0.02 the factor is
            // 0.2, so a slot 96 off its goal moves 19.2 in that frame and less in the next.
            other->set_localPosition(VexraEngine::Vector3::Lerp(other->get_localPosition(), goal, dt * kSlotEaseRate));
        }
        if (VexraEngine::Camera* camera = UIManager::GetInstance()->GetUICamera(); HudLive(camera))
        {
            const Vector3f point = camera->ScreenToWorldPoint(VexraEngine::Input::get_mousePosition());
            // Set after the sort, so a move changes the order in the next turn only; z is forced
            // to 0 in place of the depth ScreenToWorldPoint returns.
            dragged->set_position(Vector3f(point.x, point.y, 0.0f));
        }
        held += dt;
        co_yield nullptr;
    }
    if (dragged.IsNull() || root.IsNull() || self.IsNull())
        co_return;

    // The release: the empty slots after the others, the children in the new order (each moved
    // to its index in turn).
    for (int32_t i = 0; i < root->get_childCount(); ++i)
        if (!order->Contains(root->GetChild(i)))
            order->Add(root->GetChild(i));
    // Has to be worked out before SetSiblingIndex touches the children, or the two sequences would
    // already agree. Children A, B, C against order A, C, B differ at index 1.
    bool changed = false;
    for (int32_t j = 0; j < order->get_Count() && j < root->get_childCount(); ++j)
        changed |= order->get_Item(j) != root->GetChild(j);
    for (int32_t k = 0; k < order->get_Count(); ++k)
    {
        // Rising indices keep the finished part fixed: placing an entry at k moves only children
        // from k on.
        VexraEngine::Transform* entry = order->get_Item(k);
        entry->set_localPosition(Vector3f(0.0f, k < int32_t(heights.size()) ? heights[size_t(k)] : 0.0f, 0.0f));
        entry->SetSiblingIndex(k);
    }
    const int64_t owner = OwnerOf(dragged.Get());
    const int32_t index = order->IndexOf(dragged.Get());
    // An unmoved slot held for 0.3 s or longer just snaps back. If auto mode came on during the
    // press, the release is no tap and the slot's index goes to the controller even when nothing
    // moved.
    if (!changed && !self->autoMode)
    {
        if (held < kTapSeconds && !UIManager::GetInstance()->TryShowUnitEntry(owner))
            PopupManager::GetInstance()->ShowPopup2(owner);
    }
    else if (HudLive(self->playController))
    {
        self->playController->MovePartyMember(owner, index);
    }
}

// --- Presses and small handlers ------------------------------------------------------------------

void FieldMessageDisplay::OnActionPressed()
{
    if (!HudLive(playController) || playController->get_PendingAction() != nullptr)
        return;
    // The action begins before the watch starts, so that the routine's cancel or confirm follows a
    // begun action.
    playController->BeginUnitAction(nullptr);
    ++pressesWatched;
    StartCoroutine(PlayRoutine::Make(ActionPressSteps()));
}

cv::Coroutine FieldMessageDisplay::ActionPressSteps()
{
    cv::Ref<FieldMessageDisplay> self(this);
    // The reference point for the whole press: movement is measured from here, not from frame to
    // frame, so a slow drift also cancels.
    const Vector3f start = VexraEngine::Input::get_mousePosition();
    while (AnyPointerHeld())
    {
        const Vector3f now = VexraEngine::Input::get_mousePosition();
        // Each axis is tested alone: 50 right and 50 up stays within the limit though the distance
        // is about 71, while 61 along one axis cancels. Returning here skips the confirm below.
        if (std::abs(now.x - start.x) > kActionMoveLimit || std::abs(now.y - start.y) > kActionMoveLimit)
        {
            if (!self.IsNull())
                self->CancelSelection();
            co_return;
        }
        co_yield nullptr;
    }
    if (!self.IsNull() && HudLive(self->playController))
        self->playController->ConfirmAction();
}

void FieldMessageDisplay::CancelSelection()
{
    if (HudLive(playController))
        playController->CancelAction();
    // The rows are cleared even when there is no controller to cancel with.
    ClearMessages();
}

void FieldMessageDisplay::CancelIfAllowed()
{
    if (HudLive(playController) && playController->get_CanCancel())
        CancelSelection();
}

void FieldMessageDisplay::BeginUnitAction()
{
    if (HudLive(playController))
        playController->BeginUnitAction(nullptr);
}

void FieldMessageDisplay::ConfirmAction()
{
    if (HudLive(playController))
        playController->ConfirmAction();
}

void FieldMessageDisplay::SwitchSceneLight(bool value)
{
    if (HudLive(playController))
        playController->SetLightMode(value ? 0 : 1);
}

void FieldMessageDisplay::OpenPopup26() { PopupManager::GetInstance()->ShowPopup26(); }

void FieldMessageDisplay::OnClickMenu()
{
    if (HudLive(stageMenu))
        HudShow(stageMenu, true);
    else
    {
        auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::Str(kStageMenuResource));
        if (!HudLive(prefab))
        {
            VexraEngine::Debug::LogError(cv::Concat({cv::Str("FieldMessageDisplay: no stage menu at "), cv::Str(kStageMenuResource)}));
            return;
        }
        auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
        if (!HudLive(made))
            return;
        // Assigned only once the copy is alive, so after a failed load or copy the next press
        // tries again. Those failures return before SetMenuOpen, leaving the controls in place.
        stageMenu = made->get_transform();
        stageMenu->SetParent(get_transform()->get_parent(), false);
    }
    SetMenuOpen(true);
}

bool FieldMessageDisplay::CloseStageMenu()
{
    if (!HudLive(stageMenu) || !stageMenu->get_gameObject()->get_activeSelf())
        return false;
    HudShow(stageMenu, false);
    SetMenuOpen(false);
    GameLog::Info(CV_LIT(u"Play menu: closed"));
    return true;
}

bool FieldMessageDisplay::CloseStageMenuOnField()
{
    FieldMessageDisplay* display = FindOnField();
    return display != nullptr && display->CloseStageMenu();
}

void FieldMessageDisplay::OpenPopup23Page2() { PopupManager::GetInstance()->ShowPopup23Variant2(); }

void FieldMessageDisplay::OpenPopup65InAuto()
{
    if (autoMode)
        PopupManager::GetInstance()->ShowPopup65();
}

void FieldMessageDisplay::ShowMessageOnField(BattleUnit* unit, int32_t amount, int32_t redWord, int32_t greyWordA,
                                             int32_t fast, int32_t greyWordB, Vector3f position)
{
    if (FieldMessageDisplay* display = FindOnField())
        display->ShowHitNumber(unit, amount, redWord != 0, greyWordA != 0, fast != 0, greyWordB != 0, position.x,
                               position.y, position.z);
}

void FieldMessageDisplay::ReleaseGaugeOnField(BattleUnit* unit)
{
    if (unit == nullptr || !HudLive(unit->HudGauge))
        return;
    if (FieldMessageDisplay* display = FindOnField())
    {
        // The bar is given back first and the unit's reference dropped after, as the call needs
        // the reference. Without a display the unit keeps its gauge.
        display->ReleaseHealthBar(unit->HudGauge->get_transform());
        unit->HudGauge = nullptr;
    }
}

// --- The field's characters and what a battle's turns show ----------------------------------------

void FieldMessageDisplay::SetActiveState14(cv::Str characterName, UiCallback* tapCallback)
{
    // The two lists are made together and grown in step, so an index in names belongs to the same
    // index in callbacks; Tap relies on that. Until the first registration both are null.
    if (names == nullptr)
    {
        names = cv::New<cv::List<cv::Str>>();
        callbacks = cv::New<cv::List<UiCallback*>>();
    }
    const int32_t at = names->IndexOf(characterName);
    if (at >= 0)
    {
        // A name registered twice keeps its index and takes the new callback; a second entry would
        // never be reached, since IndexOf finds the first.
        callbacks->set_Item(at, tapCallback);
        return;
    }
    names->Add(characterName);
    callbacks->Add(tapCallback);
}

void FieldMessageDisplay::ShowTurnBanner(int64_t unitData, cv::Str message, cv::Str name)
{
    bannerShown = true;
    bannerUnit = unitData;
    bannerMessage = message;
    bannerName = name;
}

void FieldMessageDisplay::ShowFloatingText(int64_t unitData, VexraEngine::Transform* follow, cv::Str text,
                                           ColorRGBAf colour)
{
    ++floatingTexts;
    floatingUnit = unitData;
    floatingFollow = follow;
    floatingText = text;
    floatingColour = colour;
    ShowFloatingMessage(unitData, follow, text, colour);
}

void FieldMessageDisplay::SetBossGauge(int64_t id, cv::Str title, int32_t hp, int32_t maxHp)
{
    bossGaugeShown = true;
    bossId = id;
    bossTitle = title;
    bossHp = hp;
    bossMaxHp = maxHp;
}

void FieldMessageDisplay::ShowSkillInfo(cv::Str title, cv::Str text, cv::Str name, bool visible)
{
    skillTitle = title;
    skillText = text;
    skillName = name;
    skillInfoShown = visible;
    // Replaces a null string before it reaches a label, while the skill fields above keep the null
    // as given. A missing or destroyed label is passed over.
    auto put = [](NGUI::UILabel* label, cv::Str value) {
        if (VexraEngine::Object::op_Implicit(label))
            label->set_text(value.IsNull() ? cv::Str(cv::EmptyString()) : value);
    };
    put(skillTitleLabel, title);
    put(skillTextLabel, text);
    put(skillNameLabel, name);
    // Switched after the labels are filled, so the panel does not appear with the previous skill's
    // texts.
    if (VexraEngine::Object::op_Implicit(skillPanel))
        skillPanel->SetActive(visible);
}


void FieldMessageDisplay::SetProgress(int32_t number, float warning)
{
    progressNumber = number;
    progressWarning = warning;
}

bool FieldMessageDisplay::Tap(cv::Str characterName)
{
    const int32_t at = names != nullptr ? names->IndexOf(characterName) : -1;
    if (at < 0)
        return false;
    // A character registered with a null callback still counts as found: nothing is invoked and
    // the tap returns true.
    if (UiCallback* callback = callbacks->get_Item(at))
        callback->Invoke();
    return true;
}
}  // namespace Game
