// The entry selection state over the compiled-in entry catalog: starting, selecting, an entry id
// without a row (bad input from the server's session data), id 0 and the reset.
#include "Game/Server/Records/EntrySelectionState.h"
#include "Game/Server/Stores/JsonDateHelper.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
class EntrySelectionTest : public GameTests::MasterDataTest
{
};

TEST_F(EntrySelectionTest, SelectingCopiesTheRowsStepAndTextAndAnUnknownIdKeepsThem)
{
    Game::EntryCatalogTable* catalog = data->get_EntryCatalogTable();
    Game::EntryCatalogRecord* third = catalog->Get(600003);
    Game::EntryCatalogRecord* late = catalog->Get(600253);
    ASSERT_NE(third, nullptr);
    ASSERT_NE(late, nullptr);

    auto* state = cv::New<Game::EntrySelectionState>();
    EXPECT_EQ(state->GetProgress()->value, -1);
    state->Reset();
    auto* payload = cv::New<cv::Dictionary<cv::Str, System::Object*>>();
    EXPECT_TRUE(state->Begin(payload, 2, 600003));
    EXPECT_EQ(state->GetStep()->payload, payload);
    EXPECT_EQ(state->GetStep()->kind, 2);
    EXPECT_EQ(state->entry, third);
    EXPECT_EQ(state->entryValue, third->step);
    EXPECT_TRUE(state->entryText == third->key5);

    const struct
    {
        int32_t id;
        bool found;
        Game::EntryCatalogRecord* entry;  // the row kept afterwards
        Game::EntryCatalogRecord* values;  // the row the copied values come from
    } cases[] = {
        {600253, true, late, late},
        {0, false, late, late},           // id 0: nothing changes
        {999999, false, nullptr, late},   // no row: the row goes, the values stay
        {-5, false, nullptr, late},
        {600003, true, third, third},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(state->SelectEntry(c.id), c.found) << c.id;
        EXPECT_EQ(state->entry, c.entry) << c.id;
        EXPECT_EQ(state->entryValue, c.values->step) << c.id;
        EXPECT_TRUE(state->entryText == c.values->key5) << c.id;
    }
    EXPECT_TRUE(state->ChangeEntry(424242));
    EXPECT_EQ(state->entry, nullptr);

    // Begin with an id without row still answers true; Reset keeps the payload.
    state->GetProgress()->count = 4;
    EXPECT_TRUE(state->Begin(payload, 1, 777));
    EXPECT_EQ(state->entry, nullptr);
    EXPECT_EQ(state->GetProgress()->count, 0);
    state->GetStep()->position = 3;
    state->Reset();
    EXPECT_EQ(state->GetStep()->payload, payload);
    EXPECT_EQ(state->GetStep()->position, 0);
    EXPECT_EQ(state->GetProgress()->value, -1);
    EXPECT_EQ(state->entryValue, 0);
    EXPECT_EQ(GameTests::Utf8(state->entryText), "");
    EXPECT_TRUE(Game::EntrySelectionState::AsBool(-1));
    EXPECT_FALSE(Game::EntrySelectionState::AsBool(0));
}

TEST_F(EntrySelectionTest, AStateWithoutItsRecordsIsANullReference)
{
    auto* state = cv::New<Game::EntrySelectionState>();
    state->SetStep(nullptr);
    EXPECT_THROW(state->Begin(nullptr, 1, 600001), System::NullReferenceException*);
}

TEST_F(EntrySelectionTest, TheEntryMessageRecordStartsAtItsDefaultsAndKeepsItsValuesThroughJson)
{
    auto* fresh = cv::New<Game::EntryMessageRecord>();
    EXPECT_EQ(GameTests::Utf8(Game::JsonDateHelper::SerializeWith(fresh)),
              "{\"value1\":0,\"value2\":0,\"value3\":1,\"value4\":0}");

    // The 8-byte value keeps values beyond 32 bits.
    auto* back = static_cast<Game::EntryMessageRecord*>(Game::JsonDateHelper::DeserializeWith(
        CV_LIT(u"{\"value1\":-8589934593,\"value2\":7,\"value3\":0,\"value4\":-2}"), Game::EntryMessageRecord::StaticClass()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value1, -8589934593LL);
    EXPECT_EQ(back->value2, 7);
    EXPECT_EQ(back->value3, 0);
    EXPECT_EQ(back->value4, -2);
}
}  // namespace
