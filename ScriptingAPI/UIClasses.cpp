// The managed logic of the canvas: the will-render-canvases event, kept in the assembly's statics
// and raised by "SendWillRenderCanvases", and the canvas renderer's material-and-texture form (the
// members that forward to internal calls come from the rows: EngineMembers.cpp).
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
struct CanvasStatics
{
    cv::Event<void()> willRenderCanvases;
};
CanvasStatics& GetCanvasStatics() { return cv::Statics<CanvasStatics>(); }
}  // namespace

void Canvas::add_willRenderCanvases(WillRenderCanvases* handler) { GetCanvasStatics().willRenderCanvases.Add(handler); }
void Canvas::remove_willRenderCanvases(WillRenderCanvases* handler)
{
    GetCanvasStatics().willRenderCanvases.Remove(handler);
}

void Canvas::SendWillRenderCanvases()
{
    if (WillRenderCanvases* handler = GetCanvasStatics().willRenderCanvases.Get())
        handler->Invoke();
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    const int32_t count = get_materialCount();
    set_materialCount(count > 1 ? count : 1);
    SetMaterial(material, 0);
    SetTexture(texture);
}
}  // namespace VexraEngine
