/*
 * Sends each line to one destination: the installed sink if there is one, else the engine's Debug
 * class, else stderr when that call throws.
 */
#include "Game/Common/GameLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/DebugClasses.h"

namespace Game::GameLog
{
namespace
{
std::atomic<Sink> gSink{nullptr};

void Write(bool error, cv::Str line)
{
    // Loaded once into a local, so a SetSink(nullptr) on another thread cannot clear the pointer
    // between the test and the call.
    if (Sink sink = gSink.load())
    {
        sink(error, line);
        return;
    }
    try
    {
        if (error)
            VexraEngine::Debug::LogError(line);
        else
            VexraEngine::Debug::Log(line);
        return;
    }
    catch (System::Exception*)
    {
    }
    char* text = cv::StringToUTF8Malloc(line.Get());
    std::fprintf(stderr, "%s%s\n", error ? "error: " : "", text != nullptr ? text : "");
    std::free(text);
}
}  // namespace

void Error(cv::Str line) { Write(true, line); }
void Info(cv::Str line) { Write(false, line); }
void SetSink(Sink sink) { gSink.store(sink); }
}  // namespace Game::GameLog
