// The two-field record: value equality by the default comparers, its fixed hash mix, its text.
#include <gtest/gtest.h>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Common/TwoFieldRecord.h"

namespace
{
using IntText = Game::TwoFieldRecord<int32_t, cv::Str>;
using TextText = Game::TwoFieldRecord<cv::Str, cv::Str>;

class TwoFieldRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

TEST_F(TwoFieldRecordTest, RecordsOfEqualValuesAreEqualAndHashAlike)
{
    IntText* a = IntText::New(3, cv::Str("gems"));
    EXPECT_TRUE(a->Equals(IntText::New(3, cv::Str("gems"))));
    EXPECT_EQ(a->GetHashCode(), IntText::New(3, cv::Str("gems"))->GetHashCode());
    EXPECT_FALSE(a->Equals(IntText::New(3, cv::Str("coins")))) << "differs in the second value only";
    EXPECT_FALSE(a->Equals(IntText::New(4, cv::Str("gems"))));
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_FALSE(a->Equals(TextText::New(cv::Str("3"), cv::Str("gems")))) << "another record type";

    IntText* empty = IntText::New(0, cv::Str());
    EXPECT_TRUE(empty->Equals(IntText::New(0, cv::Str())));
    EXPECT_EQ(empty->GetHashCode(), -695375443) << "both values hash to 0";
    EXPECT_EQ(GameTests::Utf8(empty->ToString()), "{ first = 0, second =  }");
    EXPECT_EQ(GameTests::Utf8(a->ToString()), "{ first = 3, second = gems }");
}
}  // namespace
