#pragma once
// The stencil mask (menu "UI/Mask"): the graphic on its object writes one stencil bit per nesting
// level while it draws (visibly, or not when drawsMaskGraphic is off), and a restore material the
// canvas renderer draws after the object's children puts the stencil back, so the masked graphics
// below draw only inside it. At most eight levels: a ninth logs an error on its object and does
// not mask.
//
// MaskQueries: the hierarchy questions both kinds of mask ask (sorting root, stencil depth, the
// clipping rect mask of a target, the chain of rect masks) and the change notices they send.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/CameraClasses.h"
#include "UI/EventSystems/EventData.h"
#include "UI/Graphics/Graphic.h"
#include "UI/Masking/RectMask.h"

namespace VexraEngine::UI
{
class Mask : public EventSystems::UIComponentBase, public ICanvasHitFilter, public IMaterialAdjuster
{
public:
    RectTransform* m_OwnRect = nullptr;
    bool drawsMaskGraphic = true;
    Graphic* m_Graphic = nullptr;
    Material* stencilWriteMaterial = nullptr;
    Material* stencilRestoreMaterial = nullptr;

    System::Object* CvObject() noexcept override { return this; }
    bool get_drawsMaskGraphic() const { return drawsMaskGraphic; }
    void set_drawsMaskGraphic(bool value);
    Graphic* get_graphic();
    RectTransform* OwnRect();
    virtual bool MaskActive();
    bool IsHitLocationValid(Vector2f screenPoint, Camera* eventCamera) override;
    Material* AdjustMaterial(Material* baseMaterial) override;
    void OnEnable() override;
    void OnDisable() override;

    CV_CLASS(Mask, EventSystems::UIComponentBase, CV_SERIALIZED(drawsMaskGraphic),
             CV_NONSERIALIZED(m_OwnRect, m_Graphic, stencilWriteMaterial, stencilRestoreMaterial),
             CV_INTERFACES(ICanvasHitFilter, IMaterialAdjuster), VEXRA_COMPONENT_MENU("UI/Mask", 17));
};

class MaskQueries final : public System::Object
{
public:
    static void NotifyStencilChanged(Component* mask);
    static void NotifyRectMaskChanged(Component* mask);
    // The transform of the nearest canvas above (or on) t that overrides sorting, else of the
    // outermost canvas; none without a canvas.
    static Transform* SortingRootOf(Transform* t);
    // Active masks with active graphics on t's ancestors up to and including stopAfter.
    static int32_t StencilDepthOf(Transform* t, Transform* stopAfter);
    static bool IsSelfOrAncestor(Transform* a, Transform* b);
    static RectMask2D* RectMaskFor(IRectClipTarget* target);
    static void CollectRectMasks(RectMask2D* clipper, cv::List<RectMask2D*>* list);
    CV_CLASS(MaskQueries, System::Object);
};
}  // namespace VexraEngine::UI
