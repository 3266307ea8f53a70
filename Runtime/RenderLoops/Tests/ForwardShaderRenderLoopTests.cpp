// The forward loop's sub-shader choice: an entry's own index, the forward sub-shader of a pixel-lit
// list, the vertex-lit one (lightmapped or not) of a vertex-lit list or a shader without a forward
// one, and nothing for a shader with neither.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/ShaderTags.h"

TEST(ForwardShaderRenderLoop, TheSubShaderIsTheEntrysTheForwardOrTheVertexLitOneOrNone)
{
    using namespace Lumaform;
    struct Case
    {
        int32_t forward, vertex, vertexLM;   // the shader's sub-shader per path (-1 none)
        int32_t entry;
        bool lightmapped, vertexLitList;
        int32_t expected;
        bool vertexLit;
    };
    const Case cases[] = {
        {0, 1, 2, -1, false, false, 0, false},   // pixel-lit list: the forward one
        {0, 1, 2, -1, false, true, 1, true},     // vertex-lit list
        {0, 1, 2, -1, true, true, 2, true},      // ... lightmapped
        {-1, 1, 2, -1, false, false, 1, true},   // no forward sub-shader: vertex lit
        {-1, 1, -1, -1, true, false, -1, false}, // lightmapped without a lightmapped vertex one
        {-1, -1, -1, -1, false, false, -1, false},   // neither: the entry draws nothing
        {-1, -1, -1, -1, false, true, -1, false},
        {-1, -1, -1, 3, false, true, 3, false},  // the entry's own (replacement) index
    };
    for (const Case& c : cases)
    {
        RuntimeShader shader;
        shader.m_SubShaderForPath[kRenderPathForward] = c.forward;
        shader.m_SubShaderForPath[kRenderPathVertex] = c.vertex;
        shader.m_SubShaderForPath[kRenderPathVertexLM] = c.vertexLM;
        bool vertexLit = true;
        EXPECT_EQ(SelectForwardSubShader(shader, c.entry, c.lightmapped, c.vertexLitList, vertexLit), c.expected)
            << c.forward << c.vertex << c.vertexLM << c.entry << c.lightmapped << c.vertexLitList;
        EXPECT_EQ(vertexLit, c.vertexLit);
    }
}

// The pass filter of pixel-lit and vertex-lit lists, soft vegetation and the material's disabled
// light modes.
TEST(ForwardShaderRenderLoop, IsForwardPassUsableFollowsTheListKindAndTheNode)
{
    InitializeShaderTags();
    struct Case
    {
        int32_t lightMode;
        bool vertexLitList, lightmapped, rgbm, additional;
        bool usable;
    };
    const Case cases[] = {
        {kLightModeAlways, false, false, false, false, true},
        {kLightModeForwardBase, false, false, false, false, true},
        {kLightModeForwardAdd, false, false, false, false, false},   // no additional pixel lights
        {kLightModeForwardAdd, false, false, false, true, true},
        {kLightModeVertex, false, false, false, false, false},      // vertex passes: vertex-lit lists only
        {kLightModeShadowCaster, false, false, false, false, false},
        {kLightModeAlways, true, false, false, false, true},
        {kLightModeVertex, true, false, false, false, true},
        {kLightModeVertex, true, true, false, false, false},        // lightmapped: the lightmap modes
        {kLightModeVertexLM, true, true, false, false, true},
        {kLightModeVertexLM, true, false, false, false, false},
        {kLightModeVertexLM, true, true, true, false, false},       // RGBM allowed: its own mode
        {kLightModeVertexLMRGBM, true, true, true, false, true},
        {kLightModeVertexLMRGBM, true, true, false, false, false},
        {kLightModeForwardBase, true, false, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsForwardPassUsable(false, 0, c.lightMode, c.lightmapped, c.rgbm, c.vertexLitList, c.additional, nullptr),
                  c.usable)
            << c.lightMode << c.vertexLitList << c.lightmapped << c.rgbm << c.additional;

    EXPECT_FALSE(IsForwardPassUsable(false, Lumaform::kPassFlagSoftVegetation, kLightModeAlways, false, false, false, false, nullptr));
    EXPECT_TRUE(IsForwardPassUsable(true, Lumaform::kPassFlagSoftVegetation, kLightModeAlways, false, false, false, false, nullptr));
    SharedMaterialData* material = SharedMaterialData::Create();
    material->m_DisabledPassTags.push_back(kLightModeTagValueIDs[kLightModeForwardAdd]);
    EXPECT_FALSE(IsForwardPassUsable(false, 0, kLightModeForwardAdd, false, false, false, true, material));
    EXPECT_TRUE(IsForwardPassUsable(false, 0, kLightModeForwardBase, false, false, false, true, material));
    material->Release(MemLabel::Material);
}

namespace
{
// A runtime shader made in code: one sub-shader per list of pass light modes, the paths given.
struct CodeShader
{
    Lumaform::RuntimeShader shader;
    explicit CodeShader(const std::vector<std::vector<int32_t>>& subShaders)
    {
        for (const std::vector<int32_t>& modes : subShaders)
        {
            auto* subShader = new Lumaform::SubShader();
            for (int32_t mode : modes)
            {
                auto* pass = VEXRA_NEW(Lumaform::Pass, MemLabel::Shader)(Lumaform::kPassNormal);
                pass->m_State.m_LightMode = mode;
                subShader->AddPass(pass);
            }
            shader.m_SubShaders.push_back(subShader);
        }
    }
};

// The loop of one entry whose light block has the given number of per-pixel lights (the light
// pointers of the block are never read by the records).
struct OneEntryLoop
{
    RenderLoopContext* context = VEXRA_NEW(RenderLoopContext, MemLabel::TempJobAlloc)();
    ForwardShaderRenderLoop* loop = nullptr;
    RenderNode node{};

    explicit OneEntryLoop(int32_t pixelLights)
    {
        ResetRenderNode(node);
        RenderObjectList list(MemLabel::TempJobAlloc);
        RenderObjectEntry entry{};
        entry.subShaderIndex = -1;
        list.push_back(entry);
        loop = VEXRA_NEW(ForwardShaderRenderLoop, MemLabel::TempJobAlloc)(*context, list);
        loop->lightOffsets.push_back(0);
        const size_t size = sizeof(ForwardLightsBlock) + pixelLights * (sizeof(void*) + sizeof(float));
        loop->lightBlocks.resize_initialized(size, 0);
        auto* block = reinterpret_cast<ForwardLightsBlock*>(loop->lightBlocks.data());
        block->pixelLightCount = pixelLights;
        context->Release();   // the loop holds its own
    }
    ~OneEntryLoop() { loop->Release(); }

    std::vector<std::pair<int32_t, uint32_t>> Records() const   // (light mode, flags above bit 23)
    {
        std::vector<std::pair<int32_t, uint32_t>> out;
        for (const ForwardPassEntry& record : loop->passes)
            out.emplace_back(static_cast<int32_t>((record.flags >> kForwardPassLightModeShift) & 0xFF),
                             record.flags & 0xFF000000u);
        return out;
    }
};
}  // namespace

// One record per usable pass of the chosen sub-shader: the first marked, more than one drawn pass
// marked on all, "FORWARDADD" only with additional pixel lights, none without a sub-shader.
TEST(ForwardShaderRenderLoop, PassRecordsOfAnEntry)
{
    InitializeShaderTags();
    using Records = std::vector<std::pair<int32_t, uint32_t>>;
    CodeShader lit({{kLightModeForwardBase, kLightModeForwardAdd, kLightModeShadowCaster},
                    {kLightModeVertex, kLightModeVertexLM}});
    lit.shader.m_SubShaderForPath[Lumaform::kRenderPathForward] = 0;
    lit.shader.m_SubShaderForPath[Lumaform::kRenderPathVertex] = 1;
    lit.shader.m_SubShaderForPath[Lumaform::kRenderPathVertexLM] = 1;
    ForwardLoopSettings settings;

    {
        OneEntryLoop one(0);
        EXPECT_EQ(1, AppendForwardPassRecords(*one.loop, 0, lit.shader, one.node, nullptr, settings));
        EXPECT_EQ((Records{{kLightModeForwardBase, kForwardPassFirst}}), one.Records());
        EXPECT_EQ(0, one.loop->entries[0].subShaderIndex);
    }
    {
        OneEntryLoop one(2);
        EXPECT_EQ(2, AppendForwardPassRecords(*one.loop, 0, lit.shader, one.node, nullptr, settings));
        EXPECT_EQ((Records{{kLightModeForwardBase, kForwardPassFirst | kForwardPassMultiple},
                           {kLightModeForwardAdd, kForwardPassMultiple}}),
                  one.Records());
        EXPECT_EQ(1u, one.loop->passes[1].flags & kForwardPassIndexMask);
    }
    {
        // A vertex-lit list: the vertex sub-shader, written back into the entry; lightmapped
        // nodes take the lightmap pass and are marked.
        OneEntryLoop one(2);
        one.node.lightmapIndex = 3;
        ForwardLoopSettings vertexLit;
        vertexLit.vertexLitList = true;
        EXPECT_EQ(1, AppendForwardPassRecords(*one.loop, 0, lit.shader, one.node, nullptr, vertexLit));
        EXPECT_EQ((Records{{kLightModeVertexLM, kForwardPassFirst | kForwardPassLightmapOrProbes}}), one.Records());
        EXPECT_EQ(1, one.loop->entries[0].subShaderIndex);
    }
    {
        CodeShader neither(std::vector<std::vector<int32_t>>{{kLightModeForwardBase}});
        OneEntryLoop one(1);
        EXPECT_EQ(0, AppendForwardPassRecords(*one.loop, 0, neither.shader, one.node, nullptr, settings));
        EXPECT_TRUE(one.Records().empty());
        EXPECT_EQ(0u, one.loop->flags);
    }
}
