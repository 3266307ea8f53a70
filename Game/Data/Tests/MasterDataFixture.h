#pragma once
// A test over a freshly built master-data registry: every test starts from the compiled-in rows.
// The fixture sits in memory the collector scans (cv::Scanned), so the managed objects its members
// and those of the fixtures built on it hold stay alive while it lives.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Scanned.h"

namespace GameTests
{
class MasterDataTest : public ::testing::Test, public cv::Scanned
{
protected:
    void SetUp() override
    {
        EnsureRuntime();
        Game::ResetSingletonsForTests();
        data = Game::MasterDataRegistry::get_Instance();
    }
    // Replaces one field of a stored record through a JSON merge of the record's own text.
    template <class Table>
    void Patch(Table* table, int32_t id, const std::string& from, const std::string& to)
    {
        std::string json = Utf8(table->GetRecordJson(id));
        const size_t at = json.find(from);
        ASSERT_NE(at, std::string::npos) << json;
        json.replace(at, from.size(), to);
        ASSERT_TRUE(table->MergeRecordJson(cv::Str(json.c_str())));
    }
    Game::MasterDataRegistry* data = nullptr;
};

// The error lines the game logged while RecordErrors is the log's sink.
inline std::vector<std::string>& Errors()
{
    static std::vector<std::string> errors;
    return errors;
}
inline void RecordErrors(bool error, cv::Str line)
{
    if (error)
        Errors().push_back(Utf8(line));
}

// A random source whose every draw gives its lower bound, or its upper bound less one; the
// bounds asked are recorded.
class EdgeSource final : public Game::RandomSource
{
public:
    bool high = false;
    std::vector<std::pair<int32_t, int32_t>> bounds;
    double NextDouble() override { return high ? 0.999 : 0.0; }
    int32_t Next(int32_t low, int32_t upper) override
    {
        bounds.emplace_back(low, upper);
        return high ? upper - 1 : low;
    }
};
}  // namespace GameTests
