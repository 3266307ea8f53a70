// The widget value animators on scene objects (each field copied onto the object's widget and
// panel in the late update only, halves of sizes rounded to even, a removed widget skipped) and
// the widget pop-in on the test's clock (the shrink's sizes frame by frame, the delay and blinks).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Scene/Effects/MarkerTypes.h"
#include "Game/Scene/Support/WidgetAnimators.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"

namespace WidgetAnimatorTests
{
using Game::AnimatedAlpha;
using Game::AnimatedColor;
using Game::AnimatedWidth;
using Game::WidgetPopIn;

class WidgetAnimatorTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
    }
    void TearDown() override
    {
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }
    // A widget object of 100 x 40.
    static VexraEngine::GameObject* WidgetObject(const char* name)
    {
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, name);
        object->AddComponent<NGUI::UISprite>()->SetDimensions(100, 40);
        return object;
    }
    static std::pair<int32_t, int32_t> Size(NGUI::UIWidget* widget) { return {widget->get_width(), widget->get_height()}; }

    TestTimeAndInputManagers m_Time;
};

// The fields reach the widget when enabled and at each late update, and at no other time: a clip
// that writes the field during the frame's animation is seen on the widget after it.
TEST_F(WidgetAnimatorTest, TheAnimatorsCopyTheirFieldsOnEnableAndInTheLateUpdateOnly)
{
    VexraEngine::GameObject* object = WidgetObject("Animated");
    auto* panel = object->AddComponent<NGUI::UIPanel>();
    auto* widget = object->GetComponent<NGUI::UIWidget>();
    auto* alpha = object->AddComponent<AnimatedAlpha>();
    auto* colour = object->AddComponent<AnimatedColor>();
    auto* size = object->AddComponent<AnimatedWidth>();
    EXPECT_FLOAT_EQ(widget->get_alpha(), 1.0f);
    EXPECT_EQ(Size(widget), std::make_pair(2, 2)) << "enabling applies the defaults: 1 x 1 raised to the minimum";

    alpha->Alpha = 0.25f;
    colour->Tint = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    size->Width = 10.5f;
    size->Height = 11.5f;
    EXPECT_FLOAT_EQ(panel->get_alpha(), 1.0f) << "a field alone changes nothing";
    for (VexraEngine::MonoBehaviour* animator : std::vector<VexraEngine::MonoBehaviour*>{colour, alpha, size})
        NativeOf(animator).LateUpdate();
    EXPECT_FLOAT_EQ(panel->get_alpha(), 0.25f);
    EXPECT_FLOAT_EQ(widget->get_alpha(), 0.25f) << "the colour's alpha applied before is replaced";
    EXPECT_FLOAT_EQ(widget->get_color().g, 0.5f);
    EXPECT_EQ(Size(widget), std::make_pair(10, 12)) << "halves round to the even neighbour";

    // The three run in the late update and have no update, so nothing is copied before the frame's
    // animation.
    for (const cv::Class* klass : {AnimatedAlpha::StaticClass(), AnimatedColor::StaticClass(), AnimatedWidth::StaticClass()})
    {
        EXPECT_NE(cv::ClassOwnMethod(klass, "LateUpdate"), nullptr) << klass->name;
        EXPECT_NE(cv::ClassOwnMethod(klass, "OnEnable"), nullptr) << klass->name;
        EXPECT_EQ(cv::ClassOwnMethod(klass, "Update"), nullptr) << klass->name;
    }
}

// Alpha on a panel alone fades the panel; with the widget gone, alpha and size skip it.
TEST_F(WidgetAnimatorTest, AlphaAndSizeTakeWhatTheObjectHasAndSkipARemovedWidget)
{
    VexraEngine::GameObject* panelOnly = MakeSceneChild(nullptr, "PanelOnly");
    auto* panel = panelOnly->AddComponent<NGUI::UIPanel>();
    auto* fade = panelOnly->AddComponent<AnimatedAlpha>();
    fade->Alpha = 0.5f;
    NativeOf(fade).LateUpdate();
    EXPECT_FLOAT_EQ(panel->get_alpha(), 0.5f);
    auto* noWidth = panelOnly->AddComponent<AnimatedWidth>();
    NativeOf(noWidth).LateUpdate();

    VexraEngine::GameObject* object = WidgetObject("Removed");
    auto* alpha = object->AddComponent<AnimatedAlpha>();
    auto* size = object->AddComponent<AnimatedWidth>();
    VexraEngine::Object::DestroyImmediate(object->GetComponent<NGUI::UIWidget>());
    LogCapture capture;
    alpha->Alpha = 0.1f;
    NativeOf(alpha).LateUpdate();
    NativeOf(size).LateUpdate();
    EXPECT_EQ(capture.Count(), 0u) << capture.Console();
}

// 100 x 40 from 5 times its size at 1000 units a second, frames of 0.1 s: the sizes the Part's
// example gives, then a blink (alpha 0 for 0.2 s, then 1). Scale 1 shrinks nothing: the blink comes
// at once and the widget keeps its size.
TEST_F(WidgetAnimatorTest, ThePopInShrinksAtItsSpeedThenBlinks)
{
    VexraEngine::GameObject* object = WidgetObject("PopIn");
    auto* widget = object->GetComponent<NGUI::UIWidget>();
    auto* pop = object->AddComponent<WidgetPopIn>();
    NativeOf(pop).CallStart();
    EXPECT_FLOAT_EQ(pop->baseSize.x, 100.0f);
    pop->shrinkSpeed = 1000.0f;
    pop->blinkCount = 1;
    SteppedFrames::Step(m_Time, 3);  // the clock's first frames are shorter
    ASSERT_FLOAT_EQ(VexraEngine::Time::get_deltaTime(), 0.1f);
    pop->Play();
    std::vector<std::pair<int32_t, int32_t>> sizes{Size(widget)};
    for (int frame = 0; frame < 4; ++frame)
    {
        SteppedFrames::Step(m_Time);
        sizes.push_back(Size(widget));
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<int32_t, int32_t>>{{407, 162}, {314, 125}, {221, 88}, {128, 51}, {100, 40}}));
    EXPECT_FLOAT_EQ(widget->get_alpha(), 1.0f);
    SteppedFrames::Step(m_Time);
    EXPECT_FLOAT_EQ(widget->get_alpha(), 0.0f) << "the blink follows the shrink without a delay";
    SteppedFrames::Step(m_Time, 5);
    EXPECT_FLOAT_EQ(widget->get_alpha(), 1.0f);
    EXPECT_EQ(Size(widget), std::make_pair(100, 40));

    pop->startScale = 1.0f;
    pop->SetBaseSize(60.0f, 30.0f);
    pop->Play();
    EXPECT_FLOAT_EQ(widget->get_alpha(), 0.0f) << "no shrink step";
    EXPECT_EQ(Size(widget), std::make_pair(100, 40));
}

// The marker types and the animators are registered game types (scenes name them); the markers
// carry nothing.
TEST_F(WidgetAnimatorTest, TheMarkerTypesAreRegisteredAndCarryNothing)
{
    VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Marked");
    EXPECT_NE(object->AddComponent<Game::MarkerBehaviour>(), nullptr);
    EXPECT_EQ(object->GetComponent<Game::MarkerBehaviour>(), object->GetComponent<Game::MarkerBehaviour>());
    EXPECT_NE(cv::ClassOwnMethod(Game::EmptyStateBehaviour::StaticClass(), "OnStateEnter"), nullptr);
    for (const char* name : {"MarkerBehaviour", "EmptyStateBehaviour", "AnimatedAlpha", "AnimatedColor", "AnimatedWidth", "WidgetPopIn"})
        EXPECT_NE(cv::ClassFromName(cv::OpenAssembly("Game.dll"), "Game", name), nullptr) << name;
}
}  // namespace WidgetAnimatorTests
