#pragma once
// The scripted GUI scenario's script: a box, a label, a button, a toggle, a toolbar and a password
// field on a 128 x 128 screen, in a skin whose button and text-field styles it changed (padding,
// text colours) and whose font is s_Font (none: the default). What it saw of its button in the
// last pass is kept in its statics.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Samples/Scripts/SampleScripts.h"

namespace GUIScenarioScripts
{
CV_NAMESPACE("GUIScenarioScripts");

class Dashboard final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        using namespace VexraEngine;
        if (skin == nullptr)
        {
            skin = static_cast<GUISkin*>(
                ScriptableObject::CreateInstanceFromType(cv::TypeObjectForClass(GUISkin::StaticClass())));
            skin->m_Font = s_Font;
            Sample::ChangeDashboardSkin(*skin);
        }
        GUI::set_skin(skin);
        GUI::Box(Rectf(0, 0, 128, 128), CV_LIT(u""));
        GUI::Label(Rectf(4, 2, 120, 16), CV_LIT(u"Player"));
        GUI::set_changed(false);
        s_Clicked = GUI::Button(Rectf(4, 20, 60, 18), CV_LIT(u"Apply"));
        s_Changed = GUI::get_changed();
        s_TypeAfterButton = Event::get_current()->get_type();
        on = GUI::Toggle(Rectf(68, 20, 56, 18), on, CV_LIT(u"Snd"));
        auto* tabs = cv::Array<System::String*>::New(2);
        (*tabs)[0] = CV_LIT(u"Easy");
        (*tabs)[1] = CV_LIT(u"Hard");
        tab = GUI::Toolbar(Rectf(4, 42, 120, 16), tab, tabs);
        password = GUI::PasswordField(Rectf(4, 62, 120, 18), password, u'*', 8);
        GUI::set_skin(nullptr);
    }
    VexraEngine::GUISkin* skin = nullptr;
    bool on = false;
    int32_t tab = 0;
    cv::Str password = CV_LIT(u"");
    static inline VexraEngine::Font* s_Font = nullptr;
    static inline bool s_Clicked = false, s_Changed = false;
    static inline int32_t s_TypeAfterButton = -1;
    CV_CLASS(Dashboard, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(skin, on, tab, password));
};

// A hardware keyboard while it lives (text fields take typed keys, no on-screen keyboard opens).
struct HardwareKeyboard
{
    HardwareKeyboard() { IOSKeyboardSetAvailable(false); }
    ~HardwareKeyboard() { IOSKeyboardSetAvailable(true); }
    HardwareKeyboard(const HardwareKeyboard&) = delete;
    HardwareKeyboard& operator=(const HardwareKeyboard&) = delete;
};

// A bindings test with the GUI module running on an 800 x 600 screen, its event queue empty.
class ManagedGUITest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        GetFixedSizeScreenManager().SetSize(800, 600);
        IMGUIModuleInitialize();
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        IMGUIModuleCleanup();
        GetFixedSizeScreenManager().SetSize(0, 0);
    }
};

// Queues an event of display 0 at the GUI point (with a typed character for key events).
inline void QueueGUIEvent(int64_t type, float x, float y, char16_t character = 0)
{
    InputEvent event(0);
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.character = character;
    GetGUIEventManager().QueueEvent(event);
}
}  // namespace GUIScenarioScripts
