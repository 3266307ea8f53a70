/*
 * Checks the property lookups, the time built-ins, the billboard constants and the Perlin noise.
 * The lookup tests fill two sheets and a built-in block by hand, then compare the source, index
 * and data of each result. The billboard tests share one keyword for the camera-facing mode and
 * read the constants back from the block. Expected numbers are worked out by hand or recomputed
 * with the standard math functions, so a change in a formula shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Shaders/BillboardConstants.h"
#include "Runtime/Shaders/PerlinNoise.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"

namespace
{
int32_t Name(const char* text)
{
    return ShaderPropertyName::Find(text);
}

// Copies the bytes because data is untyped; the result has to point at four readable bytes at
// least.
float FloatAt(const LookupResult& r)
{
    float value;
    std::memcpy(&value, r.data, 4);
    return value;
}
}  // namespace

TEST(ShaderPropertyLookup, MaterialThenGlobalThenBuiltinThenDefault)
{
    ShaderPropertySheet material, global;
    global.SetFloat(Name("_OnlyGlobal"), 2.0f);
    // Set in both sheets with different values, so the result shows that the material wins.
    global.SetFloat(Name("_Both"), 3.0f);
    material.SetFloat(Name("_Both"), 4.0f);
    BuiltinShaderParamValues builtins;
    builtins.SetVector(kShaderVecTime, Vector4f(1, 2, 3, 4));

    LookupResult r = LookupFloatProperty(&material, &global, Name("_OnlyGlobal"), &builtins);
    EXPECT_EQ(kShaderPropertySourceGlobal, r.source);
    EXPECT_EQ(2.0f, FloatAt(r));
    r = LookupFloatProperty(&material, &global, Name("_Both"), &builtins);
    EXPECT_EQ(kShaderPropertySourceMaterial, r.source);
    EXPECT_EQ(4.0f, FloatAt(r));
    r = LookupVectorProperty(&material, &global, Name("_Time"), &builtins);
    EXPECT_EQ(kShaderPropertySourceBuiltin, r.source);
    // For a built-in the index is the position in the vector array, not an offset into a sheet.
    EXPECT_EQ(kShaderVecTime, r.index);
    EXPECT_EQ(2.0f, static_cast<const Vector4f*>(r.data)->y);
    r = LookupVectorProperty(&material, &global, Name("vexra_LightColor"), &builtins);
    EXPECT_EQ(8, r.count) << "an array name carries its length";

    r = LookupMatrixProperty(&material, &global, Name("_Missing"), &builtins);
    EXPECT_EQ(kShaderPropertySourceNotFound, r.source);
    EXPECT_EQ(-1, r.index);
    // The corner element tells the identity default from a block of zeros.
    EXPECT_EQ(1.0f, static_cast<const Matrix4x4f*>(r.data)->Get(3, 3));
    r = LookupVectorProperty(&material, &global, -1, &builtins);
    // Id -1 and a name that nothing holds both give defaults, yet they report different sources.
    EXPECT_EQ(kShaderPropertySourceNoProperty, r.source);
    EXPECT_EQ(0.0f, static_cast<const Vector4f*>(r.data)->w);

    // Handle 0 in the material must let the search reach handle 7 in the global sheet.
    material.SetBuffer(Name("_Buf"), 0);
    global.SetBuffer(Name("_Buf"), 7);
    r = LookupBufferProperty(&material, &global, Name("_Buf"));
    EXPECT_EQ(kShaderPropertySourceGlobal, r.source) << "an empty buffer entry is no hit";
    global.SetBuffer(Name("_Buf"), 0);
    EXPECT_EQ(kShaderPropertySourceNotFound, LookupBufferProperty(&material, &global, Name("_Buf")).source);
}

TEST(ShaderPropertyLookup, TexturesFallBackByDimension)
{
    BuiltinShaderParamValues builtins;
    const int32_t white = Name("white");
    // Masking off the top two bits, which hold the kind, leaves the slot index. The first of the
    // four values, 2, is the dimension that lookups compare.
    builtins.textures[white & 0x3FFFFFFF] = BuiltinTextureSlot{91, {2, 1, 0, -1}};
    ShaderPropertySheet material, global;
    const int32_t id = Name("_MainTex");
    // The entry is declared with dimension 2 but then bound to a texture of dimension 4, so a
    // request for 2 has to skip texture 12 and use the default.
    ShaderTextureValue cube = MakeDefaultTextureEntry(2, "white");
    cube.textureID = 12;
    cube.dimension = 4;
    material.SetTextureValue(id, cube);

    LookupResult r = LookupTextureProperty(&material, &global, id, 4, &builtins);
    EXPECT_EQ(kShaderPropertySourceMaterial, r.source);
    r = LookupTextureProperty(&material, &global, id, 2, &builtins);
    EXPECT_EQ(kShaderPropertySourceBuiltin, r.source) << "the entry's default texture";
    EXPECT_EQ(91u, static_cast<const BuiltinTextureSlot*>(r.data)->textureID);

    ShaderTextureValue plain = cube;
    // Without a default texture the material entry has nothing of dimension 2 to offer, and the
    // global sheet is reached.
    plain.defaultTexture = -1;
    material.SetTextureValue(id, plain);
    global.SetTextureBinding(id, 33, 2);
    r = LookupTextureProperty(&material, &global, id, 2, &builtins);
    EXPECT_EQ(kShaderPropertySourceGlobal, r.source);
    // Texture 0 is no hit in the global sheet either, so the default record for dimension 2 comes
    // back.
    global.SetTextureBinding(id, 0, 2);
    r = LookupTextureProperty(&material, &global, id, 2, &builtins);
    EXPECT_EQ(kShaderPropertySourceNotFound, r.source);
    EXPECT_EQ(2, static_cast<const ShaderTextureValue*>(r.data)->dimension);
    EXPECT_EQ(0u, static_cast<const ShaderTextureValue*>(r.data)->textureID);

    // The id itself names a built-in texture, so null sheets do not matter. Dimension 1 accepts
    // the slot's 2, while the request for 3 below finds no match.
    r = LookupTextureProperty(nullptr, nullptr, white, 1, &builtins);
    EXPECT_EQ(kShaderPropertySourceBuiltin, r.source);
    EXPECT_EQ(kShaderPropertySourceNotFound, LookupTextureProperty(nullptr, nullptr, white, 3, &builtins).source);
}

TEST(ShaderPropertyLookup, TimeBuiltins)
{
    BuiltinShaderParamValues b;
    // The override 10 wins over the time 0. The deltas 0 and 1 lie outside the range and clamp to
    // 0.005 and 0.2, with reciprocals 200 and 5.
    SetShaderTimeBuiltins(b, 10.0f, 0.0, 0.0, 0.0f, 1.0f);
    const Vector4f& pi = b.vectors[kShaderVecPiTime];
    // Remainders after whole turns of pi: 10 - 3 pi, 20 - 6 pi, 30 - 9 pi and 40 - 12 pi.
    EXPECT_NEAR(0.575f, pi.x, 1e-3f);
    EXPECT_NEAR(1.150f, pi.y, 1e-3f);
    EXPECT_NEAR(1.726f, pi.z, 1e-3f);
    EXPECT_NEAR(2.301f, pi.w, 1e-3f);
    EXPECT_FLOAT_EQ(0.5f, b.vectors[kShaderVecTime].x);
    EXPECT_FLOAT_EQ(30.0f, b.vectors[kShaderVecTime].w);
    EXPECT_FLOAT_EQ(std::sin(10.0f / 8.0f), b.vectors[kShaderVecSinTime].x);
    EXPECT_FLOAT_EQ(std::cos(10.0f), b.vectors[kShaderVecCosTime].w);
    const Vector4f& delta = b.vectors[kShaderVecDeltaTime];
    EXPECT_FLOAT_EQ(0.005f, delta.x);
    EXPECT_FLOAT_EQ(200.0f, delta.y);
    EXPECT_FLOAT_EQ(0.2f, delta.z);
    EXPECT_FLOAT_EQ(5.0f, delta.w);
    SetShaderTimeBuiltins(b, -1.0f, 4.0, 0.5, 0.1f, 0.1f);   // no override: the manager's time
    EXPECT_FLOAT_EQ(4.5f, b.vectors[kShaderVecTime].y);
}

TEST(BillboardConstants, DirectionsAndHeading)
{
    const float pi = 3.14159265f;
    // r0 and r2 are rows 0 and 2 of the matrix; t, n and angle are the expected tangent, normal
    // and heading. In these rows the heading equals atan2(n.z, n.x) wrapped to 0 up to 2 pi: n =
    // (0, 0, -1) gives -pi / 2 and so 3 pi / 2. Except for the straight-down row, n is r2 and t is
    // (-n.z, 0, n.x).
    const struct
    {
        float r0[3], r2[3];
        float t[3], n[3];
        float angle;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 1}, pi / 2},
        {{0.5f, 0.2f, 0}, {0, 1, 0}, {0.5f, 0.2f, 0}, {0, 0, -1}, 3 * pi / 2},   // straight down: first row as is
        {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0},
        {{1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, pi},
        {{1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, -1}, 3 * pi / 2},
    };
    for (const auto& c : cases)
    {
        // Just the first three elements of rows 0 and 2 are replaced; the rest stays identity.
        Matrix4x4f m = Matrix4x4f::identity;
        for (int i = 0; i < 3; ++i)
        {
            m.Get(0, i) = c.r0[i];
            m.Get(2, i) = c.r2[i];
        }
        ShaderKeywordSet keywords;
        BuiltinShaderParamValues b;
        const float angle = SetBillboardShaderParams(keywords, b, true, m, Vector3f(1, 2, 3));
        EXPECT_NEAR(c.angle, angle, 1e-5f);
        const Vector4f& t = b.vectors[kShaderVecBillboardTangent];
        const Vector4f& n = b.vectors[kShaderVecBillboardNormal];
        EXPECT_NEAR(c.t[0], t.x, 1e-6f);
        EXPECT_NEAR(c.t[1], t.y, 1e-6f);
        EXPECT_NEAR(c.t[2], t.z, 1e-6f);
        EXPECT_NEAR(c.n[0], n.x, 1e-6f);
        EXPECT_NEAR(c.n[2], n.z, 1e-6f);
        // The position fills x, y and z and the returned heading w. An exact comparison works
        // because w has to be the same float that was returned.
        EXPECT_EQ(Vector4f(1, 2, 3, angle), b.vectors[kShaderVecBillboardCameraParams]);
        EXPECT_TRUE(keywords.IsEnabled(GetBillboardFaceCameraPosKeyword()));
    }
}

TEST(BillboardConstants, ScopesRestoreWhatTheyFound)
{
    ShaderKeywordSet keywords;
    BuiltinShaderParamValues b;
    b.SetVector(kShaderVecBillboardTangent, Vector4f(7, 7, 7, 7));
    {
        // Set is not called on this scope, so its end must not write back the 7s it found.
        BillboardConstantsScope untouched(keywords, b);
        b.SetVector(kShaderVecBillboardTangent, Vector4f(8, 8, 8, 8));   // someone else's change stays
    }
    EXPECT_EQ(8.0f, b.vectors[kShaderVecBillboardTangent].x);
    // Runs with the keyword on and off beforehand, since restoring has to switch it on again in
    // one case and off in the other.
    for (const bool before : {true, false})
    {
        if (before)
            keywords.Enable(GetBillboardFaceCameraPosKeyword());
        else
            keywords.Disable(GetBillboardFaceCameraPosKeyword());
        {
            BillboardConstantsScope scope(keywords, b);
            scope.Set(!before, Matrix4x4f::identity, Vector3f(0, 0, 0));
            EXPECT_EQ(!before, keywords.IsEnabled(GetBillboardFaceCameraPosKeyword()));
        }
        EXPECT_EQ(before, keywords.IsEnabled(GetBillboardFaceCameraPosKeyword()));
        // The tangent must read 8 again after the scope has set its own constants.
        EXPECT_EQ(8.0f, b.vectors[kShaderVecBillboardTangent].x);
    }
}

TEST(PerlinNoise, MirrorsIsZeroOnTheLatticeAndStaysDefinedForHugeInputs)
{
    const float points[][2] = {{0.3f, 0.7f}, {1.5f, 2.25f}, {10.1f, 3.3f}, {255.5f, 0.5f}, {300.7f, 1000.2f}};
    for (const auto& p : points)
    {
        // Negating both coordinates must give exactly the same value.
        EXPECT_EQ(Mathf::PerlinNoise(p[0], p[1]), Mathf::PerlinNoise(-p[0], -p[1]));
        const float n = Mathf::PerlinNoise(p[0], p[1]);
        EXPECT_LE(std::fabs(n), 1.0f);
    }
    // Whole-number coordinates, up to 148 and 44, are lattice points, where the noise is exactly
    // zero.
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(0.0f, Mathf::PerlinNoise(static_cast<float>(x * 37), static_cast<float>(y * 11)));
    EXPECT_NE(0.0f, Mathf::PerlinNoise(0.5f, 0.5f));
    // Swapping x and y changes the result, which would catch a noise that mixes up its axes.
    EXPECT_NE(Mathf::PerlinNoise(0.3f, 0.7f), Mathf::PerlinNoise(0.7f, 0.3f));
    // Values such as 3e9 do not fit a 32-bit int, and converting them directly would be undefined
    // behaviour in C++; the noise still has to return a finite number.
    const float huge[][2] = {{1e30f, 2.0f}, {-1e30f, 1e30f}, {INFINITY, 0.5f}, {NAN, 0.5f}, {3e9f, -3e9f}};
    for (const auto& p : huge)
        EXPECT_TRUE(std::isfinite(Mathf::PerlinNoise(p[0], p[1])));
    // NaN is expected to act like coordinate 0.
    EXPECT_EQ(Mathf::PerlinNoise(0.0f, 0.5f), Mathf::PerlinNoise(NAN, 0.5f));
}

TEST(BillboardConstants, PropertyNamesResolveFromTheirStatics)
{
    ShaderPropertyName::Find("");
    // Kind 1 in the top two bits marks a built-in vector, so the id is 0x40000000 plus the index
    // in the vector array.
    EXPECT_EQ(static_cast<int32_t>(0x40000000u + kShaderVecBillboardTangent), GetBillboardPropertyName(kBillboardTangent).index);
    EXPECT_EQ(static_cast<int32_t>(0x40000000u + kShaderVecBillboardNormal), GetBillboardPropertyName(kBillboardNormal).index);
    EXPECT_EQ(static_cast<int32_t>(0x40000000u + kShaderVecBillboardCameraParams),
              GetBillboardPropertyName(kBillboardCameraParams).index);
    // Compared by text alone, with no expectation about its id.
    EXPECT_STREQ("vexra_BillboardImageTexCoords", GetBillboardPropertyName(kBillboardImageTexCoords).GetName());
}
