#pragma once
// The default cursor: the texture (by instance id, 0 for none) and the hot spot the platform
// shows while no script sets a cursor of its own. The state is plain static data; "changed" tells
// the platform layer to apply it on its next update.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/BaseObject.h"

namespace Cursor
{
struct DefaultCursorState
{
    int32_t textureInstanceID = 0;
    Vector2f hotspot = Vector2f(0.0f, 0.0f);
    bool changed = false;
};

inline DefaultCursorState& GetDefaultCursorState()
{
    static constinit DefaultCursorState s_State;
    return s_State;
}

// Records the texture (may be null) and the hot spot as the default cursor.
inline void SetDefaultCursor(const Object* texture, const Vector2f& hotspot)
{
    DefaultCursorState& state = GetDefaultCursorState();
    state.textureInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    state.hotspot = hotspot;
    state.changed = true;
}
}  // namespace Cursor
