#pragma once
// The sprite and label components of the UI kit as the player's data fills them: a sprite shows
// a sprite by name, a label a text, and either keeps a mode flag (the icon of a fixed equipment
// piece shows it). A destroyed widget is skipped by its fillers (IsAlive). The player's state fills
// them as plain objects through Game/Player/GameUi.h (InstallUiHooks, UiHooks.h). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class UIWidget : public System::Object
{
public:
    bool destroyed = false;
    bool modeFlag = false;
    // How often the widget was marked for redraw.
    int32_t changes = 0;

    // Stores the mode flag and marks the widget for redraw.
    void SetModeFlag(bool flag)
    {
        modeFlag = flag;
        ++changes;
    }
    void Destroy() { destroyed = true; }
    static bool IsAlive(UIWidget* widget) { return widget != nullptr && !widget->destroyed; }
    CV_CLASS(UIWidget, System::Object, CV_NONSERIALIZED(destroyed, modeFlag, changes));
};

class UISprite final : public UIWidget
{
public:
    cv::Str spriteName = cv::EmptyString();
    // Nothing changes when the name is the one shown.
    void set_spriteName(cv::Str name)
    {
        if (spriteName == name)
            return;
        spriteName = name;
        ++changes;
    }
    cv::Str get_spriteName() const { return spriteName; }
    CV_CLASS(UISprite, UIWidget, CV_NONSERIALIZED(spriteName));
};

class UILabel final : public UIWidget
{
public:
    cv::Str text = cv::EmptyString();
    // Nothing changes when the text is the one shown.
    void set_text(cv::Str value)
    {
        if (text == value)
            return;
        text = value;
        ++changes;
    }
    cv::Str get_text() const { return text; }
    CV_CLASS(UILabel, UIWidget, CV_NONSERIALIZED(text));
};
}  // namespace Game
