// The play HUD's small behaviours over the engine: the press-scale button through the kit camera's
// touches, the follow-target element projecting through a camera frame by frame (its edges, a
// destroyed target, the grow-in), and the notice banner's widgets, callback and 5 s hide on the
// engine's clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/Notices/NoticeBanner.h"
#include "Game/UI/PlayHud/PressScaleButton.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Kits/Corvic/Scanned.h"

namespace PlayHudTests
{
using Game::DelayedActionRunner;
using Game::UIFollowTargetHud;
using Game::UIPressScaleButton;

class PlayHudTest : public GameClockSceneTest
{
protected:
    void TearDown() override
    {
        GetFixedSizeScreenManager().SetSize(0, 0);
        GameClockSceneTest::TearDown();
    }
    // The follow elements' updates of the frame.
    void OnFrame() override
    {
        for (UIFollowTargetHud* hud : m_Huds)
            hud->Update();
    }
    // A camera at (0, 0, -10) looking along z over a 128 x 80 screen (no frame is drawn: the small
    // screen only maps points to the world).
    VexraEngine::Camera* MakeCamera(bool kitCamera = false)
    {
        GetFixedSizeScreenManager().SetSize(128, 80);
        GameObject* eye = MakeGameObject("Eye");
        TransformOf(eye).SetPosition(Vector3f(0, 0, -10));
        AddComponentByName(*eye, "Camera", nullptr);
        if (kitCamera)
            AddScript<NGUI::UICamera>(eye);
        return Script(eye)->GetComponent<VexraEngine::Camera>();
    }
    // A follow element with two widget children, started by the engine over the camera.
    UIFollowTargetHud* MakeHud(VexraEngine::Camera* camera, bool popIn)
    {
        GameObject* object = MakeGameObject("Follow");
        auto* hud = AddScript<UIFollowTargetHud>(object);
        MakeSceneChild(hud->get_transform(), "Widget0");
        MakeSceneChild(hud->get_transform(), "Widget1");
        hud->worldCamera = camera;
        hud->popIn = popIn;
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);  // the engine's start
        m_Huds.push_back(hud);
        return hud;
    }
    static std::string Shown(UIFollowTargetHud* hud)
    {
        std::string marks;
        for (int32_t i = 0; i < hud->get_transform()->get_childCount(); ++i)
            marks += hud->get_transform()->GetChild(i)->get_gameObject()->get_activeSelf() ? '1' : '0';
        return marks;
    }
    static VexraEngine::GameObject* Script(GameObject* object) { return static_cast<VexraEngine::GameObject*>(Wrap(object)); }

    cv::ScannedVector<UIFollowTargetHud*> m_Huds;
};

// The press runs the list at once with `current` set, scales to exactly 1.1 whatever the scale
// was; the release, also away from the button, sets exactly 1 and runs nothing more.
TEST_F(PlayHudTest, ThePressScaleButtonActsOnThePressThroughTheKitCamera)
{
    VexraEngine::Camera* view = MakeCamera(true);
    auto* kit = view->GetComponent<NGUI::UICamera>();
    GameObject* object = MakeGameObject("Press");
    AddComponentByName(*object, "BoxCollider", nullptr);
    auto* button = AddScript<UIPressScaleButton>(object);
    button->get_transform()->set_localScale(Vector3f(0.5f, 2.0f, 3.0f));
    std::vector<std::string> runs;
    for (const char* name : {"first", "second"})
        NGUI::EventDelegate::Add(button->onPress, cv::Delegate<void()>::FromLambda([&runs, name, button] {
                                     const Vector3f scale = button->get_transform()->get_localScale();
                                     runs.push_back(std::string(name) + (UIPressScaleButton::current == button ? " current" : " none") +
                                                    (scale == Vector3f(1.1f, 1.1f, 1.1f) ? " 1.1" : " other"));
                                 }));
    const Vector3f on = view->WorldToScreenPoint(Vector3f(0, 0, 0));
    kit->ProcessTouch(0, 0, Vector2f(on.x, on.y));
    EXPECT_EQ(runs, (std::vector<std::string>{"first current 1.1", "second current 1.1"})) << "on the press itself";
    EXPECT_EQ(UIPressScaleButton::current, nullptr);
    kit->ProcessTouch(0, 3, Vector2f(on.x + 60.0f, on.y));
    EXPECT_EQ(button->get_transform()->get_localScale(), Vector3f(1.0f, 1.0f, 1.0f)) << "released elsewhere";
    EXPECT_EQ(runs.size(), 2u) << "nothing on the release";

    // Pressed twice without a release: the scale is already 1.1, the list still runs with current.
    button->OnPress(true);
    button->OnPress(true);
    EXPECT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs.back(), "second current 1.1");
    button->OnPress(false);
    EXPECT_EQ(button->get_transform()->get_localScale(), Vector3f(1.0f, 1.0f, 1.0f));
}

// The view's inside is strict on both axes; the depth is never looked at.
TEST_F(PlayHudTest, APointOnAViewEdgeIsOutside)
{
    struct Case
    {
        Vector3f point;
        bool inside;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 10.0f}, true},  {{0.5f, 0.5f, -10.0f}, true}, {{0.0f, 0.5f, 1.0f}, false},
        {{1.0f, 0.5f, 1.0f}, false},  {{0.5f, 0.0f, 1.0f}, false},  {{0.5f, 1.0f, 1.0f}, false},
        {{0.001f, 0.999f, 1.0f}, true}, {{-0.2f, 0.5f, 1.0f}, false}, {{0.5f, 1.3f, 1.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIFollowTargetHud::IsInsideView(c.point), c.inside) << c.point.x << ", " << c.point.y;
}

// Hidden after start; shown at the first frame the point is inside, placed in the interface
// space; a destroyed target leaves the element at its last point, still projected as the camera
// moves; without the grow-in the scale is never touched.
TEST_F(PlayHudTest, TheFollowElementTracksItsTargetAndKeepsTheLastPointOnceItIsGone)
{
    VexraEngine::Camera* camera = MakeCamera();
    UIFollowTargetHud* hud = MakeHud(camera, false);
    EXPECT_EQ(hud->referenceWidth, 1280);
    EXPECT_EQ(hud->referenceHeight, 800);
    EXPECT_EQ(Shown(hud), "00") << "hidden after start";
    hud->get_transform()->set_localScale(Vector3f(2.0f, 2.0f, 2.0f));

    GameObject* targetObject = MakeGameObject("Target");
    TransformOf(targetObject).SetPosition(Vector3f(0, -1, 0));
    hud->target = Script(targetObject)->get_transform();
    hud->offset = Vector3f(0, 1, 0);
    Step();
    EXPECT_EQ(Shown(hud), "11");
    Vector3f at = hud->get_transform()->get_localPosition();
    EXPECT_NEAR(at.x, 0.0f, 1e-3f) << "the view's centre";
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
    EXPECT_EQ(at.z, 0.0f);
    const Vector3f view = camera->WorldToViewportPoint(Vector3f(2, 0.5f, 0));
    TransformOf(targetObject).SetPosition(Vector3f(2, -0.5f, 0));
    Step();
    at = hud->get_transform()->get_localPosition();
    EXPECT_NEAR(at.x, (view.x - 0.5f) * 1280.0f, 1e-3f);
    EXPECT_NEAR(at.y, (view.y - 0.5f) * 800.0f, 1e-3f);

    DestroyObject(targetObject);
    Step();
    EXPECT_EQ(hud->lastWorldPosition, Vector3f(2, 0.5f, 0));
    EXPECT_EQ(Shown(hud), "11");
    camera->get_transform()->set_position(Vector3f(-2, -0.5f, -10));
    Step();
    EXPECT_EQ(Shown(hud), "11");
    EXPECT_GT(hud->get_transform()->get_localPosition().x, at.x) << "projected again as the camera moves";
    camera->get_transform()->set_position(Vector3f(200, 0, -10));
    Step();
    EXPECT_EQ(Shown(hud), "00") << "out of the view";
    EXPECT_EQ(hud->get_transform()->get_localScale(), Vector3f(2.0f, 2.0f, 2.0f)) << "no grow-in";
}

// With the grow-in every change starts from scale 0 and moves 10 units a second (the first step
// inside the change); two changes in quick succession both start over, and the scale ends at
// exactly 1 after about 0.17 s.
TEST_F(PlayHudTest, TheGrowInStartsFromZeroAtEveryChangeAndEndsAtExactlyOne)
{
    VexraEngine::Camera* camera = MakeCamera();
    UIFollowTargetHud* hud = MakeHud(camera, true);
    Step(3);
    EXPECT_EQ(Shown(hud), "11") << "the origin is in view";
    ASSERT_EQ(hud->get_transform()->get_localScale(), Vector3f(1.0f, 1.0f, 1.0f));
    const float firstStep = 1.0f / std::sqrt(3.0f);  // 10 x 0.1 s along the diagonal
    GameObject* targetObject = MakeGameObject("Target");
    TransformOf(targetObject).SetPosition(Vector3f(500, 0, 0));
    hud->target = Script(targetObject)->get_transform();
    hud->Update();
    EXPECT_EQ(Shown(hud), "00");
    EXPECT_NEAR(hud->get_transform()->get_localScale().x, firstStep, 1e-4f) << "hiding grows in too";
    TransformOf(targetObject).SetPosition(Vector3f(0, 0, 0));
    hud->Update();
    EXPECT_EQ(Shown(hud), "11");
    EXPECT_NEAR(hud->get_transform()->get_localScale().x, firstStep, 1e-4f) << "started over from 0";
    Step(2);
    EXPECT_EQ(hud->get_transform()->get_localScale(), Vector3f(1.0f, 1.0f, 1.0f));
    Step(2);
    EXPECT_EQ(hud->get_transform()->get_localScale(), Vector3f(1.0f, 1.0f, 1.0f));
}

class NoticeBannerTest : public PlayHudTest
{
protected:
    void SetUp() override
    {
        PlayHudTest::SetUp();
        GameObject* object = MakeGameObject("Banner");
        m_Banner = AddScript<DelayedActionRunner>(object);
        m_Follow = AddScript<UIFollowTargetHud>(object);
        VexraEngine::Transform* content = MakeSceneChild(m_Banner->get_transform(), "Content")->get_transform();
        m_Icon = MakeSceneChild(content, DelayedActionRunner::kIconChild)->AddComponent<NGUI::UISprite>();
        m_Second = MakeSceneChild(content, DelayedActionRunner::kSecondTextChild)->AddComponent<NGUI::UILabel>();
        m_Text = MakeSceneChild(content, DelayedActionRunner::kTextChild)->AddComponent<NGUI::UILabel>();
        m_Banner->Init();
        m_Banner->get_gameObject()->SetActive(false);
    }
    std::string Widgets() const
    {
        return Utf8Of(m_Icon->get_spriteName()) + "|" + Utf8Of(m_Second->get_text()) + "|" + Utf8Of(m_Text->get_text());
    }
    bool Shown() const { return m_Banner->get_gameObject()->get_activeSelf(); }
    VexraEngine::Transform* Target(const char* name)
    {
        return Script(MakeGameObject(name))->get_transform();
    }

    DelayedActionRunner* m_Banner = nullptr;
    UIFollowTargetHud* m_Follow = nullptr;
    NGUI::UISprite* m_Icon = nullptr;
    NGUI::UILabel* m_Second = nullptr;
    NGUI::UILabel* m_Text = nullptr;
};

// Empty icon and second text keep the last ones, the main text is always replaced; a target once
// given stays followed; a second showing 3 s after the first keeps the banner up until 5 s after
// it, and the hide runs on game time.
TEST_F(NoticeBannerTest, ShowsItsTextsFollowsItsTargetAndHidesFiveSecondsAfterTheLastShowing)
{
    VexraEngine::Transform* unit = Target("Unit");
    m_Banner->Show(unit, CV_LIT(u"icon_a"), CV_LIT(u"first"), CV_LIT(u"second"), nullptr);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Widgets(), "icon_a|second|first");
    EXPECT_EQ(m_Follow->target, unit);
    Step(30);
    m_Banner->Show(nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), nullptr);
    EXPECT_EQ(Widgets(), "icon_a|second|") << "the main text is replaced, also by an empty text";
    EXPECT_EQ(m_Follow->target, unit) << "a showing without a target keeps the followed one";
    Step(30);
    EXPECT_TRUE(Shown()) << "6 s after the first showing, 3 after the second";
    m_Time.time->SetTimeScale(0.0f);
    Step(30);
    EXPECT_TRUE(Shown()) << "game time stands still";
    m_Time.time->SetTimeScale(1.0f);
    Step(19);
    EXPECT_TRUE(Shown());
    Step(2);
    EXPECT_FALSE(Shown()) << "5 s after the second showing";
    EXPECT_FALSE(m_Banner->IsHideRunning());

    m_Banner->Show(nullptr, CV_LIT(u"icon_b"), CV_LIT(u"again"), cv::EmptyString(), nullptr);
    m_Banner->Hide();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(m_Banner->IsHideRunning()) << "the hide stops the routine";
    EXPECT_EQ(Widgets(), "icon_b|second|again");
}

// The callback runs once however often it is asked for, a new showing replaces it unrun, and
// running it cancels the pending hide without hiding the banner.
TEST_F(NoticeBannerTest, TheCallbackRunsOnceAndCancelsThePendingHide)
{
    std::vector<std::string> runs;
    auto named = [&runs](const char* name) {
        return cv::Delegate<void()>::FromLambda([&runs, name] { runs.push_back(name); });
    };
    m_Banner->Show(nullptr, cv::EmptyString(), CV_LIT(u"a"), cv::EmptyString(), named("replaced"));
    m_Banner->Show(nullptr, cv::EmptyString(), CV_LIT(u"b"), cv::EmptyString(), named("kept"));
    Step(20);
    m_Banner->RunCallback();
    m_Banner->RunCallback();
    EXPECT_EQ(runs, std::vector<std::string>{"kept"});
    Step(60);
    EXPECT_TRUE(Shown()) << "the pending hide was cancelled";
    m_Banner->Hide();
    m_Banner->Show(nullptr, cv::EmptyString(), CV_LIT(u"c"), cv::EmptyString(), CV_LIT(u"not a callback"));
    m_Banner->RunCallback();
    EXPECT_EQ(runs.size(), 1u) << "a payload that is no callback runs nothing";
}
}  // namespace PlayHudTests
