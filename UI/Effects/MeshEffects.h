#pragma once
// Mesh effects: components beside a Graphic that rewrite its geometry after it is built.
//
// - BaseMeshEffect: the graphic on the same object (meshOwner, looked up again once it is gone),
//   marked geometry-dirty when the effect is enabled, disabled or animated; the mesh form of
//   ModifyMesh goes through a builder made from the mesh.
// - Shadow (menu "UI/Effects/Shadow"): one offset, recoloured copy of every triangle, drawn
//   underneath; the copy's alpha is scaled by the vertex's alpha unless scaleByVertexAlpha is off.
// - Outline (menu "UI/Effects/Outline"): four copies, one per diagonal of copyOffset.
// - PositionAsUV1 (menu "UI/Effects/Position As UV1"): each vertex's local position as its uv1.
//
// copyOffset is clamped to [-600, 600] per axis. An inactive Shadow or Outline leaves the geometry
// as it is; PositionAsUV1 writes uv1 whether active or not.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/TextClasses.h"
#include "UI/Graphics/Graphic.h"

namespace VexraEngine::UI
{
class BaseMeshEffect : public EventSystems::UIComponentBase, public IMeshModifier
{
public:
    Graphic* m_Graphic = nullptr;

    System::Object* CvObject() noexcept override { return this; }
    Graphic* get_meshOwner();
    void OnEnable() override { MarkOwnerDirty(); }
    void OnDisable() override { MarkOwnerDirty(); }
    void OnDidApplyAnimationProperties() override { MarkOwnerDirty(); }
    // Through a builder made from the mesh, written back and released (also on failure).
    void ModifyMesh(Mesh* mesh) override;
    void ModifyMesh(VertexHelper* builder) override = 0;
    CV_CLASS(BaseMeshEffect, EventSystems::UIComponentBase, CV_NONSERIALIZED(m_Graphic), CV_INTERFACES(IMeshModifier),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));

protected:
    void MarkOwnerDirty();
};

class Shadow : public BaseMeshEffect
{
public:
    static constexpr float kMaxOffset = 600.0f;
    ColorRGBAf copyColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2f copyOffset{1.0f, -1.0f};
    bool scaleByVertexAlpha = true;

    ColorRGBAf get_copyColor() const { return copyColor; }
    void set_copyColor(ColorRGBAf value);
    Vector2f get_copyOffset() const { return copyOffset; }
    void set_copyOffset(Vector2f value);
    bool get_scaleByVertexAlpha() const { return scaleByVertexAlpha; }
    void set_scaleByVertexAlpha(bool value);
    // copyColor as four 8-bit channels (clamped, times 255, truncated).
    ColorRGBA32 CopyColor32() const;
    // The vertices in [start, end) become the shifted, recoloured copies; their unchanged
    // duplicates are appended at the list's end.
    void AppendShadowCopies(cv::List<UIVertex>* list, ColorRGBA32 color, int32_t start, int32_t end, float x, float y);
    void ModifyMesh(VertexHelper* builder) override;
    using BaseMeshEffect::ModifyMesh;
    CV_CLASS(Shadow, BaseMeshEffect, CV_SERIALIZED(copyColor, copyOffset, scaleByVertexAlpha),
             VEXRA_COMPONENT_MENU("UI/Effects/Shadow", 14));
};

class Outline final : public Shadow
{
public:
    void ModifyMesh(VertexHelper* builder) override;
    using BaseMeshEffect::ModifyMesh;
    CV_CLASS(Outline, Shadow, VEXRA_COMPONENT_MENU("UI/Effects/Outline", 15));
};

class PositionAsUV1 final : public BaseMeshEffect
{
public:
    void ModifyMesh(VertexHelper* builder) override;
    using BaseMeshEffect::ModifyMesh;
    CV_CLASS(PositionAsUV1, BaseMeshEffect, VEXRA_COMPONENT_MENU("UI/Effects/Position As UV1", 16));
};
}  // namespace VexraEngine::UI
