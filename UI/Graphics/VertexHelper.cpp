// The vertex builder.
#include "UI/Graphics/VertexHelper.h"

namespace VexraEngine::UI
{
// Pair each Create with a Release: the nine lists taken here stay out of their pools until then.
VertexHelper* VertexHelper::Create()
{
    VertexHelper* builder = cv::New<VertexHelper>();
    builder->TakeLists();
    return builder;
}

// Copies the mesh's data into pooled lists, so later edits to the builder reach a mesh only
// through CopyToMesh.
VertexHelper* VertexHelper::Create(Mesh* mesh)
{
    VertexHelper* builder = Create();
    // Generic because the channels differ in element type. A null array leaves its list empty, so
    // the lists can differ in length here, while ReadVertex and WriteVertex index all eight vertex
    // lists at i.
    auto append = [](auto* list, auto* array) {
        if (array == nullptr)
            return;
        for (int32_t i = 0; i < array->Length(); ++i)
            list->Add((*array)[i]);
    };
    append(builder->m_Positions, mesh->get_vertices());
    append(builder->m_Colors, mesh->get_colors32());
    append(builder->m_Uv0S, mesh->get_uv());
    append(builder->m_Uv1S, mesh->get_uv2());
    append(builder->m_Uv2S, mesh->get_uv3());
    append(builder->m_Uv3S, mesh->get_uv4());
    append(builder->m_Normals, mesh->get_normals());
    append(builder->m_Tangents, mesh->get_tangents());
    // Index data is requested only when sub-mesh 0 exists; triangles of later sub-meshes are not
    // taken over.
    if (mesh->get_subMeshCount() > 0)
        append(builder->m_Indices, mesh->GetIndices(0));
    return builder;
}

void VertexHelper::TakeLists()
{
    m_Positions = ListRecycler<Vector3f>::Obtain();
    m_Colors = ListRecycler<ColorRGBA32>::Obtain();
    m_Uv0S = ListRecycler<Vector2f>::Obtain();
    m_Uv1S = ListRecycler<Vector2f>::Obtain();
    m_Uv2S = ListRecycler<Vector2f>::Obtain();
    m_Uv3S = ListRecycler<Vector2f>::Obtain();
    m_Normals = ListRecycler<Vector3f>::Obtain();
    m_Tangents = ListRecycler<Vector4f>::Obtain();
    m_Indices = ListRecycler<int32_t>::Obtain();
}

void VertexHelper::Release()
{
    ListRecycler<Vector3f>::Recycle(m_Positions);
    ListRecycler<ColorRGBA32>::Recycle(m_Colors);
    ListRecycler<Vector2f>::Recycle(m_Uv0S);
    ListRecycler<Vector2f>::Recycle(m_Uv1S);
    ListRecycler<Vector2f>::Recycle(m_Uv2S);
    ListRecycler<Vector2f>::Recycle(m_Uv3S);
    ListRecycler<Vector3f>::Recycle(m_Normals);
    ListRecycler<Vector4f>::Recycle(m_Tangents);
    ListRecycler<int32_t>::Recycle(m_Indices);
    // A recycled list can be handed to another builder by the next Obtain, so no pointer to it is
    // kept here.
    m_Positions = nullptr;
    m_Colors = nullptr;
    m_Uv0S = m_Uv1S = m_Uv2S = m_Uv3S = nullptr;
    m_Normals = nullptr;
    m_Tangents = nullptr;
    m_Indices = nullptr;
}

// Empties the lists but keeps them, so unlike after Release the builder can be filled again at
// once.
void VertexHelper::Clear()
{
    m_Positions->Clear();
    m_Colors->Clear();
    m_Uv0S->Clear();
    m_Uv1S->Clear();
    m_Uv2S->Clear();
    m_Uv3S->Clear();
    m_Normals->Clear();
    m_Tangents->Clear();
    m_Indices->Clear();
}

// Reads all eight channels, so changing a vertex through ReadVertex and WriteVertex keeps uv2 and
// uv3, which AppendVertex with a UIVertex would store as zeros.
void VertexHelper::ReadVertex(UIVertex& vertex, int32_t i)
{
    vertex.position = (*m_Positions)[i];
    vertex.color = (*m_Colors)[i];
    vertex.uv0 = (*m_Uv0S)[i];
    vertex.uv1 = (*m_Uv1S)[i];
    vertex.uv2 = (*m_Uv2S)[i];
    vertex.uv3 = (*m_Uv3S)[i];
    vertex.normal = (*m_Normals)[i];
    vertex.tangent = (*m_Tangents)[i];
}

// Overwrites an existing element in each list and never grows them: i must be below the vertex
// count, and new vertices go through AppendVertex.
void VertexHelper::WriteVertex(const UIVertex& vertex, int32_t i)
{
    (*m_Positions)[i] = vertex.position;
    (*m_Colors)[i] = vertex.color;
    (*m_Uv0S)[i] = vertex.uv0;
    (*m_Uv1S)[i] = vertex.uv1;
    (*m_Uv2S)[i] = vertex.uv2;
    (*m_Uv3S)[i] = vertex.uv3;
    (*m_Normals)[i] = vertex.normal;
    (*m_Tangents)[i] = vertex.tangent;
}

void VertexHelper::CopyToMesh(Mesh* mesh)
{
    // Old triangles must go before the vertices change, since they could point past the end of a
    // shorter vertex list.
    mesh->Clear();
    // 64999 vertices pass and 65000 throw.
    if (m_Positions->get_Count() > kMaxMeshVertices)
        cv::ThrowByName("System", "ArgumentException", "A mesh cannot have more than 65000 vertices");
    // Positions go first because they set the mesh's vertex count, which the other channels have
    // to match; the triangles go last because their indices refer to these vertices.
    mesh->SetVertices(m_Positions);
    mesh->SetColors(m_Colors);
    mesh->SetUVs(0, m_Uv0S);
    mesh->SetUVs(1, m_Uv1S);
    mesh->SetUVs(2, m_Uv2S);
    mesh->SetUVs(3, m_Uv3S);
    mesh->SetNormals(m_Normals);
    mesh->SetTangents(m_Tangents);
    // Setting the triangles recalculates the bounds (the whole mesh's and the sub-mesh's): a
    // second recalculation would find the same.
    mesh->SetTriangles(m_Indices, 0, true);
}

void VertexHelper::AppendVertex(Vector3f position, ColorRGBA32 color, Vector2f uv0, Vector2f uv1, Vector3f normal,
                           Vector4f tangent)
{
    m_Positions->Add(position);
    m_Colors->Add(color);
    m_Uv0S->Add(uv0);
    m_Uv1S->Add(uv1);
    // Zeros keep these two lists as long as the positions, so that index i means the same vertex
    // in every list.
    m_Uv2S->Add(Vector2f(0.0f, 0.0f));
    m_Uv3S->Add(Vector2f(0.0f, 0.0f));
    m_Normals->Add(normal);
    m_Tangents->Add(tangent);
}

// Indices are absolute positions in the vertex lists and are stored unchecked, so a caller adds
// its own base, as AppendRect and AppendQuad do.
void VertexHelper::AppendTriangle(int32_t i0, int32_t i1, int32_t i2)
{
    m_Indices->Add(i0);
    m_Indices->Add(i1);
    m_Indices->Add(i2);
}

void VertexHelper::AppendRect(Vector2f posMin, Vector2f posMax, ColorRGBA32 color, Vector2f uvMin, Vector2f uvMax)
{
    // The base is read before the corners are added. With 4 vertices already present it is 4, and
    // the triangles become (4, 5, 6) and (6, 7, 4), sharing the diagonal from corner 4 to corner
    // 6.
    const int32_t s = get_vertexCount();
    AppendVertex(Vector3f(posMin.x, posMin.y, 0.0f), color, Vector2f(uvMin.x, uvMin.y));
    AppendVertex(Vector3f(posMin.x, posMax.y, 0.0f), color, Vector2f(uvMin.x, uvMax.y));
    AppendVertex(Vector3f(posMax.x, posMax.y, 0.0f), color, Vector2f(uvMax.x, uvMax.y));
    AppendVertex(Vector3f(posMax.x, posMin.y, 0.0f), color, Vector2f(uvMax.x, uvMin.y));
    AppendTriangle(s, s + 1, s + 2);
    AppendTriangle(s + 2, s + 3, s);
}

void VertexHelper::AppendQuad(const UIVertex* quad)
{
    const int32_t start = get_vertexCount();
    // Reads four records without a check, so the pointer must lead to at least four.
    for (int32_t i = 0; i < 4; ++i)
        AppendVertex(quad[i]);
    AppendTriangle(start, start + 1, start + 2);
    AppendTriangle(start + 2, start + 3, start);
}

void VertexHelper::AppendQuad(cv::Array<UIVertex>* quad)
{
    // The pointer overload cannot see a length, so it is checked here. Elements after the fourth
    // are ignored.
    if (quad == nullptr || quad->Length() < 4)
        cv::ThrowByName("System", "ArgumentException", "a quad needs four vertices");
    AppendQuad(&(*quad)[0]);
}

// Needed after the engine conversions, which are not given uv2 and uv3. If 4 vertices become 6,
// two zeros are added to each list; if they become 3, the last element is removed. Elements are
// taken off the end, so the kept ones do not move.
void VertexHelper::MatchExtraChannels()
{
    const int32_t count = m_Positions->get_Count();
    for (cv::List<Vector2f>* list : {m_Uv2S, m_Uv3S})
    {
        while (list->get_Count() > count)
            list->RemoveAt(list->get_Count() - 1);
        while (list->get_Count() < count)
            list->Add(Vector2f(0.0f, 0.0f));
    }
}

void VertexHelper::LoadVertexList(cv::List<UIVertex>* vertices, cv::List<int32_t>* indices)
{
    // With null vertices the current ones stay and only the indices are added.
    if (vertices != nullptr)
    {
        CanvasRenderer::SplitUIVertexStreamsWithoutIndices(vertices, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals,
                                                           m_Tangents);
        MatchExtraChannels();
    }
    // Indices are added without an offset. Those already held stay in front and from now on refer
    // to the newly loaded vertices, so a caller that wants only the new triangles clears the
    // builder first.
    if (indices != nullptr)
        for (int32_t i = 0; i < indices->get_Count(); ++i)
            m_Indices->Add((*indices)[i]);
}

void VertexHelper::ImportTriangleList(cv::List<UIVertex>* vertices)
{
    // Null leaves the builder as it was, rather than emptying it.
    if (vertices == nullptr)
        return;
    CanvasRenderer::SplitUIVertexStreams(vertices, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents,
                                         m_Indices);
    MatchExtraChannels();
}

// Shared corners are written once per use: a quad with 4 vertices and 6 indices gives 6 records.
// Importing those again leaves 6 vertices, so a round trip raises the count towards the limit in
// CopyToMesh.
void VertexHelper::ExportTriangleList(cv::List<UIVertex>* stream)
{
    if (stream == nullptr)
        return;
    CanvasRenderer::CreateUIVertexStream(stream, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents,
                                         m_Indices);
}
}  // namespace VexraEngine::UI
