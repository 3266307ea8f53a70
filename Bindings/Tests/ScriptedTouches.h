#pragma once
// The frame's touches as the shell's scripted input hands them to the engine, for tests that feed
// the scripts' touch queries: set the list of the frame, then run the frame's updates.
//
//     SetScriptTouchSource(ScriptedTouches::Source());
//     ScriptedTouches::touches = {ScriptedTouches::At(0, 0, screen)};   // finger 0 goes down
//     camera->Update();
//     SetScriptTouchSource({nullptr, nullptr, nullptr});
#include <cstdint>
#include <cstring>
#include <vector>

#include "Bindings/InputBindings.h"
#include "Runtime/Core/Math/Vector3.h"
#include "ScriptingAPI/EngineClasses.h"

struct ScriptedTouches
{
    static inline std::vector<VexraEngine::Touch> touches;
    static int32_t Count() { return static_cast<int32_t>(touches.size()); }
    static bool Get(int32_t index, void* record)
    {
        if (index < 0 || index >= Count())
            return false;
        std::memcpy(record, &touches[static_cast<size_t>(index)], sizeof(VexraEngine::Touch));
        return true;
    }
    static ScriptTouchSource Source() { return {&Count, &Get, nullptr}; }
    // A touch of the finger in the phase (TouchPhase's numbers) at the screen position.
    static VexraEngine::Touch At(int32_t finger, int32_t phase, const Vector3f& screen)
    {
        VexraEngine::Touch touch{};
        touch.m_FingerId = finger;
        touch.m_Phase = phase;
        touch.m_Position = touch.m_RawPosition = Vector2f(screen.x, screen.y);
        return touch;
    }
};
static_assert(sizeof(VexraEngine::Touch) == 68);
