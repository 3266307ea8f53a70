// The native side of VexraEngine.Gradient and VexraEngine.RectOffset: each managed object owns one
// native record in its first field, made by Init (a gradient with two white keys of each kind at 0
// and 1, blended; an offset of four zero integers, left, right, top and bottom: the GUI styles'
// GUIStyleOffset) and destroyed by Cleanup, which clears the field so that the record goes once
// (an object without one, or none at all, is let be). Every offset entry raises a null-reference
// exception ("GetRef") once the record is gone; Add and Remove grow and shrink a rectangle (x, y,
// width, height) by the edges.
#include "Bindings/BindingsCalls.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
// A new record in the owner's field, after the one it held (if any) is destroyed.
template <class Owner, class Record>
void MakeOwnedRecord(ScriptingObject* self)
{
    void*& field = static_cast<Owner*>(Scripting::NullCheck(self))->m_Ptr;
    if (field != nullptr)
        VEXRA_DELETE(static_cast<Record*>(field), MemLabel::Default);
    field = VEXRA_NEW(Record, MemLabel::Default)();
}

template <class Owner, class Record>
void ReleaseOwnedRecord(ScriptingObject* self)
{
    if (self == nullptr)
        return;
    void*& field = static_cast<Owner*>(self)->m_Ptr;
    if (field == nullptr)
        return;
    VEXRA_DELETE(static_cast<Record*>(field), MemLabel::Default);
    field = nullptr;
}

GUIStyleOffset& Offset(ScriptingObject* self)
{
    if (self == nullptr || static_cast<VexraEngine::RectOffset*>(self)->m_Ptr == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *static_cast<GUIStyleOffset*>(static_cast<VexraEngine::RectOffset*>(self)->m_Ptr);
}
}  // namespace

void Gradient_Init(ScriptingObject* self) { MakeOwnedRecord<VexraEngine::Gradient, Gradient>(self); }
void Gradient_Cleanup(ScriptingObject* self) { ReleaseOwnedRecord<VexraEngine::Gradient, Gradient>(self); }

void RectOffset_Init(ScriptingObject* self) { MakeOwnedRecord<VexraEngine::RectOffset, GUIStyleOffset>(self); }
void RectOffset_Cleanup(ScriptingObject* self) { ReleaseOwnedRecord<VexraEngine::RectOffset, GUIStyleOffset>(self); }

int32_t RectOffset_get_left(ScriptingObject* self) { return Offset(self).left; }
void RectOffset_set_left(ScriptingObject* self, int32_t value) { Offset(self).left = value; }
int32_t RectOffset_get_right(ScriptingObject* self) { return Offset(self).right; }
void RectOffset_set_right(ScriptingObject* self, int32_t value) { Offset(self).right = value; }
int32_t RectOffset_get_top(ScriptingObject* self) { return Offset(self).top; }
void RectOffset_set_top(ScriptingObject* self, int32_t value) { Offset(self).top = value; }
int32_t RectOffset_get_bottom(ScriptingObject* self) { return Offset(self).bottom; }
void RectOffset_set_bottom(ScriptingObject* self, int32_t value) { Offset(self).bottom = value; }
namespace
{
// The sums wrap around as the scripts' 32-bit arithmetic does.
int32_t WrappingSum(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
}  // namespace

int32_t RectOffset_get_horizontal(ScriptingObject* self)
{
    const GUIStyleOffset& offset = Offset(self);
    return WrappingSum(offset.left, offset.right);
}
int32_t RectOffset_get_vertical(ScriptingObject* self)
{
    const GUIStyleOffset& offset = Offset(self);
    return WrappingSum(offset.top, offset.bottom);
}

void RectOffset_INTERNAL_CALL_Add(ScriptingObject* self, const Rectf* rect, Rectf* result)
{
    const GUIStyleOffset& o = Offset(self);
    const float left = static_cast<float>(o.left), right = static_cast<float>(o.right);
    const float top = static_cast<float>(o.top), bottom = static_cast<float>(o.bottom);
    *result = Rectf{rect->x - left, rect->y - top, rect->width + left + right, rect->height + top + bottom};
}

void RectOffset_INTERNAL_CALL_Remove(ScriptingObject* self, const Rectf* rect, Rectf* result)
{
    const GUIStyleOffset& o = Offset(self);
    const float left = static_cast<float>(o.left), right = static_cast<float>(o.right);
    const float top = static_cast<float>(o.top), bottom = static_cast<float>(o.bottom);
    *result = Rectf{rect->x + left, rect->y + top, rect->width - left - right, rect->height - top - bottom};
}
