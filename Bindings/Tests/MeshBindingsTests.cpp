// VexraEngine.Mesh through its internal calls: vertex channels written and read back as managed
// arrays, triangles and indices per sub-mesh, the counts, Clear and the recalculations, the
// bounds, the refusals of a mesh that is not readable, and the errors of bad sub-mesh indices and
// arrays.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Meshes/Mesh.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
// Fixture that makes meshes and moves data between std::vector and managed arrays. The tests call
// the internal Impl functions or the managed members on the wrapper, then compare with the native
// mesh, which shows state that a wrapper call might refuse to return.
class MeshBindingsTest : public BindingsTest
{
protected:
    // A new mesh through the managed constructor, named, with its native object.
    VexraEngine::Mesh* MakeMesh(const char* name, ::Mesh** native = nullptr)
    {
        // cv::New yields just the managed object; Construct has to run before Native is asked for
        // the mesh behind it.
        VexraEngine::Mesh* mesh = cv::New<VexraEngine::Mesh>();
        mesh->Construct();
        ::Mesh* object = static_cast<::Mesh*>(Native(mesh));
        // EXPECT rather than ASSERT, because a fatal gtest assertion contains a plain return and
        // does not compile in a function that returns a value.
        EXPECT_NE(object, nullptr);
        object->SetName(name);
        // An instance id is kept instead of a pointer, so the entry cannot dangle when a test
        // destroys the mesh itself, as those with a "Gone" mesh do.
        m_Made.push_back(object->GetInstanceID());
        if (native != nullptr)
            *native = object;
        return mesh;
    }
    // Copies a vector into a new managed array of the same length. An empty vector gives an array
    // of length 0, not null.
    template <class T>
    static cv::Array<T>* ArrayOf(const std::vector<T>& values)
    {
        cv::Array<T>* array = cv::Array<T>::New(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = values[i];
        return array;
    }
    // Copies the elements out, so the result does not depend on the managed array afterwards. The
    // cast is unchecked: the array must hold int32 elements and must not be null.
    static std::vector<int32_t> Ints(ScriptingArrayPtr array)
    {
        auto* ints = static_cast<cv::Array<int32_t>*>(array);
        return std::vector<int32_t>(ints->Elements(), ints->Elements() + ints->Length());
    }
    // Flattens an array of float structs. Length counts elements, not floats, so four Vector3
    // elements with dimension 3 give 12 floats. The dimension must match the element type, or the
    // copy runs past the data; byte colours cannot be read this way.
    static std::vector<float> Floats(ScriptingArrayPtr array, int32_t dimension)
    {
        const float* first = static_cast<const float*>(array->Data());
        return std::vector<float>(first, first + array->Length() * dimension);
    }
    // A quad: four positions and the two triangles (0,1,2), (2,1,3).
    VexraEngine::Mesh* MakeQuad(const char* name, ::Mesh** native = nullptr)
    {
        VexraEngine::Mesh* mesh = MakeMesh(name, native);
        // Vertices in the order bottom left, bottom right, top left, top right, all at z = 0.
        // Expected bounds, normals and index lists throughout the tests derive from this order.
        const std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        // Positions go in before the triangles, because they give the mesh the four vertices that
        // the indices refer to.
        mesh->SetArrayForChannelImpl(0, 0, 3, ArrayOf(positions), 4);
        // Sub-mesh -1 stands for the whole mesh: the six indices become its single sub-mesh.
        mesh->SetTrianglesImpl(-1, ArrayOf(std::vector<int32_t>{0, 1, 2, 2, 1, 3}), 6, true);
        return mesh;
    }
};
}  // namespace

// Round trip through the Impl pair. The arguments are channel, format, dimension, array and
// element count, where format 0 is used with float elements and format 1 with Color32 bytes.
TEST_F(MeshBindingsTest, ChannelsWrittenAsArraysReadBackElementForElement)
{
    ::Mesh* native = nullptr;
    VexraEngine::Mesh* mesh = MakeQuad("Channels", &native);
    EXPECT_TRUE(mesh->get_isReadable());
    EXPECT_EQ(mesh->get_vertexCount(), 4);
    struct Case
    {
        int32_t channel, dimension;
        std::vector<float> values;  // 4 elements of dimension floats
    };
    // Channel numbers: 0 positions, 1 normals, 3 to 6 the texture coordinate sets, 7 tangents.
    // Channel 2, the colours, is tested apart below because it also has a byte form.
    const Case cases[] = {
        {0, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}},
        {1, 3, {0, 0, 1, 0, 0, 1, 0, 0.6f, 0.8f, 0, 0, -1}},
        {7, 4, {1, 0, 0, 1, 1, 0, 0, -1, 0, 1, 0, 1, 0, 0, 1, 1}},
        {3, 2, {0, 0, 1, 0, 0, 1, 1, 1}},
        {4, 3, {0.5f, 0, 1, 0.25f, 0, 2, 0, 0.5f, 3, 1, 1, 4}},
        {6, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channel);
        // The element class has to fit the dimension, since the setter compares the element size
        // with what the channel needs and throws on a mismatch.
        System::Array* array = cv::NewArray(c.dimension == 2   ? VexraEngine::Vector2Class()
                                            : c.dimension == 3 ? VexraEngine::Vector3Class()
                                                               : VexraEngine::Vector4Class(),
                                            4);
        // Fills the managed array in one raw copy. Each row must list exactly 4 * dimension
        // floats, for instance 12 for dimension 3, or the copy overruns the array or leaves part
        // of it unset.
        std::memcpy(array->Data(), c.values.data(), c.values.size() * sizeof(float));
        mesh->SetArrayForChannelImpl(c.channel, 0, c.dimension, array, 4);
        EXPECT_TRUE(native->HasChannel(c.channel));
        ScriptingArrayPtr back = mesh->GetAllocArrayFromChannelImpl(c.channel, 0, c.dimension);
        // Fatal checks, because the comparison below dereferences the array and assumes four
        // elements.
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->Length(), 4);
        EXPECT_EQ(Floats(back, c.dimension), c.values);
    }
    // Colours as Color32 bytes read back as bytes and as floats; Color floats become bytes.
    const std::vector<ColorRGBA32> bytes = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {51, 102, 153, 0}};
    mesh->SetArrayForChannelImpl(2, 1, 4, ArrayOf(bytes), 4);
    // Writing with format 1 stores the colours as normalised bytes, which is why the same channel
    // can then be read in either format.
    EXPECT_EQ(native->GetVertexData().GetChannel(2).format, kChannelFormatUNorm8);
    ScriptingArrayPtr back32 = mesh->GetAllocArrayFromChannelImpl(2, 1, 4);
    ASSERT_EQ(back32->Length(), 4);
    // Compared as raw memory: Floats would misread four-byte elements as float structs.
    EXPECT_EQ(std::memcmp(back32->Data(), bytes.data(), sizeof(ColorRGBA32) * 4), 0);
    const std::vector<float> floats = Floats(mesh->GetAllocArrayFromChannelImpl(2, 0, 4), 4);
    ASSERT_EQ(floats.size(), 16u);
    // Index 10 is colour 2, component 2 (2 * 4 + 2): blue 255 / 255 = 1. Index 11 is the same
    // colour's alpha, 128 / 255, and index 13 is the green of colour 3, 102 / 255 = 0.4.
    EXPECT_FLOAT_EQ(floats[10], 1.0f);
    EXPECT_FLOAT_EQ(floats[11], 128 / 255.0f);
    EXPECT_FLOAT_EQ(floats[13], 0.4f);
    mesh->SetArrayForChannelImpl(2, 0, 4, ArrayOf(std::vector<ColorRGBAf>(4, ColorRGBAf(0.25f, 0.5f, 1, 0))), 4);
    // Exact equality matters here: a value rounded to a byte would come back as 127 / 255 or 128 /
    // 255, not 0.5.
    EXPECT_EQ(Floats(mesh->GetAllocArrayFromChannelImpl(2, 0, 4), 4)[1], 0.5f);
    // A null array removes the channel again.
    mesh->SetArrayForChannelImpl(2, 1, 4, nullptr, 0);
    EXPECT_FALSE(native->HasChannel(2));
    // Absent channels read as empty arrays, other dimensions as null.
    mesh->SetArrayForChannelImpl(1, 0, 3, nullptr, 0);
    EXPECT_EQ(mesh->GetAllocArrayFromChannelImpl(1, 0, 3)->Length(), 0);
    // Channel 3 still holds data at this point, so the null result comes from the unsupported
    // dimension 5 and not from a missing channel.
    EXPECT_EQ(mesh->GetAllocArrayFromChannelImpl(3, 0, 5), nullptr);
}

// Follows one mesh from a single sub-mesh to two with different topologies, and back to an empty
// one through Clear(false).
TEST_F(MeshBindingsTest, TrianglesAndIndicesPerSubMesh)
{
    VexraEngine::Mesh* mesh = MakeQuad("SubMeshes");
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    EXPECT_EQ(Ints(mesh->GetTrianglesImpl(-1)), (std::vector<int32_t>{0, 1, 2, 2, 1, 3}));
    // Raising the count adds an empty sub-mesh and keeps the triangles of sub-mesh 0, as the
    // joined list further down confirms.
    mesh->set_subMeshCount(2);
    mesh->SetIndicesImpl(1, kPrimitiveQuads, ArrayOf(std::vector<int32_t>{0, 1, 3, 2}), 4, true);
    EXPECT_EQ(Ints(mesh->GetIndicesImpl(1)), (std::vector<int32_t>{0, 1, 3, 2}));
    // GetIndicesImpl returns a quad's indices as stored, while GetTrianglesImpl splits quad (a, b,
    // c, d) into (a, b, c) and (a, c, d). So 0, 1, 3, 2 becomes 0, 1, 3 and 0, 3, 2.
    EXPECT_EQ(Ints(mesh->GetTrianglesImpl(1)), (std::vector<int32_t>{0, 1, 3, 0, 3, 2}));
    // Reading -1 joins the sub-meshes in order, with the quad already turned into triangles.
    EXPECT_EQ(Ints(mesh->GetTrianglesImpl(-1)), (std::vector<int32_t>{0, 1, 2, 2, 1, 3, 0, 1, 3, 0, 3, 2}));

    mesh->RecalculateNormals();
    const std::vector<float> normals = Floats(mesh->GetAllocArrayFromChannelImpl(1, 0, 3), 3);
    // The triangles of both sub-meshes wind the same way: for (0, 1, 2) the edges (1, 0, 0) and
    // (0, 1, 0) have the cross product (0, 0, 1). With no opposing face at any vertex, the
    // normalised sum is exactly +z, so exact equality holds.
    for (size_t i = 0; i < normals.size(); i += 3)
        EXPECT_EQ((std::vector<float>(normals.begin() + i, normals.begin() + i + 3)), (std::vector<float>{0, 0, 1}));

    mesh->Clear(false);
    EXPECT_EQ(mesh->get_vertexCount(), 0);
    // A cleared mesh goes back to one empty sub-mesh, not to zero sub-meshes.
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    EXPECT_TRUE(Ints(mesh->GetTrianglesImpl(-1)).empty());
}

// These mistakes are logged rather than thrown. A refused read still gives an empty array, not
// null, and a refused write leaves the indices alone.
TEST_F(MeshBindingsTest, BadSubMeshIndicesAndTriangleCountsReportTheirErrors)
{
    VexraEngine::Mesh* mesh = MakeQuad("Errors");
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* error;
    };
    // Each row breaks one rule. Reading triangles accepts -1 as the whole mesh, so -2 is the first
    // bad value below the range, whereas reading indices already refuses -1.
    const Case cases[] = {
        {"triangles past the count", [&] { EXPECT_TRUE(Ints(mesh->GetTrianglesImpl(1)).empty()); },
         "Failed getting triangles. Submesh index is out of bounds."},
        {"triangles below -1", [&] { EXPECT_TRUE(Ints(mesh->GetTrianglesImpl(-2)).empty()); },
         "Failed getting triangles. Submesh index is out of bounds."},
        {"indices of -1", [&] { EXPECT_TRUE(Ints(mesh->GetIndicesImpl(-1)).empty()); },
         "Failed getting indices. Submesh index is out of bounds."},
        {"set past the count", [&] { mesh->SetTrianglesImpl(3, ArrayOf(std::vector<int32_t>{0, 1, 2}), 3, true); },
         "Failed setting triangles. Submesh index is out of bounds."},
        {"four triangle indices", [&] { mesh->SetTrianglesImpl(0, ArrayOf(std::vector<int32_t>{0, 1, 2, 3}), 4, true); },
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"null with a count", [&] { mesh->SetTrianglesImpl(0, nullptr, 3, true); },
         "failed setting triangles. triangles is NULL"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row, so the count of 1 belongs to that call alone.
        LogCapture capture;
        c.call();
        EXPECT_EQ(capture.CountOf(c.error), 1u) << c.what << "\n" << capture.Console();
    }
    // The original six indices are intact after the three refused writes.
    EXPECT_EQ(Ints(mesh->GetTrianglesImpl(-1)), (std::vector<int32_t>{0, 1, 2, 2, 1, 3}));
}

// The Impl functions take the element count separately from the array, so they must check it
// against the array's length, and the element size against the channel. Failing either check
// throws ArgumentException and writes nothing.
TEST_F(MeshBindingsTest, ArraysThatDoNotHoldTheCountOrTheElementAreRefused)
{
    ::Mesh* native = nullptr;
    VexraEngine::Mesh* mesh = MakeQuad("Arrays", &native);
    cv::Array<Vector3f>* normals = ArrayOf(std::vector<Vector3f>(4, Vector3f(0, 0, 1)));
    EXPECT_MANAGED_THROW(mesh->SetArrayForChannelImpl(1, 0, 3, normals, 9), System::ArgumentException,
                         "The element count 9 is outside the array of 4 elements");
    // The count of 4 is right, so the element size alone causes the refusal: a Vector3 has 3 * 4 =
    // 12 bytes, while four floats need 16.
    EXPECT_MANAGED_THROW(mesh->SetArrayForChannelImpl(7, 0, 4, normals, 4), System::ArgumentException,
                         "The array's elements take 12 bytes; this channel needs 16");
    // 6 is a multiple of 3 and so satisfies the triangle rule; it is the array of three elements
    // that is too short.
    EXPECT_MANAGED_THROW(mesh->SetTrianglesImpl(0, ArrayOf(std::vector<int32_t>{0, 1, 2}), 6, true),
                         System::ArgumentException, "The element count 6 is outside the array of 3 elements");
    EXPECT_FALSE(native->HasChannel(1));
    EXPECT_FALSE(native->HasChannel(7));
    EXPECT_EQ(Ints(mesh->GetTrianglesImpl(0)).size(), 6u);
}

// Locks a mesh that already has data, then tries two reads and two writes. Reads return empty
// arrays, writes change nothing, and each of the four calls logs one error.
TEST_F(MeshBindingsTest, AMeshThatIsNotReadableRefusesChannelAndIndexAccess)
{
    ::Mesh* native = nullptr;
    VexraEngine::Mesh* mesh = MakeQuad("Locked", &native);
    // Locked after MakeQuad, because the writes that build the quad would be refused on a mesh
    // that is not readable.
    native->SetIsReadable(false);
    EXPECT_FALSE(mesh->get_isReadable());
    const std::string tail = " on mesh 'Locked' (isReadable is false; Read/Write must be enabled in import settings)";
    LogCapture capture;
    EXPECT_EQ(mesh->GetAllocArrayFromChannelImpl(0, 0, 3)->Length(), 0);
    mesh->SetArrayForChannelImpl(1, 0, 3, ArrayOf(std::vector<Vector3f>(4, Vector3f(0, 0, 1))), 4);
    EXPECT_TRUE(Ints(mesh->GetTrianglesImpl(-1)).empty());
    mesh->SetTrianglesImpl(0, ArrayOf(std::vector<int32_t>{0, 1, 2}), 3, true);
    EXPECT_EQ(capture.CountOf("Not allowed to access vertices" + tail), 1u) << capture.Console();
    EXPECT_EQ(capture.CountOf("Not allowed to access normals" + tail), 1u);
    // Two, from the triangle read and the triangle write; vertices and normals were touched once
    // each.
    EXPECT_EQ(capture.CountOf("Not allowed to access triangles/indices" + tail), 2u);
    // The outcome is read from the native mesh, since the wrapper refuses access to it now.
    EXPECT_FALSE(native->HasChannel(1));
    EXPECT_EQ(native->GetSubMesh(0).indexCount, 6u);
}

// Covers three things in turn: bounds passing between the managed and native side, the layout of
// the managed Bounds type, and the refusal to recalculate while the mesh is not readable.
TEST_F(MeshBindingsTest, BoundsCrossAsCentreAndExtentsAndRecalculateOnlyWhenReadable)
{
    ::Mesh* native = nullptr;
    VexraEngine::Mesh* mesh = MakeQuad("Bounds", &native);
    // Setting the vertices computed them: the unit square.
    const AABB computed = mesh->get_bounds();
    // AABB takes the centre and then the half sizes. The corners (0, 0, 0) and (1, 1, 0) give the
    // centre (0.5, 0.5, 0) and the same numbers as extents.
    EXPECT_EQ(AABB(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0)), computed);
    const AABB set(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    // Values that the quad's vertices cannot produce, so a later recalculation that wrongly went
    // through would show.
    mesh->set_bounds(set);
    EXPECT_EQ(set, native->GetBounds());
    EXPECT_EQ(set, mesh->get_bounds());

    // The managed value type: fields center then extents, three floats each.
    cv::Class* bounds = VexraEngine::BoundsClass();
    EXPECT_EQ(cv::ClassFromName(bounds->image, "VexraEngine", "Bounds"), bounds);
    // Two vectors of three four-byte floats: 2 * 12 = 24 bytes with no padding.
    EXPECT_EQ(cv::ArrayElementSize(bounds), 24);
    const cv::Field* center = cv::FindField(bounds, "center");
    const cv::Field* extents = cv::FindField(bounds, "extents");
    ASSERT_NE(center, nullptr);
    ASSERT_NE(extents, nullptr);
    EXPECT_EQ(center->type, VexraEngine::Vector3Class());
    // The difference of the offsets is compared, so the check does not depend on where the first
    // field starts.
    EXPECT_EQ(extents->offset - center->offset, 12);

    native->SetIsReadable(false);
    LogCapture capture;
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    EXPECT_EQ(capture.CountOf("Not allowed to call RecalculateBounds() on mesh 'Bounds'"), 1u) << capture.Console();
    EXPECT_EQ(capture.CountOf("Not allowed to call RecalculateNormals() on mesh 'Bounds'"), 1u);
    // The explicitly set box survives the refused call. It differs from the computed one, so this
    // proves that nothing was recalculated.
    EXPECT_EQ(set, native->GetBounds());
    EXPECT_FALSE(native->HasChannel(kVertexChannelNormal));
    native->SetIsReadable(true);
    mesh->RecalculateBounds();
    // Once the mesh is readable again, the same call replaces the set box with the one derived
    // from the vertices.
    EXPECT_EQ(computed, native->GetBounds());
}

// Calls the error printers directly, on a mesh that is in fact readable: they print their text
// without testing the access state.
TEST_F(MeshBindingsTest, TheErrorTextsTheManagedSidePrintsNameTheChannelAndTheMesh)
{
    VexraEngine::Mesh* mesh = MakeQuad("Texts");
    // Indexed by channel number, so the order is part of the test: colours come before the texture
    // coordinates and tangents are last.
    const char* channels[] = {"vertices", "normals", "colors", "uv", "uv2", "uv3", "uv4", "tangents"};
    const std::string tail = " on mesh 'Texts' (isReadable is false; Read/Write must be enabled in import settings)";
    for (int32_t channel = 0; channel < 8; ++channel)
    {
        LogCapture capture;
        mesh->PrintErrorCantAccessMesh(channel);
        // Fatal, because the next lines index the first message.
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Messages()[0].message, std::string("Not allowed to access ") + channels[channel] + tail);
        // Masked before comparing, so other mode bits may be set beside the error bits.
        EXPECT_EQ(capture.Messages()[0].mode & kLogModeError, kLogModeError);
    }
    LogCapture capture;
    mesh->PrintErrorCantAccessMeshForIndices();
    EXPECT_EQ(capture.CountOf("Not allowed to access triangles/indices" + tail), 1u) << capture.Console();
    // The sub-mesh texts carry the mesh's id, or 0 for a wrapper whose mesh is gone, and never raise.
    const int32_t id = Native(mesh)->GetInstanceID();
    mesh->PrintErrorBadSubmeshIndexTriangles();
    mesh->PrintErrorBadSubmeshIndexIndices();
    VexraEngine::Mesh* gone = MakeMesh("Gone");
    // Destroys the native mesh and leaves the managed wrapper without one, the state in which the
    // next two calls must still log.
    DestroyObject(Native(gone));
    gone->PrintErrorBadSubmeshIndexTriangles();
    gone->PrintErrorBadSubmeshIndexIndices();
    std::vector<std::pair<std::string, int32_t>> logged;
    for (const CapturedMessage& message : capture.Messages())
        logged.emplace_back(message.message, message.instanceID);
    const std::string triangles = "Failed getting triangles. Submesh index is out of bounds.";
    const std::string indices = "Failed getting indices. Submesh index is out of bounds.";
    // Compares text, id and order in one go. The last two entries come from the wrapper without a
    // mesh and therefore carry id 0.
    EXPECT_EQ(logged, (std::vector<std::pair<std::string, int32_t>>{
                          {"Not allowed to access triangles/indices" + tail, id},
                          {triangles, id}, {indices, id}, {triangles, 0}, {indices, 0}}));
    // Unlike the sub-mesh texts, this one contains the mesh's name, so it needs the native mesh
    // and raises when that is gone.
    EXPECT_MANAGED_THROW(gone->PrintErrorCantAccessMesh(0), System::NullReferenceException, "");
}

// Checks HasChannel at and beyond the valid range, the access flag, and what writing triangles to
// -1 does to a mesh with several sub-meshes.
TEST_F(MeshBindingsTest, ChannelsExistOnlyWhenSetAndMinusOneIsASingleSubMesh)
{
    ::Mesh* native = nullptr;
    VexraEngine::Mesh* mesh = MakeQuad("Layout", &native);
    EXPECT_TRUE(mesh->HasChannel(0));
    // -1 and 8 lie just outside the channels 0 to 7; the others are valid numbers that a bare quad
    // has no data for.
    for (int32_t channel : {-1, 1, 2, 3, 7, 8})
        EXPECT_FALSE(mesh->HasChannel(channel)) << channel;
    mesh->SetArrayForChannelImpl(3, 0, 2, ArrayOf(std::vector<Vector2f>(4, Vector2f(0.5f, 0.5f))), 4);
    EXPECT_TRUE(mesh->HasChannel(3));
    // -1 is false even on a mesh that is not readable, whose layout the call never needs.
    native->SetIsReadable(false);
    EXPECT_FALSE(mesh->HasChannel(-1));
    // canAccess follows the readable flag, going false here and true again once the flag is
    // restored.
    EXPECT_FALSE(mesh->get_canAccess());
    {
        LogCapture capture;
        mesh->MarkDynamic();   // not readable: nothing happens, nothing is said
        EXPECT_EQ(capture.Count(), 0u);
    }
    native->SetIsReadable(true);
    EXPECT_TRUE(mesh->get_canAccess());
    mesh->MarkDynamic();

    mesh->set_subMeshCount(3);
    mesh->SetTrianglesImpl(2, ArrayOf(std::vector<int32_t>{3, 2, 1}), 3, true);
    // Writing to -1 replaces the whole index data: three sub-meshes collapse into one that holds
    // just 2, 1, 0, and the triangle written to sub-mesh 2 is gone.
    mesh->SetTrianglesImpl(-1, ArrayOf(std::vector<int32_t>{2, 1, 0}), 3, true);
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    EXPECT_EQ(Ints(mesh->GetTrianglesImpl(0)), (std::vector<int32_t>{2, 1, 0}));
}

// Combines the same quad twice, with and without lightmap data, then tries a null list and a
// record whose id names no mesh.
TEST_F(MeshBindingsTest, CombinedMeshesTakeTheLightmapScaleOffsetsOnlyWhenAsked)
{
    // A quad built channel by channel: positions, first texture coordinates, triangles.
    VexraEngine::Mesh* quad = MakeQuad("Quad");
    // Equal to the x and y of the positions, which makes the transformed lightmap coordinates
    // below easy to work out by hand.
    const std::vector<Vector2f> uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    quad->SetArrayForChannelImpl(3, 0, 2, ArrayOf(uvs), 4);
    EXPECT_EQ(Floats(quad->GetAllocArrayFromChannelImpl(3, 0, 2), 2),
              (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));
    quad->RecalculateNormals();
    quad->RecalculateBounds();
    EXPECT_EQ(quad->get_bounds(), AABB(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0)));

    // The records refer to their mesh by instance id, so both can name the same quad.
    const int32_t quadID = Native(quad)->GetInstanceID();
    cv::Array<VexraEngine::CombineInstance>* sources = cv::Array<VexraEngine::CombineInstance>::New(2);
    for (int32_t i = 0; i < 2; ++i)
    {
        VexraEngine::CombineInstance& source = (*sources)[i];
        source.m_MeshInstanceID = quadID;
        source.m_SubMeshIndex = 0;
        // Record 0 stays in place and record 1 moves by 2 along x, so the copies can be told apart
        // in the combined positions.
        source.m_Transform.SetTranslate(Vector3f(2.0f * i, 0, 0));
        // x and y are the scale, z and w the offset: both records halve the coordinates and raise
        // them by 0.25, and record 1 also shifts them right by 0.5.
        source.m_LightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.5f * i, 0.25f);
        source.m_RealtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0);
    }
    // Expected uv2 is uv * scale + offset, taken from the first texture set because the quad has
    // no second one. For the last vertex of record 1, (1, 1) gives (0.5 + 0.5, 0.5 + 0.25) = (1,
    // 0.75).
    struct Case
    {
        bool lightmapData;
        std::vector<float> uv2;   // of the eight combined vertices
    } cases[] = {
        {true, {0, 0.25f, 0.5f, 0.25f, 0, 0.75f, 0.5f, 0.75f, 0.5f, 0.25f, 1, 0.25f, 0.5f, 0.75f, 1, 0.75f}},
        // Without: the records keep the identity, so the uv2 channel is not even made.
        {false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lightmapData);
        VexraEngine::Mesh* combined = MakeMesh("Combined");
        // Merges the sub-meshes and applies the matrices in both rows; the last argument is the
        // one that varies.
        combined->CombineMeshes(sources, true, true, c.lightmapData);
        EXPECT_EQ(combined->get_vertexCount(), 8);
        EXPECT_EQ(combined->get_subMeshCount(), 1);
        EXPECT_EQ(Floats(combined->GetAllocArrayFromChannelImpl(4, 0, 2), 2), c.uv2);
        // The first texture set is copied unchanged for both quads, whether or not lightmap data
        // is used.
        EXPECT_EQ(Floats(combined->GetAllocArrayFromChannelImpl(3, 0, 2), 2),
                  (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1}));
        const std::vector<float> positions = Floats(combined->GetAllocArrayFromChannelImpl(0, 0, 3), 3);
        ASSERT_EQ(positions.size(), 24u);
        // Vertex 4 is the first of the second quad, so its x is at 4 * 3 = 12.
        EXPECT_EQ(positions[12], 2.0f);   // the second quad moved by its matrix
        // The second quad's indices are raised by the four vertices in front of it: 0, 1, 2
        // becomes 4, 5, 6.
        EXPECT_EQ(Ints(combined->GetTrianglesImpl(0)), (std::vector<int32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    }
    // A null list is refused; an id that names no mesh is left to the combine's own rules.
    VexraEngine::Mesh* target = MakeMesh("Target");
    EXPECT_MANAGED_THROW(target->CombineMeshes(nullptr, true, true, false), System::ArgumentNullException, "Value cannot be null.");
    (*sources)[1].m_MeshInstanceID = 0;
    LogCapture capture;
    target->CombineMeshes(sources, true, true, false);
    // The record with id 0 is left out and the first quad is still combined, hence four vertices
    // instead of eight.
    EXPECT_EQ(target->get_vertexCount(), 4);

    // The managed record: 104 bytes a element, registered under its managed name.
    cv::Class* record = VexraEngine::CombineInstanceClass();
    EXPECT_EQ(cv::ClassFromName(record->image, "VexraEngine", "CombineInstance"), record);
    // The fields add up without padding: a 64-byte matrix, two four-float vectors of 16 bytes
    // each, and two four-byte integers for the mesh id and the sub-mesh index.
    EXPECT_EQ(cv::ArrayElementSize(record), 104);
    EXPECT_EQ(cv::ArrayElementSize(VexraEngine::BoneWeightClass()), 32);
    EXPECT_EQ(cv::ArrayElementSize(VexraEngine::RectClass()), 16);
}

TEST_F(MeshBindingsTest, AScriptsMeshIsCompletedAsMadeFromCode)
{
    // Render nodes tell meshes apart by their unique id: each script mesh has its own.
    ::Mesh* first = nullptr;
    ::Mesh* second = nullptr;
    MakeMesh("First", &first);
    MakeMesh("Second", &second);
    EXPECT_NE(first->GetUniqueID(), 0u);
    EXPECT_NE(second->GetUniqueID(), 0u);
    EXPECT_NE(first->GetUniqueID(), second->GetUniqueID());
    EXPECT_TRUE(first->IsReadable());
}

// The managed members over the rows: list forms, channel choice, the readable and sub-mesh checks.
namespace
{
// Builds a managed list with spare room. A capacity above the number of values leaves unused slots
// behind the count, which lets tests tell a reader of the count from a reader of the whole array.
template <class T>
System::Collections::Generic::List<T>* ListOf(std::initializer_list<T> values, int32_t capacity)
{
    auto* list = cv::New<System::Collections::Generic::List<T>>();
    list->EnsureCapacity(capacity);
    for (const T& value : values)
        list->Add(value);
    return list;
}

// Runs body once as it is and once with a collection every few managed allocations.
void PlainAndUnderGCStress(const std::function<void()>& body)
{
    for (uint32_t stress : {0u, 3u})
    {
        SCOPED_TRACE(stress == 0 ? "plain" : "under GC stress");
        // Saved and put back so that the setting does not leak into later tests. A failed ASSERT
        // inside body returns from body alone, so the restore still runs.
        const uint32_t before = cv::GetGCStress();
        cv::SetGCStress(stress);
        body();
        cv::SetGCStress(before);
    }
}
}  // namespace

// Writes every kind of vertex list through the managed setters and reads it back. The lists have a
// count of 4 in an array of 16, so a setter that used the array's length would show up.
TEST_F(MeshBindingsTest, ListFormsWriteExactlyTheirCountIntoTheirChannel)
{
    PlainAndUnderGCStress([&] {
        ::Mesh* native = nullptr;
        VexraEngine::Mesh* mesh = MakeQuad("Lists", &native);
        using M = VexraEngine::Mesh;
        // Each list holds four elements in an array of sixteen whose tail is garbage.
        auto poisoned = [](auto* list) {
            // Overwrites the slots from the count up to the capacity. As a float the pattern
            // 0x7f7f7f7f is about 3.4e38, far from any expected value.
            for (int32_t i = list->_size; i < list->get_Capacity(); ++i)
                std::memset(static_cast<void*>(&list->_items->Elements()[i]), 0x7f, sizeof(list->_items->Elements()[i]));
            return list;
        };
        const Vector3f n(0, 0, 1);
        const Vector4f t(1, 0, 0, -1);
        // Texture set n lands in channel n + 3, so sets 0 and 3 are looked up in channels 3 and 6.
        // Empty braces stand for elements whose values are not compared.
        const struct
        {
            const char* what;
            std::function<void()> set;
            int32_t channel, dimension;
            std::vector<float> first;  // the first element read back as floats
        } cases[] = {
            {"normals", [&] { mesh->SetNormals(poisoned(ListOf<Vector3f>({n, n, n, n}, 16))); }, 1, 3, {0, 0, 1}},
            {"tangents", [&] { mesh->SetTangents(poisoned(ListOf<Vector4f>({t, t, t, t}, 16))); }, 7, 4, {1, 0, 0, -1}},
            {"colours", [&] { mesh->SetColors(poisoned(ListOf<ColorRGBAf>({{1, 0.5f, 0, 1}, {}, {}, {}}, 16))); }, 2, 4,
             {1, 0.5f, 0, 1}},
            {"colours32",
             [&] { mesh->SetColors(poisoned(ListOf<ColorRGBA32>({{255, 0, 51, 255}, {}, {}, {}}, 16))); }, 2, 4,
             {1, 0, 0.2f, 1}},
            {"uv set 0", [&] { mesh->SetUVs(0, poisoned(ListOf<Vector2f>({{0.5f, 1}, {}, {}, {}}, 16))); }, 3, 2,
             {0.5f, 1}},
            {"uv set 3 of four", [&] { mesh->SetUVs(3, poisoned(ListOf<Vector4f>({{1, 2, 3, 4}, {}, {}, {}}, 16))); }, 6,
             4, {1, 2, 3, 4}},
            {"positions", [&] { mesh->SetVertices(poisoned(ListOf<Vector3f>({{2, 0, 0}, {}, {}, {}}, 16))); }, 0, 3,
             {2, 0, 0}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            LogCapture capture;
            c.set();
            EXPECT_EQ(capture.Count(), 0u) << capture.Console();
            // Still 4: the count of the list was used, not its capacity of 16.
            EXPECT_EQ(mesh->get_vertexCount(), 4);
            ASSERT_TRUE(native->HasChannel(c.channel));
            const std::vector<float> back =
                Floats(mesh->GetAllocArrayFromChannelImpl(c.channel, 0, c.dimension), c.dimension);
            // Guards the indexing in the loop below, which reads the front of this vector.
            ASSERT_EQ(back.size(), static_cast<size_t>(4 * c.dimension));
            // A tolerance is needed because byte colours are converted on reading, as with 51 /
            // 255 for 0.2.
            for (size_t i = 0; i < c.first.size(); ++i)
                EXPECT_NEAR(back[i], c.first[i], 1e-6f) << i;
        }
        // Set 3 is channel 6, the one uv4 reads; four components read back as the first two.
        const cv::Array<Vector2f>* uv4 = mesh->get_uv4();
        ASSERT_EQ(uv4->Length(), 4);
        EXPECT_EQ((*uv4)[0], Vector2f(1, 2));
        EXPECT_EQ(M::GetUVChannel(3), 6);
    });
}

// Each row first gives the mesh the channel and then removes it through one setter, with either
// null or an empty collection. Both mean removal, for lists and for arrays.
TEST_F(MeshBindingsTest, NullOrEmptyChannelsRemoveThemAndReadsAreNewArrays)
{
    ::Mesh* native = nullptr;
    VexraEngine::Mesh* mesh = MakeQuad("Removed", &native);
    const std::vector<Vector3f> normals(4, Vector3f(0, 1, 0));
    // The casts on the null lists choose an overload, since a bare nullptr would fit several
    // SetColors or SetUVs forms.
    const struct
    {
        const char* what;
        int32_t channel;
        std::function<void()> remove;
    } cases[] = {
        {"null normals list", 1, [&] { mesh->SetNormals(nullptr); }},
        {"empty normals list", 1, [&] { mesh->SetNormals(ListOf<Vector3f>({}, 8)); }},
        {"null normals array", 1, [&] { mesh->set_normals(nullptr); }},
        {"empty tangents array", 7, [&] { mesh->set_tangents(cv::Array<Vector4f>::New(0)); }},
        {"null colour list", 2, [&] { mesh->SetColors(static_cast<VexraEngine::Mesh::ColorList*>(nullptr)); }},
        {"empty colour32 array", 2, [&] { mesh->set_colors32(cv::Array<ColorRGBA32>::New(0)); }},
        {"null uv list", 4, [&] { mesh->SetUVs(1, static_cast<VexraEngine::Mesh::Vector2List*>(nullptr)); }},
        {"null uv array", 3, [&] { mesh->set_uv(nullptr); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Channel 2 is written with format 1 because its array holds Color32 bytes. Channels 2 and
        // 7 are tested before the range from 3 up, so 7 gets its Vector4 array and not the Vector2
        // one. The casts give the branches a common type.
        mesh->SetArrayForChannelImpl(c.channel, c.channel == 2 ? 1 : 0, VexraEngine::Mesh::DefaultDimensionForChannel(c.channel),
                                     c.channel == 2   ? static_cast<System::Array*>(ArrayOf(std::vector<ColorRGBA32>(4)))
                                     : c.channel == 7 ? static_cast<System::Array*>(ArrayOf(std::vector<Vector4f>(4)))
                                     : c.channel >= 3 ? static_cast<System::Array*>(ArrayOf(std::vector<Vector2f>(4)))
                                                      : static_cast<System::Array*>(ArrayOf(normals)),
                                     4);
        // Without this, the check after the removal would also pass for a channel that was never
        // written.
        ASSERT_TRUE(native->HasChannel(c.channel));
        c.remove();
        EXPECT_FALSE(native->HasChannel(c.channel));
    }
    // A channel the mesh lacks reads as an empty array, never null.
    ASSERT_NE(mesh->get_colors32(), nullptr);
    EXPECT_EQ(mesh->get_colors32()->Length(), 0);
    EXPECT_EQ(mesh->get_normals()->Length(), 0);
    // Each read is a new array: changing it leaves the mesh as it was.
    cv::Array<Vector3f>* first = mesh->get_vertices();
    (*first)[0] = Vector3f(9, 9, 9);
    // The altered array is still held here, so a different pointer proves a new array and not a
    // cached one.
    EXPECT_NE(mesh->get_vertices(), first);
    EXPECT_EQ((*mesh->get_vertices())[0], Vector3f(0, 0, 0));
}

// The same bad set number has two outcomes: GetUVChannel raises ArgumentException, while SetUVs
// logs an error and returns.
TEST_F(MeshBindingsTest, TextureCoordinateSetsOutsideZeroToThreeRaiseOrOnlyLog)
{
    ::Mesh* native = nullptr;
    VexraEngine::Mesh* mesh = MakeQuad("Sets", &native);
    // Just below the range, just above it, and far outside it.
    for (int32_t set : {-1, 4, 1 << 30})
    {
        SCOPED_TRACE(set);
        // Managed exceptions are thrown as pointers, so the expected type is a pointer too.
        EXPECT_THROW(VexraEngine::Mesh::GetUVChannel(set), System::ArgumentException*);
        LogCapture capture;
        mesh->SetUVs(set, ListOf<Vector2f>({{}, {}, {}, {}}, 4));
        mesh->SetUVs(set, ListOf<Vector4f>({{}, {}, {}, {}}, 4));
        // One message from the Vector2 form and one from the Vector4 form.
        EXPECT_EQ(capture.CountOf("The texture-coordinate set of Mesh.SetUVs must be 0, 1, 2 or 3."), 2u)
            << capture.Console();
    }
    // A bad set must not spill into any of the four texture channels.
    for (int32_t channel = 3; channel <= 6; ++channel)
        EXPECT_FALSE(native->HasChannel(channel)) << channel;
    for (int32_t set = 0; set < 4; ++set)
        EXPECT_EQ(VexraEngine::Mesh::GetUVChannel(set), set + 3);
    // Components by channel number: three for positions and normals, four for colours and
    // tangents, two for each texture set.
    const int32_t dimensions[] = {3, 3, 4, 2, 2, 2, 2, 4};
    for (int32_t channel = 0; channel < 8; ++channel)
        EXPECT_EQ(VexraEngine::Mesh::DefaultDimensionForChannel(channel), dimensions[channel]);
    EXPECT_THROW(VexraEngine::Mesh::DefaultDimensionForChannel(8), System::ArgumentException*);
    EXPECT_THROW(VexraEngine::Mesh::DefaultDimensionForChannel(-1), System::ArgumentException*);
}

// The managed members on a locked mesh: reads give an empty array, writes do nothing, and each
// call logs exactly one error naming what was asked for.
TEST_F(MeshBindingsTest, AMeshScriptsMayNotAccessLogsReadsEmptyAndWritesNothing)
{
    PlainAndUnderGCStress([&] {
        ::Mesh* native = nullptr;
        VexraEngine::Mesh* mesh = MakeQuad("Closed", &native);
        native->SetIsReadable(false);
        const std::string tail =
            " on mesh 'Closed' (isReadable is false; Read/Write must be enabled in import settings)";
        // The word is the one printed in the error, so channel 4 appears as uv2 and channel 6 as
        // uv4. The index members share a single word.
        const struct
        {
            const char* word;
            std::function<int32_t()> call;  // the length read, or -1 for a write
        } cases[] = {
            {"vertices", [&] { return mesh->get_vertices()->Length(); }},
            {"vertices", [&] { mesh->SetVertices(ListOf<Vector3f>({{}, {}, {}, {}}, 4)); return -1; }},
            {"normals", [&] { mesh->set_normals(ArrayOf(std::vector<Vector3f>(4))); return -1; }},
            {"colors", [&] { return mesh->get_colors32()->Length(); }},
            {"colors", [&] { mesh->SetColors(ListOf<ColorRGBAf>({{}, {}, {}, {}}, 4)); return -1; }},
            {"uv2", [&] { mesh->SetUVs(1, ListOf<Vector2f>({{}, {}, {}, {}}, 4)); return -1; }},
            {"uv4", [&] { return mesh->get_uv4()->Length(); }},
            {"tangents", [&] { return mesh->get_tangents()->Length(); }},
            {"triangles/indices", [&] { return mesh->get_triangles()->Length(); }},
            {"triangles/indices", [&] { mesh->set_triangles(ArrayOf(std::vector<int32_t>{0, 1, 2})); return -1; }},
            {"triangles/indices", [&] { return mesh->GetIndices(0)->Length(); }},
            {"triangles/indices", [&] { mesh->SetTriangles(ListOf<int32_t>({0, 1, 2}, 3), 0); return -1; }},
            {"triangles/indices", [&] { mesh->SetIndices(ArrayOf(std::vector<int32_t>{0, 1}), 3, 0); return -1; }},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.word);
            LogCapture capture;
            const int32_t length = c.call();
            // Covers both kinds of row: an empty read gives 0 and a write gives -1, while data
            // that slipped through would give a positive length.
            EXPECT_TRUE(length <= 0);
            // Exactly one message, so a member must stop at its first refusal and not let a deeper
            // call report again.
            ASSERT_EQ(capture.Count(), 1u) << capture.Console();
            EXPECT_EQ(capture.Messages()[0].message, std::string("Not allowed to access ") + c.word + tail);
        }
        EXPECT_FALSE(native->HasChannel(1));
        EXPECT_FALSE(native->HasChannel(2));
        EXPECT_FALSE(native->HasChannel(4));
        // The refused triangle and index writes left the quad's single sub-mesh and its six
        // indices in place.
        EXPECT_EQ(native->GetSubMeshCount(), 1);
        EXPECT_EQ(native->GetSubMesh(0).indexCount, 6u);
    });
}

// The public members check the sub-mesh index themselves, more strictly than the Impl calls: -1 is
// refused here, although GetTrianglesImpl and SetTrianglesImpl take it as the whole mesh.
TEST_F(MeshBindingsTest, SubMeshChecksComeBeforeTheMeshIsReached)
{
    ::Mesh* native = nullptr;
    VexraEngine::Mesh* mesh = MakeQuad("SubMeshes", &native);
    // With two sub-meshes the valid indices are 0 and 1, which makes 2 the first one out of range.
    mesh->set_subMeshCount(2);
    const std::string triangles = "Failed getting triangles. Submesh index is out of bounds.";
    const std::string indices = "Failed getting indices. Submesh index is out of bounds.";
    const struct
    {
        const char* what;
        std::function<void()> call;
        // A reference to one of the two strings above, which outlive the table.
        const std::string& error;
    } cases[] = {
        {"triangles of subMeshCount from a list", [&] { mesh->SetTriangles(ListOf<int32_t>({0, 1, 2}, 3), 2); },
         triangles},
        {"triangles of -1 from a list", [&] { mesh->SetTriangles(ListOf<int32_t>({0, 1, 2}, 3), -1, false); },
         triangles},
        {"triangles read of 2", [&] { EXPECT_EQ(mesh->GetTriangles(2)->Length(), 0); }, triangles},
        {"indices of -1", [&] { EXPECT_EQ(mesh->GetIndices(-1)->Length(), 0); }, indices},
        {"indices written to 7", [&] { mesh->SetIndices(ArrayOf(std::vector<int32_t>{0, 1}), 3, 7); }, indices},
    };
    for (const auto& c : cases)
    {
        LogCapture capture;
        c.call();
        ASSERT_EQ(capture.Count(), 1u) << c.what << "\n" << capture.Console();
        EXPECT_EQ(capture.Messages()[0].message, c.error) << c.what;
    }
    // Writes to sub-meshes 2 and 7 were refused, not answered by adding sub-meshes.
    EXPECT_EQ(mesh->get_subMeshCount(), 2);
    // An existing sub-mesh takes exactly the list's count from a larger array.
    mesh->SetTriangles(ListOf<int32_t>({3, 2, 1}, 64), 1);
    EXPECT_EQ(Ints(mesh->GetTriangles(1)), (std::vector<int32_t>{3, 2, 1}));
    // Sub-mesh 0 kept its six indices, followed by the three just written to sub-mesh 1.
    EXPECT_EQ(Ints(mesh->get_triangles()), (std::vector<int32_t>{0, 1, 2, 2, 1, 3, 3, 2, 1}));
    // Replaces sub-mesh 1's three triangle indices with two of another topology, so both length
    // and topology change.
    mesh->SetIndices(ArrayOf(std::vector<int32_t>{0, 3}), 3, 1);
    EXPECT_EQ(Ints(mesh->GetIndices(1)), (std::vector<int32_t>{0, 3}));
}

// Lists that do not fit: a count outside the list's array (a list a script broke) or a negative
// one is refused with ArgumentException before the mesh reads a byte; a count that is not the
// vertex count is the mesh's to refuse (logged). Either way the mesh is left as it was and nothing
// is read past the list's count.
TEST_F(MeshBindingsTest, ListsThatDoNotFitLeaveTheMeshAsItWas)
{
    ::Mesh* native = nullptr;
    VexraEngine::Mesh* mesh = MakeQuad("Broken", &native);
    // Sets the count field directly, past the list's own checks, and leaves the array as it is.
    auto broken = [](auto* list, int32_t size) {
        list->_size = size;
        return list;
    };
    // Rows that raise have a count outside 0 to the array's length; the others have a valid count
    // that is not the four vertices. A count of 1 << 30 also catches 32-bit size arithmetic: times
    // 12 bytes it is exactly 3 * 2^32, which would wrap to 0.
    const struct
    {
        const char* what;
        int32_t channel;  // -1: the triangles
        bool raises;
        std::function<void()> set;
    } cases[] = {
        {"normals past the array", 1, true, [&] { mesh->SetNormals(broken(ListOf<Vector3f>({{}, {}, {}, {}}, 4), 5)); }},
        {"normals far past", 1, true, [&] { mesh->SetNormals(broken(ListOf<Vector3f>({{}, {}, {}, {}}, 4), 1 << 30)); }},
        {"negative normals", 1, true, [&] { mesh->SetNormals(broken(ListOf<Vector3f>({{}, {}, {}, {}}, 4), -1)); }},
        {"triangles past the array", -1, true, [&] { mesh->SetTriangles(broken(ListOf<int32_t>({0, 1, 2}, 3), 5), 0); }},
        {"triangles far past", -1, true, [&] { mesh->SetTriangles(broken(ListOf<int32_t>({0, 1, 2}, 3), 1 << 30), 0); }},
        {"negative triangles", -1, true, [&] { mesh->SetTriangles(broken(ListOf<int32_t>({0, 1, 2}, 3), -1), 0); }},
        {"three normals", 1, false, [&] { mesh->SetNormals(ListOf<Vector3f>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, 64)); }},
        {"five colours", 2, false, [&] { mesh->SetColors(ListOf<ColorRGBA32>({{}, {}, {}, {}, {}}, 5)); }},
        {"one uv", 5, false, [&] { mesh->SetUVs(2, ListOf<Vector2f>({{1, 1}}, 64)); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        if (c.raises)
            EXPECT_THROW(c.set(), System::ArgumentException*);
        else
            c.set();
        // The two refusals do not overlap: a thrown one logs nothing, a logged one gives exactly
        // one message.
        EXPECT_EQ(capture.Count(), c.raises ? 0u : 1u) << capture.Console();
        // Triangle rows have no channel to look up; the index count below covers them.
        if (c.channel >= 0)
        {
            EXPECT_FALSE(native->HasChannel(c.channel));
        }
        EXPECT_EQ(mesh->get_vertexCount(), 4);
        EXPECT_EQ(native->GetSubMesh(0).indexCount, 6u);
    }
}

// Clear() keeps the vertex layout, Clear(false) drops it; the one-argument CombineMeshes merges
// sub-meshes and applies the matrices; a combine record's mesh is its instance id while it lives.
TEST_F(MeshBindingsTest, TheShortFormsAndTheCombineRecordsAccessors)
{
    ::Mesh* native = nullptr;
    VexraEngine::Mesh* mesh = MakeQuad("Short", &native);
    mesh->SetNormals(ListOf<Vector3f>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, 4));
    // The mask has one bit per channel. With normals added, Clear() has more than positions to
    // preserve.
    const uint32_t layout = native->GetChannelMask();
    ASSERT_NE(layout & (1u << kVertexChannelNormal), 0u);
    mesh->Clear();
    EXPECT_EQ(mesh->get_vertexCount(), 0);
    EXPECT_EQ(native->GetChannelMask(), layout);
    ::Mesh* other = nullptr;
    VexraEngine::Mesh* dropped = MakeQuad("Dropped", &other);
    dropped->Clear(false);
    EXPECT_EQ(dropped->get_vertexCount(), 0);
    EXPECT_EQ(other->GetChannelMask(), 0u);

    VexraEngine::Mesh* quad = MakeQuad("Source");
    VexraEngine::Mesh* gone = MakeMesh("Gone");
    DestroyObject(Native(gone));
    // Filled through the accessors this time, to be compared with the raw fields below.
    auto* sources = cv::Array<VexraEngine::CombineInstance>::New(2);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(0, 5, 0));
    for (int32_t i = 0; i < 2; ++i)
    {
        (*sources)[i].set_mesh(quad);
        (*sources)[i].set_transform(moved);
    }
    EXPECT_EQ((*sources)[0].m_MeshInstanceID, Native(quad)->GetInstanceID());
    // Compares the whole matrix byte for byte, so a transposed or partial copy would fail.
    EXPECT_EQ(std::memcmp(&(*sources)[1].m_Transform, &moved, sizeof(moved)), 0);
    VexraEngine::Mesh* combined = MakeMesh("Combined");
    combined->CombineMeshes(sources);
    EXPECT_EQ(combined->get_vertexCount(), 8);
    EXPECT_EQ(combined->get_subMeshCount(), 1);
    // The quad's first vertex is the origin, so after the matrix it equals the translation itself.
    EXPECT_EQ((*combined->get_vertices())[0], Vector3f(0, 5, 0));

    VexraEngine::CombineInstance record;
    // Set to a nonzero value beforehand, so the 0 below proves that set_mesh wrote it.
    record.m_MeshInstanceID = 7;
    record.set_mesh(gone);
    EXPECT_EQ(record.m_MeshInstanceID, 0);
    // Set again because the call above reset it; without this the null case would pass even if it
    // wrote nothing.
    record.m_MeshInstanceID = 7;
    record.set_mesh(nullptr);
    EXPECT_EQ(record.m_MeshInstanceID, 0);
}
