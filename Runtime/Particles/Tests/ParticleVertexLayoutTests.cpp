// The particle renderer's vertex layout: the default and custom stream lists, the texture
// coordinate block and its channels, the default mesh layout, when the layout is rebuilt, and
// the batch key.
#include <vector>

#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
class ParticleVertexLayoutTest : public ParticleTest
{
protected:
    ParticleSystemRenderer& MakeRenderer(std::initializer_list<uint8_t> streams = {})
    {
        GameObject* go = CreateGameObject("Sparks");
        m_Objects.push_back(go);
        auto* r = static_cast<ParticleSystemRenderer*>(AddComponent(*go, ParticleSystemRenderer::GetClassTypeStatic()));
        if (streams.size() > 0)
        {
            r->m_Settings.useCustomVertexStreams = true;
            r->m_VertexStreams.Assign(streams.begin(), static_cast<int>(streams.size()));
        }
        return *r;
    }

    // Offset and dimension of one channel (dimension 0: not declared).
    static std::pair<int, int> Channel(const ParticleSystemRenderer& r, int channel)
    {
        const ChannelInfo& c = r.channelLayout.channels[channel];
        return {c.dimension != 0 ? c.offset : -1, c.dimension};
    }
};

TEST_F(ParticleVertexLayoutTest, TheDefaultBillboardLayoutIs36BytesWithOneUVAndNoKey)
{
    ParticleSystemRenderer& r = MakeRenderer();
    r.UpdateVertexLayout();
    EXPECT_EQ(r.vertexStride, 36);
    EXPECT_EQ(r.customStreamStride, 8);
    EXPECT_EQ(r.uvChannelCount, 1);
    EXPECT_EQ(r.vertexStreamsHash, 0u);
    EXPECT_EQ(Channel(r, kVertexChannelPosition), std::make_pair(0, 3));
    EXPECT_EQ(Channel(r, kVertexChannelNormal), std::make_pair(12, 3));
    EXPECT_EQ(Channel(r, kVertexChannelColor), std::make_pair(24, 4));
    EXPECT_EQ(r.channelLayout.channels[kVertexChannelColor].format, kChannelFormatUNorm8);
    EXPECT_EQ(Channel(r, kVertexChannelTexCoord0), std::make_pair(28, 2));
    ASSERT_NE(r.vertexFormat, nullptr);
    EXPECT_EQ(r.vertexFormat, GetMeshVertexFormatManager().GetMeshVertexFormat(r.channelLayout));

    // A custom list equal to the default lays out the same but batches apart.
    ParticleSystemRenderer& same = MakeRenderer({kStreamPosition, kStreamNormal, kStreamColor, kStreamUV0});
    same.UpdateVertexLayout();
    EXPECT_EQ(same.vertexStride, 36);
    EXPECT_NE(same.vertexStreamsHash, 0u);
    EXPECT_EQ(same.vertexFormat, r.vertexFormat);
}

TEST_F(ParticleVertexLayoutTest, CustomListsPackTheirBlockInListOrderAndKeepTheChannelOrder)
{
    struct Case
    {
        std::vector<uint8_t> list;
        int stride, block, uvs;
        std::vector<std::pair<int, int>> texCoords;  // channels 3 to 6
        int tangentOffset;
    };
    const Case cases[] = {
        // Position, Colour, UV0, Size1, ParticleCenter: a block of 2 + 1 + 3 floats.
        {{0, 3, 4, 12, 10}, 40, 24, 1, {{16, 4}, {32, 2}, {-1, 0}, {-1, 0}}, -1},
        // Size1 twice adds its float twice.
        {{0, 12, 12}, 20, 8, 0, {{12, 2}, {-1, 0}, {-1, 0}, {-1, 0}}, -1},
        // Tangent listed first still comes last; Position listed twice counts once.
        {{2, 0, 0, 4}, 36, 8, 1, {{12, 2}, {-1, 0}, {-1, 0}, {-1, 0}}, 20},
        // Five four-float kinds: 20 floats, the channels declare the first sixteen.
        {{0, 34, 34, 34, 34, 38}, 92, 80, 0, {{12, 4}, {28, 4}, {44, 4}, {60, 4}}, -1},
    };
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& r = MakeRenderer();
        r.m_Settings.useCustomVertexStreams = true;
        r.m_VertexStreams.Assign(c.list.data(), static_cast<int>(c.list.size()));
        r.UpdateVertexLayout();
        EXPECT_EQ(r.vertexStride, c.stride) << c.list.size();
        EXPECT_EQ(r.customStreamStride, c.block) << c.list.size();
        EXPECT_EQ(r.uvChannelCount, c.uvs) << c.list.size();
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(Channel(r, kVertexChannelTexCoord0 + t), c.texCoords[t]) << c.list.size() << " channel " << 3 + t;
        EXPECT_EQ(Channel(r, kVertexChannelTangent).first, c.tangentOffset);
    }
}

TEST_F(ParticleVertexLayoutTest, ACodePastTheLastKindIsReportedAndSkippedOnEachRebuild)
{
    ParticleSystemRenderer& r = MakeRenderer();
    r.m_Settings.useCustomVertexStreams = true;
    r.m_VertexStreams.Assign(nullptr, 0);
    r.m_VertexStreams.codes[0] = kStreamPosition;
    r.m_VertexStreams.codes[1] = 45;
    r.m_VertexStreams.codes[2] = kStreamColor;
    r.m_VertexStreams.codes[3] = kStreamListEnd;
    LogCapture log;
    r.UpdateVertexLayout();
    EXPECT_EQ(r.vertexStride, 16);
    EXPECT_EQ(log.CountOf("Unexpected Particle System vertex stream (45)"), 1u);
    r.UpdateVertexLayout();  // nothing changed: no rebuild
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(ParticleVertexLayoutTest, TheLayoutIsRebuiltWhenTheListOrTheCustomFlagChanges)
{
    ParticleSystemRenderer& r = MakeRenderer();
    r.UpdateVertexLayout();
    EXPECT_EQ(r.layoutBuiltForCustom, 0);
    // Custom on with the list the layout was built from: the flag differs, so it rebuilds.
    r.m_Settings.useCustomVertexStreams = true;
    r.UpdateVertexLayout();
    EXPECT_EQ(r.layoutBuiltForCustom, 1);
    EXPECT_NE(r.vertexStreamsHash, 0u);
    const uint32_t key = r.vertexStreamsHash;
    const uint8_t shorter[2] = {kStreamPosition, kStreamColor};
    r.m_VertexStreams.Assign(shorter, 2);
    r.UpdateVertexLayout();
    EXPECT_EQ(r.vertexStride, 16);
    EXPECT_NE(r.vertexStreamsHash, key);
    // Off again: the default list, without a key.
    r.m_Settings.useCustomVertexStreams = false;
    r.UpdateVertexLayout();
    EXPECT_EQ(r.vertexStride, 36);
    EXPECT_EQ(r.vertexStreamsHash, 0u);
}

TEST_F(ParticleVertexLayoutTest, TheDefaultMeshLayoutFollowsTheFirstMeshsChannels)
{
    Mesh* mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ASSERT_TRUE(mesh->SetVertices(positions, 3));
    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    ASSERT_TRUE(mesh->SetNormals(normals, 3));
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    ASSERT_TRUE(mesh->SetUVs(0, uv, 2, 3));
    ASSERT_TRUE(mesh->SetUVs(2, uv, 2, 3));
    const uint32_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, 0));
    ParticleSystemRenderer& r = MakeRenderer();
    r.m_Settings.renderMode = kParticleRenderMesh;
    r.m_Meshes[0] = PPtr<Mesh>(mesh);
    r.UpdateMeshes();
    r.UpdateVertexLayout();
    // Position, normal, colour, then texture coordinates 0, 1 (with the sheet blend and frame)
    // and 2: 2, 4 and 2 floats.
    EXPECT_EQ(r.uvChannelCount, 3);
    EXPECT_EQ(r.vertexStride, 12 + 12 + 4 + 32);
    EXPECT_EQ(Channel(r, kVertexChannelTexCoord0), std::make_pair(28, 2));
    EXPECT_EQ(Channel(r, kVertexChannelTexCoord1), std::make_pair(36, 4));
    EXPECT_EQ(Channel(r, kVertexChannelTexCoord2), std::make_pair(52, 2));
    EXPECT_EQ(Channel(r, kVertexChannelTangent).second, 0);
    DestroyObject(mesh);
}
}  // namespace

namespace
{
TEST_F(ParticleVertexLayoutTest, ACustomListWithoutPositionIsCompletedWithIt)
{
    // The writers always emit the position: without it the stride would be 12 bytes short.
    ParticleSystemRenderer& r = MakeRenderer({kStreamColor, kStreamUV0});
    r.UpdateVertexLayout();
    EXPECT_EQ(r.vertexStride, 12 + 4 + 8);
    EXPECT_EQ(Channel(r, kVertexChannelPosition), std::make_pair(0, 3));
    EXPECT_EQ(r.activeVertexStreams.codes[0], kStreamPosition);
}
}  // namespace
