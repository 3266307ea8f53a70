// The native side of VexraEngine.Canvas and VexraEngine.CanvasRenderer: every entry unwraps `this`
// (System.NullReferenceException with an empty message for a null or destroyed component) and
// forwards to the canvas or the renderer; material, texture and mesh arguments may be null.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
UI::Canvas& SelfCanvas(ScriptingObject* const* self) { return *ScriptingObjectToNative<UI::Canvas>(self); }
UI::CanvasRenderer& ThisCanvasRenderer(ScriptingObject* const* self) { return *ScriptingObjectToNative<UI::CanvasRenderer>(self); }

// The managed "SendWillRenderCanvases"; nothing while no engine assembly is loaded.
void InvokeWillRenderCanvases()
{
    ScriptingMethodPtr method =
        Scripting::FindMethodInAssembly("VexraEngine.dll", "VexraEngine", "Canvas", "SendWillRenderCanvases");
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}
}  // namespace

void InstallUIScriptingHooks() { UI::SetWillRenderCanvasesCallback(&InvokeWillRenderCanvases); }

// --- Canvas ------------------------------------------------------------------------------------

int32_t Canvas_get_renderMode(ScriptingObject* self) { return SelfCanvas(&self).GetRenderMode(); }
int32_t Canvas_get_isRootCanvas(ScriptingObject* self) { return SelfCanvas(&self).IsRootCanvas() ? 1 : 0; }
ScriptingObject* Canvas_get_worldCamera(ScriptingObject* self)
{
    return Scripting::WrapperForObject(SelfCanvas(&self).GetCamera());
}
float Canvas_get_scaleFactor(ScriptingObject* self) { return SelfCanvas(&self).GetScaleFactor(); }
void Canvas_set_scaleFactor(ScriptingObject* self, float value) { SelfCanvas(&self).SetScaleFactor(value); }
float Canvas_get_referencePixelsPerUnit(ScriptingObject* self) { return SelfCanvas(&self).GetReferencePixelsPerUnit(); }
void Canvas_set_referencePixelsPerUnit(ScriptingObject* self, float value)
{
    SelfCanvas(&self).SetReferencePixelsPerUnit(value);
}
int32_t Canvas_get_pixelPerfect(ScriptingObject* self) { return SelfCanvas(&self).GetPixelPerfect() ? 1 : 0; }
int32_t Canvas_get_renderOrder(ScriptingObject* self) { return SelfCanvas(&self).GetRenderOrder(); }
int32_t Canvas_get_overrideSorting(ScriptingObject* self) { return SelfCanvas(&self).m_OverrideSorting ? 1 : 0; }
void Canvas_set_overrideSorting(ScriptingObject* self, int32_t value) { SelfCanvas(&self).SetOverrideSorting(value != 0); }
int32_t Canvas_get_sortingOrder(ScriptingObject* self) { return SelfCanvas(&self).GetSortingOrder(); }
void Canvas_set_sortingOrder(ScriptingObject* self, int32_t value) { SelfCanvas(&self).SetSortingOrder(value); }
int32_t Canvas_get_sortingLayerID(ScriptingObject* self) { return SelfCanvas(&self).GetSortingLayerID(); }
void Canvas_set_sortingLayerID(ScriptingObject* self, int32_t value) { SelfCanvas(&self).SetSortingLayerID(value); }
int32_t Canvas_get_targetDisplay(ScriptingObject* self) { return SelfCanvas(&self).GetTargetDisplay(); }
ScriptingObject* Canvas_get_rootCanvas(ScriptingObject* self)
{
    return Scripting::WrapperForObject(&SelfCanvas(&self).GetRootCanvas());
}
ScriptingObject* Canvas_GetDefaultCanvasMaterial()
{
    return Scripting::WrapperForObject(UI::Canvas::GetDefaultCanvasMaterial());
}
ScriptingObject* Canvas_GetETC1SupportedCanvasMaterial()
{
    return Scripting::WrapperForObject(UI::Canvas::GetETC1SupportedCanvasMaterial());
}

// --- CanvasRenderer ----------------------------------------------------------------------------

void CanvasRenderer_INTERNAL_CALL_SetColor(ScriptingObject* self, const ColorRGBAf* color) { ThisCanvasRenderer(&self).SetColor(*color); }
void CanvasRenderer_INTERNAL_CALL_GetColor(ScriptingObject* self, ColorRGBAf* color) { *color = ThisCanvasRenderer(&self).GetColor(); }
void CanvasRenderer_INTERNAL_CALL_EnableRectClipping(ScriptingObject* self, const Rectf* rect)
{
    ThisCanvasRenderer(&self).EnableRectClipping(*rect);
}
void CanvasRenderer_DisableRectClipping(ScriptingObject* self) { ThisCanvasRenderer(&self).DisableRectClipping(); }
void CanvasRenderer_set_hasPopInstruction(ScriptingObject* self, int32_t value) { ThisCanvasRenderer(&self).SetHasPopInstruction(value != 0); }
int32_t CanvasRenderer_get_materialCount(ScriptingObject* self) { return ThisCanvasRenderer(&self).GetMaterialCount(); }
void CanvasRenderer_set_materialCount(ScriptingObject* self, int32_t count) { ThisCanvasRenderer(&self).SetMaterialCount(count); }
void CanvasRenderer_SetMaterial(ScriptingObject* self, ScriptingObject* material, int32_t index)
{
    ThisCanvasRenderer(&self).SetMaterial(NativeOrNull<::Material>(material), index);
}
void CanvasRenderer_set_popMaterialCount(ScriptingObject* self, int32_t count) { ThisCanvasRenderer(&self).SetPopMaterialCount(count); }
void CanvasRenderer_SetPopMaterial(ScriptingObject* self, ScriptingObject* material, int32_t index)
{
    ThisCanvasRenderer(&self).SetPopMaterial(NativeOrNull<::Material>(material), index);
}
void CanvasRenderer_SetTexture(ScriptingObject* self, ScriptingObject* texture)
{
    ThisCanvasRenderer(&self).SetTexture(NativeOrNull<::Texture>(texture));
}
void CanvasRenderer_SetAlphaTexture(ScriptingObject* self, ScriptingObject* texture)
{
    ThisCanvasRenderer(&self).SetAlphaTexture(NativeOrNull<::Texture>(texture));
}
void CanvasRenderer_SetMesh(ScriptingObject* self, ScriptingObject* mesh) { ThisCanvasRenderer(&self).SetMesh(NativeOrNull<::Mesh>(mesh)); }
void CanvasRenderer_Clear(ScriptingObject* self) { ThisCanvasRenderer(&self).Clear(); }
int32_t CanvasRenderer_get_cull(ScriptingObject* self) { return ThisCanvasRenderer(&self).GetCull() ? 1 : 0; }
void CanvasRenderer_set_cull(ScriptingObject* self, int32_t value) { ThisCanvasRenderer(&self).SetCull(value != 0); }
int32_t CanvasRenderer_get_absoluteDepth(ScriptingObject* self) { return ThisCanvasRenderer(&self).GetAbsoluteDepth(); }
int32_t CanvasRenderer_get_hasMoved(ScriptingObject* self) { return ThisCanvasRenderer(&self).GetHasMoved() ? 1 : 0; }
