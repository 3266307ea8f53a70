// The UI framework over the shell's scripted input: a scenario text (Kits/UIKit/Scenario.h) read by
// the scenario parser, its touches handed to the game view's touch callbacks and settled by the
// shell's touch tracking once a frame, its keys handed to the input manager as the app controller
// does, and the touch table read by scripts through the touch source the shell installs. The
// event system's events on three collider objects, one line per frame.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Bindings/InputBindings.h"
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Classes/TouchTracking.h"
#include "Kits/UIKit/Scenario.h"
#include "Kits/UIKit/View.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "UI/EventSystems/EventDispatch.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"
#include "UI/UIFramework.h"
#include "Kits/Corvic/Scanned.h"

namespace ShellUIEvents
{
// Each frame in Run delivers a tick's scenario events, settles the touches, then updates time,
// input and the event system in that order. Receiver components on the target objects append what
// they get to one shared list, and Run turns that list into the frame's transcript line. The
// fixture installs the view, touch source, clock and any managers that are lacking, and takes them
// out again in TearDown. Time comes from s_Now, which moves only in Run, so the transcript does
// not depend on how fast the test runs.
CV_NAMESPACE("ShellUIEvents");
using namespace VexraEngine::EventSystems;

// All receivers share this one list, so its order is the order of the calls across objects, not
// just within one.
std::vector<std::string>& Received()
{
    static std::vector<std::string> lines;
    return lines;
}

// Writes down the pointer and selection events it gets.
class Receiver final : public VexraEngine::MonoBehaviour,
                       public IPointerEnterReceiver,
                       public IPointerExitReceiver,
                       public IPointerDownReceiver,
                       public IPointerUpReceiver,
                       public IPointerClickReceiver,
                       public ISelectReceiver,
                       public ISubmitReceiver,
                       public IMoveReceiver
{
public:
    System::Object* CvObject() noexcept override { return this; }
    // Gives lines such as "Right Select", the form the expected transcript is written in.
    void Note(const char* kind) { Received().push_back(Utf8Of(get_gameObject()->get_name()) + " " + kind); }
    void OnPointerEnter(PointerData*) override { Note("PointerEnter"); }
    void OnPointerExit(PointerData*) override { Note("PointerExit"); }
    void OnPointerDown(PointerData*) override { Note("PointerDown"); }
    void OnPointerUp(PointerData*) override { Note("PointerUp"); }
    void OnPointerClick(PointerData*) override { Note("PointerClick"); }
    void OnSelect(SystemEventData*) override { Note("Select"); }
    void OnSubmit(SystemEventData*) override { Note("Submit"); }
    void OnMove(AxisData*) override { Note("Move"); }
    // Names the same eight interfaces as the base list; keep the two in step when adding an event.
    CV_CLASS(Receiver, VexraEngine::MonoBehaviour,
             CV_INTERFACES(IPointerEnterReceiver, IPointerExitReceiver, IPointerDownReceiver, IPointerUpReceiver,
                           IPointerClickReceiver, ISelectReceiver, ISubmitReceiver, IMoveReceiver));
};
}  // namespace ShellUIEvents

// Stands outside the unnamed namespace so that code elsewhere can call it. The framework's classes
// are registered first because Receiver implements its interfaces.
void RegisterUIEventShellTestScripts(cv::Image* image)
{
    RegisterUIFrameworkClasses(image);
    cv::RegisterClass<ShellUIEvents::Receiver>(image);
}

namespace
{
using namespace ShellUIEvents;

int32_t ShellTouchCount() { return GetTouchCount(); }
// The caller's buffer must have room for a whole TouchRecord. For an index with no touch it
// returns false and leaves the buffer as it was.
bool ShellTouchCopy(int32_t index, void* record)
{
    TouchRecord touch{};
    if (!GetTouch(index, touch))
        return false;
    std::memcpy(record, &touch, sizeof(touch));
    return true;
}

double s_Now = 50.0;
double Clock() { return s_Now; }

class UIEventShellTest : public BindingsTest
{
protected:
    // The same 128x80 as the screen size set in SetUp, so view points and screen points have the
    // same scale.
    uikit::View view{uikit::Rect{{0, 0}, {128, 80}}};

    void SetUp() override
    {
        BindingsTest::SetUp();
        // A manager is made only where none exists. Otherwise the member stays null, which tells
        // TearDown to leave the existing manager alone.
        if (GetInputManagerIfExists() == nullptr)
        {
            m_Input = Object::Produce<InputManager>();
            m_Input->Reset();
            SetGameManager(kInputManager, m_Input);
        }
        if (GetTimeManagerIfExists() == nullptr)
        {
            // Set before the manager is made, so that any time it reads from the start on comes
            // from s_Now.
            TimeManager::SetClock(&Clock);
            m_Time = Object::Produce<TimeManager>();
            SetGameManager(kTimeManager, m_Time);
        }
        GetFixedSizeScreenManager().SetSize(128, 80);
        ResetTouchTracking();
        SetTouchGameView(&view);
        SetScriptTouchSource({&ShellTouchCount, &ShellTouchCopy, nullptr});
        Received().clear();
    }
    void TearDown() override
    {
        // Objects go in reverse order of making, while the managers and the touch source are still
        // in place.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            VexraEngine::Object::DestroyImmediate(*it);
        SetScriptTouchSource({nullptr, nullptr, nullptr});
        SetTouchGameView(nullptr);
        ResetTouchTracking();
        GetFixedSizeScreenManager().SetSize(0, 0);
        if (m_Input != nullptr)
        {
            // Taken out of the manager table before it is deleted, so that no lookup can return a
            // deleted manager.
            SetGameManager(kInputManager, nullptr);
            Object::Delete(m_Input);
        }
        if (m_Time != nullptr)
        {
            SetGameManager(kTimeManager, nullptr);
            Object::Delete(m_Time);
            TimeManager::SetClock(nullptr);
        }
        BindingsTest::TearDown();
    }
    // Objects made here are recorded in m_Objects, and TearDown destroys them; a test must not
    // destroy them itself.
    VexraEngine::GameObject* Make(const char* name)
    {
        VexraEngine::GameObject* object = Keep(cv::New<VexraEngine::GameObject>());
        object->Construct(cv::Str(name));
        m_Objects.push_back(object);
        return object;
    }
    // The scenario's events of one tick, as the shell's loop hands them on before the frame.
    void Deliver(const uikit::ScenarioEvent& event)
    {
        if (event.kind == uikit::ScenarioEventKind::Key)
        {
            GetInputManager().SetKeyState(event.keyCode, event.keyDown);
            return;
        }
        if (event.kind != uikit::ScenarioEventKind::Touch)
            return;
        uikit::Touch* touch = nullptr;
        if (event.phase == uikit::TouchPhase::Began)
        {
            auto made = std::make_unique<uikit::Touch>();
            made->view = &view;
            // Both locations start equal, so a new touch reports no movement.
            made->location = made->previousLocation = {event.x, event.y};
            touch = made.get();
            // The map owns the touch on the heap, so the raw pointer taken above stays valid after
            // the move.
            m_Down[event.finger] = std::move(made);
        }
        else
        {
            // A finger that never began has no entry, and at() then throws, so a scenario must
            // begin a touch before moving or ending it.
            touch = m_Down.at(event.finger).get();
            touch->previousLocation = touch->location;
            touch->location = {event.x, event.y};
        }
        touch->phase = event.phase;
        // Run advances the clock after delivery, so a touch carries the time of the frame before:
        // 50 for tick 1 if the clock starts there, while that frame itself runs at 50 + 1/60.
        touch->timestamp = s_Now;
        std::vector<uikit::Touch*> all;
        // The list still includes a touch that is just ending, since it is erased only after the
        // callback.
        for (auto& [finger, down] : m_Down)
            all.push_back(down.get());
        const std::vector<uikit::Touch*> changed = {touch};
        if (event.phase == uikit::TouchPhase::Began)
            IOSTouchesBegan(changed, all);
        else if (event.phase == uikit::TouchPhase::Moved)
            IOSTouchesMoved(changed, all);
        else if (event.phase == uikit::TouchPhase::Ended)
            IOSTouchesEnded(changed, all);
        else
            IOSTouchesCancelled(changed, all);
        // Erasing frees the touch, and the two lists passed to the callbacks hold raw pointers to
        // it, so this must come last.
        if (event.phase == uikit::TouchPhase::Ended || event.phase == uikit::TouchPhase::Cancelled)
            m_Down.erase(event.finger);
    }
    // Runs the scenario's ticks 1..last, one frame each; a line of events per frame.
    std::string Run(uikit::Scenario& scenario, EventSystem* system, uint64_t last)
    {
        std::string transcript;
        for (uint64_t tick = 1; tick <= last; ++tick)
        {
            for (const uikit::ScenarioEvent& event : scenario.TakeEventsUpTo(tick))
                Deliver(event);
            // Drops anything noted outside the frame, so that a line holds only what this frame's
            // updates caused.
            Received().clear();
            s_Now += 1.0 / 60.0;
            // Must run after the tick's events and before the event system, which reads the touch
            // table through the installed source.
            UpdateTouchesForFrame();
            if (TimeManager* time = GetTimeManagerIfExists())
                time->Update();
            GetInputManager().ProcessInput();
            system->Update();
            // Ends the frame's input only after the event system has read it; earlier, a key press
            // of this tick could be missed.
            GetInputManager().InputEndFrame();
            // The tick is written even when nothing was received, so an unexpected event in a
            // quiet frame also fails the comparison.
            transcript += std::to_string(tick) + ":";
            for (const std::string& line : Received())
                transcript += " " + line + ";";
            transcript += "\n";
        }
        return transcript;
    }
    cv::ScannedVector<VexraEngine::GameObject*> m_Objects;
    // Fingers now down, by scenario finger number; an entry lives from Began to Ended or
    // Cancelled.
    std::map<int32_t, std::unique_ptr<uikit::Touch>> m_Down;
    InputManager* m_Input = nullptr;
    TimeManager* m_Time = nullptr;
};

TEST_F(UIEventShellTest, AScenariosTapsAndKeysReachTheReceiversThroughTheShellsInput)
{
    VexraEngine::GameObject* host = Make("EventSystem");
    EventSystem* system = host->AddComponent<EventSystem>();
    host->AddComponent<StandaloneInputModule>();
    VexraEngine::GameObject* eye = Make("Camera");
    // Puts the camera 10 units in front of the plane z = 0, where both targets stand on either
    // side of its axis.
    eye->get_transform()->set_position(Vector3f(0, 0, -10));
    VexraEngine::Camera* camera = eye->AddComponent<VexraEngine::Camera>();
    eye->AddComponent<PhysicsRaycaster>();
    VexraEngine::GameObject* targets[2] = {Make("Left"), Make("Right")};
    const float xs[2] = {-3, 3};
    std::string at[2];
    for (int i = 0; i < 2; ++i)
    {
        targets[i]->get_transform()->set_position(Vector3f(xs[i], 0, 0));
        targets[i]->AddComponent<VexraEngine::BoxCollider>();
        targets[i]->AddComponent<Receiver>();
        // The game view's points of the target: x across, y down from the top.
        const Vector3f screen = camera->WorldToScreenPoint(Vector3f(xs[i], 0, 0));
        // Screen points count y from the bottom and touches from the top, so y is flipped at the
        // height of 80: 10 from the bottom becomes 70 from the top. The points are computed from
        // the camera, so they follow if it is moved.
        at[i] = " x=" + std::to_string(screen.x) + " y=" + std::to_string(80.0f - screen.y);
    }
    system->set_initialSelection(targets[1]);
    // The arrow key activates the module (which selects the initial selection); arrow and submit
    // then move and submit to the selection; a press on the left target clears the selection.
    const std::string text = "1 key down code=276\n"
                             "2 key up code=276\n"
                             "3 key down code=276\n"
                             "3 key down code=13\n"
                             "4 key up code=276\n"
                             "4 key up code=13\n"
                             "5 touch began finger=1" + at[0] + "\n" +
                             "6 touch ended finger=1" + at[0] + "\n" +
                             "8 touch began finger=2" + at[1] + "\n" +
                             "9 touch ended finger=2" + at[1] + "\n";
    uikit::Scenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.Parse(text, error)) << error;
    // In ticks 6 and 9 PointerExit follows the click although the finger never moved, because
    // lifting it takes the pointer off the target.
    EXPECT_EQ(Run(scenario, system, 10),
              "1: Right Select;\n"
              "2:\n"
              "3: Right Move; Right Submit;\n"
              "4:\n"
              "5: Left PointerEnter; Left PointerDown;\n"
              "6: Left PointerUp; Left PointerClick; Left PointerExit;\n"
              "7:\n"
              "8: Right PointerEnter; Right PointerDown;\n"
              "9: Right PointerUp; Right PointerClick; Right PointerExit;\n"
              "10:\n");
    // The tap on the right target brings no Select either, so the selection cleared in tick 5 is
    // still empty at the end.
    EXPECT_EQ(system->get_selectedObject(), nullptr);
}
}  // namespace
