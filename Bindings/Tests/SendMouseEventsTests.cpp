// The mouse messages to scene objects: two cubes (box colliders in the physics world, found through
// the ray-cast service the physics module publishes as the player's classes start) and a GUI text
// seen through the camera's GUI layer receive enter, over, exit, down, drag and up in order for a
// scripted drag; a pass after the GUI took the mouse finds nothing; without a physics module only
// the GUI text is found; the later camera wins, and cameras drawing into a texture are left out
// when asked.
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Bindings/Tests/TestFont.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/TimeAndInput/KeyNames.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace
{
std::vector<std::string> gMouseMessages;
}  // namespace

namespace MouseMessageScripts
{
CV_NAMESPACE("MouseMessageScripts");

// Records each mouse message as "<object>:<message>".
class Receiver final : public VexraEngine::MonoBehaviour
{
public:
    void Record(const char* message)
    {
        gMouseMessages.push_back(Utf8Of(get_gameObject()->get_name()) + ":" + message);
    }
    void OnMouseEnter() { Record("Enter"); }
    void OnMouseOver() { Record("Over"); }
    void OnMouseExit() { Record("Exit"); }
    void OnMouseDown() { Record("Down"); }
    void OnMouseDrag() { Record("Drag"); }
    void OnMouseUp() { Record("Up"); }
    void OnMouseUpAsButton() { Record("UpAsButton"); }
    CV_CLASS(Receiver, VexraEngine::MonoBehaviour,
             CV_METHODS(OnMouseEnter, OnMouseOver, OnMouseExit, OnMouseDown, OnMouseDrag, OnMouseUp, OnMouseUpAsButton));
};
}  // namespace MouseMessageScripts

void RegisterMouseMessageTestScripts(cv::Image* image) { cv::RegisterClass<MouseMessageScripts::Receiver>(image); }

namespace MouseMessageTesting
{
using VexraEngine::SendMouseEvents;

class SendMouseEventsTest : public BindingsDeviceTest
{
protected:
    void SetUp() override
    {
        BindingsDeviceTest::SetUp();
        m_Raycast = GetRaycastInterface();
        GetFixedSizeScreenManager().SetSize(800, 600);
        m_Managers.Make(1.0);
        gMouseMessages.clear();
        SendMouseEvents::s_MouseTaken = false;   // an earlier test's GUI may have used the mouse
        for (SendMouseEvents::HitInfo* hits : {SendMouseEvents::s_LastHit, SendMouseEvents::s_PressHit})
            for (int32_t i = 0; i < SendMouseEvents::kLayerCount; ++i)
                hits[i] = SendMouseEvents::HitInfo();
    }
    void TearDown() override
    {
        SetRaycastInterface(m_Raycast);
        m_Managers.Destroy();
        GetFixedSizeScreenManager().SetSize(0, 0);
        BindingsDeviceTest::TearDown();
    }
    GameObject* MakeReceiver(const char* name)
    {
        GameObject* object = MakeGameObject(name);
        AddScript<MouseMessageScripts::Receiver>(*object);
        return object;
    }
    // A cube with a receiver and a box collider in the physics world, centred at centre, 4 on a side.
    GameObject* MakeCube(const char* name, const Vector3f& centre)
    {
        GameObject* cube = MakeReceiver(name);
        TransformOf(cube).SetPosition(centre);
        TransformOf(cube).SetLocalScale(Vector3f(4, 4, 4));
        EXPECT_NE(AddComponentByName(*cube, "BoxCollider", nullptr), nullptr);
        return cube;
    }
    Camera* MakeCamera(const char* name)
    {
        GameObject* eye = MakeGameObject(name);
        auto* camera = static_cast<Camera*>(AddComponent(*eye, Camera::GetClassTypeStatic()));
        AddComponent(*eye, GUILayer::GetClassTypeStatic());
        return camera;
    }
    // A GUI text "Label" with a receiver, its rectangle from (80, 540 - its height) to the right.
    void MakeLabel()
    {
        Material* material = Object::Produce<Material>(MemLabel::Material);
        material->Reset();
        m_Made.push_back(material->GetInstanceID());
        GameObject* label = MakeReceiver("Label");
        TransformOf(label).SetLocalPosition(Vector3f(0.1f, 0.9f, 0.0f));
        auto* text = static_cast<TextRenderingPrivate::GUIText*>(
            AddComponentUnchecked(*label, TextRenderingPrivate::GUIText::GetClassTypeStatic()));
        text->m_Font = PPtr<TextRendering::Font>(testfont::MakeFont(m_Made));
        text->m_Material = PPtr<Material>(material);
        ICall_GUIText_set_text(Wrap(text), cv::Str(Scripting::NewString("Vexra")));
        GUIElementSet::Apply();
    }
    // One frame: the pointer at (x, y) with the button's state, then the pass.
    void Frame(float x, float y, bool pressed, int32_t skipRenderTargets = 0)
    {
        InputManager& input = *m_Managers.input;
        input.SetMousePosition(Vector2f(x, y));
        if (pressed != input.GetKey(kMouseButtonKeyCode0))
            input.SetKeyState(kMouseButtonKeyCode0, pressed);
        SendMouseEvents::DoSendMouseEvents(skipRenderTargets);
        input.InputEndFrame();
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(gMouseMessages);
        return taken;
    }
    TestTimeAndInputManagers m_Managers;
    IRaycast* m_Raycast = nullptr;
};

using Messages = std::vector<std::string>;

TEST_F(SendMouseEventsTest, AScriptedDragOverTwoCubesAndAGUITextSendsTheMessagesInOrder)
{
    ASSERT_NE(GetPhysicsScene(), nullptr);
    ASSERT_NE(dynamic_cast<PhysXRaycast*>(GetRaycastInterface()), nullptr)
        << "the physics module publishes the scene's ray casts as its class starts";
    // The camera at the origin looks down +z (60 degrees, 800 x 600): the pixel (200, 300) looks
    // at the left cube, (600, 300) at the right one, the centre between them, and the GUI text's
    // corner at the left cube's upper part.
    MakeCamera("Eye");
    MakeCube("Left", Vector3f(-3, 1.5f, 8));
    GameObject* right = MakeCube("Right", Vector3f(3, 1.5f, 8));
    MakeLabel();

    Frame(200, 300, true);   // press over the left cube
    EXPECT_EQ(Take(), (Messages{"Left:Down", "Left:Enter", "Left:Over"}));
    Frame(600, 300, true);   // dragged over the right one: the press keeps the drag
    EXPECT_EQ(Take(), (Messages{"Left:Drag", "Left:Exit", "Right:Enter", "Right:Over"}));
    Frame(600, 300, false);  // released over another object: no click
    EXPECT_EQ(Take(), (Messages{"Left:Up", "Right:Over"}));
    Frame(600, 300, true);
    Frame(600, 300, false);  // pressed and released over the same one: a click
    EXPECT_EQ(Take(), (Messages{"Right:Down", "Right:Over", "Right:UpAsButton", "Right:Up", "Right:Over"}));
    Frame(400, 300, false);  // between the cubes the ray meets nothing
    EXPECT_EQ(Take(), (Messages{"Right:Exit"}));

    // Over the GUI text (its layer is delivered first) and the left cube behind it.
    Frame(85, 535, false);
    EXPECT_EQ(Take(), (Messages{"Label:Enter", "Label:Over", "Left:Enter", "Left:Over"}));
    // The GUI took the mouse: the next pass finds no hits, the one after finds them again.
    SendMouseEvents::SetMouseMoved();
    Frame(85, 535, false);
    EXPECT_EQ(Take(), (Messages{"Label:Exit", "Left:Exit"}));
    Frame(85, 535, false);
    EXPECT_EQ(Take(), (Messages{"Label:Enter", "Label:Over", "Left:Enter", "Left:Over"}));

    // The colliders follow their objects: the right cube moved onto the axis is met there, and put
    // on the Ignore Raycast layer it is passed through.
    TransformOf(right).SetPosition(Vector3f(0, 1.5f, 8));
    Frame(400, 300, false);
    EXPECT_EQ(Take(), (Messages{"Label:Exit", "Left:Exit", "Right:Enter", "Right:Over"}));
    right->SetLayer(2);
    Frame(400, 300, false);
    EXPECT_EQ(Take(), (Messages{"Right:Exit"}));

    // Without a physics module the cubes are not found; the GUI text still is.
    SetRaycastInterface(nullptr);
    Frame(85, 535, false);
    EXPECT_EQ(Take(), (Messages{"Label:Enter", "Label:Over"}));
}

TEST_F(SendMouseEventsTest, TheLaterCameraWinsAndRenderTextureCamerasAreSkippedWhenAsked)
{
    MakeLabel();
    Camera* first = MakeCamera("First");
    Camera* second = MakeCamera("Second");
    const auto hitCamera = [] {
        VexraEngine::Camera* camera = SendMouseEvents::s_LastHit[0].camera;
        return camera != nullptr ? static_cast<Camera*>(Native(camera)) : nullptr;
    };
    Frame(85, 535, false);
    EXPECT_EQ(Take(), (Messages{"Label:Enter", "Label:Over"}));
    EXPECT_EQ(hitCamera(), second);

    RenderTexture* target = Object::Produce<RenderTexture>();
    m_Made.push_back(target->GetInstanceID());
    second->SetTargetTexture(target);
    Frame(85, 535, false, 1);
    EXPECT_EQ(hitCamera(), first) << "the camera drawing into a texture is left out";
    EXPECT_EQ(Take(), (Messages{"Label:Exit", "Label:Enter", "Label:Over"})) << "a new camera is a new hit";
    first->SetTargetTexture(target);
    Frame(85, 535, false, 1);
    EXPECT_EQ(Take(), (Messages{"Label:Exit"})) << "no camera is left";
    second->SetTargetTexture(nullptr);
    Frame(85, 535, false, 1);
    EXPECT_EQ(hitCamera(), second);
    EXPECT_EQ(Take(), (Messages{"Label:Enter", "Label:Over"}));
}
}  // namespace MouseMessageTesting
