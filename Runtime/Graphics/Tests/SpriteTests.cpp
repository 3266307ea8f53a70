// Sprites: the scripts' padding and UV queries on the atlas example, local bounds, mesh readiness
// and regeneration, the vertex colour conversion, the packing rotations of the UV generator, the
// users' clean-up, the stored layout with its state flags and hostile streams, and the sliced and
// tiled meshes over a renderer size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteTiling.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/Meshes/Tests/MeshObjectModel.h"
#include "Runtime/Meshes/SharedMeshRenderingData.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
// Fixture for the object-based tests: SetUp builds the type registry, object model, graphics
// device and texture map, Make hands out sprites and textures, and TearDown destroys them before
// the services they may still reach. Tests therefore don't delete what Make returns.
class SpriteTest : public ::testing::Test
{
protected:
    // The order matters: the classes are registered, Texture ahead of Texture2D, before
    // InitializeTypes works on the registry, and the device and the texture map are in place
    // before a test body creates its first texture. No job queue is created here, so a test that
    // wants worker threads creates and destroys its own.
    void SetUp() override
    {
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterClass(*GetTypeRegistry(), Texture::MakeRegistration(27, true));
        RegisterClass(*GetTypeRegistry(), Texture2D::MakeRegistration(28));
        RegisterClass(*GetTypeRegistry(), Sprite::MakeRegistration(213));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        SetGfxDevice(&m_Device);
        CreateTextureLookupMap();
    }
    void TearDown() override
    {
        // Each object gets its main-thread clean-up and is then deleted, while the texture map,
        // the device and the registry still exist. A sprite that a test has already cleaned up is
        // cleaned up a second time here, so the clean-up has to bear being repeated.
        for (Object* object : m_Objects)
        {
            object->MainThreadCleanup();
            Object::Delete(object);
        }
        DestroyTextureLookupMap();
        SetGfxDevice(nullptr);
        TypeRegistryCleanup();
    }

    template <class T>
    T* Make()
    {
        // Reset follows Produce so that the test starts from default values, and the entry in
        // m_Objects makes TearDown the owner. An object obtained straight from Object::Produce is
        // not in that list and has to be cleaned up and deleted by the test itself.
        T* object = Object::Produce<T>();
        object->Reset();
        m_Objects.push_back(object);
        return object;
    }
    Texture2D* MakeTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = Make<Texture2D>();
        // The check is an EXPECT because an ASSERT returns without a value and can't be used in a
        // function that returns a pointer.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0));
        return texture;
    }
    // The atlas example: a 16 x 16 sprite packed tightly into a 10 x 10 rectangle at (20, 40) of a
    // 64 x 128 texture, starting at (2, 3) of the sprite's rectangle.
    Sprite* MakeSizedSprite(float width, float height, float pixelsToUnits, const Vector2f& pivot)
    {
        // The rectangle starts at the origin, so the sprite's size in units is its pixel size over
        // pixelsToUnits: 16 x 8 pixels at 8 a unit is 2 x 1 units.
        Sprite* sprite = Make<Sprite>();
        sprite->SetRect(Rectf{0, 0, width, height});
        sprite->SetPixelsToUnits(pixelsToUnits);
        sprite->SetPivot(pivot);
        return sprite;
    }
    Sprite* MakeAtlasSprite(Texture2D* texture)
    {
        // The packed rectangle is smaller than the sprite, which leaves transparent padding: 2 on
        // the left, 3 at the bottom, 16 - 2 - 10 = 4 on the right and 16 - 3 - 10 = 3 at the top.
        // Each border is larger than the padding on its side, so the inner UV rectangle lies
        // inside the outer one.
        Sprite* sprite = Make<Sprite>();
        sprite->SetRect(Rectf{0, 0, 16, 16});
        SpriteRenderData& rd = sprite->GetRenderData();
        rd.texture = texture;
        rd.textureRect.x = 20;
        rd.textureRect.y = 40;
        rd.textureRect.width = 10;
        rd.textureRect.height = 10;
        rd.textureRectOffset = Vector2f(2, 3);
        sprite->SetBorder(Vector4f(4, 5, 6, 7));
        return sprite;
    }

    SpyGfxDevice m_Device;
    // Holds the objects made through Make until TearDown deletes them in the order they were made.
    std::vector<Object*> m_Objects;
};

void ExpectVector(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

TEST_F(SpriteTest, PaddingAndUVRectanglesOfAPackedSprite)
{
    Texture2D* texture = MakeTexture(64, 128);
    Sprite* sprite = MakeAtlasSprite(texture);
    // The components run left, bottom, right, top. The right and top values are what the 16 pixel
    // side has left after the offset and the 10 packed pixels: 16 - 2 - 10 = 4 and 16 - 3 - 10 =
    // 3.
    ExpectVector(SpriteDataUtility::GetPadding(*sprite), Vector4f(2, 3, 4, 3));
    ExpectVector(SpriteDataUtility::GetOuterUV(*sprite), Vector4f(20.0f / 64, 40.0f / 128, 30.0f / 64, 50.0f / 128));
    // Borders (4, 5, 6, 7) less the padding on each side: left 4 - 2, bottom 5 - 3, right 6 - 4,
    // top 7 - 3.
    ExpectVector(SpriteDataUtility::GetInnerUV(*sprite),
                 Vector4f(22.0f / 64, 42.0f / 128, (30.0f - 2) / 64, (50.0f - 4) / 128));

    // Without its texture both UV queries give the whole texture.
    sprite->GetRenderData().texture = PPtr<Texture2D>();
    ExpectVector(SpriteDataUtility::GetOuterUV(*sprite), Vector4f(0, 0, 1, 1));
    ExpectVector(SpriteDataUtility::GetInnerUV(*sprite), Vector4f(0, 0, 1, 1));
}

// Checks that the centre is the shift less the offset in units, negated on a flipped axis, while
// the extent ignores all three. With 100 pixels a unit, offset (50, -20) and shift (1, 1) give (1
// - 0.5, 1 + 0.2) = (0.5, 1.2), and flipping x gives -0.5.
TEST_F(SpriteTest, LocalBoundsFollowSizeOffsetShiftAndFlips)
{
    Sprite* sprite = Make<Sprite>();
    sprite->SetRect(Rectf{0, 0, 200, 100});
    struct Case
    {
        // The offset is in pixels and belongs to the sprite; the shift is in units and is passed
        // with the call.
        Vector2f offset, shift;
        bool flipX, flipY;
        Vector3f center;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, false, false, {0, 0, 0}},
        {{0, 0}, {0, 0}, true, true, {0, 0, 0}},
        {{50, -20}, {1, 1}, false, false, {0.5f, 1.2f, 0}},
        {{50, -20}, {1, 1}, true, false, {-0.5f, 1.2f, 0}},
        {{50, -20}, {1, 1}, false, true, {0.5f, -1.2f, 0}},
    };
    for (const Case& c : cases)
    {
        sprite->SetOffset(c.offset);
        const AABB box = GetSpriteLocalBounds(*sprite, c.shift, c.flipX, c.flipY);
        EXPECT_NEAR(box.GetCenter().x, c.center.x, 1e-6f);
        EXPECT_NEAR(box.GetCenter().y, c.center.y, 1e-6f);
        EXPECT_EQ(box.GetCenter().z, 0.0f);
        // Half of 200 x 100 pixels at 100 a unit is 1 x 0.5. The flat sprite still gets a depth
        // extent of 0.1, so its box has a volume.
        EXPECT_EQ(box.GetExtent(), Vector3f(1.0f, 0.5f, 0.1f));
    }
}

// Follows the ready state through one cycle: not ready before any mesh exists, ready after
// RegenerateSpriteMesh, not ready once MarkAllSpritesDirty has run, and ready again after another
// regeneration.
TEST_F(SpriteTest, MeshIsReadyOnlyWhenGeneratedAndUploaded)
{
    Texture2D* texture = MakeTexture(64, 128);
    Sprite* sprite = MakeAtlasSprite(texture);
    sprite->SetPivot(Vector2f(0.5f, 0.5f));
    EXPECT_FALSE(IsSpriteMeshReady(*sprite));
    RegenerateSpriteMesh(*sprite);
    ASSERT_TRUE(IsSpriteMeshReady(*sprite));
    const SharedMeshData& mesh = *sprite->GetRenderData().GetSharedMeshData();
    EXPECT_EQ(mesh.m_VertexData.GetChannelMask(), (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0));
    EXPECT_EQ(mesh.m_VertexData.GetVertexCount(), 4u);
    // The index buffer is counted in bytes: two triangles are 6 indices of 2 bytes each, which
    // makes 12.
    EXPECT_EQ(mesh.m_IndexBuffer.size(), 12u);
    // With the pivot in the middle the box is centred on the origin, and 16 pixels at 100 a unit
    // give a half size of 0.08. The mesh box is flat, unlike the one from GetSpriteLocalBounds.
    EXPECT_EQ(mesh.m_SubMeshes[0].localAABB, AABB(Vector3f(0, 0, 0), Vector3f(0.08f, 0.08f, 0)));

    MarkAllSpritesDirty();
    EXPECT_FALSE(IsSpriteMeshReady(*sprite));
    RegenerateSpriteMesh(*sprite);
    EXPECT_TRUE(IsSpriteMeshReady(*sprite));
}

// Colour channels pass through the gamma curve in linear space while alpha never does. In linear
// space 0.5 becomes about 0.214, and 0.214 * 255 rounds to 55, but alpha 0.5 stays at 127.5 and
// rounds to 128. Values outside 0..1 end at 0 or 255 instead of wrapping in the byte.
TEST_F(SpriteTest, VertexColoursLeaveGammaInLinearSpace)
{
    struct Case
    {
        ColorRGBAf color;
        bool linear;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, true, {55, 55, 55, 128}},
        {{0.5f, 0.5f, 0.5f, 0.5f}, false, {128, 128, 128, 128}},
        {{0.02f, 1.0f, 2.0f, 1.0f}, true, {0, 255, 255, 255}},
        {{-1.0f, 0.0f, 1.5f, 3.0f}, false, {0, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        const ColorRGBA32 out = ConvertSpriteColor(c.color, c.linear);
        EXPECT_EQ(out.r, c.expected.r);
        EXPECT_EQ(out.g, c.expected.g);
        EXPECT_EQ(out.b, c.expected.b);
        EXPECT_EQ(out.a, c.expected.a);
    }
}

TEST_F(SpriteTest, PackingRotationsMirrorOrSwapTheCoordinates)
{
    Texture2D* texture = MakeTexture(100, 50);
    const float positions[2] = {10, 20};
    // u = (x * 2 + 4) / 100, v = (y * 1 + 5) / 50 inside the rectangle 0.1..0.9 x 0.2..0.8.
    const SpriteUVPlacement placement{2, 4, 1, 5, 0.1f, 0.9f, 0.2f, 0.8f};
    struct Case
    {
        uint32_t rotation;
        float u, v;
    };
    const float u = 24.0f / 100, v = 25.0f / 50;
    // Mirroring reflects a coordinate within the placement's limits: u becomes 0.1 + 0.9 - 0.24 =
    // 0.76, which equals 1 - u because the limits add up to 1. Rotation 4 swaps the position's
    // axes before scaling: u = (20 * 2 + 4) / 100 and v = (10 * 1 + 5) / 50. Rotation 5 is no
    // known value and has to leave the output as it was.
    const Case cases[] = {{0, u, v},        {1, 1.0f - u, v}, {2, u, 1.0f - v}, {3, 1.0f - u, 1.0f - v},
                          {4, 44.0f / 100, 15.0f / 50}, {5, -7, -7}};
    for (const Case& c : cases)
    {
        // The start value of -7 lies outside the results of the valid rotations, so an untouched
        // output can be told from a written one.
        float uv[2] = {-7, -7};
        GenerateSpriteUVs(reinterpret_cast<uint8_t*>(uv), sizeof(uv), reinterpret_cast<const uint8_t*>(positions),
                          sizeof(positions), 1, *texture, placement, c.rotation);
        EXPECT_NEAR(uv[0], c.u, 1e-6f) << c.rotation;
        EXPECT_NEAR(uv[1], c.v, 1e-6f) << c.rotation;
    }
}

// Counts how often a sprite tells this user to drop its cached data.
struct RecordingUser : SpriteUser
{
    int cleared = 0;
    void ClearCachedSpriteData() override { ++cleared; }
};

// A user added twice is still told once, and the clean-up also lets go of the mesh and the device
// buffers. The two users live on this function's stack and are gone when TearDown cleans the
// sprite up again, so the first clean-up must leave no user listed.
TEST_F(SpriteTest, CleanupClearsEveryUserAndTheMesh)
{
    Sprite* sprite = Make<Sprite>();
    RecordingUser a, b;
    sprite->AddUser(a);
    sprite->AddUser(b);
    sprite->AddUser(a);   // already listed
    RegenerateSpriteMesh(*sprite);
    sprite->MainThreadCleanup();
    EXPECT_EQ(a.cleared, 1);
    EXPECT_EQ(b.cleared, 1);
    EXPECT_EQ(sprite->GetRenderData().GetSharedMeshData(), nullptr);
    EXPECT_FALSE(sprite->GetRenderData().HasDeviceBuffers());
}

// Writes one sprite and checks three things on the result: the names, types and order of the
// stored fields, the values read back under different transfer options, and that damaged copies of
// the bytes can be read without bringing the process down.
TEST_F(SpriteTest, StoredLayoutRoundTripsSetsStateFlagsAndSurvivesHostileStreams)
{
    Texture2D* texture = MakeTexture(64, 128);
    Sprite* sprite = MakeAtlasSprite(texture);
    sprite->SetPivot(Vector2f(0.25f, 0.75f));
    sprite->SetPixelsToUnits(32);

    TypeTree tree;
    GenerateTypeTree(*sprite, tree, kNoTransferOptions);
    std::vector<std::string> fields;
    for (TypeTreeIterator it = tree.Root().FirstChild(); it; it = it.NextSibling())
        fields.push_back(std::string(it.Name()) + ":" + it.Type());
    // This list is the stored format: a renamed, retyped or moved field changes how existing data
    // is matched, so a difference here is a format change and not just a test to update.
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name:string", "m_Rect:Rectf", "m_Offset:Vector2f", "m_Border:Vector4f",
                                                "m_PixelsToUnits:float", "m_Pivot:Vector2f", "m_Extrude:unsigned int",
                                                "m_IsPolygon:bool", "m_RD:SpriteRenderData"}));

    const TransferBytes bytes = WriteObjectBytes(*sprite);
    // The whole record ends on a 4 byte boundary even though it contains a bool and a string of
    // arbitrary length.
    EXPECT_EQ(bytes.size() % 4, 0u);
    struct Case
    {
        TransferOptions flags;
        // Both state flags are expected after a read with kSkipObjectLinks, and neither after a
        // plain read.
        bool stateFlags;
    };
    for (const Case c : {Case{kNoTransferOptions, false}, Case{kSkipObjectLinks, true},
                         Case{static_cast<TransferOptions>(kSkipObjectLinks | kSwapEndianess), false}})
    {
        if ((c.flags & kSwapEndianess) != 0)
            continue;   // the swapped form is read by its own reader
        Sprite* copy = Make<Sprite>();
        ASSERT_TRUE(ReadObjectBytes(*copy, bytes, c.flags));
        EXPECT_EQ(copy->GetStateFlag(0), c.stateFlags);
        EXPECT_EQ(copy->GetStateFlag(1), c.stateFlags);
        EXPECT_EQ(copy->GetPivot(), Vector2f(0.25f, 0.75f));
        EXPECT_EQ(copy->GetPixelsToUnits(), 32.0f);
        EXPECT_EQ(copy->GetRenderData().textureRect.width, 10.0f);
        // The bytes are compared for the plain read alone, since a read that skipped the object
        // links is not expected to write the same record.
        if (c.flags == kNoTransferOptions)
        {
            EXPECT_EQ(WriteObjectBytes(*copy), bytes);
        }
    }

    // A fixed seed makes the 300 damaged streams the same in every run, so a failure can be
    // repeated. The result of each read is ignored, because a refused stream is as acceptable as
    // an accepted one; what counts is that reading, cleaning up and deleting the sprite all
    // complete.
    std::mt19937 random(113);
    LogCapture log;
    for (int i = 0; i < 300; ++i)
    {
        // These sprites come from Produce directly and are deleted within the loop, so 300 of them
        // don't pile up until TearDown.
        Sprite* target = Object::Produce<Sprite>();
        ReadObjectBytes(*target, MutatedCopy(bytes, random));
        target->MainThreadCleanup();
        Object::Delete(target);
    }
}
// Each case copies one generated quad into a new sprite, spoils the copy, and writes and reads it.
// Unspoiled geometry has to come back byte for byte. Spoiled geometry has to be dropped with
// exactly one message, while the read itself still succeeds and the sprite is left dirty.
TEST_F(SpriteTest, StoredGeometryIsReadBackOrDroppedWhenItCannotBeDrawn)
{
    Texture2D* texture = MakeTexture(64, 128);
    Sprite* sprite = MakeAtlasSprite(texture);
    sprite->SetPixelsToUnits(16);
    sprite->GetRenderData().GenerateMesh(sprite->GetPivot(), sprite->GetRect(), 16);
    const SharedMeshData& made = *sprite->GetRenderData().GetSharedMeshData();
    struct Case
    {
        const char* name;
        // Applied to the source sprite's geometry before it is written, so the bad value travels
        // through the stored bytes to the reader.
        void (*spoil)(SharedMeshData&);
        const char* error;   // null: read back as written
    };
    // The values sit just past a limit: the quad has vertices 0 to 3, so index 4 is the first bad
    // one, and it has 6 indices, so a count of 7 is one too many. A first vertex of 0xFFFFFFFF
    // tests for overflow: adding a count of 4 to it in 32 bits wraps to 3, which would look like a
    // valid end.
    const Case cases[] = {
        {"as made", [](SharedMeshData&) {}, nullptr},
        {"an index past the vertices", [](SharedMeshData& d) { reinterpret_cast<uint16_t*>(d.m_IndexBuffer.data())[5] = 4; },
         "Sprite render data: an index lies past the vertices; its geometry is dropped"},
        {"a sub-mesh past the indices", [](SharedMeshData& d) { d.m_SubMeshes[0].indexCount = 7; },
         "Sprite render data: a sub-mesh lies outside the indices; its geometry is dropped"},
        {"a sub-mesh past the vertices", [](SharedMeshData& d) { d.m_SubMeshes[0].firstVertex = 0xFFFFFFFFu; },
         "Sprite render data: a sub-mesh lies outside the vertices; its geometry is dropped"},
        {"normals as well", [](SharedMeshData& d) {
             d.m_VertexData.Reshape(4, 1u << kVertexChannelNormal, 0, kSingleStreamMasks, GetDefaultChannelFormats());
         },
         "Sprite render data: the vertices are not float positions and texture coordinates; its geometry is dropped"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sprite* source = Make<Sprite>();
        SharedMeshData& geometry = source->GetRenderData().GetWritableSharedMeshData();
        // The vertices are copied before the swap, so the generated mesh stays whole for the later
        // cases and for the comparison below.
        VertexData vertices(made.m_VertexData);
        geometry.m_VertexData.Swap(vertices);
        geometry.m_IndexBuffer.assign(made.m_IndexBuffer.begin(), made.m_IndexBuffer.end());
        geometry.m_SubMeshes.assign(made.m_SubMeshes.begin(), made.m_SubMeshes.end());
        c.spoil(geometry);
        const TransferBytes bytes = WriteObjectBytes(*source);
        Sprite* copy = Make<Sprite>();
        LogCapture log;
        // The read returns true in the spoiled cases too: bad geometry costs the sprite its mesh
        // and not the rest of its data.
        ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
        const SpriteRenderData& rd = copy->GetRenderData();
        if (c.error == nullptr)
        {
            EXPECT_TRUE(log.Messages().empty());
            ASSERT_NE(nullptr, rd.GetSharedMeshData());
            // Geometry that was read is already complete, so it isn't dirty, but it has not
            // reached the device yet and waits for an upload.
            EXPECT_FALSE(rd.dirty);
            EXPECT_TRUE(rd.upload);
            const SharedMeshData& read = *rd.GetSharedMeshData();
            EXPECT_EQ(0, std::memcmp(made.m_VertexData.GetDataPtr(), read.m_VertexData.GetDataPtr(), made.m_VertexData.GetDataSize()));
            EXPECT_EQ(std::vector<uint8_t>(made.m_IndexBuffer.begin(), made.m_IndexBuffer.end()),
                      std::vector<uint8_t>(read.m_IndexBuffer.begin(), read.m_IndexBuffer.end()));
            ASSERT_EQ(1u, read.m_SubMeshes.size());
            EXPECT_EQ(6u, read.m_SubMeshes[0].indexCount);
            EXPECT_EQ(WriteObjectBytes(*copy), bytes);
        }
        else
        {
            EXPECT_EQ(1u, log.CountOf(c.error));
            EXPECT_EQ(nullptr, rd.GetSharedMeshData());
            // Dirty is what marks the dropped geometry as still to be generated.
            EXPECT_TRUE(rd.dirty);
        }
    }
}
// A sprite as the old stored form held its geometry: render data of version 1 with a vertex list
// (vertices of version 1 with a texture coordinate, or version 2 without) and an index list.
template <int VertexVersion>
struct OldSpriteVertex
{
    Vector3f pos{0, 0, 0};
    Vector2f uv{0, 0};
    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, and the reader uses it to tell the two layouts
        // apart. Version 2 leaves out uv, so whatever the member holds never reaches the stored
        // data.
        transfer.SetVersion(VertexVersion);
        transfer.Transfer(pos, "pos");
        if (VertexVersion == 1)
            transfer.Transfer(uv, "uv");
    }
};

// Stands in for the stored sprite: the type strings and the m_RD field carry the names the real
// classes use, so that reading through the type tree matches this data to a Sprite. It writes
// nothing but the render data with its two lists.
template <int VertexVersion>
struct OldSprite
{
    dynamic_array<OldSpriteVertex<VertexVersion>> vertices{MemLabel::Test};
    dynamic_array<uint16_t> indices = dynamic_array<uint16_t>(MemLabel::Test);
    static const char* GetTypeString() { return "Sprite"; }
    static constexpr bool kMightContainPPtr = false;
    struct RenderData
    {
        // The lists belong to the outer object. This struct is a view on them that adds the m_RD
        // level of nesting to the layout, and it lives just as long as the transfer call.
        OldSprite* owner;
        static const char* GetTypeString() { return "SpriteRenderData"; }
        static constexpr bool kMightContainPPtr = false;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(owner->vertices, "vertices");
            transfer.Transfer(owner->indices, "indices");
        }
    };
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        RenderData rd{this};
        transfer.Transfer(rd, "m_RD");
    }
};

// Collects the first `dimension` floats of a channel vertex after vertex in one flat list, so a
// test can compare it with a literal. A sprite without geometry gives an empty list. The channel
// has to hold floats, since its bytes are read as such.
std::vector<float> SpriteFloats(const Sprite& sprite, int32_t channel, int32_t dimension)
{
    std::vector<float> out;
    const SharedMeshData* data = sprite.GetRenderData().GetSharedMeshData();
    for (uint32_t v = 0; data != nullptr && v < data->m_VertexData.GetVertexCount(); ++v)
    {
        const float* values = reinterpret_cast<const float*>(data->m_VertexData.GetChannelPointer(channel, v).data);
        out.insert(out.end(), values, values + dimension);
    }
    return out;
}

// Reads both old vertex layouts into sprites. The lists have to become the vertex and index
// buffers with a single sub-mesh over all three vertices, and the sprite must not be dirty, or the
// stored shape would be replaced by a generated one.
TEST_F(SpriteTest, OldStoredVertexListsAreReadIntoTheGeometry)
{
    OldSprite<1> withUV;
    for (int i = 0; i < 3; ++i)
        withUV.vertices.push_back(OldSpriteVertex<1>{Vector3f(float(i), 1, 0), Vector2f(0.5f * i, 1)});
    withUV.indices.assign({0, 1, 2});
    Sprite* first = Make<Sprite>();
    ASSERT_TRUE(ReadThroughOwnTypeTree(withUV, *first, kNoTransferOptions));
    EXPECT_EQ(std::vector<float>({0, 1, 0, 1, 1, 0, 2, 1, 0}), SpriteFloats(*first, kVertexChannelPosition, 3));
    EXPECT_EQ(std::vector<float>({0, 1, 0.5f, 1, 1, 1}), SpriteFloats(*first, kVertexChannelTexCoord0, 2));
    const SharedMeshData& geometry = *first->GetRenderData().GetSharedMeshData();
    ASSERT_EQ(1u, geometry.m_SubMeshes.size());
    EXPECT_EQ(3u, geometry.m_SubMeshes[0].indexCount);
    EXPECT_EQ(3u, geometry.m_SubMeshes[0].vertexCount);
    EXPECT_FALSE(first->GetRenderData().dirty);

    // Vertices stored without texture coordinates get (0, 0); an index past them drops the geometry.
    OldSprite<2> bare;
    // The (9, 9) is a marker: version 2 doesn't store it, so six zeros in the result show that the
    // reader filled the coordinates in itself.
    for (int i = 0; i < 3; ++i)
        bare.vertices.push_back(OldSpriteVertex<2>{Vector3f(float(i), 0, 0), Vector2f(9, 9)});
    bare.indices.assign({0, 1, 2});
    Sprite* second = Make<Sprite>();
    ASSERT_TRUE(ReadThroughOwnTypeTree(bare, *second, kNoTransferOptions));
    EXPECT_EQ(std::vector<float>(6, 0.0f), SpriteFloats(*second, kVertexChannelTexCoord0, 2));
    // Three vertices allow indices 0 to 2, so 3 is the smallest one that is out of range.
    bare.indices.assign({0, 1, 3});
    Sprite* third = Make<Sprite>();
    LogCapture log;
    ASSERT_TRUE(ReadThroughOwnTypeTree(bare, *third, kNoTransferOptions));
    EXPECT_EQ(1u, log.CountOf("Sprite render data: an index lies past the vertices; its geometry is dropped"));
    EXPECT_EQ(nullptr, third->GetRenderData().GetSharedMeshData());
    EXPECT_TRUE(third->GetRenderData().dirty);
}
// The generated mesh: positions (x, y) and texture coordinates per vertex, and the indices.
struct TiledMesh
{
    // What the generator returned: true when it scheduled a job to fill the mesh, false when it
    // fell back to the single quad.
    bool scheduled = false;
    std::vector<Vector2f> positions, uvs;
    std::vector<uint16_t> indices;
};

TiledMesh Generate(const Sprite& sprite, const Vector2f& size, int32_t drawMode, bool adaptive = false,
                   float threshold = 0.5f)
{
    // Two references are needed: the generator gives one up, and the other keeps the data alive
    // until the vertices have been copied out. The Release at the end drops that one.
    SharedMeshData* data = VEXRA_NEW(SharedMeshData, MemLabel::Test)(MemLabel::Test);
    data->Retain();   // the generator lets go of the reference it is given
    JobFence fence;
    TiledMesh mesh;
    mesh.scheduled = SpriteTiling::GenerateMesh(fence, data, size, drawMode, adaptive, sprite, threshold);
    // The job writes the vertices and indices, so nothing may be read before the fence is done.
    // With no job queue the work happens on the calling thread and the wait costs nothing.
    WaitForJobFence(fence);
    const VertexChannelPointer positions = data->m_VertexData.GetChannelPointer(kVertexChannelPosition);
    const VertexChannelPointer uvs = data->m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    for (uint32_t v = 0; v < data->m_VertexData.GetVertexCount(); ++v)
    {
        float p[3], t[2];
        std::memcpy(p, positions.data + v * positions.stride, sizeof(p));
        std::memcpy(t, uvs.data + v * uvs.stride, sizeof(t));
        EXPECT_EQ(0.0f, p[2]);
        mesh.positions.push_back(Vector2f(p[0], p[1]));
        mesh.uvs.push_back(Vector2f(t[0], t[1]));
    }
    // The copy is taken before the data is released, and the checks after it make sure that the
    // one sub-mesh covers every vertex and index.
    mesh.indices.assign(data->GetIndices(), data->GetIndices() + data->GetIndexCount());
    EXPECT_EQ(1u, data->m_SubMeshes.size());
    if (!data->m_SubMeshes.empty())
    {
        EXPECT_EQ(mesh.indices.size(), data->m_SubMeshes[0].indexCount);
        EXPECT_EQ(mesh.positions.size(), data->m_SubMeshes[0].vertexCount);
    }
    data->Release();
    return mesh;
}

// Compares vertex count, index count and horizontal extent for a range of sizes. Each section or
// tile is a quad of its own with 4 vertices and 6 indices, so the counts tell how many quads were
// made.
TEST_F(SpriteTest, SlicedAndTiledMeshesCoverTheRendererSize)
{
    // A 30 x 30 pixel sprite at 10 pixels a unit (3 x 3 units), pivot at its lower-left corner.
    struct Case
    {
        const char* name;
        Vector4f border;        // pixels
        Vector2f size;
        int32_t drawMode;
        bool adaptive;
        float threshold;
        size_t vertices, indices;
        float minX, maxX;       // the mesh's extent in x
        bool scheduled;
    };
    // Nine sections give 36 vertices and 54 indices. A width of 7.5 holds 2.5 tiles and needs
    // three quads. At 7.2, or 2.4 tiles, a threshold of 0.1 gives three quads and 0.2 gives two
    // stretched ones. At size 1 x 1 the borders of 1 unit on both sides no longer fit, so they
    // shrink and leave no centre: the four corners remain, 16 vertices.
    const Case cases[] = {
        {"sliced at the sprite's size", {10, 10, 10, 10}, {3, 3}, 1, false, 0, 36, 54, 0, 3, true},
        {"no side borders: three sections", {0, 10, 0, 10}, {3, 3}, 1, false, 0, 12, 18, 0, 3, true},
        {"tiled: a partial tile at 2.5", {0, 0, 0, 0}, {7.5f, 3}, 2, false, 0, 12, 18, 0, 7.5f, true},
        {"adaptive: 0.4 above the threshold adds a tile", {0, 0, 0, 0}, {7.2f, 3}, 2, true, 0.1f, 12, 18, 0, 7.2f, true},
        {"adaptive: 0.4 below the threshold stretches", {0, 0, 0, 0}, {7.2f, 3}, 2, true, 0.2f, 8, 12, 0, 7.2f, true},
        {"a negative size lies on the other side", {10, 10, 10, 10}, {-3, 3}, 1, false, 0, 36, 54, -3, 0, true},
        {"size 0: the single quad", {10, 10, 10, 10}, {0, 3}, 1, false, 0, 4, 6, 0, 0, false},
        {"borders past the size shrink", {10, 10, 10, 10}, {1, 1}, 1, false, 0, 16, 24, 0, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Make<Sprite>();
        sprite->SetRect(Rectf{0, 0, 30, 30});
        sprite->SetPixelsToUnits(10);
        sprite->SetBorder(c.border);
        LogCapture log;
        const TiledMesh mesh = Generate(*sprite, c.size, c.drawMode, c.adaptive, c.threshold);
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(c.scheduled, mesh.scheduled);
        EXPECT_EQ(c.vertices, mesh.positions.size());
        EXPECT_EQ(c.indices, mesh.indices.size());
        float minX = INFINITY, maxX = -INFINITY;
        for (const Vector2f& p : mesh.positions)
        {
            minX = std::fmin(minX, p.x);
            maxX = std::fmax(maxX, p.x);
        }
        EXPECT_FLOAT_EQ(c.minX, minX);
        EXPECT_FLOAT_EQ(c.maxX, maxX);
        // An index equal to the vertex count would already read past the buffer.
        for (const uint16_t index : mesh.indices)
            EXPECT_LT(index, mesh.positions.size());
    }
}

// Checks single quads: the texture part they show, where they lie and how their indices run. Quad
// n starts at vertex 4n and index 6n, with its lower-left corner first and its upper-right corner
// third.
TEST_F(SpriteTest, TilesShowTheirSectionsTexture)
{
    Sprite* sprite = Make<Sprite>();
    sprite->SetRect(Rectf{0, 0, 30, 30});
    sprite->SetPixelsToUnits(10);
    sprite->SetBorder(Vector4f(10, 10, 10, 10));
    // Sliced at the sprite's size: the centre quad (index 4 of the grid, the fifth quad) shows the
    // middle third of the texture both ways.
    const TiledMesh sliced = Generate(*sprite, Vector2f(3, 3), 1);
    // The fifth quad starts at vertex 16, at (1, 1), because a border of 10 pixels is 1 unit. Its
    // texture coordinates run from 10 / 30 to 20 / 30, and its indices are entries 24 to 29.
    ASSERT_EQ(36u, sliced.positions.size());
    EXPECT_EQ(Vector2f(1, 1), sliced.positions[16]);
    EXPECT_FLOAT_EQ(1.0f / 3, sliced.uvs[16].x);
    EXPECT_FLOAT_EQ(2.0f / 3, sliced.uvs[18].y);
    EXPECT_EQ((std::vector<uint16_t>{16, 18, 17, 16, 19, 18}),
              std::vector<uint16_t>(sliced.indices.begin() + 24, sliced.indices.begin() + 30));

    // Tiled at 2.5 sprites wide without borders: the third tile is half as wide and shows the left
    // half of the texture; texture coordinates are not mirrored for a negative size.
    sprite->SetBorder(Vector4f(0, 0, 0, 0));
    const TiledMesh tiled = Generate(*sprite, Vector2f(7.5f, 3), 2);
    // Tiles of 3 units start at 0, 3 and 6. The last one ends at 7.5, so it has 1.5 of its 3 units
    // and its right edge shows u = 0.5.
    ASSERT_EQ(12u, tiled.positions.size());
    EXPECT_EQ(Vector2f(6, 0), tiled.positions[8]);
    EXPECT_EQ(Vector2f(7.5f, 3), tiled.positions[10]);
    EXPECT_EQ(Vector2f(0.5f, 1), tiled.uvs[10]);
    const TiledMesh mirrored = Generate(*sprite, Vector2f(-3, 3), 1);
    ASSERT_EQ(4u, mirrored.positions.size());
    EXPECT_EQ(Vector2f(-3, 0), mirrored.positions[0]);
    EXPECT_EQ(Vector2f(0, 0), mirrored.uvs[0]);
}

// The fixture has no job queue, so the first mesh is filled on this thread; the second is made
// with a queue in place. The size leaves 5.5 x 3 units between the borders for centre tiles of 1
// unit, so the comparison covers a partial column as well.
TEST_F(SpriteTest, TheFillJobOnAWorkerWritesWhatItWritesInline)
{
    Sprite* sprite = Make<Sprite>();
    sprite->SetRect(Rectf{0, 0, 30, 30});
    sprite->SetPixelsToUnits(10);
    sprite->SetBorder(Vector4f(10, 10, 10, 10));
    const TiledMesh onThisThread = Generate(*sprite, Vector2f(7.5f, 5), 2);
    CreateJobQueue(2);
    const TiledMesh worker = Generate(*sprite, Vector2f(7.5f, 5), 2);
    DestroyJobQueue();
    EXPECT_TRUE(worker.scheduled);
    EXPECT_EQ(onThisThread.positions, worker.positions);
    EXPECT_EQ(onThisThread.uvs, worker.uvs);
    EXPECT_EQ(onThisThread.indices, worker.indices);
}

// Values that can't be tiled must still give finite vertices. An oversized request logs one
// message and falls back to a quad of the full size; the other bad numbers are handled without
// logging.
TEST_F(SpriteTest, TilingValuesThatMakeNoGeometryGiveTheQuad)
{
    struct Case
    {
        const char* name;
        float pixelsPerUnit;
        Vector4f border;
        Vector2f size;
        bool adaptive;
        const char* error;   // empty: none
    };
    // The first case has tiles of 1 unit, so 1000 x 1000 units need a million quads: 4 million
    // vertices, far beyond what 16-bit indices can address, and 6 million indices. 1e-40 is not
    // zero, but its inverse is larger than a float can hold, so a check for zero alone would let
    // an infinity through.
    const Case cases[] = {
        {"too many tiles", 10, {0, 0, 0, 0}, {1000, 1000}, false, "Cannot generate 9 slice most likely because the size is too big. "
                                                           "Requires 4000000 vertices and 6000000 indices"},
        {"pixels per unit 0", 0, {10, 10, 10, 10}, {3, 3}, false, ""},
        // An infinite sprite size would give one adaptive tile of texture coordinates inf / inf.
        {"pixels per unit 0, adaptive", 0, {0, 0, 0, 0}, {3, 3}, true, ""},
        {"pixels per unit not a number", NAN, {0, 0, 0, 0}, {3, 3}, true, ""},
        {"pixels per unit whose inverse overflows", 1e-40f, {10, 0, 10, 0}, {3, 3}, true, ""},
        {"a border not a number", 10, {NAN, 10, 10, NAN}, {3, 3}, false, ""},
        {"an infinite size", 10, {10, 10, 10, 10}, {INFINITY, 3}, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Make<Sprite>();
        sprite->SetRect(Rectf{0, 0, 10, 10});
        sprite->SetPixelsToUnits(c.pixelsPerUnit);
        sprite->SetBorder(c.border);
        LogCapture log;
        const TiledMesh mesh = Generate(*sprite, c.size, 2, c.adaptive);
        if (*c.error != 0)
        {
            EXPECT_EQ(1u, log.CountOf(c.error)) << (log.Count() ? log.Messages()[0].message : "");
            EXPECT_FALSE(mesh.scheduled);
            EXPECT_EQ(4u, mesh.positions.size());
            // The fallback quad has its own index order, different from that of the tiled quads,
            // and its third vertex is the upper-right corner at the requested size.
            EXPECT_EQ((std::vector<uint16_t>{0, 1, 3, 1, 2, 3}), mesh.indices);
            EXPECT_EQ(Vector2f(1000, 1000), mesh.positions[2]);
        }
        else
            EXPECT_EQ(0u, log.Count());
        // An empty mesh would pass the loop below without checking anything.
        ASSERT_FALSE(mesh.positions.empty());
        for (size_t v = 0; v < mesh.positions.size(); ++v)
        {
            EXPECT_TRUE(std::isfinite(mesh.positions[v].x) && std::isfinite(mesh.positions[v].y)) << v;
            EXPECT_TRUE(std::isfinite(mesh.uvs[v].x) && std::isfinite(mesh.uvs[v].y)) << v;
        }
    }
}
// A tiling property made in memory that held other bytes before (garbage in the padding after
// the adaptive flag, were it not cleared).
SpriteTilingProperty* MakePropertyOver(unsigned char* memory, unsigned char garbage)
{
    std::memset(memory, garbage, sizeof(SpriteTilingProperty));
    // The object is built in place over the filled bytes. Two properties made over different fill
    // values then differ in their padding unless construction clears it, which would matter to a
    // comparison of raw bytes.
    SpriteTilingProperty* property = new (memory) SpriteTilingProperty();
    property->border = Vector4f(0.1f, 0.2f, 0.3f, 0.4f);
    property->pivot = Vector2f(0.5f, 0.5f);
    property->spriteSize = Vector2f(3, 3);
    property->size = Vector2f(6, 3);
    property->drawMode = SpriteTiling::kDrawTiled;
    property->adaptive = true;
    property->adaptiveThreshold = 0.5f;
    return property;
}

TEST(SpriteTilingProperty, DiffersOnlyWhenTheTilingChanged)
{
    // The alignment is required because a SpriteTilingProperty is constructed in this raw storage.
    alignas(SpriteTilingProperty) unsigned char first[sizeof(SpriteTilingProperty)];
    alignas(SpriteTilingProperty) unsigned char second[sizeof(SpriteTilingProperty)];
    const SpriteTilingProperty& a = *MakePropertyOver(first, 0xAB);
    struct Case
    {
        const char* name;
        void (*change)(SpriteTilingProperty& b);
        bool differ;
    };
    // Adding 1e-7 to 0.5 does change the stored float, by about 1.2e-7, so this case passes only
    // if the threshold is compared with a tolerance. That tolerance must stay below 1e-3.
    const Case cases[] = {
        {"the same values over other padding", [](SpriteTilingProperty&) {}, false},
        {"a threshold 1e-7 apart", [](SpriteTilingProperty& b) { b.adaptiveThreshold += 1e-7f; }, false},
        {"a threshold 1e-3 apart", [](SpriteTilingProperty& b) { b.adaptiveThreshold += 1e-3f; }, true},
        {"another renderer size", [](SpriteTilingProperty& b) { b.size.y = 3.5f; }, true},
        {"another draw mode", [](SpriteTilingProperty& b) { b.drawMode = SpriteTiling::kDrawSliced; }, true},
        {"not adaptive", [](SpriteTilingProperty& b) { b.adaptive = false; }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one case's change doesn't carry over to the next. The
        // comparison is then made both ways round, because the order of the arguments must not
        // matter.
        SpriteTilingProperty& b = *MakePropertyOver(second, 0xCD);
        c.change(b);
        EXPECT_EQ(c.differ, SpriteTilingPropertiesDiffer(a, b));
        EXPECT_EQ(c.differ, SpriteTilingPropertiesDiffer(b, a));
    }
}

TEST(SpriteTilingProperty, KeepingTheWorldSizeScalesByTheOldOverTheNewExtent)
{
    const AABB sliced(Vector3f(0, 0, 0), Vector3f(1, 0.5f, 0.1f));
    const AABB simple(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.1f));
    // Per axis the scale is multiplied by the old extent over the new one: x is 2 * 1 / 0.5 = 4, y
    // is 3 * 0.5 / 0.5 = 3, and z stays at 5.
    EXPECT_EQ(Vector3f(4, 3, 5), KeepWorldSizeScale(Vector3f(2, 3, 5), sliced, simple));
    // A new extent of 0 keeps that axis's scale; bounds that are not finite keep every axis.
    const AABB flat(Vector3f(0, 0, 0), Vector3f(0, 0.25f, 0.1f));
    // Dividing by the x extent of 0 is avoided by keeping 2, while y still becomes 3 * 0.5 / 0.25
    // = 6.
    EXPECT_EQ(Vector3f(2, 6, 5), KeepWorldSizeScale(Vector3f(2, 3, 5), sliced, flat));
    const AABB infinite(Vector3f(0, 0, 0), Vector3f(INFINITY, 1, 0.1f));
    // The y axis alone could be worked out here, as 3 * 1 / 0.5 = 6, but one infinite extent makes
    // the whole result fall back to the old scale.
    EXPECT_EQ(Vector3f(2, 3, 5), KeepWorldSizeScale(Vector3f(2, 3, 5), infinite, simple));
}
// Covers sharing on both sides: mesh data held by someone else is copied before it is written, and
// a device record held by someone else keeps its buffers when a new upload is made. Each Acquire
// here is paired with a Release.
TEST_F(SpriteTest, RenderDataIsCopiedBeforeWritesAndUploadsOnce)
{
    Sprite* sprite = Make<Sprite>();
    sprite->SetRect(Rectf{0, 0, 16, 16});
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.GenerateMesh(Vector2f(0.5f, 0.5f), sprite->GetRect(), 16);

    // A holder (a render node) keeps the record it took; the writer gets a copy.
    SharedMeshData* held = rd.AcquireReadOnlyMeshData();
    SharedMeshData* written = rd.AcquireWritableMeshData();
    EXPECT_NE(held, written);
    EXPECT_EQ(held->m_VertexData.GetVertexCount(), written->m_VertexData.GetVertexCount());
    // Growing the writer's copy to 8 vertices must not reach the held record, which still has its
    // 4.
    ResizeSpriteVertexData(*written, 8);
    EXPECT_EQ(4u, held->m_VertexData.GetVertexCount());
    written->Release();
    held->Release();

    // One stream: one vertex buffer and the index buffer, named; a second upload does nothing.
    rd.Invalidate();
    ResizeSpriteVertexData(rd.GetWritableSharedMeshData(), 4);
    // Recording starts here, so the counts below hold just the calls made by the uploads.
    m_Device.SetRecording(true);
    rd.UploadMesh();
    EXPECT_EQ(2u, m_Device.CountCalls("CreateBuffer"));
    EXPECT_EQ(2u, m_Device.CountCalls("SetBufferName"));
    ASSERT_NE(nullptr, rd.GetRenderingData());
    EXPECT_NE(nullptr, rd.GetRenderingData()->GetVertexBuffer(0));
    EXPECT_EQ(nullptr, rd.GetRenderingData()->GetVertexBuffer(1));
    EXPECT_NE(nullptr, rd.GetRenderingData()->GetIndexBuffer());
    rd.UploadMesh();
    // The count is still 2 because the first upload met the request, and nothing has asked for
    // another since.
    EXPECT_EQ(2u, m_Device.CountCalls("CreateBuffer"));

    // A node holding the GPU record keeps its buffers over the next upload; a mesh without
    // indices uploads no index buffer.
    SharedMeshRenderingData* node = rd.AcquireRenderingData();
    GfxBuffer* nodeBuffer = node->GetVertexBuffer(0);
    rd.GetWritableSharedMeshData().m_IndexBuffer.clear();
    rd.upload = true;
    rd.UploadMesh();
    // The node still holds the old record, so the upload has to go into a new one; reusing it
    // would replace buffers that the node may still draw with.
    EXPECT_NE(node, rd.GetRenderingData());
    EXPECT_EQ(nodeBuffer, node->GetVertexBuffer(0));
    EXPECT_EQ(nullptr, rd.GetRenderingData()->GetIndexBuffer());
    EXPECT_NE(nullptr, node->GetIndexBuffer());
    const int32_t live = m_Device.GetLiveBufferCount();
    node->Release();
    // The node had the last reference to the old record. Releasing it frees that record's vertex
    // and index buffers, which is the drop of 2.
    EXPECT_EQ(live - 2, m_Device.GetLiveBufferCount());
}
}  // namespace

namespace
{
// Copies the coordinates out vertex by vertex through the channel's stride. The render data must
// already have geometry, as the pointer isn't checked.
std::vector<Vector2f> TextureCoordinates(const SpriteRenderData& rd)
{
    std::vector<Vector2f> out;
    const VertexData& vertices = rd.GetSharedMeshData()->m_VertexData;
    const VertexChannelPointer uv = vertices.GetChannelPointer(kVertexChannelTexCoord0);
    for (uint32_t v = 0; v < vertices.GetVertexCount(); ++v)
    {
        Vector2f t;
        std::memcpy(&t, uv.data + v * uv.stride, sizeof(t));
        out.push_back(t);
    }
    return out;
}
}  // namespace

TEST_F(SpriteTest, TextureCoordinatesFollowThePackingRotation)
{
    // A 16 x 8 pixel sprite at 8 pixels a unit, pivot in the middle, packed at (20, 10) of a
    // 100 x 50 atlas: its rectangle spans u 0.2 .. 0.36 and v 0.2 .. 0.36.
    Texture2D* texture = MakeTexture(100, 50);
    Sprite* sprite = MakeSizedSprite(16, 8, 8, Vector2f(0.5f, 0.5f));
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.texture = texture;
    // The cast assigns just the Rectf part of textureRect and leaves anything else the derived
    // type holds alone.
    static_cast<Rectf&>(rd.textureRect) = Rectf{20, 10, 16, 8};
    const float l = 0.2f, r = 0.36f, b = 0.2f, t = 0.36f;
    struct Case
    {
        uint32_t rotation;
        std::vector<Vector2f> uvs;   // the quad's corners: lower left, upper left, upper right, lower right
    };
    // Rotations 1 to 3 keep the rectangle and exchange its edges. Rotation 4 changes its shape: u
    // spans 8 texels of 100, from 0.2 to 0.28, and v spans 16 texels of 50, from 0.2 to 0.52.
    const Case cases[] = {
        {0, {{l, b}, {l, t}, {r, t}, {r, b}}},
        {1, {{r, b}, {r, t}, {l, t}, {l, b}}},
        {2, {{l, t}, {l, b}, {r, b}, {r, t}}},
        {3, {{r, t}, {r, b}, {l, b}, {l, t}}},
        // Axes swapped: u follows y over the rectangle's height (8 texels), v follows x (16).
        {4, {{0.2f, 0.2f}, {0.28f, 0.2f}, {0.28f, 0.52f}, {0.2f, 0.52f}}},
    };
    for (const Case& c : cases)
    {
        // The rotation shares one raw value with the packed flag, so it is shifted into its place
        // and combined with the flag.
        rd.settingsRaw = SpritePacking::kPacked | (c.rotation << SpritePacking::kRotationShift);
        rd.GenerateMesh(sprite->GetPivot(), sprite->GetRect(), sprite->GetPixelsToUnits());
        EXPECT_FALSE(rd.dirty);
        const std::vector<Vector2f> uvs = TextureCoordinates(rd);
        ASSERT_EQ(4u, uvs.size());
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(c.uvs[i].x, uvs[i].x, 1e-6f) << c.rotation << " corner " << i;
            EXPECT_NEAR(c.uvs[i].y, uvs[i].y, 1e-6f) << c.rotation << " corner " << i;
        }
    }

    // A sliced mesh takes the same corners: mirrored horizontally its first vertex (lower left)
    // shows the rectangle's right edge.
    rd.settingsRaw = SpritePacking::kPacked | (1u << SpritePacking::kRotationShift);
    const TiledMesh sliced = Generate(*sprite, Vector2f(2, 1), 1);
    ASSERT_FALSE(sliced.uvs.empty());
    EXPECT_NEAR(r, sliced.uvs[0].x, 1e-6f);
    EXPECT_NEAR(b, sliced.uvs[0].y, 1e-6f);
}

// Generates each mesh twice, with and without the rotation, and derives the expected swapped
// coordinates from the plain ones. That tests partial and stretched tiles without listing their
// vertices by hand.
TEST_F(SpriteTest, SlicedAndTiledMeshesSwapTheAxesOfEveryTileForRotation4)
{
    // The 16 x 8 pixel sprite at (20, 10) of a 100 x 50 atlas with borders of 4 and 2 pixels: unrotated
    // its rectangle spans u 0.2 .. 0.36 and v 0.2 .. 0.36; with the axes swapped u follows y over
    // 8 texels (0.2 .. 0.28) and v follows x over 16 (0.2 .. 0.52).
    Texture2D* texture = MakeTexture(100, 50);
    Sprite* sprite = MakeSizedSprite(16, 8, 8, Vector2f(0.5f, 0.5f));
    sprite->SetBorder(Vector4f(4, 2, 4, 2));
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.texture = texture;
    static_cast<Rectf&>(rd.textureRect) = Rectf{20, 10, 16, 8};
    struct Case
    {
        const char* name;
        Vector2f size;
        int32_t drawMode;
        bool adaptive;
    };
    const Case cases[] = {
        {"sliced", {5, 2.5f}, SpriteTiling::kDrawSliced, false},
        {"tiled with partial tiles", {5, 2.5f}, SpriteTiling::kDrawTiled, false},
        {"tiled adaptive", {4.2f, 1.9f}, SpriteTiling::kDrawTiled, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rd.settingsRaw = SpritePacking::kPacked;
        const TiledMesh plain = Generate(*sprite, c.size, c.drawMode, c.adaptive);
        rd.settingsRaw = SpritePacking::kPacked | (4u << SpritePacking::kRotationShift);
        const TiledMesh swapped = Generate(*sprite, c.size, c.drawMode, c.adaptive);
        // Rotation must not move a vertex. Equal positions also mean that vertex v is the same
        // corner in both meshes, which the comparison below relies on. The check for more than 4
        // vertices rules out the single fallback quad.
        ASSERT_EQ(plain.positions, swapped.positions);
        ASSERT_GT(plain.positions.size(), 4u);
        for (size_t v = 0; v < plain.uvs.size(); ++v)
        {
            // Where the vertex samples the sprite's rectangle, as fractions of its width and height.
            const float fx = (plain.uvs[v].x - 0.2f) / 0.16f, fy = (plain.uvs[v].y - 0.2f) / 0.16f;
            // The fractions change places: a plain coordinate of (0.36, 0.2) is fx = 1, fy = 0,
            // the lower-right corner, and has to become (0.2, 0.2 + 0.32) = (0.2, 0.52).
            EXPECT_NEAR(0.2f + 0.08f * fy, swapped.uvs[v].x, 1e-5f) << "vertex " << v;
            EXPECT_NEAR(0.2f + 0.32f * fx, swapped.uvs[v].y, 1e-5f) << "vertex " << v;
        }
    }
}

// Geometry that wasn't generated from the rectangle keeps its vertices, and only its texture
// coordinates are worked out again. The steps build on each other: the dirty flag left by the
// failed call is what makes the next one do its work.
TEST_F(SpriteTest, DirtyGeometryGetsNewTextureCoordinatesFromItsPositions)
{
    Texture2D* texture = MakeTexture(64, 64);
    Sprite* sprite = MakeSizedSprite(32, 32, 32, Vector2f(0, 0));
    SpriteRenderData& rd = sprite->GetRenderData();
    // Geometry of its own: a triangle over the sprite's lower-left quarter.
    SharedMeshData& geometry = rd.GetWritableSharedMeshData();
    ResizeSpriteVertexData(geometry, 3);
    ResizeSpriteIndexData(geometry, 3);
    const float positions[3][3] = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}};
    const VertexChannelPointer p = geometry.m_VertexData.GetChannelPointer(kVertexChannelPosition);
    for (int i = 0; i < 3; ++i)
        std::memcpy(p.data + i * p.stride, positions[i], sizeof(positions[i]));
    // Both flags are cleared by hand, so the first call below has no reason to do anything.
    rd.dirty = false;
    rd.upload = false;

    // Not dirty and not forced: nothing is written. Without a texture dirty stays set.
    EXPECT_FALSE(rd.RegenerateTextureCoordinates(false, sprite->GetPivot(), sprite->GetRect(), 32));
    rd.dirty = true;
    EXPECT_FALSE(rd.RegenerateTextureCoordinates(false, sprite->GetPivot(), sprite->GetRect(), 32));
    EXPECT_TRUE(rd.dirty);

    // With the texture (the sprite at texels 16..48): the triangle's corners map into it.
    rd.texture = texture;
    static_cast<Rectf&>(rd.textureRect) = Rectf{16, 16, 32, 32};
    EXPECT_TRUE(rd.RegenerateTextureCoordinates(false, sprite->GetPivot(), sprite->GetRect(), 32));
    EXPECT_FALSE(rd.dirty);
    EXPECT_TRUE(rd.upload);
    EXPECT_EQ(3u, rd.GetSharedMeshData()->m_VertexData.GetVertexCount());
    // A position becomes texels by way of the pixels per unit and the rectangle's corner: x = 0.5
    // is 0.5 * 32 + 16 = 32 texels, and 32 / 64 = 0.5. The vertex at the origin lands on 16 / 64 =
    // 0.25.
    EXPECT_EQ((std::vector<Vector2f>{{0.25f, 0.25f}, {0.5f, 0.25f}, {0.25f, 0.5f}}), TextureCoordinates(rd));

    // Pixels per unit of 0 count as 1 (no infinities in the coordinates).
    EXPECT_TRUE(rd.RegenerateTextureCoordinates(true, sprite->GetPivot(), sprite->GetRect(), 0));
    for (const Vector2f& uv : TextureCoordinates(rd))
        EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
}
