// The notice list's row on scene objects: its placement and slide, the body opened and closed, the
// opening kept in the player preferences under the notice key's escaped preference, and the badge
// hidden by a later run that reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Battle/NoticeListRow.h"
#include "Game/Battle/NoticeReadMarks.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Tests/ChildTestRun.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/UIKit/UserDefaults.h"

namespace NoticeListRowTests
{
using Game::NoticeListRow;

// The folder whose preferences the child run reads (set only in the child).
constexpr const char* kRowChildFolder = "VEXRA_NOTICE_ROW_CHILD_FOLDER";

// Checks a notice row through real scene objects and preferences kept in a temporary folder. Each
// test builds its rows with MakeRow, drives them by Place, SetOpen, Toggle or RefreshBadge, then
// reads back positions, the badge's active flag and the stored marks. One test starts a second
// process on the same folder, named by an environment variable, to show that an opening outlives
// the run that made it. The later tests work on the stored marks themselves, with no row, and rely
// on the same fixture for an empty store.
class NoticeListRowTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        const char* child = std::getenv(kRowChildFolder);
        // A set variable means this process is the child: it must read the parent's folder, not a
        // new empty one.
        if (child != nullptr)
            m_Folder = child;
        else
        {
            // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
            // array and not a pointer to a literal.
            char pattern[] = "/tmp/notice-row-XXXXXX";
            m_Folder = mkdtemp(pattern);
        }
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The preferences are pointed away from the folder before it is deleted.
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        // The folder belongs to the process that made it. A child that removed it would take the
        // files away from the parent, which is still running its own test.
        if (std::getenv(kRowChildFolder) == nullptr)
            std::filesystem::remove_all(m_Folder);
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }
    // A row of the list's shape: title, second line, body (with its height widget), badge.
    static NoticeListRow* MakeRow(int32_t bodyHeight = 40)
    {
        // The children and the frame's height are in place, and the body is inactive, before the
        // row is added and Init runs, so a row starts closed. EXPECT_TRUE is used because ASSERT
        // macros cannot stand in a function that returns a value.
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Row");
        MakeSceneChild(object->get_transform(), "Title")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(object->get_transform(), "Sub")->AddComponent<NGUI::UILabel>();
        VexraEngine::GameObject* body = MakeSceneChild(object->get_transform(), "Body");
        body->AddComponent<NGUI::UILabel>();
        MakeSceneChild(body->get_transform(), "Frame")->AddComponent<NGUI::UISprite>()->set_height(bodyHeight);
        MakeSceneChild(object->get_transform(), "NewBadge");
        body->SetActive(false);
        auto* row = object->AddComponent<NoticeListRow>();
        EXPECT_TRUE(row->Init(3));
        return row;
    }
    static bool BadgeShown(NoticeListRow* row) { return row->NewBadge->get_activeSelf(); }
    static float Y(NoticeListRow* row) { return row->get_transform()->get_localPosition().y; }

    std::string m_Folder;
    TestTimeAndInputManagers m_Time;
};

TEST_F(NoticeListRowTest, RowsStackDownFromTheTopAtOnceOrSlidingAFifthOfTheWayAFrame)
{
    NoticeListRow* row = MakeRow();
    // Place takes the offset from the top and returns the offset for the next row. A closed row
    // takes 55, and its y is 185 minus its own offset: 185 - 0 = 185 here, 185 - 55 = 130 below.
    EXPECT_FLOAT_EQ(row->Place(false, 0.0f), 55.0f);
    EXPECT_FLOAT_EQ(Y(row), 185.0f);
    row->SetOpen(true);
    EXPECT_FLOAT_EQ(row->Place(false, 55.0f), 150.0f) << "55 + 55 + the body's 40";
    EXPECT_FLOAT_EQ(Y(row), 130.0f);

    // The target is 185 - 105 = 80 and the row stands at 130. The first step is taken inside
    // Place: 130 - 50 / 5 = 120, then 120 - 40 / 5 = 112 at the next frame.
    row->Place(true, 105.0f);
    ASSERT_NE(row->MoveHandle, nullptr);
    EXPECT_NEAR(Y(row), 120.0f, 1e-3f) << "a fifth of the way as the slide starts";
    SteppedFrames::Step(m_Time);
    EXPECT_NEAR(Y(row), 112.0f, 1e-3f) << "a fifth of what is left at the next frame";
    // The gap shrinks to four fifths a frame, so from 32 it needs 26 frames to fall under 0.1; 60
    // leaves ample room.
    SteppedFrames::Step(m_Time, 60);
    EXPECT_FLOAT_EQ(Y(row), 80.0f) << "set exactly once within 0.1";
    EXPECT_EQ(row->MoveHandle, nullptr);

    row->get_transform()->set_localPosition(Vector3f(0.0f, 80.05f, 0.0f));
    row->Place(true, 105.0f);
    EXPECT_FLOAT_EQ(Y(row), 80.0f) << "a start within 0.1 snaps at the first step";
    EXPECT_EQ(row->MoveHandle, nullptr);
}

TEST_F(NoticeListRowTest, OpeningMarksTheNoticeReadAndTheNextRefreshHidesTheBadge)
{
    NoticeListRow* row = MakeRow();
    // The body is the second argument and the notice's key the last. The braces and the percent
    // sign would be altered or dropped if the body were used as a format; the label also gets a
    // closing line break.
    row->SetTexts(cv::Str("Maintenance"), cv::Str("{0} 100% off"), cv::Str("Jan 1"), 7);
    EXPECT_EQ(Utf8Of(row->BodyLabel->get_text()), "{0} 100% off\n") << "the body is an argument, not a format";
    row->RefreshBadge();
    EXPECT_TRUE(BadgeShown(row));
    row->Toggle();
    EXPECT_TRUE(row->IsOpen());
    EXPECT_EQ(row->TitleLabel->get_color(), ColorRGBAf(1.0f, 206.0f / 255.0f, 0.0f, 1.0f));
    EXPECT_TRUE(BadgeShown(row)) << "opening does not hide the badge by itself";
    row->RefreshBadge();
    EXPECT_FALSE(BadgeShown(row));
    row->Toggle();
    EXPECT_EQ(row->TitleLabel->get_color(), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // Read after the row was closed again: closing changes the title's colour back but leaves the
    // mark stored.
    EXPECT_EQ(Utf8Of(VexraEngine::PlayerPrefs::GetString(cv::Str("notice_read_marks"))), "[7]");

    NoticeListRow* none = MakeRow();
    none->SetTexts(cv::Str("a"), cv::Str("b"), cv::Str("c"), -1);
    // Hidden by hand first: no mark exists for -1, so a refresh that treated it as an ordinary
    // unread key would show the badge again.
    none->NewBadge->SetActive(false);
    none->SetOpen(true);
    none->RefreshBadge();
    EXPECT_TRUE(none->IsOpen());
    EXPECT_FALSE(BadgeShown(none)) << "key -1: the badge is never touched";
    EXPECT_EQ(Utf8Of(VexraEngine::PlayerPrefs::GetString(cv::Str("notice_read_marks"))), "[7]");
}

// Keys outside the preference key rules are escaped whole: nothing is cut, no two keys meet.
TEST_F(NoticeListRowTest, NoticeKeysOutsideThePreferenceRulesAreEscapedNotCut)
{
    struct Case
    {
        const char16_t* key;
        const char* preference;
    };
    // Letters, digits, underscore, dot and hyphen pass unchanged; other characters become a
    // percent sign and four hex digits. The percent sign is escaped too, which keeps the key
    // "a%002Fb" apart from "a/b", whose slash turns into that same text.
    const Case cases[] = {
        {u"spring_2027.v-1", "notice_opened_spring_2027.v-1"},
        {u"a/b c", "notice_opened_a%002Fb%0020c"},
        {u"a%002Fb", "notice_opened_a%0025002Fb"},
        {u"\u00e9t\u00e9", "notice_opened_%00E9t%00E9"},
        {u"", "notice_opened_"},
    };
    for (const Case& c : cases)
    {
        const std::u16string key(c.key);
        EXPECT_EQ(Utf8Of(NoticeListRow::OpenedPreferenceKey(cv::NewString(key.data(), int32_t(key.size())))),
                  c.preference);
    }
    const std::u16string longKey(300, u'#');
    // The prefix has 14 characters and each '#' becomes five, "%0023", so 300 of them give 14 +
    // 1500 = 1514.
    EXPECT_EQ(NoticeListRow::OpenedPreferenceKey(cv::NewString(longKey.data(), 300)).Length(), 14 + 300 * 5);
}

TEST_F(NoticeListRowTest, ARowOpenedInOneRunShowsNoBadgeInTheNext)
{
    NoticeListRow* row = MakeRow();
    row->SetTexts(cv::Str("t"), cv::Str("b"), cv::Str("s"), 7);
    row->SetOpen(true);
    // The child is another process and sees just what has reached the disk, so the mark has to be
    // saved before it starts.
    VexraEngine::PlayerPrefs::Save();
    // Key 8 was never opened and serves as the control: its badge shows that the child does not
    // simply hide them all.
    EXPECT_EQ(GameEngineTests::RunChildTest("NoticeListRowTest.ChildRefreshesTheBadges", kRowChildFolder, m_Folder),
              "7:hidden 8:shown");
}

TEST_F(NoticeListRowTest, ChildRefreshesTheBadges)
{
    // In an ordinary run of the whole suite there is no parent's folder to read, so the test skips
    // itself.
    if (std::getenv(kRowChildFolder) == nullptr)
        GTEST_SKIP() << "run by the opened-row test in a process of its own";
    std::string state;
    for (const int32_t key : {7, 8})
    {
        NoticeListRow* row = MakeRow();
        row->SetTexts(cv::Str("t"), cv::Str("b"), cv::Str("s"), key);
        row->RefreshBadge();
        state += (state.empty() ? "" : " ") + std::to_string(key) + (BadgeShown(row) ? ":shown" : ":hidden");
    }
    std::printf("<<<%s>>>\n", state.c_str());
    // Stdout may be buffered when it goes to another process, so the line is pushed out at once.
    std::fflush(stdout);
}
}  // namespace NoticeListRowTests

namespace NoticeListRowTests
{
using Game::NoticeReadMarks;
// The log sink below is a lambda without captures, so the lines it collects need a place outside
// the test.
std::vector<std::string> gErrors;

// The stored text: only JSON arrays of 32-bit integers are marks; anything else reads as none,
// logged once, and the next mark writes a sound text over it.
TEST_F(NoticeListRowTest, ReadMarksParseOnlyArraysOfIdsAndACorruptTextReadsAsNone)
{
    struct Case
    {
        const char* text;
        bool parses;
        std::vector<int32_t> ids;
    };
    // The two ends of the 32-bit range are accepted and 2147483648, one past the upper end, is
    // refused rather than wrapped. Spaces between the parts are allowed, but text after the
    // closing bracket is not.
    const Case cases[] = {
        {"[]", true, {}},
        {" [ 3 , -7,12 ] ", true, {3, -7, 12}},
        {"[2147483647,-2147483648]", true, {INT32_MAX, INT32_MIN}},
        {"[2147483648]", false, {}},
        {"[99999999999999999999999]", false, {}},
        {"[1,]", false, {}},
        {"[1", false, {}},
        {"[\"1\"]", false, {}},
        {"[1] x", false, {}},
        {"{}", false, {}},
        {"-", false, {}},
    };
    for (const Case& c : cases)
    {
        // Starts with a stray 42 so that a successful parse must replace the contents: "[]" has to
        // leave the vector empty, not holding 42.
        std::vector<int32_t> ids{42};
        EXPECT_EQ(NoticeReadMarks::Parse(cv::Str(c.text), ids), c.parses) << c.text;
        if (c.parses)
        {
            EXPECT_EQ(ids, c.ids) << c.text;
        }
    }

    NoticeReadMarks::ResetForTests();
    gErrors.clear();
    Game::GameLog::SetSink([](bool error, cv::Str line) {
        if (error)
            gErrors.push_back(Utf8Of(line));
    });
    // The text opens like a sound array, so 1 and 2 would count as read if the parser kept what it
    // had gathered before the fault.
    VexraEngine::PlayerPrefs::SetString(CV_LIT(NoticeReadMarks::kKey), cv::Str("[1,2,\x01garbage"));
    EXPECT_FALSE(NoticeReadMarks::IsRead(1));
    EXPECT_FALSE(NoticeReadMarks::IsRead(2));
    EXPECT_EQ(gErrors.size(), 1u) << "logged once";
    NoticeReadMarks::MarkRead(5);
    EXPECT_EQ(Utf8Of(VexraEngine::PlayerPrefs::GetString(CV_LIT(NoticeReadMarks::kKey))), "[5]");
    // The sink is not part of the fixture's clean-up, so the test takes it off itself.
    Game::GameLog::SetSink(nullptr);
}

// Only the marks of the ids shown are kept, so the text never outgrows the list.
TEST_F(NoticeListRowTest, KeepOnlyDropsTheMarksOfNoticesThatLeftTheList)
{
    for (const int32_t id : {4, 9, 2, 7})
        NoticeReadMarks::MarkRead(id);
    // Marking an id twice adds no second entry and does not move the first.
    NoticeReadMarks::MarkRead(9);
    EXPECT_EQ(NoticeReadMarks::Stored(), (std::vector<int32_t>{4, 9, 2, 7}));
    // The result keeps the stored order, 4 before 7, not the order of the argument. Id 1 was never
    // marked, and being in the list does not mark it.
    NoticeReadMarks::KeepOnly({7, 1, 4});
    EXPECT_EQ(Utf8Of(VexraEngine::PlayerPrefs::GetString(CV_LIT(NoticeReadMarks::kKey))), "[4,7]");
    NoticeReadMarks::KeepOnly({});
    EXPECT_EQ(Utf8Of(VexraEngine::PlayerPrefs::GetString(CV_LIT(NoticeReadMarks::kKey))), "[]");

    // The earlier one-key form counts and moves into the text.
    VexraEngine::PlayerPrefs::SetInt(NoticeListRow::OpenedPreferenceKey(11), 1);
    // The query itself does the move: it finds the old key set to 1, adds 11 to the text and
    // deletes the old key, as the next two checks show.
    EXPECT_TRUE(NoticeReadMarks::IsRead(11));
    EXPECT_FALSE(VexraEngine::PlayerPrefs::HasKey(NoticeListRow::OpenedPreferenceKey(11)));
    EXPECT_EQ(NoticeReadMarks::Stored(), (std::vector<int32_t>{11}));
}
}  // namespace NoticeListRowTests
