// The native side of VexraEngine.Animation and VexraEngine.Animator: the legacy animation's play
// of its default clip, and the animator's parameter-name hash (the CRC-32 of the name's UTF-8
// bytes up to the first zero byte, as a signed integer; 0 for a null name).
#include <cstring>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Core/Utilities/CRC32.h"

int32_t Animation_PlayDefaultAnimation(ScriptingObject* self, int32_t playMode)
{
    return ScriptingObjectToNative<Animation>(&self)->PlayDefaultAnimation(playMode) ? 1 : 0;
}

int32_t Animator_StringToHash(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    const core::string text = Scripting::StringToCoreString(name);
    return static_cast<int32_t>(CRC32::Compute(text.c_str(), std::strlen(text.c_str())));
}
