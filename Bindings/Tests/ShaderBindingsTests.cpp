/*
 * Calls the script-facing shader and noise entry points directly and compares their results with
 * the engine's native state: the property name table, the shader name map, the global keyword set
 * and the global property sheet. Property ids link the parts, since a name is turned into an id
 * first and the global setters take that id. The name map, keyword set and sheet are shared by the
 * process, so the tests change them in place and read them back through native calls.
 */
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/ShaderScripting.h"
#include "Runtime/Shaders/PerlinNoise.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

using ShaderBindingsTest = BindingsTest;

TEST_F(ShaderBindingsTest, PropertyToIDGivesTheNamesIdAndMinusOneForNull)
{
    EXPECT_EQ(-1, ICall_Shader_PropertyToID(static_cast<ScriptingStringPtr>(nullptr)));
    // The script call comes before the native lookup, so the equality below shows that both use
    // one name table; the repeated call shows that an id is stable.
    const int32_t id = ICall_Shader_PropertyToID(cv::Str("_ScriptColor").Get());
    EXPECT_EQ(ShaderPropertyName::Find("_ScriptColor"), id);
    EXPECT_EQ(id, ICall_Shader_PropertyToID(cv::Str("_ScriptColor").Get()));
    // An empty name is a valid name with id 0, unlike null, which gives -1.
    EXPECT_EQ(0, ICall_Shader_PropertyToID(cv::Str("").Get()));
    // Built-in names have ids in a range of their own: here 0x40000000 + 73 = 1073741897.
    EXPECT_EQ(static_cast<int32_t>(0x40000000u + 73), ICall_Shader_PropertyToID(cv::Str("_Time").Get()));
}

TEST_F(ShaderBindingsTest, PerlinNoiseIsMappedForScripts)
{
    const float points[][2] = {{0.0f, 0.0f}, {0.3f, 0.7f}, {12.5f, -4.25f}};
    // The script result is the native noise shifted and scaled: a raw -0.69 becomes 0 and a raw
    // 0.793 becomes 1.
    for (const auto& p : points)
        EXPECT_FLOAT_EQ((::Mathf::PerlinNoise(p[0], p[1]) + 0.69f) / 1.483f, ICall_Mathf_PerlinNoise(p[0], p[1]));
    // Gradient noise is zero at whole-number coordinates, so only the shift is left: 0.69 / 1.483,
    // about 0.465.
    EXPECT_FLOAT_EQ(0.69f / 1.483f, ICall_Mathf_PerlinNoise(2.0f, 3.0f));
}

TEST_F(ShaderBindingsTest, FindLooksTheNameUpInTheShaderNameMap)
{
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Shader::Find(System.String)"),
              reinterpret_cast<cv::InternalFunction>(&Shader_Find));
    // Without a name map nothing is found.
    EXPECT_EQ(ICall_Shader_Find(cv::Str("Test/Found").Get()), nullptr);

    Shader* shader = MapShader("Test/Found");
    ScriptingObject* found = ICall_Shader_Find(cv::Str("Test/Found").Get());
    EXPECT_EQ(Native(found), shader);
    // Find returns the shader's existing wrapper, so scripts can compare the results by reference.
    EXPECT_EQ(found, Wrap(shader));
    EXPECT_EQ(ICall_Shader_Find(cv::Str("Test/Missing").Get()), nullptr);
    EXPECT_EQ(ICall_Shader_Find(static_cast<ScriptingStringPtr>(nullptr)), nullptr);
    // A shader that never got a runtime form runs on the error shader's: not supported.
    EXPECT_EQ(ICall_Shader_get_isSupported(found), shader->GetIsSupported() ? 1 : 0);
    // Empties the manager slot again, because the first lookup of this test counts on there being
    // no name map.
    SetGameManager(kScriptMapper, nullptr);
    EXPECT_MANAGED_THROW(ICall_Shader_get_isSupported(static_cast<ScriptingObject*>(nullptr)),
                         System::NullReferenceException, "");
}

TEST_F(ShaderBindingsTest, KeywordCallsChangeTheGlobalKeywordSet)
{
    ICall_Shader_EnableKeyword(cv::Str("SCRIPT_KEYWORD_ON").Get());
    EXPECT_TRUE(ShaderScripting::IsKeywordEnabled("SCRIPT_KEYWORD_ON"));
    EXPECT_TRUE(GetDefaultPassContext().m_EnabledKeywords.IsEnabled(ShaderKeywords::GetIndex("SCRIPT_KEYWORD_ON")));
    ICall_Shader_EnableKeyword(static_cast<ScriptingStringPtr>(nullptr));   // ignored
    ICall_Shader_DisableKeyword(static_cast<ScriptingStringPtr>(nullptr));
    // Still enabled, so the null disable did not clear the set.
    EXPECT_TRUE(ShaderScripting::IsKeywordEnabled("SCRIPT_KEYWORD_ON"));
    ICall_Shader_DisableKeyword(cv::Str("SCRIPT_KEYWORD_ON").Get());
    EXPECT_FALSE(ShaderScripting::IsKeywordEnabled("SCRIPT_KEYWORD_ON"));
}

TEST_F(ShaderBindingsTest, GlobalSettersWriteTheGlobalSheetByPropertyID)
{
    // Without a global sheet the setters do nothing; with one they write it.
    ShaderPropertySheet* previous = GetGlobalShaderProperties();
    SetGlobalShaderProperties(nullptr);
    // No sheet is set at this point, so the call has to return without writing.
    VexraEngine::Shader::SetGlobalVectorImpl(0, Vector4f(1, 2, 3, 4));
    ShaderPropertySheet own;
    SetGlobalShaderProperties(&own);
    ShaderPropertySheet* sheet = &own;
    const int32_t vector = ShaderPropertyName::Find("_ScriptGlobalVector");
    const int32_t color = ShaderPropertyName::Find("_ScriptGlobalColor");
    const int32_t matrix = ShaderPropertyName::Find("_ScriptGlobalMatrix");
    const int32_t value = ShaderPropertyName::Find("_ScriptGlobalFloat");
    VexraEngine::Shader::SetGlobalVectorImpl(vector, Vector4f(1, 2, 3, 4));
    VexraEngine::Shader::SetGlobalColorImpl(color, ColorRGBAf(0.5f, 0.25f, 1, 0.75f));
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(5, 6, 7));
    VexraEngine::Shader::SetGlobalMatrixImpl(matrix, moved);
    VexraEngine::Shader::SetGlobalFloatImpl(value, 0.125f);
    const int32_t vectorAt = sheet->FindPropertyIndex(vector, kShaderPropertyVector);
    // A colour is stored as a four-component vector, so it is looked up under the vector type.
    const int32_t colorAt = sheet->FindPropertyIndex(color, kShaderPropertyVector);
    const int32_t matrixAt = sheet->FindPropertyIndex(matrix, kShaderPropertyMatrix);
    const int32_t floatAt = sheet->FindPropertyIndex(value, kShaderPropertyFloat);
    // The indexes are used to read the sheet below, so a negative one, meaning not found, has to
    // stop the test here.
    ASSERT_GE(vectorAt, 0);
    ASSERT_GE(colorAt, 0);
    ASSERT_GE(matrixAt, 0);
    ASSERT_GE(floatAt, 0);
    EXPECT_EQ(sheet->GetVector(vectorAt), Vector4f(1, 2, 3, 4));
    // A colour keeps the value as given, marked as a gamma value; a vector is not marked.
    EXPECT_EQ(sheet->GetVector(colorAt), Vector4f(0.5f, 0.25f, 1, 0.75f));
    EXPECT_NE(sheet->GetDescriptor(colorAt) & kShaderPropGammaFlag, 0u);
    EXPECT_EQ(sheet->GetDescriptor(vectorAt) & kShaderPropGammaFlag, 0u);
    EXPECT_EQ(sheet->GetMatrix(matrixAt).GetPosition(), Vector3f(5, 6, 7));
    // 0.125 is a power of two and exact in a float, so plain equality is enough.
    EXPECT_EQ(sheet->GetFloat(floatAt), 0.125f);
    SetGlobalShaderProperties(previous);
}
