#pragma once
// The game tests' fixture (Game/Common/Tests/GameTestClasses.h) with what the programs of the server
// transport and the layers above it add to it: the request layer's test classes.
#include "Game/Common/Tests/GameTestClasses.h"

namespace GameTests
{
// The request layer's classes and the test messages (ServerTestMessages.cpp).
void RegisterServerTestClasses(cv::Image* image);
}  // namespace GameTests
