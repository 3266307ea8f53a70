/*
 * Holds a fixed set of menu panels, one per slot, each with its own close callback, and one
 * collider that stays enabled while a panel is open. A shared static pointer leads to the manager:
 * Awake sets it, OnDestroy clears it, and GetInstance fills it by a search or by building the
 * object. A close click, a slot number or the search for the top panel ends in ClosePanel, which
 * hides the panel, runs its callback and calls FinishClose once no other panel is shown. CloseAll
 * does this for the live panels in one pass. The remaining methods place the panels and switch
 * child objects of slot 0.
 */
#include "Game/UI/MenuScreenManager.h"

#include "Game/UI/MenuScreenParts.h"
#include "Game/UI/PopupManager.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UIButton.h"

namespace Game
{
namespace
{
struct MenuScreenStatics
{
    MenuScreenManager* current = nullptr;
};
MenuScreenStatics& MenuScreenState() { return cv::Statics<MenuScreenStatics>(); }

// Visibility is read through the hierarchy, so a panel under an inactive parent counts as not
// shown. Liveness comes first because a slot can be empty.
bool IsShown(VexraEngine::Transform* panel)
{
    return MenuParts::IsLive(panel) && panel->get_gameObject()->get_activeInHierarchy();
}

// Runs a slot's close callback once: the slot is cleared after the call (a callback that raises
// leaves it set, as its caller sees the error).
void RunCloseCallback(cv::Array<MenuScreenManager::Callback*>* callbacks, int32_t slot)
{
    if (MenuScreenManager::Callback* callback = (*callbacks)[slot])
    {
        callback->Invoke();
        (*callbacks)[slot] = nullptr;
    }
}
}  // namespace

MenuScreenManager::MenuScreenManager()
    : panels(cv::Array<VexraEngine::Transform*>::New(kSlotCount)), closeCallbacks(cv::Array<Callback*>::New(kSlotCount))
{
}

MenuScreenManager* MenuScreenManager::Current()
{
    cv::Ref<MenuScreenManager> current(MenuScreenState().current);
    if (current != nullptr)
        return current.Get();
    return nullptr;
}

MenuScreenManager* MenuScreenManager::GetInstance()
{
    if (MenuScreenManager* live = Current())
        return live;
    cv::Ref<MenuScreenManager> found(VexraEngine::Object::FindObjectOfType<MenuScreenManager>());
    if (found != nullptr)
    {
        MenuScreenState().current = found.Get();
        return found.Get();
    }
    auto* object = cv::New<VexraEngine::GameObject>();
    object->Construct(CV_LIT(kObjectName));
    object->set_layer(kLayer);
    cv::Ref<VexraEngine::GameObject> root(VexraEngine::GameObject::FindWithTag(CV_LIT(kRootTag)));
    if (root == nullptr)
        cv::ThrowNullReference();
    VexraEngine::Transform* transform = object->get_transform();
    transform->set_parent(root->get_transform());
    transform->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
    transform->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    // The collider goes on before the manager, since Awake looks it up once and FinishClose throws
    // without it.
    object->AddComponent<VexraEngine::BoxCollider>();
    // Adding the behaviour runs Awake, which takes the collider and switches it off.
    MenuScreenManager* manager = object->AddComponent<MenuScreenManager>();
    MenuScreenState().current = manager;
    return manager;
}

void MenuScreenManager::Awake()
{
    MenuScreenState().current = this;
    blocker = GetComponent<VexraEngine::Collider>();
    if (cv::Ref<VexraEngine::Collider>(blocker) != nullptr)
        blocker->set_enabled(false);
}

void MenuScreenManager::OnDestroy()
{
    // Only the current holder clears the pointer, so destroying an older manager leaves a newer
    // one registered.
    if (MenuScreenState().current == this)
        MenuScreenState().current = nullptr;
}

VexraEngine::Transform* MenuScreenManager::PanelAt(int32_t slot)
{
    VexraEngine::Transform* panel = (*panels)[slot];
    return MenuParts::IsLive(panel) ? panel : nullptr;
}

bool MenuScreenManager::IsPanelActive(int32_t slot) { return IsShown((*panels)[slot]); }

// Matches by pointer, so a null panel closes nothing and the call only checks whether any panel is
// still shown. With two panels open, closing one gives others = 1 and the collider stays on;
// closing the second gives 0 and FinishClose runs.
void MenuScreenManager::ClosePanel(VexraEngine::Transform* panel)
{
    int32_t others = 0;
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        VexraEngine::Transform* shown = (*panels)[slot];
        if (!IsShown(shown))
            continue;
        if (panel != nullptr && shown == panel)
        {
            // Hidden before the callback runs, so the callback already finds this panel closed.
            shown->get_gameObject()->SetActive(false);
            RunCloseCallback(closeCallbacks, slot);
        }
        else
            ++others;
    }
    if (others == 0)
        FinishClose();
}

void MenuScreenManager::ClosePanelAt(int32_t slot) { ClosePanel((*panels)[slot]); }

bool MenuScreenManager::CloseTopPanel()
{
    for (int32_t slot = kSlotCount - 1; slot >= 0; --slot)
        if (IsShown((*panels)[slot]))
        {
            ClosePanel((*panels)[slot]);
            return true;
        }
    return false;
}

// Tests liveness and not visibility, so a callback still held for a hidden panel runs here too,
// which ClosePanel would pass over.
void MenuScreenManager::CloseAll()
{
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        VexraEngine::Transform* panel = (*panels)[slot];
        if (!MenuParts::IsLive(panel))
            continue;
        panel->get_gameObject()->SetActive(false);
        RunCloseCallback(closeCallbacks, slot);
    }
    FinishClose();
}

void MenuScreenManager::FinishClose()
{
    ownerId = 0;
    if (blocker == nullptr)
        cv::ThrowNullReference();
    blocker->set_enabled(false);
}

// The panel is taken as the direct parent of the clicked button, so the close button has to sit
// right under the panel's root.
void MenuScreenManager::OnCloseClicked()
{
    cv::Ref<NGUI::UIButton> button(NGUI::UIButton::current);
    ClosePanel(button != nullptr ? button->get_transform()->get_parent() : nullptr);
}

void MenuScreenManager::LayoutPanels()
{
    const float scale = PopupManager::GetUiScale();
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        VexraEngine::Transform* panel = PanelAt(slot);
        if (panel == nullptr)
            continue;
        panel->set_localScale(Vector3f(scale, scale, scale));
        // Slot 0 goes to the positive side and other slots to the mirrored one. The offset is
        // multiplied by the scale, so at 0.5 both the panels and their distance from the centre
        // halve.
        const float x = slot == 0 ? kSlotOffsetX : -kSlotOffsetX;
        panel->set_localPosition(Vector3f(x * scale, 0.0f, 0.0f));
    }
}

void MenuScreenManager::CloseWithAction()
{
    if (Callback* action = closeAction)
    {
        action->Invoke();
        // Cleared after the call: an action that raises stays set, and the panels stay open.
        closeAction = nullptr;
    }
    CloseAll();
}

void MenuScreenManager::SetFirstPanelMarker(bool on)
{
    VexraEngine::Transform* panel = PanelAt(0);
    if (panel == nullptr)
        return;
    MenuParts::Child(panel, MenuParts::kFirstMarker)->get_gameObject()->SetActive(on);
    MenuParts::Child(panel, MenuParts::kSecondMarker)->get_gameObject()->SetActive(!on);
}

void MenuScreenManager::HideFirstPanelMarkers()
{
    VexraEngine::Transform* panel = PanelAt(0);
    if (panel == nullptr)
        return;
    MenuParts::Child(panel, MenuParts::kFirstMarker)->get_gameObject()->SetActive(false);
    MenuParts::Child(panel, MenuParts::kSecondMarker)->get_gameObject()->SetActive(false);
}

void MenuScreenManager::SetFirstPanelButtons(bool on)
{
    VexraEngine::Transform* panel = PanelAt(0);
    if (panel == nullptr)
        return;
    MenuParts::RowButton(panel, 1)->get_gameObject()->SetActive(!on);
    MenuParts::RowButton(panel, 2)->get_gameObject()->SetActive(on);
    MenuParts::RowButton(panel, 4)->get_gameObject()->SetActive(on);
}

// Needs a live panel in slot 0 and throws without one, where the marker and button switches simply
// return.
void MenuScreenManager::ShowFirstPanelStatus()
{
    VexraEngine::Transform* panel = PanelAt(0);
    if (panel == nullptr)
        cv::ThrowNullReference();
    MenuParts::RowButton(panel, 6)->get_gameObject()->SetActive(false);
    MenuParts::RowButton(panel, 8)->get_gameObject()->SetActive(false);
    MenuParts::StatusLabel(panel)->get_gameObject()->SetActive(true);
}

void MenuScreenManager::HideFirstPanelStatus()
{
    VexraEngine::Transform* panel = PanelAt(0);
    if (panel == nullptr)
        cv::ThrowNullReference();
    MenuParts::RowButton(panel, 6)->get_gameObject()->SetActive(true);
    // Row 8 is hidden in both status methods; only row 6 and the label trade places.
    MenuParts::RowButton(panel, 8)->get_gameObject()->SetActive(false);
    MenuParts::StatusLabel(panel)->get_gameObject()->SetActive(false);
}
}  // namespace Game
