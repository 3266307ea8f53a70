#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Shaders/PerlinNoise.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

using ShaderBindingsTest = BindingsTest;

TEST_F(ShaderBindingsTest, PropertyToIDGivesTheNamesIdAndMinusOneForNull)
{
    EXPECT_EQ(-1, ICall_Shader_PropertyToID(static_cast<ScriptingStringPtr>(nullptr)));
    const int32_t id = ICall_Shader_PropertyToID(cv::Str("_ScriptColor").Get());
    EXPECT_EQ(ShaderPropertyName::Find("_ScriptColor"), id);
    EXPECT_EQ(id, ICall_Shader_PropertyToID(cv::Str("_ScriptColor").Get()));
    EXPECT_EQ(0, ICall_Shader_PropertyToID(cv::Str("").Get()));
    EXPECT_EQ(static_cast<int32_t>(0x40000000u + 73), ICall_Shader_PropertyToID(cv::Str("_Time").Get()));
}

TEST_F(ShaderBindingsTest, PerlinNoiseIsMappedForScripts)
{
    const float points[][2] = {{0.0f, 0.0f}, {0.3f, 0.7f}, {12.5f, -4.25f}};
    for (const auto& p : points)
        EXPECT_FLOAT_EQ((Mathf::PerlinNoise(p[0], p[1]) + 0.69f) / 1.483f, ICall_Mathf_PerlinNoise(p[0], p[1]));
    EXPECT_FLOAT_EQ(0.69f / 1.483f, ICall_Mathf_PerlinNoise(2.0f, 3.0f));
}
