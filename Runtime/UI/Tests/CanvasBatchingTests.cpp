// The batch build: non-overlapping elements of one material share a draw across other materials,
// overlapping elements that cannot share draw later (in the same order for few or many depths and
// for any bucket size), item splits at 65536 vertices with growing
// base vertices (an element of 65536 vertices alone in its item, its indices unwrapped), the
// written vertices (transformed positions, tinted colours, linear colour space, extra channels),
// buffers that fail to map, the same draw items on one and on four workers, and clip rectangles
// moved in place when the batches stay as built.
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/UI/Tests/UITestFixture.h"

using UI::CanvasBatch;
using UI::CanvasBatchData;
using UI::CanvasDrawItem;

namespace
{
class CanvasBatchingTest : public UITest
{
protected:
    // "material:items(vertices@base+indices)" per batch, "nested" for markers.
    static std::string Describe(const CanvasBatchData& data)
    {
        std::string text;
        for (const CanvasBatch& batch : data.batches)
        {
            if (!text.empty())
                text += " | ";
            if (batch.nestedCanvas != 0)
            {
                text += "nested";
                continue;
            }
            text += std::to_string(batch.materialID) + ":";
            for (int32_t i = batch.firstDrawItem; i < batch.firstDrawItem + batch.drawItemCount; ++i)
            {
                const DrawBuffersRange& r = data.drawItems[i].range;
                text += " " + std::to_string(r.vertexCount) + "@" + std::to_string(r.baseVertex) + "+" +
                        std::to_string(r.indexCount) + "/" + std::to_string(r.firstIndexByte);
            }
        }
        return text;
    }
    static std::string Id(const Material& m) { return std::to_string(m.GetInstanceID()); }
};

int32_t s_ColorSpace = 0;
int32_t TestColorSpace() { return s_ColorSpace; }
}  // namespace

TEST_F(CanvasBatchingTest, SameMaterialAcrossANonOverlappingOtherMaterialSharesOneDrawItem)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& one = MakeMaterial();
    Material& two = MakeMaterial();
    MakeImage("A", canvas.GetGameObject(), one, 0, 0, 10, 10);
    MakeImage("B", canvas.GetGameObject(), two, 100, 0, 10, 10);
    MakeImage("C", canvas.GetGameObject(), one, 200, 0, 10, 10);
    Frame();
    const std::string a = Id(one) + ": 8@0+12/0";
    const std::string b = Id(two) + ": 4@8+6/24";
    const bool oneFirst = one.GetInstanceID() < two.GetInstanceID();
    EXPECT_EQ(Describe(canvas.GetBatchData()),
              oneFirst ? a + " | " + Id(two) + ": 4@8+6/24" : Id(two) + ": 4@0+6/0 | " + Id(one) + ": 8@4+12/12");
    (void)b;
    EXPECT_FLOAT_EQ(canvas.GetBatchData().bounds.m_Max.x, 210.0f);
}

TEST_F(CanvasBatchingTest, OverlapWithWhatCannotShareDrawsLaterWhatCanShareKeepsItsDepth)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& one = MakeMaterial();
    Material& two = MakeMaterial();
    // The later material sorts first at equal depths, so only the depths can keep this order.
    Material& first = one.GetInstanceID() > two.GetInstanceID() ? one : two;
    Material& second = &first == &one ? two : one;
    MakeImage("A", canvas.GetGameObject(), first, 0, 0, 10, 10);
    MakeImage("AOverA", canvas.GetGameObject(), first, 5, 0, 10, 10);   // shares with A: same depth
    MakeImage("B", canvas.GetGameObject(), second, 8, 0, 10, 10);       // overlaps: depth 1
    MakeImage("C", canvas.GetGameObject(), first, 12, 0, 10, 10);       // overlaps B: depth 2
    Frame();
    EXPECT_EQ(Describe(canvas.GetBatchData()),
              Id(first) + ": 8@0+12/0 | " + Id(second) + ": 4@8+6/24 | " + Id(first) + ": 4@12+6/36");
}

TEST_F(CanvasBatchingTest, AStaircaseOfDepthsDrawsInOrderWhateverTheNumberOfDepths)
{
    // Each step overlaps the one before it in the other material, so step i has depth i; a far
    // element of the first step's material joins the first step's draw, after it. Few depths and
    // more than the sort's small group table take different paths to the same order.
    for (const int steps : {6, 45})
    {
        UI::Canvas& canvas = MakeCanvas("Canvas");
        Material* materials[2] = {&MakeMaterial(), &MakeMaterial()};
        for (int i = 0; i < steps; ++i)
            MakeImage("Step", canvas.GetGameObject(), *materials[i % 2], 5.0f * i, 0, 10, 10);
        MakeImage("Far", canvas.GetGameObject(), *materials[0], 1000, 0, 10, 10);
        Frame();
        std::string expected = Id(*materials[0]) + ": 8@0+12/0";
        for (int i = 1; i < steps; ++i)
            expected += " | " + Id(*materials[i % 2]) + ": 4@" + std::to_string(4 * i + 4) + "+6/" + std::to_string(12 * i + 12);
        EXPECT_EQ(Describe(canvas.GetBatchData()), expected) << steps << " steps";
    }
}

TEST_F(CanvasBatchingTest, TheBucketSizeDoesNotChangeTheDrawOrder)
{
    // Overlapping rects of three materials, scattered: large buckets (many elements to a bucket)
    // and one-pixel buckets (each element in many) give the same items.
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material* materials[3] = {&MakeMaterial(), &MakeMaterial(), &MakeMaterial()};
    uint32_t seed = 12345;
    const auto next = [&](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % range);
    };
    for (int i = 0; i < 400; ++i)
        MakeImage("E", canvas.GetGameObject(), *materials[i % 3], next(300), next(200), 2 + next(14), 2 + next(14));
    std::string described[2];
    const float fractions[2] = {0.5f, 0.0001f};
    for (int run = 0; run < 2; ++run)
    {
        canvas.m_SortingBucketNormalizedSize = fractions[run];
        canvas.SetDirty(UI::kCanvasDirtyBatches);
        Frame();
        described[run] = Describe(canvas.GetBatchData());
    }
    EXPECT_GT(canvas.GetBatchData().batches.size(), 10u);
    EXPECT_EQ(described[0], described[1]);
}

TEST_F(CanvasBatchingTest, DegenerateBucketSettingsAndRectsFinishWithTheSameItems)
{
    // A bucket fraction from a file can be anything, and a rect can be huge or not finite: the
    // sort still ends (a 4,000,000-pixel element in one-pixel buckets would cover 10^13 cells)
    // and gives the items of the default settings.
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material* materials[2] = {&MakeMaterial(), &MakeMaterial()};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MakeImage("A", canvas.GetGameObject(), *materials[0], 0, 0, 20, 20);
    MakeImage("Huge", canvas.GetGameObject(), *materials[1], -2e6f, -2e6f, 4e6f, 4e6f);
    MakeImage("B", canvas.GetGameObject(), *materials[0], 10, 10, 20, 20);
    MakeImage("Far", canvas.GetGameObject(), *materials[1], 1e30f, 1e30f, 5, 5);
    MakeImage("Infinite", canvas.GetGameObject(), *materials[0], 0, 0, inf, 5);
    MakeImage("NaN", canvas.GetGameObject(), *materials[1], nan, 0, 5, 5);
    MakeImage("C", canvas.GetGameObject(), *materials[1], 5, 5, 4, 4);
    canvas.m_SortingBucketNormalizedSize = 0.0f;   // the default fraction
    canvas.SetDirty(UI::kCanvasDirtyBatches);
    Frame();
    const std::string expected = Describe(canvas.GetBatchData());
    EXPECT_FALSE(expected.empty());
    for (const float fraction : {1e-30f, -1.0f, nan, inf, 1e30f})
    {
        canvas.m_SortingBucketNormalizedSize = fraction;
        canvas.SetDirty(UI::kCanvasDirtyBatches);
        Frame();
        EXPECT_EQ(Describe(canvas.GetBatchData()), expected) << "fraction " << fraction;
    }
}

TEST_F(CanvasBatchingTest, ItemsSplitBelow65536VerticesAndAnElementOfThatSizeStandsAlone)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    // 20000-vertex elements: three fit an item, the fourth starts the next.
    for (int i = 0; i < 4; ++i)
        MakeImage("Big", canvas.GetGameObject(), material, 0, 10.0f * i, 1, 1, 5000);
    Frame();
    EXPECT_EQ(Describe(canvas.GetBatchData()),
              Id(material) + ": 60000@0+90000/0 20000@60000+30000/180000");

}

TEST_F(CanvasBatchingTest, AnElementOf65536VerticesStandsAloneInItsItemWithUnwrappedIndices)
{
    // Meshes hold at most 65535 vertices, so the records are made by hand: a small quad, a sub-mesh
    // spanning 65536 vertices and another small quad, all of one mesh and one material.
    Material& material = MakeMaterial();
    SharedMeshData* shared = VEXRA_NEW(SharedMeshData, MemLabel::Geometry)(MemLabel::Geometry);
    ChannelFormat formats[kVertexChannelCount] = {};
    formats[kVertexChannelPosition] = {kChannelFormatFloat, 3};
    const uint32_t masks[kMaxVertexStreams] = {1u << kVertexChannelPosition};
    shared->m_VertexData.Reshape(65536, 1u << kVertexChannelPosition, 0, masks, formats);
    std::vector<uint16_t> indices;
    for (uint32_t q = 0; q < 16384; ++q)
        for (uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u})
            indices.push_back(static_cast<uint16_t>(4 * q + k));
    shared->m_IndexBuffer.resize(indices.size() * 2);
    std::memcpy(shared->m_IndexBuffer.data(), indices.data(), indices.size() * 2);

    UI::CanvasInstruction records[3];
    const uint32_t counts[3] = {4, 65536, 4};
    for (int i = 0; i < 3; ++i)
    {
        records[i].materials[0] = material.GetInstanceID();
        records[i].usedCount = 1;
        records[i].meshData = shared;
        records[i].recordIndex = i;
        records[i].subMeshes[0].vertexCount = counts[i];
        records[i].subMeshes[0].indexCount = counts[i] / 4 * 6;
    }
    UI::CanvasBatchData data;
    UI::CanvasBuildParams params;
    params.records = records;
    params.recordCount = 3;
    params.totalVertexCount = 65544;
    params.totalIndexCount = 98316;
    params.screenSpace = false;
    UI::BuildCanvasBatches(data, params);
    data.Sync();
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(Describe(data), Id(material) + ": 4@0+6/0 65536@4+98304/12 4@65540+6/196620");
    const auto* written = reinterpret_cast<const uint16_t*>(m_Device.GetBufferData(data.indexBuffer));
    ASSERT_NE(written, nullptr);
    // The huge element's last quad: vertices 65532..65535 of its item; the next starts at 0.
    const uint16_t* last = written + 6 + 98304 - 6;
    EXPECT_EQ(last[0], 65532);
    EXPECT_EQ(last[2], 65534);
    EXPECT_EQ(last[4], 65535);
    EXPECT_EQ(written[6 + 98304], 0);
    data.Release();
    shared->Release();
}

TEST_F(CanvasBatchingTest, VerticesAreTransformedTintedAndWrittenInTheCanvasLayout)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    UI::CanvasRenderer& image = MakeImage("Image", canvas.GetGameObject(), material, 0, 0, 10, 10);
    TransformOf(image.GetGameObject()).SetLocalPosition(Vector3f(5, 6, 0));
    image.SetColor(ColorRGBAf(1, 0.5f, 0, 0.5f));
    Frame();
    const UI::CanvasBatchData& data = canvas.GetBatchData();
    EXPECT_EQ(data.vertexStride, 24);
    const uint8_t* bytes = m_Device.GetBufferData(data.vertexBuffer);
    ASSERT_NE(bytes, nullptr);
    float position[3];
    std::memcpy(position, bytes + 2 * 24, sizeof(position));   // the third corner (10, 10)
    EXPECT_FLOAT_EQ(position[0], 15.0f);
    EXPECT_FLOAT_EQ(position[1], 16.0f);
    EXPECT_EQ(bytes[12], 255);
    EXPECT_EQ(bytes[13], 128);
    EXPECT_EQ(bytes[14], 0);
    EXPECT_EQ(bytes[15], 128);
    float uv[2];
    std::memcpy(uv, bytes + 2 * 24 + 16, sizeof(uv));
    EXPECT_EQ(uv[0], 1.0f);
    EXPECT_EQ(uv[1], 1.0f);

    // Linear colour space: a colour byte of 128 (the renderer's 128/255) comes out linear.
    s_ColorSpace = 1;
    SetActiveColorSpaceQuery(&TestColorSpace);
    image.SetColor(ColorRGBAf(128.0f / 255.0f, 1, 1, 1));
    Frame();
    SetActiveColorSpaceQuery(nullptr);
    bytes = m_Device.GetBufferData(data.vertexBuffer);
    EXPECT_EQ(bytes[12], static_cast<uint8_t>(GammaToLinearSpace(128.0f / 255.0f) * 255.0f + 0.5f));

    // Channels 25: position, normal, colour, two texture coordinates, tangent.
    canvas.m_AdditionalShaderChannelsFlag = 25;
    canvas.SetDirty(UI::kCanvasDirtyBatches);
    Frame();
    EXPECT_EQ(data.vertexStride, 60);
    bytes = m_Device.GetBufferData(data.vertexBuffer);
    float normal[3];
    std::memcpy(normal, bytes + 12, sizeof(normal));
    EXPECT_FLOAT_EQ(normal[2], -1.0f);
    float tangent[4];
    std::memcpy(tangent, bytes + 44, sizeof(tangent));
    EXPECT_FLOAT_EQ(tangent[0], 1.0f);
    EXPECT_EQ(tangent[3], -1.0f);
}

TEST_F(CanvasBatchingTest, BuffersThatFailToMapLeaveTheGeometryUnwrittenAndReleaseTheReferences)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    UI::CanvasRenderer& image = MakeImage("Image", canvas.GetGameObject(), material, 0, 0, 10, 10);
    const SharedMeshData* shared = image.GetMeshData();
    Frame();
    const int32_t held = shared->GetRefCount();
    m_Device.RefuseBufferWrites(true);
    image.SetColor(ColorRGBAf(1, 0, 0, 1));
    Frame();
    m_Device.RefuseBufferWrites(false);
    EXPECT_EQ(shared->GetRefCount(), held);
    EXPECT_EQ(canvas.GetBatchData().drawItemCount, 1);
    // The next frame writes again.
    image.SetColor(ColorRGBAf(0, 1, 0, 1));
    Frame();
    EXPECT_EQ(m_Device.GetBufferData(canvas.GetBatchData().vertexBuffer)[13], 255);
}

TEST_F(CanvasBatchingTest, OneAndFourWorkersGiveTheSameDrawItems)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material* materials[3] = {&MakeMaterial(), &MakeMaterial(), &MakeMaterial()};
    // Enough records for several preparation ranges.
    for (int i = 0; i < 2600; ++i)
        MakeImage("E", canvas.GetGameObject(), *materials[i % 3], 7.0f * (i % 50), 7.0f * (i / 50), 9, 9);
    std::string described[2];
    const int32_t workers[2] = {1, 4};
    for (int run = 0; run < 2; ++run)
    {
        SyncAll();
        DestroyJobQueue();
        CreateJobQueue(workers[run]);
        canvas.SetDirty(UI::kCanvasDirtyBatches);
        Frame();
        described[run] = Describe(canvas.GetBatchData());
    }
    EXPECT_FALSE(described[0].empty());
    EXPECT_EQ(described[0], described[1]);
}

TEST_F(CanvasBatchingTest, ChangingOneElementsColourRebuildsOnlyItsCanvas)
{
    Material& material = MakeMaterial();
    UI::Canvas& first = MakeCanvas("First");
    UI::Canvas& second = MakeCanvas("Second");
    UI::CanvasRenderer& image = MakeImage("A", first.GetGameObject(), material, 0, 0, 10, 10);
    MakeImage("B", second.GetGameObject(), material, 0, 0, 10, 10);
    Frame();
    m_Device.SetRecording(true);
    image.SetColor(ColorRGBAf(0, 0, 1, 1));
    EXPECT_EQ(second.GetCanvasData().dirty, 0);
    Frame();
    // One canvas's vertex and index buffers written, nothing else.
    EXPECT_EQ(m_Device.CountCalls("BeginBufferWrite"), 2u);
    EXPECT_EQ(m_Device.GetBufferData(first.GetBatchData().vertexBuffer)[14], 255);
}

// Clip rectangles that move together keep the batches: the draw items take the new clip in their
// sheets, no buffer is written. A move that splits or joins draws builds them again.
TEST_F(CanvasBatchingTest, ClipRectanglesMovedTogetherUpdateTheDrawItemsInPlace)
{
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("Canvas");
    UI::CanvasRenderer& a = MakeImage("A", canvas.GetGameObject(), material, 0, 0, 10, 10);
    UI::CanvasRenderer& b = MakeImage("B", canvas.GetGameObject(), material, 20, 0, 10, 10);
    UI::CanvasRenderer& other = MakeImage("C", canvas.GetGameObject(), material, 40, 0, 10, 10);
    for (UI::CanvasRenderer* r : {&a, &b})
        r->EnableRectClipping(Rectf(0, 0, 30, 10));
    other.EnableRectClipping(Rectf(0, 20, 30, 10));
    Frame();
    const CanvasBatchData& data = canvas.GetBatchData();
    const std::string built = Describe(data);
    ASSERT_EQ(data.drawItemCount, 2) << built;
    const int32_t clipRect = UI::GetCanvasShaderProperties().clipRect;
    // Each item's clip (x min, y min, x max, y max) in draw order.
    auto clips = [&data, clipRect] {
        std::string text;
        for (int32_t i = 0; i < data.drawItemCount; ++i)
        {
            const ShaderPropertySheet& sheet = *data.drawItems[i].sheet;
            const Vector4f v = sheet.GetVector(sheet.FindPropertyIndex(clipRect, kShaderPropertyVector));
            text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(v.x)) + "," +
                    std::to_string(static_cast<int>(v.y)) + "," + std::to_string(static_cast<int>(v.z)) + "," +
                    std::to_string(static_cast<int>(v.w));
        }
        return text;
    };
    EXPECT_EQ(clips(), "0,0,30,10 0,20,30,30");

    struct Case
    {
        const char* move;
        Rectf forA, forB;
        size_t writes;   // buffer writes of the frame: 0 in place, 2 built again
        const char* clips;
    };
    const Case cases[] = {
        {"both moved together", Rectf(0, 5, 30, 10), Rectf(0, 5, 30, 10), 0, "0,5,30,15 0,20,30,30"},
        {"one moved apart", Rectf(0, 5, 30, 10), Rectf(0, 6, 30, 10), 2, ""},
        {"onto the other's clip", Rectf(0, 20, 30, 10), Rectf(0, 20, 30, 10), 2, "0,20,30,30"},
    };
    for (const Case& c : cases)
    {
        m_Device.ClearCalls();
        m_Device.SetRecording(true);
        a.EnableRectClipping(c.forA);
        b.EnableRectClipping(c.forB);
        Frame();
        EXPECT_EQ(m_Device.CountCalls("BeginBufferWrite"), c.writes) << c.move;
        if (c.clips[0] != 0)
        {
            EXPECT_EQ(clips(), c.clips) << c.move;
        }
        m_Device.SetRecording(false);
    }
    EXPECT_EQ(data.drawItemCount, 1) << "one clip, one draw";
}
