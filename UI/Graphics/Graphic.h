#pragma once
// The base of every drawable UI element, and the registry of the graphics on each canvas.
//
// A Graphic keeps three dirty states (layout, geometry, material). Marking geometry or material
// queues it in the canvas rebuild queue; in the pass's BeforeRender stage it builds its mesh
// (OnPopulateMesh into the shared vertex builder or the shared work mesh, then the object's
// IMeshModifier components in component order) and its material (Material, then the object's
// IMaterialAdjuster components) and hands both to its canvas renderer. Enabled graphics are
// listed per canvas in CanvasGraphicRegistry, where the graphic raycaster finds them. Colour and
// alpha cross-fades run on the canvas renderer's colour through a tween driver; Tint is not
// changed by them.
//
//     graphic->set_Tint(red);        // the same colour again queues nothing
//     graphic->FadeToAlpha(0.0f, 0.2f, true);
//
// Marking an inactive graphic does nothing. A graphic without a canvas renderer raises a
// null-reference error when it rebuilds. The shared work mesh and vertex builder are used by one
// graphic at a time inside the pass: main thread only (their accessors assert it).
#include <cstdint>

#include "ScriptingAPI/UIClasses.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Core/Pools.h"
#include "UI/Core/Tweens.h"
#include "UI/EventSystems/EventData.h"
#include "UI/Graphics/VertexHelper.h"

namespace VexraEngine::UI
{
class IMeshModifier : public System::Interface
{
public:
    virtual void ModifyMesh(Mesh* mesh) = 0;
    virtual void ModifyMesh(VertexHelper* builder) = 0;
    CV_INTERFACE(IMeshModifier);
};

class IMaterialAdjuster : public System::Interface
{
public:
    virtual Material* AdjustMaterial(Material* baseMaterial) = 0;
    CV_INTERFACE(IMaterialAdjuster, CV_METHODS(AdjustMaterial));
};

// A component that accepts or refuses hits on the graphics below it.
class ICanvasHitFilter : public System::Interface
{
public:
    virtual bool IsHitLocationValid(Vector2f screenPoint, Camera* eventCamera) = 0;
    CV_INTERFACE(ICanvasHitFilter, CV_METHODS(IsHitLocationValid));
};

class Graphic : public EventSystems::UIComponentBase, public ICanvasRebuildTarget
{
public:
    using DirtyListener = cv::Delegate<void()>;

    Material* customMaterial = nullptr;
    ColorRGBAf m_Tint{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_HitTarget = true;
    RectTransform* m_RectTransform = nullptr;
    CanvasRenderer* m_CanvasRenderer = nullptr;
    Canvas* m_Canvas = nullptr;
    bool m_GeometryDirty = false;
    bool m_MaterialDirty = false;
    DirtyListener* m_OnLayoutDirty = nullptr;
    DirtyListener* m_OnGeometryDirty = nullptr;
    DirtyListener* m_OnMaterialDirty = nullptr;
    TweenDriver<ColorTween>* m_FadeDriver = nullptr;
    bool m_UseMeshPath = true;

    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    static Material* SharedDefaultMaterial();
    static Mesh* SharedWorkMesh();
    static VertexHelper* SharedBuilder();

    virtual ColorRGBAf get_Tint() { return m_Tint; }
    // The tint as the vertices' colour: each channel clamped to [0, 1], times 255, truncated.
    ColorRGBA32 TintColor32() const;
    virtual void set_Tint(ColorRGBAf value);
    virtual bool get_HitTarget() { return m_HitTarget; }
    virtual void set_HitTarget(bool value) { m_HitTarget = value; }
    bool get_UseMeshPath() const { return m_UseMeshPath; }
    void set_UseMeshPath(bool value) { m_UseMeshPath = value; }
    virtual void MarkAllDirty();
    virtual void MarkLayoutDirty();
    virtual void MarkGeometryDirty();
    virtual void MarkMaterialDirty();
    int32_t get_DrawDepth() { return GetCanvasRenderer()->get_absoluteDepth(); }
    RectTransform* GetRectTransform();
    Canvas* OwningCanvas();
    CanvasRenderer* GetCanvasRenderer();
    virtual Material* FallbackMaterial() { return SharedDefaultMaterial(); }
    virtual Material* get_Material();
    virtual void set_Material(Material* value);
    virtual Material* RenderMaterial();
    virtual Texture* DrawTexture();
    // The main texture of Material when both are alive, else the shared white texture.
    Texture* MaterialTextureOrWhite();
    void Rebuild(RebuildStage stage) override;
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    Transform* GetTransform() override { return get_transform(); }
    bool WasDestroyed() override { return UIComponentBase::WasDestroyed(); }
    virtual void ApplyMaterial();
    virtual void ApplyGeometry();
    // The default: the builder form on the shared builder, copied into the mesh.
    virtual void OnPopulateMesh(Mesh* mesh);
    // The default: one quad over the snapped rectangle in the tint's colour.
    virtual void OnPopulateMesh(VertexHelper* builder);
    virtual void SizeToContent() {}
    // Every hit filter from this object up to the nearest canvas that overrides sorting accepts
    // the point (a canvas group that ignores parent groups ends the groups' say).
    virtual bool HitTest(Vector2f screenPoint, Camera* eventCamera);
    Vector2f SnapPointToPixels(Vector2f point);
    Rectf SnappedRect();
    void FadeToColor(ColorRGBAf target, float duration, bool ignoreTimeScale, bool useAlpha)
    {
        FadeToColor(target, duration, ignoreTimeScale, useAlpha, true);
    }
    virtual void FadeToColor(ColorRGBAf target, float duration, bool ignoreTimeScale, bool useAlpha, bool useColor);
    // The fade's change listener: the canvas renderer's colour.
    void SetRendererColor(ColorRGBAf color);
    static ColorRGBAf BlackWithAlpha(float alpha) { return ColorRGBAf(0.0f, 0.0f, 0.0f, alpha); }
    virtual void FadeToAlpha(float alpha, float duration, bool ignoreTimeScale)
    {
        FadeToColor(BlackWithAlpha(alpha), duration, ignoreTimeScale, true, false);
    }
    void AddLayoutDirtyListener(DirtyListener* listener) { m_OnLayoutDirty = DirtyListener::Combine(m_OnLayoutDirty, listener); }
    void RemoveLayoutDirtyListener(DirtyListener* listener) { m_OnLayoutDirty = DirtyListener::Remove(m_OnLayoutDirty, listener); }
    void AddGeometryDirtyListener(DirtyListener* listener)
    {
        m_OnGeometryDirty = DirtyListener::Combine(m_OnGeometryDirty, listener);
    }
    void RemoveGeometryDirtyListener(DirtyListener* listener)
    {
        m_OnGeometryDirty = DirtyListener::Remove(m_OnGeometryDirty, listener);
    }
    void AddMaterialDirtyListener(DirtyListener* listener)
    {
        m_OnMaterialDirty = DirtyListener::Combine(m_OnMaterialDirty, listener);
    }
    void RemoveMaterialDirtyListener(DirtyListener* listener)
    {
        m_OnMaterialDirty = DirtyListener::Remove(m_OnMaterialDirty, listener);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override { MarkAllDirty(); }
    void OnCanvasHierarchyChanged() override;

    CV_CLASS(Graphic, EventSystems::UIComponentBase,
             CV_SERIALIZED(customMaterial, m_Tint, m_HitTarget),
             CV_NONSERIALIZED(m_RectTransform, m_CanvasRenderer, m_Canvas, m_GeometryDirty, m_MaterialDirty),
             CV_NONSERIALIZED(m_OnLayoutDirty, m_OnGeometryDirty, m_OnMaterialDirty, m_FadeDriver, m_UseMeshPath),
             CV_METHOD_AS(Construct, ".ctor"), CV_INTERFACES(ICanvasRebuildTarget),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));

protected:
    void FindOwningCanvas();
    void BuildMeshDirect();
    void BuildMeshViaVertices();
};

class CanvasGraphicRegistry final : public System::Object
{
public:
    cv::Dictionary<Canvas*, OrderedSetList<Graphic*>*>* m_GraphicsByCanvas = nullptr;

    static CanvasGraphicRegistry* get_Instance();
    // Nothing for a null or destroyed canvas; a graphic already listed stays once.
    static void Register(Canvas* canvas, Graphic* graphic);
    // The last graphic removed drops the canvas's entry.
    static void Unregister(Canvas* canvas, Graphic* graphic);
    // The canvas's graphics (read only), or the shared empty list; never makes an entry.
    static cv::List<Graphic*>* GraphicsOf(Canvas* canvas);
    int32_t get_canvasCount() const { return m_GraphicsByCanvas->get_Count(); }
    CV_CLASS(CanvasGraphicRegistry, System::Object, CV_NONSERIALIZED(m_GraphicsByCanvas));
};
}  // namespace VexraEngine::UI
