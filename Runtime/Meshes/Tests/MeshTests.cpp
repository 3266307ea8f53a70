// The mesh: editing, copy-on-write, upload over the spy device, the stored form (raw, compressed,
// cloned), the refusal of stored geometry that does not hold together, typed channel access,
// render-node references, the collision bake, the skinning caches and the listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Meshes/MeshChannelAccess.h"
#include "Runtime/Meshes/MeshCombine.h"
#include "Runtime/Meshes/Tests/MeshFixture.h"
#include "Runtime/Objects/BatchDelete.h"
#include "Runtime/Meshes/Tests/BakedMeshLayout.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
// Builds meshes by hand and carries them through the stored form and back. The readers below can
// fill a mesh other than the one written, so the tests can compare the two.
class MeshTest : public MeshFixture
{
protected:
    // A quad of four vertices with normals, colours and texture coordinates, two triangles.
    Mesh* MakeQuad(const char* name = "Quad")
    {
        Mesh* mesh = Make(name);
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        // Vertex 2 has a slanted normal of unit length and vertex 3 one that points the other way.
        // Tests of packing and transforms use them to see the single components and the sign.
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}};
        // Red is in the lowest byte and alpha in the highest: vertex 2 is blue with an alpha of
        // 0x80.
        const uint32_t colors[4] = {0xFF0000FFu, 0xFF00FF00u, 0x80FF0000u, 0xFFFFFFFFu};
        const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
        // The positions go first because they set the vertex count. The other channels must match
        // that count and the indices are checked against it.
        EXPECT_TRUE(mesh->SetVertices(positions, 4));
        EXPECT_TRUE(mesh->SetNormals(normals, 4));
        EXPECT_TRUE(mesh->SetColors32(colors, 4));
        EXPECT_TRUE(mesh->SetUVs(0, uvs, 2, 4));
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles));
        return mesh;
    }
    // Sends the mesh through its own transfer into memory. The options decide the form, for
    // example the byte order, and the same ones have to be handed to the reader.
    std::vector<uint8_t> Write(Mesh& mesh, TransferOptions options = kReadWriteFromSerializedFile)
    {
        dynamic_array<uint8_t> bytes(MemLabel::Test);
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite writer;
        writer.Init(options);
        writer.SetCacheWriter(cacher);
        mesh.VirtualTransfer(writer);
        // The writer has to finish before the bytes are copied out, as until then it may still
        // hold some of them back.
        EXPECT_TRUE(writer.CompleteWriting());
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    // The plain reader trusts the order of the fields and looks at no type tree, so the bytes must
    // come from a writer with a matching layout.
    void Read(const std::vector<uint8_t>& bytes, Mesh& mesh, TransferOptions options = kReadWriteFromSerializedFile)
    {
        dynamic_array<uint8_t> stored(MemLabel::Test);
        stored.assign(bytes.data(), bytes.data() + bytes.size());
        MemoryCacheReader cacher(stored);
        StreamedBinaryRead reader;
        reader.Init(options, MemLabel::Test);
        reader.InitRead(cacher, 0, stored.size());
        mesh.VirtualTransfer(reader);
        reader.EndReading();
    }
    // The same through the reader that follows the stored type tree (here the mesh's own).
    void ReadChecked(const std::vector<uint8_t>& bytes, Mesh& mesh, TransferOptions options)
    {
        // The tree has to be made with the options the bytes were written with, since the options
        // can change which fields are stored.
        TypeTree tree;
        GenerateTypeTree(mesh, tree, options);
        dynamic_array<uint8_t> stored(MemLabel::Test);
        stored.assign(bytes.data(), bytes.data() + bytes.size());
        ReadObjectBytesChecked(mesh, tree, stored, options);
    }
    // Gathers one channel into a packed array, asking for the pointer of each vertex because the
    // channels may be interleaved. The values are taken as floats, so this does not fit byte
    // colours or a dimension above the stored one.
    static std::vector<float> Channel(const Mesh& mesh, int32_t channel, int32_t dimension)
    {
        std::vector<float> out;
        for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        {
            const VertexChannelPointer p = mesh.GetVertexData().GetChannelPointer(channel, v);
            const float* values = reinterpret_cast<const float*>(p.data);
            out.insert(out.end(), values, values + dimension);
        }
        return out;
    }
    static std::vector<uint16_t> Indices(const Mesh& mesh)
    {
        // The index buffer is kept as bytes with two per index, hence the division by 2.
        const uint16_t* first = reinterpret_cast<const uint16_t*>(mesh.GetIndexBuffer().data());
        return std::vector<uint16_t>(first, first + mesh.GetIndexBuffer().size() / 2);
    }

};
}  // namespace

TEST_F(MeshTest, AFreshMeshHasOneEmptySubMeshAndNoBuffers)
{
    Mesh* mesh = Make();
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_EQ(0u, mesh->GetSubMesh(0).indexCount);
    EXPECT_TRUE(mesh->IsReadable());
    EXPECT_EQ(0.0f, mesh->GetBounds().m_Extent.x);
    // Without vertices the request for buffers fails, and the output struct stays without a
    // declaration.
    MeshBuffers buffers;
    EXPECT_FALSE(mesh->GetMeshBuffers(buffers, 1));
    EXPECT_EQ(nullptr, buffers.declaration);
}

// Each refused call logs its reason and leaves the quad as it was. The checks after the refusals
// still find four vertices and six indices.
TEST_F(MeshTest, EditsAreCheckedAndLeaveTheMeshUnchangedWhenRefused)
{
    Mesh* mesh = MakeQuad();
    LogCapture log;
    std::vector<Vector3f> many(65536, Vector3f(0, 0, 0));
    EXPECT_FALSE(mesh->SetVertices(many.data(), 65536));
    EXPECT_TRUE(log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    // Three vertices are too few because the quad's triangles still use index 3. To shrink a mesh,
    // its indices have to be changed first.
    EXPECT_FALSE(mesh->SetVertices(many.data(), 3));
    EXPECT_TRUE(log.Contains("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                             "referenced by the triangles array."));
    EXPECT_EQ(4u, mesh->GetVertexCount());

    const uint32_t four[4] = {0, 1, 2, 3};
    EXPECT_FALSE(mesh->SetIndices(four, 4, 0, kPrimitiveTriangles));
    EXPECT_TRUE(log.Contains("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."));
    // Index 4 is the first past the four vertices 0 to 3.
    const uint32_t past[3] = {0, 1, 4};
    EXPECT_FALSE(mesh->SetIndices(past, 3, 0, kPrimitiveTriangles));
    EXPECT_TRUE(log.Contains("Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4"));
    // The mesh has one sub-mesh, so 2 does not exist. Setting indices does not add sub-meshes;
    // SetSubMeshCount does.
    EXPECT_FALSE(mesh->SetIndices(four, 3, 2, kPrimitiveTriangles));
    EXPECT_TRUE(log.Contains("Failed setting triangles. Submesh index is out of bounds."));
    const Vector3f normals[2] = {};
    EXPECT_FALSE(mesh->SetNormals(normals, 2));
    EXPECT_TRUE(log.Contains("Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."));
    EXPECT_EQ(6u, mesh->GetSubMesh(0).indexCount);

    // 65,535 vertices are the limit, not 65,000.
    log.Clear();
    // Growing is allowed at any time. The channels the mesh already has grow with the positions,
    // which is why the added vertices have a colour to look at.
    EXPECT_TRUE(mesh->SetVertices(many.data(), 65535));
    EXPECT_EQ(0u, log.Count());
    // The vertices added keep white colours.
    const VertexChannelPointer colour = mesh->GetVertexData().GetChannelPointer(kVertexChannelColor, 70);
    EXPECT_EQ(0, std::memcmp(colour.data, "\xFF\xFF\xFF\xFF", 4));
}

// The indices of the sub-meshes share one buffer, one range after the other, so changing the
// length of one range moves those behind it.
TEST_F(MeshTest, IndicesOfSubMeshesMoveTogetherAndConvertToTriangles)
{
    Mesh* mesh = MakeQuad();
    mesh->SetSubMeshCount(2);
    const uint32_t quad[4] = {0, 1, 3, 2};
    EXPECT_TRUE(mesh->SetIndices(quad, 4, 1, kPrimitiveQuads));
    // Sub-mesh 0 still holds the quad's six indices of two bytes each, so the next one starts at
    // byte 12.
    EXPECT_EQ(12u, mesh->GetSubMesh(1).firstByte);
    const uint32_t three[3] = {0, 1, 2};
    EXPECT_TRUE(mesh->SetIndices(three, 3, 0, kPrimitiveTriangles));
    // Three indices in place of six free 6 bytes and pull sub-mesh 1 down from byte 12 to byte 6.
    EXPECT_EQ(6u, mesh->GetSubMesh(1).firstByte);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 1, 3, 2}), Indices(*mesh));

    dynamic_array<uint32_t> triangles(MemLabel::Test);
    // With -1 the triangles of all sub-meshes come out in order. The quad 0, 1, 3, 2 is split
    // along its first corner into (0, 1, 3) and (0, 3, 2).
    EXPECT_TRUE(mesh->GetTriangles(triangles, -1));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 1, 3, 0, 3, 2}), std::vector<uint32_t>(triangles.begin(), triangles.end()));
    const uint32_t strip[6] = {0, 1, 2, 2, 3, 1};
    EXPECT_TRUE(mesh->SetIndices(strip, 6, 1, kPrimitiveTriangleStrip));
    // The output array is replaced and not added to: the nine indices from the call before are
    // gone.
    EXPECT_TRUE(mesh->GetTriangles(triangles, 1));
    // (0,1,2); (1,2,2) and (2,2,3) are degenerate; (2,3,1) at an odd place is swapped to (3,2,1).
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 2, 1}), std::vector<uint32_t>(triangles.begin(), triangles.end()));
    // The vertex range of a sub-mesh follows its indices: the strip uses vertices 0 to 3, so it
    // starts at 0 and covers 4.
    EXPECT_EQ(0u, mesh->GetSubMesh(1).firstVertex);
    EXPECT_EQ(4u, mesh->GetSubMesh(1).vertexCount);

    // Clearing goes back to the state of a fresh mesh, which has one empty sub-mesh and not zero.
    mesh->Clear(false);
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_EQ(0u, mesh->GetVertexCount());
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
}

// The reference count of the data record decides where a write goes: in place with one holder,
// into a new copy with more.
TEST_F(MeshTest, WritesGoToAPrivateCopyWhileOthersHoldTheData)
{
    Mesh* mesh = MakeQuad();
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    // One reference is the mesh's and the other belongs to the caller, who has to release it.
    EXPECT_EQ(2, held->GetRefCount());
    const Vector3f moved[4] = {{5, 5, 5}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    EXPECT_TRUE(mesh->SetVertices(moved, 4));
    // The write moved the mesh to a new record and gave up its reference on the old one. A pointer
    // to the mesh's data taken before a write may therefore be out of date after it.
    EXPECT_NE(held, &mesh->GetSharedMeshData());
    EXPECT_EQ(1, held->GetRefCount());
    float first[3];
    // The holder still sees the position from before the write, while the mesh itself reads 5.
    std::memcpy(first, held->m_VertexData.GetChannelPointer(kVertexChannelPosition).data, 12);
    EXPECT_EQ(0.0f, first[0]);
    EXPECT_EQ(5.0f, Channel(*mesh, kVertexChannelPosition, 3)[0]);
    // Held once, the record is written in place.
    const SharedMeshData* own = &mesh->GetSharedMeshData();
    EXPECT_TRUE(mesh->SetVertices(moved, 4));
    EXPECT_EQ(own, &mesh->GetSharedMeshData());
    // This was the last reference on the old record, so it goes away here; without this call it
    // would leak.
    held->Release();
}

TEST_F(MeshTest, UploadsCreateBuffersOnceForDynamicMeshesAndTriangulateStrips)
{
    Mesh* mesh = MakeQuad();
    // A dynamic mesh keeps its buffers and updates them, which the counts of device calls below
    // rely on.
    mesh->MarkDynamic();
    const uint32_t strip[4] = {0, 1, 2, 3};
    EXPECT_TRUE(mesh->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip));
    device.SetRecording(true);
    MeshBuffers buffers;
    // The mask has one bit per channel. The quad has no tangents, so asking for them brings in a
    // shared default stream.
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, (1u << kVertexChannelPosition) | (1u << kVertexChannelTangent)));
    EXPECT_EQ(3u, device.CountCalls("CreateBuffer"));   // one vertex stream, the indices, the default tangents
    EXPECT_EQ(2, buffers.streamCount);                   // the vertices and the default tangents
    EXPECT_NE(nullptr, buffers.declaration);
    // The strip's triangles are stored behind it in the same buffer: four strip indices, then (0,
    // 1, 2) and (2, 1, 3).
    const uint16_t* uploaded = reinterpret_cast<const uint16_t*>(device.GetBufferData(buffers.indexBuffer));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 0, 1, 2, 2, 1, 3}), std::vector<uint16_t>(uploaded, uploaded + 10));
    // With true the range for the triangle list is given instead of the strip: it starts after 4
    // indices of 2 bytes, at byte 8, and has 6 indices.
    const MeshDrawRange range = mesh->GetSubMeshDrawRange(0, true);
    EXPECT_EQ(kPrimitiveTriangles, range.topology);
    EXPECT_EQ(8u, range.firstIndexByte);
    EXPECT_EQ(6u, range.indexCount);

    // Emptied so that the counts below cover the second upload alone.
    device.ClearCalls();
    const Vector3f moved[4] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    EXPECT_TRUE(mesh->SetVertices(moved, 4));
    EXPECT_TRUE(mesh->GetMeshBuffers(buffers, 1));
    EXPECT_EQ(0u, device.CountCalls("CreateBuffer"));
    // One update and not two: the positions changed and the indices did not, so the index buffer
    // is left alone.
    EXPECT_EQ(1u, device.CountCalls("UpdateBuffer"));
    EXPECT_EQ(0u, mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty));

    // A static mesh gets new buffers on every upload.
    Mesh* fixed = MakeQuad("Static");
    // The first upload is made before the calls are cleared, so that what follows measures a
    // repeated one.
    fixed->GetMeshBuffers(buffers, 1);
    device.ClearCalls();
    fixed->SetVertices(moved, 4);
    fixed->GetMeshBuffers(buffers, 1);
    // Just the vertex stream is made anew. Nobody else holds the rendering record here and the
    // indices were not edited.
    EXPECT_EQ(1u, device.CountCalls("CreateBuffer"));
}

TEST_F(MeshTest, BoundsFollowPositionsAndAbnormalBoundsClearTheMesh)
{
    Mesh* mesh = MakeQuad();
    // The quad spans 0 to 1 in x and y, so its centre and its half size are both 0.5.
    EXPECT_FLOAT_EQ(0.5f, mesh->GetBounds().m_Center.x);
    EXPECT_FLOAT_EQ(0.5f, mesh->GetBounds().m_Extent.y);
    // Vertex 3 lies at z 0 and this delta can lift it by 9, so the box has to reach from 0 to 9, a
    // half size of 4.5. Bounds without the deltas would let the deformed mesh be culled while it
    // is in view.
    mesh->GetWritableBlendShapes().vertices.push_back(BlendShapeVertex{{0, 0, 9}, {}, {}, 3});
    mesh->RecalculateBounds();
    EXPECT_FLOAT_EQ(4.5f, mesh->GetBounds().m_Extent.z);

    const float nan = std::nanf("");
    // The bounds are set directly while the positions stay good: the check looks at the box and
    // not at the vertices.
    mesh->SetBounds(AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)));
    LogCapture log;
    MeshBuffers buffers;
    EXPECT_FALSE(mesh->GetMeshBuffers(buffers, 1));
    ASSERT_EQ(1u, log.Count());
    // The message has to begin with this text; the rest holds the numbers of the box and is not
    // compared.
    EXPECT_EQ(0u, log.Messages()[0].message.find("Mesh 'Quad': abnormal mesh bounds - most likely it has some invalid "
                                                 "vertices (+/-inifinity or NANs) due to errors exporting.\nMesh bounds min=(nan"));
    // The mesh is emptied as well as refused, so later draws find no vertices and do not repeat
    // the message.
    EXPECT_EQ(0u, mesh->GetVertexCount());
}

// A NaN coordinate is passed over, as std::fmin and std::fmax pass it over; an axis without a
// number is NaN.
TEST_F(MeshTest, BoundsPassOverNaNCoordinates)
{
    Mesh* mesh = MakeQuad();
    const float nan = std::nanf("");
    // In x the numbers are 2, -1 and 0.5, a box from -1 to 2 with centre 0.5 and half size 1.5. In
    // y they are 1, 3 and -2, which gives 0.5 and 2.5. In z there is no number at all.
    const Vector3f positions[4] = {{nan, 1, nan}, {2, nan, nan}, {-1, 3, nan}, {0.5f, -2, nan}};
    mesh->SetVertices(positions, 4);
    mesh->RecalculateBounds();
    // One call works out the box of the mesh and that of each sub-mesh, so both are held to the
    // same rule.
    for (const AABB& box : {mesh->GetBounds(), mesh->GetSubMesh(0).localAABB})
    {
        EXPECT_EQ((std::vector<float>{box.m_Center.x, box.m_Extent.x, box.m_Center.y, box.m_Extent.y}),
                  (std::vector<float>{0.5f, 1.5f, 0.5f, 2.5f}));
        EXPECT_TRUE(std::isnan(box.m_Center.z) && std::isnan(box.m_Extent.z));
    }
}

TEST_F(MeshTest, RecalculatedNormalsAreUnitFaceNormals)
{
    Mesh* mesh = MakeQuad();
    // The slanted and the reversed normals of the quad are replaced. Both triangles lie in the xy
    // plane and wind the same way, so each vertex ends with z = 1.
    mesh->RecalculateNormals();
    const std::vector<float> normals = Channel(*mesh, kVertexChannelNormal, 3);
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_FLOAT_EQ(1.0f, normals[3 * v + 2]) << v;
}

// The raw form must come back byte for byte. The compressed form is lossy for positions, normals
// and weights, and the expected values show how they are rounded.
TEST_F(MeshTest, StoredFormRoundTripsRawCompressedAndCloned)
{
    Mesh* mesh = MakeQuad();
    // The four influences cover a single bone, an even split, four bones at once and a vertex
    // whose weights are all 0.
    const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {2, 0, 0, 0}},
                                   {{0.5f, 0.5f, 0, 0}, {1, 3, 0, 0}},
                                   {{0.2f, 0.2f, 0.2f, 0.4f}, {0, 1, 2, 3}},
                                   {{0, 0, 0, 0}, {1, 0, 0, 0}}};
    // The skin names bones up to 3, so four poses are needed: a stored skin that names a bone past
    // them is refused on loading.
    const Matrix4x4f poses[4] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity};
    mesh->SetBindPoses(poses, 4);
    mesh->SetSkin(skin, 4);

    Mesh* raw = Make("Raw");
    Read(Write(*mesh), *raw);
    EXPECT_EQ(Channel(*mesh, kVertexChannelPosition, 3), Channel(*raw, kVertexChannelPosition, 3));
    EXPECT_EQ(Indices(*mesh), Indices(*raw));
    EXPECT_EQ(0, std::memcmp(mesh->GetSkin().data(), raw->GetSkin().data(), sizeof(skin)));
    EXPECT_EQ(mesh->GetVertexData().GetLayout(), raw->GetVertexData().GetLayout());

    mesh->SetMeshCompression(2);
    const std::vector<uint8_t> compressed = Write(*mesh);
    Mesh* unpacked = Make("Unpacked");
    Read(compressed, *unpacked);
    ASSERT_EQ(4u, unpacked->GetVertexCount());
    // Indices come back exactly even when compressed, for a wrong index would tear the surface
    // where a rounded position does not.
    EXPECT_EQ(Indices(*mesh), Indices(*unpacked));
    const std::vector<float> a = Channel(*mesh, kVertexChannelPosition, 3), b = Channel(*unpacked, kVertexChannelPosition, 3);
    // The quad is 1 wide, so the tolerance is one step of a grid with 65535 steps over its size,
    // with a little added for float rounding.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1.0f / 65535 + 1e-6f) << i;
    const std::vector<float> normals = Channel(*unpacked, kVertexChannelNormal, 3);
    // Element 8 is the z of vertex 2 and element 11 the z of vertex 3. The second shows that the
    // sign of z survives the packing.
    EXPECT_NEAR(0.8f, normals[8], 0.02f);
    EXPECT_NEAR(-1.0f, normals[11], 1e-6f);
    const BoneInfluence* weights = unpacked->GetSkin().data();
    EXPECT_EQ(1.0f, weights[0].weight[0]);
    EXPECT_EQ(2, weights[0].boneIndex[0]);
    // Weights are stored in 31sts. 0.5 x 31 = 15.5 is cut to 15, and the last weight takes what is
    // left, 16, so the sum stays exactly 31.
    EXPECT_FLOAT_EQ(15.0f / 31, weights[1].weight[0]);
    EXPECT_FLOAT_EQ(16.0f / 31, weights[1].weight[1]);
    EXPECT_EQ(3, weights[1].boneIndex[1]);
    // 0.2 x 31 = 6.2 becomes 6 three times, and the fourth influence gets the remaining 31 - 18 =
    // 13 without being stored itself.
    EXPECT_FLOAT_EQ(13.0f / 31, weights[2].weight[3]);
    EXPECT_EQ(3, weights[2].boneIndex[3]);
    // A vertex whose weights are all 0 comes back resting fully on its first bone, unlike in the
    // raw form, which keeps the zeros.
    EXPECT_EQ(1.0f, weights[3].weight[0]);
    EXPECT_EQ(0, std::memcmp(mesh->GetVertexData().GetChannelPointer(kVertexChannelColor, 2).data,
                             unpacked->GetVertexData().GetChannelPointer(kVertexChannelColor, 2).data, 3));

    // An object clone keeps the raw fields although the mesh is compressed.
    const std::vector<uint8_t> cloned = Write(*mesh, kSkipObjectLinks);
    EXPECT_GT(cloned.size(), compressed.size());
    Mesh* copy = Make("Copy");
    // The reader gets the clone options too, so that it looks for the raw fields the writer put
    // there.
    Read(cloned, *copy, kCloneObjectRead | kSkipObjectLinks);
    EXPECT_EQ(Channel(*mesh, kVertexChannelPosition, 3), Channel(*copy, kVertexChannelPosition, 3));
    EXPECT_EQ(0, std::memcmp(mesh->GetSkin().data(), copy->GetSkin().data(), sizeof(skin)));
}

// The bytes of the other order are written by the mesh itself. Reading them back has to give the
// same memory as reading the native bytes, for each field wider than one byte.
TEST_F(MeshTest, StoredFormRoundTripsInTheOtherByteOrder)
{
    Mesh* mesh = MakeQuad();
    const Vector4f tangents[4] = {{1, 0, 0, -1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, -1}};
    ASSERT_TRUE(mesh->SetTangents(tangents, 4));
    const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {2, 0, 0, 0}},
                                   {{0.5f, 0.5f, 0, 0}, {1, 3, 0, 0}},
                                   {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}},
                                   {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    Matrix4x4f poses[4] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity};
    // One number in the third pose, so that a swap that stops after the first matrix or skips the
    // array is noticed.
    poses[2].m_Data[12] = 5.0f;
    mesh->SetBindPoses(poses, 4);
    mesh->SetSkin(skin, 4);
    mesh->RecalculateBounds();
    // The flag is needed on both sides: the writer turns the bytes round and the reader turns them
    // back.
    const TransferOptions other = kReadWriteFromSerializedFile | kSwapEndianess;

    // Raw and compressed, each through the plain and the checked reader: the mesh read from the
    // other byte order equals the one read from native bytes.
    for (const uint8_t compression : {uint8_t(0), uint8_t(2)})
    {
        SCOPED_TRACE(compression == 0 ? "raw" : "compressed");
        mesh->SetMeshCompression(compression);
        const std::vector<uint8_t> native = Write(*mesh), swapped = Write(*mesh, other);
        // Swapping changes the order of bytes and not their number, so a field sits at the same
        // offset in both streams. The search further down relies on that.
        ASSERT_EQ(native.size(), swapped.size());
        EXPECT_NE(native, swapped);
        if (compression == 0)
        {
            // The index block as a big-endian writer stores it: each index's two bytes reversed.
            const uint8_t little[12] = {0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 3, 0};
            const uint8_t big[12] = {0, 0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 3};
            // The index block is found by its content in the native bytes, and the same offset is
            // then looked up in the swapped ones.
            const auto at = std::search(native.begin(), native.end(), std::begin(little), std::end(little));
            ASSERT_NE(native.end(), at);
            EXPECT_TRUE(std::equal(std::begin(big), std::end(big), swapped.begin() + (at - native.begin())));
        }
        // Read from the native bytes and not taken from the source mesh, because the compressed
        // form is rounded and would differ from the source in any byte order.
        Mesh* reference = Make("Reference");
        Read(native, *reference);
        for (const bool checked : {false, true})
        {
            SCOPED_TRACE(checked ? "checked reader" : "plain reader");
            Mesh* copy = Make("Copy");
            LogCapture log;
            if (checked)
                ReadChecked(swapped, *copy, other);
            else
                Read(swapped, *copy, other);
            EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.Messages()[0].message : "");
            ASSERT_EQ(4u, copy->GetVertexCount());
            EXPECT_EQ(reference->GetVertexData().GetLayout(), copy->GetVertexData().GetLayout());
            // The whole vertex block is compared, so each channel in it is covered, the byte
            // colours included; those must not be swapped.
            EXPECT_EQ(0, std::memcmp(reference->GetVertexData().GetDataPtr(), copy->GetVertexData().GetDataPtr(),
                                     reference->GetVertexData().GetDataSize()));
            EXPECT_EQ(Indices(*reference), Indices(*copy));
            EXPECT_EQ(0, std::memcmp(reference->GetSkin().data(), copy->GetSkin().data(), sizeof(skin)));
            ASSERT_EQ(4u, copy->GetBindPoses().size());
            EXPECT_EQ(5.0f, copy->GetBindPoses()[2].m_Data[12]);
            EXPECT_EQ(0, std::memcmp(&reference->GetBounds(), &copy->GetBounds(), sizeof(AABB)));
            ASSERT_EQ(1, copy->GetSubMeshCount());
            EXPECT_EQ(6u, copy->GetSubMesh(0).indexCount);
            EXPECT_EQ(0, std::memcmp(&reference->GetSubMesh(0).localAABB, &copy->GetSubMesh(0).localAABB, sizeof(AABB)));
        }
    }
    // The writer left the mesh in native order.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), Indices(*mesh));
    // Element 3 is the x of vertex 1. A writer that swaps the mesh's own data in place and does
    // not turn it back would show here and in the indices above.
    EXPECT_EQ(1.0f, Channel(*mesh, kVertexChannelPosition, 3)[3]);
}

// Stored bytes can hold values the setters would refuse. Loading has to check each cross-reference
// before anything uses it, and one bad value empties the whole mesh.
TEST_F(MeshTest, StoredGeometryThatDoesNotHoldTogetherLeavesAnEmptyMesh)
{
    struct Case
    {
        const char* name;
        // Works on the data record directly, past the checks of the setters, so that the bad value
        // reaches the stored bytes.
        void (*spoil)(Mesh& mesh);
        const char* error;
    };
    const Case cases[] = {
        {"an index past the vertices",
         [](Mesh& mesh) { reinterpret_cast<uint16_t*>(mesh.GetWritableMeshData().m_IndexBuffer.data())[4] = 7; },
         "Mesh 'Hostile': index 7 refers past its 4 vertices; the mesh is left empty"},
        {"a sub-mesh past the indices", [](Mesh& mesh) { mesh.GetWritableMeshData().m_SubMeshes[0].indexCount = 9; },
         "Mesh 'Hostile': sub-mesh 0 lies outside its index data; the mesh is left empty"},
        {"an unknown topology", [](Mesh& mesh) { mesh.GetWritableMeshData().m_SubMeshes[0].topology = 9; },
         "Mesh 'Hostile': sub-mesh 0 has the unknown topology 9; the mesh is left empty"},
        {"a short skin", [](Mesh& mesh) { mesh.GetWritableMeshData().m_Skin.resize_initialized(3, BoneInfluence{}); },
         "Mesh 'Hostile': its skin holds 3 influences for 4 vertices; the mesh is left empty"},
        {"a bone past the bind poses", [](Mesh& mesh) { mesh.GetWritableMeshData().m_Skin[1].boneIndex[2] = 4; },
         "Mesh 'Hostile': bone index 4 is outside its 4 bind poses; the mesh is left empty"},
        {"a blend-shape frame past its deltas", [](Mesh& mesh) { mesh.GetWritableBlendShapes().shapes[0].vertexCount = 2; },
         "Mesh 'Hostile': blend-shape frame 0 lies outside its 1 blend-shape vertices; the mesh is left empty"},
        {"a blend-shape delta past the vertices", [](Mesh& mesh) { mesh.GetWritableBlendShapes().vertices[0].index = 4; },
         "Mesh 'Hostile': a blend-shape vertex refers to vertex 4 past its 4 vertices; the mesh is left empty"},
        {"a channel past its frames", [](Mesh& mesh) { mesh.GetWritableBlendShapes().channels[0].frameIndex = 1; },
         "Mesh 'Hostile': blend-shape channel 'smile' names frames outside its 1 frames; the mesh is left empty"},
        {"a channel without frames", [](Mesh& mesh) { mesh.GetWritableBlendShapes().channels[0].frameCount = 0; },
         "Mesh 'Hostile': blend-shape channel 'smile' names frames outside its 1 frames; the mesh is left empty"},
        {"a full weight of 0", [](Mesh& mesh) { mesh.GetWritableBlendShapes().fullWeights[0] = 0.0f; },
         "Mesh 'Hostile': a blend-shape frame has the full weight 0; the mesh is left empty"},
        {"a full weight that is not a number", [](Mesh& mesh) { mesh.GetWritableBlendShapes().fullWeights[0] = NAN; },
         "Mesh 'Hostile': a blend-shape frame has the full weight nan; the mesh is left empty"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = MakeQuad("Hostile");
        const BoneInfluence skin[4] = {};
        const Matrix4x4f poses[4] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity};
        // Every influence names bone 0, which four poses cover, so the skin is sound until a case
        // spoils it.
        mesh->SetBindPoses(poses, 4);
        mesh->SetSkin(skin, 4);
        // One channel of one frame moving vertex 2.
        BlendShapeData& shapes = mesh->GetWritableBlendShapes();
        // Vertex 2, this single delta, its frame, the channel and the full weight depend on one
        // another, and most cases below break one of those links.
        shapes.vertices.push_back(BlendShapeVertex{Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 2});
        shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
        MeshBlendShapeChannel smile;
        smile.name = "smile";
        smile.frameCount = 1;
        shapes.channels.push_back(smile);
        shapes.fullWeights.push_back(100.0f);
        c.spoil(*mesh);
        // The writer stores what it finds and does not judge it; the refusal belongs to the
        // reading side.
        const std::vector<uint8_t> bytes = Write(*mesh);
        // The messages name the mesh that is being loaded, so it needs the same name as the one
        // written.
        Mesh* loaded = Make("Hostile");
        LogCapture log;
        Read(bytes, *loaded);
        // Exactly one message is expected: the checks stop at the first fault and do not report
        // what follows from it.
        EXPECT_EQ(1u, log.CountOf(c.error)) << (log.Count() ? log.Messages()[0].message : "");
        EXPECT_EQ(0u, loaded->GetVertexCount());
        EXPECT_TRUE(loaded->GetIndexBuffer().empty());
        EXPECT_TRUE(loaded->GetSkin().empty());
        EXPECT_TRUE(loaded->GetBlendShapes().channels.empty());
        // Waking the emptied mesh must work as for any other one, and it then simply has nothing
        // to draw.
        loaded->AwakeFromLoad(kDefaultAwakeFromLoad);
        MeshBuffers buffers;
        EXPECT_FALSE(loaded->GetMeshBuffers(buffers, 1));
    }
}

// A packed stream states its own count, byte length and bit size, and these can contradict each
// other. Unpacking has to compare them before it sizes an array or touches the mesh.
TEST_F(MeshTest, CorruptCompressedGeometryIsRefused)
{
    // Packed vectors as stored: count, bytes, bit size (with the float form's range and start).
    struct Packed
    {
        uint32_t items;
        std::vector<uint8_t> data;
        uint8_t bits;
    };
    // Builds the stored bytes of a packed vector by hand and reads them with the plain reader, so
    // that the damaged values arrive the way they would from a file.
    auto makeInts = [](const Packed& p, PackedIntVector& out) {
        dynamic_array<uint8_t> bytes(MemLabel::Test);
        // Writes a 32-bit number with the lowest byte first.
        auto word = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i))); };
        word(p.items);
        word(static_cast<uint32_t>(p.data.size()));
        for (uint8_t b : p.data) bytes.push_back(b);
        while (bytes.size() % 4) bytes.push_back(0);
        // The bit size is a single byte, and the fields on either side of it start at multiples of
        // four, hence the padding before and after.
        bytes.push_back(p.bits);
        while (bytes.size() % 4) bytes.push_back(0);
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead reader;
        reader.Init(kNoTransferOptions, MemLabel::Test);
        reader.InitRead(cacher, 0, bytes.size());
        reader.Transfer(out, "v");
        reader.EndReading();
    };
    struct Case
    {
        const char* name;
        Packed triangles;
        Packed weights;
    };
    // 70000 is 0x11170, stored as 70 11 01, and needs 17 bits; three of them take 51 bits, so 7
    // bytes. A billion items of 0 bits need no bytes, so comparing the count with the data length
    // does not catch them. A bit size of 200 is wider than the 32 bits of an item.
    const Case cases[] = {
        {"index 70000 in 17 bits", {3, {0x70, 0x11, 0x01, 0, 0, 0, 0}, 17}, {0, {}, 0}},
        {"a billion indices of no bits", {1000000000u, {}, 0}, {0, {}, 0}},
        {"bit size 200", {3, {1, 2, 3, 4}, 200}, {0, {}, 0}},
        {"a weight stream of a billion items", {0, {}, 0}, {1000000000u, {}, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = MakeQuad("Corrupt");
        CompressedMesh compressed;
        // Starts from a good record, so that the replaced stream is the one thing wrong with it.
        compressed.Compress(*mesh, 2);
        makeInts(c.triangles, compressed.m_Triangles);
        // An entry without items means that the weights stay as they were packed; the triangles
        // are replaced in every case.
        if (c.weights.items != 0)
            makeInts(c.weights, compressed.m_Weights);
        LogCapture log;
        EXPECT_FALSE(compressed.Decompress(*mesh));
        EXPECT_EQ(1u, log.CountOf("Corrupt compressed mesh"));
        EXPECT_EQ(4u, mesh->GetVertexCount());   // left as it was
    }
    // The unchanged record decompresses.
    Mesh* mesh = MakeQuad("Fine");
    CompressedMesh compressed;
    compressed.Compress(*mesh, 1);
    // The counterpart of the cases above: the checks must not turn away a record that was just
    // packed.
    EXPECT_TRUE(compressed.IsConsistent());
    EXPECT_TRUE(compressed.Decompress(*mesh));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), Indices(*mesh));
}

// The vertices of the instances are put one after the other and the indices of each are raised by
// the number of vertices before it. The two sources have different channels, so missing ones have
// to be filled in.
TEST_F(MeshTest, CombiningPlacesEachInstanceAfterThePreviousOnes)
{
    Mesh* plain = Make("Plain");
    const Vector3f triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const float uvs[6] = {0, 0, 1, 0, 0, 1};
    const uint32_t indices[3] = {0, 1, 2};
    plain->SetVertices(triangle, 3);
    plain->SetUVs(0, uvs, 2, 3);
    plain->SetIndices(indices, 3, 0, kPrimitiveTriangles);
    Mesh* lit = Make("Lit");
    const Vector3f up[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    lit->SetVertices(triangle, 3);
    lit->SetNormals(up, 3);
    lit->SetIndices(indices, 3, 0, kPrimitiveTriangles);

    CombineInstance instances[2];
    instances[0].mesh = plain;
    // The scale comes first and the offset second: (0.5, 0.5) and (0.25, 0). The second instance
    // keeps the default.
    instances[0].lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0);
    instances[1].mesh = lit;
    instances[1].transform.SetScale(Vector3f(-2, 2, 2));   // mirrored
    // Row 0 of column 3 is the x translation, which moves the second triangle by 10.
    instances[1].transform.Get(0, 3) = 10;
    Mesh* combined = Make("Combined");
    // These flags keep a sub-mesh for each instance and apply the transforms.
    CombineMeshes(instances, 2, *combined, false, true);
    ASSERT_EQ(6u, combined->GetVertexCount());
    ASSERT_EQ(2, combined->GetSubMeshCount());
    // The second triangle becomes 3, 4, 5 after adding the 3 vertices before it. Mirroring turns
    // its winding round, so it is stored as 5, 4, 3 to keep facing the same way.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 5, 4, 3}), Indices(*combined));
    const std::vector<float> positions = Channel(*combined, kVertexChannelPosition, 3);
    EXPECT_EQ(8.0f, positions[3 * 4]);   // 10 - 2 * 1
    const std::vector<float> normals = Channel(*combined, kVertexChannelNormal, 3);
    EXPECT_EQ(1.0f, normals[1]);         // the plain mesh's vertices get (0, 1, 0)
    // The normal of the first lit vertex is scaled with the mesh and then brought back to length
    // 1; mirroring in x leaves its z alone.
    EXPECT_FLOAT_EQ(1.0f, normals[3 * 3 + 2]);
    // The lightmap coordinates go to the second set. The plain mesh has only a first set, so they
    // are worked out from that.
    const std::vector<float> lightmap = Channel(*combined, kVertexChannelTexCoord1, 2);
    EXPECT_FLOAT_EQ(0.75f, lightmap[2]);   // 0.25 + 0.5 * 1
    // The y of vertex 2: 0.5 x 1 plus the offset of 0.
    EXPECT_FLOAT_EQ(0.5f, lightmap[5]);

    LogCapture log;
    // The target is now its own input. Writing it would destroy vertices that still have to be
    // read, so the call is refused before it changes anything.
    instances[1].mesh = combined;
    CombineMeshes(instances, 2, *combined, true, true);
    EXPECT_TRUE(log.Contains("Cannot combine into a mesh that is also in the CombineInstances input: Combined"));
    EXPECT_EQ(6u, combined->GetVertexCount());

    // More vertices than 16-bit indices reach are refused, not wrapped.
    Mesh* big = Make("Big");
    // Each copy alone fits below the limit of 65535; the sum of 80000 does not, so the check has
    // to add up the instances first.
    std::vector<Vector3f> many(40000, Vector3f(0, 0, 0));
    big->SetVertices(many.data(), 40000);
    CombineInstance twice[2];
    twice[0].mesh = twice[1].mesh = big;
    CombineMeshes(twice, 2, *combined, true, false);
    EXPECT_TRUE(log.Contains("Cannot combine meshes into Combined: 80000 vertices are more than the 65535 that 16-bit indices reach"));
    EXPECT_EQ(6u, combined->GetVertexCount());

    CombineMeshes(nullptr, 0, *combined, false, false);
    // An empty list is valid and leaves no sub-mesh at all, whereas Clear leaves one.
    EXPECT_EQ(0, combined->GetSubMeshCount());
}

// Positions take the whole matrix, normals its inverse transpose and tangents its upper 3x3, both
// brought back to length 1. The remaining data is copied unchanged.
TEST_F(MeshTest, TransformedCopiesMovePositionsAndTurnNormalisedDirections)
{
    Mesh* source = MakeQuad("Source");
    // Vertex 2 has the tangent to follow: it slants in x and y, so stretching one axis turns it,
    // and its w is -1.
    const Vector4f tangents[4] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0.6f, 0.8f, 0, -1}, {0, 1, 0, 1}};
    ASSERT_TRUE(source->SetTangents(tangents, 4));
    const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}},
                                   {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    source->SetBindPoses(poses, 2);
    source->SetSkin(skin, 4);
    // Taken before the copies are made, because the copy is expected to keep these bounds even
    // where the matrix moves its vertices.
    const AABB sourceBounds = source->GetBounds();

    struct Case
    {
        const char* name;
        Vector3f translation, scale;
        Vector3f position, normal;   // of vertex 2: position (0, 1, 0), normal (0, 0.6, 0.8)
        Vector4f tangent;            // of vertex 2: (0.6, 0.8, 0, -1)
    };
    // The w of the tangent is copied as it is, also when mirroring. Flattening to scale 0 leaves
    // directions of length 0, which must come out as zeros: dividing by that length would give
    // NaN.
    const Case cases[] = {
        {"identity", {0, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0.6f, 0.8f}, {0.6f, 0.8f, 0, -1}},
        {"moved", {10, -2, 3}, {1, 1, 1}, {10, -1, 3}, {0, 0.6f, 0.8f}, {0.6f, 0.8f, 0, -1}},
        {"uniformly scaled", {0, 0, 0}, {3, 3, 3}, {0, 3, 0}, {0, 0.6f, 0.8f}, {0.6f, 0.8f, 0, -1}},
        // Normals by the inverse transpose: (0, 0.3, 0.8) normalised; tangents by the 3x3: (0.6, 1.6, 0).
        {"stretched in y", {0, 0, 0}, {1, 2, 1}, {0, 2, 0}, {0, 0.351123f, 0.936329f}, {0.351123f, 0.936329f, 0, -1}},
        {"mirrored in x", {0, 0, 0}, {-1, 1, 1}, {0, 1, 0}, {0, 0.6f, 0.8f}, {-0.6f, 0.8f, 0, -1}},
        {"flattened", {1, 2, 3}, {0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {0, 0, 0, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f matrix;
        matrix.SetScale(c.scale);
        // The translation is the last column of the matrix.
        matrix.Get(0, 3) = c.translation.x, matrix.Get(1, 3) = c.translation.y, matrix.Get(2, 3) = c.translation.z;
        Mesh* copy = Make("Copy");
        copy->CopyTransformed(*source, matrix);
        ASSERT_EQ(4u, copy->GetVertexCount());
        // Same channels and same layout, so the copy can stand in for the source wherever the
        // vertex format matters.
        EXPECT_EQ(source->GetChannelMask(), copy->GetChannelMask());
        EXPECT_EQ(source->GetVertexData().GetLayout(), copy->GetVertexData().GetLayout());
        const std::vector<float> positions = Channel(*copy, kVertexChannelPosition, 3);
        const std::vector<float> normals = Channel(*copy, kVertexChannelNormal, 3);
        const std::vector<float> tangent = Channel(*copy, kVertexChannelTangent, 4);
        for (int i = 0; i < 3; ++i)
        {
            // Three floats per vertex, so vertex 2 begins at element 6; for the tangents with four
            // floats it begins at 8.
            EXPECT_NEAR((&c.position.x)[i], positions[6 + i], 1e-5f) << i;
            EXPECT_NEAR((&c.normal.x)[i], normals[6 + i], 1e-5f) << i;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR((&c.tangent.x)[i], tangent[8 + i], 1e-5f) << i;
        // Everything else is the source's, the bounds included.
        EXPECT_EQ(Channel(*source, kVertexChannelTexCoord0, 2), Channel(*copy, kVertexChannelTexCoord0, 2));
        EXPECT_EQ(0, std::memcmp(source->GetVertexData().GetChannelPointer(kVertexChannelColor).data,
                                 copy->GetVertexData().GetChannelPointer(kVertexChannelColor).data, 4));
        EXPECT_EQ(Indices(*source), Indices(*copy));
        EXPECT_EQ(source->GetSubMeshCount(), copy->GetSubMeshCount());
        ASSERT_EQ(4u, copy->GetSkin().size());
        EXPECT_EQ(0.5f, copy->GetSkin()[2].weight[1]);
        EXPECT_EQ(1, copy->GetSkin()[2].boneIndex[1]);
        // The bounds are compared exactly and are the same for every matrix; a caller that needs
        // them to fit the moved vertices has to recalculate them.
        EXPECT_TRUE(sourceBounds == copy->GetBounds());
    }
}

// A typed range gives out raw memory, so it must be empty unless the stored format matches the
// type asked for. Otherwise the caller would read past a channel or take bytes for floats.
TEST_F(MeshTest, TypedChannelRangesOnlyForTheFormatTheyNeed)
{
    Mesh* mesh = MakeQuad();
    const float tangents[16] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, -1, 0, 1, 0, 1};
    EXPECT_TRUE(mesh->SetTangents(reinterpret_cast<const Vector4f*>(tangents), 4));
    // Asks for both ends with the same arguments, as a loop over the range would.
    auto range = [&](int32_t channel, uint8_t format, uint8_t dimension) {
        return std::make_pair(GetTypedChannelBegin(*mesh, channel, format, dimension),
                              GetTypedChannelEnd(*mesh, channel, format, dimension));
    };
    const std::pair<VertexChannelPointer, VertexChannelPointer> ranges[] = {
        range(kVertexChannelPosition, kChannelFormatFloat, 3), range(kVertexChannelTangent, kChannelFormatFloat, 4),
        range(kVertexChannelColor, kChannelFormatUNorm8, 4),   range(kVertexChannelTexCoord0, kChannelFormatFloat, 1),
        range(kVertexChannelTexCoord0, kChannelFormatFloat, 3), range(kVertexChannelColor, kChannelFormatFloat, 4),
        range(kVertexChannelTexCoord1, kChannelFormatFloat, 2), range(-1, kChannelFormatFloat, 1),
    };
    // Goes with the list above, entry by entry. Fewer components than stored are allowed, such as
    // 1 of the 2 texture coordinates. Refused are more than stored, bytes asked for as floats, a
    // channel the mesh lacks and a channel number of -1.
    const bool handedOut[] = {true, true, true, true, false, false, false, false};
    for (size_t i = 0; i < std::size(ranges); ++i)
    {
        SCOPED_TRACE(i);
        const auto& [begin, end] = ranges[i];
        if (!handedOut[i])
        {
            // A refused range has two null ends, so a loop from one to the other runs zero times
            // and needs no extra check.
            EXPECT_EQ(nullptr, begin.data);
            EXPECT_EQ(0u, begin.stride);
            EXPECT_EQ(nullptr, end.data);
            continue;
        }
        EXPECT_NE(nullptr, begin.data);
        // The end lies one stride past the last of the four vertices; it marks the stop and is not
        // to be read.
        EXPECT_EQ(begin.data + 4 * begin.stride, end.data);
    }
    // The named ranges step through the vertices of their stream.
    std::vector<float> ys;
    // The iterator moves by the stride of the stream, not by the size of the type, so the other
    // channels in between are stepped over.
    for (StrideIterator<Vector3f> p = GetVertexBegin(*mesh), e = GetVertexEnd(*mesh); p != e; ++p)
        ys.push_back(p->y);
    EXPECT_EQ((std::vector<float>{0, 0, 1, 1}), ys);
    // The distance of two iterators is counted in vertices, not bytes.
    EXPECT_EQ(4, GetTangentEnd(*mesh) - GetTangentBegin(*mesh));
    EXPECT_EQ(-1.0f, GetTangentBegin(*mesh)[2].w);
    EXPECT_EQ(1.0f, GetUVBegin(*mesh, 0)[3].x);
    // Byte 3 of the colour 0x80FF0000 that MakeQuad gave to vertex 2.
    EXPECT_EQ(0x80, GetColor32Begin(*mesh)[2].a);

    // Normals stored as 16-bit floats are no Float x 3 range.
    uint32_t masks[kMaxVertexStreams];
    ChannelFormat formats[kVertexChannelCount];
    // The mesh's present streams and formats are taken over, so the resize changes the format of
    // the normals alone.
    mesh->GetVertexData().GetStreamMasks(masks);
    mesh->GetVertexData().GetChannelFormats(formats);
    // Four 16-bit floats and not three, which keeps the channel at 8 bytes, a multiple of four.
    formats[kVertexChannelNormal] = ChannelFormat{kChannelFormatFloat16, 4};
    mesh->ResizeVertices(4, mesh->GetChannelMask(), 1u << kVertexChannelNormal, formats, masks);
    EXPECT_EQ(GetNormalBegin(*mesh), GetNormalEnd(*mesh));
    EXPECT_EQ(nullptr, GetNormalBegin(*mesh).GetPointer());
}

TEST_F(MeshTest, ColoursAndTextureCoordinatesAsFloats)
{
    Mesh* mesh = MakeQuad();
    const uint32_t colors[4] = {0x400080FFu, 0, 0, 0};   // bytes 255, 128, 0, 64
    EXPECT_TRUE(mesh->SetColors32(colors, 4));
    std::vector<float> floats(16, -1.0f);
    mesh->GetColorsAsFloats(floats.data());
    EXPECT_FLOAT_EQ(1.0f, floats[0]);
    // Bytes are divided by 255: 128 gives 0.5019608 and 64 gives 0.2509804.
    EXPECT_FLOAT_EQ(0.5019608f, floats[1]);
    EXPECT_FLOAT_EQ(0.0f, floats[2]);
    EXPECT_FLOAT_EQ(0.2509804f, floats[3]);
    // Values outside 0 to 1 must survive, which bytes could not hold, so setting float colours
    // changes how the channel is stored.
    const ColorRGBAf floatColors[4] = {{2, -1, 0.5f, 1}, {}, {}, {}};
    EXPECT_TRUE(mesh->SetColors(floatColors, 4));
    mesh->GetColorsAsFloats(floats.data());
    EXPECT_EQ((std::vector<float>{2, -1, 0.5f, 1}), std::vector<float>(floats.begin(), floats.begin() + 4));

    // Two stored components read as three: the third is 0; a set past 3 writes nothing.
    std::vector<float> uvs(12, -1.0f);
    // The output is packed with the three components asked for, whatever the stored stride is. The
    // -1 in the third place must be overwritten and not left standing.
    mesh->GetTexCoordsAsFloats(0, uvs.data(), 3);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}), uvs);
    std::vector<float> untouched(8, -1.0f);
    // Set 4 does not exist, the last being 3. The array keeps its old content, so a caller who
    // passes such a set must not expect zeros.
    mesh->GetTexCoordsAsFloats(4, untouched.data(), 2);
    EXPECT_EQ(std::vector<float>(8, -1.0f), untouched);
}

// A node holds references on the mesh's data and rendering records. While it does, the mesh may
// not change those records and goes on with new ones.
TEST_F(MeshTest, RenderNodesDrawWhatTheyTookAfterTheMeshChanged)
{
    Mesh* mesh = MakeQuad();
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 1));
    GfxBuffer* const oldStream = buffers.streams[0].buffer;
    MeshNodeData node;
    node.Fill(*mesh, nullptr, 77);
    // Filling added one reference on each of the two records to the mesh's own.
    EXPECT_EQ(2, mesh->GetSharedMeshData().GetRefCount());
    EXPECT_EQ(2, mesh->GetRenderingData().GetRefCount());

    // The mesh uploads into a record of its own; the node keeps the old buffers.
    const Vector3f moved[4] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    EXPECT_TRUE(mesh->SetVertices(moved, 4));
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 1));
    // The mesh is static and its rendering record is shared, so the upload made a new record with
    // new buffers.
    EXPECT_NE(oldStream, buffers.streams[0].buffer);
    MeshBuffers drawn;
    MeshDrawRange range;
    ASSERT_TRUE(node.GetDrawRange(1, 5, drawn, range));   // clamped to the only sub-mesh
    EXPECT_EQ(oldStream, drawn.streams[0].buffer);
    // The spy device still knows the old buffer, so the node does not hold a dead pointer.
    EXPECT_NE(nullptr, device.GetBufferData(oldStream));
    EXPECT_EQ(6u, range.indexCount);
    EXPECT_EQ(77, node.rendererInstanceID);

    // A skinned copy replaces stream 0; a normal stream comes last with stream 0's stride.
    // (Filling again lets go of the old record, the last holder: its two buffers go with it.)
    SharedMeshRenderingData* skinned = mesh->AcquireSharedRenderingData();
    SharedMeshRenderingData* normals = mesh->AcquireSharedRenderingData();
    const int32_t live = device.GetLiveBufferCount();
    node.Fill(*mesh, nullptr, 77, skinned, normals);
    EXPECT_EQ(live - 2, device.GetLiveBufferCount());
    // The node took references of its own in Fill, so the caller's two can go before the node
    // draws.
    skinned->Release();
    normals->Release();
    ASSERT_TRUE(node.GetMeshBuffers(1, drawn, false, true));
    // The normal stream adds one to the mesh's own streams and does not replace any of them.
    EXPECT_EQ(buffers.streamCount + 1, drawn.streamCount);
    EXPECT_EQ(buffers.streams[0].buffer, drawn.streams[drawn.streamCount - 1].buffer);
    EXPECT_EQ(drawn.streams[0].stride, drawn.streams[drawn.streamCount - 1].stride);
    EXPECT_NE(nullptr, GetNormalStreamVertexFormat());
    EXPECT_EQ(4, mesh->GetRenderingData().GetRefCount());   // the mesh, the node and its two holders

    node.Release();
    // Releasing the node gives back all its references at once, and the mesh is the single holder
    // again.
    EXPECT_EQ(1, mesh->GetRenderingData().GetRefCount());
    EXPECT_EQ(1, mesh->GetSharedMeshData().GetRefCount());
    // After the release the node has no records, so asking it for buffers fails instead of
    // following old pointers.
    EXPECT_FALSE(node.GetMeshBuffers(1, drawn));
}

namespace
{
void ExpectSameBuffers(const MeshBuffers& expected, const MeshBuffers& actual)
{
    EXPECT_EQ(expected.indexBuffer, actual.indexBuffer);
    EXPECT_EQ(expected.declaration, actual.declaration);
    // A fatal check, because the loop below reads as many streams from both sides. In a helper it
    // ends only the helper; the test itself goes on.
    ASSERT_EQ(expected.streamCount, actual.streamCount);
    for (int32_t s = 0; s < expected.streamCount; ++s)
    {
        EXPECT_EQ(expected.streams[s].buffer, actual.streams[s].buffer) << s;
        EXPECT_EQ(expected.streams[s].stride, actual.streams[s].stride) << s;
    }
}
}  // namespace

// A node's last buffers are given again to the next draw of the same records (from any node);
// a changed buffer, a record freed and another made at its address, other channels or another
// device each build them anew.
TEST_F(MeshTest, RenderNodesReuseTheirLastBuffersOnlyWhileNothingTheyDrawFromChanged)
{
    Mesh* mesh = MakeQuad();
    // The buffers as the mesh itself gives them serve as the reference for what a node must
    // return.
    MeshBuffers own;
    ASSERT_TRUE(mesh->GetMeshBuffers(own, 1));
    MeshNodeData node, other;
    node.Fill(*mesh, nullptr, 1);
    other.Fill(*mesh, nullptr, 2);
    MeshBuffers first, drawn;
    ASSERT_TRUE(node.GetMeshBuffers(1, first));
    ExpectSameBuffers(own, first);
    // The second node draws the same records and the first one draws again after it, so neither
    // may disturb what is kept for the other.
    for (const MeshNodeData* repeated : {&node, &other, &node})
    {
        ASSERT_TRUE(repeated->GetMeshBuffers(1, drawn));
        ExpectSameBuffers(first, drawn);
    }

    // Other channels: the declaration for those.
    MeshVertexFormat* const format = mesh->GetRenderingData().GetVertexFormat();
    const uint32_t withNormals = 1u | (1u << kVertexChannelNormal);
    // The channel mask takes part in the match: the same records with other channels need another
    // declaration, though the buffers are the same.
    ASSERT_TRUE(node.GetMeshBuffers(withNormals, drawn));
    EXPECT_EQ(format->GetVertexDeclaration(withNormals, nullptr, false), drawn.declaration);
    EXPECT_NE(first.declaration, drawn.declaration);

    // The record's buffers change (a recreated stream with another stride, the index buffer gone).
    SharedMeshRenderingData& record = *node.renderingData;
    // Asks once more for the positions, so that the kept buffers match the next request in
    // everything but the change made in between.
    ASSERT_TRUE(node.GetMeshBuffers(1, drawn));
    GfxBufferDesc desc;
    // Room for four vertices at the new stride of 16 bytes.
    desc.size = 64;
    const float zeros[16] = {};
    record.UpdateVertexStream(device, 0, desc, 16, zeros, 0);
    ASSERT_TRUE(other.GetMeshBuffers(1, drawn));
    EXPECT_EQ(record.GetVertexBuffer(0), drawn.streams[0].buffer);
    // A reused answer would still carry the stride from before, and the device would step through
    // the vertices wrongly.
    EXPECT_EQ(16u, drawn.streams[0].stride);
    // Losing a buffer has to count as a change just as getting one does, or a freed index buffer
    // would be drawn from.
    record.ReleaseIndexBuffer(device);
    ASSERT_TRUE(node.GetMeshBuffers(1, drawn));
    EXPECT_EQ(nullptr, drawn.indexBuffer);

    // A record freed and another made at the same address.
    alignas(SharedMeshRenderingData) unsigned char storage[sizeof(SharedMeshRenderingData)];
    // Builds a record in the fixed storage above, so that two records made in turn have the same
    // address and differ in stride.
    auto makeRecord = [&](uint32_t stride) {
        SharedMeshRenderingData* made = new (storage) SharedMeshRenderingData(MemLabel::Test);
        made->SetVertexFormat(format);
        made->SetVertexCount(4);
        made->UpdateVertexStream(device, 0, desc, stride, zeros, 0);
        return made;
    };
    MeshNodeData placed;   // borrows its records (no references taken)
    placed.meshData = node.meshData;
    placed.renderingData = makeRecord(12);
    // This draw leaves the first record's buffers as the last ones kept, which is what the second
    // record could be mistaken for.
    ASSERT_TRUE(placed.GetMeshBuffers(1, drawn));
    EXPECT_EQ(12u, drawn.streams[0].stride);
    // The record lies in a local array and not on the heap, so it is destroyed by calling its
    // destructor and not by releasing a reference.
    placed.renderingData->~SharedMeshRenderingData();
    ASSERT_EQ(static_cast<void*>(storage), makeRecord(20));
    ASSERT_TRUE(placed.GetMeshBuffers(1, drawn));
    // The address is the same as before, so a match by pointer alone would answer with the stride
    // 12 of the dead record.
    EXPECT_EQ(20u, drawn.streams[0].stride);
    EXPECT_EQ(placed.renderingData->GetVertexBuffer(0), drawn.streams[0].buffer);
    placed.renderingData->~SharedMeshRenderingData();

    // Another device: its own declaration.
    ASSERT_TRUE(node.GetMeshBuffers(1, drawn));
    {
        SpyGfxDevice second;
        // The declaration belongs to the device that made it, so a change of device has to make
        // the kept answer useless.
        SetGfxDevice(&second);
        ASSERT_TRUE(node.GetMeshBuffers(1, drawn));
        EXPECT_EQ(format->GetVertexDeclaration(1, nullptr, false), drawn.declaration);
        EXPECT_NE(first.declaration, drawn.declaration);
        // Set back before the second device goes out of scope, as the global pointer would
        // otherwise be left dangling.
        SetGfxDevice(&device);
    }
    // Going back is a change of device as well: what was kept for the second device must not reach
    // the first.
    ASSERT_TRUE(node.GetMeshBuffers(1, drawn));
    EXPECT_EQ(format->GetVertexDeclaration(1, nullptr, false), drawn.declaration);
    // The two filled nodes give back their references; the third one borrowed its records and must
    // not be released.
    node.Release();
    other.Release();
}

// A mesh marked as not readable gives up its vertices and indices on loading, after the upload.
// From then on it draws from the rendering record alone.
TEST_F(MeshTest, AfterLoadAMeshThatIsNotReadableStillDrawsAndHasAnId)
{
    Mesh* mesh = MakeQuad();
    mesh->SetIsReadable(false);
    // The ID is given out on waking after a load; until then it is 0, which stands for none.
    EXPECT_EQ(0u, mesh->GetUniqueID());
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0u, mesh->GetVertexCount());   // the CPU copy is gone
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    MeshBuffers buffers;
    // No vertices are left on the CPU side, so this can work only if the upload was done before
    // they were dropped.
    EXPECT_TRUE(mesh->GetMeshBuffers(buffers, 1));
    EXPECT_NE(nullptr, buffers.declaration);
    const uint32_t id = mesh->GetUniqueID();
    EXPECT_NE(0u, id);
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    // Waking again keeps the ID, so whoever stored it still finds the same mesh.
    EXPECT_EQ(id, mesh->GetUniqueID());
    Mesh* other = MakeQuad("Other");
    other->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_NE(id, other->GetUniqueID());
    mesh->MainThreadCleanup();
    // Cleaning up takes the ID back to 0, the value from before the load.
    EXPECT_EQ(0u, mesh->GetUniqueID());
}

namespace
{
// Notes which meshes the hooks were asked to build for and which handles came back to each release
// hook.
struct CollisionCalls
{
    std::vector<std::pair<Mesh*, bool>> made;
    std::vector<void*> releasedTriangles, releasedConvex;
};
// The hooks are plain function pointers and cannot capture anything, so their record has to be
// global and each test resets it first.
CollisionCalls g_Collision;
// The addresses serve as handles: the first for triangle meshes, the second for convex ones. They
// are compared and not read through.
int g_Handles[2];
// In order: build, release a triangle mesh, release a convex one, and take baked bytes. This table
// leaves the last one null.
const MeshCollisionHooks kCollisionHooks = {
    [](Mesh& mesh, bool convex) -> void* {
        g_Collision.made.push_back({&mesh, convex});
        return &g_Handles[convex ? 1 : 0];
    },
    [](void* handle) { g_Collision.releasedTriangles.push_back(handle); },
    [](void* handle) { g_Collision.releasedConvex.push_back(handle); },
    nullptr,
};
}  // namespace

// Follows the two collision meshes from the load through an edit to the clean-up. Baking fills
// only handles that are missing.
TEST_F(MeshTest, CollisionDataIsBakedOnceAfterLoadMarkedStaleByEditsAndReleasedWithTheMesh)
{
    g_Collision = CollisionCalls();
    Mesh* mesh = MakeQuad();
    mesh->SetMeshUsageFlags(Mesh::kUsageConvexCollision | Mesh::kUsageTriangleCollision);
    mesh->PostLoad();   // no physics module: nothing
    EXPECT_EQ(nullptr, mesh->GetCollisionData().triangleMesh);

    // Set after the first PostLoad, so that the same mesh is seen both without and with a physics
    // module.
    SetMeshCollisionHooks(&kCollisionHooks);
    mesh->PostLoad();
    mesh->BakeCollisionData();
    // Two calls and not four: PostLoad built both, and the bake after it found both handles there.
    ASSERT_EQ(2u, g_Collision.made.size());
    EXPECT_EQ((std::pair<Mesh*, bool>(mesh, false)), g_Collision.made[0]);
    EXPECT_EQ((std::pair<Mesh*, bool>(mesh, true)), g_Collision.made[1]);
    EXPECT_FALSE(mesh->GetCollisionData().stale);
    const ColorRGBAf white[4] = {};
    EXPECT_TRUE(mesh->SetColors(white, 4));   // not the geometry
    EXPECT_FALSE(mesh->GetCollisionData().stale);
    const Vector3f moved[4] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    EXPECT_TRUE(mesh->SetVertices(moved, 4));
    // An edit of the positions only marks the collision meshes. The old handles stay in place and
    // nothing is rebuilt at this point.
    EXPECT_TRUE(mesh->GetCollisionData().stale);

    Mesh* convexOnly = MakeQuad("Convex");
    convexOnly->SetMeshUsageFlags(Mesh::kUsageConvexCollision);
    convexOnly->PostLoad();
    // The count goes on from the first mesh: its two, plus the one convex build here.
    EXPECT_EQ(3u, g_Collision.made.size());
    EXPECT_EQ(nullptr, convexOnly->GetCollisionData().triangleMesh);

    mesh->MainThreadCleanup();
    // Each handle has to go back to the hook of its own kind, since the two hooks free different
    // things.
    EXPECT_EQ(std::vector<void*>{&g_Handles[0]}, g_Collision.releasedTriangles);
    EXPECT_EQ(std::vector<void*>{&g_Handles[1]}, g_Collision.releasedConvex);
    EXPECT_EQ(nullptr, mesh->GetCollisionData().convexMesh);
    convexOnly->MainThreadCleanup();
    EXPECT_EQ(2u, g_Collision.releasedConvex.size());
    // The hooks come off only after both meshes were cleaned up, as it is the hooks that take the
    // handles back.
    SetMeshCollisionHooks(nullptr);
}

namespace
{
// Every hook call in order: "tri"/"convex" made, "baked tri"/"baked convex" read, "release tri"
// and "release convex", each with the handle it gave or took.
struct CollisionLog
{
    std::vector<std::string> calls;
    // The thread of each release, kept in step with the release calls, for the test that frees a
    // mesh on another thread.
    std::vector<std::thread::id> releaseThreads;
    // When set, the hook for baked bytes logs an error and gives no handle.
    bool refuseBaked = false;
};
CollisionLog g_Log;
// Places 0 and 1 are a built triangle and a built convex mesh; 2 and 3 are the same kinds made
// from baked bytes. A handle thus tells how it came about.
int g_LogHandles[4];
const MeshCollisionHooks kLoggingHooks = {
    [](Mesh&, bool convex) -> void* {
        g_Log.calls.push_back(convex ? "convex" : "tri");
        return &g_LogHandles[convex ? 1 : 0];
    },
    [](void* handle) {
        g_Log.calls.push_back("release tri");
        g_Log.releaseThreads.push_back(std::this_thread::get_id());
        // A triangle mesh may come from either way of making it, but a convex handle must not
        // arrive here.
        EXPECT_TRUE(handle == &g_LogHandles[0] || handle == &g_LogHandles[2]);
    },
    [](void* handle) {
        g_Log.calls.push_back("release convex");
        g_Log.releaseThreads.push_back(std::this_thread::get_id());
        EXPECT_TRUE(handle == &g_LogHandles[1] || handle == &g_LogHandles[3]);
    },
    [](Mesh& mesh, const uint8_t* bytes, size_t size, bool convex) -> void* {
        // The bytes are logged as text, so the tests can see that exactly the stored ones arrived
        // and for which kind.
        g_Log.calls.push_back(std::string(convex ? "baked convex " : "baked tri ") + std::string(reinterpret_cast<const char*>(bytes), size));
        if (g_Log.refuseBaked)
        {
            // The hook reports the refusal itself, so the mesh must not add a second message for
            // it.
            ErrorStringObject(Format("Mesh '%s': refused", mesh.GetName()).c_str(), mesh.GetInstanceID());
            return nullptr;
        }
        return &g_LogHandles[convex ? 3 : 2];
    },
};

}  // namespace

TEST_F(MeshTest, CollisionMeshesAreBuiltByTheUsageFlagsTriangleFirstAndReleasedOnceKeepingTheChangeMark)
{
    SetMeshCollisionHooks(&kLoggingHooks);
    struct Case
    {
        int32_t usage;
        std::vector<std::string> built;
    };
    // The flag 2 asks for a convex mesh and 4 for a triangle mesh. The bits 1, 8 and 16 ask for
    // neither and must be ignored, and -1 has all bits set and so asks for both.
    const Case cases[] = {
        {0, {}}, {1 | 8 | 16, {}}, {2, {"convex"}}, {4, {"tri"}}, {6, {"tri", "convex"}}, {-1, {"tri", "convex"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.usage);
        g_Log = CollisionLog();
        Mesh* mesh = MakeQuad();
        mesh->SetMeshUsageFlags(c.usage);
        mesh->PostLoad();
        mesh->BakeCollisionData();   // a present handle is kept: nothing more is built
        EXPECT_EQ(c.built, g_Log.calls);
        g_Log.calls.clear();
        mesh->MainThreadCleanup();
        mesh->MainThreadCleanup();   // the second finds nothing
        // The releases are expected in the order of the builds, the triangle mesh first, so the
        // list follows from what was built.
        std::vector<std::string> released;
        for (const std::string& kind : c.built)
            released.push_back("release " + kind);
        EXPECT_EQ(released, g_Log.calls);
    }

    // The geometry-changed mark: set only with a handle, and kept by the release.
    g_Log = CollisionLog();
    Mesh* none = MakeQuad("None");
    const Vector3f moved[4] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    // There is no collision mesh that this edit could make out of date, so no mark is set.
    EXPECT_TRUE(none->SetVertices(moved, 4));
    EXPECT_FALSE(none->GetCollisionData().stale);
    Mesh* both = MakeQuad("Both");
    both->SetMeshUsageFlags(6);
    both->PostLoad();
    EXPECT_TRUE(both->SetVertices(moved, 4));
    EXPECT_TRUE(both->GetCollisionData().stale);
    both->MainThreadCleanup();
    EXPECT_EQ(nullptr, both->GetCollisionData().triangleMesh);
    EXPECT_EQ(nullptr, both->GetCollisionData().convexMesh);
    // The mark outlives the handles: a clean-up drops the collision meshes but does not claim that
    // they matched the geometry.
    EXPECT_TRUE(both->GetCollisionData().stale);
    SetMeshCollisionHooks(nullptr);
}

// Collision bytes that were baked into the stored mesh are used in place of a build, kind by kind.
TEST_F(MeshTest, BakedCollisionBytesGoToThePhysicsAndOnlyTheMissingKindsAreBuilt)
{
    SetMeshCollisionHooks(&kLoggingHooks);
    g_Log = CollisionLog();
    {
        BakedMeshLayout layout;
        // Both kinds are asked for while only the convex one has baked bytes, so the triangle mesh
        // still has to be built.
        layout.usage = 6;
        layout.convex = BakedBytesOf("HULL");
        Mesh* mesh = MakeQuad("Baked");
        ASSERT_TRUE(ReadOlderLayout(layout, *mesh));
        mesh->PostLoad();
        // The baked bytes are taken before the missing kind is built, which is the reverse of the
        // usual order of triangle first.
        EXPECT_EQ((std::vector<std::string>{"baked convex HULL", "tri"}), g_Log.calls);
        // Handle 3 came from the baked bytes and handle 0 from a build.
        EXPECT_EQ(&g_LogHandles[3], mesh->GetCollisionData().convexMesh);
        EXPECT_EQ(&g_LogHandles[0], mesh->GetCollisionData().triangleMesh);
        mesh->MainThreadCleanup();
    }
    // Refused bytes: no collision mesh of that kind, and the one line the physics side logs.
    g_Log = CollisionLog();
    g_Log.refuseBaked = true;
    {
        LogCapture log;
        BakedMeshLayout layout;
        layout.triangles = BakedBytesOf("junk");
        Mesh* mesh = MakeQuad("Broken");
        ASSERT_TRUE(ReadOlderLayout(layout, *mesh));
        mesh->PostLoad();
        // After the refusal there is no attempt to build the same kind from the geometry.
        EXPECT_EQ((std::vector<std::string>{"baked tri junk"}), g_Log.calls);
        EXPECT_EQ(nullptr, mesh->GetCollisionData().triangleMesh);
        // The single line is the one the hook logged.
        EXPECT_EQ(1u, log.Count()) << log.Console();
    }
    SetMeshCollisionHooks(nullptr);
    // Without a physics module the bytes are skipped with a warning.
    {
        LogCapture log;
        BakedMeshLayout layout;
        layout.convex = BakedBytesOf("HULL");
        Mesh* mesh = MakeQuad("Unbound");
        ASSERT_TRUE(ReadOlderLayout(layout, *mesh));
        // No handle is made at this point, and the warning is already there after the read,
        // without a call to PostLoad.
        EXPECT_EQ(nullptr, mesh->GetCollisionData().convexMesh);
        EXPECT_EQ(1u, log.Count()) << log.Console();
    }
}

// Freeing a mesh is split in two: the clean-up on the calling thread gives back the collision
// meshes, and the destructor may then run elsewhere because it has none left to release.
TEST_F(MeshTest, AMeshFreedOnTheDeletionThreadReleasedItsCollisionMeshesInTheMainThreadCleanUp)
{
    SetMeshCollisionHooks(&kLoggingHooks);
    g_Log = CollisionLog();
    Mesh* mesh = MakeQuad("Doomed");
    m_Meshes.pop_back();   // freed here, not by the fixture
    mesh->SetMeshUsageFlags(6);
    mesh->PostLoad();
    // A marker in the log between the builds and whatever the deletion causes.
    g_Log.calls.push_back("destroy");
    CreateBatchDeleteThread();
    // Read while the mesh is still there; after the next call the pointer must not be used.
    const int32_t id = mesh->GetInstanceID();
    BatchDelete(&id, 1);   // the clean-up here, the destructor on the deletion thread
    // The destructor runs on the other thread, so the log is complete only once that thread has
    // nothing left to do.
    WaitForBatchDeleteIdle();
    StopBatchDeleteThread();
    // Each release appears once. A destructor that released again would add entries at the end.
    EXPECT_EQ((std::vector<std::string>{"tri", "convex", "destroy", "release tri", "release convex"}), g_Log.calls);
    ASSERT_EQ(2u, g_Log.releaseThreads.size());
    // Both threads' IDs are compared with the test's own, which shows that the physics side is
    // never called from the deletion thread.
    EXPECT_EQ(std::this_thread::get_id(), g_Log.releaseThreads[0]);
    EXPECT_EQ(std::this_thread::get_id(), g_Log.releaseThreads[1]);
    SetMeshCollisionHooks(nullptr);
}

TEST_F(MeshTest, SkinningCachesFollowTheSkinAndTheGeometry)
{
    Mesh* mesh = MakeQuad();
    struct Case
    {
        std::vector<int32_t> bones;   // four per vertex
        // -1 without a skin, otherwise the highest index; -2 reports that the skin holds a
        // negative index.
        int32_t highest;
    };
    const Case cases[] = {
        {{}, -1},
        {{0, 0, 0, 0, 3, 1, 0, 0, 2, 0, 0, 0, 1, 1, 1, 1}, 3},
        {{0, 0, 0, 0, 3, -1, 0, 0, 2, 0, 0, 0, 1, 1, 1, 1}, -2},
    };
    for (const Case& c : cases)
    {
        std::vector<BoneInfluence> skin(c.bones.size() / 4);
        for (size_t v = 0; v < skin.size(); ++v)
            for (int32_t k = 0; k < 4; ++k)
            {
                // The weight lies on the first influence alone, yet the -1 sits in the second.
                // Indices count even where their weight is 0.
                skin[v].weight[k] = k == 0 ? 1.0f : 0.0f;
                skin[v].boneIndex[k] = c.bones[4 * v + k];
            }
        mesh->SetSkin(skin.data(), static_cast<uint32_t>(skin.size()));
        EXPECT_EQ(c.highest, mesh->GetMaxBoneIndex());
    }

    // Per-bone bounds go with the positions or the indices, not with other channels; the weight
    // buffers go with every upload of the vertices.
    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The boxes are set by hand, so the test sees when the mesh drops them without working them
    // out.
    mesh->SetCachedBonesBounds(&box, 1);
    const ColorRGBAf white[4] = {};
    EXPECT_TRUE(mesh->SetColors(white, 4));
    EXPECT_EQ(1u, mesh->GetCachedBonesBounds().size());
    const uint32_t triangle[3] = {0, 1, 2};
    // Boxes of the bones depend on the geometry, so new indices throw them away, while the colours
    // above did not.
    EXPECT_TRUE(mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles));
    EXPECT_TRUE(mesh->GetCachedBonesBounds().empty());

    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetVertex;
    const int32_t live = device.GetLiveBufferCount();
    // The mesh takes the buffer over: nothing here destroys it, and the live count at the end
    // shows that the mesh does.
    mesh->SetSkinningBuffer(Mesh::kTwoBoneWeights, device.CreateBuffer(desc, nullptr, 0));
    EXPECT_EQ(live + 1, device.GetLiveBufferCount());
    // An upload of the vertices drops the weight buffer, which may no longer fit the skin; it has
    // to be asked for again afterwards.
    mesh->CreateGpuBuffers();
    EXPECT_EQ(nullptr, mesh->GetSkinningBuffer(Mesh::kTwoBoneWeights));
    mesh->SetSkinningBuffer(Mesh::kFourBoneWeights, device.CreateBuffer(desc, nullptr, 0));
    mesh->MainThreadCleanup();
    EXPECT_EQ(nullptr, mesh->GetSkinningBuffer(Mesh::kFourBoneWeights));
    // The clean-up frees the weight buffer along with the vertex and index buffers, so the device
    // has none left.
    EXPECT_EQ(0, device.GetLiveBufferCount());
}

namespace
{
// Records what it heard; optionally stops listening at its first bounds call.
struct RecordingListener : MeshListener
{
    // Must point to a list before the listener is added, as both callbacks write through it
    // without a check.
    std::vector<std::string>* heard = nullptr;
    const char* name = "";
    bool leaveOnBounds = false;
    void OnMeshBoundsChanged(Mesh& mesh) override
    {
        heard->push_back(std::string(name) + " bounds " + mesh.GetName());
        // The listener unlinks itself in the middle of the mesh's round of calls, so that loop
        // must already know the next listener or survive the removal.
        if (leaveOnBounds)
            StopListening();
    }
    void OnMeshDestroyed(Mesh& mesh) override
    {
        // The word " linked" would show that the mesh called before unlinking the listener; the
        // expected texts are without it.
        heard->push_back(std::string(name) + " destroyed " + mesh.GetName() + (IsListening() ? " linked" : ""));
    }
};
}  // namespace

TEST_F(MeshTest, ListenersHearOfBoundsAndDestructionAndUnlinkWhenTheyGoFirst)
{
    std::vector<std::string> heard;
    RecordingListener first, leaving, last;
    // All three write to one list, so it also shows the order in which they were called.
    first.heard = leaving.heard = last.heard = &heard;
    first.name = "first";
    leaving.name = "leaving";
    leaving.leaveOnBounds = true;
    last.name = "last";
    Mesh* mesh = MakeQuad("Followed");
    mesh->AddListener(first);
    mesh->AddListener(leaving);
    mesh->AddListener(last);
    mesh->AddListener(first);   // added again: moved to the end, still once
    EXPECT_EQ(3u, mesh->GetListenerCount());

    mesh->RecalculateBounds();
    // The listener that leaves still hears this one call, and those behind it are not skipped.
    EXPECT_EQ((std::vector<std::string>{"leaving bounds Followed", "last bounds Followed", "first bounds Followed"}), heard);
    EXPECT_FALSE(leaving.IsListening());
    heard.clear();
    // Bounds that are set directly are announced like recalculated ones.
    mesh->SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
    EXPECT_EQ((std::vector<std::string>{"last bounds Followed", "first bounds Followed"}), heard);
    heard.clear();

    {
        // A listener that goes before the mesh unlinks itself.
        RecordingListener shortLived;
        // Declared inside this block, so its destructor runs at the closing brace and must take it
        // off the mesh's list. Otherwise the mesh would later call a dead object.
        shortLived.heard = &heard;
        shortLived.name = "short";
        mesh->AddListener(shortLived);
        EXPECT_EQ(3u, mesh->GetListenerCount());
    }
    EXPECT_EQ(2u, mesh->GetListenerCount());

    // Destruction: each told once, already unlinked; nothing is heard afterwards.
    mesh->MainThreadCleanup();
    EXPECT_EQ((std::vector<std::string>{"last destroyed Followed", "first destroyed Followed"}), heard);
    EXPECT_FALSE(first.IsListening());
    EXPECT_FALSE(last.IsListening());
    EXPECT_EQ(0u, mesh->GetListenerCount());
    heard.clear();
    // The fixture keeps a list of its meshes to free them itself, so a mesh deleted here has to
    // leave that list first.
    m_Meshes.erase(std::find(m_Meshes.begin(), m_Meshes.end(), mesh));
    Object::Delete(mesh);
    // The clean-up has already told and unlinked everyone, so the deletion after it has nobody
    // left to call.
    EXPECT_TRUE(heard.empty());

    // Deleting a mesh tells its listeners too.
    Mesh* other = Make("Other");
    other->AddListener(first);
    // The mesh made last is at the back of the fixture's list.
    m_Meshes.pop_back();
    // No clean-up was called by hand here; the deletion alone has to tell the listener and unlink
    // it.
    Object::Delete(other);
    EXPECT_FALSE(first.IsListening());
    EXPECT_EQ((std::vector<std::string>{"first destroyed Other"}), heard);
}

namespace
{
// A device that, like a threaded one, lets go of handed-over references only when the work queued
// before them has run (here: at Flush).
class QueuedReleaseDevice : public SpyGfxDevice
{
public:
    // Takes over a reference without giving it back yet. The object stays alive until Flush,
    // whatever its other holders do.
    void ReleaseSharedObjectNow(ThreadSharedObject* object) override { m_Queued.push_back(object); }
    size_t QueuedCount() const { return m_Queued.size(); }
    void Flush() override
    {
        // Gives back one reference per entry. An object that was handed over twice is in the list
        // twice and released twice.
        for (ThreadSharedObject* object : m_Queued)
            object->Release();
        m_Queued.clear();
    }

private:
    // Each entry owns one reference, so entries still here when the device goes would never be
    // given back.
    std::vector<ThreadSharedObject*> m_Queued;
};
}  // namespace

// Draws already queued may still read what the mesh lets go of. Its references therefore pass
// through the device, and the counts of live buffers show when they really end.
TEST_F(MeshTest, ReferencesTheMeshLetsGoOfWaitForTheDeviceQueue)
{
    QueuedReleaseDevice queued;
    SetGfxDevice(&queued);
    // Made directly and not through the fixture, since this mesh has to be gone before the local
    // device is.
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const uint32_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetVertices(positions, 3));
    ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles));
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 1));
    // One vertex stream and one index buffer.
    EXPECT_EQ(2, queued.GetLiveBufferCount());
    EXPECT_EQ(1u, queued.QueuedCount());   // the CPU data the upload read
    // Empties the queue, so the next count starts from 0.
    queued.Flush();

    // A render node holds the record while the static mesh uploads new buffers: the mesh's
    // reference on the old record waits in the queue, so the old buffers outlive the node's release.
    MeshNodeData node;
    node.Fill(*mesh, nullptr, 7);
    const Vector3f moved[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    ASSERT_TRUE(mesh->SetVertices(moved, 3));
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 1));
    // The two old buffers, still held by the node and the queue, and the two new ones of the mesh.
    EXPECT_EQ(4, queued.GetLiveBufferCount());
    EXPECT_EQ(2u, queued.QueuedCount());   // the old GPU record and the CPU data
    node.Release();
    // The node was not the last holder. If the mesh had released its reference at once, the old
    // buffers would have gone here, with the work before them still queued.
    EXPECT_EQ(4, queued.GetLiveBufferCount());
    queued.Flush();
    // Now the queue has given up the old record, and its two buffers go with it.
    EXPECT_EQ(2, queued.GetLiveBufferCount());

    // The mesh's own record goes the same way when the mesh goes.
    mesh->MainThreadCleanup();
    Object::Delete(mesh);
    // Only the rendering record went into the queue, although the mesh itself is already deleted.
    EXPECT_EQ(1u, queued.QueuedCount());
    queued.Flush();
    EXPECT_EQ(0, queued.GetLiveBufferCount());
    // The fixture's own device is put back before the local one goes out of scope.
    SetGfxDevice(&device);
}
