#include "Kits/NGUI/UIPanel.h"

#include "Kits/NGUI/UIRect.h"

namespace NGUI
{
void UIPanel::set_alpha(float value)
{
    // Not a number (a ratio over a maximum of 0 upstream) is stored as 0, not passed on.
    mAlpha = ClampAlpha(value);
    const int32_t color = VexraEngine::Shader::PropertyToID(CV_LIT(u"_Color"));
    cv::Array<VexraEngine::Component*>* renderers =
        get_gameObject()->GetComponentsInChildren(cv::TypeObjectForClass(VexraEngine::Renderer::StaticClass()), true);
    for (VexraEngine::Component* component : *renderers)
    {
        VexraEngine::Material* material = static_cast<VexraEngine::Renderer*>(component)->get_material();
        if (material == nullptr)
            continue;
        ColorRGBAf now = material->GetColorImpl(color);
        now.a = mAlpha;
        material->SetColorImpl(color, now);
    }
}
}  // namespace NGUI
