// The parked-notification file: records written and read back field for field (local fire dates
// stored as UTC, a missing badge read as -1), and hostile files (a huge count, an over-long text,
// a broken-off record) refused with the records read before the damage kept and nothing
// allocated beyond the file's size.
#include <gtest/gtest.h>

#include "Game/Device/ParkedNotifications.h"
#include "Game/Common/Tests/GameTestClasses.h"

namespace
{
// Makes a record whose body has a line break and a two-byte UTF-8 character, so a format that
// ended texts at a line or confused characters with bytes would fail. With `ticks` 0 the date is
// the default one and `kind` is not used.
Game::ParkedNotification* ParkedRecord(const char* action, int64_t ticks, System::DateTimeKind kind, int32_t badge)
{
    auto* record = cv::New<Game::ParkedNotification>();
    record->action = cv::Str(action);
    record->body = cv::Str("T\nbody \xc3\xa9");
    record->fireDate = ticks != 0 ? System::DateTime(ticks, kind) : System::DateTime();
    record->repeatUnit = 16;
    record->sound = cv::Str("Sounds/chime");
    record->userInfo = cv::New<Game::NotificationTextMap>();
    record->userInfo->set_Item(cv::Str("id"), cv::Str("7"));
    record->badge = badge;
    return record;
}

// Taking ints lets the cases write bytes such as 0xff, which a braced list of signed chars would
// reject as narrowing.
std::string ByteString(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}
}  // namespace

TEST(ParkedNotifications, RecordsComeBackFieldForField)
{
    GameTests::EnsureRuntime();
    auto* list = cv::New<Game::ParkedList>();
    const int64_t ticks = System::DateTime(2030, 5, 6, 7, 8, 9, System::DateTimeKind::Utc).get_Ticks();
    list->Add(ParkedRecord("A", ticks, System::DateTimeKind::Utc, 3));
    list->Add(ParkedRecord("B", 0, System::DateTimeKind::Unspecified, -1));
    // The same instant as record A, given in local time. Its ticks depend on the machine's time
    // zone, so the checks below compare it after converting back to UTC.
    list->Add(ParkedRecord("C", System::DateTime(ticks, System::DateTimeKind::Utc).ToLocalTime().get_Ticks(),
                     System::DateTimeKind::Local, 0));
    const std::string bytes = Game::WriteParkedNotifications(list);
    // The file starts with the record count as four bytes, lowest first.
    ASSERT_EQ(bytes.substr(0, 4), ByteString({3, 0, 0, 0}));
    auto* back = cv::New<Game::ParkedList>();
    std::string error;
    ASSERT_TRUE(Game::ReadParkedNotifications(bytes, back, error)) << error;
    ASSERT_EQ(back->get_Count(), 3);
    EXPECT_EQ(GameTests::Utf8((*back)[0]->body), "T\nbody \xc3\xa9");
    EXPECT_EQ((*back)[0]->fireDate.get_Ticks(), ticks);
    EXPECT_EQ((*back)[0]->fireDate.get_Kind(), System::DateTimeKind::Utc);
    EXPECT_EQ((*back)[0]->badge, 3);
    EXPECT_EQ((*back)[1]->fireDate.get_Ticks(), 0);
    EXPECT_EQ((*back)[1]->badge, -1);
    EXPECT_EQ((*back)[2]->fireDate.get_Kind(), System::DateTimeKind::Local);
    EXPECT_EQ((*back)[2]->fireDate.ToUniversalTime().get_Ticks(), ticks);
    EXPECT_EQ((*back)[2]->repeatUnit, 16);
    EXPECT_EQ(GameTests::Utf8((*back)[2]->userInfo->get_Item(cv::Str("id"))), "7");
    // A last record that stops where its badge would begin has badge -1.
    auto* cut = cv::New<Game::ParkedList>();
    // The badge is the record's last four bytes. Record C was written with badge 0, so the -1 read
    // here can only be the default, and the shortened file still counts as a good one.
    ASSERT_TRUE(Game::ReadParkedNotifications(bytes.substr(0, bytes.size() - 4), cut, error)) << error;
    EXPECT_EQ((*cut)[2]->badge, -1);
}

TEST(ParkedNotifications, HostileFilesKeepWhatWasReadBeforeTheDamage)
{
    GameTests::EnsureRuntime();
    auto* list = cv::New<Game::ParkedList>();
    list->Add(ParkedRecord("A", 0, System::DateTimeKind::Unspecified, 1));
    list->Add(ParkedRecord("B", 0, System::DateTimeKind::Unspecified, 2));
    const std::string good = Game::WriteParkedNotifications(list);
    // The two records differ only in a one-letter action, the date being absent in both, and in
    // the badge's value, so they are equally long and half of what follows the count is the first
    // one.
    const std::string firstRecord = good.substr(4, (good.size() - 4) / 2);
    const struct
    {
        // `kept` is the number of records expected in the list after the refusal. A huge count
        // keeps none although a good record follows it. The broken-off file loses twelve bytes,
        // more than the badge's four, so it does not end at the one place where a short record is
        // allowed.
        const char* name;
        std::string bytes;
        int32_t kept;
    } cases[] = {
        {"empty", "", 0},
        {"huge count", ByteString({0xff, 0xff, 0xff, 0x7f}) + firstRecord, 0},
        {"negative count", ByteString({0xff, 0xff, 0xff, 0xff}), 0},
        {"over-long text", ByteString({1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f}) + std::string(20, 'x'), 0},
        {"endless length", ByteString({1, 0, 0, 0}) + std::string(20, '\xff'), 0},
        {"second record broken off", good.substr(0, good.size() - 12), 1},
        {"huge user info count", ByteString({1, 0, 0, 0, 0, 0}) + std::string(8, '\0') + std::string(4, '\0') +
                                     ByteString({0, 0xff, 0xff, 0xff, 0x7f}) + std::string(16, 'x'), 0},
        {"date out of range", ByteString({1, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x3f}) +
                                  std::string(12, '\0'), 0},
    };
    for (const auto& c : cases)
    {
        auto* read = cv::New<Game::ParkedList>();
        std::string error;
        // False does not mean an empty list: the records read before the damage stay in it, so a
        // caller can still use them along with the error text.
        EXPECT_FALSE(Game::ReadParkedNotifications(c.bytes, read, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(read->get_Count(), c.kept) << c.name;
    }
}
