// The field camera's follow controller over stepped frames of 0.1 s: the glide toward the target
// with the follow speed easing from its start toward the target speed, the zoom cycle through its
// three levels (and the controller refusing it), the offset shift, the bump and the rotation
// toward a viewing angle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Scene/Camera/CameraFollowOffset.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace CameraFollowTests
{
using Game::CameraFollowOffset;

class CameraFollowTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        for (int i = 0; i < 3; ++i)
            Step();
        VexraEngine::GameObject* eye = Made(MakeSceneChild(nullptr, "FieldCamera"));
        eye->get_transform()->set_position(Vector3f(0.0f, 10.0f, 0.0f));
        m_Camera = Kept(eye->AddComponent<VexraEngine::Camera>());
        m_Camera->set_fieldOfView(24.0f);
        m_Camera->set_cullingMask(0x7);
        m_Rig = Kept(eye->AddComponent<CameraFollowOffset>());
        m_Rig->Start();
        m_Target = Kept(Made(MakeSceneChild(nullptr, "Leader"))->get_transform());
        Made(m_Rig->FreeTarget->get_gameObject());
        m_Target->set_position(Vector3f(10.0f, 0.0f, 0.0f));
    }
    void TearDown() override
    {
        CameraFollowOffset::zoomAllowedHook = nullptr;
        NGUI::UIButton::current = nullptr;
        // The objects go with the test: a tagged controller left behind would answer a later
        // test's lookup.
        for (uint32_t handle : m_Made)
        {
            VexraEngine::Object::DestroyImmediate(static_cast<VexraEngine::GameObject*>(cv::HandleTarget(handle)));
            cv::FreeHandle(handle);
        }
        m_Made.clear();
        for (uint32_t handle : m_Kept)
            cv::FreeHandle(handle);
        m_Kept.clear();
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }
    // The wrappers the fixture holds, kept alive for the test.
    template <class T>
    T* Kept(T* object)
    {
        m_Kept.push_back(cv::NewStrongHandle(object));
        return object;
    }
    VexraEngine::GameObject* Made(VexraEngine::GameObject* object)
    {
        m_Made.push_back(cv::NewStrongHandle(object));
        return object;
    }
    void Step() { SteppedFrames::StepBy(m_Time, 0.1); }
    // One frame: the clock, the coroutines, then the rig's own update.
    void Frame()
    {
        Step();
        m_Rig->Update();
    }
    VexraEngine::GameObject* MakeController()
    {
        VexraEngine::GameObject* controller = Made(MakeSceneChild(nullptr, "Controller"));
        Tag(static_cast<GameObject*>(Native(controller)), Game::CameraNames::kControllerTag);
        return controller;
    }
    float Fov() { return m_Camera->get_fieldOfView(); }
    void SettleZoom()
    {
        for (int i = 0; i < 12; ++i)
            Step();
    }

    TestTimeAndInputManagers m_Time;
    VexraEngine::Camera* m_Camera = nullptr;
    CameraFollowOffset* m_Rig = nullptr;
    // Strong handles of the objects the test made.
    std::vector<uint32_t> m_Made, m_Kept;
    VexraEngine::Transform* m_Target = nullptr;
};

TEST_F(CameraFollowTest, StartTakesTheCamerasPlaceAsOffsetAndMaskAndMakesTheFreeTarget)
{
    EXPECT_TRUE(m_Rig->Offset == Vector3f(0.0f, 10.0f, 0.0f));
    EXPECT_TRUE(m_Rig->BaseOffset == m_Rig->Offset);
    EXPECT_EQ(m_Rig->SavedCullingMask, 0x7);
    ASSERT_NE(m_Rig->FreeTarget, nullptr);
    EXPECT_EQ(Utf8Of(m_Rig->FreeTarget->get_gameObject()->get_name()), Game::CameraNames::kFreeTargetName);
    m_Rig->Update();
    EXPECT_TRUE(m_Rig->get_transform()->get_position() == Vector3f(0.0f, 10.0f, 0.0f)) << "no target: the camera stays";
}

// The glide: each frame the speed moves toward the target speed by at most 1 (10 a second), then
// the camera covers speed x 0.1 of the way to the target plus the offset (x 10, y 10).
TEST_F(CameraFollowTest, TheGlideEasesItsSpeedTowardTheTargetSpeed)
{
    struct Case
    {
        const char* name;
        bool smooth;
        std::vector<float> speeds, xs;
    };
    const Case cases[] = {
        {"smooth: from 0", true, {1, 2, 3, 4, 5, 5}, {1.0f, 2.8f, 4.96f, 6.976f, 8.488f, 9.244f}},
        {"fast: from 10 down", false, {9, 8, 7, 6, 5, 5}, {9.0f, 9.8f, 9.94f, 9.976f, 9.988f, 9.994f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Rig->SetCameraPosition(Vector3f(0.0f, 10.0f, 0.0f));
        if (c.smooth)
            m_Rig->FollowSmooth(m_Target, 5.0f);
        else
            m_Rig->Follow(m_Target, 5.0f);
        for (size_t i = 0; i < c.speeds.size(); ++i)
        {
            Frame();
            EXPECT_NEAR(m_Rig->FollowSpeed, c.speeds[i], 1e-4f) << "frame " << i;
            const Vector3f at = m_Rig->get_transform()->get_position();
            EXPECT_NEAR(at.x, c.xs[i], 1e-3f) << "frame " << i;
            EXPECT_NEAR(at.y, 10.0f, 1e-4f) << "frame " << i;
        }
    }
    // A point is followed through the free target, from speed 0; SetSpeed sets both speeds.
    m_Rig->FollowPoint(Vector3f(-4.0f, 0.0f, 2.0f), 3.0f);
    EXPECT_EQ(m_Rig->Target, m_Rig->FreeTarget);
    EXPECT_TRUE(m_Rig->FreeTarget->get_position() == Vector3f(-4.0f, 0.0f, 2.0f));
    EXPECT_EQ(m_Rig->FollowSpeed, 0.0f);
    m_Rig->SetSpeed(7);
    EXPECT_EQ(m_Rig->FollowSpeed, 7.0f);
    EXPECT_EQ(m_Rig->TargetSpeed, 7.0f);
    // Snapping puts the camera at the point plus the offset and follows the controller's object.
    VexraEngine::GameObject* controller = MakeController();
    m_Rig->SnapTo(Vector3f(1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(m_Rig->get_transform()->get_position() == Vector3f(1.0f, 10.0f, 1.0f));
    EXPECT_EQ(m_Rig->Target, controller->get_transform());
}

TEST_F(CameraFollowTest, TheZoomCyclesItsThreeLevelsWhenTheControllerAllowsIt)
{
    // No controller object: the level advances, the view stays.
    m_Rig->CycleZoom();
    EXPECT_EQ(m_Rig->ZoomLevel, 2);
    SettleZoom();
    EXPECT_EQ(Fov(), 24.0f);
    EXPECT_EQ(m_Rig->BaseFov, 30);
    m_Rig->ZoomLevel = 1;

    MakeController();
    VexraEngine::GameObject* button = Made(MakeSceneChild(nullptr, "ZoomButton"));
    NGUI::UIButton::current = button->AddComponent<NGUI::UIButton>();
    NGUI::UISprite* icon = MakeSceneChild(button->get_transform(), "Icon")->AddComponent<NGUI::UISprite>();
    struct Case
    {
        int32_t level;
        float fov;
        const char* icon;
    };
    const Case cases[] = {{2, 18.0f, "icon_zoom_2"}, {0, 30.0f, "icon_zoom_0"}, {1, 24.0f, "icon_zoom_1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        const float before = Fov();
        m_Rig->CycleZoom();
        EXPECT_EQ(m_Rig->ZoomLevel, c.level);
        EXPECT_EQ(m_Rig->BaseFov, static_cast<int32_t>(c.fov));
        EXPECT_EQ(Utf8Of(icon->get_spriteName()), c.icon);
        Step();
        EXPECT_LE(std::abs(Fov() - before), 2.0f * 2.0f + 1e-3f) << "at most 20 degrees a second";
        SettleZoom();
        EXPECT_EQ(Fov(), c.fov);
    }

    // The controller's state refuses: the level still advances, the view and base stay.
    CameraFollowOffset::zoomAllowedHook = [](VexraEngine::GameObject*) { return false; };
    m_Rig->CycleZoom();
    EXPECT_EQ(m_Rig->ZoomLevel, 2);
    EXPECT_EQ(m_Rig->BaseFov, 24);
    SettleZoom();
    EXPECT_EQ(Fov(), 24.0f);

    // ResetZoom: keeping the level, or back to 30; the target speed back at 5.
    m_Rig->TargetSpeed = 9.0f;
    m_Rig->ResetZoom(true);
    EXPECT_EQ(m_Rig->BaseFov, 18);
    EXPECT_EQ(m_Rig->TargetSpeed, 5.0f);
    m_Rig->ResetZoom(false);
    SettleZoom();
    SettleZoom();
    EXPECT_EQ(m_Rig->BaseFov, 30);
    EXPECT_EQ(Fov(), 30.0f) << "the second zoom replaced the first";
}

TEST_F(CameraFollowTest, OffsetShiftBumpAndLayerWaitForTheirReset)
{
    m_Rig->ShiftOffset(Vector3f(1.0f, 0.0f, 0.0f));
    m_Rig->ShiftOffset(Vector3f(0.0f, 5.0f, 0.0f));
    EXPECT_TRUE(m_Rig->Offset == Vector3f(1.0f, 10.0f, 0.0f)) << "the second shift waits for the reset";
    m_Rig->ResetOffset();
    m_Rig->ShiftOffset(Vector3f(0.0f, 5.0f, 0.0f));
    EXPECT_TRUE(m_Rig->Offset == Vector3f(0.0f, 15.0f, 0.0f));

    m_Rig->BaseFov = 18;
    m_Rig->Bump();
    EXPECT_TRUE(m_Rig->Bumping);
    EXPECT_NEAR(m_Rig->get_transform()->get_position().y, 10.15f, 1e-4f);
    EXPECT_EQ(Fov(), 23.5f);
    m_Rig->Bump();
    EXPECT_NEAR(m_Rig->get_transform()->get_position().y, 10.15f, 1e-4f) << "refused while one runs";
    EXPECT_EQ(Fov(), 23.5f);
    Step();
    Step();
    EXPECT_FALSE(m_Rig->Bumping);
    EXPECT_EQ(Fov(), 18.0f) << "back to the base view, not the view before the bump";

    m_Rig->NarrowView();
    EXPECT_EQ(Fov(), 17.0f);
    EXPECT_EQ(m_Rig->narrowings, 1);
    m_Rig->ShowOnlyLayer(cv::Str("UI"));
    EXPECT_EQ(m_Camera->get_cullingMask(), 1 << 5);
    m_Rig->RestoreCullingMask();
    EXPECT_EQ(m_Camera->get_cullingMask(), 0x7);
}

// With the follow speed at 0 the first second of the turn changes nothing; then the angles turn at
// 60 degrees a second (6 a frame) to the mode's angles, and the mode's offset is taken at once.
TEST_F(CameraFollowTest, TheViewModeTurnsAfterItsFirstSecondAtSixtyDegreesASecond)
{
    m_Rig->SetSpeed(0);
    m_Rig->get_transform()->set_eulerAngles(CameraFollowOffset::kViewOffAngles);
    m_Rig->ToggleViewMode();
    EXPECT_TRUE(m_Rig->ViewMode);
    EXPECT_TRUE(m_Rig->Rotating);
    EXPECT_TRUE(m_Rig->Offset == CameraFollowOffset::kViewOnOffset);
    EXPECT_TRUE(m_Rig->BaseOffset == CameraFollowOffset::kViewOnOffset);
    std::vector<float> pitch;
    for (int i = 0; i < 20 && m_Rig->Rotating; ++i)
    {
        Step();
        pitch.push_back(m_Rig->get_transform()->get_eulerAngles().x);
    }
    EXPECT_FALSE(m_Rig->Rotating);
    ASSERT_GE(pitch.size(), 12u);
    for (size_t i = 0; i + 4 < 9; ++i)
        EXPECT_NEAR(pitch[i], 40.0f, 1e-3f) << "frame " << i;
    for (size_t i = 1; i < pitch.size(); ++i)
        EXPECT_LE(pitch[i] - pitch[i - 1], 6.0f + 1e-3f) << "frame " << i;
    EXPECT_NEAR(pitch.back(), 55.0f, 1e-3f);
    EXPECT_LE(pitch.size(), 14u);

    // Resetting without keeping goes back to the second angle, ViewMode unchanged.
    m_Rig->ResetViewMode(false);
    EXPECT_TRUE(m_Rig->ViewMode);
    EXPECT_TRUE(m_Rig->Offset == CameraFollowOffset::kViewOffOffset);
}
}  // namespace CameraFollowTests
