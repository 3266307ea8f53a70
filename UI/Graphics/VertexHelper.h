#pragma once
// The UI framework's scratch geometry builder: a graphic's populate step writes vertices and
// triangles into it, mesh effects read and rewrite them, and CopyToMesh hands everything to an
// engine mesh. The geometry is kept as per-attribute lists (positions, 32-bit colours, four
// texture-coordinate sets, normals, tangents) plus the triangle indices, all taken from the
// framework's list pools, so building geometry allocates nothing in steady state.
//
//     VertexHelper* builder = VertexHelper::Create();
//     builder->AppendQuad(quad);          // four UIVertex records, two triangles
//     builder->CopyToMesh(mesh);          // raises ArgumentException at 65000 vertices or more
//     builder->Release();                 // the lists back to their pools
//
// The UIVertex list conversions (LoadVertexList, ImportTriangleList, ExportTriangleList) run in
// the engine and carry position, colour, uv0, uv1, normal and tangent only. After a load or an
// import, uv2 and uv3 keep their elements up to the new vertex count and are padded with zeros
// beyond it, so every list has one element per vertex again. Main thread only.
#include <cstdint>

#include "ScriptingAPI/TextClasses.h"
#include "UI/Core/Pools.h"

namespace VexraEngine::UI
{
class VertexHelper final : public System::Object
{
public:
    // The largest vertex count a mesh takes.
    static constexpr int32_t kMaxMeshVertices = 64999;

    cv::List<Vector3f>* m_Positions = nullptr;
    cv::List<ColorRGBA32>* m_Colors = nullptr;
    cv::List<Vector2f>* m_Uv0S = nullptr;
    cv::List<Vector2f>* m_Uv1S = nullptr;
    cv::List<Vector2f>* m_Uv2S = nullptr;
    cv::List<Vector2f>* m_Uv3S = nullptr;
    cv::List<Vector3f>* m_Normals = nullptr;
    cv::List<Vector4f>* m_Tangents = nullptr;
    cv::List<int32_t>* m_Indices = nullptr;

    static Vector3f DefaultNormal() { return Vector3f(0.0f, 0.0f, -1.0f); }
    static Vector4f DefaultTangent() { return Vector4f(1.0f, 0.0f, 0.0f, -1.0f); }

    // An empty builder; or one holding a mesh's vertices, colours, texture coordinates 0..3,
    // normals, tangents and the indices of sub-mesh 0 (none when it has no sub-mesh 0).
    static VertexHelper* Create();
    static VertexHelper* Create(Mesh* mesh);
    void Construct() { TakeLists(); }
    // Every list back to its pool; the builder is not used afterwards.
    void Release();
    void Clear();
    int32_t get_vertexCount() const { return m_Positions->get_Count(); }
    int32_t get_indexCount() const { return m_Indices->get_Count(); }
    void ReadVertex(UIVertex& vertex, int32_t i);
    void WriteVertex(const UIVertex& vertex, int32_t i);
    // Clears the mesh, then (at most kMaxMeshVertices vertices, else ArgumentException with the
    // mesh left cleared) sets every channel and the triangles of sub-mesh 0.
    void CopyToMesh(Mesh* mesh);
    void AppendVertex(Vector3f position, ColorRGBA32 color, Vector2f uv0, Vector2f uv1, Vector3f normal, Vector4f tangent);
    void AppendVertex(Vector3f position, ColorRGBA32 color, Vector2f uv0)
    {
        AppendVertex(position, color, uv0, Vector2f(0.0f, 0.0f), DefaultNormal(), DefaultTangent());
    }
    // uv2 and uv3 are not copied (zeros are stored).
    void AppendVertex(const UIVertex& v) { AppendVertex(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent); }
    void AppendTriangle(int32_t i0, int32_t i1, int32_t i2);
    // The four vertices, then the triangles (base, base + 1, base + 2) and (base + 2, base + 3, base).
    void AppendQuad(const UIVertex* quad);
    // An axis-aligned quad at z 0 in one colour, corners in the order (min, min), (min, max),
    // (max, max), (max, min) with the matching uvs, and its two triangles.
    void AppendRect(Vector2f posMin, Vector2f posMax, ColorRGBA32 color, Vector2f uvMin, Vector2f uvMax);
    void AppendQuad(cv::Array<UIVertex>* quad);
    // A non-null vertex list replaces the six carried lists; a non-null index list is appended.
    void LoadVertexList(cv::List<UIVertex>* vertices, cv::List<int32_t>* indices);
    // The triangle list (three vertices each) replaces the six carried lists and the indices
    // become 0 .. n - 1.
    void ImportTriangleList(cv::List<UIVertex>* vertices);
    // One record per index, in index order.
    void ExportTriangleList(cv::List<UIVertex>* stream);


    CV_CLASS(VertexHelper, System::Object,
             CV_NONSERIALIZED(m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals, m_Tangents, m_Indices),
             CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(Release, Clear, get_vertexCount, get_indexCount, CopyToMesh, AppendTriangle,
                        LoadVertexList, ImportTriangleList, ExportTriangleList));

private:
    void TakeLists();
    // uv2s and uv3s cut or zero-padded to the vertex count.
    void MatchExtraChannels();
};
}  // namespace VexraEngine::UI
