// Texture objects set on property sheets: the stored id and data size, the texel size and decode
// vectors, property blocks, and the global sheet dropping a cleaned-up texture.
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"
#include "Runtime/Textures/TextureShaderProperties.h"

namespace
{
Vector4f VectorOf(const ShaderPropertySheet& sheet, const char* name)
{
    const int32_t index = sheet.FindPropertyIndex(ShaderPropertyName::Find(name), kShaderPropertyVector);
    return index >= 0 ? sheet.GetVector(index) : Vector4f(-1, -1, -1, -1);
}

TEST_F(TextureTest, TexturesGiveTheirPropertiesIdSizeAndDecodeValues)
{
    Texture2D* texture = MakeRGBA(256, 128, false);
    texture->SetLightmapFormat(4);
    ShaderPropertySheet sheet;
    const int32_t id = ShaderPropertyName::Find("_MainTex");
    SetTextureProperty(sheet, id, texture);
    const ShaderTextureValue record = sheet.GetTextureValue(sheet.FindProperty(id));
    EXPECT_EQ(texture->GetTextureID(), record.textureID);
    EXPECT_EQ(kTexDim2D, record.dimension);
    EXPECT_EQ(Vector4f(1.0f / 256, 1.0f / 128, 256, 128), VectorOf(sheet, "_MainTex_TexelSize"));
    EXPECT_EQ(Vector4f(2, 1, -1, 0), VectorOf(sheet, "_MainTex_HDR"));
    EXPECT_EQ(Vector4f(1, 1, 0, 0), VectorOf(sheet, "_MainTex_ST"));
    SetTexturePropertyWithScaleOffset(sheet, id, texture, 2, 3, 0.5f, 0, false);
    EXPECT_EQ(Vector4f(2, 3, 0.5f, 0), VectorOf(sheet, "_MainTex_ST"));
    SetTextureProperty(sheet, id, nullptr);
    EXPECT_EQ(0u, sheet.GetTextureValue(sheet.FindProperty(id)).textureID);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), VectorOf(sheet, "_MainTex_HDR"));
    EXPECT_EQ(Vector4f(2, 3, 0.5f, 0), VectorOf(sheet, "_MainTex_ST"));  // untouched

    // A property block gets the texel size and decode vectors with its first texture, no "_ST".
    ShaderPropertySheet block;
    SetPropertyBlockTexture(block, id, texture);
    EXPECT_EQ(1, block.GetTypeStart(kShaderPropertyTexture + 1) - block.GetTypeStart(kShaderPropertyTexture));
    EXPECT_EQ(2, block.GetTypeStart(kShaderPropertyVector + 1) - block.GetTypeStart(kShaderPropertyVector));
    EXPECT_EQ(Vector4f(-1, -1, -1, -1), VectorOf(block, "_MainTex_ST"));

    // A cube map on a 2D property is reported and bound all the same.
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, -1, 0));
    ShaderPropertySheet declared;
    const int32_t env = ShaderPropertyName::Find("_Env");
    declared.AddTextureProperty(env, -1, kTexDim2D);
    LogCapture log;
    SetTextureProperty(declared, env, cube);
    EXPECT_EQ("Error assigning cubemap texture to 2D texture property '_Env': Dimensions must match",
              std::string(log.Messages().empty() ? "" : log.Messages()[0].message.c_str()));
    EXPECT_EQ(cube->GetTextureID(), declared.GetTextureValue(declared.FindProperty(env)).textureID);

    // The global values drop a texture when it is cleaned up.
    ShaderPropertySheet global;
    SetGlobalShaderProperties(&global);
    SetTextureProperty(global, id, texture);
    SetTextureProperty(global, env, cube);
    const TextureID cubeID = cube->GetTextureID();
    texture->MainThreadCleanup();
    EXPECT_EQ(0u, global.GetTextureValue(global.FindProperty(id)).textureID);
    EXPECT_EQ(cubeID, global.GetTextureValue(global.FindProperty(env)).textureID);
    SetGlobalShaderProperties(nullptr);
}
}  // namespace
