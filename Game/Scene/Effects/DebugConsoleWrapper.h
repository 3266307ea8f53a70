/*
 * Gives game code one static entry point to the engine's debug functions. The class holds no state
 * and adds no checks, filtering or formatting, so a call behaves as the matching engine overload
 * does with the same arguments, and the calls need no set-up or order among themselves. Callers
 * choose an operation by name and a variant by argument count.
 */
#pragma once
// The engine's debug interface under the game's own name: console control, breaks, debug lines
// and rays, and logging. Every operation forwards its arguments unchanged to the engine operation
// of the same name (the shorter DrawLine and DrawRay forms take white, 0 s and the depth test).
//
//     Game::DebugConsoleWrapper::LogWarning(cv::Str("no path"), unit);
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/DebugClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
// Only static members and a type alias live here, so nothing needs an instance. The alias names
// the engine class in one place and each forward goes through it.
class DebugConsoleWrapper final : public System::Object
{
public:
    using Engine = VexraEngine::Debug;
    static bool get_developerConsoleVisible() { return Engine::get_developerConsoleVisible(); }
    static void set_developerConsoleVisible(bool visible) { Engine::set_developerConsoleVisible(visible); }
    static bool get_isDebugBuild() { return Engine::get_isDebugBuild(); }
    static void Break() { Engine::Break(); }
    static void ClearDeveloperConsole() { Engine::ClearDeveloperConsole(); }
    static void DebugBreak() { Engine::DebugBreak(); }
    // Each overload calls the engine overload of the same length instead of filling in defaults
    // here, so the values used for omitted arguments stay the engine's decision.
    static void DrawLine(Vector3f start, Vector3f end) { Engine::DrawLine(start, end); }
    static void DrawLine(Vector3f start, Vector3f end, ColorRGBAf color) { Engine::DrawLine(start, end, color); }
    static void DrawLine(Vector3f start, Vector3f end, ColorRGBAf color, float duration)
    {
        Engine::DrawLine(start, end, color, duration);
    }
    static void DrawLine(Vector3f start, Vector3f end, ColorRGBAf color, float duration, bool depthTest)
    {
        Engine::DrawLine(start, end, color, duration, depthTest);
    }
    // The second vector is passed on as a direction, where DrawLine takes an end point. Both have
    // the same type, so the compiler cannot catch a mix-up.
    static void DrawRay(Vector3f start, Vector3f direction) { Engine::DrawRay(start, direction); }
    static void DrawRay(Vector3f start, Vector3f direction, ColorRGBAf color) { Engine::DrawRay(start, direction, color); }
    static void DrawRay(Vector3f start, Vector3f direction, ColorRGBAf color, float duration)
    {
        Engine::DrawRay(start, direction, color, duration);
    }
    static void DrawRay(Vector3f start, Vector3f direction, ColorRGBAf color, float duration, bool depthTest)
    {
        Engine::DrawRay(start, direction, color, duration, depthTest);
    }
    static void Log(System::Object* message) { Engine::Log(message); }
    static void Log(System::Object* message, VexraEngine::Object* context) { Engine::Log(message, context); }
    // The format forms take their values as one array of objects and have no variant with a
    // context object, unlike Log, LogWarning, LogError and LogException.
    static void LogFormat(cv::Str format, cv::Array<System::Object*>* arguments) { Engine::LogFormat(format, arguments); }
    static void LogError(System::Object* message) { Engine::LogError(message); }
    static void LogError(System::Object* message, VexraEngine::Object* context) { Engine::LogError(message, context); }
    static void LogErrorFormat(cv::Str format, cv::Array<System::Object*>* arguments)
    {
        Engine::LogErrorFormat(format, arguments);
    }
    static void LogException(System::Exception* exception) { Engine::LogException(exception); }
    static void LogException(System::Exception* exception, VexraEngine::Object* context)
    {
        Engine::LogException(exception, context);
    }
    static void LogWarning(System::Object* message) { Engine::LogWarning(message); }
    static void LogWarning(System::Object* message, VexraEngine::Object* context) { Engine::LogWarning(message, context); }
    static void LogWarningFormat(cv::Str format, cv::Array<System::Object*>* arguments)
    {
        Engine::LogWarningFormat(format, arguments);
    }

    // The method list names just the operations with a single signature. The overloaded ones
    // (DrawLine, DrawRay, Log, LogError, LogException, LogWarning) are left out of it.
    CV_CLASS(DebugConsoleWrapper, System::Object,
             CV_METHODS(get_developerConsoleVisible, set_developerConsoleVisible, get_isDebugBuild, Break,
                        ClearDeveloperConsole, DebugBreak, LogFormat, LogErrorFormat, LogWarningFormat));
};
}  // namespace Game
