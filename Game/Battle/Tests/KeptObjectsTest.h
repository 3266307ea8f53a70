#pragma once
// A battle test fixture over the master data whose test bodies keep managed objects in locals
// across allocations: Keep holds each by the fixture's strong handle until the test ends (the
// test's locals and vectors are no collector roots), and the unit list starts and ends empty.
#include "Game/Battle/BattleUnit.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Kits/Corvic/Collections.h"

namespace GameTests
{
class KeptObjectsTest : public MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        kept = cv::New<cv::List<System::Object*>>();
        keptHandle = cv::NewStrongHandle(kept);
        Game::BattleUnitList::get_Instance()->Clear();
    }
    void TearDown() override
    {
        Game::BattleUnitList::get_Instance()->Clear();
        cv::FreeHandle(keptHandle);
    }
    template <class T>
    T* Keep(T* made)
    {
        kept->Add(made);
        return made;
    }
    cv::List<System::Object*>* kept = nullptr;
    uint32_t keptHandle = 0;
};
}  // namespace GameTests
