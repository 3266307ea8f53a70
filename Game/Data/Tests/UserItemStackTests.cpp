// The item stack: made without arguments it holds an empty record and no row, and links the row of
// the record's item id only when a query needs it; the other constructions link at once.
#include <gtest/gtest.h>

#include "Game/Data/Items/UserItemStack.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;

// Adds nothing to its base; the empty class gives these tests a suite name of their own.
class UserItemStackTest : public GameTests::MasterDataTest
{
};

TEST_F(UserItemStackTest, ADefaultStackHasNoItemAndNoRowUntilAnItemIdIsSet)
{
    // Nothing up to the stack's first query may link a row, so the fields are read directly before
    // any Get call is made.
    auto* stack = cv::New<UserItemStack>();
    ASSERT_NE(stack->itemData, nullptr);
    EXPECT_EQ(stack->itemData->key, 0);
    EXPECT_EQ(stack->itemData->kind, 0);
    EXPECT_EQ(stack->itemData->itemId, 0);
    EXPECT_EQ(stack->itemData->count, 0);
    EXPECT_EQ(stack->itemData->timeStamp, System::DateTime()) << "the minimum time";
    EXPECT_EQ(stack->itemRow, nullptr) << "nothing is looked up at construction";
    EXPECT_EQ(stack->GetItemId(), 0);
    EXPECT_EQ(stack->GetItemRow(), nullptr);
    EXPECT_EQ(stack->GetCount(), 0);

    stack->itemData->itemId = 203001;
    stack->itemData->count = 4;
    // The field is checked ahead of GetItemId, because that call is what fills it in; in the other
    // order this check would fail.
    EXPECT_EQ(stack->itemRow, nullptr);
    EXPECT_EQ(stack->GetItemId(), 203001) << "the first query links the row";
    ASSERT_NE(stack->itemRow, nullptr);
    EXPECT_EQ(stack->itemRow->id, 203001);
    EXPECT_EQ(stack->GetCount(), 4);

    // Two stacks never share a record.
    EXPECT_NE(cv::New<UserItemStack>()->itemData, cv::New<UserItemStack>()->itemData);
}

TEST_F(UserItemStackTest, TheOtherConstructionsLinkAtOnceAndSwappingRelinks)
{
    auto* made = cv::New<UserItemStack>(20, int64_t{9000000000000001}, 203002, 3);
    ASSERT_NE(made->itemRow, nullptr);
    EXPECT_EQ(made->itemRow->id, 203002);

    // The id 999999 has no row, so this record shows what a linking construction leaves behind
    // when its lookup finds nothing.
    auto* source = cv::New<UserItemData>(20, int64_t{7002}, 999999, 1);
    // The cast to a const record picks the construction that keeps a record of its own, as the
    // pointer comparison below confirms.
    auto* copied = cv::New<UserItemStack>(static_cast<const UserItemData*>(source));
    EXPECT_NE(copied->itemData, source);
    EXPECT_EQ(copied->itemRow, nullptr) << "an id the table lacks";
    EXPECT_EQ(copied->GetItemId(), 0);
    EXPECT_EQ(copied->GetKey(), 0) << "no key without a row";

    // SwapData returns the record held until now, so the old id and key can still be read after
    // the stack has moved on to the row of 203002.
    UserItemData* before = copied->SwapData(made->itemData);
    EXPECT_EQ(before->itemId, 999999);
    EXPECT_EQ(before->key, 7002);
    EXPECT_EQ(copied->GetItemId(), 203002);
    EXPECT_EQ(copied->GetKey(), 9000000000000001) << "a 64-bit key kept exactly";
    // Managed exceptions are thrown as pointers, so the expected type is a pointer too.
    EXPECT_THROW(copied->SwapData(nullptr), System::NullReferenceException*);
}
}  // namespace
