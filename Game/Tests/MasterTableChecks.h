#pragma once
// The master-table suites' checks, kept with the foundations' tests (Game/Common/Tests).
#include "Game/Common/Tests/MasterTableChecks.h"
