// The chat screen (popup 26) and the timed rewards (popup 61) on scene objects, against the tests'
// loopback game server: the send interval, the filter and the channel clamps of the chat with the
// server's lines shown as plain text and cut to the log view's limit; the timed rewards' progress,
// the refusals before a claim, the reward granted from the claim's answer only, and the rewards of
// the current period brought by the start's request (1214), its bad records refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Common/Localization.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Session/SessionRecord.h"
#include "Game/Server/Tests/LoopbackSession.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Notices/ChatPanel.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Rewards/TimedRewardPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIInput.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace RewardScreenTests
{
using Game::PopupManager;
using GameTests::LogText;
using GameTests::ReplyWriter;

// Shared base of the chat and timed-reward fixtures. It runs on top of the popup session, whose
// m_Client and m_Server talk over the loopback connection, and adds what both screens need: a few
// steps before the test body and Settle for checks that nothing was sent.
class RewardScreenTest : public PopupSessionTest
{
protected:
    void SetUp() override
    {
        PopupSessionTest::SetUp();
        Step(3);
    }
    // The client read a few frames: whatever was going to be sent went.
    void Settle()
    {
        // A check that nothing was sent needs this pumping first. Without it, a request still
        // waiting in the client would not be counted, and the check would pass for the wrong
        // reason.
        for (int i = 0; i < 5; ++i)
            m_Client->Update();
    }
};

// --- Popup 26 ------------------------------------------------------------------------------------

class ChatPanelTest : public RewardScreenTest
{
protected:
    // Child 0 the message input with its label, child 4 the channel box holding the channel entry
    // (child 1 the typed number), the channel title and the log view.
    Game::TextComposePanel* MakeChat()
    {
        // The order of the MakeSceneChild calls fixes the child indices the panel is built around:
        // input 0, send button 1, title 2, log 3, channel box 4. A new child has to go after
        // these, or the later ones move up by one.
        auto* panel = MakePopup<Game::TextComposePanel>(26, [](VexraEngine::Transform* root) {
            VexraEngine::GameObject* input = MakeSceneChild(root, "MessageInput");
            auto* field = input->AddComponent<NGUI::UIInput>();
            field->label = MakeSceneChild(input->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
            MakeSceneChild(root, "SendButton");
            MakeSceneChild(MakeSceneChild(root, "ChannelTitle")->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
            VexraEngine::GameObject* log = MakeSceneChild(root, "ChatLog");
            log->AddComponent<NGUI::UILabel>();
            // The log object carries two components. The tests read rows and the line limit
            // through the InputFieldItem, and the printed text through the label it refers to.
            log->AddComponent<Game::InputFieldItem>();
            VexraEngine::Transform* box = MakeSceneChild(root, "ChannelBox")->get_transform();
            VexraEngine::Transform* entry = MakeSceneChild(box, "ChannelEntry")->get_transform();
            MakeSceneChild(entry, "Caption");
            MakeSceneChild(entry, "Number")->AddComponent<NGUI::UILabel>();
        });
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and
        // so do not compile in a function that returns the panel. The step after it lets the panel
        // start before the test uses its fields.
        EXPECT_NE(PopupManager::GetInstance()->ActivatePopup(26, 0), nullptr);
        Step();
        return panel;
    }
    // What the server saw of the requests with the code since `from`.
    std::vector<GameTests::SeenFrame> SeenOf(int32_t code, size_t from)
    {
        // Callers pass the SeenCount taken just before the action, so frames from the session's
        // start or an earlier action are left out. The result keeps the order in which the server
        // received the frames.
        std::vector<GameTests::SeenFrame> seen;
        const std::vector<GameTests::SeenFrame> all = m_Server->Seen();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].Int("code") == code)
                seen.push_back(all[i]);
        return seen;
    }
    static std::string Log(Game::TextComposePanel* panel) { return Text(panel->chatLog->label); }
};

// Sends at step 0, then tries at step 9 and step 11, one on each side of the one-second interval.
// A refusal by the interval keeps the typed text, while an accepted send clears the input.
TEST_F(ChatPanelTest, ASecondSendWithinTheIntervalDoesNothingAndKeepsTheText)
{
    Game::TextComposePanel* panel = MakeChat();
    ASSERT_NE(panel->messageLabel, nullptr);
    // The count before the send is also the index of the next frame the server will see.
    // Answered(before) therefore waits for the first send and Answered(before + 1) for the second.
    const size_t before = m_Server->SeenCount();
    panel->messageLabel->set_text(cv::Str("hello"));
    ASSERT_TRUE(panel->SendMessage());
    ASSERT_TRUE(Answered(before)) << LogText();
    std::vector<GameTests::SeenFrame> sent = SeenOf(5001, before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Int("kindCode"), 1);
    // The text travels escaped, so it is unescaped before it is compared with what was typed.
    EXPECT_EQ(GameTests::Unescape(sent[0].fields.at("kindText")), "hello");
    EXPECT_EQ(Text(panel->messageLabel), "");

    panel->messageLabel->set_text(cv::Str("again"));
    // Nine steps still fall inside the interval and the two further down bring the total to
    // eleven, just past it. If the interval or the step length changes, both numbers have to
    // change together.
    Step(9);
    EXPECT_FALSE(panel->SendMessage());
    Settle();
    EXPECT_EQ(SeenOf(5001, before).size(), 1u);
    EXPECT_EQ(Text(panel->messageLabel), "again") << "the typed text stays";
    Step(2);
    ASSERT_TRUE(panel->SendMessage()) << "the interval of one second is over";
    ASSERT_TRUE(Answered(before + 1)) << LogText();
    sent = SeenOf(5001, before);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(GameTests::Unescape(sent[1].fields.at("kindText")), "again");
}

// Two refusals that differ: text that filters to nothing is cleared from the input, yet it still
// uses up the interval, so a valid message straight after it is refused as well.
TEST_F(ChatPanelTest, AMessageEmptyAfterFilteringClearsTheInputSendsNothingAndStartsTheInterval)
{
    Game::TextComposePanel* panel = MakeChat();
    const size_t before = m_Server->SeenCount();
    // Taking out [b] and [/b] leaves [ff0000][ff0000]. The first colour code is then ff0000, and
    // removing both of its copies leaves an empty message.
    panel->messageLabel->set_text(cv::Str("[b][ff0000][/b][ff0000]"));
    EXPECT_FALSE(panel->SendMessage());
    EXPECT_EQ(Text(panel->messageLabel), "");
    panel->messageLabel->set_text(cv::Str("x"));
    EXPECT_FALSE(panel->SendMessage()) << "the interval started all the same";
    Settle();
    EXPECT_TRUE(SeenOf(5001, before).empty());
}

// Filter works on fixed markup texts plus one colour code, the first it finds. It is no general
// markup parser, so links and other colour codes pass through unchanged.
TEST_F(ChatPanelTest, TheFilterRemovesTheMarkupTextsAndEveryCopyOfTheFirstColourCode)
{
    // In the third row the first code is ff0000, so both of its copies go and 00ff00 stays. The
    // fourth row shows that upper and lower case digits may mix, the fifth that zz is not
    // hexadecimal and makes the bracket ordinary text.
    const std::pair<const char*, const char*> cases[] = {
        {"plain words", "plain words"},
        {"[b]bold[/b] [i]it[/i] [u]u[/u] [s]s[/s][-]", "bold it u s"},
        {"[ff0000]red[00ff00]green[ff0000]", "red[00ff00]green"},
        {"[FF00aa]x", "x"},
        {"[ff00zz]not a code", "[ff00zz]not a code"},
        {"[url=http://a]link[/url]", "[url=http://a]link[/url]"},
    };
    for (const auto& [typed, sent] : cases)
        EXPECT_EQ(Utf8Of(Game::TextComposePanel::Filter(cv::Str(typed))), sent) << typed;
}

// JoinChannel limits a number to the range and sends it, but sends nothing for text that is no
// number. Both paths end with a request count, one for each join and none for the word.
TEST_F(ChatPanelTest, TheTypedChannelIsLimitedToOneTo254AndSentAsOneByte)
{
    Game::TextComposePanel* panel = MakeChat();
    ASSERT_NE(panel->channelNumberLabel, nullptr);
    // The last value is too large for 32 bits and still gives 254, so an overflowing number ends
    // at the upper limit and does not wrap to a small or negative channel.
    const std::pair<const char*, int> cases[] = {{"0", 1},     {"1", 1},     {"-7", 1},   {"2", 2},
                                                 {"254", 254}, {"255", 254}, {"9000", 254}, {"99999999999999", 254}};
    for (const auto& [typed, joined] : cases)
    {
        SCOPED_TRACE(typed);
        const size_t before = m_Server->SeenCount();
        panel->channelNumberLabel->set_text(cv::Str(typed));
        ASSERT_TRUE(panel->JoinChannel());
        ASSERT_TRUE(Answered(before)) << LogText();
        const std::vector<GameTests::SeenFrame> sent = SeenOf(5003, before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].fields.at("confirmByte"), std::to_string(joined));
    }
    // The box is shown and checked first, so that the last expectation proves this failed join hid
    // it and not one of the joins before.
    panel->ShowChannelBox();
    EXPECT_TRUE(panel->channelBox->get_gameObject()->get_activeSelf());
    const size_t before = m_Server->SeenCount();
    panel->channelNumberLabel->set_text(cv::Str("twelve"));
    EXPECT_FALSE(panel->JoinChannel());
    Settle();
    EXPECT_TRUE(SeenOf(5003, before).empty());
    EXPECT_NE(LogText().find("Chat: the channel 'twelve' is no number; nothing joined."), std::string::npos);
    EXPECT_FALSE(panel->channelBox->get_gameObject()->get_activeSelf()) << "the box hidden after the join";
}

// Lines queued before the panel opens show at its start, oldest first; the server's channel reply
// changes the title; a pushed line of another player shows its markup as text, cut to the limit.
TEST_F(ChatPanelTest, ServerLinesShowAsPlainTextCutToTheLogViewsLimit)
{
    // Both texts are set before the panel opens because its title is checked right after the
    // start. The title is the caption, a space and the channel number, and {0} in the notice takes
    // the joined channel.
    Game::Localization::SetOverride(CV_LIT(Game::ChatMessageStore::kChannelNoticeKey), CV_LIT(u"Joined {0}"));
    Game::Localization::SetOverride(CV_LIT(Game::TextComposePanel::kChannelTitleKey), CV_LIT(u"Channel"));
    Game::ChatMessageStore* store = Game::ChatMessageStore::get_Instance();
    store->AddMessage(cv::Str("ann"), cv::Str("first"));
    store->AddMessage(cv::Str("bob"), cv::Str("second\nthird"));
    Game::TextComposePanel* panel = MakeChat();
    EXPECT_EQ(Log(panel), "ann: first\nbob: second\nthird");
    EXPECT_EQ(Text(panel->channelLabel), "Channel 1");
    // With encoding on, an NGUI label would read bracketed text as colours and links. Received
    // lines are not filtered as sent ones are, so this switch is what keeps another player's
    // markup visible as typed.
    EXPECT_FALSE(panel->chatLog->label->get_supportEncoding()) << "the log prints its markup as text";

    const std::string marked = "[ff0000]red[-] [url=http://x]go[/url]";
    // The server pushes once it has taken the client's connection.
    ASSERT_TRUE(PumpUntil([&] {
        // The result of Write is the pump's condition: it is tried again until a write succeeds
        // and then stops. The next wait is separate, since a frame written by the server still has
        // to be read by the client.
        return m_Server->Write(
            GameTests::LoopbackGameServer::ReplyFrame(0, 0, 5002, ReplyWriter().Text("cat").Int32(1).Text(marked).Get()));
    }));
    ASSERT_TRUE(PumpUntil([&] { return Log(panel).find("cat: ") != std::string::npos; })) << LogText();
    EXPECT_EQ(panel->chatLog->RowAt(panel->chatLog->get_RowCount() - 1), cv::Str(("cat: " + marked).c_str()));

    // Far longer than the limit on purpose. The row's whole length equals kMaxLineLength and it
    // still begins with the sender, so the name and colon count towards the limit and the cut
    // falls at the end.
    const std::string huge(100000, 'w');
    ASSERT_TRUE(m_Server->Write(GameTests::LoopbackGameServer::ReplyFrame(
        0, 0, 5002, ReplyWriter().Text("dan").Int32(1).Text(huge).Get())));
    ASSERT_TRUE(PumpUntil([&] { return Log(panel).find("dan: ") != std::string::npos; }));
    const cv::Str row = panel->chatLog->RowAt(panel->chatLog->get_RowCount() - 1);
    EXPECT_EQ(row.Length(), Game::InputFieldItem::kMaxLineLength);
    EXPECT_EQ(Utf8Of(row).substr(0, 7), "dan: ww");

    // 254 does not fit a signed char and would read back as -2, so the expected channel 254 also
    // shows that the reply's byte is taken as unsigned. The typed 300 is limited to the same 254
    // before it is sent.
    m_Server->SetPayload(5003, ReplyWriter().Bytes(std::string(1, static_cast<char>(254))).Get());
    panel->channelNumberLabel->set_text(cv::Str("300"));
    ASSERT_TRUE(panel->JoinChannel());
    ASSERT_TRUE(PumpUntil([&] { return store->get_Channel() == 254; })) << LogText();
    EXPECT_EQ(Text(panel->channelLabel), "Channel 254");
    EXPECT_EQ(Utf8Of(panel->chatLog->RowAt(panel->chatLog->get_RowCount() - 1)), "Joined 254");
}

// --- Popup 61 ------------------------------------------------------------------------------------

TEST(TimedRewardRulesTest, TheBarFillsAQuarterARewardAndTheRemainingCountIsNeverNegative)
{
    // One row of inputs with the two results expected from them. ProgressValue and RemainingCount
    // are called without a panel, so these rules need no scene or server.
    struct Case
    {
        int32_t claimed, used, step;
        float bar;
        int32_t remaining;
    };
    // The bar is (claimed + used / step) / 4 with the fraction capped at 1. One claimed and 15 of
    // 30 used gives (1 + 0.5) / 4 = 0.375, and 45 of 30 gives 0.5. A step of 0 counts as a full
    // quarter, so two claimed gives 0.75. The remaining count is step minus used, not below 0.
    const Case cases[] = {{0, 0, 30, 0.0f, 30},  {1, 15, 30, 0.375f, 15}, {1, 45, 30, 0.5f, 0},
                          {0, 30, 30, 0.25f, 0}, {3, 29, 30, 0.9916667f, 1}, {2, 0, 0, 0.75f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.claimed << " claimed, " << c.used << " used, step " << c.step);
        EXPECT_FLOAT_EQ(Game::TimedRewardPanel::ProgressValue(c.claimed, c.used, c.step), c.bar);
        EXPECT_EQ(Game::TimedRewardPanel::RemainingCount(c.used, c.step), c.remaining);
    }
}

// Adds the scene manager and the panel builder to the session, along with helpers for the inputs
// of a claim: the reward data, the used count and the server's answer.
class TimedRewardTest : public RewardScreenTest
{
protected:
    void SetUp() override
    {
        RewardScreenTest::SetUp();
        // The scene manager on a game object, as the game makes it: the HUD's event count, which
        // the timed-reward answer starts, runs its routine on it.
        Game::GameSceneManager::SetInstance(MakeSceneChild(nullptr, "Scenes")->AddComponent<Game::GameSceneManager>());
    }
    // Child 0 a title, child 1 the progress bar, then the slot container with its template (icon,
    // three labels, the named button and marks), the time and the remaining-count labels.
    Game::TimedRewardPanel* MakePanel()
    {
        // The slot's children are read by index in the tests: 2 amount, 3 requirement, 4 claim
        // button, 5 claimed mark, 7 claimable mark. Only one slot is built here, as the template
        // for the panel's four.
        auto* panel = MakePopup<Game::TimedRewardPanel>(61, [](VexraEngine::Transform* root) {
            MakeSceneChild(root, "Title");
            MakeSceneChild(root, "Progress")->AddComponent<NGUI::UIProgressBar>();
            VexraEngine::Transform* slots = MakeSceneChild(root, "Slots")->get_transform();
            VexraEngine::Transform* slot = MakeSceneChild(slots, "SlotTemplate")->get_transform();
            MakeSceneChild(slot, "Icon")->AddComponent<NGUI::UISprite>();
            MakeSceneChild(slot, "Name")->AddComponent<NGUI::UILabel>();
            MakeSceneChild(slot, "Amount")->AddComponent<NGUI::UILabel>();
            MakeSceneChild(slot, "Requirement")->AddComponent<NGUI::UILabel>();
            MakeSceneChild(slot, "ClaimButton")->AddComponent<NGUI::UIButton>();
            MakeSceneChild(slot, "ClaimedMark");
            MakeSceneChild(slot, "Background")->AddComponent<NGUI::UISprite>();
            MakeSceneChild(slot, "ClaimableMark");
            MakeSceneChild(root, "TimeLeft")->AddComponent<NGUI::UILabel>();
            MakeSceneChild(root, "Remaining")->AddComponent<NGUI::UILabel>();
        });
        // Taken before the popup is activated, because the panel sends its request during the step
        // that follows. A test that sets no 1214 payload gets a panel without reward data and
        // calls Setup itself.
        const size_t before = m_Server->SeenCount();
        EXPECT_NE(PopupManager::GetInstance()->ActivatePopup(61, 0), nullptr);
        Step();
        // The start's request for the reward data (1214) answered before the test goes on.
        EXPECT_TRUE(Answered(before)) << LogText();
        return panel;
    }
    // Four coin rewards of 100 each but slot 3, of a kind no reward has.
    static Game::TimedRewardData* Data(int32_t step)
    {
        // The amounts rise with the slot, 100, 200, 300 and 400, so a slot that showed another
        // slot's reward would give a wrong number. The coins need no item, hence the null.
        auto* data = cv::New<Game::TimedRewardData>();
        data->step = step;
        for (int32_t k = 1; k <= 4; ++k)
            data->slots->Add(cv::New<Game::TimedRewardSlot>(cv::Str(k == 3 ? "nothing" : "coin"), nullptr, 100 * k));
        return data;
    }
    // Sets the count that the panel compares with the step. It does not redraw anything, so a test
    // that looks at the bar or the marks calls RefreshProgress afterwards.
    static void Used(int32_t count)
    {
        Game::SessionRecord* record = Game::SessionRecord::get_Instance();
        record->SetCounts(count, 0);
    }
    // The claim's answer: the new claimed count and a coin grant to the balance given.
    static std::string ClaimAnswer(int32_t claimed, int32_t balance)
    {
        // The record holds the claimed count in F and one entry with the amount 100 and the
        // balance after it as text. The caller picks a balance that fits: from 500 coins, a grant
        // of 100 gives 600.
        auto* record = cv::New<Game::UserValueRecord>(66);
        record->SetF(claimed);
        record->AddEntry(1, cv::Str(), 100, cv::Str(), cv::Str(std::to_string(balance).c_str()));
        return ReplyWriter().Int32(66).Text(Utf8Of(Game::JsonUtil::Serialize(record))).Get();
    }
    // Counts claim requests (code 1400) from the given index on, so the panel's own start request
    // does not matter.
    size_t Claims(size_t from)
    {
        size_t n = 0;
        const std::vector<GameTests::SeenFrame> all = m_Server->Seen();
        for (size_t i = from; i < all.size(); ++i)
            n += all[i].Int("code") == 1400;
        return n;
    }
};

// A 1214 answer (mode 3, no schedules) of timed-reward periods, each record its dates, step and four
// rewards (kind, item, amount).
struct Period
{
    const char* start;
    const char* end;
    int32_t step;
    std::vector<std::tuple<const char*, const char*, int32_t>> rewards;
};

// Writes the fields in the order the client reads them: a fixed head, the number of records, then
// each record in its own part. Records are numbered from 1, which matches the numbers in the
// refusal messages.
std::string PeriodsAnswer(const std::vector<Period>& periods)
{
    ReplyWriter w;
    w.Int32(3).Int32(0).Int32(0).Int32(static_cast<int32_t>(periods.size()));
    for (size_t i = 0; i < periods.size(); ++i)
    {
        w.BeginPart().Int32(static_cast<int32_t>(i + 1)).Text("").Text(periods[i].start).Text(periods[i].end).Int32(periods[i].step);
        for (const auto& [kind, item, amount] : periods[i].rewards)
            w.Text(kind).Text(item).Int32(amount);
        w.EndPart();
    }
    return w.Get();
}

// The start's request brings the rewards: the first record inside its period that reads reaches
// the open popup's Setup and the HUD's event count; a record inside its period with a step below
// 1, a kind no reward has or an amount below 1 is logged and passed over; none leaves the panel
// without data and stops the count.
TEST_F(TimedRewardTest, TheStartsRequestBringsTheCurrentPeriodAndRefusesItsBadRecords)
{
    // A period wide enough to hold the day the test runs, so a record with these dates is judged
    // by its content alone.
    const char* open = "2020-01-01 00:00:00";
    const char* close = "2099-01-01 00:00:00";
    const std::vector<std::tuple<const char*, const char*, int32_t>> good = {
        {"coin", "", 100}, {"gem", "", 5}, {"item_id", "203001", 2}, {"coin", "", 300}};
    // Copies the good rewards and replaces one, so each bad record has a single fault. The index
    // counts from 0 while the log counts rewards from 1: with(1, ...) is reported as reward 2.
    auto with = [&](int32_t slot, std::tuple<const char*, const char*, int32_t> reward) {
        auto rewards = good;
        rewards[slot] = reward;
        return rewards;
    };
    // Record 1 is outside its period, 2 to 4 each have one fault, and 5 and 6 are both good. Their
    // steps differ, 20 and 40, to show that the first good record wins and not the last. The
    // payload must be set before MakePanel, which already sends the request.
    m_Server->SetPayload(1214, PeriodsAnswer({
                                   {"2000-01-01 00:00:00", "2001-01-01 00:00:00", 5, good},
                                   {open, close, 0, good},
                                   {open, close, 30, with(1, {"nothing", "", 5})},
                                   {open, close, 30, with(2, {"item_id", "203001", 0})},
                                   {open, close, 20, good},
                                   {open, close, 40, good},
                               }));
    Game::TimedRewardPanel* panel = MakePanel();
    ASSERT_NE(panel->rewardData, nullptr) << LogText();
    EXPECT_EQ(panel->stepCount, 20) << "the first record that reads";
    // The two SlotAt methods count differently. On the reward data slots start at 1, so 3 is the
    // item_id reward; on the panel they start at 0, so SlotAt(1) below is the second slot with its
    // amount 5.
    Game::TimedRewardSlot* third = panel->rewardData->SlotAt(3);
    EXPECT_EQ(Utf8Of(third->kindName), "item_id");
    EXPECT_EQ(Utf8Of(cv::Str(cv::Cast<System::String>(third->item))), "203001");
    EXPECT_EQ(third->amount, 2);
    EXPECT_EQ(panel->rewardData->SlotAt(1)->item, nullptr) << "a currency's empty item";
    EXPECT_TRUE(panel->SlotAt(3)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Text(panel->SlotAt(1)->GetChild(2)->GetComponent<NGUI::UILabel>()), "5");
    EXPECT_EQ(Game::UIManager::GetInstance()->eventCountLimit, 20);
    const char* refusals[] = {
        "Timed rewards: record 2 of the answer to request 1214 is refused: its step 0 is below 1",
        "Timed rewards: record 3 of the answer to request 1214 is refused: reward 2 has the kind \"nothing\", which is no reward kind",
        "Timed rewards: record 4 of the answer to request 1214 is refused: reward 3 has the amount 0, below 1",
    };
    // A count of exactly one also catches a refusal that is logged again for the same record.
    for (const char* line : refusals)
        EXPECT_EQ(GameTests::LogCount(line), 1u) << line << "\n" << LogText();
    EXPECT_EQ(LogText().find("record 1 of"), std::string::npos) << "a record outside its period is no fault";

    // Nothing current: the open panel keeps what it shows and the count stops.
    m_Server->SetPayload(1214, PeriodsAnswer({{open, close, 0, good}}));
    // The panel is already open, so the request is sent by hand this time. Its only record has
    // step 0 and is refused, which leaves nothing current.
    const size_t before = m_Server->SeenCount();
    ASSERT_TRUE(Game::ServerResultHandlers::Send1214(3, nullptr, nullptr));
    ASSERT_TRUE(Answered(before)) << LogText();
    EXPECT_EQ(panel->stepCount, 20);
    EXPECT_EQ(Game::UIManager::GetInstance()->CountOf(Game::UIManager::kStopBanner), 1);
}

// Checks the layout and texts right after Setup, then the bar and marks at two used counts, one
// below the step and one above it.
TEST_F(TimedRewardTest, TheFourSlotsSitInARowAndShowTheirRewardsAndSteps)
{
    Game::Localization::SetOverride(CV_LIT(Game::TimedRewardPanel::kRequirementKey), CV_LIT(u"after {0}"));
    Game::TimedRewardPanel* panel = MakePanel();
    ASSERT_EQ(panel->slotList->get_Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(panel->SlotAt(i)->get_gameObject()->get_activeSelf()) << "hidden until the data arrive";
    panel->Setup(Data(30));
    // The slots are 160 apart and centred on 0: x = 160 * (i - 1.5), so slot 0 sits at -240 and
    // slot 3 at 240.
    const float xs[] = {-240.0f, -80.0f, 80.0f, 240.0f};
    for (int32_t i = 0; i < 4; ++i)
    {
        VexraEngine::Transform* slot = panel->SlotAt(i);
        EXPECT_FLOAT_EQ(slot->get_localPosition().x, xs[i]);
        EXPECT_EQ(Text(slot->GetChild(2)->GetComponent<NGUI::UILabel>()), std::to_string(100 * (i + 1)));
        EXPECT_EQ(Text(slot->GetChild(3)->GetComponent<NGUI::UILabel>()), "after " + std::to_string(30 * (i + 1)));
        // The button's tag is the slot number counted from 1, the same numbering ClaimSlot takes,
        // while the panel's SlotAt counts from 0.
        EXPECT_EQ(Game::IntTag::ValueOn(slot->GetChild(4)->GetComponent<NGUI::UIButton>(), 0), i + 1);
    }
    // One reward claimed and half the step used: the bar stands at 0.25 + 0.125 and 30 - 15 = 15
    // remain. The step is not reached, so no slot carries the claimable mark.
    Used(15);
    panel->claimedCount = 1;
    panel->RefreshProgress();
    EXPECT_FLOAT_EQ(panel->progressBar->get_value(), 0.375f);
    EXPECT_EQ(Text(panel->remainingLabel), "15");
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(panel->SlotAt(i)->GetChild(7)->get_gameObject()->get_activeSelf()) << "no slot claimable yet";
    // 45 is past the step of 30, so the second quarter is full and no more, and 0 remain. With one
    // reward claimed, the next slot is the second, index 1.
    Used(45);
    panel->RefreshProgress();
    EXPECT_FLOAT_EQ(panel->progressBar->get_value(), 0.5f);
    EXPECT_EQ(Text(panel->remainingLabel), "0");
    EXPECT_TRUE(panel->SlotAt(1)->GetChild(7)->get_gameObject()->get_activeSelf()) << "the next slot";
}

// Each click fails for a different reason, and the state is moved on in between so that the
// earlier reason no longer applies. One count at the end covers all four clicks.
TEST_F(TimedRewardTest, ClicksBeforeTheStepOnAClaimedSlotOrARefusedRewardSendNoClaim)
{
    Game::TimedRewardPanel* panel = MakePanel();
    const size_t before = m_Server->SeenCount();
    // More than the later step of 30, so the used count cannot be why this click is refused; only
    // the missing reward data can.
    Used(40);
    EXPECT_FALSE(panel->ClaimSlot(1)) << "no reward data yet";
    panel->Setup(Data(30));
    Used(29);
    EXPECT_FALSE(panel->ClaimSlot(1));
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "timed_reward_not_yet");
    Used(30);
    // With two claimed and the step reached, slot 2 is behind the player and slot 3 is next in
    // turn. Slot 3 is then refused only for its kind, "nothing", which Data gives to that slot.
    panel->claimedCount = 2;
    EXPECT_FALSE(panel->ClaimSlot(2)) << "claimed already";
    EXPECT_FALSE(panel->ClaimSlot(3)) << "the device refuses the reward: no claim";
    Settle();
    EXPECT_EQ(Claims(before), 0u);
}

// The reward is the claim answer's: nothing is granted when the claim goes out, nor when the server
// refuses it; the answer grants it and gives the claimed count, kept in the parameter store.
TEST_F(TimedRewardTest, TheRewardIsGrantedFromTheClaimsAnswerOnly)
{
    // A new profile with a known balance of 500, so that the grant can be read as an exact number
    // later.
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u""), 0, false);
    profile->SetCurrencyA(500);
    Game::TimedRewardPanel* panel = MakePanel();
    panel->Setup(Data(30));
    Used(30);

    // A result other than 0 makes the server refuse the claim. The same slot is claimed again
    // further down, which works only because the refusal leaves claimedCount at 0.
    m_Server->SetResult(1400, 9);
    size_t before = m_Server->SeenCount();
    ASSERT_TRUE(panel->ClaimSlot(1));
    EXPECT_EQ(profile->GetCurrencyA(), 500) << "nothing granted before the answer";
    ASSERT_TRUE(Answered(before)) << LogText();
    EXPECT_EQ(Claims(before), 1u);
    // The claim is the first frame since the count was taken, so it sits at that index. Its main
    // argument 66 is the code that ClaimAnswer puts in its record.
    const GameTests::SeenFrame sent = m_Server->Seen()[before];
    EXPECT_EQ(sent.Int("mainArg"), 66);
    EXPECT_EQ(profile->GetCurrencyA(), 500) << "a refused claim leaves nothing granted";
    EXPECT_EQ(panel->claimedCount, 0);

    // The result is set back to 0 and the payload now carries a claimed count of 1 and a balance
    // of 600, which are the values expected below.
    m_Server->SetResult(1400, 0);
    m_Server->SetPayload(1400, ClaimAnswer(1, 600));
    before = m_Server->SeenCount();
    ASSERT_TRUE(panel->ClaimSlot(1));
    ASSERT_TRUE(Answered(before)) << LogText();
    EXPECT_EQ(profile->GetCurrencyA(), 600);
    EXPECT_EQ(panel->claimedCount, 1);
    // The store keeps the claimed count as text, so it is compared with "1" and not with a number.
    EXPECT_EQ(Utf8Of(Game::ParameterStore::Get(CV_LIT(Game::TimedRewardPanel::kClaimedKey), nullptr)), "1");
    // The used count goes back to 0 with the claim, so the 30 already used do not count towards
    // the second reward.
    EXPECT_EQ(Game::SessionRecord::get_Instance()->GetUsedCount(), 0) << "the used count starts again";
    EXPECT_FALSE(panel->SlotAt(0)->GetChild(4)->get_gameObject()->get_activeSelf()) << "its button hidden";
    EXPECT_TRUE(panel->SlotAt(0)->GetChild(5)->get_gameObject()->get_activeSelf()) << "its claimed mark shown";
}
}  // namespace RewardScreenTests
