// The native side of VexraEngine.Input's touch members, over the shell's touch source.
#include "Bindings/InputBindings.h"

#include "Bindings/BindingsCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
constinit ScriptTouchSource s_Source = {nullptr, nullptr};
}

void SetScriptTouchSource(const ScriptTouchSource& source) { s_Source = source; }

int32_t Input_get_touchCount() { return s_Source.count != nullptr ? s_Source.count() : 0; }
int32_t Input_get_touchSupported() { return 1; }
int32_t Input_get_mousePresent() { return 0; }

void Input_GetTouch(int32_t index, VexraEngine::Touch* out)
{
    if (index < 0 || index >= Input_get_touchCount())
        Scripting::RaiseVexraException("Index out of bounds.");
    if (s_Source.get == nullptr || !s_Source.get(index, out))
        Scripting::RaiseVexraException("Internal error.");
}
