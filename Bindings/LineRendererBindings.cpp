// The native side of VexraEngine.LineRenderer and VexraEngine.TrailRenderer: every entry unwraps
// `this` (System.NullReferenceException with an empty message for a null or destroyed renderer)
// and forwards to the component, whose writes copy the shared points and parameters first when a
// geometry job holds them.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
LineRenderer& ThisLine(ScriptingObject* const* self) { return *ScriptingObjectToNative<LineRenderer>(self); }
}  // namespace

void LineRenderer_set_startWidth(ScriptingObject* self, float value) { ThisLine(&self).SetStartWidth(value); }
void LineRenderer_set_endWidth(ScriptingObject* self, float value) { ThisLine(&self).SetEndWidth(value); }
void LineRenderer_set_positionCount(ScriptingObject* self, int32_t count) { ThisLine(&self).SetPositionsCount(count); }
void LineRenderer_set_numPositions(ScriptingObject* self, int32_t count) { ThisLine(&self).SetPositionsCount(count); }

void LineRenderer_INTERNAL_CALL_SetPosition(ScriptingObject* self, int32_t index, const Vector3f* position)
{
    ThisLine(&self).SetPosition(index, *position);
}

void LineRenderer_SetPositions(ScriptingObject* self, ScriptingArrayPtr positions)
{
    LineRenderer& line = ThisLine(&self);
    if (positions == nullptr)
        Scripting::RaiseArgumentException("positions is null");
    const int32_t count = ScriptingArrayLengthOrZero(positions);
    const Vector3f* first =
        count > 0 ? static_cast<const Vector3f*>(ScriptingArray::ElementAddress(positions, 0, sizeof(Vector3f))) : nullptr;
    line.SetPositions(first, count);
}

void TrailRenderer_Clear(ScriptingObject* self) { ScriptingObjectToNative<TrailRenderer>(&self)->Clear(); }
