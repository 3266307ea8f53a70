#pragma once
// The game tests' fixture (Game/Common/Tests/GameTestClasses.h) with what the programs of the server
// transport and the layers above it add to it: the request layer's test classes.
#include <string>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Collections.h"

namespace GameTests
{
// The request layer's classes and the test messages (ServerTestMessages.cpp).
void RegisterServerTestClasses(cv::Image* image);

// A record class's key list as one text, the keys joined by commas.
inline std::string KeyList(cv::List<cv::Str>* keys)
{
    std::string text;
    for (cv::Str key : *keys)
        text += (text.empty() ? "" : ",") + Utf8(key);
    return text;
}
}  // namespace GameTests
