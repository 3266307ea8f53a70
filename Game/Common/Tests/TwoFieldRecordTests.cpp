// The two-field record: value equality by the default comparers, its fixed hash mix, its text; the
// generator base hands out a fresh enumerator on every call.
#include <gtest/gtest.h>

#include "Game/Common/GeneratorBase.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Common/TwoFieldRecord.h"

namespace GameTests
{
// A generator of a countdown from its captured start.
class CountdownGenerator final : public Game::GeneratorBase<int32_t>
{
public:
    int32_t from = 0;
    cv::Coroutine GetTypedEnumerator() override
    {
        // The counter lives in the coroutine, so enumerators of one generator share nothing but
        // the start value. A start of 3 yields 3, 2, 1; zero or a negative start yields nothing.
        for (int32_t i = from; i > 0; --i)
            co_yield i;
    }
    CV_CLASS(CountdownGenerator, Game::GeneratorBase<int32_t>, CV_NONSERIALIZED(from));
};

}  // namespace GameTests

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
    // Null and a record of other type arguments are answered with false, not with an exception.
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_FALSE(a->Equals(TextText::New(cv::Str("3"), cv::Str("gems")))) << "another record type";

    IntText* empty = IntText::New(0, cv::Str());
    EXPECT_TRUE(empty->Equals(IntText::New(0, cv::Str())));
    // With both values hashing to 0 the result comes from the mix alone, so a change to its
    // constants shows up here.
    EXPECT_EQ(empty->GetHashCode(), -695375443) << "both values hash to 0";
    EXPECT_EQ(GameTests::Utf8(empty->ToString()), "{ first = 0, second =  }");
    EXPECT_EQ(GameTests::Utf8(a->ToString()), "{ first = 3, second = gems }");
}

// Reads on from wherever the enumerator stands, since MoveNext comes before the first read: a
// fresh one gives the whole sequence, a started one just the rest. The untyped Current hands out
// boxed values, hence the unboxing.
std::vector<int32_t> Drain(System::Collections::IEnumerator* enumerator)
{
    std::vector<int32_t> values;
    while (enumerator->MoveNext())
        values.push_back(cv::UnboxAs<int32_t>(enumerator->get_Current()));
    return values;
}

TEST_F(TwoFieldRecordTest, AGeneratorsUntypedEnumeratorIsANewTypedOneOnEveryCall)
{
    auto* generator = cv::New<GameTests::CountdownGenerator>();
    generator->from = 3;
    System::Collections::IEnumerable* enumerable = generator;
    System::Collections::IEnumerator* first = enumerable->GetEnumerator();
    // Takes the 3 from the first enumerator before the second exists. If both calls returned one
    // shared enumerator, the second could not begin at 3 again.
    ASSERT_TRUE(first->MoveNext());
    System::Collections::IEnumerator* second = enumerable->GetEnumerator();
    EXPECT_NE(first, second);
    EXPECT_EQ(Drain(second), (std::vector<int32_t>{3, 2, 1})) << "the second starts afresh";
    EXPECT_EQ(Drain(first), (std::vector<int32_t>{2, 1})) << "the first goes on where it was";
    EXPECT_EQ(Drain(generator->GetTypedEnumerator().AsEnumerator()), (std::vector<int32_t>{3, 2, 1}));
}
}  // namespace
