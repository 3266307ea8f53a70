/*
 * Keeps the one live menu screen manager and hides, places and switches the panels in its slots.
 * GetInstance finds or builds the manager, while Awake and OnDestroy keep the static pointer in
 * step with it. Every way of closing hides a panel first, then runs its slot's callback, and
 * reaches FinishClose once nothing is left shown, which clears the owner and turns the blocking
 * collider off. Two caches support this: TextOf keeps a managed string for each literal, and
 * DetailPanelParts::Of keeps the parts it found on a panel's root.
 */
#include "Game/UI/DetailPanels/MenuScreenManager.h"

#include "Game/UI/DetailPanels/MenuScreenParts.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UIButton.h"

#include <string>
#include <unordered_map>

namespace Game
{
cv::Str MenuParts::TextOf(const char16_t* units)
{
    // Keyed by the address, not by the characters. Pass only constants that live as long as the
    // process: a reused buffer would get back the text of its first content.
    static std::unordered_map<const char16_t*, System::String*> kept;
    auto found = kept.find(units);
    if (found != kept.end())
        return found->second;
    System::String* text = cv::NewString(units, static_cast<int32_t>(std::char_traits<char16_t>::length(units)));
    // The map is native memory, so the handle is what keeps the string from being collected. It is
    // never released, as entries are never removed.
    cv::NewStrongHandle(text);
    kept.emplace(units, text);
    return text;
}

DetailPanelParts* DetailPanelParts::Of(VexraEngine::Transform* root)
{
    if (!MenuParts::IsLive(root))
        cv::ThrowNullReference();
    DetailPanelParts* parts = root->GetComponent<DetailPanelParts>();
    // A filled rows array marks a finished component; one that exists without it is filled again
    // below.
    if (MenuParts::IsLive(parts) && parts->rows != nullptr)
        return parts;
    VexraEngine::Transform* row = MenuParts::ActionRow(root);
    VexraEngine::Transform* column = MenuParts::SideColumn(root);
    auto* rows = cv::Array<VexraEngine::Transform*>::New(8);
    for (int32_t i = 0; i < 8; ++i)
        (*rows)[i] = MenuParts::ChildAt(row, i);
    auto* columns = cv::Array<VexraEngine::Transform*>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        (*columns)[i] = MenuParts::ChildAt(column, i);
    VexraEngine::Transform* icon = MenuParts::Child(root, MenuParts::kIcon);
    VexraEngine::Transform* badge = MenuParts::Child(root, MenuParts::kLockBadge);
    // Found by position, the third child of the root's first child, so the order of children in
    // the panel matters.
    NGUI::UILabel* level = MenuParts::Part<NGUI::UILabel>(MenuParts::ChildAt(MenuParts::ChildAt(root, 0), 2));
    NGUI::UILabel* rowCount = MenuParts::Part<NGUI::UILabel>(MenuParts::Child((*rows)[6], MenuParts::kCount));
    // Everything is found before the component is added, so a panel missing a part gets none.
    if (!MenuParts::IsLive(parts))
        parts = root->get_gameObject()->AddComponent<DetailPanelParts>();
    parts->level = level;
    parts->name = MenuParts::Label(root, MenuParts::kName);
    parts->stats = MenuParts::Label(root, MenuParts::kStats);
    parts->description = MenuParts::Label(root, MenuParts::kDescription);
    parts->info1 = MenuParts::Label(root, MenuParts::kInfo1);
    parts->info2 = MenuParts::Label(root, MenuParts::kInfo2);
    parts->iconCount = MenuParts::Part<NGUI::UILabel>(MenuParts::ChildAt(icon, 1));
    parts->status = MenuParts::StatusLabel(root);
    parts->rowCount = rowCount;
    parts->icon = MenuParts::Part<NGUI::UISprite>(icon);
    parts->iconFrame = MenuParts::Part<NGUI::UISprite>(MenuParts::ChildAt(icon, 0));
    parts->tint = MenuParts::Sprite(root, MenuParts::kTint);
    parts->dimmer = MenuParts::Sprite(root, MenuParts::kDimmer);
    parts->lockSprite = MenuParts::Part<NGUI::UISprite>(MenuParts::ChildAt(badge, 0));
    parts->actionRow = row;
    parts->sideColumn = column;
    parts->lockBadge = badge;
    parts->divider = MenuParts::ChildAt(MenuParts::Child(root, MenuParts::kStats), 0);
    parts->columns = columns;
    // Set after the other fields because the early return above takes it as the sign that they are
    // filled.
    parts->rows = rows;
    return parts;
}

namespace
{
struct MenuScreenStatics
{
    MenuScreenManager* current = nullptr;
};
MenuScreenStatics& MenuScreenState() { return cv::Statics<MenuScreenStatics>(); }

bool IsShown(VexraEngine::Transform* panel)
{
    // Active in the hierarchy, so a panel under a hidden parent counts as not shown.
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
    : panels(cv::Array<VexraEngine::Transform*>::New(kSlotCount)),
      closeCallbacks(cv::Array<Callback*>::New(kSlotCount)),
      flipStages(cv::Array<int32_t>::New(kSlotCount)),
      flipStarts(cv::Array<float>::New(kSlotCount))
{
}

MenuScreenManager* MenuScreenManager::Current()
{
    // Compared through cv::Ref and not as a raw pointer, so a stored manager that Ref counts as
    // null comes back as a plain null that GetInstance can test.
    cv::Ref<MenuScreenManager> current(MenuScreenState().current);
    if (current != nullptr)
        return current.Get();
    return nullptr;
}

// Tries the stored manager, then one already in the scene, and builds a new object only when both
// are absent.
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
    // Scale and position are relative to the parent, so they are set after parenting.
    transform->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
    transform->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    // Has to be added before the manager, whose Awake looks for a collider only once; FinishClose
    // raises without one.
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
    // Only the registered manager clears the pointer, so destroying an older one does not drop its
    // successor.
    if (MenuScreenState().current == this)
        MenuScreenState().current = nullptr;
}

VexraEngine::Transform* MenuScreenManager::PanelAt(int32_t slot)
{
    VexraEngine::Transform* panel = (*Panels())[slot];
    return MenuParts::IsLive(panel) ? panel : nullptr;
}

bool MenuScreenManager::IsPanelActive(int32_t slot) { return IsShown((*Panels())[slot]); }

// Closes one shown panel and counts the others still shown. With two open, the first close finds
// one other and the blocker stays on; the second finds none and finishes. A null panel hides
// nothing but still finishes when none is shown.
void MenuScreenManager::ClosePanel(VexraEngine::Transform* panel)
{
    int32_t others = 0;
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        VexraEngine::Transform* shown = (*Panels())[slot];
        if (!IsShown(shown))
            continue;
        if (panel != nullptr && shown == panel)
        {
            // Hidden before its callback runs, so the callback already sees the panel as closed.
            shown->get_gameObject()->SetActive(false);
            RunCloseCallback(closeCallbacks, slot);
        }
        else
            ++others;
    }
    if (others == 0)
        FinishClose();
}

void MenuScreenManager::ClosePanelAt(int32_t slot) { ClosePanel((*Panels())[slot]); }

bool MenuScreenManager::CloseTopPanel()
{
    // The highest slot counts as the top. The result tells the caller whether there was anything
    // to close.
    for (int32_t slot = kSlotCount - 1; slot >= 0; --slot)
        if (IsShown((*Panels())[slot]))
        {
            ClosePanel((*Panels())[slot]);
            return true;
        }
    return false;
}

void MenuScreenManager::CloseAll()
{
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        VexraEngine::Transform* panel = (*Panels())[slot];
        // Only liveness is tested, not visibility, so a panel that is already hidden still gets
        // its pending callback run, which ClosePanel would not do.
        if (!MenuParts::IsLive(panel))
            continue;
        panel->get_gameObject()->SetActive(false);
        RunCloseCallback(closeCallbacks, slot);
    }
    FinishClose();
}

void MenuScreenManager::FinishClose()
{
    // Anything that needs the owner, such as OnUnequipped, has to read it before closing.
    ownerId = 0;
    if (blocker == nullptr)
        cv::ThrowNullReference();
    blocker->set_enabled(false);
}

void MenuScreenManager::OnCloseClicked()
{
    cv::Ref<NGUI::UIButton> button(NGUI::UIButton::current);
    // Expects the close button to be a direct child of its panel. Without a current button,
    // ClosePanel gets null and hides nothing.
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
        // Slot 0 goes to the positive side and every other slot to the negative one. The offset
        // shrinks with the panel: 300 at a scale of 0.5 becomes 150.
        const float x = slot == 0 ? kSlotOffsetX : -kSlotOffsetX;
        panel->set_localPosition(Vector3f(x * scale, 0.0f, 0.0f));
    }
}

void MenuScreenManager::CloseWithAction()
{
    if (Callback* action = closeAction)
    {
        // The action runs while the panels are still open and ownerId is still set; CloseAll then
        // runs the slots' own callbacks.
        action->Invoke();
        closeAction = nullptr;
    }
    CloseAll();
}

void MenuScreenManager::SetFirstPanelMarker(bool on)
{
    VexraEngine::Transform* panel = PanelAt(0);
    if (panel == nullptr)
        return;
    // Exactly one of the two markers is on after this; HideFirstPanelMarkers is the way to have
    // neither.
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
    // Button 1 is the opposite of buttons 2 and 4, so the three must be switched together.
    MenuParts::RowButton(panel, 1)->get_gameObject()->SetActive(!on);
    MenuParts::RowButton(panel, 2)->get_gameObject()->SetActive(on);
    MenuParts::RowButton(panel, 4)->get_gameObject()->SetActive(on);
}

void MenuScreenManager::ShowFirstPanelStatus()
{
    VexraEngine::Transform* panel = PanelAt(0);
    // Unlike the marker and button setters, which ignore an empty slot 0, the two status methods
    // require a live panel there.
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
    // Button 6 and the status label take turns, while button 8 is off in both states.
    MenuParts::RowButton(panel, 6)->get_gameObject()->SetActive(true);
    MenuParts::RowButton(panel, 8)->get_gameObject()->SetActive(false);
    MenuParts::StatusLabel(panel)->get_gameObject()->SetActive(false);
}
}  // namespace Game
