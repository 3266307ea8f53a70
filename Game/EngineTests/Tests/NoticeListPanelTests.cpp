// The notice list panel on scene objects: the download answered by a scripted fetcher, the rows
// built once per language, the accordion's taps, the layout's footer and spring, HasNews over the
// read marks, and the downloaded texts that are refused or bounded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Battle/NoticeListRow.h"
#include "Game/Battle/NoticeReadMarks.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Game/UI/Notices/NoticeListPanel.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/UIKit/UserDefaults.h"

namespace NoticeListPanelTests
{
using Game::NoticeListPanel;
using Game::NoticeListState;
using Game::NoticeReadMarks;

// Runs the notice list panel and the hub's badge with the download replaced by a local function.
// Fetch answers a download at once from gAnswer and gFailed and records its path in gPaths, while
// a log sink gathers error lines in gErrors. A test sets the answer, drops the entries kept in
// NoticeListState when it needs a fresh download, and activates the panel from MakePanel, which
// then loads and builds its rows. The layout waits for the end of the frame, which tests trigger
// with EndOfFrame. These globals and the kept state outlive a test, so SetUp resets them.
std::u16string gAnswer;
bool gFailed = false;
std::vector<std::string> gPaths;
std::vector<std::string> gErrors;

// Answers inside the request itself, so the entries are there as soon as the call that asked for
// them returns. A failed download hands over the failure flag and no text, whatever gAnswer holds.
void Fetch(Game::NoticeListDownload* download)
{
    gPaths.push_back(Utf8Of(download->path));
    Game::UIManager::GetInstance()->OnNoticeListFetched(
        download, gFailed, gFailed ? cv::Str() : cv::Str(cv::NewString(gAnswer.data(), int32_t(gAnswer.size()))));
}

// Widens byte by byte, which is right for ASCII only. Text beyond ASCII has to be written as
// UTF-16 from the start, as the surrogate pair case does.
std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class NoticeListPanelTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        char pattern[] = "/tmp/notice-panel-XXXXXX";
        m_Folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        // The state is a singleton: entries left from another test would count as already loaded
        // for the language, and no download would run.
        NoticeListState* state = NoticeListState::get_Instance();
        state->entries = nullptr;
        state->entriesOptionText = cv::Str();
        state->shownOptionText = cv::Str();
        state->download = nullptr;
        NoticeReadMarks::ResetForTests();
        gAnswer.clear();
        gFailed = false;
        gPaths.clear();
        gErrors.clear();
        Game::UIManager::SetNoticeListFetcher(&Fetch);
        // Only error lines are kept, so the tests can count them exactly without ordinary log
        // lines disturbing the number.
        Game::GameLog::SetSink([](bool error, cv::Str line) {
            if (error)
                gErrors.push_back(Utf8Of(line));
        });
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        Game::UIManager::SetNoticeListFetcher(nullptr);
        // The list is dropped here too, so that a suite running later does not start with these
        // notices.
        NoticeListState::get_Instance()->entries = nullptr;
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }

    // The panel's shape: Frame / View (clip 300 x viewHeight, scroll view) / Rows / Footer, and the
    // inactive empty notice beside the view; a row template with its labels, body and badge.
    NoticeListPanel* MakePanel(float viewHeight = 400.0f)
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Notices");
        // The root stays inactive until a test shows it, which leaves time to set itemPrefab and
        // the answer before Awake and OnEnable run.
        root->SetActive(false);
        VexraEngine::GameObject* frame = MakeSceneChild(root->get_transform(), "Frame");
        VexraEngine::GameObject* view = MakeSceneChild(frame->get_transform(), "View");
        auto* clip = view->AddComponent<NGUI::UIPanel>();
        clip->set_clipping(NGUI::UIPanel::kSoftClip);
        clip->SetRect(0.0f, 0.0f, 300.0f, viewHeight);
        // Under an inactive root the scroll view is not woken by the engine, so it is woken by
        // hand.
        view->AddComponent<NGUI::UIScrollView>()->Awake();
        VexraEngine::GameObject* rows = MakeSceneChild(view->get_transform(), "Rows");
        // The footer is child 0 of the container and the built rows follow it. RowCount therefore
        // subtracts one, and row i is child i + 1.
        MakeSceneChild(rows->get_transform(), "Footer");
        // EmptyNotice finds this object by position, as the second child of Frame, so it must be
        // made after View.
        MakeSceneChild(frame->get_transform(), "EmptyNotice")->SetActive(false);

        VexraEngine::GameObject* item = MakeSceneChild(nullptr, "NoticeItem");
        MakeSceneChild(item->get_transform(), "Title")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(item->get_transform(), "Sub")->AddComponent<NGUI::UILabel>();
        VexraEngine::GameObject* body = MakeSceneChild(item->get_transform(), "Body");
        body->AddComponent<NGUI::UILabel>();
        MakeSceneChild(body->get_transform(), "Frame")->AddComponent<NGUI::UISprite>()->set_height(40);
        body->SetActive(false);
        MakeSceneChild(item->get_transform(), "NewBadge");
        item->AddComponent<Game::IntTag>();
        item->AddComponent<NGUI::UIButton>();
        item->AddComponent<Game::NoticeListRow>();

        auto* panel = root->AddComponent<NoticeListPanel>();
        panel->itemPrefab = item;
        // These point to the latest panel only. A test that makes several in a loop hides each one
        // before it makes the next.
        m_Root = root;
        m_View = view;
        return panel;
    }
    // Shows the panel: its Awake and OnEnable (the download and the build) run.
    void Show(const std::string& answer)
    {
        gAnswer = U16(answer);
        m_Root->SetActive(true);
    }
    VexraEngine::GameObject* EmptyNotice() const
    {
        return m_Root->get_transform()->GetChild(0)->GetChild(1)->get_gameObject();
    }
    static int32_t RowCount(NoticeListPanel* panel) { return panel->container->get_childCount() - 1; }
    // The list behind this is null when nothing was built, so check RowCount before asking for a
    // row.
    static Game::NoticeListRow* Row(NoticeListPanel* panel, int32_t i) { return panel->items->get_Item(i); }
    static bool Badge(Game::NoticeListRow* row) { return row->NewBadge->get_activeSelf(); }
    // Goes through the row's own button, so it also covers the wiring from the button to the
    // panel, not just the opening of a row.
    static void Tap(Game::NoticeListRow* row) { row->GetComponent<NGUI::UIButton>()->OnClick(); }
    void EndOfFrame() { GetDelayedCallManager()->Update(kEndOfFrame); }

    std::string m_Folder;
    TestTimeAndInputManagers m_Time;
    VexraEngine::GameObject* m_Root = nullptr;
    VexraEngine::GameObject* m_View = nullptr;
};

const char* const kThree = R"([{"id":1,"title":"One","body":"b1","subtitle":"s1"},
                               {"id":2,"title":"Two","body":"b2","subtitle":"s2"},
                               {"id":3,"title":"Three","body":"b3","subtitle":"s3"}])";

// The hub's banner badge (the notices button's new mark in the tagged hub) follows the notices:
// on while one downloaded is unread, off when all are read, the download failed or the list is
// empty; the list being shown clears it, and a hub made later shows the kept flag at its start.
TEST_F(NoticeListPanelTest, TheHubsBannerBadgeIsOnWhileANoticeIsUnread)
{
    // The hub's tag takes the first slot after those in kTags, so it does not replace one of them.
    m_Tags->RegisterTag(TagManager::kFirstUserTag + std::size(kTags), Game::UIManager::kHubMenuTag);
    GameObject* hub = MakeGameObject("HubMenu");
    Tag(hub, Game::UIManager::kHubMenuTag);
    GameObject* hud = MakeGameObject("HubHud", &TransformOf(hub));
    GameObject* bar = MakeGameObject("MenuBar", &TransformOf(hud));
    GameObject* button = MakeGameObject("EntryNotices", &TransformOf(bar));
    GameObject* badge = MakeGameObject("NewMark", &TransformOf(button));
    // The mark starts hidden, so the first case has to turn it on for its check to pass.
    badge->Deactivate();
    struct Case
    {
        const char* answer;
        bool failed;
        std::vector<int32_t> read;
        bool shown;
    };
    // Read marks stay stored: the cases only add to them.
    const Case cases[] = {{kThree, false, {}, true},  {kThree, false, {1, 3}, true}, {kThree, true, {}, false},
                          {"[]", false, {}, false}, {kThree, false, {2}, false}};
    Game::UIManager* ui = Game::UIManager::GetInstance();
    // The marks add up over the cases: none read shows the badge; 1 and 3 read leave 2 unread, so
    // it stays on; the failed download and the empty list turn it off; the last case adds 2, and
    // with 1, 2 and 3 all read it stays off.
    for (const Case& c : cases)
    {
        // Without dropping the entries, the refresh would use the list already loaded instead of
        // this case's answer.
        NoticeListState::get_Instance()->entries = nullptr;
        for (int32_t id : c.read)
            NoticeReadMarks::MarkRead(id);
        gAnswer = U16(c.answer);
        gFailed = c.failed;
        Game::HubMenuPanel::RefreshBannerBadge();
        EXPECT_EQ(badge->IsActive(), c.shown) << c.answer << " failed " << c.failed << " read " << c.read.size();
        EXPECT_EQ(ui->bannerBadge, c.shown);
    }
    gErrors.clear();
    gFailed = false;
    NoticeListState::get_Instance()->entries = nullptr;
    // Id 4 is not among the marks 1, 2 and 3 stored by the cases above, so it counts as news.
    gAnswer = U16(R"([{"id":4,"title":"Four","body":"b4","subtitle":"s4"}])");
    Game::HubMenuPanel::RefreshBannerBadge();
    ASSERT_TRUE(badge->IsActive()) << "a new notice";
    ASSERT_NE(MakePanel(), nullptr);
    Show(R"([{"id":4,"title":"Four","body":"b4","subtitle":"s4"}])");
    EXPECT_FALSE(badge->IsActive()) << "the list shown clears the badge";
    EXPECT_FALSE(ui->bannerBadge);
    // Writing the field changes the flag but not the mark on screen. SetBannerBadge must then
    // update the mark even though the flag already has the value it is given.
    ui->bannerBadge = true;
    ui->SetBannerBadge(ui->bannerBadge);
    EXPECT_TRUE(badge->IsActive()) << "the kept flag shown again";
    // The UI manager keeps the flag, so it is turned off again before the test ends.
    ui->SetBannerBadge(false);
}

TEST_F(NoticeListPanelTest, TheListBuildsOnceOpensTheFirstAndTapsOpenOneRowAtATime)
{
    EXPECT_FALSE(NoticeListPanel::HasNews()) << "no downloaded list";
    NoticeReadMarks::MarkRead(1);
    NoticeReadMarks::MarkRead(3);
    // No notice has the id 99. Its mark is there to show that building the list removes marks
    // whose notice is gone.
    NoticeReadMarks::MarkRead(99);
    bool answered = false;
    gAnswer = U16(kThree);
    Game::UIManager::GetInstance()->FetchBannerState(
        cv::Delegate<void(bool)>::FromLambda([&answered](bool loaded) { answered = loaded; }));
    // The callback has already run because Fetch answers within the call; no frame has to pass.
    EXPECT_TRUE(answered);
    EXPECT_EQ(gPaths, std::vector<std::string>{"notices/notice_list_en.json"});
    gPaths.clear();
    Game::UIManager::GetInstance()->FetchBannerState(nullptr);
    EXPECT_TRUE(gPaths.empty()) << "loaded for this language: no second download";

    NoticeListPanel* panel = MakePanel();
    // With the answer emptied, the three rows can only come from the entries fetched before the
    // panel existed. Show is not used because it would set the answer again.
    gAnswer.clear();
    m_Root->SetActive(true);
    EXPECT_TRUE(NoticeListPanel::HasNews()) << "only the second was never opened";
    ASSERT_EQ(RowCount(panel), 3);
    EXPECT_FALSE(EmptyNotice()->get_activeSelf());
    EXPECT_EQ(NoticeReadMarks::Stored(), (std::vector<int32_t>{1, 3})) << "the mark of 99 left with its notice";
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(panel->container->GetChild(i + 1)->GetComponent<Game::IntTag>()->get_Value(), i);
    EXPECT_EQ(Utf8Of(Row(panel, 1)->TitleLabel->get_text()), "Two");
    EXPECT_TRUE(Row(panel, 0)->IsOpen());
    // The badges follow the stored marks: 1 and 3 are read, 2 is not. The first row is open as
    // well, but its notice had been read before.
    EXPECT_EQ(std::vector<bool>({Badge(Row(panel, 0)), Badge(Row(panel, 1)), Badge(Row(panel, 2))}),
              std::vector<bool>({false, true, false}));

    // Opening the second row marks its notice as read. It was the last unread one, so HasNews
    // turns false.
    Tap(Row(panel, 1));
    EXPECT_TRUE(Row(panel, 1)->IsOpen());
    EXPECT_FALSE(Row(panel, 0)->IsOpen());
    EXPECT_FALSE(NoticeListPanel::HasNews());
    EXPECT_EQ(NGUI::UIButton::current, nullptr);
    Tap(Row(panel, 1));
    EXPECT_FALSE(Row(panel, 0)->IsOpen() || Row(panel, 1)->IsOpen() || Row(panel, 2)->IsOpen())
        << "tapping the open row closes all";

    // Shown again with the same language: the same rows, marks refreshed, the first opened.
    Game::NoticeListRow* first = Row(panel, 0);
    // Hiding and showing runs OnEnable again on the same panel. All rows were closed by the last
    // tap, so the open first row below comes from this second showing.
    m_Root->SetActive(false);
    m_Root->SetActive(true);
    ASSERT_EQ(RowCount(panel), 3);
    // The same pointer shows that the rows were kept, not built again with equal contents.
    EXPECT_EQ(Row(panel, 0), first);
    EXPECT_TRUE(first->IsOpen());
    EXPECT_FALSE(Badge(Row(panel, 1)));

    // Another language: the stored notices are forgotten and the rows rebuilt from scratch.
    Game::Localization::SetLanguage(CV_LIT(u"ja"));
    gAnswer = U16(R"([{"id":5,"title":"Five","body":"b","subtitle":"s"}])");
    m_Root->SetActive(false);
    m_Root->SetActive(true);
    // The language is put back before the checks, so that a failing assertion cannot leave the
    // later tests in Japanese.
    Game::Localization::SetLanguage(Game::Localization::DefaultLanguage());
    EXPECT_EQ(gPaths.back(), "notices/notice_list_ja.json");
    ASSERT_EQ(RowCount(panel), 1);
    EXPECT_EQ(Utf8Of(Row(panel, 0)->TitleLabel->get_text()), "Five");
    EXPECT_EQ(Utf8Of(panel->container->GetChild(0)->get_name()), "Footer") << "the footer is kept";
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(gErrors.empty()) << gErrors.front();
}

// Two closed rows: y ends at 110 and the footer would stand at 130; a view of 400 puts it at
// 185 - 400 + 55 = -160 and the short list springs back even when sliding. A view of 100 leaves it
// at 130 and a slide springs nothing; without sliding the view is nudged down 10 and sprung.
TEST_F(NoticeListPanelTest, TheLayoutPlacesTheFooterBelowTheRowsAndSpringsTheViewBack)
{
    struct Case
    {
        float viewHeight;
        bool animate;
        float footerY;
        bool sprung;
    };
    const Case cases[] = {{400.0f, true, -160.0f, true}, {100.0f, true, 130.0f, false}, {100.0f, false, 130.0f, true}};
    for (const Case& c : cases)
    {
        NoticeListPanel* panel = MakePanel(c.viewHeight);
        // The entries have no subtitle and still build: a text field may be absent, while one of
        // the wrong type makes the panel refuse the whole list.
        Show(R"([{"id":1,"title":"a","body":"b"},{"id":2,"title":"c","body":"d"}])");
        ASSERT_EQ(RowCount(panel), 2);
        // Lets the layout started by the build finish first. The spring it may leave is then
        // removed, so a spring found later comes from the StartLayout call under test.
        EndOfFrame();
        if (NGUI::SpringPanel* spring = m_View->GetComponent<NGUI::SpringPanel>())
            VexraEngine::Object::DestroyImmediate(spring);
        // Showing the list opens the first row, and the expected footer positions hold for closed
        // rows only.
        for (int32_t i = 0; i < 2; ++i)
            Row(panel, i)->SetOpen(false);
        panel->StartLayout(c.animate);
        EXPECT_NE(panel->layoutRoutine, nullptr) << "the layout waits for the frame's end";
        EndOfFrame();
        EXPECT_EQ(panel->layoutRoutine, nullptr);
        EXPECT_FLOAT_EQ(panel->footer->get_localPosition().y, c.footerY) << c.viewHeight;
        NGUI::SpringPanel* spring = m_View->GetComponent<NGUI::SpringPanel>();
        // The pointer alone is not enough: a destroyed component can still be found while it
        // already compares equal to null, and that counts as no spring.
        EXPECT_EQ(spring != nullptr && !spring->CvEqualsNull(), c.sprung) << c.viewHeight << " " << c.animate;
        if (c.sprung && spring != nullptr)
        {
            EXPECT_EQ(spring->strength, 14.0f);
            // The target is the view's starting position, so a list shorter than the view returns
            // to the top.
            EXPECT_EQ(spring->target, Vector3f(0.0f, 0.0f, 0.0f));
        }
        m_Root->SetActive(false);
    }
}

// Texts the panel refuses whole: the empty notice shows, nothing is built, one line is logged.
TEST_F(NoticeListPanelTest, AListThatIsNoArrayOfTextEntriesShowsTheEmptyNoticeAndBuildsNothing)
{
    // Spaces between brackets are a valid empty array, so only its size of a little over ten
    // million characters can get this text refused. The plain "[]" shows the difference: it logs
    // no error.
    const std::string tenMegabytes = "[" + std::string(10 * 1024 * 1024, ' ') + "]";
    // One bad element refuses the sound ones beside it, as with the 7 after a valid entry. A
    // number, a null or an array where a text belongs does the same, and so does a list that
    // breaks off before its closing brackets.
    const std::string cases[] = {
        "",
        "not json",
        R"({"id":1,"title":"a"})",
        R"([{"id":1,"title":"a"}, 7])",
        R"([{"id":1,"title":5,"body":"b"}])",
        R"([{"id":1,"title":"a","body":null}])",
        R"([{"id":1,"title":"a","subtitle":["x"]}])",
        R"([{"id":1,"title":"a"},{"id":2,"title":"b")",
        tenMegabytes,
        "[]",
    };
    for (const std::string& text : cases)
    {
        gErrors.clear();
        // Each text needs its own download, so the result of the pass before is dropped.
        NoticeListState::get_Instance()->entries = nullptr;
        NoticeListPanel* panel = MakePanel();
        Show(text);
        // The label is cut so that a failure does not print the ten megabyte text.
        const std::string label = text.substr(0, 40);
        EXPECT_TRUE(EmptyNotice()->get_activeSelf()) << label;
        EXPECT_EQ(RowCount(panel), 0) << label;
        EXPECT_EQ(panel->items, nullptr) << label;
        EXPECT_FALSE(NoticeListPanel::HasNews()) << label;
        // An empty array is a valid answer with nothing to show, so it logs nothing; the other
        // texts log exactly one line.
        EXPECT_EQ(gErrors.size(), text == "[]" ? 0u : 1u) << label;
        m_Root->SetActive(false);
    }
    gFailed = true;
    NoticeListPanel* panel = MakePanel();
    Show("");
    EXPECT_TRUE(EmptyNotice()->get_activeSelf());
    EXPECT_EQ(RowCount(panel), 0);
}

// Outside texts that are kept but bounded: long titles and bodies cut, overlong or foreign ids
// ignored (no read mark), more notices than the list's limit dropped; a corrupt read-mark text
// reads as no marks.
TEST_F(NoticeListPanelTest, LongTextsAreCutOverlongIdsIgnoredAndTheListBounded)
{
    const std::string longTitle(100000, 'T');
    const std::string longId(1000, '7');
    std::string many = "[";
    // The ids run from 0 to 149, so the first notice has id 0, which is a valid id and must be
    // markable as read.
    for (int32_t i = 0; i < 150; ++i)
        many += (i > 0 ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"title":"t"})";
    many += "]";

    // Six entries: an id of a thousand digits with an overlong title and body, a text id,
    // 3000000000, which is above the 32-bit maximum of 2147483647, a fraction, a long negative
    // number with an exponent, and a valid 8 whose title holds escaped quotes and the same long
    // number.
    cv::List<Game::NoticeEntry*>* list = NoticeListPanel::ParseEntries(cv::Str(
        (R"([{"id":)" + longId + R"(,"title":")" + longTitle + R"(","body":")" + std::string(30000, 'b') +
         R"("},{"id":"abc","title":"x"},{"id":3000000000},{"id":1.5},{"id":-)" + longId + R"(e5,"title":"y"},)" +
         R"({"id":8,"title":"[b]\"x\" )" + longId + R"("}])")
            .c_str()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->get_Count(), 6);
    // An ignored id becomes -1 and its entry stays in the list, so the notice can still be read.
    EXPECT_EQ(list->get_Item(0)->id, -1);
    EXPECT_EQ(list->get_Item(0)->title.Length(), NoticeListPanel::kMaxTitleLength);
    EXPECT_EQ(list->get_Item(0)->body.Length(), NoticeListPanel::kMaxBodyLength);
    for (int32_t i = 1; i < 5; ++i)
        EXPECT_EQ(list->get_Item(i)->id, -1) << i;
    EXPECT_EQ(list->get_Item(5)->id, 8) << "a long number inside a text is left alone";
    // The eight characters compared include both unescaped quotes and the first digit after the
    // space, so neither the escapes nor the number were changed.
    EXPECT_EQ(Utf8Of(list->get_Item(5)->title).substr(0, 8), "[b]\"x\" 7");
    EXPECT_EQ(gErrors.size(), 2u) << "one line for the cut texts, one for the ignored ids";

    // The emoji takes two UTF-16 units, so this title is one unit over the limit. A cut exactly at
    // the limit would keep half of the pair, so the title has to end one unit earlier.
    const std::u16string pair = std::u16string(NoticeListPanel::kMaxTitleLength - 1, u'a') + u"\U0001F600";
    const std::u16string pairList = u"[{\"title\":\"" + pair + u"\"}]";
    list = NoticeListPanel::ParseEntries(cv::NewString(pairList.data(), int32_t(pairList.size())));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->get_Item(0)->title.Length(), NoticeListPanel::kMaxTitleLength - 1) << "the pair is not split";

    // A notice whose id is ignored shows no new mark, opened or not.
    NoticeListPanel* ids = MakePanel();
    // The first row opens on showing and stores the mark 4. The second has no usable id, so it
    // gets neither a badge nor a mark.
    Show(R"([{"id":4,"title":"a"},{"id":"abc","title":"b"}])");
    ASSERT_EQ(RowCount(ids), 2);
    EXPECT_FALSE(Badge(Row(ids, 1)));
    EXPECT_EQ(NoticeReadMarks::Stored(), std::vector<int32_t>{4});
    m_Root->SetActive(false);
    // The next panel needs its own download, or it would show these two notices again.
    NoticeListState::get_Instance()->entries = nullptr;

    gErrors.clear();
    // The broken text is written straight to the preferences, as NoticeReadMarks itself would
    // store a sound list.
    VexraEngine::PlayerPrefs::SetString(CV_LIT(NoticeReadMarks::kKey), cv::Str("[1,2,3\x7f{{{"));
    NoticeListPanel* panel = MakePanel();
    Show(many);
    ASSERT_EQ(RowCount(panel), NoticeListPanel::kMaxNotices);
    EXPECT_TRUE(NoticeListPanel::HasNews());
    EXPECT_TRUE(Row(panel, 0)->IsOpen());
    // Row 1 has id 1. Had the readable start of the broken text been used, 1 would count as read
    // and the badge would be off.
    EXPECT_TRUE(Badge(Row(panel, 1))) << "the corrupt text read as no marks";
    // The first row, id 0, opens on showing; storing its mark replaces the broken text with a list
    // of that one id.
    EXPECT_EQ(NoticeReadMarks::Stored(), std::vector<int32_t>{0}) << "rewritten sound at the first mark";
    EXPECT_EQ(gErrors.size(), 2u) << "the dropped notices and the corrupt marks, once each";
}
}  // namespace NoticeListPanelTests
