#pragma once
// The game tests' fixture (Game/Common/Tests/GameTestClasses.h) with what the game program adds to
// it: the request layer's test classes.
#include "Game/Common/Tests/GameTestClasses.h"

namespace GameTests
{
// The request layer's classes and the test messages (ServerTestMessages.cpp).
void RegisterServerTestClasses(cv::Image* image);
}  // namespace GameTests
