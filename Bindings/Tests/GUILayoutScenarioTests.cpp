// The automatic-layout scenario on the OpenGL ES device: a window whose function lays out a
// vertical group with a row (a label, a flexible space, a button), a scroll view of 50 labels, a
// text field and a horizontal slider; a drag on the scroll view's bar scrolls it, typing with a
// word move and a paste edits the field, and presses on the slider's track page it. Every frame's
// layout (the window's record as text) and its read-back are checked against goldens.
// A suite of its own: the frame fixture starts the engine once per process.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Bindings/Tests/GUIScenarioScript.h"
#include "Bindings/Tests/GUIScriptFrameTest.h"
#include "Runtime/Core/Utilities/CopyBuffer.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace GUILayoutScenarioScripts
{
CV_NAMESPACE("GUILayoutScenarioScripts");

class LaidOutWindow final : public VexraEngine::MonoBehaviour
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
            Sample::ChangeDashboardSkin(*skin);   // visible text colours
            skin->get_horizontalSlider()->SetTextColor(0, ColorRGBAf(1, 1, 1, 1));
            // Scroll bars 8 wide with 8-pixel step buttons, a slider thumb 10 wide, and a column
            // padded below the window's title.
            skin->get_verticalScrollbar()->set_fixedWidth(8);
            for (const char* name : {"verticalscrollbarupbutton", "verticalscrollbardownbutton"})
                skin->FindStyle(cv::Str(name))->set_fixedHeight(8);
            skin->get_horizontalSliderThumb()->set_fixedWidth(10);
            column = GUIStyle::Create(CV_LIT(u"column"));
            column->set_font(s_Font);
            column->SetPadding(3, 3, 14, 3);
        }
        GUI::set_skin(skin);
        window = GUI::Window(1, window, cv::Bind<&LaidOutWindow::DoWindow>(this), CV_LIT(u"Layout"));
        GUI::set_skin(nullptr);
    }
    void DoWindow(int32_t)
    {
        using namespace VexraEngine;
        GUI::set_skin(skin);   // the window's function runs after OnGUI, in the skin current then
        GUILayout::BeginVertical(nullptr, column);
        GUILayout::BeginHorizontal();
        GUILayout::Label(CV_LIT(u"Row"));
        GUILayout::FlexibleSpace();
        if (GUILayout::Button(CV_LIT(u"Go")))
            ++s_Pressed;
        GUILayout::EndHorizontal();
        scroll = GUILayout::BeginScrollView(scroll, GUILayout::Options({GUILayout::Height(44)}));
        for (int32_t i = 0; i < 50; ++i)
            GUILayout::Label(cv::Str(("Item " + std::to_string(i)).c_str()));
        GUILayout::EndScrollView();
        text = GUILayout::TextField(text);
        GUIStyle* slider = GUI::get_skin()->get_horizontalSlider();
        const Rectf track = GUILayoutUtility::GetRect(GUIContent::Temp(cv::Str()), slider);
        value = GUI::Slider(track, value, 10, 0, 100, slider, GUI::get_skin()->get_horizontalSliderThumb(), true, 0);
        GUILayout::EndVertical();
        GUI::set_skin(nullptr);
        if (Event::get_current()->get_rawType() == 7)
        {
            GUILayoutCache* cache = GUILayoutUtility::s_Selected;
            s_Layout = Utf8Of(cache->topLevel->ToString());
            GUILayoutGroup* column = static_cast<GUILayoutGroup*>((*cache->topLevel->entries)[0]);
            s_ScrollRect = (*column->entries)[1]->rect;
            s_FieldRect = (*column->entries)[2]->rect;
            s_SliderRect = track;
        }
    }
    static std::string Utf8Of(cv::Str text) { return Scripting::StringToStdString(text.Get()); }
    VexraEngine::GUISkin* skin = nullptr;
    VexraEngine::GUIStyle* column = nullptr;
    Rectf window{4, 4, 120, 120};
    Vector2f scroll{0, 0};
    cv::Str text = CV_LIT(u"");
    float value = 0;
    static inline VexraEngine::Font* s_Font = nullptr;
    static inline int32_t s_Pressed = 0;
    static inline std::string s_Layout;
    static inline Rectf s_ScrollRect, s_FieldRect, s_SliderRect;
    CV_CLASS(LaidOutWindow, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(skin, column, window, scroll, text, value),
             CV_METHODS(DoWindow));
};
}  // namespace GUILayoutScenarioScripts

void RegisterGUILayoutScenarioScripts(cv::Image* image)
{
    cv::RegisterClass<GUILayoutScenarioScripts::LaidOutWindow>(image);
}

namespace
{
using GUILayoutScenarioScripts::LaidOutWindow;
using guiframe::kFrameSize;

// The layout text of a frame against its golden text (VEXRA_UPDATE_GOLDENS=1 writes it).
void ExpectLayoutText(const std::string& text, const char* name)
{
    const std::string path = std::string(VEXRA_SOURCE_DIR) + "/Runtime/Player/Tests/Golden/" + name;
    const char* update = std::getenv("VEXRA_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1")
    {
        std::ofstream(path) << text;
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path << " is missing: run with VEXRA_UPDATE_GOLDENS=1 and check it";
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str()) << name;
}

class GUILayoutScenarioFrame : public guiframe::GUIScriptFrame
{
protected:
    void SetUp() override
    {
        guiframe::GUIScriptFrame::SetUp();
        m_Managers.Make(3.0);   // the paging repeat reads the time manager's real-time clock
    }
    void ReleaseScene() override
    {
        guiframe::GUIScriptFrame::ReleaseScene();
        m_Managers.Destroy();
    }
    std::vector<uint8_t> Draw()
    {
        AimAtBackBuffer(*m_Device, kFrameSize);
        m_Device->Clear(1 | 2, ColorRGBAf(0.05f, 0.1f, 0.3f, 1.0f), 1.0f, 0);
        GetGUIManagerIfExists()->Repaint(0);
        return ReadPixels(0, 0, kFrameSize, kFrameSize);
    }
    static void Queue(int64_t type, float x, float y, char16_t character = 0, int32_t keyCode = 0, int32_t modifiers = 0)
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.character = character;
        event.keyCode = static_cast<uint16_t>(keyCode);
        event.modifiers = modifiers;
        event.clickCount = 1;
        GetGUIEventManager().QueueEvent(event);
    }
    // A key-down of a key description (its key code and modifiers, no character).
    static void QueueKey(const char16_t* description)
    {
        const std::u16string text(description);
        VexraEngine::Event* key =
            VexraEngine::Event::ParseKeyEvent(cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size()))));
        Queue(kEventKeyDown, 0, 0, 0, key->get_keyCode(), key->get_modifiers());
    }
    static void Run()
    {
        GetGUIManagerIfExists()->DoGUIEventsFromQueue(1.0f);
        GetGUIEventManager().Clear();
    }
    TestTimeAndInputManagers m_Managers;
};

TEST_F(GUILayoutScenarioFrame, AWindowsLayoutScrollsEditsAndPagesAndEachFrameMatchesItsGoldens)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    GUIScenarioScripts::HardwareKeyboard keys;
    LaidOutWindow::s_Font = static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(m_Font));
    LaidOutWindow* script = AddScript<LaidOutWindow>();
    Queue(kEventMouseMove, 127, 127);
    Run();
    golden::Expect(Draw(), kFrameSize, "GUILayoutScenario0.ppm.txt", 2);
    ExpectLayoutText(LaidOutWindow::s_Layout, "GUILayoutScenario0.layout.txt");
    const Vector2f origin(script->window.x, script->window.y);

    // A drag of the scroll view's vertical bar, from its top down by half the view.
    const Rectf view = LaidOutWindow::s_ScrollRect;
    const float barX = origin.x + view.x + view.width - 4, barTop = origin.y + view.y + 9;
    Queue(kEventMouseDown, barX, barTop);
    Queue(kEventMouseDrag, barX, barTop + view.height / 2);
    Queue(kEventMouseUp, barX, barTop + view.height / 2);
    Queue(kEventMouseMove, 127, 127);
    Run();
    EXPECT_GT(script->scroll.y, 0.0f);
    golden::Expect(Draw(), kFrameSize, "GUILayoutScenario1.ppm.txt", 2);
    ExpectLayoutText(LaidOutWindow::s_Layout, "GUILayoutScenario1.layout.txt");

    // Typing into the field, a word move back, one more character and a paste.
    const Rectf field = LaidOutWindow::s_FieldRect;
    Queue(kEventMouseDown, origin.x + field.x + 4, origin.y + field.y + field.height / 2);
    Queue(kEventMouseUp, origin.x + field.x + 4, origin.y + field.y + field.height / 2);
    for (const char16_t c : std::u16string(u"ab cd"))
        Queue(kEventKeyDown, 0, 0, c);
    // The word move and the paste in the key family of this system (either move lands at 3 here).
    const bool commandFamily = VexraEngine::SystemInfo::get_operatingSystemFamily() == 1;
    QueueKey(commandFamily ? u"&left" : u"^left");
    Queue(kEventKeyDown, 0, 0, u'X');
    ::GUIUtility::SetSystemCopyBuffer("P");
    QueueKey(commandFamily ? u"%v" : u"^v");
    Queue(kEventMouseMove, 127, 127);
    Run();
    EXPECT_EQ(LaidOutWindow::Utf8Of(script->text), "ab XPcd");

    // Two presses on the slider's track right of the thumb page it (by its size less one, 9).
    const Rectf track = LaidOutWindow::s_SliderRect;
    for (int32_t press = 0; press < 2; ++press)
    {
        Queue(kEventMouseDown, origin.x + track.x + track.width - 3, origin.y + track.y + track.height / 2);
        Queue(kEventMouseUp, origin.x + track.x + track.width - 3, origin.y + track.y + track.height / 2);
    }
    Queue(kEventMouseMove, 127, 127);
    Run();
    EXPECT_EQ(script->value, 18.0f);
    golden::Expect(Draw(), kFrameSize, "GUILayoutScenario2.ppm.txt", 2);
    ExpectLayoutText(LaidOutWindow::s_Layout, "GUILayoutScenario2.layout.txt");
    LaidOutWindow::s_Font = nullptr;
}
}  // namespace
