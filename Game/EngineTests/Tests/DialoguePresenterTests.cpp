// Popup 4, the dialogue presenter, on scene objects on the stepped clock (frames of 0.1 s; the
// typewriters are updated by the suite): paging at '|' with a tap that completes the typing, the
// portrait's place and turn by style, the score's count-up and rank steps, the placeholders with
// a profile name holding the kit's markup, a script through its commands, and the bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/PresentationPopupFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Scene/LocalMover.h"
#include "Game/UI/Popups/DialoguePresenter.h"
#include "Kits/NGUI/TypewriterEffect.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace DialoguePresenterTests
{
using Game::DialoguePresenter;
using Game::PopupManager;

// Takes the length from the string rather than from a terminator and narrows it to 32 bits; the
// longest text in this suite, 1048578 characters, fits.
cv::Str U(const std::u16string& text) { return cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size()))); }

// Builds the presenter's popup out of plain scene objects and keeps pointers to the parts the
// tests read. The order in which children are made is part of the setup, because Frames and the
// script test reach a panel's text as child 0.
class DialoguePresenterTest : public PresentationPopupTest
{
protected:
    void SetUp() override
    {
        PresentationPopupTest::SetUp();
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        // The profile is a singleton, so the test gives it level info of its own; the name set
        // here is what the player-name markers turn into, as in "Hear {Name}" becoming "Hear Mia".
        profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
        profile->levelInfo->record->Name = CV_LIT(u"Mia");
        // Maps dialogue_rank_1 to dialogue_rank_5 onto R1 to R5, so a test can read the rank step
        // straight from the label's text.
        for (int rank = 1; rank <= 5; ++rank)
            Game::Localization::SetOverride(cv::Str(("dialogue_rank_" + std::to_string(rank)).c_str()),
                                            cv::Str(("R" + std::to_string(rank)).c_str()));
        Game::Localization::SetOverride(CV_LIT(u"dialogue_rank_none"), CV_LIT(u"No score"));
        // The number 4 is the popup's id and has to agree with ActivatePopup below and with the
        // Open(4) checks in the tests.
        m_Popup = MakePopup<DialoguePresenter>(4, [&](VexraEngine::Transform* root) {
            m_Narration = Panel(root, "NarrationPanel");
            VexraEngine::Transform* box = MakeSceneChild(root, "DialogueBox")->get_transform();
            // Made first under the box so that it is child 0, where Frames looks for the
            // typewriter.
            m_Text = TypedLabel(box, "Text");
            m_Plate = MakeSceneChild(box, "NamePlate")->AddComponent<NGUI::UILabel>();
            m_Portrait = MakeSceneChild(box, "Portrait")->get_transform();
            // The portrait gets a material of its own name because the style test reads the fade
            // from the shared material's _TintColor.
            m_Portrait->get_gameObject()->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(
                NewMaterial("Portrait"));
            m_Mover = m_Portrait->get_gameObject()->AddComponent<Game::LocalMoverA>();
            m_Mover->autoStart = true;
            // The slides in the style test are 100 units long, from 400 to 300 on either side; at
            // this speed they are over within the three frames that test waits.
            m_Mover->speed = 1000;
            m_Tail = MakeSceneChild(box, "SpeechTail")->get_transform();
            m_Plain = Panel(root, "PlainPanel");
            m_Result = MakeSceneChild(root, "ResultPanel")->get_transform();
            m_Score = MakeSceneChild(m_Result, "Score")->AddComponent<NGUI::UILabel>();
            m_Sprite = MakeSceneChild(m_Result, "Rank")->AddComponent<NGUI::UISprite>();
            QuietBurst(m_Result, "Burst");
            m_Rank = MakeSceneChild(m_Result, "RankText")->AddComponent<NGUI::UILabel>();
            m_Arrow = MakeSceneChild(root, "Arrow")->get_transform();
        });
        m_Popup->nextArrow = m_Arrow;
        // Gives widths 500 and 700. The style test expects 500 for the two side styles and 700 for
        // style 0, so the two entries must differ.
        for (int i = 0; i < 2; ++i)
            (*m_Popup->labelWidths)[i] = 500 + 200 * i;
        // Each array varies along its own axis: entry 1 is (20, 0, 0) for the text, (0, 20, 0) for
        // the tail and (0, 0, 20) for the name. A wrong index or a swapped array therefore shows
        // up as a wrong position.
        for (int i = 0; i < 3; ++i)
        {
            (*m_Popup->textPositions)[i] = Vector3f(10.0f * (i + 1), 0.0f, 0.0f);
            (*m_Popup->tailPositions)[i] = Vector3f(0.0f, 10.0f * (i + 1), 0.0f);
            (*m_Popup->namePositions)[i] = Vector3f(0.0f, 0.0f, 10.0f * (i + 1));
        }
        // Activation comes after the widths and positions are filled in. A fatal failure here
        // makes the test framework skip the test body, so the tests need no null check of the
        // popup.
        ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(4, 0), nullptr);
    }
    void TearDown() override
    {
        // The profile outlives the fixture; dropping the level info keeps this test's player name
        // from reaching the next test.
        Game::UserProfile::get_Instance()->levelInfo = nullptr;
        PresentationPopupTest::TearDown();
    }
    // The typed label is the panel's first child, which both Frames and the script test rely on
    // when they call GetChild(0).
    VexraEngine::Transform* Panel(VexraEngine::Transform* root, const char* name)
    {
        VexraEngine::Transform* panel = MakeSceneChild(root, name)->get_transform();
        TypedLabel(panel, "Text");
        return panel;
    }
    // Ten characters a second is one character per 0.1 s frame, so the frame counts in the tests
    // can be read as character counts: "Hello there" needs about 11 frames.
    NGUI::UILabel* TypedLabel(VexraEngine::Transform* parent, const char* name)
    {
        VexraEngine::GameObject* holder = MakeSceneChild(parent, name);
        auto* label = holder->AddComponent<NGUI::UILabel>();
        holder->AddComponent<NGUI::TypewriterEffect>()->charsPerSecond = 10;
        return label;
    }
    // Frames with the typewriters updated (the suite's per-frame work).
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves before the typewriters run, so each update sees the time of its own
            // frame.
            Step();
            // Visits the three panels that hold a typed text; the dialogue box is found as the
            // parent of m_Text. A typewriter that is disabled or sits in a hidden panel is passed
            // over and does not type on in the background.
            for (VexraEngine::Transform* panel : {m_Narration, m_Text->get_transform()->get_parent(), m_Plain})
                if (auto* typewriter = panel->GetChild(0)->GetComponent<NGUI::TypewriterEffect>())
                    if (typewriter->get_enabled() && panel->get_gameObject()->get_activeInHierarchy())
                        typewriter->Update();
        }
    }
    // Shows one message with the speaker, font size and flag held constant, so a test varies just
    // the text, style, score and picture. The callback's two strings are stored as
    // "(first,second)" in m_LineCalls. A score of -1 asks for no result panel.
    void Message(const char16_t* text, int32_t style, float score, VexraEngine::Texture* texture = nullptr)
    {
        m_Popup->SetupVariant2(texture, U(text), CV_LIT(u"Ren"), 22, style, true,
                               cv::Delegate<void(cv::Str, cv::Str)>::FromLambda([this](cv::Str a, cv::Str b) {
                                   m_LineCalls.push_back("(" + Utf8Of(a) + "," + Utf8Of(b) + ")");
                               }),
                               score);
    }
    // The tests need a texture that is not null, since a message without one leaves the portrait's
    // layout alone; its content does not matter.
    VexraEngine::Texture* Picture()
    {
        auto* texture = cv::New<VexraEngine::Texture2D>();
        texture->Construct(4, 4);
        return texture;
    }
    // Reads the object's own flag, so a child of a hidden panel still counts as shown if it was
    // not switched off itself.
    static bool Shown(VexraEngine::Transform* at) { return at->get_gameObject()->get_activeSelf(); }

    DialoguePresenter* m_Popup = nullptr;
    VexraEngine::Transform *m_Narration = nullptr, *m_Plain = nullptr, *m_Portrait = nullptr, *m_Tail = nullptr,
                           *m_Result = nullptr, *m_Arrow = nullptr;
    NGUI::UILabel *m_Text = nullptr, *m_Plate = nullptr, *m_Score = nullptr, *m_Rank = nullptr;
    NGUI::UISprite* m_Sprite = nullptr;
    Game::LocalMoverA* m_Mover = nullptr;
    std::vector<std::string> m_LineCalls;
};

TEST_F(DialoguePresenterTest, ATapCompletesTheTypingPagesSplitAtBarsAndTheLastTapClosesWithEmptyTexts)
{
    // Three bars give four pages: "Hello there", "Second page", an empty one and "Last".
    Message(u"Hello there|Second page||Last", 0, -1.0f);
    EXPECT_EQ(Utf8Of(m_Plate->get_text()), "Ren");
    EXPECT_TRUE(m_Popup->typing);
    // Three frames type about 3 of the 11 characters, which leaves the page unfinished for the tap
    // that follows.
    Frames(3);
    EXPECT_LT(Text(m_Text).size(), std::string("Hello there").size()) << "still typing";
    m_Popup->AdvancePage();
    EXPECT_EQ(Text(m_Text), "Hello there") << "the tap shows the whole page";
    EXPECT_FALSE(m_Popup->typing);
    EXPECT_EQ(m_Popup->pages->get_Count(), 4) << "and does not advance";
    m_Popup->AdvancePage();
    // Twenty frames are 2 s, well past the 1.1 s the 11 characters take, so the typing ends
    // without a tap.
    Frames(20);
    EXPECT_EQ(Text(m_Text), "Second page");
    EXPECT_FALSE(m_Popup->typing) << "typed out by itself";
    m_Popup->AdvancePage();
    EXPECT_EQ(Text(m_Text), "") << "an empty page between two bars";
    // The empty page has nothing to type, so a single tap moves on, where an unfinished page would
    // take two.
    m_Popup->AdvancePage();
    Frames(10);
    EXPECT_EQ(Text(m_Text), "Last");
    EXPECT_TRUE(Open(4));
    EXPECT_TRUE(m_LineCalls.empty());
    m_Popup->AdvancePage();
    EXPECT_FALSE(Open(4));
    EXPECT_EQ(m_LineCalls, std::vector<std::string>{"(,)"});
    EXPECT_FALSE(Shown(m_Result)) << "no score, no result panel";
}

TEST_F(DialoguePresenterTest, StylesTwoAndThreePlaceTheSpeakerLeftAndRightAndOnlyTheLeftTurnsTheTail)
{
    struct Case
    {
        int32_t style;
        float homeX, targetX, tailTurn;
        int place;  // entry of the position arrays
        int width;
    };
    // The side styles start 400 units out and slide 100 towards the centre. Style 2 uses entry 0
    // of the position arrays, style 3 entry 1 and style 0 entry 2, which also takes the wider
    // text.
    for (const Case c : {Case{2, -400.0f, -300.0f, 180.0f, 0, 500}, Case{3, 400.0f, 300.0f, 0.0f, 1, 500},
                         Case{0, 0.0f, 0.0f, 0.0f, 2, 700}})
    {
        SCOPED_TRACE(c.style);
        Message(u"Hi", c.style, -1.0f, Picture());
        EXPECT_EQ(m_Mover->home, Vector3f(c.homeX, 368.0f, 0.0f));
        EXPECT_EQ(m_Mover->target, Vector3f(c.targetX, 368.0f, 0.0f));
        // Compared with a tolerance because the angle is read back from a rotation and need not
        // come out as exactly 180.
        EXPECT_NEAR(m_Tail->get_localEulerAngles().y, c.tailTurn, 0.01f);
        EXPECT_EQ(m_Text->get_transform()->get_localPosition(), (*m_Popup->textPositions)[c.place]);
        EXPECT_EQ(m_Tail->get_localPosition(), (*m_Popup->tailPositions)[c.place]);
        EXPECT_EQ(m_Plate->get_transform()->get_localPosition(), (*m_Popup->namePositions)[c.place]);
        EXPECT_EQ(m_Text->get_width(), c.width);
        EXPECT_FALSE(Shown(m_Portrait)) << "restarted: hidden this frame";
        Frames(1);
        EXPECT_TRUE(Shown(m_Portrait));
        EXPECT_EQ(m_Portrait->get_localPosition(), m_Mover->home) << "shown at home";
        Frames(3);
        EXPECT_EQ(m_Portrait->get_localPosition(), m_Mover->target) << "slid to the target";
        auto* material = m_Portrait->GetComponent<VexraEngine::Renderer>()->get_sharedMaterial();
        // Style 0 has the same home and target, and its tint is not checked. For the side styles
        // four frames have passed here, so the fade is at about 0.4 s.
        if (c.style != 0)
        {
            EXPECT_LT(material->GetColor(CV_LIT(u"_TintColor")).a, 1.0f) << "fading in";
            // Brings the total to 12 frames, 1.2 s, which is past the 1 s fade.
            Frames(8);
            EXPECT_EQ(material->GetColor(CV_LIT(u"_TintColor")), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f))
                << "white after 1 s";
        }
        // Asks for style 3 without a texture. Were the layout applied, home would move to x = 400;
        // after the cases of style 2 and 0 it must still be -400 and 0.
        m_Popup->SetupVariant2(nullptr, CV_LIT(u"No picture"), CV_LIT(u"Ren"), 0, 3, true, nullptr, -1.0f);
        EXPECT_EQ(m_Mover->home, Vector3f(c.homeX, 368.0f, 0.0f)) << "no texture leaves the layout";
    }
}

TEST_F(DialoguePresenterTest, AScoreOf85CountsOver2point55sWithEightRankStepsAndZeroAndMinusOneAsSaid)
{
    // The count lasts 0.03 s a point: 85 points give 2.55 s. "Done" is four characters, so the
    // five frames below finish the typing and start the count.
    Message(u"Done", 0, 85.0f);
    Frames(5);
    ASSERT_TRUE(Shown(m_Result)) << "after the last page is typed";
    EXPECT_EQ(Text(m_Rank), "R1") << "the first step at once";
    std::vector<std::string> ranks{Text(m_Rank)};
    int counted = 0;
    // Taps on each frame until the label reads 85, and notes each change of rank on the way. The
    // limit of 40 frames ends the loop should the count never arrive.
    for (int frame = 1; frame <= 40 && counted == 0; ++frame)
    {
        m_Popup->AdvancePage();
        EXPECT_TRUE(Open(4) || frame > 25) << "a tap closes only after the count";
        Frames(1);
        if (ranks.back() != Text(m_Rank))
            ranks.push_back(Text(m_Rank));
        if (Text(m_Score) == "85")
            counted = frame;
    }
    // 2.55 s is 25.5 frames, so the end is expected at frame 26, with one frame of tolerance to
    // either side.
    EXPECT_GE(counted, 25);
    EXPECT_LE(counted, 27) << "2.55 s";
    // The eight steps fall into bands that double in length, so ranks R1 to R4 appear and R5 is
    // not reached with this score.
    EXPECT_EQ(ranks, (std::vector<std::string>{"R1", "R2", "R3", "R4"})) << "steps k = 0, 1, 2-3, 4-7";
    EXPECT_GT(m_Sprite->get_color().r, 0.5f) << "toward yellow";
    EXPECT_LT(m_Sprite->get_color().b, 0.05f);
    Frames(1);
    m_Popup->AdvancePage();
    EXPECT_FALSE(Open(4)) << "closes once the count allowed it";
}

TEST_F(DialoguePresenterTest, RankStepsComeEveryPoint31875Seconds)
{
    // With a score of 85 the steps k = 0..7 come 0.31875 s apart: key 4 (k = 4) at 1.275 s.
    Message(u"D", 0, 85.0f);
    // One character takes one frame, so the count starts here and the times below are measured
    // from this frame.
    Frames(1);
    ASSERT_TRUE(Shown(m_Result)) << "the one character typed";
    // 1.2 / 0.31875 is 3.76, so step k = 3 is the latest one, in the band of R3.
    Frames(12);
    EXPECT_EQ(Text(m_Rank), "R3") << "1.2 s";
    // 1.4 / 0.31875 is 4.39, so step k = 4 has come and R4 replaces R3.
    Frames(2);
    EXPECT_EQ(Text(m_Rank), "R4") << "1.4 s";
}

TEST_F(DialoguePresenterTest, AScoreOfZeroShowsTheNoScoreTextFiveAnEmptyRankAndMinusOneNoPanel)
{
    struct Case
    {
        float score;
        bool panel;
        const char* rank;
    };
    for (const Case c : {Case{0.0f, true, "No score"}, Case{5.0f, true, ""}, Case{-1.0f, false, "-"}})
    {
        SCOPED_TRACE(c.score);
        // A mark the presenter does not write: for the score of -1 it has to survive, which shows
        // that the rank label was left untouched, while the other two scores must replace it.
        m_Rank->set_text(CV_LIT(u"-"));
        Message(u"X", 0, c.score);
        Frames(2);
        EXPECT_EQ(Shown(m_Result), c.panel);
        EXPECT_EQ(Text(m_Rank), c.rank);
        // Puts the result panel away between cases; the last case expects it hidden and must not
        // inherit it from the one before.
        m_Popup->ResetPanels();
    }
}

TEST_F(DialoguePresenterTest, ProfileTextsWithTheKitsMarkupShowLiterallyAndEveryMarkerIsReplaced)
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    // The name has three opening brackets, in a colour code, a closing code and a link. Each "["
    // has to be written as "[[]" to print as a plain bracket.
    profile->levelInfo->record->Name = CV_LIT(u"[ff0000]Eve[-][url=x]");
    Message(u"Hi {name}, I am glad, {name}!", 0, -1.0f);
    // The tap completes the typing, so the whole text can be read without stepping any frames.
    m_Popup->AdvancePage();
    EXPECT_EQ(Text(m_Text), "Hi [[]ff0000]Eve[[]-][[]url=x], I am glad, [[]ff0000]Eve[[]-][[]url=x]!")
        << "escaped, and the text after a second marker kept";
    EXPECT_EQ(Utf8Of(NGUI::NGUIText::StripSymbols(m_Text->get_text())),
              "Hi [ff0000]Eve[-][url=x], I am glad, [ff0000]Eve[-][url=x]!")
        << "prints as typed";
    profile->preferenceText = CV_LIT(u"[b]tea");
    EXPECT_EQ(Utf8Of(DialoguePresenter::ReplacePlaceholders(CV_LIT(u"I like {pref}."), false)), "I like [[]b]tea.");
    // The flag picks the marker form: true replaces "{Name}" and leaves "{name}" as it stands,
    // while dialogue text, with false, uses the lower-case form.
    EXPECT_EQ(Utf8Of(DialoguePresenter::ReplacePlaceholders(CV_LIT(u"{Name} and {name}"), true)),
              "[[]ff0000]Eve[[]-][[]url=x] and {name}")
        << "narration's second form first, one kind only";
    Game::Localization::SetOverride(CV_LIT(u"dialogue_choice_a"), CV_LIT(u"sword"));
    EXPECT_EQ(Utf8Of(DialoguePresenter::ReplacePlaceholders(CV_LIT(u"a {choice}"), false)), "a sword");
    EXPECT_EQ(Utf8Of(DialoguePresenter::ReplacePlaceholders(CV_LIT(u"a {choice}"), true)), "a {choice}");
}

TEST_F(DialoguePresenterTest, AScriptShowsEachCommandInItsPanelWaitsForTapsAndReportsItsLines)
{
    // Columns are separated by tabs. The row starting with "#" is a heading, the row with id "x"
    // has no number and is dropped, and row 4 shows that missing columns are accepted, which
    // leaves five lines.
    const char16_t* script =
        u"# id\tcommand\tstyle\tportrait\tsecond\tsize\n"
        u"1\ttalk\tleft\tren\tvoice_1\t24\n"
        u"2\tnarrate\tshake\t\t\t0\n"
        u"3\tflash\t\t\t\t0\n"
        u"4\tnone\n"
        u"x\ttalk\n"
        u"5\ttalk\tright\t{name}\tvoice_5\t0\n";
    for (int id = 1; id <= 5; ++id)
    {
        Game::Localization::SetOverride(cv::Str((std::to_string(id) + "_text").c_str()),
                                        cv::Str(("Line " + std::to_string(id)).c_str()));
        Game::Localization::SetOverride(cv::Str((std::to_string(id) + "_name").c_str()), CV_LIT(u"Ren"));
    }
    Game::Localization::SetOverride(CV_LIT(u"2_text"), CV_LIT(u"Hear {Name}"));
    Game::Localization::SetOverride(CV_LIT(u"5_name"), CV_LIT(u"{name}"));
    auto* lines = Game::DialogueScriptLine::ParseScript(U(script));
    const uint32_t kept = cv::NewStrongHandle(lines);  // until the presenter's script holds it
    ASSERT_EQ(lines->get_Count(), 5);
    EXPECT_EQ(CapturedLog::Count("DialoguePresenter: 1 script lines without a line id skipped"), 1u);
    int finished = 0;
    std::vector<std::string> reports;
    m_Popup->Setup(lines, cv::Delegate<void()>::FromLambda([&finished] { ++finished; }),
                   cv::Delegate<void(cv::Str, cv::Str)>::FromLambda(
                       [&reports](cv::Str a, cv::Str b) { reports.push_back(Utf8Of(a) + "/" + Utf8Of(b)); }));
    // Twenty frames are enough for the longest line here, "Hear Mia", whose 8 characters take 0.8
    // s.
    auto tap = [&] {
        m_Popup->AdvancePage();  // completes the typing
        m_Popup->AdvancePage();  // asks for the next line
        Frames(20);              // the next line typed out
    };
    EXPECT_TRUE(Shown(m_Text->get_transform()->get_parent()));
    EXPECT_EQ(m_Text->get_fontSize(), 24);
    tap();
    EXPECT_TRUE(Shown(m_Narration));
    EXPECT_FALSE(Shown(m_Text->get_transform()->get_parent()));
    EXPECT_EQ(Text(m_Narration->GetChild(0)->GetComponent<NGUI::UILabel>()), "Hear Mia");
    tap();
    EXPECT_TRUE(Shown(m_Plain));
    EXPECT_EQ(Text(m_Plain->GetChild(0)->GetComponent<NGUI::UILabel>()), "Line 3");
    tap();
    EXPECT_TRUE(Shown(m_Plain)) << "an unknown command shows nothing new";
    EXPECT_EQ(finished, 0);
    m_Popup->AdvancePage();
    Frames(20);
    EXPECT_EQ(Utf8Of(m_Plate->get_text()), "Mia") << "the player-name marker names the player";
    EXPECT_EQ(finished, 0);
    tap();
    EXPECT_EQ(finished, 1);
    cv::FreeHandle(kept);
    EXPECT_EQ(reports, (std::vector<std::string>{"ren/voice_1", "player_a/voice_5"}));
    EXPECT_TRUE(Open(4)) << "the finish callback closes the popup, not the presenter";
}

// A script line whose portrait the game does not have shows no portrait, where the popup kept the
// earlier speaker's picture beside it; a line naming one says so once (not for a line naming none).
TEST_F(DialoguePresenterTest, AScriptLineWithoutALoadablePortraitHidesTheEarlierSpeakersPicture)
{
    struct Case
    {
        const char16_t* portrait;
        size_t errors;
    };
    for (const Case c : {Case{u"nobody", 1u}, Case{u"", 0u}})
    {
        SCOPED_TRACE(Utf8Of(U(c.portrait)));
        // The error count below is per case, so lines logged by the previous case must not be
        // included.
        CapturedLog::Lines().clear();
        Message(u"Hi", 3, -1.0f, Picture());
        Frames(1);
        ASSERT_TRUE(Shown(m_Portrait)) << "the earlier speaker's picture";
        Game::Localization::SetOverride(CV_LIT(u"7_text"), CV_LIT(u"Line 7"));
        Game::Localization::SetOverride(CV_LIT(u"7_name"), CV_LIT(u"Kai"));
        // Two lines with the same id name the same portrait. The portrait is looked for on both,
        // yet the expected count of 1 allows a single error.
        const std::u16string script = u"# id\tcommand\tstyle\tportrait\tsecond\tsize\n7\ttalk\tleft\t" +
                                      std::u16string(c.portrait) + u"\t\t0\n7\ttalk\tleft\t" +
                                      std::u16string(c.portrait) + u"\t\t0\n";
        auto* lines = Game::DialogueScriptLine::ParseScript(U(script));
        const uint32_t kept = cv::NewStrongHandle(lines);
        m_Popup->Setup(lines, cv::Delegate<void()>::FromLambda([] {}), nullptr);
        // A restarted portrait stays hidden for its first frame, so a check after one frame could
        // pass by accident; after two, hidden means it was not shown.
        Frames(2);
        EXPECT_FALSE(Shown(m_Portrait));
        EXPECT_EQ(Utf8Of(m_Plate->get_text()), "Kai");
        m_Popup->AdvancePage();
        m_Popup->AdvancePage();
        Frames(2);
        EXPECT_FALSE(Shown(m_Portrait)) << "the same speaker's next line";
        EXPECT_EQ(CapturedLog::Count("DialoguePresenter: line 7 names the portrait \"nobody\", which the game does "
                                     "not have"),
                  c.errors);
        cv::FreeHandle(kept);
        // Two more taps take the second line to its end, so the next case does not start in the
        // middle of this script.
        m_Popup->AdvancePage();
        m_Popup->AdvancePage();
        Frames(2);
    }
}

TEST_F(DialoguePresenterTest, AHugeScriptAndAOneMegabytePageStayBounded)
{
    std::u16string script;
    // 100000 rows against a limit of 5000 leave 95000 dropped, the figure the log line must give.
    for (int i = 0; i < 100000; ++i)
        script += u"7\tnone\n";
    auto* lines = Game::DialogueScriptLine::ParseScript(U(script));
    EXPECT_EQ(lines->get_Count(), DialoguePresenter::kMaxScriptLines);
    EXPECT_EQ(CapturedLog::Count("DialoguePresenter: the script is cut at 5000 lines, 95000 dropped"), 1u);

    // 2^20 is 1048576 characters; with "|b" the text has the 1048578 named in the log. The cut
    // applies to the first page, so the page after the bar must still be there.
    std::u16string page(1 << 20, u'a');
    page += u"|b";
    m_Popup->SetupVariant2(nullptr, U(page), CV_LIT(u"Ren"), 0, 0, false, nullptr, -1.0f);
    ASSERT_EQ(m_Popup->pages->get_Count(), 2);
    EXPECT_EQ(m_Popup->pages->get_Item(0).Length(), DialoguePresenter::kMaxPageLength);
    EXPECT_EQ(CapturedLog::Count("DialoguePresenter: a text of 1048578 characters is cut"), 1u);

    // Unbounded, 100000 bars would make 100001 empty pages.
    std::u16string bars(100000, u'|');
    m_Popup->SetupVariant2(nullptr, U(bars), CV_LIT(u"Ren"), 0, 0, false, nullptr, -1.0f);
    EXPECT_EQ(m_Popup->pages->get_Count(), DialoguePresenter::kMaxPages);
}
}  // namespace DialoguePresenterTests
