#pragma once
// A battle test fixture over the master data whose tests make objects that nothing holds once the
// helper that made them returns: Keep holds each in the fixture's list until the test ends, and
// the unit list starts and ends empty.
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
        Game::BattleUnitList::get_Instance()->Clear();
    }
    void TearDown() override
    {
        Game::BattleUnitList::get_Instance()->Clear();
    }
    template <class T>
    T* Keep(T* made)
    {
        kept->Add(made);
        return made;
    }
    cv::List<System::Object*>* kept = nullptr;
};
}  // namespace GameTests
