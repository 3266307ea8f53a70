#pragma once
// The game's lines to the engine's log. Where the engine's log is not bound (the game's tools and
// its own tests run without the native bindings), a line goes to stderr instead; a sink installed
// with SetSink (tests) receives every line in place of both.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/String.h"

namespace Game::GameLog
{
void Error(cv::Str line);
void Info(cv::Str line);
using Sink = void (*)(bool error, cv::Str line);
void SetSink(Sink sink);
}  // namespace Game::GameLog
