// The message boxes drawn from the pool: one box a kind, what a new box does while another shows,
// the back key's rule by kind, the buttons and the detail line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/MessageBoxFixture.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace MessageBoxTests
{
using Game::MessageBoxManager;

class MessageBoxTest : public MessageBoxFixture
{
protected:
    void SetUp() override
    {
        MessageBoxFixture::SetUp();
        for (int32_t kind = 0; kind < MessageBoxManager::kKinds; ++kind)
            m_Manager->AdoptPopup(kind, MakeBox(kind, Holder()));
    }

    // A box as the game's prefabs give it: its message, detail line with an icon, the buttons of
    // its kind and (kind 3) the extra line.
    static VexraEngine::Transform* MakeBox(int32_t kind, VexraEngine::Transform* parent)
    {
        VexraEngine::Transform* box = Child(parent, ("Box" + std::to_string(kind)).c_str())->get_transform();
        Child(box, MessageBoxManager::kMessageChild)->AddComponent<NGUI::UILabel>();
        VexraEngine::GameObject* detail = Child(box, MessageBoxManager::kDetailChild);
        detail->AddComponent<NGUI::UILabel>();
        Child(detail->get_transform(), "Icon")->AddComponent<NGUI::UISprite>();
        if (kind >= 1)
            Child(box, MessageBoxManager::kFirstButtonChild)->AddComponent<NGUI::UIButton>();
        if (kind >= 2)
            Child(box, MessageBoxManager::kSecondButtonChild)->AddComponent<NGUI::UIButton>();
        if (kind == 3)
            Child(box, MessageBoxManager::kExtraChild)->AddComponent<NGUI::UILabel>();
        box->get_gameObject()->SetActive(false);
        return box;
    }

    std::string MessageOf(int32_t kind) { return Utf8Of(Part<NGUI::UILabel>(kind, MessageBoxManager::kMessageChild)->get_text()); }
};

TEST_F(MessageBoxTest, ABoxOfKindOneToThreeKeepsItsPlaceAndANoticeGivesWay)
{
    EXPECT_FALSE(m_Manager->get_gameObject()->get_activeSelf()) << "the manager waits hidden";
    EXPECT_EQ(MessageBoxManager::GetInstance(), m_Manager);

    // A notice, then another: the second replaces it.
    MessageBoxManager::Show(0, cv::Str("first notice"), nullptr, nullptr, Empty(), Empty(), Empty(), Empty());
    EXPECT_TRUE(Shown(0));
    MessageBoxManager::Show(0, cv::Str("second notice"), nullptr, nullptr, Empty(), Empty(), Empty(), Empty());
    EXPECT_TRUE(Shown(0));
    EXPECT_EQ(MessageOf(0), "second notice");

    // A box with buttons over the notice: the notice goes.
    Game::MessageDialog* asked =
        MessageBoxManager::Show(2, cv::Str("Leave?"), Action("leave"), Action("stay"), Empty(), Empty(), Empty(), Empty());
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Shown(2));
    EXPECT_EQ(MessageOf(2), "Leave?");
    EXPECT_TRUE(MessageBoxManager::IsBusy());

    // While it waits, a notice and other boxes are dropped (still recorded): it keeps its actions.
    const int32_t shownBefore = MessageBoxManager::ShownCount();
    MessageBoxManager::ShowMessageKey(cv::Str("notice_key"));
    Game::MessageDialog* dropped =
        MessageBoxManager::Show(1, cv::Str("Other"), Action("other"), nullptr, Empty(), Empty(), Empty(), Empty());
    EXPECT_EQ(MessageBoxManager::ShownCount(), shownBefore + 2);
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(Shown(1));
    EXPECT_FALSE(dropped->open);
    EXPECT_EQ(MessageBoxManager::LastDialog(), asked) << "the waiting box stays the one a touch confirms";
    EXPECT_EQ(MessageOf(2), "Leave?");

    // Its first button: it closes, the first action runs once, the manager hides.
    Click(Part<NGUI::UIButton>(2, MessageBoxManager::kFirstButtonChild));
    EXPECT_EQ(Ran(), std::vector<std::string>{"leave"});
    EXPECT_FALSE(Shown(2));
    EXPECT_FALSE(m_Manager->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(MessageBoxManager::IsBusy());
    EXPECT_FALSE(asked->open);

    // The recorded box's confirm (a scripted touch) closes the drawn box too.
    Game::MessageDialog* kind1 =
        MessageBoxManager::Show(1, cv::Str("OK?"), Action("ok"), nullptr, Empty(), Empty(), Empty(), Empty());
    EXPECT_TRUE(Shown(1));
    kind1->Confirm();
    EXPECT_FALSE(Shown(1));
    EXPECT_EQ(Ran(), (std::vector<std::string>{"leave", "ok"}));
}

TEST_F(MessageBoxTest, TheBackKeyClosesByKindAndAnswersWhetherABoxWasShown)
{
    struct Case
    {
        int32_t kind;
        bool closes;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {0, true, {}},          // a notice closes without an action
        {1, false, {}},         // one button: it stays, the key still counts as handled
        {2, true, {"second"}},  // two buttons: closes with the second action
        {3, true, {"second"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Ran().clear();
        MessageBoxManager::Show(c.kind, cv::Str("box"), Action("first"), Action("second"), Empty(), Empty(), Empty(), Empty());
        ASSERT_TRUE(Shown(c.kind));
        EXPECT_TRUE(MessageBoxManager::HandleBackKey());
        EXPECT_EQ(Shown(c.kind), !c.closes);
        EXPECT_EQ(m_Manager->get_gameObject()->get_activeSelf(), !c.closes);
        EXPECT_EQ(Ran(), c.ran);
        if (!c.closes)
            Click(Part<NGUI::UIButton>(c.kind, MessageBoxManager::kFirstButtonChild));
    }
    EXPECT_FALSE(m_Manager->IsShowing());
    EXPECT_FALSE(MessageBoxManager::HandleBackKey()) << "nothing shown";
    // A second close of the same box does nothing.
    Ran().clear();
    m_Manager->OnSecondButton();
    m_Manager->Close();
    EXPECT_EQ(Ran(), std::vector<std::string>{"second"}) << "the actions are kept and run, the box stays closed";
    EXPECT_FALSE(m_Manager->IsShowing());
}

// As a modal panel the manager is shown while a box is, and HideIfShown closes that box once.
TEST_F(MessageBoxTest, AsAModalPanelItIsShownWhileABoxIsAndHideIfShownClosesIt)
{
    for (int32_t kind : {1, 3})
    {
        SCOPED_TRACE(kind);
        MessageBoxManager::Show(kind, cv::Str("box"), nullptr, nullptr, Empty(), Empty(), Empty(), Empty());
        ASSERT_TRUE(Shown(kind));
        EXPECT_TRUE(m_Manager->IsShown());
        EXPECT_TRUE(m_Manager->HideIfShown());
        EXPECT_FALSE(Shown(kind));
        EXPECT_FALSE(m_Manager->IsShown());
        EXPECT_FALSE(m_Manager->HideIfShown()) << "nothing shown: nothing to hide";
    }
}

TEST_F(MessageBoxTest, TheDetailLineShowsWithItsTextAndIconOrHidesAndMovesTheMessage)
{
    MessageBoxManager::Show(3, cv::Str("Combine?"), nullptr, nullptr, cv::Str("icon_gem"), cv::Str("x 3"), Empty(), Empty());
    VexraEngine::Transform* detail = Box(3)->Find(cv::Str(MessageBoxManager::kDetailChild));
    EXPECT_TRUE(detail->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8Of(detail->GetComponent<NGUI::UILabel>()->get_text()), "x 3");
    EXPECT_EQ(Utf8Of(detail->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "icon_gem");
    EXPECT_EQ(Utf8Of(Part<NGUI::UILabel>(3, MessageBoxManager::kExtraChild)->get_text()), "x 3");
    VexraEngine::Transform* message = Box(3)->Find(cv::Str(MessageBoxManager::kMessageChild));
    EXPECT_EQ(message->get_localPosition(), Vector3f(0.0f, 50.0f, 0.0f));
    MessageBoxManager::HandleBackKey();

    // No detail text: the line hides and the message moves down; a null text shows as empty.
    MessageBoxManager::Show(3, cv::Str(), nullptr, nullptr, cv::Str("icon_gem"), Empty(), Empty(), Empty());
    EXPECT_FALSE(detail->get_gameObject()->get_activeSelf());
    EXPECT_EQ(message->get_localPosition(), Vector3f(0.0f, 30.0f, 0.0f));
    EXPECT_EQ(MessageOf(3), "");
    MessageBoxManager::HandleBackKey();

    // A kind outside the pool draws nothing and the manager stays hidden.
    MessageBoxManager::Show(7, cv::Str("odd"), nullptr, nullptr, Empty(), Empty(), Empty(), Empty());
    EXPECT_FALSE(m_Manager->IsShowing());
    EXPECT_FALSE(m_Manager->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Manager->GetPopup(-1), nullptr);
    EXPECT_EQ(m_Manager->GetPopup(5), nullptr);

    // A notice stays clamp(0.07 x length, 1, 2) seconds.
    for (const auto& [length, seconds] : std::vector<std::pair<int32_t, float>>{{0, 1.0f}, {10, 1.0f}, {20, 1.4f}, {29, 2.0f}, {500, 2.0f}})
        EXPECT_FLOAT_EQ(MessageBoxManager::NoticeSeconds(length), seconds) << length;
}
}  // namespace MessageBoxTests
