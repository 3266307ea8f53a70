#pragma once
// The detail panel's parts as the game bundle's prefab "UI/DetailPanel" names and orders them
// (Game/UI/DetailPanels/MenuScreenParts.h), made from kit widgets for the menu screen manager's tests and its
// benchmark. The root carries a kit panel; buttons carry a kit button, labels and sprites their
// widget.
//
//     VexraEngine::GameObject* prefab = DetailPanelPrefab::Make(nullptr);
#include <string>

#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace DetailPanelPrefab
{
enum class Kind
{
    Plain,
    Label,
    Sprite,
    Button,
};

inline VexraEngine::GameObject* Widget(VexraEngine::Transform* parent, const char* name, Kind kind)
{
    auto* child = cv::New<VexraEngine::GameObject>();
    child->Construct(cv::Str(name));
    if (parent != nullptr)
        child->get_transform()->SetParent(parent, false);
    if (kind == Kind::Label)
        child->AddComponent<NGUI::UILabel>();
    else if (kind == Kind::Sprite)
        child->AddComponent<NGUI::UISprite>();
    else if (kind == Kind::Button)
        child->AddComponent<NGUI::UIButton>();
    return child;
}

// The panel's root, under the parent (none: at the scene's top).
inline VexraEngine::GameObject* Make(VexraEngine::Transform* parent)
{
    VexraEngine::GameObject* prefab = Widget(parent, "DetailPanel", Kind::Plain);
    prefab->AddComponent<NGUI::UIPanel>();
    VexraEngine::Transform* root = prefab->get_transform();
    VexraEngine::Transform* frame = Widget(root, "Frame", Kind::Plain)->get_transform();
    Widget(frame, "Background", Kind::Sprite);
    Widget(frame, "Title", Kind::Label);
    Widget(frame, "Level", Kind::Label);
    Widget(root, "CloseButton", Kind::Button);
    VexraEngine::Transform* row = Widget(root, "ActionRow", Kind::Plain)->get_transform();
    for (int i = 1; i <= 8; ++i)
    {
        VexraEngine::Transform* button = Widget(row, ("Row" + std::to_string(i)).c_str(), Kind::Button)->get_transform();
        if (i == 7)
            Widget(button, "Count", Kind::Label);
    }
    Widget(row, "Status", Kind::Label);
    VexraEngine::Transform* column = Widget(root, "SideColumn", Kind::Plain)->get_transform();
    for (int i = 1; i <= 3; ++i)
        Widget(column, ("Column" + std::to_string(i)).c_str(), Kind::Button);
    Widget(Widget(root, "LockBadge", Kind::Button)->get_transform(), "LockSprite", Kind::Sprite);
    Widget(root, "Dimmer", Kind::Sprite);
    Widget(root, "Name", Kind::Label);
    Widget(Widget(root, "Stats", Kind::Label)->get_transform(), "Divider", Kind::Plain);
    Widget(root, "Description", Kind::Label);
    Widget(root, "Info1", Kind::Label);
    Widget(root, "Info2", Kind::Label);
    VexraEngine::Transform* icon = Widget(root, "Icon", Kind::Sprite)->get_transform();
    Widget(icon, "Frame", Kind::Sprite);
    Widget(icon, "Count", Kind::Label);
    Widget(root, "Tint", Kind::Sprite);
    Widget(root, "Marker1", Kind::Plain);
    Widget(root, "Marker2", Kind::Plain);
    return prefab;
}
}  // namespace DetailPanelPrefab
