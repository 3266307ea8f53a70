// The notice queue: arrival order, the count's notice (queued, never in the banner), the typed
// notices' formats and the item notice's rarity texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Common/Singleton.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/UI/Notices/NoticeQueue.h"
#include "Game/UI/Manager/UIManager.h"

namespace
{
using Game::Localization;
using Game::NoticeQueue;

class NoticeQueueTest : public ::testing::Test
{
protected:
    // The name overrides follow the key pattern of an id and "_name", so the argument "31" of a
    // coded notice comes out as "the Old Mine". Rarity n reads as n asterisks, which lets a test
    // tell the rarities apart by length.
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        Game::ResetSingletonsForTests();
        Localization::ClearOverrides();
        Localization::SetOverride(cv::Str("notice_format_101"), cv::Str("{0} cleared {1}"));
        Localization::SetOverride(cv::Str("notice_format_104"), cv::Str("{0} got {1} ({2}) x{3}"));
        Localization::SetOverride(cv::Str("notice_count"), cv::Str("{0} unread"));
        Localization::SetOverride(cv::Str("31_name"), cv::Str("the Old Mine"));
        Localization::SetOverride(cv::Str("7001_name"), cv::Str("Ember Blade"));
        for (int32_t rarity = 1; rarity <= 5; ++rarity)
            Localization::SetOverride(cv::Str(("notice_rarity_" + std::to_string(rarity)).c_str()),
                                      cv::Str(std::string(static_cast<size_t>(rarity), '*').c_str()));
    }
    // The lookup and the overrides are set through static calls and would outlive the test, so
    // both are taken back here.
    void TearDown() override
    {
        NoticeQueue::SetRarityLookup(nullptr);
        Localization::ClearOverrides();
        Game::ResetSingletonsForTests();
    }
    // Empties the queue as it reads, so a test can compare its content only once.
    static std::vector<std::string> TakeAll()
    {
        std::vector<std::string> texts;
        NoticeQueue* queue = NoticeQueue::get_Instance();
        while (queue->HasNotices())
            texts.push_back(GameTests::Utf8(queue->TakeNext()));
        return texts;
    }
    static int32_t Banners() { return Game::UIManager::GetInstance()->CountOf(Game::UIManager::kBannerText); }
};

TEST_F(NoticeQueueTest, NoticesComeBackInArrivalOrderAndShowInTheBanner)
{
    NoticeQueue::AddNotice(cv::Str("Ayla"), cv::Str("See you"));
    NoticeQueue::AddCodedNotice(cv::Str("Bo"), cv::Str("31").Get(), 101);
    // A null sender leaves out the name and the ": " after it.
    NoticeQueue::AddNotice(cv::Str(), cv::Str("Maintenance at noon"));
    NoticeQueue::AddCodedNotice(cv::Str("Bo"), cv::Str("31").Get(), 105);  // no such code: nothing
    EXPECT_EQ(Banners(), 3);
    EXPECT_EQ(TakeAll(), (std::vector<std::string>{"Ayla: See you", "Bo cleared the Old Mine", "Maintenance at noon"}));
    EXPECT_FALSE(NoticeQueue::get_Instance()->HasNotices());
}

TEST_F(NoticeQueueTest, TheCountIsQueuedWithBothActionsButNotShown)
{
    // The lambdas hold only the pointer, so the array has to outlive both delegates.
    int32_t* runs = new int32_t[2]{0, 0};
    NoticeQueue* queue = NoticeQueue::get_Instance();
    queue->onNotice = cv::Delegate<void()>::FromLambda([runs] { ++runs[0]; });
    queue->onCountChanged = cv::Delegate<void()>::FromLambda([runs] { ++runs[1]; });
    NoticeQueue::SetCount(12);
    // The count is the number last set, not the queue's length: it is 12 while a single notice
    // waits.
    EXPECT_EQ(queue->get_Count(), 12);
    EXPECT_EQ(runs[0], 1);
    EXPECT_EQ(runs[1], 1);
    EXPECT_EQ(Banners(), 0);
    EXPECT_EQ(TakeAll(), std::vector<std::string>{"12 unread"});
    // Both actions are unset before the array is deleted; the SetCount after that would otherwise
    // write through them.
    queue->onNotice = nullptr;
    queue->onCountChanged = nullptr;
    NoticeQueue::SetCount(3);  // unset actions are skipped
    delete[] runs;
}

TEST_F(NoticeQueueTest, AnItemNoticeNamesItsRarityWithOneForTheUnknown)
{
    // Gives 5 for item 7001, 0 for 7002 and 6 for the rest, so the last two fall just outside 1 to
    // 5 on either side. Both then take the text of rarity 1.
    NoticeQueue::SetRarityLookup([](int32_t itemId) { return itemId == 7001 ? 5 : itemId == 7002 ? 0 : 6; });
    // The argument is the item id and the amount with a comma between: "7001,2" fills {1} with the
    // item's name and {3} with 2.
    NoticeQueue::AddCodedNotice(cv::Str("Cy"), cv::Str("7001,2").Get(), 104);
    NoticeQueue::AddCodedNotice(cv::Str("Cy"), cv::Str("7002,1").Get(), 104);
    NoticeQueue::AddCodedNotice(cv::Str("Cy"), cv::Str("7003,1").Get(), 104);
    const std::vector<std::string> texts = TakeAll();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Cy got Ember Blade (*****) x2");
    // Item 7002 has no name override, so the text key itself appears in the notice.
    EXPECT_EQ(texts[1], "Cy got 7002_name (*) x1");
    EXPECT_EQ(texts[2], "Cy got 7003_name (*) x1");
}
}  // namespace
