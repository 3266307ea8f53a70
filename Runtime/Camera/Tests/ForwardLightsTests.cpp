// Forward lights: the grading of an object's light list (main, per-pixel, vertex and harmonics
// lights with the transition light), the constants and keywords a light writes for the base pass,
// an additive pass and the vertex-lit path, and the attenuation curve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/ForwardLights.h"
#include "Runtime/Camera/Tests/LightTestRecords.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
struct LightSpec
{
    int32_t type;
    int32_t renderMode;
    float score;
};

// Active records over a list of lights in order, with their pairs (index = position).
class ForwardLightsTest : public ::testing::Test
{
protected:
    void Build(const std::vector<LightSpec>& specs, bool hasMainLight = false)
    {
        m_Lights.clear();
        m_Pairs.clear();
        for (size_t i = 0; i < specs.size(); ++i)
        {
            SharedLightData& data = m_Data.Make(specs[i].type, Vector3f(static_cast<float>(i), 0, 5), 10.0f, 1.0f);
            data.renderMode = specs[i].renderMode;
            ActiveLight record = MakeActiveRecord(data);
            m_Lights.push_back(record);
            m_Pairs.push_back(LightIndexAndImportance{static_cast<int32_t>(i), specs[i].score});
        }
        m_Summary = ActiveLightSummary();
        m_Summary.hasMainLight = hasMainLight;
    }
    const ForwardLightsBlock& Select(int32_t limit, uint32_t flags = 0)
    {
        ForwardLightsSettings settings;
        settings.pixelLightLimit = limit;
        settings.flags = flags;
        m_Object.bounds = AABB(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f));
        m_Buffer.clear();
        const size_t at = SelectForwardLights(m_Buffer, m_Pairs.data(), static_cast<int32_t>(m_Pairs.size()), m_Lights,
                                              m_Summary, m_Object, settings);
        return GetForwardLightsBlock(m_Buffer, at);
    }
    // The list positions of the block's per-pixel and vertex lights, as "p:0,1 v:2,3".
    std::string Describe(const ForwardLightsBlock& block) const
    {
        std::string text = "p:";
        for (int32_t i = 0; i < block.GetLightCount(); ++i)
        {
            if (i == block.pixelLightCount)
                text += " v:";
            else if (i != 0)
                text += ",";
            text += std::to_string(block.GetLights()[i] - m_Lights.data());
        }
        if (block.pixelLightCount == block.GetLightCount())
            text += " v:";
        return text;
    }
    static bool HarmonicsEmpty(const ForwardLightsBlock& block)
    {
        for (float f : block.sh.sh)
            if (f != 0.0f)
                return false;
        return true;
    }

    TestLightData m_Data;
    dynamic_array<ActiveLight> m_Lights{MemLabel::TempAlloc};
    std::vector<LightIndexAndImportance> m_Pairs;
    ActiveLightSummary m_Summary;
    ForwardLightsObject m_Object;
    dynamic_array<uint8_t> m_Buffer = dynamic_array<uint8_t>(MemLabel::TempAlloc);
};

constexpr int32_t P = kLightPoint;
constexpr int32_t D = kLightDirectional;

TEST_F(ForwardLightsTest, GradingTable)
{
    struct Case
    {
        const char* name;
        std::vector<LightSpec> lights;
        int32_t limit;
        uint32_t flags;
        const char* expected;   // per-pixel, then vertex lights, by list position
        bool harmonics;         // something was folded into the harmonics
        bool hasMain;
    };
    const Case cases[] = {
        // The second pixel light takes the last slot: it is the transition light and comes back
        // as the first vertex light.
        {"five points, limit 2", {{P, 0, 5}, {P, 0, 4}, {P, 0, 3}, {P, 0, 2}, {P, 0, 1}}, 2, 0, "p:0,1 v:1,2,3,4", false, false},
        // A sixth light overflows the four vertex lights: the last one goes to the harmonics.
        {"six points, limit 2", {{P, 0, 6}, {P, 0, 5}, {P, 0, 4}, {P, 0, 3}, {P, 0, 2}, {P, 0, 1}}, 2, 0, "p:0,1 v:1,2,3,4",
         true, false},
        // Important lights are per-pixel past the limit; not-important ones never are.
        {"important past the limit", {{P, 1, 1005}, {P, 1, 1004}, {P, 2, -990}, {P, 0, 3}}, 1, 0, "p:0,1 v:2,3", false, false},
        {"not important never pixel", {{P, 2, -995}, {P, 0, 3}}, 4, 0, "p:1 v:0", false, false},
        // The first directional light is the main light; a directional transition light and other
        // directional lights past the limit go to the harmonics.
        {"directional transition", {{D, 0, 5}, {D, 0, 4}, {P, 0, 3}}, 1, 0, "p:1 v:2", true, false},
        {"directional past the limit", {{D, 0, 5}, {D, 0, 4}, {P, 0, 3}}, 0, 0, "p: v:2", true, false},
        // Render mode 2 is never the main light.
        {"not important directional", {{D, 2, -995}, {P, 0, 3}}, 2, 0, "p:1 v:", true, false},
        // The culling's main light (record 0) is skipped in the list.
        {"culling main skipped", {{D, 0, 9}, {P, 0, 3}, {P, 0, 2}}, 4, 0, "p:1,2 v:", false, true},
        // Limit 0: everything to the vertex path, no transition.
        {"limit 0", {{P, 0, 3}, {P, 0, 2}, {P, 0, 1}}, 0, 0, "p: v:0,1,2", false, false},
        {"no pixel lights flag", {{P, 1, 1003}, {P, 0, 2}}, 4, kForwardLightsNoPixelLights, "p: v:0,1", false, false},
        {"main and pixel only", {{P, 0, 3}, {P, 0, 2}, {P, 0, 1}, {D, 0, 0.5f}}, 1, kForwardLightsMainAndPixelOnly, "p:0 v:",
         false, false},
        {"main only", {{D, 0, 3}, {P, 0, 2}}, 4, kForwardLightsMainOnly, "p: v:", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(c.lights, c.hasMain);
        const ForwardLightsBlock& block = Select(c.limit, c.flags);
        EXPECT_EQ(Describe(block), c.expected);
        EXPECT_EQ(!HarmonicsEmpty(block), c.harmonics);
    }
}

TEST_F(ForwardLightsTest, TransitionBlendsAndTheMainLight)
{
    Build({{P, 0, 5}, {P, 0, 4}, {P, 0, 3}, {P, 0, 2}, {P, 0, 1}});
    const ForwardLightsBlock& five = Select(2);
    EXPECT_FLOAT_EQ(five.firstVertexLightBlend, (4.0f - 3.0f) / (5.0f - 3.0f + 0.001f));
    EXPECT_FLOAT_EQ(five.lastVertexLightBlend, 1.0f);   // the last vertex light is the list's last
    EXPECT_TRUE(HasAdditivePasses(five));
    EXPECT_EQ(five.mainLight, nullptr);

    // Six lights: the last vertex light (position 4) fades against its neighbours.
    Build({{P, 0, 6}, {P, 0, 5}, {P, 0, 4}, {P, 0, 3}, {P, 0, 2}, {P, 0, 1}});
    const ForwardLightsBlock& six = Select(2);
    EXPECT_FLOAT_EQ(six.lastVertexLightBlend, (2.0f - 1.0f) / (3.0f - 1.0f + 0.001f));

    // A gap of 1000 or more keeps the blend at 1, and the transition light is then per-pixel only.
    Build({{P, 1, 1005}, {P, 0, 4}, {P, 0, 3}});
    const ForwardLightsBlock& gap = Select(2);
    EXPECT_FLOAT_EQ(gap.firstVertexLightBlend, 1.0f);
    EXPECT_EQ(Describe(gap), "p:0,1 v:2");

    // Only a main light: no additive pass.
    Build({{D, 0, 5}});
    const ForwardLightsBlock& main = Select(4);
    EXPECT_EQ(main.mainLight, &m_Lights[0]);
    EXPECT_FALSE(HasAdditivePasses(main));

    // The culling's main light is not taken for a layer outside its mask, nor with a cookie.
    Build({{D, 0, 5}, {P, 0, 4}}, true);
    m_Lights[0].cullingMask = 1u << 3;
    m_Object.layer = 2;
    m_Pairs.erase(m_Pairs.begin());   // the object's list leaves it out as well
    EXPECT_EQ(Select(4).mainLight, nullptr);
}

TEST_F(ForwardLightsTest, VertexLitModeTakesEightLights)
{
    std::vector<LightSpec> ten;
    for (int32_t i = 0; i < 10; ++i)
        ten.push_back({i == 0 ? D : P, 0, 10.0f - static_cast<float>(i)});
    Build(ten);
    const ForwardLightsBlock& block = Select(2, kForwardLightsVertexLit);
    EXPECT_EQ(block.pixelLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 8);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.GetLights()[0], &m_Lights[0]);
    EXPECT_TRUE(HarmonicsEmpty(block));
}

TEST_F(ForwardLightsTest, OffscreenFilterAndOcclusionFades)
{
    Build({{P, 0, 3}, {P, 0, 2}, {P, 0, 1}});
    m_Lights[1].offScreen = true;
    m_Lights[0].probeOcclusionLightIndex = 1;
    const float occlusion[2] = {0.9f, 0.25f};
    m_Object.probeOcclusion = occlusion;
    m_Object.probeOcclusionCount = 2;
    ForwardLightsSettings settings;
    settings.pixelLightLimit = 4;
    settings.filterOffscreen = true;
    settings.flags = kForwardLightsOcclusionFades;
    settings.occlusionBias = 0.5f;
    const ForwardLightsBlock& block = GetForwardLightsBlock(
        m_Buffer, SelectForwardLights(m_Buffer, m_Pairs.data(), 3, m_Lights, m_Summary, m_Object, settings));
    EXPECT_EQ(Describe(block), "p:0,2 v:");
    EXPECT_FLOAT_EQ(block.GetFades()[0], 0.75f);   // 0.25 + bias
    EXPECT_FLOAT_EQ(block.GetFades()[1], 1.0f);    // no occlusion index
}

class LightConstantsTest : public ForwardLightsTest
{
protected:
    void SetUp() override { InitializeBuiltinParamNames(); }
    const Vector4f& Vector(const char* name) const
    {
        int32_t index = -1;
        EXPECT_TRUE(GetBuiltinVectorParamIndex(name, index)) << name;
        return m_Builtins.vectors[index];
    }
    uint32_t LightTexture() const
    {
        const int32_t offset = m_Properties.FindProperty(GetLightShaderPropertyID(kLightPropLightTexture0));
        return offset < 0 ? 0u : m_Properties.GetTextureValue(offset).textureID;
    }
    std::string LightKeywords() const
    {
        std::string text;
        for (int32_t k : {kKeywordSpot, kKeywordDirectional, kKeywordDirectionalCookie, kKeywordPoint, kKeywordPointCookie,
                          kKeywordVertexLightOn})
            if (m_Keywords.IsEnabled(k))
                text += std::string(text.empty() ? "" : " ") + ShaderKeywords::kBuiltinNames[k];
        return text;
    }

    BuiltinShaderParamValues m_Builtins;
    ShaderKeywordSet m_Keywords;
    ShaderPropertySheet m_Properties{MemLabel::TempAlloc};
    LightShaderState m_State{m_Builtins, m_Keywords, m_Properties};
    LightCookieTexture m_SpotCookie{7, 16, 16, 2, 1, 1};
    LightCookieTexture m_PointTexture{8, 64, 1, 2, 1, 1};
};

TEST_F(LightConstantsTest, AdditivePassConstantsPerLightType)
{
    SharedLightData& point = m_Data.Make(kLightPoint, Vector3f(1, 2, 3), 5.0f, 2.0f);
    SetupAdditiveLightConstants(MakeActiveRecord(point), m_State, m_SpotCookie, m_PointTexture, 0.5f);
    EXPECT_EQ(Vector("_WorldSpaceLightPos0"), Vector4f(1, 2, 3, 1));
    const ColorRGBAf& c = point.shaderRecord.color;
    EXPECT_EQ(Vector("_LightColor0"), Vector4f(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f));
    EXPECT_EQ(LightTexture(), 8u);
    EXPECT_EQ(LightKeywords(), "POINT");
    // The light matrix takes a world point at the range onto the unit sphere.
    int32_t matrix = -1;
    ASSERT_TRUE(GetBuiltinMatrixParamIndex("_LightMatrix0", matrix));
    const Vector3f atRange = m_Builtins.matrices[matrix].MultiplyPoint3(Vector3f(1, 2, 8));
    EXPECT_NEAR(Magnitude(atRange), 1.0f, 1e-5f);

    SharedLightData& spot = m_Data.Make(kLightSpot, Vector3f(0, 0, 0), 10.0f);
    SetupAdditiveLightConstants(MakeActiveRecord(spot), m_State, m_SpotCookie, m_PointTexture, 1.0f);
    EXPECT_EQ(LightKeywords(), "SPOT");
    EXPECT_EQ(LightTexture(), 7u);

    SharedLightData& sun = m_Data.Make(kLightDirectional, Vector3f(0, 0, 0), 10.0f, 1.0f, Vector3f(0, -1, 0));
    SetupAdditiveLightConstants(MakeActiveRecord(sun), m_State, m_SpotCookie, m_PointTexture, 1.0f);
    EXPECT_EQ(LightKeywords(), "DIRECTIONAL");
    const Vector4f& toSun = Vector("_WorldSpaceLightPos0");
    EXPECT_NEAR(toSun.y, 1.0f, 1e-6f);
    EXPECT_EQ(toSun.w, 0.0f);

    ActiveLight cookied = MakeActiveRecord(point);
    cookied.hasCookie = true;
    cookied.cookie.textureID = 99;
    SetupAdditiveLightConstants(cookied, m_State, m_SpotCookie, m_PointTexture, 1.0f);
    EXPECT_EQ(LightKeywords(), "POINT_COOKIE");
    EXPECT_EQ(LightTexture(), 99u);
}

TEST_F(LightConstantsTest, BaseAndVertexLitConstants)
{
    Build({{D, 0, 9}, {P, 0, 5}, {P, 0, 4}, {P, 0, 3}});
    const ForwardLightsBlock& block = Select(1);
    ASSERT_EQ(Describe(block), "p:1 v:1,2,3");
    SetupBaseLightConstants(block, m_State, m_SpotCookie, m_PointTexture);
    EXPECT_EQ(LightKeywords(), "DIRECTIONAL VERTEXLIGHT_ON");
    EXPECT_EQ(Vector("vexra_4LightPosX0"), Vector4f(1, 2, 3, 0));
    EXPECT_EQ(Vector("vexra_4LightAtten0"), Vector4f(0.25f, 0.25f, 0.25f, 1.0f));   // 25 / range^2; empty slot 1
    // The transition light comes back as the first vertex light with the rest of its weight.
    const float u = block.firstVertexLightBlend;
    ASSERT_LT(u, 1.0f);
    EXPECT_FLOAT_EQ(Vector("vexra_LightColor0").x, m_Lights[1].light->shaderRecord.color.r * (1.0f - u));
    EXPECT_EQ(Vector("vexra_LightColor3"), Vector4f(0, 0, 0, 0));

    // Without vertex lights the keyword goes, without a main light its constants are zero.
    Build({{P, 0, 5}});
    SetupBaseLightConstants(Select(4), m_State, m_SpotCookie, m_PointTexture);
    EXPECT_FALSE(m_Keywords.IsEnabled(kKeywordVertexLightOn));
    EXPECT_EQ(Vector("_WorldSpaceLightPos0"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(Vector("_LightColor0"), Vector4f(0, 0, 0, 0));

    // Vertex lit: view-space positions, spot terms, eight slots and the light keyword.
    Build({{P, 0, 3}, {kLightSpot, 0, 2}});
    m_Builtins.matrices[kShaderMatView].SetTranslate(Vector3f(0, 0, -10));
    SetupVertexLitLights(Select(4, kForwardLightsVertexLit), m_State);
    EXPECT_EQ(Vector("vexra_LightPosition0"), Vector4f(0, 0, -5, 1));
    EXPECT_EQ(Vector("vexra_LightPosition2"), Vector4f(0, 0, 1, 0));
    EXPECT_EQ(Vector("vexra_LightAtten0"), Vector4f(-1, 1, 0.25f, 100));
    EXPECT_NEAR(Vector("vexra_LightAtten1").x, std::cos(15.0f * 3.14159265f / 180.0f), 1e-6f);
    EXPECT_EQ(Vector("vexra_VertexLightParams"), Vector4f(2, 0, 1, 0));
    EXPECT_EQ(LightKeywords(), "SPOT");
}

// The spy keeps the scissor state it is given.
class ScissorKeepingDevice final : public SpyGfxDevice
{
public:
    void SetScissorRect(const RectInt& rect) override
    {
        scissor = rect;
        enabled = true;
    }
    void DisableScissor() override { enabled = false; }
    RectInt scissor{};
    bool enabled = false;
};

TEST(LightScissorTest, TheEyesRectangleInTheCamerasPixels)
{
    ActiveLight light;
    light.screenRects[0] = Rectf{0.25f, 0.5f, 0.5f, 0.25f};
    light.screenRects[1] = Rectf{0.0f, 0.0f, 0.5f, 0.5f};
    ScissorKeepingDevice device;
    const Rectf camera{10, 20, 200, 100};
    SetLightScissorRect(light, 1, camera, false, device);   // not stereo: the first eye's
    EXPECT_TRUE(device.enabled);
    EXPECT_EQ(device.scissor.x, 50);
    EXPECT_EQ(device.scissor.y, 50);
    EXPECT_EQ(device.scissor.width, 100);
    EXPECT_EQ(device.scissor.height, 25);
    light.stereo = true;
    SetLightScissorRect(light, 1, camera, true, device);    // the second eye's, moved by the origin
    EXPECT_EQ(device.scissor.x, 10);
    EXPECT_EQ(device.scissor.y, 20);
    EXPECT_EQ(device.scissor.width, 100);
    SetOrClearScissor(false, Rectf(), device);
    EXPECT_FALSE(device.enabled);
}

TEST(LightAttenuationTest, CurveAndTable)
{
    EXPECT_FLOAT_EQ(LightAttenuation(0.0f), 1.0f);
    EXPECT_NEAR(LightAttenuation(0.64f), 0.0588f, 1e-4f);
    EXPECT_NEAR(LightAttenuation(0.82f), (1.0f / 21.5f) * 0.5f, 1e-4f);
    EXPECT_NEAR(LightAttenuation(1.0f), 0.0f, 1e-6f);
    EXPECT_EQ(LightAttenuation(1.5f), 0.0f);
    const float d2[4] = {0, 1, 4, 100};
    const float r2[4] = {1, 1, 100, 100};
    float out[4];
    LightAttenuation4(d2, r2, out);
    EXPECT_FLOAT_EQ(out[1], 1.0f / 26.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f / 26.0f);
    EXPECT_EQ(LightTableValue(1), 1000.0f);
    EXPECT_EQ(LightTableValue(2), -1000.0f);
    EXPECT_EQ(IsNonZero(-3), 1);
    EXPECT_EQ(IsNonZero(0), 0);
}
}  // namespace
