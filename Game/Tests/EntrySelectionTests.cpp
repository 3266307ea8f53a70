// The entry selection state over the compiled-in entry catalog: starting, selecting, an entry id
// without a row (bad input from the server's session data), id 0 and the reset.
#include "Game/Server/EntrySelectionState.h"
#include "Game/Tests/MasterDataFixture.h"

namespace
{
class EntrySelectionTest : public GameTests::MasterDataTest
{
};
}  // namespace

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
