// The parameter bag: case-blind keys in first-stored order, exact-type reads, payload bags and
// shared entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using Game::ParamBag;
using GameTests::Rarity;

class ParamBagTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

enum class Outcome
{
    Value,
    NullReference,
    InvalidCast,
};

template <class F>
Outcome Try(F read, int64_t& value)
{
    try
    {
        value = read();
        return Outcome::Value;
    }
    catch (System::InvalidCastException*)
    {
        return Outcome::InvalidCast;
    }
    catch (System::NullReferenceException*)
    {
        return Outcome::NullReference;
    }
}

TEST_F(ParamBagTest, TypedReadsAreExact)
{
    auto* bag = cv::New<ParamBag>();
    bag->Set(CV_LIT(u"Level"), cv::BoxValue<int32_t>(3));
    bag->Set(CV_LIT(u"stamp"), cv::BoxValue<int64_t>(1LL << 40));
    bag->Set(CV_LIT(u"flag"), cv::BoxValue<uint8_t>(7));
    bag->Set(CV_LIT(u"kind"), cv::BoxValue<Rarity>(static_cast<Rarity>(3)));
    bag->Set(CV_LIT(u"none"), nullptr);
    bag->Set(CV_LIT(u"name"), CV_LIT(u"abc"));
    const struct
    {
        const char* what;
        int64_t (*read)(ParamBag*);
        Outcome outcome;
        int64_t value;
    } cases[] = {
        {"int32 under another case", [](ParamBag* b) -> int64_t { return b->GetInt(CV_LIT(u"level")); }, Outcome::Value, 3},
        {"int32 read as int64", [](ParamBag* b) -> int64_t { return b->GetLong(CV_LIT(u"LEVEL")); }, Outcome::InvalidCast, 0},
        {"int32 read as int64, with fallback", [](ParamBag* b) -> int64_t { return b->GetLongOrDefault(CV_LIT(u"level"), 0); }, Outcome::InvalidCast, 0},
        {"int64 read as int32", [](ParamBag* b) -> int64_t { return b->GetInt(CV_LIT(u"stamp")); }, Outcome::InvalidCast, 0},
        {"int64", [](ParamBag* b) -> int64_t { return b->GetLong(CV_LIT(u"Stamp")); }, Outcome::Value, 1LL << 40},
        {"byte read as int32", [](ParamBag* b) -> int64_t { return b->GetInt(CV_LIT(u"flag")); }, Outcome::InvalidCast, 0},
        {"byte", [](ParamBag* b) -> int64_t { return b->GetByteOrDefault(CV_LIT(u"flag"), 1); }, Outcome::Value, 7},
        {"enum as its underlying int32", [](ParamBag* b) -> int64_t { return b->GetInt(CV_LIT(u"kind")); }, Outcome::Value, 3},
        {"absent key, fallback", [](ParamBag* b) -> int64_t { return b->GetIntOrDefault(CV_LIT(u"missing"), 7); }, Outcome::Value, 7},
        {"absent key, no fallback", [](ParamBag* b) -> int64_t { return b->GetInt(CV_LIT(u"missing")); }, Outcome::NullReference, 0},
        {"null value ignores the fallback", [](ParamBag* b) -> int64_t { return b->GetIntOrDefault(CV_LIT(u"none"), 7); }, Outcome::NullReference, 0},
        {"text read as int32", [](ParamBag* b) -> int64_t { return b->GetInt(CV_LIT(u"name")); }, Outcome::InvalidCast, 0},
        {"text read as a bag", [](ParamBag* b) -> int64_t { return b->GetObject<ParamBag>(CV_LIT(u"name")) != nullptr; }, Outcome::InvalidCast, 0},
        {"null text is null, not the fallback",
         [](ParamBag* b) -> int64_t { return b->GetObjectOrDefault<System::String>(CV_LIT(u"none"), CV_LIT(u"x")) == nullptr; },
         Outcome::Value, 1},
    };
    for (const auto& c : cases)
    {
        int64_t value = 0;
        EXPECT_EQ(c.outcome, Try([&] { return c.read(bag); }, value)) << c.what;
        if (c.outcome == Outcome::Value)
        {
            EXPECT_EQ(c.value, value) << c.what;
        }
    }
    EXPECT_TRUE(bag->Contains(CV_LIT(u"LEVEL")));
    EXPECT_EQ(GameTests::Utf8(bag->GetText(CV_LIT(u"NAME"))), "abc");
}

TEST_F(ParamBagTest, EntriesKeepTheirFirstStoredOrder)
{
    auto* bag = cv::New<ParamBag>();
    bag->Set(CV_LIT(u"first"), cv::BoxValue<int32_t>(1));
    bag->Set(CV_LIT(u"second"), cv::BoxValue<int32_t>(2));
    bag->Set(CV_LIT(u"third"), cv::BoxValue<int32_t>(3));
    bag->Set(CV_LIT(u"FIRST"), cv::BoxValue<int32_t>(10));
    cv::Array<Game::ParamBagEntry*>* entries = bag->ToArray();
    ASSERT_EQ(entries->Length(), 3);
    const char* keys[] = {"first", "second", "third"};
    const int32_t values[] = {10, 2, 3};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(GameTests::Utf8((*entries)[i]->first), keys[i]) << "the first-stored spelling stays";
        EXPECT_EQ(cv::UnboxAs<int32_t>((*entries)[i]->second), values[i]);
    }

    static std::vector<std::string> visited;
    visited.clear();
    bag->ForEach(cv::Delegate<bool(cv::Str, System::Object*)>::FromLambda([](cv::Str key, System::Object*) {
        visited.push_back(GameTests::Utf8(key));
        return visited.size() < 2;
    }));
    EXPECT_EQ(visited, (std::vector<std::string>{"first", "second"})) << "the walk stops after the first false";
    EXPECT_THROW(bag->Set(cv::Str(), nullptr), System::ArgumentNullException*);
}

// Small bags compare keys, larger ones keep a folded-key table: both find the same keys.
TEST_F(ParamBagTest, KeysIgnoreCaseInSmallAndLargeBags)
{
    for (const int32_t size : {3, Game::ParamBagEntries::kIndexedFrom - 1, Game::ParamBagEntries::kIndexedFrom, 20})
    {
        auto* bag = cv::New<ParamBag>();
        bag->Set(CV_LIT(u"caf\u00e9"), cv::BoxValue<int32_t>(-1));
        for (int32_t i = 1; i < size; ++i)
            bag->Set(cv::Str(cv::NewStringUTF8(("key" + std::to_string(i)).c_str())), cv::BoxValue<int32_t>(i));
        bag->Set(CV_LIT(u"CAF\u00c9"), cv::BoxValue<int32_t>(-2));
        bag->Set(CV_LIT(u"KEY1"), cv::BoxValue<int32_t>(100));
        ASSERT_EQ(bag->get_Count(), size) << size << " keys: replacing adds no entry";
        EXPECT_EQ(bag->GetIntOrDefault(CV_LIT(u"Caf\u00e9"), 0), -2) << size << " keys: Latin-1 letters fold";
        EXPECT_EQ(bag->GetIntOrDefault(CV_LIT(u"key"), 0), 0) << size << " keys: a prefix is another key";
        EXPECT_EQ(bag->GetIntOrDefault(CV_LIT(u"caf\u00f7"), 0), 0) << size << " keys: the division sign is no letter";
        EXPECT_EQ(GameTests::Utf8((*bag->ToArray())[0]->first), "caf\u00e9") << size << " keys: the first spelling stays first";
        if (size > 1)
        {
            EXPECT_EQ(bag->GetIntOrDefault(CV_LIT(u"kEy1"), 0), 100) << size << " keys";
            EXPECT_EQ(GameTests::Utf8((*bag->ToArray())[1]->first), "key1") << size << " keys";
        }
        for (int32_t i = 2; i < size; ++i)
            EXPECT_EQ(bag->GetIntOrDefault(cv::Str(cv::NewStringUTF8(("KEY" + std::to_string(i)).c_str())), 0), i) << size << " keys";
        EXPECT_THROW(bag->Contains(cv::Str()), System::ArgumentNullException*) << size << " keys";
    }
}

TEST_F(ParamBagTest, PayloadBagsAndSharedEntries)
{
    auto* payload = cv::New<ParamBag>();
    auto* bag = cv::New<ParamBag>(static_cast<System::Object*>(payload));
    bag->Set(CV_LIT(u"k"), cv::BoxValue<int32_t>(1));
    EXPECT_FALSE(bag->Contains(CV_LIT(u"k")));
    EXPECT_EQ(bag->Get(CV_LIT(u"k")), nullptr);
    EXPECT_EQ(bag->ToArray()->Length(), 0);
    EXPECT_EQ(bag->GetIntOrDefault(CV_LIT(u"k"), 5), 5);
    EXPECT_THROW(bag->GetInt(CV_LIT(u"k")), System::NullReferenceException*);
    EXPECT_EQ(bag->GetPayloadAs<ParamBag>(), payload);
    EXPECT_THROW(bag->GetPayloadAs<Game::ResponseBag>(), System::InvalidCastException*);

    auto* original = cv::New<ParamBag>();
    auto* shared = cv::New<ParamBag>(original);
    shared->Set(CV_LIT(u"seen"), CV_LIT(u"yes"));
    EXPECT_EQ(GameTests::Utf8(original->GetText(CV_LIT(u"SEEN"))), "yes");
    EXPECT_THROW(cv::New<ParamBag>(static_cast<ParamBag*>(nullptr)), System::NullReferenceException*);

    auto* answer = cv::New<Game::ResponseBag>();
    answer->Set(CV_LIT(u"none"), nullptr);
    EXPECT_EQ(GameTests::Utf8(answer->GetString(CV_LIT(u"absent"))), "");
    EXPECT_EQ(GameTests::Utf8(answer->GetString(CV_LIT(u"none"))), "");
}
}  // namespace
