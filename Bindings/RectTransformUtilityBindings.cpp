// The native side of VexraEngine.RectTransformUtility: static calls whose object arguments are
// resolved to their native objects first, a null or destroyed one becoming null (a null camera is
// the overlay case); struct values cross through their by-reference slots.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransformUtility.h"

int32_t RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(ScriptingObject* rect, const Vector2f* screenPoint,
                                                                        ScriptingObject* camera)
{
    return UI::RectTransformUtility::RectangleContainsScreenPoint(NativeOrNull<RectTransform>(rect), *screenPoint,
                                                                  NativeOrNull<Camera>(camera))
               ? 1
               : 0;
}

void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, ScriptingObject* transform,
                                                         ScriptingObject* canvas, Vector2f* out)
{
    *out = UI::RectTransformUtility::PixelAdjustPoint(*point, NativeOrNull<Transform>(transform),
                                                      NativeOrNull<UI::Canvas>(canvas));
}

void RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(ScriptingObject* rect, ScriptingObject* canvas, Rectf* out)
{
    *out = UI::RectTransformUtility::PixelAdjustRect(NativeOrNull<RectTransform>(rect),
                                                     NativeOrNull<UI::Canvas>(canvas));
}
