#pragma once
// The UI event tests' fixture: the bindings' fixture with the framework's classes and the test
// receivers in the test game's assembly, managed scene objects made and destroyed per test, and
// one engine frame of input: the touches of the frame (through the engine's touch source, as the
// shell hands them over), keys and the mouse (through the input manager), then the active event
// system's "Update".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Bindings/InputBindings.h"
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "ScriptingAPI/EngineClasses.h"
#include "UI/Core/ReflectionMethodCache.h"
#include "UI/EventSystems/EventDispatch.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/EventTrigger.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"
#include "UI/Graphics/Graphic.h"
#include "Kits/Corvic/Scanned.h"

namespace UIEventTests
{
CV_NAMESPACE("UIEventTests");
using namespace VexraEngine::EventSystems;

// What the receivers got, one line each: "<object> <Kind>".
std::vector<std::string>& Received();

// A component that receives every kind and writes it down; `consume` marks the data used.
class Receiver final : public VexraEngine::MonoBehaviour,
#define VEXRA_DETAIL_BASE(Kind, Data) public I##Kind##Receiver,
                       VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_BASE)
#undef VEXRA_DETAIL_BASE
                       public IEventReceiver
{
public:
    bool consume = false;
    bool raise = false;
    System::Object* CvObject() noexcept override { return this; }
    void Note(const char* kind, UIEventData* data);
#define VEXRA_DETAIL_OPERATION(Kind, Data) \
    void On##Kind(Data* data) override { Note(#Kind, data); }
    VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_OPERATION)
#undef VEXRA_DETAIL_OPERATION
#define VEXRA_DETAIL_INTERFACE(Kind, Data) I##Kind##Receiver,
    CV_CLASS(Receiver, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(consume, raise),
             CV_INTERFACES(VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_INTERFACE) IEventReceiver));
#undef VEXRA_DETAIL_INTERFACE
};

// A receiver of clicks only (a button's nearest receivers).
class ClickReceiver final : public VexraEngine::MonoBehaviour, public IPointerClickReceiver
{
public:
    System::Object* CvObject() noexcept override { return this; }
    void OnPointerClick(PointerData*) override;
    CV_CLASS(ClickReceiver, VexraEngine::MonoBehaviour, CV_INTERFACES(IPointerClickReceiver));
};

// The test's input source with a mouse (the engine's input reports none on this device), or
// with neither mouse nor touch.
class DeviceInputSource final : public InputSource
{
public:
    bool mouse = true;
    bool touch = true;
    bool get_mousePresent() override { return mouse; }
    bool get_touchSupported() override { return touch; }
    CV_CLASS(DeviceInputSource, InputSource, CV_NONSERIALIZED(mouse, touch));
};

// The engine's touches of the current frame.
struct FrameTouches
{
    static std::vector<VexraEngine::Touch>& List();
    static int32_t Count();
    static bool Get(int32_t index, void* record);
    static VexraEngine::Touch At(int32_t finger, int32_t phase, Vector2f screen);
};

class UIEventTest : public BindingsTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A scene object (under parent when given), destroyed at the test's end.
    VexraEngine::GameObject* Make(const char* name, VexraEngine::GameObject* parent = nullptr);
    // A UI object of the size (pivot and anchors in the middle) with a canvas renderer and the
    // graphic T, under parent when given.
    template <class T>
    T* MakeGraphicObject(const char* name, Vector2f size, VexraEngine::GameObject* parent = nullptr)
    {
        VexraEngine::GameObject* object = Make(name, parent);
        object->AddComponent<VexraEngine::RectTransform>()->set_sizeDelta(size);
        object->AddComponent<VexraEngine::CanvasRenderer>();
        return object->AddComponent<T>();
    }
    // The graphic's geometry, built into a builder of its own kept to the test's end.
    VexraEngine::UI::VertexHelper* BuildGeometry(VexraEngine::UI::Graphic* graphic)
    {
        VexraEngine::UI::VertexHelper* builder = Keep(VexraEngine::UI::VertexHelper::Create());
        graphic->OnPopulateMesh(builder);
        return builder;
    }
    static VexraEngine::UIVertex VertexAt(VexraEngine::UI::VertexHelper* builder, int32_t index)
    {
        VexraEngine::UIVertex vertex;
        builder->ReadVertex(vertex, index);
        return vertex;
    }
    template <class T>
    T* Add(VexraEngine::GameObject* object)
    {
        return object->AddComponent<T>();
    }
    // A screen-space overlay canvas with a graphic raycaster, its middle on the screen's (an
    // overlay's point is its screen position).
    VexraEngine::Canvas* MakeOverlayCanvas(const char* name);
    // A camera at (0, 0, -10) looking along +z over a 128 x 80 screen.
    VexraEngine::Camera* MakeCamera(const char* name = "Camera");
    // An object with a unit box collider and a receiver at the position.
    VexraEngine::GameObject* MakeTarget(const char* name, const Vector3f& at, VexraEngine::GameObject* parent = nullptr);
    Vector2f ScreenOf(VexraEngine::Camera* camera, const Vector3f& world);
    // One frame: the touches, the keys pressed and released before it, then the event system.
    void Frame(EventSystem* system, const std::vector<VexraEngine::Touch>& touches = {});
    void Key(int32_t code, bool down) { GetInputManager().SetKeyState(code, down); }
    // The clock the time manager reads: each frame moves it on by a sixtieth of a second.
    static inline double s_Now = 0.0;
    static double Clock() { return s_Now; }
    cv::ScannedVector<VexraEngine::GameObject*> m_Objects;
    InputManager* m_MadeInput = nullptr;
    TimeManager* m_MadeTime = nullptr;
};
}  // namespace UIEventTests
