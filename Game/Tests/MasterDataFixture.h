#pragma once
// The master-data tests' fixture, kept with the data layer's tests (Game/Data/Tests).
#include "Game/Data/Tests/MasterDataFixture.h"
