// The scene inspection aids over the engine's input: the key driver's turns (both arrows: no net
// turn) and its copies fired on Space, each gone three seconds later; the gizmo path's line list
// (an open path of four nodes keeps only the middle segment) and its editor drawing; the look-at.
#include <gtest/gtest.h>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Scene/BezierPathBehaviour.h"
#include "Game/Field/InspectionAids.h"

namespace
{
using Game::DebugKeyInput;
using Game::GizmoMarker;
using Game::GizmoRecorder;

class InspectionAidTest : public GameClockSceneTest
{
protected:
    void TearDown() override
    {
        GizmoRecorder::Clear();
        GameClockSceneTest::TearDown();
    }
    void Frame(VexraEngine::MonoBehaviour* script)
    {
        NativeOf(script).Update();
        m_Time.input->InputEndFrame();
    }
    static float Dt() { return GetTimeManager().GetDeltaTime(); }
    // The live copies of the prefab "Spark" (the objects of its name but the prefab itself).
    static int Copies()
    {
        int count = -1;
        cv::Array<VexraEngine::Object*>* objects =
            VexraEngine::Object::FindObjectsOfType(cv::TypeObjectForClass(VexraEngine::GameObject::StaticClass()));
        for (int32_t i = 0; objects != nullptr && i < objects->Length(); ++i)
            count += Utf8Of((*objects)[i]->get_name()).rfind("Spark", 0) == 0 ? 1 : 0;
        return count;
    }
};

TEST_F(InspectionAidTest, TheKeyDriverTurnsByTheArrowsAndFiresCopiesThatLastThreeSeconds)
{
    auto* driver = AddScript<DebugKeyInput>(MakeGameObject("Driver"));
    GameObject* turned = MakeGameObject("Turned");
    driver->Turned = static_cast<VexraEngine::GameObject*>(Wrap(turned))->get_transform();
    driver->SpawnPoint = Keep(MakeSceneChild(nullptr, "Muzzle"))->get_transform();
    driver->SpawnPoint->set_position(Vector3f(1, 2, 3));
    driver->SpawnPrefab = Keep(MakeSceneChild(nullptr, "Spark"));
    VexraEngine::Transform* turnedTransform = driver->Turned->get_transform();

    m_Time.input->SetKeyState(DebugKeyInput::kTurnLeftKey, true);
    m_Time.input->SetKeyState(DebugKeyInput::kTurnRightKey, true);
    Frame(driver);
    EXPECT_NEAR(turnedTransform->get_eulerAngles().y, 0.0f, 1e-3f) << "both arrows: no net turn";
    m_Time.input->SetKeyState(DebugKeyInput::kTurnRightKey, false);
    Frame(driver);
    EXPECT_NEAR(turnedTransform->get_eulerAngles().y, 360.0f - 100.0f * Dt(), 1e-3f);

    m_Time.input->SetKeyState(DebugKeyInput::kTurnLeftKey, false);
    m_Time.input->SetKeyState(DebugKeyInput::kSpawnKey, true);
    Frame(driver);
    Step();
    m_Time.input->SetKeyState(DebugKeyInput::kSpawnKey, false);
    m_Time.input->SetKeyState(DebugKeyInput::kSpawnKey, true);
    Frame(driver);
    EXPECT_EQ(Copies(), 2) << "Space in two successive frames: two copies";
    Frame(driver);
    EXPECT_EQ(Copies(), 2) << "held, not pressed again";
    // The copies go three seconds after they were made (the delayed destruction's clock steps by
    // whole frames, so the second may go in the same frame as the first).
    const double made = GetTimeManager().GetCurTime() - Dt();
    int left = Copies();
    double firstGone = 0;
    for (int frame = 0; frame < 60 && left == 2; ++frame)
    {
        Step();
        left = Copies();
        firstGone = GetTimeManager().GetCurTime();
    }
    EXPECT_LE(left, 1);
    EXPECT_NEAR(firstGone - made, DebugKeyInput::kSpawnLifetime, 0.15);
    Step(2);
    EXPECT_EQ(Copies(), 0);
}

TEST_F(InspectionAidTest, AnOpenGizmoPathKeepsTheMiddleSegmentAndOnlyAnEditorDrawsIt)
{
    auto* marker = AddScript<GizmoMarker>(MakeGameObject("Marker"));
    for (int i = 0; i < 4; ++i)
    {
        auto* node = Keep(MakeSceneChild(nullptr, "Node"))->get_transform();
        node->set_position(Vector3f(static_cast<float>(i), 0, 0));
        marker->NodeList()->Add(node);
    }
    cv::List<Vector3f>* looped = marker->Lines();
    EXPECT_EQ(looped->get_Count(), 4 * GizmoMarker::kLinesPerSegment * 2) << "a loop: every node starts a segment";

    marker->Loop = false;
    cv::List<Vector3f>* open = marker->Lines();
    ASSERT_EQ(open->get_Count(), GizmoMarker::kLinesPerSegment * 2) << "only the segment from node 1 to node 2";
    EXPECT_TRUE(Near(open->get_Item(0), Vector3f(1, 0, 0)));
    EXPECT_TRUE(Near(open->get_Item(1), Vector3f(1.2f, 0, 0))) << "even nodes on a line: even steps";
    EXPECT_TRUE(Near(open->get_Item(open->get_Count() - 1), Vector3f(2, 0, 0)));
    EXPECT_EQ(GizmoRecorder::CallCount(), 0) << "nothing drawn unless an editor asks";

    marker->OnDrawGizmos();
    ASSERT_EQ(GizmoRecorder::CallCount(), GizmoMarker::kLinesPerSegment);
    EXPECT_EQ(GizmoRecorder::CallAt(0).color, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(GizmoRecorder::CallAt(0).kind, GizmoRecorder::kLine);

    // A curved case against the curve's formula: t = 0.4 of a segment.
    const Vector3f p0(0, 0, 0), p1(1, 1, 0), p2(2, 0, 0), p3(3, 1, 0);
    const float t = 0.4f;
    const Vector3f expected = (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (t * t) +
                               (p0 * -1.0f + p1 * 3.0f - p2 * 3.0f + p3) * (t * t * t)) *
                              0.5f;
    EXPECT_TRUE(Near(GizmoMarker::CatmullRom(p0, p1, p2, p3, t), expected));
}

TEST_F(InspectionAidTest, TheLookAtBehaviourFacesItsTarget)
{
    auto* look = AddScript<Game::LookAtTarget>(MakeGameObject("Looker"));
    NativeOf(look).Update();  // no target: nothing
    look->Target = Keep(MakeSceneChild(nullptr, "Target"))->get_transform();
    look->Target->set_position(Vector3f(0, 0, 5));
    look->get_transform()->set_position(Vector3f(5, 0, 5));
    NativeOf(look).Update();
    EXPECT_TRUE(Near(look->get_transform()->get_forward(), Vector3f(-1, 0, 0)));
}
}  // namespace
