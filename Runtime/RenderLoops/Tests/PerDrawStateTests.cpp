/*
 * Checks the state chosen for a draw outside the batching code: the replacement sub-shader,
 * lightmap and shadow-mask keywords and textures, slot dimensions, pass quality, and the decode
 * and fog values. Most tests call a free function and then read the keywords from the pass context
 * and the textures from the device's built-in values. The draw state handed to those functions
 * refers to these same objects, so changes made through it are visible to the fixture's accessors.
 * The last two tests need no device and work on plain values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/RenderLoops/PerDrawState.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsTestSupport.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Textures/SharedLightmapSettingsData.h"

namespace
{
using Lumaform::RuntimeShader;
using Lumaform::SubShader;

// Supplies shaders built by hand and short accessors for the keywords and texture slots that the
// tested functions change.
class PerDrawStateTest : public RenderLoopsTest
{
protected:
    // A runtime shader whose sub-shaders carry these "RenderType" values (0: no tag).
    static RuntimeShader* MakeShader(std::initializer_list<int32_t> renderTypes, int32_t active = 0)
    {
        // The caller owns the shader and has to delete it.
        RuntimeShader* shader = VEXRA_NEW(RuntimeShader, MemLabel::Shader)();
        for (int32_t value : renderTypes)
        {
            SubShader* subShader = VEXRA_NEW(SubShader, MemLabel::Shader)();
            // A value of 0 leaves the tag out of the map altogether, so the lookup meets a missing
            // tag and not a tag with value 0.
            if (value != 0)
                subShader->m_Tags[kShaderTagRenderType.id] = value;
            shader->m_SubShaders.push_back(subShader);
        }
        shader->m_ActiveSubShader = active;
        return shader;
    }
    static int32_t Tag(const char* value) { return GetShaderTagID(value).id; }

    // Built from the live context and built-in values, so one state can serve several calls, each
    // starting from what the last one left.
    DrawPassState State() { return DrawPassState{m_PassContext, m_Device->GetBuiltinParamValues()}; }
    bool On(int32_t keyword) const { return m_PassContext.m_EnabledKeywords.IsEnabled(keyword); }
    const BuiltinTextureSlot& Slot(int32_t index) { return m_Device->GetBuiltinParamValues().textures[index]; }
};

TEST_F(PerDrawStateTest, ReplacementShadersPickTheSubShaderWithTheMaterialsTagValue)
{
    const int32_t opaque = Tag("Opaque"), transparent = Tag("Transparent"), cutout = Tag("TransparentCutout");
    // Active sub-shader 1 is the transparent one, so this shader's own tag value is "Transparent".
    RuntimeShader* own = MakeShader({opaque, transparent}, 1);
    RuntimeShader* untagged = MakeShader({0});
    // The order differs from that of the own shader, so a match by value can be told from a copied
    // index: opaque is 0 there and 2 here.
    RuntimeShader* replacement = MakeShader({cutout, transparent, opaque});
    SharedMaterialData* plain = SharedMaterialData::Create();
    SharedMaterialData* overriding = SharedMaterialData::Create();
    overriding->m_TagMap[kShaderTagRenderType] = ShaderTagID{Tag("Background")};
    SharedMaterialData* toOpaque = SharedMaterialData::Create();
    toOpaque->m_TagMap[kShaderTagRenderType] = ShaderTagID{opaque};
    struct Case
    {
        const char* what;
        const RuntimeShader* shader;
        ReplacementShaderSpec spec;
        const SharedMaterialData* material;
        int32_t expected;
    };
    // The value comes from the material's override if there is one, otherwise from the active
    // sub-shader. Transparent is found at 1 and the opaque override at 2; "Background" is in no
    // sub-shader and gives -1. Tag id 0 skips the matching and takes sub-shader 0.
    const Case cases[] = {
        {"no replacement: the active sub-shader", own, {nullptr, kShaderTagRenderType}, plain, 1},
        {"tag id 0: the replacement's first", own, {replacement, ShaderTagID{0}}, plain, 0},
        {"the own shader's value", own, {replacement, kShaderTagRenderType}, plain, 1},
        {"the material's override", own, {replacement, kShaderTagRenderType}, toOpaque, 2},
        {"an override no sub-shader has", own, {replacement, kShaderTagRenderType}, overriding, -1},
        {"a shader without the tag", untagged, {replacement, kShaderTagRenderType}, plain, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, GetReplacementSubShaderIndex(*c.shader, c.spec, c.material));
    }
    for (SharedMaterialData* data : {plain, overriding, toOpaque})
        data->Release(MemLabel::Material);
    for (RuntimeShader* shader : {own, untagged, replacement})
        VEXRA_DELETE(shader, MemLabel::Shader);
}

TEST_F(PerDrawStateTest, LightmapIndicesSetTheirKeywordsAndBindTheirEntries)
{
    // The first two ids of a static entry go to slots 10 and 11, those of a dynamic entry to slots
    // 13 and 14.
    const LightmapTextureEntry statics[1] = {{21, 22, 23}};
    const LightmapTextureEntry dynamics[1] = {{31, 32, 0}};
    SharedLightmapSettingsData lightmaps;
    lightmaps.directional = 1;
    lightmaps.staticEntries = statics;
    lightmaps.staticCount = 1;
    lightmaps.dynamicEntries = dynamics;
    lightmaps.dynamicCount = 1;
    DrawPassState state = State();

    // 0xFFFF means no lightmap. It switches the keywords off and leaves slot 10 with id 0.
    SetRenderNodeLightmaps(lightmaps, 0xFFFF, 0xFFFF, state);
    EXPECT_FALSE(On(kKeywordLightmapOn) || On(kKeywordDynamicLightmapOn) || On(kKeywordDirLightmapCombined));
    EXPECT_EQ(0u, Slot(10).textureID);

    // Both indices are valid and directional is 1, so all three keywords come on.
    SetRenderNodeLightmaps(lightmaps, 0, 0, state);
    EXPECT_TRUE(On(kKeywordLightmapOn) && On(kKeywordDynamicLightmapOn) && On(kKeywordDirLightmapCombined));
    EXPECT_EQ(21u, Slot(10).textureID);
    EXPECT_EQ(22u, Slot(11).textureID);
    EXPECT_EQ(2, Slot(10).values[0]);
    EXPECT_EQ(31u, Slot(13).textureID);
    EXPECT_EQ(32u, Slot(14).textureID);

    // An index past the entries binds id 0 but keeps "LIGHTMAP_ON"; subtractive mode drops the
    // directional keyword.
    lightmaps.lightmapMode = 2;
    // There is one static entry, so 5 is past the end, but it still counts as lightmapped. The
    // dynamic index 0xFFFE counts as none, like 0xFFFF.
    SetRenderNodeLightmaps(lightmaps, 5, 0xFFFE, state);
    EXPECT_TRUE(On(kKeywordLightmapOn));
    EXPECT_FALSE(On(kKeywordDynamicLightmapOn) || On(kKeywordDirLightmapCombined));
    EXPECT_EQ(0u, Slot(10).textureID);
    EXPECT_EQ(0u, Slot(11).textureID);
}

TEST_F(PerDrawStateTest, ShadowMaskLightsSelectTheirChannelAndMaskTexture)
{
    m_Device->GetBuiltinParamValues().textures[0].textureID = 99;   // the white texture
    // The third id is the shadow mask: 77 for the first entry and none for the second.
    const LightmapTextureEntry statics[2] = {{1, 2, 77}, {1, 2, 0}};
    SharedLightmapSettingsData lightmaps;
    lightmaps.staticEntries = statics;
    lightmaps.staticCount = 2;
    DrawPassState state = State();
    // A reference to the live vector, so it follows each call below.
    const Vector4f& selector = state.builtins.vectors[FindBuiltinVectorSlot("vexra_OcclusionMaskSelector")];

    // Channel 2 sets the third component of the selector to 1.
    ShadowMaskLightInfo light{2, 1u << 3, 1};
    SetLightShadowMask(true, light, lightmaps, 0, state);
    EXPECT_EQ(Vector4f(0, 0, 1, 0), selector);
    EXPECT_TRUE(On(kKeywordShadowsShadowmask) && On(kKeywordLightmapShadowMixing));
    EXPECT_EQ(77u, Slot(12).textureID);
    // The same light with the first argument false loses the mixing keyword. Index 1 selects the
    // entry without a mask.
    SetLightShadowMask(false, light, lightmaps, 1, state);   // no mask texture: white
    EXPECT_FALSE(On(kKeywordLightmapShadowMixing));
    EXPECT_EQ(99u, Slot(12).textureID);

    // Not in shadow-mask mode: channel 0, mixing for baked and mixed lights only, white texture.
    light = ShadowMaskLightInfo{-1, 0, 1};
    SetLightShadowMask(false, light, lightmaps, 0, state);
    EXPECT_EQ(Vector4f(1, 0, 0, 0), selector);
    EXPECT_FALSE(On(kKeywordShadowsShadowmask));
    EXPECT_TRUE(On(kKeywordLightmapShadowMixing));
    EXPECT_EQ(99u, Slot(12).textureID);
    // With bake type 0 mixing stays off even though the first argument is true.
    light.lightmapBakeType = 0;
    SetLightShadowMask(true, light, lightmaps, 0, state);
    EXPECT_FALSE(On(kKeywordLightmapShadowMixing));
}

// values[1] is the dimension the program declared and values[0] that of the bound texture. A
// mismatch only adds a message; id and dimension are stored in each case.
TEST_F(PerDrawStateTest, BuiltinSlotsReportADimensionTheyRefuseAndKeepTheTexture)
{
    struct Case
    {
        int32_t declared;
        uint32_t texture;
        int32_t dimension;
        const char* message;
    };
    const Case cases[] = {
        {2, 5, 4, "Error assigning cubemap texture to 2D texture property 'vexra_Lightmap': Dimensions must match"},
        {1, 5, 4, nullptr},   // "any" accepts every texture
        {2, 0, 0, nullptr},   // no texture is never reported
        {2, 5, 2, nullptr},
    };
    BuiltinShaderParamValues& builtins = m_Device->GetBuiltinParamValues();
    for (const Case& c : cases)
    {
        builtins.textures[10].values[1] = c.declared;
        // A new capture for each case, so the count starts at 0.
        LogCapture log;
        SetBuiltinTexture(builtins, 10, c.texture, c.dimension);
        ASSERT_EQ(c.message != nullptr ? 1u : 0u, log.Count());
        // Without a message there is no entry 0 to read, and a null pointer must not be compared
        // with a string.
        if (c.message != nullptr)
        {
            EXPECT_EQ(c.message, std::string(log.Messages()[0].message.c_str()));
        }
        EXPECT_EQ(c.texture, builtins.textures[10].textureID);
        EXPECT_EQ(c.dimension, builtins.textures[10].values[0]);
    }
}

TEST_F(PerDrawStateTest, PassesNeedingSoftVegetationWaitForTheOption)
{
    Lumaform::Pass* pass = VEXRA_NEW(Lumaform::Pass, MemLabel::Shader)(Lumaform::kPassNormal);
    // Without the flag the option does not matter, so the pass is allowed even when it is off.
    EXPECT_TRUE(IsPassAllowedByQuality(*pass, false));
    pass->m_Flags = Lumaform::kPassFlagSoftVegetation;
    EXPECT_FALSE(IsPassAllowedByQuality(*pass, false));
    EXPECT_TRUE(IsPassAllowedByQuality(*pass, true));
    pass->Release();
}

TEST(PerDrawState, LightmapDecodeValuesGoToTheSheet)
{
    ShaderPropertySheet sheet;
    // The two vectors differ, so swapped properties would be noticed. The lookups ask for name and
    // kind together, which means the values have to be stored as vectors.
    SetLightmapHDRDecodeValues(Vector4f(2, 1, 0, 0), Vector4f(4, 2, 0, 0), sheet);
    EXPECT_EQ(Vector4f(2, 1, 0, 0), sheet.GetVector(sheet.FindPropertyIndex(ShaderPropertyName::Find("vexra_Lightmap_HDR"), kShaderPropertyVector)));
    EXPECT_EQ(Vector4f(4, 2, 0, 0),
              sheet.GetVector(sheet.FindPropertyIndex(ShaderPropertyName::Find("vexra_DynamicLightmap_HDR"), kShaderPropertyVector)));
}

// x is the fog amount and y the part left of the scene, so zero density gives 0 and 1 at a
// distance of 100.
TEST(PerDrawState, Exp2FogFactorFollowsTheSquaredExponent)
{
    const Vector2f none = ComputeExp2FogFactor(0.0f, 100.0f);
    EXPECT_EQ(0.0f, none.x);
    EXPECT_EQ(1.0f, none.y);
    // 0.1 * 20 = 2, squared 4, so the amount is 1 - exp(-4), about 0.982.
    EXPECT_FLOAT_EQ(1.0f - std::exp(-4.0f), ComputeExp2FogFactor(0.1f, 20.0f).x);
}
}  // namespace
