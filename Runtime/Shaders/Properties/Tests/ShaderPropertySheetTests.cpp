/*
 * Checks that names map to stable ids and that a sheet keeps values apart by id and kind. The
 * sheet test runs as one sequence, so each step relies on the properties left by the earlier ones.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Shaders/Properties/ShaderPropertySheet.h"

TEST(ShaderPropertyName, IdsAreStablePerName)
{
    const int32_t color = ShaderPropertyName::Find("_Color");
    EXPECT_EQ(color, ShaderPropertyName::Find("_Color"));
    // Names are case-sensitive.
    EXPECT_NE(color, ShaderPropertyName::Find("_color"));
    EXPECT_STREQ("_Color", ShaderPropertyName::GetName(color));
    EXPECT_EQ(-1, ShaderPropertyName::Find(""));
    EXPECT_EQ(-1, ShaderPropertyName::Find(nullptr));
    EXPECT_STREQ("", ShaderPropertyName::GetName(-5));
}

TEST(ShaderPropertySheet, ValuesAreKeptPerNameAndKind)
{
    ShaderPropertySheet sheet;
    const int32_t id = ShaderPropertyName::Find("_Value");
    sheet.SetFloat(id, 2.0f);
    sheet.SetVector(id, Vector4f(1, 2, 3, 4));   // another kind: its own property
    sheet.SetFloat(id, 3.0f);                    // replaces
    EXPECT_EQ(2, sheet.GetPropertyCount());
    ShaderPropertySheet::Value value;
    ASSERT_TRUE(sheet.Find(id, kShaderPropertyFloat, value));
    EXPECT_EQ(1, value.count);
    EXPECT_EQ(3.0f, *static_cast<const float*>(value.data));
    ASSERT_TRUE(sheet.Find(id, kShaderPropertyVector, value));
    EXPECT_EQ(3.0f, static_cast<const Vector4f*>(value.data)->z);
    EXPECT_FALSE(sheet.Find(id, kShaderPropertyMatrix, value));

    const float values[3] = {5, 6, 7};
    // Going from one float to three drops the old record and appends a new one at offset 20, after
    // the 4-byte float and the 16-byte vector.
    sheet.SetArray(id, kShaderPropertyFloat, values, 3, kShaderPropertySourceDeferred2);
    ASSERT_TRUE(sheet.Find(id, kShaderPropertyFloat, value));
    EXPECT_EQ(3, value.count);
    EXPECT_EQ(kShaderPropertySourceDeferred2, value.source);
    EXPECT_EQ(7.0f, static_cast<const float*>(value.data)[2]);
    // The vector is still intact after the float array moved.
    ASSERT_TRUE(sheet.Find(id, kShaderPropertyVector, value));
    EXPECT_EQ(4.0f, static_cast<const Vector4f*>(value.data)->w);

    auto* matrices = static_cast<Matrix4x4f*>(sheet.AddArrayProperty(id, kShaderPropertyMatrix, 2));
    ASSERT_NE(nullptr, matrices);
    // The last float of the second matrix, so the zeroing must reach the end of the array.
    EXPECT_EQ(0.0f, matrices[1][15]);
    // A negative count is refused before the existing matrix array is looked up, so that array
    // stays.
    EXPECT_EQ(nullptr, sheet.AddArrayProperty(id, kShaderPropertyMatrix, -1));
    sheet.Clear();
    EXPECT_FALSE(sheet.Has(id, kShaderPropertyFloat));
}
