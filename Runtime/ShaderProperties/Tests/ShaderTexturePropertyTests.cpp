// Texture properties of a sheet: the record, its "_ST", "_TexelSize" and "_HDR" vectors made and
// found through cached positions, dimension checks, copies between sheets and cleared references.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
int32_t PropertyID(const char* text)
{
    return ShaderPropertyName::Find(text);
}

// The vector of that name (NaNs when absent) and whether it is marked derived.
Vector4f VectorOf(const ShaderPropertySheet& sheet, const char* name)
{
    const int32_t index = sheet.FindPropertyIndex(PropertyID(name), kShaderPropertyVector);
    // NaN equals nothing, itself included, so an absent vector fails a comparison instead of
    // matching by chance.
    return index >= 0 ? sheet.GetVector(index) : Vector4f(NAN, NAN, NAN, NAN);
}
bool IsDerived(const ShaderPropertySheet& sheet, const char* name)
{
    const int32_t index = sheet.FindPropertyIndex(PropertyID(name), kShaderPropertyVector);
    return index >= 0 && (sheet.GetDescriptor(index) & kShaderPropDerivedFlag) != 0;
}
int32_t VectorCount(const ShaderPropertySheet& sheet)
{
    // The types lie one after another, so the vectors end where the next type starts. Derived
    // vectors are counted too.
    return sheet.GetTypeStart(kShaderPropertyVector + 1) - sheet.GetTypeStart(kShaderPropertyVector);
}

TEST(ShaderTextureProperties, AddingMakesTheThreeDerivedVectors)
{
    ShaderPropertySheet sheet;
    const int32_t id = PropertyID("_MainTex");
    // The result is the position of the record that GetTextureValue takes, the same kind that
    // FindProperty gives, and not a property index.
    const int32_t offset = sheet.AddTextureProperty(id, PropertyID("white"), 2);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), VectorOf(sheet, "_MainTex_ST"));
    EXPECT_EQ(Vector4f(1, 1, 1, 1), VectorOf(sheet, "_MainTex_TexelSize"));
    EXPECT_EQ(Vector4f(1, 1, 0, 0), VectorOf(sheet, "_MainTex_HDR"));
    for (const char* name : {"_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"})
        EXPECT_TRUE(IsDerived(sheet, name)) << name;
    const ShaderTextureValue record = sheet.GetTextureValue(offset);
    EXPECT_EQ(2, record.expectedDimension);
    EXPECT_EQ(PropertyID("white"), record.defaultTexture);
    // The record caches where its vectors are. They were made in this order in a sheet with no
    // others, hence 0, 1 and 2.
    EXPECT_EQ(std::vector<int32_t>({0, 1, 2}),
              std::vector<int32_t>({record.scaleOffsetIndex, record.texelSizeIndex, record.decodeIndex}));
}

TEST(ShaderTextureProperties, ScaleOffsetSnapsWithinOneMillionth)
{
    ShaderPropertySheet sheet;
    const int32_t id = PropertyID("_Detail");
    // Snapping works on pairs: scale goes to 1 and offset to 0 only if both members are within
    // 0.000001. Here both scales are 0.0000005 away from 1.
    sheet.SetTextureScaleOffset(id, 1.0000005f, 0.9999995f, 0.0000004f, 0.0f);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), VectorOf(sheet, "_Detail_ST"));
    // Each pair now has a member that is far off, 2.0 and 0.5, so its close neighbour is kept as
    // given.
    sheet.SetTextureScaleOffset(id, 1.0000005f, 2.0f, 0.5f, 0.0000004f);
    EXPECT_EQ(Vector4f(1.0000005f, 2.0f, 0.5f, 0.0000004f), VectorOf(sheet, "_Detail_ST"));
    // Writing y alone tests the scale pair again: the stored x of 1.0000005 was kept only because
    // y was 2, and now both snap. The offset pair stays because z is 0.5.
    sheet.SetTextureScaleOffsetComponent(id, 1, 1.0000001f);   // snaps with its neighbour
    EXPECT_EQ(Vector4f(1, 1, 0.5f, 0.0000004f), VectorOf(sheet, "_Detail_ST"));
}

TEST(ShaderTextureProperties, DerivedPositionsSurviveOtherTypesAndDimensionsAreChecked)
{
    ShaderPropertySheet sheet;
    const int32_t id = PropertyID("_Env");
    sheet.AddTextureProperty(id, -1, 2);
    sheet.SetVector(PropertyID("_Tint"), Vector4f(9, 9, 9, 9));
    sheet.SetFloat(PropertyID("_A"), 1);
    // Two floats ahead of the vectors shift the vectors' indices by 2, so the cached positions
    // must not lead to the wrong entries afterwards.
    sheet.SetFloat(PropertyID("_B"), 2);   // the vector range moves
    const int32_t vectors = VectorCount(sheet);
    ShaderTextureDescription cube;
    cube.textureID = 44;
    cube.dimension = 4;
    cube.texelSize = Vector4f(0.25f, 0.25f, 4, 4);
    cube.decode = Vector4f(2, 1, 0, 0);
    LogCapture log;
    // A cubemap, dimension 4, meets a property that expects 2. The mismatch is logged but does not
    // stop the binding.
    sheet.SetTextureFromDescription(id, &cube);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Error assigning cubemap texture to 2D texture property '_Env': Dimensions must match",
              std::string(log.Messages()[0].message.c_str()));
    EXPECT_EQ(44u, sheet.GetTextureValue(sheet.FindProperty(id)).textureID);   // bound all the same
    // Still four vectors, the three derived ones and "_Tint": the new values went into existing
    // entries, and "_Tint" keeping its nines shows that no neighbour was hit.
    EXPECT_EQ(vectors, VectorCount(sheet));
    EXPECT_EQ(Vector4f(0.25f, 0.25f, 4, 4), VectorOf(sheet, "_Env_TexelSize"));
    EXPECT_EQ(Vector4f(2, 1, 0, 0), VectorOf(sheet, "_Env_HDR"));
    EXPECT_EQ(Vector4f(9, 9, 9, 9), VectorOf(sheet, "_Tint"));
    // None binds nothing and writes the defaults back.
    sheet.SetTextureFromDescription(id, nullptr);
    EXPECT_EQ(0u, sheet.GetTextureValue(sheet.FindProperty(id)).textureID);
    EXPECT_EQ(Vector4f(1, 1, 1, 1), VectorOf(sheet, "_Env_TexelSize"));
    // The texel size is (1 / width, 1 / height, width, height). Both reciprocals are exact in
    // binary, so the comparison needs no tolerance.
    sheet.SetTextureFromId(id, 7, 256, 128, 1.0f / 256, 1.0f / 128);
    EXPECT_EQ(Vector4f(1.0f / 256, 1.0f / 128, 256, 128), VectorOf(sheet, "_Env_TexelSize"));
    EXPECT_EQ(1u, log.Count());   // 2D into a 2D property
}

TEST(ShaderTextureProperties, BindingOnlyMakesNoVectorsAndCopiesBringThem)
{
    ShaderPropertySheet block;
    const int32_t id = PropertyID("_BumpMap");
    block.SetTextureBinding(id, 5, 2);
    EXPECT_EQ(0, VectorCount(block));
    ShaderTextureDescription bump;
    bump.textureID = 5;
    bump.dimension = 2;
    bump.texelSize = Vector4f(0.5f, 0.5f, 2, 2);
    // The description is written to a record given by its position, so the property has to exist;
    // the binding above made it.
    block.SetTextureDescriptionAt(block.FindProperty(id), id, &bump);
    EXPECT_EQ(2, VectorCount(block));   // "_TexelSize" and "_HDR", no "_ST"
    EXPECT_TRUE(std::isnan(VectorOf(block, "_BumpMap_ST").x));

    ShaderPropertySheet material;
    // This float makes the material's vectors start at index 1 while the block's start at 0, so an
    // index taken from the block need not fit here.
    material.SetFloat(PropertyID("_Gloss"), 0.5f);
    material.CopyTexturePropertyFrom(id, block);
    EXPECT_EQ(5u, material.GetTextureValue(material.FindProperty(id)).textureID);
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 2, 2), VectorOf(material, "_BumpMap_TexelSize"));
    EXPECT_TRUE(IsDerived(material, "_BumpMap_TexelSize"));
    // The next write finds the copied vectors by name instead of adding more.
    const int32_t vectors = VectorCount(material);
    bump.texelSize = Vector4f(0.125f, 0.125f, 8, 8);
    material.SetTextureFromDescription(id, &bump);
    EXPECT_EQ(vectors, VectorCount(material));
    EXPECT_EQ(Vector4f(0.125f, 0.125f, 8, 8), VectorOf(material, "_BumpMap_TexelSize"));

    // Clearing one texture's id leaves the others bound.
    material.SetTextureBinding(PropertyID("_Other"), 6, 2);
    // The argument is a texture id, not a property name. A record holding 5 goes back to 0, while
    // its property stays in the sheet.
    material.ClearTextureReferences(5);
    EXPECT_EQ(0u, material.GetTextureValue(material.FindProperty(id)).textureID);
    EXPECT_EQ(6u, material.GetTextureValue(material.FindProperty(PropertyID("_Other"))).textureID);
}
}  // namespace
