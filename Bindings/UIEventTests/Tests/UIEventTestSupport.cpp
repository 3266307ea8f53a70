// The UI event tests' fixture and receivers, and the test game's assembly of this program.
#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"

#include <cstring>

#include "Runtime/UI/Canvas.h"
#include "UI/Graphics/GraphicRaycaster.h"
#include "UI/UIFramework.h"

namespace UIEventTests
{
// Sets up a small engine world for the event tests and runs it frame by frame on a simulated
// clock, touch list and screen size. Receivers write each event they get to one shared list of
// lines, which tests read back after a frame. SetUp installs the input and time managers if none
// exist, and TearDown undoes this in an order that leaves no registered pointer to a deleted
// manager. Frame feeds the touches, advances the clock and updates the event system.
void RegisterEngineEventTestScripts(cv::Image* image);
void RegisterEventSystemTestScripts(cv::Image* image);
void RegisterEventTriggerTestScripts(cv::Image* image);
void RegisterGraphicsQueueTestScripts(cv::Image* image);
void RegisterGraphicTestScripts(cv::Image* image);
void RegisterLayoutQueryTestScripts(cv::Image* image);
}

// Each group of test scripts has its own registration function, declared above and called here; a
// new group needs both.
void RegisterBindingsTestScripts(cv::Image* image)
{
    RegisterUIFrameworkClasses(image);
    cv::RegisterClass<UIEventTests::Receiver>(image);
    cv::RegisterClass<UIEventTests::ClickReceiver>(image);
    cv::RegisterClass<UIEventTests::DeviceInputSource>(image);
    UIEventTests::RegisterEngineEventTestScripts(image);
    UIEventTests::RegisterEventSystemTestScripts(image);
    UIEventTests::RegisterEventTriggerTestScripts(image);
    UIEventTests::RegisterGraphicsQueueTestScripts(image);
    UIEventTests::RegisterGraphicTestScripts(image);
    UIEventTests::RegisterLayoutQueryTestScripts(image);
}

namespace UIEventTests
{
std::vector<std::string>& Received()
{
    static std::vector<std::string> lines;
    return lines;
}

// The line, such as "Left PointerDown", is written before anything else, so it is there even when
// the receiver then throws. Consuming comes before the throw too, and is skipped for events
// without data.
void Receiver::Note(const char* kind, UIEventData* data)
{
    Received().push_back(Utf8Of(get_gameObject()->get_name()) + " " + kind);
    if (consume && data != nullptr)
        data->Consume();
    if (raise)
        cv::ThrowByName("System", "InvalidOperationException", "the receiver fails");
}

void ClickReceiver::OnPointerClick(PointerData*)
{
    Received().push_back(Utf8Of(get_gameObject()->get_name()) + " Click");
}

std::vector<VexraEngine::Touch>& FrameTouches::List()
{
    static std::vector<VexraEngine::Touch> touches;
    return touches;
}

int32_t FrameTouches::Count()
{
    return static_cast<int32_t>(List().size());
}

// The caller's buffer must hold a whole Touch, which is copied byte for byte; an index out of
// range returns false and leaves the buffer untouched.
bool FrameTouches::Get(int32_t index, void* record)
{
    if (index < 0 || index >= Count())
        return false;
    std::memcpy(record, &List()[static_cast<size_t>(index)], sizeof(VexraEngine::Touch));
    return true;
}

// Phases as the tests use them: 0 down, 1 moved, 2 held, 3 up. The remaining fields stay zero.
VexraEngine::Touch FrameTouches::At(int32_t finger, int32_t phase, Vector2f screen)
{
    VexraEngine::Touch touch{};
    touch.m_FingerId = finger;
    touch.m_Phase = phase;
    touch.m_Position = touch.m_RawPosition = screen;
    return touch;
}

void UIEventTest::SetUp()
{
    BindingsTest::SetUp();
    // Managers are created only where none exists, and the m_Made pointers record which ones
    // TearDown has to remove.
    if (GetInputManagerIfExists() == nullptr)
    {
        m_MadeInput = Object::Produce<InputManager>();
        m_MadeInput->Reset();
        SetGameManager(kInputManager, m_MadeInput);
    }
    if (GetTimeManagerIfExists() == nullptr)
    {
        s_Now = 100.0;
        TimeManager::SetClock(&Clock);
        m_MadeTime = Object::Produce<TimeManager>();
        SetGameManager(kTimeManager, m_MadeTime);
    }
    GetFixedSizeScreenManager().SetSize(128, 80);
    SetScriptTouchSource({&FrameTouches::Count, &FrameTouches::Get, nullptr});
    FrameTouches::List().clear();
    Received().clear();
}

void UIEventTest::TearDown()
{
    // Newest first, so a child made with a parent goes before that parent, whose destruction would
    // otherwise take the child with it while it is still listed.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        VexraEngine::Object::DestroyImmediate(*it);
    m_Objects.clear();
    SetScriptTouchSource({nullptr, nullptr, nullptr});
    FrameTouches::List().clear();
    GetInputManager().ResetInputAxes();
    // A key a test left down would otherwise still be held in the next test if the input manager
    // is one that outlives this fixture.
    for (int32_t code : {13, 27, 273, 274, 275, 276})
        GetInputManager().SetKeyState(code, false);
    GetInputManager().InputEndFrame();
    GetFixedSizeScreenManager().SetSize(0, 0);
    if (m_MadeInput != nullptr)
    {
        // Unregistered before it is deleted, so that lookups cannot return a freed manager.
        SetGameManager(kInputManager, nullptr);
        Object::Delete(m_MadeInput);
        m_MadeInput = nullptr;
    }
    if (m_MadeTime != nullptr)
    {
        SetGameManager(kTimeManager, nullptr);
        Object::Delete(m_MadeTime);
        m_MadeTime = nullptr;
        TimeManager::SetClock(nullptr);
    }
    BindingsTest::TearDown();
}

VexraEngine::GameObject* UIEventTest::Make(const char* name, VexraEngine::GameObject* parent)
{
    VexraEngine::GameObject* object = Keep(cv::New<VexraEngine::GameObject>());
    object->Construct(cv::Str(name));
    if (parent != nullptr)
        object->get_transform()->SetParent(parent->get_transform(), false);
    m_Objects.push_back(object);
    return object;
}

VexraEngine::Canvas* UIEventTest::MakeOverlayCanvas(const char* name)
{
    VexraEngine::GameObject* object = Make(name);
    object->AddComponent<VexraEngine::RectTransform>();
    VexraEngine::Canvas* canvas = object->AddComponent<VexraEngine::Canvas>();
    static_cast<UI::Canvas*>(Native(canvas))->m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
    // The middle of the 128 x 80 screen set in SetUp.
    object->get_transform()->set_localPosition(Vector3f(64, 40, 0));
    object->AddComponent<VexraEngine::UI::GraphicRaycaster>();
    return canvas;
}

VexraEngine::Camera* UIEventTest::MakeCamera(const char* name)
{
    VexraEngine::GameObject* eye = Make(name);
    eye->get_transform()->set_position(Vector3f(0, 0, -10));
    return Add<VexraEngine::Camera>(eye);
}

VexraEngine::GameObject* UIEventTest::MakeTarget(const char* name, const Vector3f& at, VexraEngine::GameObject* parent)
{
    VexraEngine::GameObject* object = Make(name, parent);
    // Set after parenting and as a world position, so the target lands at the given point wherever
    // its parent is.
    object->get_transform()->set_position(at);
    Add<VexraEngine::BoxCollider>(object);
    Add<Receiver>(object);
    return object;
}

Vector2f UIEventTest::ScreenOf(VexraEngine::Camera* camera, const Vector3f& world)
{
    const Vector3f screen = camera->WorldToScreenPoint(world);
    return Vector2f(screen.x, screen.y);
}

// Touches last a single frame: a finger that stays down must be passed again each time. Time and
// input are updated before the event system so that it sees this frame's state, and the input
// frame ends after it has read that state. Each call adds 1/60 s, so 30 calls make half a second.
void UIEventTest::Frame(EventSystem* system, const std::vector<VexraEngine::Touch>& touches)
{
    FrameTouches::List() = touches;
    s_Now += 1.0 / 60.0;
    if (TimeManager* time = GetTimeManagerIfExists())
        time->Update();
    GetInputManager().ProcessInput();
    system->Update();
    GetInputManager().InputEndFrame();
    FrameTouches::List().clear();
}
}  // namespace UIEventTests
