#pragma once
// The base of the graphics that masks act on (image, raw image, text). It counts the active
// stencil masks above it (up to its sorting root) and draws with a stencil-testing variant of its
// material under them; it finds the nearest rect mask that clips it, takes the clip rectangle on
// its canvas renderer and culls itself when it lies outside (raising cullStateChanged).
//
//     graphic->set_takesMasks(false);   // drawn whole, whatever masks sit above it
#include <cstdint>

#include "ScriptingAPI/RenderingClasses.h"
#include "UI/Core/TypedEvents.h"
#include "UI/Graphics/Graphic.h"
#include "UI/Masking/RectMask.h"
#include "UI/Masking/StencilMaterials.h"

namespace VexraEngine::UI
{
class CullStateEvent final : public Events::VexraEvent1<bool>
{
public:
    CV_CLASS(CullStateEvent, Events::VexraEvent1<bool>);
};

class MaskedGraphic : public Graphic, public IMaterialAdjuster, public IStencilClient, public IRectClipTarget
{
public:
    bool stencilDirty = true;
    Material* stencilTestMaterial = nullptr;
    RectMask2D* clipParent = nullptr;
    bool takesMasks = true;
    CullStateEvent* cullStateChanged = nullptr;
    int32_t stencilDepth = 0;
    cv::Array<Vector3f>* m_Corners = nullptr;

    void Construct();
    System::Object* CvObject() noexcept override { return this; }
    bool get_takesMasks() const { return takesMasks; }
    void set_takesMasks(bool value);
    CullStateEvent* get_cullStateChanged() const { return cullStateChanged; }
    void set_cullStateChanged(CullStateEvent* value) { cullStateChanged = value; }
    Material* AdjustMaterial(Material* baseMaterial) override;
    void RefreshStencil() override;
    GameObject* GetGameObject() override { return get_gameObject(); }
    void RefreshClipParent() override;
    RectTransform* GetRectTransform() override { return Graphic::GetRectTransform(); }
    void CullAgainst(Rectf clipRect, bool valid) override;
    void ApplyClipRect(Rectf clipRect, bool valid) override;
    void SetCulled(bool cull);
    // The rect's corners in the space of the outermost canvas above it.
    Rectf RectInRootCanvas();

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    CV_CLASS(MaskedGraphic, Graphic, CV_SERIALIZED(takesMasks),
             CV_NONSERIALIZED(stencilDirty, stencilTestMaterial, clipParent, cullStateChanged, stencilDepth, m_Corners),
             CV_INTERFACES(IMaterialAdjuster, IStencilClient, IRectClipTarget),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));

private:
    void RestencilAndRefresh();
};
}  // namespace VexraEngine::UI
