// The three effect popups on scene objects: their timed bursts and pictures on the stepped clock
// (frames of 0.1 s), their texts, and their own close through the popup manager, also when popup
// 58's callback is none or raises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/PresentationPopupFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/UI/Popups/EffectPopups.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace EffectPopupTests
{
using Game::PopupManager;

// ReceiveCall takes its arguments as an array of objects, so the number has to be boxed first.
cv::Array<System::Object*>* OneNumber(int32_t value)
{
    auto* args = cv::Array<System::Object*>::New(1);
    (*args)[0] = cv::BoxValue<int32_t>(value);
    return args;
}

class EffectPopupTest : public PresentationPopupTest
{
protected:
    static VexraEngine::ParticleSystem* Burst(VexraEngine::Transform* parent, const char* name)
    {
        return QuietBurst(parent, name);
    }
    static bool Playing(VexraEngine::ParticleSystem* system) { return system->get_isPlaying(); }
    // Reads the object's own active flag only. A part under a hidden parent still counts as shown
    // here, so the tests ask about the part that the popup itself switches.
    static bool Shown(VexraEngine::Component* part) { return part->get_gameObject()->get_activeSelf(); }
    // Frames of 0.1 s until the condition holds (at most `limit`; -1 when it never does). A wait
    // ends on the first frame past its time, so each wait of a presentation may take one frame
    // more than its tenths.
    template <class Condition>
    int FramesUntil(Condition condition, int limit)
    {
        // The step comes before the check, so the result is at least 1 even when the condition
        // held at the call. Results of successive calls can be added up to give the frames since
        // the first.
        for (int frame = 1; frame <= limit; ++frame)
        {
            Step();
            if (condition())
                return frame;
        }
        // The -1 also pulls a sum below the lower bound the tests expect, so a wait that never
        // ends fails there and does not hang.
        return -1;
    }
    int FramesUntilClosed(int32_t id, int limit)
    {
        return FramesUntil([id] { return !Open(id); }, limit);
    }
};

// --- Popup 58 ----------------------------------------------------------------------------------

TEST_F(EffectPopupTest, PopupAPlaysItsTwoBurstsAndClosesWithACallbackNoneOrOneThatRaises)
{
    enum class Callback
    {
        Counted,
        None,
        Raises,
    };
    // Each round builds and opens a fresh popup 58, so the three callback kinds do not share any
    // popup state.
    for (const Callback kind : {Callback::Counted, Callback::None, Callback::Raises})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        int called = 0;
        VexraEngine::ParticleSystem *first = nullptr, *second = nullptr;
        // The builder fills the two captured pointers while MakePopup runs, so they can be used as
        // soon as it returns.
        auto* popup = MakePopup<Game::EffectPopupA>(58, [&](VexraEngine::Transform* root) {
            first = Burst(root, "First");
            second = Burst(root, "Second");
        });
        ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(58, 0), nullptr);
        // Stays null for Callback::None, which is the case of a popup opened without a callback.
        cv::Delegate<void()>* callback = nullptr;
        if (kind == Callback::Counted)
            callback = cv::Delegate<void()>::FromLambda([&called] { ++called; });
        if (kind == Callback::Raises)
            callback = cv::Delegate<void()>::FromLambda([] {
                cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "the row is gone"));
            });
        popup->Setup(callback);
        // The first burst starts inside Setup, before any frame has been stepped.
        EXPECT_TRUE(Playing(first));
        EXPECT_FALSE(Playing(second));
        // 1.5 s is 15 frames of 0.1 s, plus at most one more because a wait ends on the first
        // frame past its time.
        const int burst = FramesUntil([&] { return Playing(second); }, 30);
        EXPECT_GE(burst, 15);
        EXPECT_LE(burst, 16) << "the second burst 1.5 s in";
        EXPECT_TRUE(Open(58));
        // The count goes on from the second burst. 2.0 s is 20 frames, and the two waits may each
        // add one, which gives the upper bound of 22.
        const int closed = burst + FramesUntilClosed(58, 30);
        EXPECT_GE(closed, 20);
        EXPECT_LE(closed, 22) << "closed 2.0 s in";
        EXPECT_EQ(called, kind == Callback::Counted ? 1 : 0);
        // The exception is logged with its message and stops there: the popup has closed within
        // the same bounds as in the other two rounds.
        EXPECT_EQ(CapturedLog::Count("EffectPopupA: the callback failed: the row is gone"),
                  kind == Callback::Raises ? 1u : 0u);
        // The log and the popup registration outlive a round, so both are cleared before the same
        // id and the same log count are used again.
        CapturedLog::Lines().clear();
        PopupManager::GetInstance()->ForgetAll();
    }
}

// --- Popup 60 ----------------------------------------------------------------------------------

TEST_F(EffectPopupTest, PopupBWithNumberSevenShowsSpriteSevenAndTheSevenKeysNameThenCloses)
{
    // The key is the number followed by "_effect_name", so the 7 passed to Setup selects this
    // text.
    Game::Localization::SetOverride(CV_LIT(u"7_effect_name"), CV_LIT(u"Seventh gate"));
    VexraEngine::ParticleSystem *open = nullptr, *revealBurst = nullptr, *nameBurst = nullptr;
    VexraEngine::Transform* reveal = nullptr;
    NGUI::UISprite* picture = nullptr;
    NGUI::UILabel* name = nullptr;
    auto* popup = MakePopup<Game::EffectPopupB>(60, [&](VexraEngine::Transform* root) {
        open = Burst(root, "Open");
        reveal = MakeSceneChild(root, "Reveal")->get_transform();
        revealBurst = Burst(reveal, "Burst");
        picture = MakeSceneChild(reveal, "Picture")->AddComponent<NGUI::UISprite>();
        name = MakeSceneChild(root, "Name")->AddComponent<NGUI::UILabel>();
        nameBurst = Burst(name->get_transform(), "Burst");
    });
    // The bursts under Reveal and Name are not assigned to any field; the popup has to reach them
    // through the parts it is given, so they must stay children of those parts.
    popup->openEffect = open;
    popup->revealPart = reveal;
    popup->resultPicture = picture;
    popup->nameLabel = name;
    ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(60, 0), nullptr);
    // The setup goes through the call by name, which covers the name lookup and the unboxing of
    // the number as well as the setup itself.
    popup->ReceiveCall(CV_LIT(u"EffectPopupB.Setup"), OneNumber(7));
    // The name's text is set at once, while the picture's part stays hidden until its wait is
    // over.
    EXPECT_FALSE(Shown(reveal));
    EXPECT_EQ(Text(name), "Seventh gate");
    EXPECT_TRUE(Playing(open));
    const int shown = FramesUntil([&] { return Shown(reveal); }, 30);
    EXPECT_GE(shown, 10);
    EXPECT_LE(shown, 11) << "the picture 1.0 s in";
    EXPECT_EQ(Utf8Of(picture->get_spriteName()), "7");
    EXPECT_TRUE(Playing(revealBurst));
    EXPECT_FALSE(Playing(nameBurst));
    const int named = FramesUntil([&] { return Playing(nameBurst); }, 30);
    EXPECT_GE(named, 2);
    EXPECT_LE(named, 3) << "the name's burst 0.2 s after the picture";
    // The three waits are 1.0, 0.2 and 1.5 s, together 27 frames. One extra frame for each gives
    // the upper bound of 30.
    const int closed = shown + named + FramesUntilClosed(60, 30);
    EXPECT_GE(closed, 27);
    EXPECT_LE(closed, 30) << "closed 2.7 s in";
    // The reset on close keeps the 7 from still being on the picture when the popup is next
    // opened.
    EXPECT_EQ(Utf8Of(picture->get_spriteName()), "effect_default") << "the closed popup's picture is reset";
}

// --- Popup 43 ----------------------------------------------------------------------------------

class EffectPopupCTest : public EffectPopupTest
{
protected:
    // Builds and activates popup 43 and replaces every part pointer, so a test may call it again
    // once the previous popup is forgotten. A failed ASSERT here leaves only Make and not the
    // calling test, and it needs the void return type.
    void Make()
    {
        m_Popup = MakePopup<Game::EffectPopupC>(43, [&](VexraEngine::Transform* root) {
            m_Open = Burst(root, "Open");
            m_Success = MakeSceneChild(root, "Success")->get_transform();
            // The label sits between the two bursts, so the second burst is child 2 of the part,
            // as its name says, although it is element 1 of the array.
            m_SuccessBursts[0] = Burst(m_Success, "Burst0");
            MakeSceneChild(m_Success, "Label")->AddComponent<NGUI::UILabel>();
            m_SuccessBursts[1] = Burst(m_Success, "Burst2");
            m_Failure = MakeSceneChild(root, "Failure")->get_transform();
            m_FailureBurst = Burst(m_Failure, "Burst0");
            MakeSceneChild(m_Failure, "Label")->AddComponent<NGUI::UILabel>();
            m_Main = MakeSceneChild(root, "Main")->AddComponent<NGUI::UISprite>();
            m_Alt = MakeSceneChild(root, "Alt")->AddComponent<NGUI::UISprite>();
            m_Count = MakeSceneChild(root, "Count")->AddComponent<NGUI::UILabel>();
        });
        m_Popup->openEffect = m_Open;
        m_Popup->successPart = m_Success;
        m_Popup->failurePart = m_Failure;
        m_Popup->mainPicture = m_Main;
        m_Popup->altPicture = m_Alt;
        m_Popup->countLabel = m_Count;
        ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(43, 0), nullptr);
    }
    static std::string PartLabel(VexraEngine::Transform* part)
    {
        return Utf8Of(part->Find(CV_LIT(u"Label"))->GetComponent<NGUI::UILabel>()->get_text());
    }
    // A colour that is neither of these fails both checks, so the tests ask for the one they
    // expect and do not negate the other.
    bool Gold() const { return m_Count->get_color() == ColorRGBAf(1.0f, 0.8f, 0.1f, 1.0f); }
    bool Gray() const { return m_Count->get_color() == ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f); }

    Game::EffectPopupC* m_Popup = nullptr;
    VexraEngine::ParticleSystem *m_Open = nullptr, *m_SuccessBursts[2] = {}, *m_FailureBurst = nullptr;
    VexraEngine::Transform *m_Success = nullptr, *m_Failure = nullptr;
    NGUI::UISprite *m_Main = nullptr, *m_Alt = nullptr;
    NGUI::UILabel* m_Count = nullptr;
};

TEST_F(EffectPopupCTest, SuccessCountsOnePastTheGrayNumberInGoldAndClosesAfterTwoPointNineSeconds)
{
    Make();
    // With a count of 3 a success first shows the number before it, +2 in gray, and later changes
    // to +3 in gold.
    m_Popup->Setup(true, CV_LIT(u"icon_sword"), 3, CV_LIT(u"Forged!"));
    EXPECT_TRUE(m_Main->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Alt->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8Of(m_Main->get_spriteName()), "icon_sword");
    EXPECT_EQ(PartLabel(m_Success), "Forged!");
    EXPECT_FALSE(Shown(m_Success));
    EXPECT_EQ(Text(m_Count), "+2");
    EXPECT_TRUE(Gray());
    // The success part appears after 1.5 s, which is 15 frames or 16 with the wait's extra one.
    const int parted = FramesUntil([&] { return Shown(m_Success); }, 30);
    EXPECT_GE(parted, 15);
    EXPECT_LE(parted, 16);
    EXPECT_TRUE(Playing(m_SuccessBursts[0]));
    EXPECT_FALSE(Shown(m_Failure));
    // The second burst comes before the gold count: the text is still +2 in the frame where the
    // burst starts.
    const int second = FramesUntil([&] { return Playing(m_SuccessBursts[1]); }, 30);
    EXPECT_EQ(Text(m_Count), "+2") << "gray until the gold count";
    const int gold = FramesUntil([&] { return Text(m_Count) == "+3"; }, 30);
    EXPECT_TRUE(Gold());
    EXPECT_TRUE(Open(43));
    // Four waits are added up here. The lower bound is the 29 frames of 2.9 s and one more, and
    // the upper bound leaves room for the extra frames of the other waits.
    const int closed = parted + second + gold + FramesUntilClosed(43, 30);
    EXPECT_GE(closed, 30);
    EXPECT_LE(closed, 34) << "2.9 s and a frame in all";
    EXPECT_FALSE(Shown(m_Success)) << "the closed popup's parts are hidden";
}

TEST_F(EffectPopupCTest, CountZeroHidesTheCountAndAFailureKeepsItGrayWhileThePictureShakes)
{
    struct Case
    {
        bool succeeded;
        bool variant;
        int32_t count;
        const char* countText;  // empty: hidden
        int closesAfter;        // tenths of a second
    };
    // The first case is a success with nothing to count, the other two are failures. A failure
    // shows the full count, 3 and not 2, and the variant writes it with an x and uses the other
    // picture.
    for (const Case c : {Case{true, false, 0, "", 27}, Case{false, false, 3, "+3", 25}, Case{false, true, 3, "x3", 25}})
    {
        SCOPED_TRACE(std::to_string(c.succeeded) + " " + std::to_string(c.variant) + " " + std::to_string(c.count));
        Make();
        // The order is that of Setup's parameters: success, picture name, count, text. Both call
        // names take the same four.
        auto* args = cv::Array<System::Object*>::New(4);
        (*args)[0] = cv::BoxValue<bool>(c.succeeded);
        (*args)[1] = CV_LIT(u"icon_shield");
        (*args)[2] = cv::BoxValue<int32_t>(c.count);
        (*args)[3] = CV_LIT(u"Broken.");
        m_Popup->ReceiveCall(c.variant ? CV_LIT(u"EffectPopupC.SetupVariant2") : CV_LIT(u"EffectPopupC.Setup"), args);
        NGUI::UISprite* picture = c.variant ? m_Alt : m_Main;
        EXPECT_TRUE(picture->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Utf8Of(picture->get_spriteName()), "icon_shield");
        EXPECT_EQ(PartLabel(c.succeeded ? m_Success : m_Failure), "Broken.");
        EXPECT_EQ(m_Count->get_gameObject()->get_activeSelf(), c.count > 0);
        if (c.count > 0)
        {
            EXPECT_EQ(Text(m_Count), c.countText);
        }
        // Waits for either part, so that showing the wrong one ends the wait too and is reported
        // by the two checks below.
        const int parted = FramesUntil([&] { return Shown(m_Success) || Shown(m_Failure); }, 30);
        EXPECT_EQ(Shown(m_Success), c.succeeded);
        EXPECT_EQ(Shown(m_Failure), !c.succeeded);
        if (!c.succeeded)
        {
            EXPECT_TRUE(Playing(m_FailureBurst));
        }
        float sideways = 0.0f;
        // Step runs after the body, so the first sample is from the very frame in which the part
        // appeared. The largest offset of four frames is kept because a shake can pass through
        // zero in any single one.
        for (int frame = 0; frame < 4; ++frame, Step())
            sideways = std::max(sideways, std::abs(m_Main->get_transform()->get_localPosition().x));
        EXPECT_FALSE(Playing(m_SuccessBursts[1])) << "no second particle";
        // The main picture is measured in the variant case too, although the alternative picture
        // is the one that was set up there.
        EXPECT_EQ(sideways > 1.0f, !c.succeeded) << "a failure shakes the main picture sideways";
        EXPECT_EQ(m_Count->get_gameObject()->get_activeSelf(), c.count > 0);
        EXPECT_TRUE(Gray() || c.count <= 0);
        // The 4 stands for the frames stepped while sampling. Without it the total would fall
        // short of the time since Setup.
        const int closed = parted + 4 + FramesUntilClosed(43, 30);
        EXPECT_GE(closed, c.closesAfter) << "2.7 s with count 0, 2.5 s on failure";
        EXPECT_LE(closed, c.closesAfter + 3);
        // The next case activates id 43 again, so the closed popup must be forgotten first.
        PopupManager::GetInstance()->ForgetAll();
    }
}
}  // namespace EffectPopupTests
