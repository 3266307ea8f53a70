// The guide manager on engine objects: a guide root of the test's own under the interface root, the
// engine's clock and input moved by hand. Shown-bit checks, a two-page guide paged through by taps
// with its completion message, the pointing direction, the two mended faults (a target destroyed
// before it shows; kinds of 32 or more) and the skip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/KeyNames.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace GuideManagerTests
{
using Game::GameFieldManager;

class GuideManagerTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Time.Make(10.0);
        m_Time.time->ResetTime(true);
        SetDelayedCallClockSource(&GuideClock);
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        m_Flow = AddScript<Game::GameSceneManager>(MakeGameObject("SceneManager"));
        Game::GameSceneManager::SetInstance(m_Flow);
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 0, false);
        Game::ParameterStore::get_Instance()->Clear();
        Game::ServerSession::get_Instance()->SetPlayerId(0);

        // The guide root's prefab: the pointer box with its label, the shade, the message panel
        // with its label, the skip button.
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "GuideRoot");
        VexraEngine::GameObject* box = MakeSceneChild(root->get_transform(), "PointerBox");
        MakeSceneChild(box->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(root->get_transform(), "Shade");
        VexraEngine::GameObject* message = MakeSceneChild(root->get_transform(), "Message");
        message->AddComponent<NGUI::UIPanel>();
        MakeSceneChild(MakeSceneChild(message->get_transform(), "Body")->get_transform(), "Text")
            ->AddComponent<NGUI::UILabel>();
        MakeSceneChild(root->get_transform(), "SkipButton")->AddComponent<NGUI::UIButton>();
        std::string path = Utf8Of(cv::Str(CV_LIT(Game::UIManager::kGuideRootPrefab)));
        for (char& c : path)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->AddEntry(path.c_str(), Native(root)->GetInstanceID());

        VexraEngine::GameObject* uiRoot = MakeSceneChild(nullptr, "UIRoot");
        Tag(static_cast<GameObject*>(Native(uiRoot)), "UIRoot");
        m_UiRoot = uiRoot->get_transform();

        // The guides' texts as a language file gives them (the next-page test asks the table).
        Game::Localization::LoadLanguageText(CV_LIT(u"English"),
                                             CV_LIT(u"guide_heading = Guide\nguide_complete_heading = Done\n"
                                                    u"guide_Hub = Welcome\nguide_Hub1 = Tap on\n"
                                                    u"guide_Hub_complete = All set\nguide_MapPanel = The map\n"));

        m_Guides = AddScript<GameFieldManager>(MakeGameObject("Guides"));
        m_Guides->Awake();
        Warm();
    }
    void TearDown() override
    {
        if (m_Guides != nullptr && !m_Guides->CvEqualsNull())
        {
            m_Guides->OnDestroy();
            VexraEngine::Object::DestroyImmediate(m_Guides->get_gameObject());
        }
        Game::ServerSession::get_Instance()->SetPlayerId(0);
        Game::GameSceneManager::SetInstance(nullptr);
        FieldSceneTest::TearDown();
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        m_Time.Destroy();
    }
    static DelayedCallClock GuideClock()
    {
        const TimeManager& time = GetTimeManager();
        return DelayedCallClock{time.GetFixedTime(), time.GetDynamicTime(), time.GetCurTime(), s_Frame};
    }
    // Frames of 0.1 s.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            ++s_Frame;
            TestTimeAndInputManagers::now += 0.1;
            m_Time.time->Update();
            GetDelayedCallManager()->Update(kRunDynamicFrameRate);
            m_Time.input->InputEndFrame();
        }
    }
    void Warm() { Step(3); }
    // A tap anywhere (the mouse button down for one frame).
    void Tap()
    {
        m_Time.input->SetKeyState(kMouseButtonKeyCode0, true);
        Step();
        m_Time.input->SetKeyState(kMouseButtonKeyCode0, false);
    }
    VexraEngine::Transform* Root() { return m_Guides->guideRoot; }
    bool Shown(int child) { return Root()->GetChild(child)->get_gameObject()->get_activeSelf(); }
    std::string BoxText() { return Utf8Of(Root()->GetChild(0)->GetComponentInChildren<NGUI::UILabel>(true)->get_text()); }
    std::string MessageText()
    {
        return Utf8Of(Root()->GetChild(2)->GetComponentInChildren<NGUI::UILabel>(true)->get_text());
    }
    std::string StoredBits() { return Utf8Of(Game::ParameterStore::Get(CV_LIT(GameFieldManager::kShownGuidesKey), nullptr)); }

    TestTimeAndInputManagers m_Time;
    ResourceManager* m_Resources = nullptr;
    Game::GameSceneManager* m_Flow = nullptr;
    GameFieldManager* m_Guides = nullptr;
    VexraEngine::Transform* m_UiRoot = nullptr;
    static inline int32_t s_Frame = 0;
};

TEST_F(GuideManagerTest, AKindWhoseBitIsSetDoesNotShowNorWhileTheProfileStateIsFour)
{
    Game::ParameterStore::Set(CV_LIT(GameFieldManager::kShownGuidesKey), cv::BoxValue<int32_t>(1 << 5));
    EXPECT_FALSE(m_Guides->CanShowGuide(5));
    EXPECT_TRUE(m_Guides->CanShowGuide(4));
    EXPECT_FALSE(m_Guides->Show(5, 0, nullptr, nullptr));
    Step(10);
    EXPECT_EQ(m_Guides->guideRoot, nullptr) << "nothing started";
    EXPECT_FALSE(m_Guides->guideActive);

    Game::UserProfile::get_Instance()->SetStateCode(4, false);
    EXPECT_FALSE(m_Guides->CanShowGuide(4));
    EXPECT_FALSE(m_Guides->Show(4, 0, nullptr, nullptr));
    Game::UserProfile::get_Instance()->SetStateCode(0, false);
    EXPECT_TRUE(m_Guides->CanShowGuide(4));
}

// A two-page guide without a target: page 0 shows in the pointer box, a tap after the 0.5 s hold
// closes it without setting the bit; page 1 is the full-screen message, and its close sets the bit,
// sends it with 1319 and shows the completion message for 1 s.
TEST_F(GuideManagerTest, ATwoPageGuideSetsItsBitOnlyOnTheLastPageAndShowsTheCompletion)
{
    Game::ServerSession::get_Instance()->SetPlayerId(17);
    int callbacks = 0;
    int* count = &callbacks;
    GameFieldManager* guides = m_Guides;
    auto* nextPage = cv::Delegate<void()>::FromLambda([count, guides] {
        ++*count;
        if (*count == 1)
            guides->Show(1, 1, nullptr, nullptr);
    });
    ASSERT_TRUE(m_Guides->Show(1, 0, nullptr, nextPage));
    Step();
    ASSERT_NE(Root(), nullptr);
    EXPECT_TRUE(Root()->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Guides->currentGuide, 1);
    EXPECT_TRUE(m_Guides->guideActive);
    EXPECT_TRUE(m_Flow->uiLocked);
    EXPECT_TRUE(Shown(0));
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(2));
    EXPECT_EQ(BoxText(), "Welcome");
    EXPECT_EQ(Root()->GetChild(0)->GetComponentInChildren<NGUI::UILabel>(true)->get_pivot(), 4);
    Tap();
    EXPECT_EQ(callbacks, 0) << "held 0.5 s before a tap counts";
    Step(5);
    Tap();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(StoredBits(), "0") << "page 0 does not set the bit";
    EXPECT_TRUE(m_Guides->guideActive) << "the next page, started by the callback, holds the screen";
    EXPECT_EQ(m_Guides->currentGuide, 1) << "the next page follows";

    Step();
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Shown(2));
    EXPECT_EQ(MessageText(), "[FFD24A]Guide[-]\nTap on");
    Step(6);
    Tap();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(StoredBits(), "2") << "bit 1 set on the last page";
    EXPECT_EQ(m_Guides->shownGuides, 2);
    Step();
    EXPECT_TRUE(Shown(2));
    EXPECT_EQ(MessageText(), "[FFD24A]Done[-]\nAll set");
    Step(9);
    EXPECT_TRUE(Root()->get_gameObject()->get_activeSelf()) << "one second";
    Step(2);
    EXPECT_FALSE(Root()->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Guides->currentGuide, 0);
    EXPECT_FALSE(m_Flow->uiLocked);
    EXPECT_FALSE(m_Guides->CanShowGuide(1));
}

TEST_F(GuideManagerTest, WithoutAReadySessionTheBitIsNotStoredAndTheGuideMayShowAgain)
{
    ASSERT_TRUE(m_Guides->Show(3, 0, nullptr, nullptr));
    Step(7);
    Tap();
    EXPECT_EQ(StoredBits(), "0");
    EXPECT_EQ(m_Guides->shownGuides, 0);
    Step(3);
    EXPECT_TRUE(m_Guides->CanShowGuide(3));
}

// A target with a collider: the direction from its world position, the label's pivot, and the
// pointer box handed to the pointing routine beside it; a button target takes the tap that closes.
TEST_F(GuideManagerTest, TheTargetsPositionGivesThePointersDirectionAndPivot)
{
    struct Case
    {
        float x, y;
        int32_t pivot;
        float boxX, boxY;  // the box's offset from the target
    };
    const Case cases[] = {
        {1.0f, 21.0f, 2, -60.0f, -60.0f}, {0.0f, 0.0f, 7, 0.0f, 60.0f},  {-1.0f, 0.0f, 6, 60.0f, 60.0f},
        {-5.0f, 30.0f, 0, 60.0f, -60.0f}, {0.5f, 21.0f, 1, 0.0f, -60.0f}, {3.0f, -4.0f, 8, -60.0f, 60.0f},
    };
    int kind = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        VexraEngine::GameObject* target = MakeSceneChild(nullptr, "Target");
        target->get_transform()->set_position(Vector3f(c.x, c.y, 0.0f));
        target->AddComponent<VexraEngine::BoxCollider>();
        Game::Localization::SetOverride(cv::Concat({cv::Str(CV_LIT(u"guide_")), GameFieldManager::GuideKindName(kind)}),
                                        CV_LIT(u"Look"));
        ASSERT_TRUE(m_Guides->Show(kind, 0, target->get_transform(), nullptr));
        Step();
        auto* label = Root()->GetChild(0)->GetComponentInChildren<NGUI::UILabel>(true);
        EXPECT_EQ(label->get_pivot(), c.pivot);
        EXPECT_FALSE(Shown(1)) << "no shade with a target";
        EXPECT_TRUE(Shown(0)) << "the pointing routine shows the box";
        const Vector3f box = Root()->GetChild(0)->get_position();
        EXPECT_NEAR(box.x - c.x, c.boxX, 1e-3);
        EXPECT_NEAR(box.y - c.y, c.boxY, 1e-3);
        // Not a button: any tap closes it.
        Step(6);
        Tap();
        EXPECT_FALSE(m_Guides->guideActive);
        Step(2);
        VexraEngine::Object::DestroyImmediate(target);
        ++kind;
    }
}

// Mended: a guide whose target is destroyed before it shows gives `guideActive` back, so the next
// guide shows (left set, every later guide would wait for ever).
TEST_F(GuideManagerTest, AGuideWhoseTargetIsDestroyedBeforeItShowsLetsTheNextOneShow)
{
    VexraEngine::GameObject* target = MakeSceneChild(nullptr, "Hidden");
    target->SetActive(false);
    ASSERT_TRUE(m_Guides->Show(3, 0, target->get_transform(), nullptr));
    Step(3);
    EXPECT_TRUE(m_Guides->guideActive) << "waiting for its target";
    EXPECT_EQ(m_Guides->guideRoot, nullptr);
    VexraEngine::Object::DestroyImmediate(target);
    Step();
    EXPECT_FALSE(m_Guides->guideActive);
    EXPECT_FALSE(m_Flow->uiLocked);

    ASSERT_TRUE(m_Guides->Show(1, 0, nullptr, nullptr));
    Step();
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(m_Guides->currentGuide, 1) << "the next guide shows";
    EXPECT_EQ(BoxText(), "Welcome");
}

// Kept: kinds of 32 or more share the bits of kind mod 32; the first ask for such a kind logs it.
TEST_F(GuideManagerTest, KindsOfThirtyTwoOrMoreShareBitsAndAreLoggedOnce)
{
    Game::ParameterStore::Set(CV_LIT(GameFieldManager::kShownGuidesKey), cv::BoxValue<int32_t>(1 << 3));
    LogCapture log;
    EXPECT_FALSE(m_Guides->CanShowGuide(35)) << "bit 3, set by kind 3";
    EXPECT_FALSE(m_Guides->CanShowGuide(35));
    EXPECT_TRUE(m_Guides->CanShowGuide(36));
    EXPECT_EQ(log.CountOf("GameFieldManager: guide kind 35 shares the shown bit of kind 3 (the server keeps 32 bits)."),
              1u);
    EXPECT_EQ(log.CountOf("GameFieldManager: guide kind 36 shares the shown bit of kind 4 (the server keeps 32 bits)."),
              1u);
}

// The skip: the question is a kind-2 box; yes marks the current guide shown and frees the screen.
TEST_F(GuideManagerTest, SkippingMarksTheGuideShownAndFreesTheScreen)
{
    Game::ServerSession::get_Instance()->SetPlayerId(17);
    ASSERT_TRUE(m_Guides->Show(1, 0, nullptr, nullptr));
    Step();
    auto* skip = Root()->Find(cv::Str("SkipButton"));
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->get_gameObject()->get_layer(), 12);
    EXPECT_EQ(skip->GetComponent<NGUI::UIButton>()->onClick->get_Count(), 1) << "the skip question, once";
    m_Guides->AskSkipGuide();
    EXPECT_EQ(Root()->GetChild(2)->GetComponent<NGUI::UIPanel>()->get_depth(), 80);
    Game::MessageDialog* question = Game::MessageBoxManager::LastDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->type, 2);
    EXPECT_EQ(Utf8Of(question->text), "guide_skip_confirm");
    question->Confirm();
    EXPECT_EQ(Root()->GetChild(2)->GetComponent<NGUI::UIPanel>()->get_depth(), 101);
    EXPECT_FALSE(m_Guides->guideActive);
    EXPECT_EQ(StoredBits(), "2") << "marked shown although page 1 exists";
    EXPECT_FALSE(m_Flow->uiLocked);
}
}  // namespace GuideManagerTests
