// Vertex formats and their declarations, and the GPU buffers of a mesh, over the spy device.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/SharedMeshRenderingData.h"
#include "Runtime/VertexData/VertexData.h"

namespace
{
// One bit per channel, at the channel's own index, so masks combine with | and a format with
// positions and normals is kV | kN.
constexpr uint32_t kV = 1u << kVertexChannelPosition, kN = 1u << kVertexChannelNormal, kC = 1u << kVertexChannelColor,
                   kUV0 = 1u << kVertexChannelTexCoord0, kUV1 = 1u << kVertexChannelTexCoord1,
                   kUV2 = 1u << kVertexChannelTexCoord2, kUV3 = 1u << kVertexChannelTexCoord3,
                   kT = 1u << kVertexChannelTangent;

VertexChannelLayout PackedLayout(uint32_t mask)
{
    // Value-initialised, so channels outside the mask start as zero records. A dimension of 0 is
    // how the tests below recognise an absent channel.
    VertexChannelLayout layout{};
    BuildPackedChannelLayout(mask, GetDefaultChannelFormats(), layout.channels);
    return layout;
}

struct DeviceFixture : ::testing::Test
{
    // A member, so each test gets a fresh device that is built before SetUp and destroyed after
    // TearDown. The global device pointer is therefore cleared while the device it names still
    // exists.
    SpyGfxDevice device;
    void SetUp() override { SetGfxDevice(&device); }
    void TearDown() override { SetGfxDevice(nullptr); }
};
using MeshVertexFormatTest = DeviceFixture;
using SharedMeshRenderingDataTest = DeviceFixture;

// Compares stream, offset, format and dimension in one go. The records are compared as raw bytes,
// so ChannelInfo must stay free of padding, whose bytes have no defined value.
bool SameRecord(const ChannelInfo& a, const ChannelInfo& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}
}  // namespace

TEST_F(MeshVertexFormatTest, IdenticalLayoutsShareOneFormatAndEveryOtherGetsTheNextId)
{
    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    MeshVertexFormat* a = manager.GetMeshVertexFormat(PackedLayout(kV | kN | kUV0));
    MeshVertexFormat* b = manager.GetMeshVertexFormat(PackedLayout(kV | kN | kUV0));
    EXPECT_EQ(a, b);
    EXPECT_EQ(kV | kN | kUV0, a->GetChannelMask());
    EXPECT_EQ(1, a->GetStreamCount());

    // The same channels spread over two streams. The mask equals that of the packed format, so a
    // different result shows that formats are told apart by the whole layout and not by the mask
    // alone.
    VertexData split;
    split.ComputeLayout(1, kV | kN | kUV0, 0, kSplitStreamMasks, GetDefaultChannelFormats());
    MeshVertexFormat* other = manager.GetMeshVertexFormat(split.GetLayout());
    EXPECT_NE(a, other);
    EXPECT_GT(other->GetID(), a->GetID());
    EXPECT_EQ(2, other->GetStreamCount());

    // Static records of the same mask resolve to the same format.
    static StaticVertexFormat first, second;   // the list keeps their addresses
    StaticRegistrationList::Add(first, kV | kC | kUV0);
    StaticRegistrationList::Add(second, kV | kC | kUV0);
    // Adding a record only registers it. Its format stays null until ResolveVertexFormats runs, so
    // code that uses a static format must come after that call.
    EXPECT_EQ(nullptr, first.format);
    StaticRegistrationList::ResolveVertexFormats();
    ASSERT_NE(nullptr, first.format);
    EXPECT_EQ(first.format, second.format);
    EXPECT_EQ(kV | kC | kUV0, first.format->GetChannelMask());
}

TEST_F(MeshVertexFormatTest, DeclarationsAliasTexCoordsAndFeedRequiredChannelsFromDefaultStreams)
{
    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    const VertexChannelLayout vuv = PackedLayout(kV | kUV0);
    MeshVertexFormat* format = manager.GetMeshVertexFormat(vuv);

    // Missing texture coordinates read TexCoord0.
    const VertexChannelLayout aliased = format->BuildDeclarationLayout(kV | kUV0 | kUV1 | kUV2 | kUV3, nullptr, false);
    for (int32_t i = kVertexChannelTexCoord1; i <= kVertexChannelTexCoord3; ++i)
        EXPECT_TRUE(SameRecord(vuv.channels[kVertexChannelTexCoord0], aliased.channels[i])) << i;

    // Aliasing looks only at lower channels.
    MeshVertexFormat* uv2Only = manager.GetMeshVertexFormat(PackedLayout(kV | kUV2));
    // The format holds only TexCoord2, which is above the wanted TexCoord1, and has no TexCoord0
    // to fall back on, so the channel stays absent.
    EXPECT_EQ(0, uv2Only->BuildDeclarationLayout(kUV1, nullptr, false).channels[kVertexChannelTexCoord1].dimension);

    // Normal and Tangent share the first default stream, Color gets the next.
    const VertexChannelLayout fed = format->BuildDeclarationLayout(kV | kN | kC | kT, nullptr, false);
    // The packed format occupies stream 0, so default streams begin at 1. The default normal takes
    // four bytes at offset 0, which puts the tangent at offset 4 of the same stream.
    EXPECT_TRUE(SameRecord(ChannelInfo{1, 0, kChannelFormatUNorm8, 4}, fed.channels[kVertexChannelNormal]));
    EXPECT_TRUE(SameRecord(ChannelInfo{1, 4, kChannelFormatUNorm8, 4}, fed.channels[kVertexChannelTangent]));
    EXPECT_TRUE(SameRecord(ChannelInfo{2, 0, kChannelFormatUNorm8, 4}, fed.channels[kVertexChannelColor]));
    // With float defaults the normal is three floats, 3 * 4 = 12 bytes, so the tangent starts at
    // offset 12.
    const VertexChannelLayout floats = format->BuildDeclarationLayout(kN | kT, nullptr, true);
    EXPECT_TRUE(SameRecord(ChannelInfo{1, 0, kChannelFormatFloat, 3}, floats.channels[kVertexChannelNormal]));
    EXPECT_TRUE(SameRecord(ChannelInfo{1, 12, kChannelFormatFloat, 4}, floats.channels[kVertexChannelTangent]));

    // A wanted Vertex the format lacks is dropped.
    MeshVertexFormat* colours = manager.GetMeshVertexFormat(PackedLayout(kC));
    // Unlike normals, tangents and colours, positions have no default stream to stand in for them.
    EXPECT_EQ(0, colours->BuildDeclarationLayout(kV | kC, nullptr, false).channels[kVertexChannelPosition].dimension);

    // A second format's streams follow this format's.
    const VertexChannelLayout withSecond = format->BuildDeclarationLayout(kV | kUV0 | kC, colours, false);
    // Colour lies in stream 0 of its own format. The first format has one stream, so it is
    // renumbered to 0 + 1 = 1.
    EXPECT_TRUE(SameRecord(ChannelInfo{1, 0, kChannelFormatUNorm8, 4}, withSecond.channels[kVertexChannelColor]));

    // Answers are cached per key; float defaults and second formats are keys of their own.
    VertexDeclaration* plain = format->GetVertexDeclaration(kV | kN, nullptr, false);
    // Counted after the first request, so the repeat below must add nothing and the two new keys
    // exactly two.
    const size_t before = format->GetCachedDeclarationCount();
    EXPECT_EQ(plain, format->GetVertexDeclaration(kV | kN, nullptr, false));
    format->GetVertexDeclaration(kV | kN, nullptr, true);
    format->GetVertexDeclaration(kV | kN, colours, false);
    EXPECT_EQ(before + 2, format->GetCachedDeclarationCount());
    EXPECT_NE(nullptr, plain);
}

TEST_F(MeshVertexFormatTest, ANewDeviceGetsDeclarationsOfItsOwn)
{
    // The first device's declarations die with it: a device made after it (maybe at the same
    // address) must never be handed them.
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(PackedLayout(kV | kC | kUV0));
    // Two entries are cached for the first device, so that the count of 1 after the switch shows
    // both were dropped and not merely added to.
    format->GetVertexDeclaration(kV | kC, nullptr, false);
    format->GetVertexDeclaration(kV | kUV0, nullptr, false);
    {
        SpyGfxDevice second;
        // The serial tells devices apart even when a new one reuses the address of a destroyed
        // one, which a pointer comparison could not do.
        EXPECT_NE(second.GetSerial(), device.GetSerial());
        SetGfxDevice(&second);
        VertexDeclaration* fresh = format->GetVertexDeclaration(kV | kC, nullptr, false);
        EXPECT_EQ(1u, format->GetCachedDeclarationCount());
        // The device returns the same declaration for the same layout, so pointer equality proves
        // that the cached answer came from this device.
        EXPECT_EQ(fresh, second.GetVertexDeclaration(format->BuildDeclarationLayout(kV | kC, nullptr, false)));
        // Must happen before the scope ends, or the global pointer would outlive the second
        // device.
        SetGfxDevice(&device);
    }
    VertexDeclaration* again = format->GetVertexDeclaration(kV | kC, nullptr, false);
    EXPECT_EQ(again, device.GetVertexDeclaration(format->BuildDeclarationLayout(kV | kC, nullptr, false)));
}

TEST_F(MeshVertexFormatTest, ARepeatedRequestGetsTheAnswerOfItsOwnKeyAndDevice)
{
    // Draws ask one format the same again and again; each request in turn, each asked twice, must
    // still get its own declaration, and the same request on a new device that device's.
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(PackedLayout(kV | kN | kUV0));
    MeshVertexFormat* colours = GetMeshVertexFormatManager().GetMeshVertexFormat(PackedLayout(kC));
    struct Request
    {
        uint32_t wanted;
        MeshVertexFormat* second;
        bool floatDefaults;
    };
    // The middle three requests each differ from the first in exactly one part of the key: float
    // defaults, second format or wanted mask. The last repeats the first, so an answer remembered
    // from the request just before it would show up as wrong.
    const Request requests[] = {{kV | kN, nullptr, false}, {kV | kN, nullptr, true}, {kV | kN, colours, false},
                                {kV | kUV0, nullptr, false}, {kV | kN, nullptr, false}};
    for (const Request& r : requests)
    {
        SCOPED_TRACE(testing::Message() << r.wanted << (r.second != nullptr ? " with colours" : "") << r.floatDefaults);
        // Asked of the device directly, past the format's own cache, so the expected value does
        // not depend on what is being tested.
        VertexDeclaration* expected =
            device.GetVertexDeclaration(format->BuildDeclarationLayout(r.wanted, r.second, r.floatDefaults));
        EXPECT_EQ(format->GetVertexDeclaration(r.wanted, r.second, r.floatDefaults), expected);
        EXPECT_EQ(format->GetVertexDeclaration(r.wanted, r.second, r.floatDefaults), expected);
    }
    SpyGfxDevice second;
    SetGfxDevice(&second);
    EXPECT_EQ(format->GetVertexDeclaration(kV | kN, nullptr, false),
              second.GetVertexDeclaration(format->BuildDeclarationLayout(kV | kN, nullptr, false)));
    // The second device is destroyed when the test body ends, before TearDown runs, so the global
    // pointer is moved back here.
    SetGfxDevice(&device);
}

TEST_F(MeshVertexFormatTest, DefaultStreamsMatchTheDeclarationNumbering)
{
    VertexStreamSource streams[kMaxDrawVertexStreams] = {};
    // Stream 0 counts as taken by the mesh, so defaults are appended from index 1, as in the
    // declarations.
    int32_t count = 1;
    AddDefaultVertexStreams(device, streams, count, 10, kV | kN | kC | kT, kV);
    ASSERT_EQ(3, count);
    // Normal and tangent are both missing but share one buffer, and colour adds another: 1 + 2 = 3
    // streams. The stride of 8 is two four-byte values, matching tangent offset 4 in the
    // declaration.
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 10), streams[1].buffer);
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 10), streams[2].buffer);
    EXPECT_EQ(8u, streams[1].stride);

    // A missing texture coordinate adds no stream, and the position is already available, so the
    // count stays 0.
    count = 0;
    AddDefaultVertexStreams(device, streams, count, 10, kV | kUV0, kV);
    EXPECT_EQ(0, count);
}

TEST_F(SharedMeshRenderingDataTest, BuffersAreUpdatedInPlaceOnlyWhenDynamicAndUnchanged)
{
    SharedMeshRenderingData data(MemLabel::Test);
    const int32_t liveBefore = device.GetLiveBufferCount();
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    struct Update
    {
        uint32_t size;
        int32_t mode;
        bool recreated;
    };
    // Sizes are in bytes: 12 covers all six 16-bit indices, 6 the first three. Each row is judged
    // against the buffer left by the row before. The third is recreated because the size fell from
    // 12 to 6, the fourth and sixth because the mode changed. Stream mode is updated in place just
    // as dynamic mode is.
    const Update updates[] = {
        {12, kGfxBufferModeDynamic, true},
        {12, kGfxBufferModeDynamic, false},
        {6, kGfxBufferModeDynamic, true},
        {6, kGfxBufferModeImmutable, true},
        {6, kGfxBufferModeImmutable, true},   // static buffers are never updated in place
        {6, kGfxBufferModeStream, true},
        {6, kGfxBufferModeStream, false},
    };
    device.SetRecording(true);
    for (const Update& update : updates)
    {
        // Clears the record so that the counts below cover this update alone.
        device.ClearCalls();
        GfxBufferDesc desc;
        desc.size = update.size;
        desc.target = kGfxBufferTargetIndex;
        desc.mode = update.mode;
        data.UpdateIndexBuffer(device, desc, indices, 0);
        EXPECT_EQ(update.recreated ? 1u : 0u, device.CountCalls("CreateBuffer")) << update.size << " " << update.mode;
        EXPECT_EQ(update.recreated ? 0u : 1u, device.CountCalls("UpdateBuffer"));
    }
    GfxBufferDesc vertexDesc;
    vertexDesc.size = 24;
    const float vertices[6] = {};
    // Two vertices of three floats, 2 * 12 = 24 bytes. Stream 1 is filled while stream 0 stays
    // empty, which gives the release below an empty stream to work on.
    data.UpdateVertexStream(device, 1, vertexDesc, 12, vertices, 0);
    EXPECT_EQ(12u, data.GetVertexStride(1));
    data.ReleaseVertexStream(device, 0);   // empty: nothing
    EXPECT_EQ(0u, data.GetVertexStride(0));
    data.SetVertexFormat(GetMeshVertexFormatManager().GetMeshVertexFormat(PackedLayout(kV)));
    data.ReleaseAll(device);
    EXPECT_EQ(nullptr, data.GetVertexFormat());
    EXPECT_EQ(nullptr, data.GetIndexBuffer());
    for (int32_t s = 0; s < 4; ++s)
        EXPECT_EQ(0u, data.GetVertexStride(s));
    // The index buffer was created five times above. The count returns to its start only if each
    // recreation also freed the buffer it replaced and ReleaseAll freed the last one and the
    // vertex stream.
    EXPECT_EQ(liveBefore, device.GetLiveBufferCount());
}
