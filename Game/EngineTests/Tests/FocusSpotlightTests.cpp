// The UI manager's focus spotlight on engine objects: the mask made under the interface root, the
// hole closing from the whole window onto a target's box at 2000 units a second at 60 and 4 frames
// a second, the pointer beside it and the frame shown at the end; hiding mid-way, a second focus
// starting over, a delay, and a target without a box; the guide's pointer box beside its target,
// kept inside the window by the screen's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/Guide/FocusSpotlight.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace FocusSpotlightTests
{
using Game::FocusShade;
using Game::UIManager;

class FocusSpotlightTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        m_Manager = AddScript<Game::GameSceneManager>(MakeGameObject("SceneManager"));
        Game::GameSceneManager::SetInstance(m_Manager);
        VexraEngine::PlayerPrefs::SetInt(cv::Str(Game::PopupManager::kUiSizeKey), 1);

        // The mask's prefab: the shade (centred) and the frame.
        VexraEngine::GameObject* mask = MakeSceneChild(nullptr, "FocusMask");
        m_MaskPrefab = mask;
        auto* shade = MakeSceneChild(mask->get_transform(), "Shade")->AddComponent<FocusShade>();
        shade->set_pivot(4);
        auto* frame = MakeSceneChild(mask->get_transform(), "Frame")->AddComponent<NGUI::UISprite>();
        frame->set_pivot(4);
        std::string path = Utf8Of(cv::Str(CV_LIT(UIManager::kFocusMaskPrefab)));
        for (char& c : path)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->AddEntry(path.c_str(), Native(mask)->GetInstanceID());

        // The interface root: a 1280 x 800 window, its camera first, a button and the hand.
        m_Root = MakeSceneChild(nullptr, "UIRoot");
        Tag(static_cast<GameObject*>(Native(m_Root)), "UIRoot");
        auto* panel = m_Root->AddComponent<NGUI::UIPanel>();
        panel->set_clipping(NGUI::UIPanel::kSoftClip);
        panel->SetRect(0.0f, 0.0f, 1280.0f, 800.0f);
        // A 128 x 80 screen: no frame is drawn: the small screen only maps points to the world.
        GetFixedSizeScreenManager().SetSize(128, 80);
        VexraEngine::GameObject* eye = MakeSceneChild(m_Root->get_transform(), "Camera");
        eye->get_transform()->set_position(Vector3f(0.0f, 0.0f, -10.0f));
        m_Camera = eye->AddComponent<VexraEngine::Camera>();
        m_Camera->set_orthographic(true);
        m_Camera->set_orthographicSize(400.0f);
        m_Pointer = MakeSceneChild(m_Root->get_transform(), "Hand");
        m_Pointer->SetActive(false);
    }
    void TearDown() override
    {
        // The interface root with its buttons and the mask's prefab go with the test: their
        // colliders would stand in the way of a later suite's touches.
        VexraEngine::Object::DestroyImmediate(m_Root);
        VexraEngine::Object::DestroyImmediate(m_MaskPrefab);
        GetFixedSizeScreenManager().SetSize(0, 0);
        Game::GameSceneManager::SetInstance(nullptr);
        FieldSceneTest::TearDown();
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        SteppedFrames::End(m_Time);
    }
    void Step(double seconds)
    {
        SteppedFrames::StepBy(m_Time, seconds);
    }
    void Warm(double seconds)
    {
        for (int i = 0; i < 3; ++i)
            Step(seconds);
    }
    // A button under the root at a world position with a box of the size (none: no collider).
    VexraEngine::Transform* MakeTarget(Vector3f world, Vector3f box)
    {
        VexraEngine::GameObject* button = MakeSceneChild(m_Root->get_transform(), "Button");
        button->get_transform()->set_position(world);
        if (box.x > 0.0f)
            button->AddComponent<VexraEngine::BoxCollider>()->set_size(box);
        return button->get_transform();
    }
    // The hole the routine aims at for the target: its viewport point over the 1280 x 800 window.
    Vector4f HoleFor(VexraEngine::Transform* target, float halfWidth, float halfHeight)
    {
        const Vector3f v = m_Camera->WorldToViewportPoint(target->get_position());
        const float sx = v.x * 1280.0f, sy = v.y * 800.0f;
        return Vector4f(sx - halfWidth, sy - halfHeight, 1280.0f - sx - halfWidth, 800.0f - sy - halfHeight);
    }
    VexraEngine::Transform* Mask() { return UIManager::GetInstance()->focusMask.Get(); }
    FocusShade* Shade() { return Mask()->GetChild(0)->GetComponent<FocusShade>(); }
    NGUI::UISprite* Frame() { return Mask()->GetChild(1)->GetComponent<NGUI::UISprite>(); }
    bool MaskShown() { return Mask() != nullptr && Mask()->get_gameObject()->get_activeSelf(); }
    bool FrameShown() { return Frame()->get_gameObject()->get_activeSelf(); }

    TestTimeAndInputManagers m_Time;
    ResourceManager* m_Resources = nullptr;
    Game::GameSceneManager* m_Manager = nullptr;
    VexraEngine::GameObject* m_Root = nullptr;
    VexraEngine::GameObject* m_MaskPrefab = nullptr;
    VexraEngine::GameObject* m_Pointer = nullptr;
    VexraEngine::Camera* m_Camera = nullptr;
};

void ExpectBorder(const Vector4f& actual, const Vector4f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

TEST_F(FocusSpotlightTest, TheHoleClosesOntoTheTargetsBoxAtItsSpeedAtBothFrameRates)
{
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        Warm(seconds);
        // A 100 x 40 box at scale 1.15: 115 x 46, halves 57 and 23.
        VexraEngine::Transform* target = MakeTarget(Vector3f(100.0f, 50.0f, 0.0f), Vector3f(100.0f, 40.0f, 1.0f));
        UIManager* ui = UIManager::GetInstance();
        ui->ShowFocus(target, m_Pointer->get_transform(), 0.0f, 1.0f, 1.0f);
        if (seconds < 0.1)
        {
            EXPECT_EQ(Mask(), nullptr) << "nothing before the first frame";
        }
        Step(seconds);
        ASSERT_NE(Mask(), nullptr);
        EXPECT_EQ(ui->windowWidth, 1280);
        EXPECT_EQ(ui->windowHeight, 800);
        EXPECT_EQ(Shade()->get_width(), 1280);
        EXPECT_EQ(Shade()->get_height(), 800);
        EXPECT_EQ(Frame()->get_width(), 115);
        EXPECT_EQ(Frame()->get_height(), 46);
        EXPECT_FALSE(FrameShown());
        EXPECT_NEAR(Frame()->get_transform()->get_position().x, 100.0f, 1e-3);
        EXPECT_TRUE(MaskShown()) << "delay 0: shown in the same frame";
        EXPECT_TRUE(m_Pointer->get_activeSelf());
        EXPECT_NEAR(m_Pointer->get_transform()->get_localPosition().x, 100.0f - 57.0f, 1e-3);
        EXPECT_NEAR(m_Pointer->get_transform()->get_localPosition().y, 50.0f + 23.0f, 1e-3);

        const Vector4f hole = HoleFor(target, 57.0f, 23.0f);
        const float length = std::sqrt(hole.x * hole.x + hole.y * hole.y + hole.z * hole.z + hole.w * hole.w);
        // The first counting frame: the border moved 2000 x the frame time along the line.
        const float share = static_cast<float>(2000.0 * seconds) / length;
        ExpectBorder(Shade()->get_border(), Vector4f(hole.x * share, hole.y * share, hole.z * share, hole.w * share),
                     0.01f);
        int frames = 1;
        while (!FrameShown() && frames < 500)
        {
            EXPECT_TRUE(MaskShown());
            Step(seconds);
            ++frames;
        }
        EXPECT_NEAR(frames * seconds, length / 2000.0 + seconds, 2 * seconds + 1e-6);
        ExpectBorder(Shade()->get_border(), hole, 1e-4f);
        // The hole in the shade's space is the box round the target's point.
        const Vector4f open = Shade()->GetHole();
        EXPECT_NEAR(open.x, 100.0f - 57.0f, 1e-2);
        EXPECT_NEAR(open.w, 50.0f + 23.0f, 1e-2);
        VexraEngine::Object::DestroyImmediate(target->get_gameObject());
        ui->HideFocus();
    }
}

TEST_F(FocusSpotlightTest, HidingMidWayHidesTheMaskAndASecondFocusStartsOverOntoTheNewTarget)
{
    Warm(1.0 / 60.0);
    VexraEngine::PlayerPrefs::SetInt(cv::Str(Game::PopupManager::kUiSizeKey), 0);  // scale 1
    VexraEngine::Transform* first = MakeTarget(Vector3f(-300.0f, 0.0f, 0.0f), Vector3f(100.0f, 40.0f, 1.0f));
    VexraEngine::Transform* second = MakeTarget(Vector3f(200.0f, -100.0f, 0.0f), Vector3f(60.0f, 60.0f, 1.0f));
    UIManager* ui = UIManager::GetInstance();
    ui->ShowFocus(first, m_Pointer->get_transform(), 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 5; ++i)
        Step(1.0 / 60.0);
    ui->HideFocus();
    EXPECT_FALSE(MaskShown());
    for (int i = 0; i < 60; ++i)
        Step(1.0 / 60.0);
    EXPECT_FALSE(MaskShown()) << "the routine finished unseen";
    ExpectBorder(Shade()->get_border(), HoleFor(first, 50.0f, 20.0f), 1e-4f);

    // Again on the first, then mid-way on the second: the hole opens to the window and closes anew.
    ui->ShowFocus(first, m_Pointer->get_transform(), 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 6; ++i)
        Step(1.0 / 60.0);
    const auto travelled = [this] {
        const Vector4f b = Shade()->get_border();
        return std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w);
    };
    EXPECT_NEAR(travelled(), 6 * 2000.0f / 60.0f, 0.5f) << "a step on each of the six frames";
    ui->ShowFocus(second, m_Pointer->get_transform(), 0.0f, 0.0f, 0.0f);
    Step(1.0 / 60.0);
    EXPECT_NEAR(travelled(), 2000.0f / 60.0f, 0.5f) << "started over from the whole window: one step";
    EXPECT_FALSE(FrameShown());
    for (int i = 0; i < 120 && !FrameShown(); ++i)
        Step(1.0 / 60.0);
    EXPECT_TRUE(FrameShown());
    ExpectBorder(Shade()->get_border(), HoleFor(second, 30.0f, 30.0f), 1e-4f);
    EXPECT_EQ(Frame()->get_width(), 60);
}

TEST_F(FocusSpotlightTest, ADelayHoldsTheMaskBackAndATargetWithoutABoxChangesNothing)
{
    Warm(0.25);
    VexraEngine::Transform* bare = MakeTarget(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    UIManager* ui = UIManager::GetInstance();
    ui->ShowFocus(bare, m_Pointer->get_transform(), 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
        Step(0.25);
    EXPECT_FALSE(MaskShown()) << "made, never shown";
    EXPECT_FALSE(m_Pointer->get_activeSelf());

    VexraEngine::Transform* target = MakeTarget(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(100.0f, 40.0f, 1.0f));
    ui->ShowFocus(target, m_Pointer->get_transform(), 0.5f, 0.0f, 0.0f);
    Step(0.25);
    EXPECT_FALSE(MaskShown()) << "hidden through the delay";
    Step(0.25);
    Step(0.25);
    EXPECT_TRUE(MaskShown());
}

// The guide's pointer box stands beside its target, 60 units toward the screen's middle, and a
// target near an edge of the 1280 x 800 window moves it back inside: a 480 x 140 box (centred) at
// targets in the middle, by each edge and in a corner.
TEST_F(FocusSpotlightTest, ThePointersBoxStandsBesideItsTargetInsideTheWindow)
{
    VexraEngine::GameObject* guide = MakeSceneChild(m_Root->get_transform(), "GuideRoot");
    VexraEngine::GameObject* box = MakeSceneChild(guide->get_transform(), "PointerBox");
    auto* back = box->AddComponent<NGUI::UISprite>();
    back->set_pivot(4);
    back->SetDimensions(480, 140);
    box->SetActive(false);
    const struct
    {
        const char* where;
        Vector3f target;
        int32_t x, y;
        Vector2f box;
    } cases[] = {
        {"middle", Vector3f(0.0f, 0.0f, 0.0f), 0, 1, Vector2f(0.0f, 60.0f)},
        {"near the left edge", Vector3f(-620.0f, 0.0f, 0.0f), -1, 1, Vector2f(-400.0f, 60.0f)},
        {"near the right edge", Vector3f(620.0f, 0.0f, 0.0f), 1, 1, Vector2f(400.0f, 60.0f)},
        {"under the top edge", Vector3f(100.0f, 395.0f, 0.0f), 0, -1, Vector2f(100.0f, 330.0f)},
        {"over the bottom edge", Vector3f(-100.0f, -395.0f, 0.0f), 0, 1, Vector2f(-100.0f, -330.0f)},
        {"in the bottom left corner", Vector3f(-630.0f, -398.0f, 0.0f), -1, 1, Vector2f(-400.0f, -330.0f)},
        {"left of the middle, inside", Vector3f(-300.0f, 0.0f, 0.0f), -1, 1, Vector2f(-240.0f, 60.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        VexraEngine::Transform* target = MakeTarget(c.target, Vector3f(40.0f, 40.0f, 1.0f));
        UIManager::GetInstance()->PointAt(target, box->get_transform(), c.x, c.y);
        EXPECT_TRUE(box->get_activeSelf());
        const Vector3f at = box->get_transform()->get_position();
        EXPECT_NEAR(at.x, c.box.x, 1e-3f);
        EXPECT_NEAR(at.y, c.box.y, 1e-3f);
        UIManager::GetInstance()->HidePointer();
        EXPECT_FALSE(box->get_activeSelf());
    }
}
}  // namespace FocusSpotlightTests
