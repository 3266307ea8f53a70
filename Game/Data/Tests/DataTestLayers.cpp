// What the master data's test program registers into the fixture's image: the device services'
// classes, then the data model's; after the foundations' test classes, the tests' own master table.
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Data/DataClasses.h"
#include "Game/Device/DeviceClasses.h"
#include "MasterRows/Tests/TestRowsTable.h"

namespace GameTests
{
void RegisterLayerClasses(cv::Image* image)
{
    Game::RegisterDeviceClasses(image);
    Game::RegisterDataClasses(image);
}

// The table only the tests use, made from Tests/Rows by the same rule as the game's.
void RegisterLayerTestClasses(cv::Image* image)
{
    cv::RegisterClass<Game::TestRowsRecord>(image);
    cv::RegisterClass<Game::MasterTable<Game::TestRowsRecord>>(image);
    cv::RegisterClass<Game::TestRowsTable>(image);
}
}  // namespace GameTests
