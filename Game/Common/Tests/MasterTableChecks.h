#pragma once
// Checks that the master-table suites share: a seeded random source for repeatable draws, the
// chi-square statistic of drawn counts, the ids and numbers of a table's rows, and a patch that
// must be refused with the table left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/MasterTableCore.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/Tests/GameTestClasses.h"

namespace GameTests
{
// A seeded generator, so that a run of draws is the same every time.
class SeededSource final : public Game::RandomSource
{
public:
    explicit SeededSource(uint32_t seed) : m_Engine(seed) {}
    double NextDouble() override { return std::uniform_real_distribution<double>(0.0, 1.0)(m_Engine); }
    int32_t Next(int32_t low, int32_t high) override
    {
        return std::uniform_int_distribution<int32_t>(low, high - 1)(m_Engine);
    }

private:
    std::mt19937 m_Engine;
};

// The chi-square statistic of the counts of n draws against the chances.
inline double ChiSquare(const std::map<int32_t, int32_t>& counts, const std::map<int32_t, double>& chances, int32_t n)
{
    double sum = 0;
    for (auto& [value, chance] : chances)
    {
        const double expected = chance * n;
        const double observed = counts.count(value) ? counts.at(value) : 0;
        sum += (observed - expected) * (observed - expected) / expected;
    }
    return sum;
}

// The table's count rows are numbered firstNumber on, in row order, under the ids base + number,
// GetRecordByNumber finds each, and neither id 0 nor the base itself is a row.
inline void ExpectIdsFromNumbers(Game::MasterTableCore* table, const char* name, int32_t count, int32_t base,
                                 int32_t firstNumber = 1)
{
    ASSERT_NE(table, nullptr) << name;
    ASSERT_EQ(table->Count(), count) << name;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* keys = cv::As<Game::IMasterRecord>(table->GetRecordAt(i));
        const int32_t number = firstNumber + i;
        ASSERT_EQ(keys->GetId(), base + number) << name << " row " << i;
        ASSERT_EQ(keys->GetNumber(), number) << name;
        ASSERT_EQ(keys->GetSubKey(), 0) << name;
        ASSERT_EQ(table->GetRecordByNumber(number), table->GetRecordAt(i)) << name;
    }
    EXPECT_EQ(table->GetRecord(0), nullptr) << name;
    EXPECT_EQ(Utf8(cv::As<Game::IMasterTableJson>(table)->GetRecordJson(base)), "") << name << ": an absent id";
}

// A patch of a table (its record class name) that must be refused, with a part of the error's text.
struct RefusedPatch
{
    const char* what;
    const char* table;
    const char* json;
    const char* message;
};

// Merges the JSON (a list through MergeAllJson, a record through MergeRecordJson), expecting it
// refused with an error whose text holds message and the table's text unchanged.
inline void ExpectPatchRefused(Game::MasterTableCore* table, const char* what, const char* json, const char* message)
{
    auto* tableJson = cv::As<Game::IMasterTableJson>(table);
    ASSERT_NE(tableJson, nullptr) << what;
    const std::string before = Utf8(tableJson->GetAllJson());
    std::string error;
    try
    {
        if (json[0] == '[')
            tableJson->MergeAllJson(cv::Str(json));
        else
            tableJson->MergeRecordJson(cv::Str(json));
        ADD_FAILURE() << what << ": taken";
    }
    catch (Game::JsonException* e)
    {
        error = Utf8(e->get_Message());
    }
    EXPECT_NE(error.find(message), std::string::npos) << what << ": " << error;
    EXPECT_EQ(Utf8(tableJson->GetAllJson()), before) << what;
}
}  // namespace GameTests
