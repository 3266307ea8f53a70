#pragma once
// The menu screen manager: at most two detail panels of owned objects (equipment, items,
// materials) or rewards over whatever screen is open, in two fixed slots (slot 0 right of the
// centre, slot 1 left), each slot's panel made once from the panel prefab ("UI/DetailPanel") and
// afterwards only filled again and shown. A box collider on the manager's own object is on while
// any panel is open, so taps do not reach the screen behind.
//
//     Game::MenuScreenManager* menus = Game::MenuScreenManager::GetInstance();
//     menus->OpenPanel(0, pieceUid, nullptr, unitUid, false);   // an equipment piece, right
//     menus->OpenPanel(1, itemUid, onClosed, 0, true);          // an item of the storage, left
//     if (menus->CloseTopPanel()) ...                            // the back key: slot 1, then 0
//
// Ids carry their kind (id / 10^16): 4 equipment (the equipment storage), 3 items (the item
// inventory, its slots 1 and 2 the storage lists), 9 materials (the material inventory); any other
// kind shows the fallback text. The panel's thirteen buttons are wired once per slot; every open
// hides them all and the fill of the kind shows those that apply (MenuScreenPanels.cpp). The
// actions (MenuScreenActions.cpp) ask first through the message boxes where they cost or cannot be
// undone and change the stores only in their request's success callback; a failed or refused
// request leaves every store as it was. A slot's close callback runs at most once per open. Main
// thread only.
#include "Game/Common/GameNamespace.h"

#include <cstdint>

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/PhysicsClasses.h"

namespace Game
{
class DataEntry;

class MenuScreenManager final : public VexraEngine::MonoBehaviour
{
public:
    using Callback = cv::Delegate<void()>;

    // The script texts of the manager and its prefab.
    static constexpr const char16_t kObjectName[] = u"MenuScreenManager";
    static constexpr const char16_t kRootTag[] = u"UIRoot";
    static constexpr const char16_t kPanelPath[] = u"UI/DetailPanel";
    static constexpr const char16_t kRewardName[] = u"Reward";
    static constexpr int32_t kLayer = 10;
    static constexpr int32_t kSlotCount = 2;
    // The centre offset of slot 0 (slot 1 mirrors it) and the button spacings.
    static constexpr float kSlotOffsetX = 280.0f;
    static constexpr float kRowSpacing = 100.0f;
    static constexpr int32_t kColumnSpacing = 110;

    // The two slots' panel roots, an array of transforms held as an object: the field's type is
    // registered wherever the game's classes are, with or without the engine's classes (Panels()
    // gives the array).
    System::Object* panels = nullptr;
    VexraEngine::Collider* blocker = nullptr;
    bool storageMode = false;
    int64_t ownerId = 0;
    int64_t selectedId = 0;
    cv::Array<Callback*>* closeCallbacks = nullptr;
    Callback* closeAction = nullptr;
    // The flip-in of each slot, stepped by Update: 0 none, 1 the frame at alpha 0, 2 turning (since
    // flipStarts' unscaled time); a new open starts the slot's again.
    cv::Array<int32_t>* flipStages = nullptr;
    cv::Array<float>* flipStarts = nullptr;

    MenuScreenManager();
    cv::Array<VexraEngine::Transform*>* Panels() const { return static_cast<cv::Array<VexraEngine::Transform*>*>(panels); }

    // --- Slots and closing
    // The manager in the loaded scene, else a new one under the interface root (tag "UIRoot": a
    // missing root raises NullReferenceException), on layer 10 with its blocking collider.
    static MenuScreenManager* GetInstance();
    // The live manager or null; never makes one (the popup manager's and the hooks' question).
    static MenuScreenManager* Current();
    void Awake();
    void OnDestroy();
    // Steps the panels' flip-ins.
    void Update();
    // False for a slot never opened or destroyed; a slot other than 0 or 1 raises
    // IndexOutOfRangeException.
    bool IsPanelActive(int32_t slot);
    void ClosePanel(VexraEngine::Transform* panel);
    void ClosePanelAt(int32_t slot);
    // Slot 1 when active, else slot 0: true when one closed (the back action is then used up).
    bool CloseTopPanel();
    bool HandleBackKey() { return CloseTopPanel(); }
    void CloseAll();
    void FinishClose();
    void OnCloseClicked();
    void LayoutPanels();
    void SetOwnerId(int64_t id) { ownerId = id; }
    void SetCloseAction(Callback* action) { closeAction = action; }
    void CloseWithAction();
    void SetFirstPanelMarker(bool on);
    void HideFirstPanelMarkers();
    void SetFirstPanelButtons(bool on);
    void ShowFirstPanelStatus();
    void HideFirstPanelStatus();
    // The slot's panel root (null before its first open); the same range rule.
    VexraEngine::Transform* PanelAt(int32_t slot);

    // --- Opening (MenuScreenPanels.cpp)
    void OpenPanel(int32_t slot, int64_t id, Callback* closeCallback, int64_t owner, bool storage);
    void OpenRewardPanel(int32_t slot, cv::Str kindName, cv::Str key, int32_t count, bool storage);
    static void FillFallbackPanel(VexraEngine::Transform* root, cv::Str text);
    static void ShowLockBadge(VexraEngine::Transform* root, DataEntry* entry);
    static void ShowPlusLevel(VexraEngine::Transform* root, DataEntry* entry);
    static void CenterActiveButtons(VexraEngine::Transform* row);
    static void FillCurrencyPanel(VexraEngine::Transform* root, cv::Str kindName, int32_t count);
    static void FillMaterialPanel(VexraEngine::Transform* root, cv::Str key, int32_t count);
    static void FillItemPanel(VexraEngine::Transform* root, cv::Str key);
    void FillEquipmentPanel(VexraEngine::Transform* root, int64_t id, int64_t owner);
    void FillKind3Panel(VexraEngine::Transform* root, int64_t id);
    void FillKind9Panel(VexraEngine::Transform* root, int64_t id);
    // The id the panel's tag holds (0 without a tag or a number in it).
    static int64_t TaggedId(VexraEngine::Transform* panel);

    // --- Actions (MenuScreenActions.cpp)
    void OnSellClicked();
    void ConfirmSell();
    static void OnEquipmentSold();
    static void OnKind3Sold();
    void OnUnequipClicked();
    void ConfirmUnequip();
    void OnUnequipped();
    void OnUseClicked();
    void OnEquipmentPopupClicked();
    void OnCombineClicked();
    void OnPopupMessageA();
    void OnPopupMessageB();
    void OnPopupMessageC();
    void OnLockClicked();
    void OnMoveToList1Clicked() { MoveToList(1); }
    void OnMoveToList2Clicked() { MoveToList(2); }
    // The unequip fee of the piece: 0 when it comes off free, else its required level times the
    // price per level; false (logged) when the product is outside 0..2^31-1, which a server-set
    // price can reach.
    static bool UnequipFee(DataEntry* entry, int32_t& fee);

    CV_CLASS(MenuScreenManager, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(panels, blocker, storageMode, ownerId, selectedId, closeCallbacks, closeAction, flipStages, flipStarts),
             CV_METHODS(Awake, OnDestroy, Update, CloseTopPanel, HandleBackKey, CloseAll, OnCloseClicked, CloseWithAction,
                        OnSellClicked, OnUnequipClicked, OnUseClicked, OnEquipmentPopupClicked, OnCombineClicked,
                        OnPopupMessageA, OnPopupMessageB, OnPopupMessageC, OnLockClicked, OnMoveToList1Clicked,
                        OnMoveToList2Clicked));

private:
    void MoveToList(int32_t list);
    // Makes and wires the slot's panel on its first open; the panel's root.
    VexraEngine::Transform* PreparePanel(int32_t slot);
    void ResetButtons(VexraEngine::Transform* root);
    void StartFlip(int32_t slot, VexraEngine::Transform* root);
    // The id of the panel whose button is being clicked (UIButton::current's tag).
    int64_t ClickedId();
    // Whether the piece's fee can be paid and list 1 has room; shows the refusal otherwise.
    bool CanUnequip(DataEntry* entry, int32_t& fee);
};
}  // namespace Game
