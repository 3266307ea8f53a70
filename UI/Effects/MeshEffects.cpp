// The mesh-effect base and the shadow, outline and position-as-uv1 effects.
#include <algorithm>

#include "UI/Effects/MeshEffects.h"

namespace VexraEngine::UI
{
// Finds the graphic on the same object once and keeps it in m_Graphic for later calls.
Graphic* BaseMeshEffect::get_meshOwner()
{
    // The cv::Ref comparison also counts a destroyed graphic as null, so a stale cached pointer
    // leads to a new lookup. A plain pointer test would keep returning the dead object.
    if (cv::Ref<Graphic>(m_Graphic) == nullptr)
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void BaseMeshEffect::MarkOwnerDirty()
{
    // An object without a live graphic is allowed; there is then nothing to mark.
    if (Graphic* owner = get_meshOwner(); cv::Ref<Graphic>(owner) != nullptr)
        owner->MarkGeometryDirty();
}

void BaseMeshEffect::ModifyMesh(Mesh* mesh)
{
    VertexHelper* builder = VertexHelper::Create(mesh);
    try
    {
        // Virtual call to the subclass's builder overload. If it throws, CopyToMesh has not run.
        ModifyMesh(builder);
        builder->CopyToMesh(mesh);
    }
    catch (...)
    {
        builder->Release();
        throw;
    }
    builder->Release();
}

void Shadow::set_copyColor(ColorRGBAf value)
{
    copyColor = value;
    MarkOwnerDirty();
}

void Shadow::set_copyOffset(Vector2f value)
{
    // Limits one axis: 700 becomes 600 and -700 becomes -600.
    auto clamp = [](float v) { return v > kMaxOffset ? kMaxOffset : std::max(v, -kMaxOffset); };
    const Vector2f clamped(clamp(value.x), clamp(value.y));
    const float dx = clamped.x - copyOffset.x;
    const float dy = clamped.y - copyOffset.y;
    // Compares squared distances after clamping, so a move below about 0.00001 marks nothing
    // dirty. Setting x to 700 when it is already 600 also ends here.
    if (dx * dx + dy * dy < 9.9999994e-11f)
        return;
    copyOffset = clamped;
    MarkOwnerDirty();
}

void Shadow::set_scaleByVertexAlpha(bool value)
{
    scaleByVertexAlpha = value;
    MarkOwnerDirty();
}

ColorRGBA32 Shadow::CopyColor32() const
{
    // The cast truncates: the default alpha 0.5 gives 127.5, stored as 127.
    auto channel = [](float value) { return static_cast<uint8_t>(Mathf::Clamp01(value) * 255.0f); };
    return ColorRGBA32(channel(copyColor.r), channel(copyColor.g), channel(copyColor.b), channel(copyColor.a));
}

void Shadow::AppendShadowCopies(cv::List<UIVertex>* list, ColorRGBA32 color, int32_t start, int32_t end, float x,
                                float y)
{
    const int32_t needed = list->get_Count() + end - start;
    if (list->get_Capacity() < needed)
        list->EnsureCapacity(needed);
    // The list grows by one vertex per pass, so the bound is the fixed end, not the current count.
    for (int32_t i = start; i < end; ++i)
    {
        UIVertex v = (*list)[i];
        list->Add(v);
        // Entry i still holds the original alpha here. With color.a 127 and a vertex alpha of 128,
        // 127 * 128 / 255 gives 63.
        const uint8_t alpha =
            scaleByVertexAlpha ? static_cast<uint8_t>(static_cast<int32_t>(color.a) * (*list)[i].color.a / 255) : color.a;
        v.position = Vector3f(v.position.x + x, v.position.y + y, v.position.z);
        v.color = ColorRGBA32(color.r, color.g, color.b, alpha);
        (*list)[i] = v;
    }
}

void Shadow::ModifyMesh(VertexHelper* builder)
{
    if (!IsActive())
        return;
    cv::List<UIVertex>* list = ListRecycler<UIVertex>::Obtain();
    builder->ExportTriangleList(list);
    AppendShadowCopies(list, CopyColor32(), 0, list->get_Count(), copyOffset.x, copyOffset.y);
    builder->Clear();
    builder->ImportTriangleList(list);
    ListRecycler<UIVertex>::Recycle(list);
}

void Outline::ModifyMesh(VertexHelper* builder)
{
    if (!IsActive())
        return;
    cv::List<UIVertex>* list = ListRecycler<UIVertex>::Obtain();
    builder->ExportTriangleList(list);
    const int32_t n = list->get_Count();
    if (list->get_Capacity() < 5 * n)
        list->EnsureCapacity(5 * n);
    const Vector2f d = copyOffset;
    AppendShadowCopies(list, CopyColor32(), 0, n, d.x, d.y);
    // Each pass starts on the untouched originals the previous pass appended, so offsets never add
    // up. With n = 6 the copies fill 0 to 23 and the originals end at 24 to 29.
    AppendShadowCopies(list, CopyColor32(), n, 2 * n, d.x, -d.y);
    AppendShadowCopies(list, CopyColor32(), 2 * n, 3 * n, -d.x, d.y);
    AppendShadowCopies(list, CopyColor32(), 3 * n, 4 * n, -d.x, -d.y);
    builder->Clear();
    builder->ImportTriangleList(list);
    ListRecycler<UIVertex>::Recycle(list);
}

void PositionAsUV1::ModifyMesh(VertexHelper* builder)
{
    UIVertex vertex;
    for (int32_t i = 0; i < builder->get_vertexCount(); ++i)
    {
        // Reads the whole vertex first, so writing it back changes uv1 alone.
        builder->ReadVertex(vertex, i);
        vertex.uv1 = Vector2f(vertex.position.x, vertex.position.y);
        builder->WriteVertex(vertex, i);
    }
}
}  // namespace VexraEngine::UI
