// The texture widget: its settings, its size in texels and its quad.
#include "UI/Graphics/RawImage.h"

#include "UI/Core/ChangeSetter.h"

namespace VexraEngine::UI
{
void RawImage::Construct()
{
    sourceRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    MaskedGraphic::Construct();
    set_UseMeshPath(false);
}

void RawImage::set_sourceTexture(Texture* value)
{
    if (!ChangeSetter::StoreReference(sourceTexture, value))
        return;
    // The uvs depend on the texture's size and texel size, so the geometry is marked along with
    // the material.
    MarkGeometryDirty();
    MarkMaterialDirty();
}

void RawImage::set_sourceRect(Rectf value)
{
    if (sourceRect.x == value.x && sourceRect.y == value.y && sourceRect.width == value.width &&
        sourceRect.height == value.height)
        return;
    sourceRect = value;
    // The region lives only in the vertices' uvs, so the material can stay.
    MarkGeometryDirty();
}

Texture* RawImage::DrawTexture()
{
    if (cv::Ref<Texture>(sourceTexture) != nullptr)
        return sourceTexture;
    return MaterialTextureOrWhite();
}

void RawImage::SizeToTexture()
{
    Texture* texture = DrawTexture();
    if (cv::Ref<Texture>(texture) == nullptr)
        return;
    auto texels = [](int32_t size, float part) {
        // A texture 256 wide with half of it shown gives 128.
        return static_cast<float>(Mathf::RoundToInt(static_cast<float>(size) * part));
    };
    const float w = texels(texture->get_width(), sourceRect.width);
    const float h = texels(texture->get_height(), sourceRect.height);
    RectTransform* own = GetRectTransform();
    // The size delta is relative to the distance between the anchors. Bringing them together first
    // makes it the actual size.
    own->set_anchorMax(own->get_anchorMin());
    own->set_sizeDelta(Vector2f(w, h));
}

void RawImage::OnPopulateMesh(VertexHelper* builder)
{
    Texture* texture = DrawTexture();
    // Cleared before the texture test, so that a missing texture leaves an empty mesh.
    builder->Clear();
    if (cv::Ref<Texture>(texture) == nullptr)
        return;
    const Rectf r = SnappedRect();
    const Vector2f texel = texture->get_texelSize();
    // The factor is 1 when the texel size is one over the width. With a width of 256 and a texel
    // of 1/512 it is 0.5, and the uvs shrink to match.
    const float sx = static_cast<float>(texture->get_width()) * texel.x;
    const float sy = static_cast<float>(texture->get_height()) * texel.y;
    builder->AppendRect(Vector2f(r.x, r.y), Vector2f(r.x + r.width, r.y + r.height), TintColor32(),
                        Vector2f(sourceRect.x * sx, sourceRect.y * sy),
                        Vector2f((sourceRect.x + sourceRect.width) * sx, (sourceRect.y + sourceRect.height) * sy));
}
}  // namespace VexraEngine::UI
