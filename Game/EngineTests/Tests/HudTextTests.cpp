// The floating HUD texts on the real clock at time scale 0: numbers of one sign within a second
// merge into one label, other signs, texts and late numbers open their own, zero shows nothing,
// finished labels rise, go to the pool and come back for the next text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/UI/PlayHud/HudText.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace HudTextTests
{
using Game::HudText;

// Drives a HudText by hand on a test clock. SetUp builds the component and runs three frames at
// normal speed, then sets the time scale to 0, so what the labels do afterwards has to come from
// real time. The tests feed values through Add, let time pass with Step, and read the result from
// the HUD's active list and pool.
class HudTextTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Time.Make(10.0);
        m_Time.time->ResetTime(true);
        m_Object = cv::New<VexraEngine::GameObject>();
        m_Object->Construct(cv::Str("Hud"));
        m_Hud = m_Object->AddComponent<HudText>();
        m_Hud->Awake();
        Step(3);
        m_Time.time->SetTimeScale(0.0f);
    }
    // The HUD object goes first, while the time manager still exists; the time scale is put back
    // to 1 before that manager is destroyed.
    void TearDown() override
    {
        VexraEngine::Object::DestroyImmediate(m_Object);
        m_Time.time->SetTimeScale(1.0f);
        FieldSceneTest::TearDown();
        m_Time.Destroy();
    }
    // Frames of 0.1 s of real time.
    void Step(int frames)
    {
        // The order matters: the clock source moves, the time manager samples it, and only then
        // does the HUD update, so each HUD frame sees its own 0.1 s.
        for (int i = 0; i < frames; ++i)
        {
            TestTimeAndInputManagers::now += 0.1;
            m_Time.time->Update();
            m_Hud->Update();
        }
    }
    void Add(System::Object* object, float stay = 2.0f)
    {
        m_Hud->Add(object, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), stay, 1.0f, 2.0f, 3.0f);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < m_Hud->active->get_Count(); ++i)
            texts.push_back(Utf8Of(m_Hud->active->get_Item(i)->label->get_text()));
        return texts;
    }

    TestTimeAndInputManagers m_Time;
    VexraEngine::GameObject* m_Object = nullptr;
    HudText* m_Hud = nullptr;
};

TEST_F(HudTextTest, NumbersOfOneSignWithinASecondMergeAndOthersOpenTheirOwnLabel)
{
    Add(cv::BoxValue(10));
    Step(5);
    // 0.5 s after the 10, so it joins that label: 10 + 5.4 = 15.4.
    Add(cv::BoxValue(5.4f));
    EXPECT_EQ(Texts(), std::vector<std::string>{"+15"}) << "15.4 shown rounded";
    Add(cv::BoxValue(-5));
    Add(cv::BoxValue(0));
    Add(cv::BoxValue(0.0f));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"+15", "-5"})) << "zero shows nothing";
    Add(cv::BoxValue(-2.5f));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"+15", "-8"})) << "-7.5 rounds half to even";
    Add(cv::Str("Miss"));
    // Skips the newer "-8" and "Miss" and joins the positive label: 15.4 + 1 = 16.4, shown as +16.
    Add(cv::BoxValue(1));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"+16", "-8", "Miss"}))
        << "the number goes to the newest entry of its sign, never into a text";
    // With the earlier five frames this makes 1.1 s since the 10 was added. The merges in between
    // did not extend the label's second, so the 4 opens a fourth label.
    Step(6);
    Add(cv::BoxValue(4));
    EXPECT_EQ(Texts().back(), "+4") << "more than a second after the first";
    EXPECT_TRUE(m_Hud->IsVisible());
    EXPECT_EQ(m_Hud->createdCount, 4);
    auto* values = m_Hud->active->get_Item(3)->label->GetComponent<Game::HudTextValues>();
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->third, 3.0f);
}

TEST_F(HudTextTest, FinishedLabelsRiseThenGoToThePoolAndAreReused)
{
    Add(cv::BoxValue(7), 1.0f);
    NGUI::UILabel* label = m_Hud->active->get_Item(0)->label;
    EXPECT_EQ(Utf8Of(label->get_gameObject()->get_name()), "0");
    EXPECT_EQ(label->get_overflowMethod(), NGUI::UILabel::kResizeFreely);
    // 1.3 s: past the 1 s stay, but short of the 1.5 s release, so the label is caught while
    // rising.
    Step(13);
    const float risen = label->get_transform()->get_localPosition().y;
    EXPECT_GT(risen, 0.0f) << "rising along the curve after its stay, at time scale 0";
    EXPECT_LT(risen, 40.0f);
    // 1.6 s in total, just past the release.
    Step(3);
    EXPECT_FALSE(m_Hud->IsVisible()) << "released more than 1.5 s after it was taken";
    EXPECT_FALSE(label->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Hud->pool->get_Count(), 1);

    Add(cv::BoxValue(3));
    ASSERT_EQ(m_Hud->active->get_Count(), 1);
    HudText::Entry* reused = m_Hud->active->get_Item(0);
    EXPECT_EQ(reused->label, label);
    EXPECT_EQ(label->get_depth(), HudText::kReusedDepth);
    // The offset starts again from 0, so the reused label does not keep the height it had risen
    // to.
    EXPECT_EQ(reused->offset, 0.0f);
    EXPECT_TRUE(label->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8Of(label->get_text()), "+3");
    EXPECT_EQ(m_Hud->createdCount, 1);
    EXPECT_EQ(m_Hud->pool->get_Count(), 0);
}
}  // namespace HudTextTests
