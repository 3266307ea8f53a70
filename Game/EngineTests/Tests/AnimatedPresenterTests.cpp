// Popup 66 on the engine's clock: the grow to 14, the content group shown only between the reward
// display and the shrink, the display's kind, key text and amount, the end told after the three
// waits (about 2.6 s), and a second set-up replacing the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/ResultPopupFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/UI/Popups/AnimatedPresenter.h"
#include "Game/UI/Manager/UIManager.h"

namespace AnimatedPresenterTests
{
using Game::AnimatedPresenter;
using VexraEngine::GameObject;
using VexraEngine::Transform;

// Plays a presenter's presentation on stepped frames and judges it only by its traces: the scale
// of the presented object, the content group's active flag, the calls recorded by the UI manager
// and a log line. MakePresenter builds the scene, a set-up starts the presentation, and Step moves
// it on. The recorded calls are cleared before each test, so Rewards sees only that test's
// displays.
class AnimatedPresenterTest : public ResultPopupClockTest
{
protected:
    void SetUp() override
    {
        ResultPopupClockTest::SetUp();
        Game::UIManager::GetInstance()->ClearCalls();
    }
    // The root: the stage (the presented object, the burst), the content group.
    AnimatedPresenter* MakePresenter()
    {
        GameObject* root = MakeSceneChild(nullptr, "Popup66");
        // The root stays inactive until the children and the component are in place, so the
        // presenter does not wake on a half-built scene.
        root->SetActive(false);
        Transform* stageAt = MakeSceneChild(root->get_transform(), "Stage")->get_transform();
        presented = MakeSceneChild(stageAt, "Chest")->get_transform();
        MakeSceneChild(stageAt, "Burst");
        content = MakeSceneChild(root->get_transform(), "Content")->get_transform();
        content->get_gameObject()->SetActive(false);
        auto* presenter = root->AddComponent<AnimatedPresenter>();
        root->SetActive(true);
        return presenter;
    }
    // These scenes hold no play controller, so each end shows up as one such log line.
    static size_t Ended() { return CapturedLog::Count("AnimatedPresenter: no play controller"); }
    static std::vector<std::string> Rewards()
    {
        std::vector<std::string> shown;
        for (Game::UiCall* call : *Game::UIManager::GetInstance()->calls)
            if (Utf8Of(call->what) == "RewardPopup")
                shown.push_back(std::to_string(call->kind) + " " + Utf8Of(call->key) + " " + std::to_string(call->value));
        return shown;
    }

    Transform* presented = nullptr;
    Transform* content = nullptr;
};

TEST_F(AnimatedPresenterTest, ThePresentationGrowsShowsTheRewardShrinksAndEndsAfterItsWaits)
{
    AnimatedPresenter* presenter = MakePresenter();
    auto* args = cv::Array<System::Object*>::New(4);
    (*args)[0] = cv::BoxValue<bool>(true);
    (*args)[1] = cv::BoxValue<int32_t>(20);
    (*args)[2] = cv::BoxValue<int32_t>(1234);
    (*args)[3] = cv::BoxValue<int32_t>(5);
    presenter->ReceiveCall(CV_LIT(AnimatedPresenter::kSetupCall), args);
    // Read before any Step: 14 / 400 is 0.035 s, and the set-up call itself has already applied
    // that first growth.
    EXPECT_EQ(presented->get_localScale().x, 14.0f) << "from nothing, 400 a second reaches 14 in its first frame";
    EXPECT_FALSE(content->get_gameObject()->get_activeSelf());
    Step();
    int frames = 1;
    // The cap stops a content group that never shows from hanging the test; the bound of 8 below
    // then fails.
    while (!content->get_gameObject()->get_activeSelf() && frames < 40)
    {
        Step();
        ++frames;
    }
    EXPECT_GE(frames, 6) << "the content waits for the opening's 0.5 s";
    EXPECT_LE(frames, 8);
    EXPECT_EQ(Rewards(), (std::vector<std::string>{"20 1234 5"})) << "the key as its decimal text";
    // The counter runs on from the set-up, so 60 and 80 are totals, not new allowances.
    while (content->get_gameObject()->get_activeSelf() && frames < 60)
    {
        Step();
        ++frames;
    }
    EXPECT_EQ(presented->get_localScale().x, 0.0f) << "the content hides once the object has shrunk";
    EXPECT_EQ(Ended(), 0u);
    while (Ended() == 0 && frames < 80)
    {
        Step();
        ++frames;
    }
    EXPECT_EQ(Ended(), 1u);
    EXPECT_GE(frames, 25) << "0.5 + 1.5 + 0.5 s and the two scale frames";
    EXPECT_LE(frames, 30);
    EXPECT_TRUE(presenter->get_gameObject()->get_activeSelf()) << "the presenter does not close its popup";
}

TEST_F(AnimatedPresenterTest, ASecondSetupReplacesTheRunningPresentation)
{
    AnimatedPresenter* presenter = MakePresenter();
    presenter->Setup(20, 1, 1);
    // Three frames are fewer than the six the content needs at least, so the first reward is still
    // pending when it is replaced.
    Step(3);
    presenter->Setup(2, 7, 300);
    // Longer than the 30 frames a whole presentation may take, so a surviving first run would add
    // a second reward or end.
    Step(40);
    EXPECT_EQ(Rewards(), (std::vector<std::string>{"2 7 300"}));
    EXPECT_EQ(Ended(), 1u);
}
}  // namespace AnimatedPresenterTests
