#pragma once
// A test over a freshly built master-data registry: every test starts from the compiled-in rows.
#include <gtest/gtest.h>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Tests/GameTestClasses.h"

namespace GameTests
{
class MasterDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureRuntime();
        Game::ResetSingletonsForTests();
        data = Game::MasterDataRegistry::get_Instance();
    }
    Game::MasterDataRegistry* data = nullptr;
};
}  // namespace GameTests
