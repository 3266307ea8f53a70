// The message log on scene objects: messages wrapped into display lines at the measure label's
// width, the icon markup on a message's first row only, other players' markup shown literally,
// the fallback sprite for an icon the atlas lacks, the log capped at maxLines + 1 lines, and the
// view scrolled to the end for the player's own messages only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Screens/MessageLogPanel.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/Tests/FixedGlyphs.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/TextRendering/Font.h"
#include "Kits/Corvic/Scanned.h"

namespace MessageLogPanelTests
{
using Game::MessageLogPanel;
using Game::MessageLogState;

// Ignores requests for glyphs, since FixedGlyph supplies the measures without a rendered font.
void NoGlyphRequest(VexraEngine::Font*, cv::Str, int32_t, int32_t) {}

// Builds a log panel by hand and reads it back in two ways: Lines gives the stored log, Rows what
// the scene shows. The log state and the user profile are singletons that outlive a panel, so both
// are set before each test and reset after it.
class MessageLogPanelTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // Size 10 glyphs advance 5: a 100-wide row holds 20 characters.
        NGUI::NGUIText::SetGlyphSource(&NoGlyphRequest, &kittest::FixedGlyph);
        Game::GameSceneManager::GetExisting()->languageName = cv::Str("Nowhere");
        MessageLogState::get_Instance()->lines = nullptr;
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
        // The player's own name: messages starting "Mia: " count as the player's own, those from
        // "Bo" or "Ann" as another speaker's.
        profile->levelInfo->record->Name = CV_LIT(u"Mia");
        m_NativeFont = Object::Produce<TextRendering::Font>(MemLabel::Font);
        m_NativeFont->Reset();
    }
    // Scene objects go before the font, because the row's label refers to it, and the glyph source
    // is taken off once no label is left to measure.
    void TearDown() override
    {
        for (VexraEngine::GameObject* made : m_Made)
            if (VexraEngine::Object::op_Implicit(made))
                VexraEngine::Object::DestroyImmediate(made);
        DestroyObject(m_NativeFont);
        NGUI::NGUIText::SetGlyphSource(nullptr, nullptr);
        MessageLogState::get_Instance()->lines = nullptr;
        Game::UserProfile::get_Instance()->levelInfo = nullptr;
        FieldSceneTest::TearDown();
    }

    // Log / View (clip 300 x 200, scroll view) / Rows (wrap content, rows 20 apart); a row is a
    // 100-wide label and an icon sprite on an atlas holding "star" and the fallback.
    MessageLogPanel* MakePanel()
    {
        VexraEngine::GameObject* atlasObject = MakeSceneChild(nullptr, "Atlas");
        auto* atlas = atlasObject->AddComponent<NGUI::UIAtlas>();
        // Only these three names are in the atlas, so an icon such as "nosuch" has to fall back.
        for (const char16_t* name : {u"star", MessageLogPanel::kFallbackSprite, MessageLogPanel::kDefaultIcon})
        {
            auto* sprite = cv::New<NGUI::UISpriteData>();
            sprite->name = cv::Str(cv::NewString(name, static_cast<int32_t>(std::char_traits<char16_t>::length(name))));
            atlas->spriteList->Add(sprite);
        }
        VexraEngine::GameObject* row = MakeSceneChild(nullptr, "LogRow");
        auto* label = MakeSceneChild(row->get_transform(), "Text")->AddComponent<NGUI::UILabel>();
        label->set_fontSize(10);
        label->SetDimensions(100, 20);
        label->set_pivot(NGUI::UIWidget::kLeft);
        // Clamping keeps the label at 100 wide whatever its text, so the wrap width stays at 20
        // characters.
        label->set_overflowMethod(NGUI::UILabel::kClampContent);
        label->trueTypeFont = static_cast<VexraEngine::Font*>(Wrap(m_NativeFont));
        MakeSceneChild(row->get_transform(), "Icon")->AddComponent<NGUI::UISprite>()->set_atlas(atlas);

        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Log");
        // Kept inactive while it is built, so the panel is not woken before its row prefab is set;
        // StartPanel activates it.
        root->SetActive(false);
        VexraEngine::GameObject* view = MakeSceneChild(root->get_transform(), "View");
        auto* clip = view->AddComponent<NGUI::UIPanel>();
        clip->set_clipping(NGUI::UIPanel::kSoftClip);
        // 200 high with rows of 20 shows ten rows at a time.
        clip->SetRect(0.0f, 0.0f, 300.0f, 200.0f);
        // Woken by hand, as the inactive root holds back the engine's own call.
        view->AddComponent<NGUI::UIScrollView>()->Awake();
        MakeSceneChild(view->get_transform(), "Rows")->AddComponent<NGUI::UIWrapContent>()->itemSize = 20;
        auto* panel = AddScript<MessageLogPanel>(static_cast<GameObject*>(Native(root)));
        panel->lineItemPrefab = row;
        // Only top-level objects are listed; the view and the rows are destroyed with the root.
        m_Made = {atlasObject, row, root};
        m_View = view;
        return panel;
    }
    // Writes each stored line as "<icon>text", with no brackets for a null or empty icon, so one
    // comparison covers both.
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (Game::MessageLogLine* line : *MessageLogState::get_Instance()->Lines())
            lines.push_back((line->icon.IsNull() || line->icon.Length() == 0 ? "" : "<" + Utf8Of(line->icon) + ">") +
                            Utf8Of(line->text));
        return lines;
    }
    // The shown rows, top to bottom: "<sprite>text".
    std::vector<std::string> Rows(MessageLogPanel* panel)
    {
        std::vector<std::pair<float, std::string>> shown;
        VexraEngine::Transform* rows = panel->lineWrap->get_transform();
        for (int32_t i = 0; i < rows->get_childCount(); ++i)
        {
            VexraEngine::Transform* row = rows->GetChild(i);
            // Hidden rows hold no line of the view and would add stale text.
            if (!row->get_gameObject()->get_activeSelf())
                continue;
            // Child 1 is the icon and child 0 the text, in the order MakePanel adds them.
            const cv::Str sprite = row->GetChild(1)->GetComponent<NGUI::UISprite>()->get_spriteName();
            // Rows further down have a smaller y, so the negated value sorts top to bottom: y -40
            // gives 40 and comes after 20.
            shown.emplace_back(-row->get_localPosition().y,
                               (cv::Str::IsNullOrEmpty(sprite) ? "" : "<" + Utf8Of(sprite) + ">") +
                                   Utf8Of(row->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()));
        }
        // Wrapped rows are reused as the view moves, so the order of the children is not the order
        // on screen.
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> text;
        for (auto& [y, t] : shown)
            text.push_back(t);
        return text;
    }
    MessageLogPanel* StartPanel()
    {
        MessageLogPanel* panel = MakePanel();
        panel->get_gameObject()->SetActive(true);
        // Called directly, so the panel is ready without waiting for a frame.
        panel->Start();
        return panel;
    }

    TextRendering::Font* m_NativeFont = nullptr;
    VexraEngine::GameObject* m_View = nullptr;
    cv::ScannedVector<VexraEngine::GameObject*> m_Made;
};

TEST_F(MessageLogPanelTest, MessagesWrapIntoLinesWithTheIconFirstAndOtherPlayersMarkupEscaped)
{
    struct Case
    {
        const char* message;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Bo: hi", {"Bo: hi"}},
        // 20 characters a line; the markup is gone and the icon is on the first line only.
        {"Bo: |star|one two three four five six", {"<star>Bo: one two three", "four five six"}},
        {"Bo: ||plain", {"<icon_message>Bo: plain"}},
        // A single bar is text.
        {"Bo: a|b", {"Bo: a|b"}},
        // Colour, style and link codes from another player print as typed (the kit's escape).
        {"Bo: [ff0000]red[-]", {"Bo: [[]ff0000]red[[]-]"}},
        {"Bo: [url=x]go[/url]", {"Bo: [[]url=x]go[[]/url]"}},
        {"", {""}},
    };
    MessageLogPanel* panel = StartPanel();
    for (const Case& c : cases)
    {
        // Drops the placeholders from start-up and the previous case, leaving only the lines of
        // this message. In the long case "Bo: one two three" takes 17 characters and " four" would
        // make 22, so the row breaks there.
        MessageLogState::get_Instance()->Lines()->Clear();
        panel->AddMessage(cv::Str(c.message));
        EXPECT_EQ(Lines(), c.lines) << c.message;
    }
}

TEST_F(MessageLogPanelTest, AThreeLineMessageShowsItsIconOnItsFirstRowOnlyAndAMissingIconTheFallback)
{
    MessageLogPanel* panel = StartPanel();
    // 200 / 20 + 1 placeholders, each leaving as a line comes.
    EXPECT_EQ(Lines().size(), 11u);
    // Each row holds 19 characters, as a further word would make 24; that gives three lines, with
    // "hhhh" alone on the last. Being the player's own message, it also brings the view to the
    // end.
    panel->AddMessage(CV_LIT(u"Mia: |star|aaaa bbbb cccc dddd eeee ffff gggg hhhh"));
    panel->AddMessage(CV_LIT(u"Mia: |nosuch|x"));
    const std::vector<std::string> rows = Rows(panel);
    // Stops the test here if rows are missing, since stepping back four from the end would
    // otherwise leave the vector.
    ASSERT_GE(rows.size(), 4u);
    const std::vector<std::string> last(rows.end() - 4, rows.end());
    EXPECT_EQ(last, (std::vector<std::string>{"<star>Mia: aaaa bbbb cccc", "dddd eeee ffff gggg", "hhhh", "<icon_unknown>Mia: x"}))
        << "the last shown rows";
}

TEST_F(MessageLogPanelTest, TheLogKeepsTheNewestLinesAndOnlyThePlayersOwnMessagesScrollToTheEnd)
{
    MessageLogPanel* panel = StartPanel();
    // Each message is one line. With 151 kept, the newest is 199 and the oldest 199 - 150 = 49;
    // the placeholders have left too.
    for (int i = 0; i < 200; ++i)
        panel->AddMessage(cv::Str(("Mia: " + std::to_string(i)).c_str()));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 151u);
    EXPECT_EQ(lines.front(), "Mia: 49");
    EXPECT_EQ(lines.back(), "Mia: 199");
    // Scrolled to the end: a row shows the last line and the view springs to where the window
    // (ten rows) ends with it.
    VexraEngine::Transform* lastRow = panel->lineWrap->RowAt(150);
    ASSERT_NE(lastRow, nullptr);
    EXPECT_EQ(Utf8Of(lastRow->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()), "Mia: 199");
    auto* spring = m_View->GetComponent<NGUI::SpringPanel>();
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->strength, MessageLogPanel::kSpringStrength);
    // 151 lines less the ten in view leave 141 above the window, at 20 each: 2820.
    EXPECT_EQ(spring->target, Vector3f(0.0f, 141.0f * 20.0f, 0.0f));

    const Vector3f before = m_View->get_transform()->get_localPosition();
    // Switched off so that a new scroll would show itself by enabling the spring again.
    spring->set_enabled(false);
    panel->AddMessage(CV_LIT(u"Ann: not mine"));
    EXPECT_EQ(Lines().back(), "Ann: not mine");
    EXPECT_EQ(m_View->get_transform()->get_localPosition(), before) << "another speaker keeps the view";
    EXPECT_FALSE(spring->get_enabled());
}

TEST_F(MessageLogPanelTest, AMessageBeforeStartUpAndAMegabyteMessageAreTakenSafely)
{
    // Made without a scene object or Start, so no placeholders are added and the log holds just
    // the one line.
    MessageLogPanel* panel = cv::New<MessageLogPanel>();
    // The handle keeps the bare panel from being collected while it is used; it has to be freed
    // again below.
    const uint32_t keep = cv::NewStrongHandle(panel);
    panel->AddMessage(CV_LIT(u"first"));
    EXPECT_EQ(Lines(), std::vector<std::string>{"first"});
    cv::FreeHandle(keep);

    MessageLogPanel* started = StartPanel();
    std::string huge(1 << 20, 'w');
    // A space at every tenth place makes words of nine letters. Two fit in a row (19 characters),
    // so the text wraps into some 52,000 lines, of which the log may keep only 151.
    for (size_t i = 9; i < huge.size(); i += 10)
        huge[i] = ' ';
    started->AddMessage(cv::Str(huge.c_str()));
    EXPECT_EQ(Lines().size(), 151u);
    // The rows shown are bounded by the fixed number of row objects, not by the length of the log.
    EXPECT_LE(Rows(started).size(), static_cast<size_t>(MessageLogPanel::kRowCount));
}
}  // namespace MessageLogPanelTests
