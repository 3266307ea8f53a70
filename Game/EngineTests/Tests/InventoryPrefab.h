#pragma once
// Popup 1's widget tree as the inventory screen reads it (Game/UI/Screens/Inventory/InventoryParts.h),
// made from kit widgets for the screen's tests and its benchmark: the unit area with its wrap
// content, the bag and storage panels with their grids, tab rows, footers, sell bar and total
// panel, the unit detail panel, and the two prefabs (grid slot, unit item). Everything is made
// inactive; the caller adds the screen and activates the root.
//
//     InventoryPrefab::Tree tree = InventoryPrefab::Make(3);   // three tab buttons a row
#include <string>

#include "Game/Scene/IntTag.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace InventoryPrefab
{
enum class Kind
{
    Plain,
    Label,
    Sprite,
    Button,
    Bar,
};

inline VexraEngine::GameObject* Widget(VexraEngine::Transform* parent, const char* name, Kind kind = Kind::Plain)
{
    auto* child = cv::New<VexraEngine::GameObject>();
    child->Construct(cv::Str(name));
    if (parent != nullptr)
        child->get_transform()->SetParent(parent, false);
    switch (kind)
    {
    case Kind::Label: child->AddComponent<NGUI::UILabel>(); break;
    case Kind::Sprite: child->AddComponent<NGUI::UISprite>(); break;
    case Kind::Button: child->AddComponent<NGUI::UIButton>(); break;
    case Kind::Bar: child->AddComponent<NGUI::UIProgressBar>(); break;
    case Kind::Plain: break;
    }
    return child;
}
inline VexraEngine::Transform* W(VexraEngine::Transform* parent, const char* name, Kind kind = Kind::Plain)
{
    return Widget(parent, name, kind)->get_transform();
}

// A slot-like icon: the sprite, its frame sprite (child 0) and its badge label (child 1).
inline VexraEngine::Transform* Icon(VexraEngine::Transform* parent, const char* name)
{
    VexraEngine::Transform* icon = W(parent, name, Kind::Sprite);
    W(icon, "Frame", Kind::Sprite);
    W(icon, "Badge", Kind::Label);
    return icon;
}

// Five equipment-slot buttons, each with its slot index as a tag: the icon and the frame sprite.
inline void SlotRow(VexraEngine::Transform* content)
{
    VexraEngine::Transform* row = W(content, "Slots");
    for (int i = 0; i < 5; ++i)
    {
        VexraEngine::GameObject* button = Widget(row, ("Slot" + std::to_string(i)).c_str(), Kind::Button);
        button->AddComponent<Game::IntTag>()->set_Value(i);
        Icon(button->get_transform(), "Icon");
        W(button->get_transform(), "Frame", Kind::Sprite);
    }
}

// The unit texts and portrait a unit item and the detail panel share.
inline void UnitTexts(VexraEngine::Transform* content)
{
    W(content, "Name", Kind::Label);
    W(content, "Level", Kind::Label);
    W(content, "Class", Kind::Label);
    W(W(content, "Portrait", Kind::Sprite), "Frame", Kind::Sprite);
}

inline VexraEngine::GameObject* SlotPrefab()
{
    VexraEngine::GameObject* slot = Widget(nullptr, "Slot", Kind::Button);
    slot->AddComponent<Game::ObjectTag>();
    VexraEngine::Transform* at = slot->get_transform();
    Icon(at, "Icon");
    W(at, "Type", Kind::Sprite);
    W(at, "Count", Kind::Label);
    W(at, "Spare3");
    W(at, "Spare4");
    W(at, "Check");
    W(at, "Spare6");
    W(at, "Lock");
    W(at, "New");
    slot->SetActive(false);
    return slot;
}

inline VexraEngine::GameObject* UnitItemPrefab()
{
    VexraEngine::GameObject* item = Widget(nullptr, "UnitItem");
    item->AddComponent<Game::ObjectTag>();
    VexraEngine::Transform* content = W(item->get_transform(), "Content");
    W(item->get_transform(), "Locked");
    UnitTexts(content);
    W(content, "Bonus");
    W(content, "PartyMark");
    VexraEngine::Transform* bars = W(W(content, "Stats"), "Bars");
    for (const char* bar : {"BarA", "BarB"})
    {
        VexraEngine::Transform* at = W(bars, bar, Kind::Bar);
        W(at, "Back");
        W(at, "Fill");
        W(at, "Value", Kind::Label);
    }
    VexraEngine::Transform* level = W(content, "LevelPanel");
    W(level, "Text", Kind::Label);
    W(level, "Bar", Kind::Bar);
    W(level, "Points", Kind::Label);
    SlotRow(content);
    W(W(content, "Apply"), "Button", Kind::Button);
    W(content, "Main", Kind::Button);
    W(W(content, "Party", Kind::Button), "Mark");
    item->SetActive(false);
    return item;
}

// A bag or storage panel: the grid (child 0), the tab row, the footer, the sell bar, the total.
inline void Panel(VexraEngine::Transform* panel, int tabButtons)
{
    W(panel, "Grid")->get_gameObject()->AddComponent<NGUI::UIScrollView>();
    VexraEngine::Transform* row = W(panel, "TabRow");
    for (int i = 0; i < tabButtons; ++i)
    {
        VexraEngine::GameObject* button = Widget(row, ("Tab" + std::to_string(i)).c_str(), Kind::Button);
        button->AddComponent<Game::IntTag>()->set_Value(i);
        W(button->get_transform(), "Icon");
        W(button->get_transform(), "Caption");
        W(button->get_transform(), "Count", Kind::Label);
    }
    W(W(panel, "Footer"), "Capacity", Kind::Label);
    VexraEngine::Transform* sell = W(panel, "SellBar");
    W(sell, "Confirm", Kind::Button);
    W(sell, "Actions");
    W(W(panel, "TotalPanel"), "Total", Kind::Label);
    VexraEngine::Transform* mode = W(panel, "SellMode", Kind::Button);
    W(mode, "Icon");
    W(mode, "On");
}

struct Tree
{
    VexraEngine::GameObject* root = nullptr;
    VexraEngine::GameObject* slotPrefab = nullptr;
    VexraEngine::GameObject* unitPrefab = nullptr;
};

inline Tree Make(int tabButtons = 3)
{
    Tree tree;
    tree.root = Widget(nullptr, "Popup1");
    tree.root->SetActive(false);
    VexraEngine::Transform* root = tree.root->get_transform();
    VexraEngine::Transform* unitArea = W(root, "UnitArea");
    VexraEngine::Transform* list = W(unitArea, "UnitList");
    list->get_gameObject()->AddComponent<NGUI::UIScrollView>();
    W(list, "Wrap")->get_gameObject()->AddComponent<NGUI::UIWrapContent>();
    W(unitArea, "Empty", Kind::Label);
    W(unitArea, "UnitMarker");
    Panel(W(W(root, "BagRoot"), "Bag"), tabButtons);
    W(root->GetChild(1), "BagSide");
    VexraEngine::Transform* storageRoot = W(root, "StorageRoot");
    Panel(W(storageRoot, "Storage"), tabButtons);
    W(storageRoot, "StorageSide");
    W(storageRoot, "Unavailable");
    VexraEngine::Transform* detail = W(root, "UnitDetail");
    VexraEngine::GameObject* content = Widget(detail, "Content");
    content->AddComponent<Game::ObjectTag>();
    UnitTexts(content->get_transform());
    SlotRow(content->get_transform());
    detail->get_gameObject()->SetActive(false);
    tree.slotPrefab = SlotPrefab();
    tree.unitPrefab = UnitItemPrefab();
    return tree;
}
}  // namespace InventoryPrefab
