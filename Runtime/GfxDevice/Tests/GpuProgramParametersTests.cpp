/*
 * Checks how a shader program's parameter lists and the property sheets are turned into one packed
 * buffer of 32-bit words. A typical test adds parameters, calls FinalizeParameters, which puts
 * scalars ahead of vectors, lets PrepareValues or WriteSheetValues fill a buffer and walks it with
 * Reader. The buffer holds the global values up to kValueSectionEnd, a like section for each
 * constant buffer, a texture count with three words per texture, then the buffers and
 * kValueBufferEnd. The parameter object also remembers earlier writes, so several tests write
 * twice from the same one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// Reads the value buffer word by word.
struct Reader
{
    // Held by reference, so the buffer must outlive the reader and must not be refilled while it
    // is being read.
    const GpuProgramParamValues& buffer;
    // Byte offset, not a word index. Tests add to it directly to skip words they do not check,
    // such as 12 for the last three floats of a vector.
    size_t position = 0;
    uint32_t Word()
    {
        uint32_t word = 0;
        EXPECT_LE(position + 4, buffer.size());
        if (position + 4 <= buffer.size())
            std::memcpy(&word, buffer.data() + position, 4);
        // The position moves on even when the buffer is too short. Each later read then fails as
        // well and yields 0, instead of returning the same tail again.
        position += 4;
        return word;
    }
    float Float()
    {
        const uint32_t word = Word();
        float value;
        // Copies the bits rather than converting the number: the word 0x3F800000 becomes 1.0f.
        std::memcpy(&value, &word, 4);
        return value;
    }
};

int32_t Name(const char* text)
{
    return ShaderPropertyName::Find(text);
}
}  // namespace

// Each value starts with a header word: the element count in the high half, the parameter's place
// in the sorted list in the low half. _Lights is added first with index 3, but the scalar sorts
// before it, so its header is (4 << 16) | 1.
TEST(GpuProgramParameters, ValuesAreWrittenScalarsFirstWithZerosForMissingElements)
{
    GpuProgramParameters params;
    std::vector<int32_t> used;
    params.AddValueParameter(Name("_Lights"), 3, 4, 0, 4, -1, &used);   // vector array of 4
    params.AddValueParameter(Name("_Scale"), 1, 0, 0, 1, -1, &used);    // scalar
    params.AddMatrixParameter(Name("vexra_ObjectToWorld"), 0, 0, 0, 4, 4, -1, &used);
    params.AddMatrixParameter(Name("_Projector"), 2, 0, 0, 4, 4, -1, &used);
    params.FinalizeParameters();
    EXPECT_EQ(3u, params.GetValues().size());   // object-to-world sits in its built-in slot only
    EXPECT_EQ(0, params.GetBuiltinMatrix(0).index);
    // One scalar, one vector array and one matrix, which together make up the three values counted
    // above.
    EXPECT_EQ(1, params.GetCounts()[0]);
    EXPECT_EQ(1, params.GetCounts()[1]);
    EXPECT_EQ(1, params.GetCounts()[2]);
    // Neither the built-in slot's name nor the built-in projector matrix is a sheet property.
    EXPECT_EQ(used, (std::vector<int32_t>{Name("_Lights"), Name("_Scale")}));

    ShaderPropertySheet local;
    // Two elements for a parameter declared with four, so the writer has to fill up the rest.
    const Vector4f lights[2] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8)};
    local.SetArray(Name("_Lights"), kShaderPropertyVector, lights, 2);
    ShaderPropertySheet global;
    global.SetFloat(Name("_Scale"), 0.5f);
    local.SetFloat(Name("_Scale"), 2.0f);   // the local sheet wins
    GpuProgramParamValues buffer;
    // Starts as true, so the check below shows that the call itself clears it. The projector
    // matrix, which has no value in either sheet, does not set it.
    bool missing = true;
    PrepareValues(params, &local, &global, buffer, nullptr, &missing);
    // GetValueBufferSize is an upper bound to reserve by, not the exact size. This write takes 156
    // bytes: 8 for the scalar, 68 for the lights, 68 for the matrix and three closing words.
    EXPECT_LE(buffer.size(), params.GetValueBufferSize());
    EXPECT_FALSE(missing);

    Reader read{buffer};
    EXPECT_EQ((1u << 16) | 0u, read.Word());   // the scalar comes first
    EXPECT_EQ(2.0f, read.Float());
    // The count is the declared 4, not the 2 elements the sheet has, so a reader can step over the
    // value by its header alone.
    EXPECT_EQ((4u << 16) | 1u, read.Word());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(static_cast<float>(i + 1), read.Float());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0u, read.Word());   // 32 zero bytes for the two missing vectors
    EXPECT_EQ((1u << 16) | 2u, read.Word());   // the projector matrix, found nowhere: zeros
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0u, read.Word());
    EXPECT_EQ(kValueSectionEnd, read.Word());
    EXPECT_EQ(0u, read.Word());   // no textures: a count of 0
    EXPECT_EQ(kValueBufferEnd, read.Word());
    // The position ends exactly at the size, so nothing follows the end mark.
    EXPECT_EQ(buffer.size(), read.position);
}

// The used-names list holds the names the sheets give values to (and -1), never a built-in id:
// vector ids have bit 30 set, matrix and texture ids bit 31 (negative as 32-bit values).
TEST(GpuProgramParameters, OnlySheetNamesAreNotedAsUsed)
{
    const int32_t builtins[] = {Name("_LightColor0"), Name("_LightMatrix0"), Name("white")};
    for (const int32_t id : builtins)
    {
        FastPropertyName name;
        // An id found by name can be put straight into a FastPropertyName, which tells from its
        // bits whether it is built in.
        name.index = id;
        ASSERT_TRUE(name.IsBuiltin()) << id;
    }
    // A built-in matrix id is negative, and so is -1, which must stay in the list. The sign alone
    // therefore cannot decide what is left out.
    ASSERT_LT(Name("_LightMatrix0"), 0);
    using Add = void (*)(GpuProgramParameters&, int32_t, std::vector<int32_t>*);
    // One entry for each kind of parameter, as each Add method does its own noting of used names.
    // The lambdas capture nothing, which lets them convert to the plain function pointer.
    const struct
    {
        const char* what;
        Add add;
    } adders[] = {
        {"value", [](GpuProgramParameters& p, int32_t id, std::vector<int32_t>* used) {
             p.AddValueParameter(id, 0, 0, 0, 4, -1, used);
         }},
        {"matrix", [](GpuProgramParameters& p, int32_t id, std::vector<int32_t>* used) {
             p.AddMatrixParameter(id, 0, 0, 0, 4, 4, -1, used);
         }},
        {"texture", [](GpuProgramParameters& p, int32_t id, std::vector<int32_t>* used) {
             p.AddTextureParameter(id, 0, 0, 2, used);
         }},
        {"sampler", [](GpuProgramParameters& p, int32_t id, std::vector<int32_t>* used) {
             p.AddSamplerParameter(id, 0, 0, used);
         }},
        {"buffer", [](GpuProgramParameters& p, int32_t id, std::vector<int32_t>* used) {
             p.AddBufferParameter(id, 0, -1, 0, used);
         }},
        {"image", [](GpuProgramParameters& p, int32_t id, std::vector<int32_t>* used) {
             p.AddImageParameter(id, 0, used);
         }},
    };
    for (const auto& adder : adders)
    {
        SCOPED_TRACE(adder.what);
        GpuProgramParameters params;
        std::vector<int32_t> used;
        for (const int32_t id : builtins)
            adder.add(params, id, &used);
        adder.add(params, Name("_Plain"), &used);
        adder.add(params, -1, &used);
        // The three built-in ids were added first and left no entry. The other two stand in the
        // order they were added.
        EXPECT_EQ(used, (std::vector<int32_t>{Name("_Plain"), -1}));
    }
}

// Parameters named after built-in values ("_LightColor0", "_LightMatrix0") take the device's
// values when the writer is given them, on the first write and on the recorded repeat alike (a
// changed built-in value shows); without them they stay with the sheets (zeros here).
TEST(GpuProgramParameters, BuiltinNamedParametersReadTheDeviceValues)
{
    GpuProgramParameters params;
    params.AddValueParameter(Name("_LightColor0"), 0, 0, 0, 4, -1, nullptr);
    params.AddMatrixParameter(Name("_LightMatrix0"), 1, 0, 0, 4, 4, -1, nullptr);
    params.FinalizeParameters();
    // Places in the device's own value tables, looked up by text. They are separate from the ids
    // that Name returns.
    int32_t color = -1, matrix = -1;
    ASSERT_TRUE(GetBuiltinVectorParamIndex("_LightColor0", color));
    ASSERT_TRUE(GetBuiltinMatrixParamIndex("_LightMatrix0", matrix));
    BuiltinShaderParamValues builtins;
    Matrix4x4f light = Matrix4x4f::identity;
    // An element off the diagonal shows up a change of order: a transposed write would put the 7
    // at element 3.
    light.m_Data[12] = 7.0f;
    builtins.SetMatrix(matrix, light);
    ShaderPropertySheet local;

    // The first pass makes the record and the second repeats from it, as params lives across both.
    // Red goes from 0.25 to 0.75 in between, so a repeat that reused the old bytes would fail.
    for (const float red : {0.25f, 0.75f})
    {
        builtins.SetVector(color, Vector4f(red, 0.5f, 1.0f, 1.0f));
        GpuProgramParamValues buffer;
        PrepareValues(params, &local, nullptr, buffer, nullptr, nullptr, &builtins);
        Reader read{buffer};
        EXPECT_EQ((1u << 16) | 0u, read.Word());
        EXPECT_EQ(red, read.Float());
        EXPECT_EQ(0.5f, read.Float());
        EXPECT_EQ(1.0f, read.Float());
        EXPECT_EQ(1.0f, read.Float());
        EXPECT_EQ((1u << 16) | 1u, read.Word());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(light.m_Data[i], read.Float()) << i;
    }
    // The same params have just been written twice with device values. Leaving the last argument
    // out must bring back zeros, so nothing of the earlier writes may stick.
    GpuProgramParamValues sheetsOnly;
    PrepareValues(params, &local, nullptr, sheetsOnly, nullptr, nullptr);
    Reader read{sheetsOnly};
    EXPECT_EQ((1u << 16) | 0u, read.Word());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0u, read.Word());
}

// The last argument of AddConstantBuffer makes the difference here: with 1 the values of _InBound
// are not written at all, not even as zeros, while with 0 those of _Open are. Both buffers still
// get their own end mark, so the sections can be matched to the buffers by order.
TEST(GpuProgramParameters, ConstantBuffersTexturesAndBuffers)
{
    GpuProgramParameters params;
    const int32_t bound = params.AddConstantBuffer(Name("_Bound"), 64, 1);
    const int32_t open = params.AddConstantBuffer(Name("_Open"), 32, 0);
    params.AddValueParameter(Name("_InBound"), 0, 0, 0, 4, bound, nullptr);
    // Bytes 16 to 31 of a 32-byte buffer: the last place where a four-float vector fits.
    params.AddValueParameter(Name("_Tint"), 16, 0, 0, 4, open, nullptr);
    params.AddValueParameter(Name("_PastTheEnd"), 24, 0, 0, 4, open, nullptr);   // 24 + 16 > 32
    params.AddTextureParameter(Name("_MainTex"), 2, 3, 2, nullptr);
    params.AddBufferParameter(Name("_Data"), 0, 0, 0, nullptr);
    params.FinalizeParameters();

    ShaderPropertySheet sheet;
    sheet.SetVector(Name("_Tint"), Vector4f(9, 9, 9, 9));
    sheet.SetVector(Name("_PastTheEnd"), Vector4f(1, 1, 1, 1));
    sheet.SetTexture(Name("_MainTex"), 77, 2);
    sheet.SetBuffer(Name("_Data"), 0x1234);
    GpuProgramParamValues buffer;
    // Created after FinalizeParameters, so the message counted below comes from the write.
    LogCapture capture;
    PrepareValues(params, &sheet, nullptr, buffer, nullptr, nullptr);
    EXPECT_EQ(1u, capture.CountOf("GpuProgramParameters: the values of \"_PastTheEnd\" would write past the end of its "
                                  "constant buffer; the parameter is skipped"));

    Reader read{buffer};
    EXPECT_EQ(kValueSectionEnd, read.Word());   // no global values
    EXPECT_EQ(kValueSectionEnd, read.Word());   // the bound buffer: one word
    EXPECT_EQ((1u << 16) | 0u, read.Word());    // the open buffer's tint
    EXPECT_EQ(9.0f, read.Float());
    read.position += 12;
    EXPECT_EQ(kValueSectionEnd, read.Word());   // the refused parameter left out
    // The texture section: a count of 1, then the two slot numbers 2 and 3 given to
    // AddTextureParameter, then the texture id 77.
    EXPECT_EQ(1u, read.Word());
    EXPECT_EQ(2u, read.Word());
    EXPECT_EQ(3u, read.Word());
    EXPECT_EQ(77u, read.Word());
    // The buffer parameter follows as two words with no count before them.
    EXPECT_EQ(0u, read.Word());
    EXPECT_EQ(0x1234u, read.Word());
    EXPECT_EQ(kValueBufferEnd, read.Word());

    // The texture section binds through the device.
    SpyGfxDevice device;
    device.SetRecording(true);
    // Skips the 32 bytes checked above: three words (two end marks and the tint's header), the
    // 16-byte tint and its end mark.
    const uint8_t* texturesAt = buffer.data() + 4 * 3 + 16 + 4;
    const uint8_t* after = ApplyTextureSection(texturesAt, buffer.data() + buffer.size(), device, kShaderFragment);
    // The count and one texture of three words make 16 bytes. The returned pointer is where the
    // next section starts.
    EXPECT_EQ(texturesAt + 16, after);
    EXPECT_EQ(1u, device.CountCalls("SetTextures"));
    // Eight bytes hold the count and only the first word of the texture, and the result is null
    // instead of a position.
    EXPECT_EQ(nullptr, ApplyTextureSection(texturesAt, texturesAt + 8, device, kShaderFragment));   // cut short
}

// The choice goes in steps: the texture set in the sheet, then the built-in texture the property
// names if its dimension fits, then the hook's default for the dimension the parameter asks for.
TEST(GpuProgramParameters, ATextureWithoutATextureTakesItsNamedBuiltinElseTheDimensionsDefault)
{
    GfxDeviceHooks hooks;
    hooks.defaultTextureForDimension = [](int32_t dimension) -> uint32_t { return dimension == 2 ? 200u : dimension == 4 ? 400u : 0u; };
    SetGfxDeviceHooks(&hooks);
    static BuiltinShaderParamValues builtins{};
    FastPropertyName white;
    white.index = Name("white");
    ASSERT_TRUE(white.IsBuiltinTexture());
    // White gets the id 101 and dimension 2. That is why _CubeTex, which asks for dimension 4,
    // cannot take it and ends up with 400.
    builtins.textures[white.BuiltinIndex()] = BuiltinTextureSlot{101, {2, 0, 0, 0}};

    struct Case
    {
        const char* name;
        int32_t dimension;
        uint32_t expected;
    };
    const Case cases[] = {
        {"_MainTex", 2, 101},   // no texture, names "white": the device's white
        {"_CubeTex", 4, 400},   // names "white", a 2D texture: the cube default
        {"_Plain", 2, 200},     // names nothing: the 2D default
        {"_Absent", 2, 200},    // in neither sheet: the 2D default
        {"_Bound", 2, 77},      // its own texture
    };
    GpuProgramParameters params;
    for (const Case& c : cases)
        params.AddTextureParameter(Name(c.name), 0, 0, c.dimension, nullptr);
    params.FinalizeParameters();
    ShaderPropertySheet sheet;
    // These properties exist in the sheet but have no texture set, only the name of a default. An
    // id of -1 names none.
    sheet.AddTextureProperty(Name("_MainTex"), white.index, 2);
    sheet.AddTextureProperty(Name("_CubeTex"), white.index, 4);
    sheet.AddTextureProperty(Name("_Plain"), -1, 2);
    sheet.SetTexture(Name("_Bound"), 77, 2);

    for (const bool withBuiltins : {true, false})
    {
        SCOPED_TRACE(withBuiltins ? "with the device's built-ins" : "without");
        GpuProgramParamValues buffer;
        PrepareValues(params, &sheet, nullptr, buffer, nullptr, nullptr, withBuiltins ? &builtins : nullptr);
        Reader read{buffer};
        EXPECT_EQ(kValueSectionEnd, read.Word());
        // Stops the test if the count is off, as the loop below relies on five entries in the
        // order of the cases.
        ASSERT_EQ(5u, read.Word());
        for (const Case& c : cases)
        {
            // Skips the two slot words of the entry to reach its texture id.
            read.position += 8;
            // Without the device's values, white cannot be looked up, so _MainTex falls to the 2D
            // default 200. The other four cases stay as they are.
            const uint32_t expected = !withBuiltins && c.expected == 101 ? 200 : c.expected;
            EXPECT_EQ(expected, read.Word()) << c.name;
        }
    }
    // Taken out again so that later tests do not get the defaults 200 and 400.
    SetGfxDeviceHooks(nullptr);
}

// Unlike PrepareValues, WriteSheetValues writes no zeros for a missing value and no default for a
// missing texture: the entry is left out. The header keeps the place in the full list, so _B is
// still number 1 although _A is absent.
TEST(GpuProgramParameters, SheetValuesHoldOnlyWhatTheSheetDefines)
{
    GpuProgramParameters params;
    params.AddValueParameter(Name("_A"), 0, 0, 0, 4, -1, nullptr);
    params.AddValueParameter(Name("_B"), 1, 0, 0, 4, -1, nullptr);
    params.AddTextureParameter(Name("_Cube"), 0, 0, 4, nullptr);
    // Dimension 1 takes a texture of another dimension, here 3, where _Cube with dimension 4
    // refuses one of 2.
    params.AddTextureParameter(Name("_Any"), 1, 1, 1, nullptr);
    params.FinalizeParameters();
    ShaderPropertySheet sheet;
    sheet.SetVector(Name("_B"), Vector4f(3, 0, 0, 0));
    sheet.SetTexture(Name("_Cube"), 5, 2);   // the wrong dimension: left out
    sheet.SetTexture(Name("_Any"), 6, 3);
    GpuProgramParamValues buffer;
    WriteSheetValues(params, sheet, buffer);
    Reader read{buffer};
    EXPECT_EQ((1u << 16) | 1u, read.Word());
    EXPECT_EQ(3.0f, read.Float());
    read.position += 12;
    EXPECT_EQ(kValueSectionEnd, read.Word());
    // The count covers the textures written, one of the two declared.
    EXPECT_EQ(1u, read.Word());
    EXPECT_EQ(1u, read.Word());
    EXPECT_EQ(1u, read.Word());
    EXPECT_EQ(6u, read.Word());
    EXPECT_EQ(kValueBufferEnd, read.Word());
}

// The writer keeps where it found each value and what it wrote for the sheets' layouts: every
// write, repeated or after a change of values, layout or sheets, must equal the write of a program
// with the same lists that has never seen the sheets.
TEST(GpuProgramParameters, RepeatedWritesFollowTheSheetsValuesAndLayouts)
{
    // Builds the same lists for the long-lived program and for each fresh one, so that a
    // difference in bytes can only come from what the long-lived one remembers.
    auto build = [](GpuProgramParameters& params) {
        const int32_t block = params.AddConstantBuffer(Name("_Block"), 64, 0);
        params.AddValueParameter(Name("_A"), 0, 0, 0, 4, -1, nullptr);
        params.AddValueParameter(Name("_B"), 1, 2, 0, 4, -1, nullptr);   // an array of 2
        params.AddValueParameter(Name("_S"), 2, 0, 0, 1, -1, nullptr);
        params.AddValueParameter(Name("_C"), 16, 0, 0, 4, block, nullptr);
        params.FinalizeParameters();
    };
    GpuProgramParameters kept;
    build(kept);
    ShaderPropertySheet first, second, globalA, globalB;
    globalA.SetVector(Name("_B"), Vector4f(9, 9, 9, 9));
    globalB.SetFloat(Name("_S"), 7.0f);
    globalB.SetVector(Name("_C"), Vector4f(8, 0, 0, 1));
    second.SetVector(Name("_C"), Vector4f(4, 4, 0, 0));
    ShaderPropertySheet* local = &first;
    ShaderPropertySheet* global = &globalA;
    // The steps build on each other, as the sheets and both pointers carry over. After "another
    // global sheet", for example, _S becomes 7 because only globalB defines it, and after "cleared
    // and filled anew" the local 3 takes its place.
    const struct
    {
        const char* step;
        void (*change)(ShaderPropertySheet*& local, ShaderPropertySheet*& global, ShaderPropertySheet& first,
                       ShaderPropertySheet& second, ShaderPropertySheet& globalB);
    } steps[] = {
        {"an empty local sheet", [](auto&, auto&, auto&, auto&, auto&) {}},
        {"the same again", [](auto&, auto&, auto&, auto&, auto&) {}},
        {"a property added", [](auto&, auto&, auto& f, auto&, auto&) { f.SetVector(Name("_A"), Vector4f(1, 2, 3, 4)); }},
        {"a value changed in place", [](auto&, auto&, auto& f, auto&, auto&) { f.SetVector(Name("_A"), Vector4f(5, 6, 7, 8)); }},
        {"the local sheet takes over from the global", [](auto&, auto&, auto& f, auto&, auto&) {
             const Vector4f b[1] = {Vector4f(2, 2, 2, 2)};
             f.SetArray(Name("_B"), kShaderPropertyVector, b, 1);
         }},
        {"another global sheet", [](auto&, auto*& g, auto&, auto&, auto& gb) { g = &gb; }},
        {"another local sheet", [](auto*& l, auto&, auto&, auto& s, auto&) { l = &s; }},
        {"back to the first", [](auto*& l, auto&, auto& f, auto&, auto&) { l = &f; }},
        {"cleared and filled anew", [](auto&, auto&, auto& f, auto&, auto&) {
             f.Clear();
             f.SetFloat(Name("_S"), 3.0f);
             f.SetVector(Name("_C"), Vector4f(6, 0, 0, 0));
         }},
        {"no global sheet", [](auto&, auto*& g, auto&, auto&, auto&) { g = nullptr; }},
    };
    for (const auto& step : steps)
    {
        step.change(local, global, first, second, globalB);
        // Made anew in each step, so it has no record from the steps before.
        GpuProgramParameters fresh;
        build(fresh);
        GpuProgramParamValues expected, written, expectedSheet, writtenSheet;
        PrepareValues(fresh, local, global, expected, nullptr, nullptr);
        WriteSheetValues(fresh, *local, expectedSheet);
        // The first round may have to search the sheets again after the change, the second repeats
        // what the first recorded. Both kinds of write take turns on the same object, so neither
        // may upset the other's record.
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            PrepareValues(kept, local, global, written, nullptr, nullptr);
            EXPECT_EQ(std::vector<uint8_t>(expected.begin(), expected.end()),
                      std::vector<uint8_t>(written.begin(), written.end()))
                << step.step;
            WriteSheetValues(kept, *local, writtenSheet);
            EXPECT_EQ(std::vector<uint8_t>(expectedSheet.begin(), expectedSheet.end()),
                      std::vector<uint8_t>(writtenSheet.begin(), writtenSheet.end()))
                << step.step;
        }
    }
    // The last write: _S from the local sheet, the rest zeros.
    GpuProgramParamValues buffer;
    PrepareValues(kept, local, global, buffer, nullptr, nullptr);
    Reader read{buffer};
    // _S was added third with index 2, but as the only scalar it is number 0 in the sorted list.
    EXPECT_EQ((1u << 16) | 0u, read.Word());
    EXPECT_EQ(3.0f, read.Float());
}

TEST(GpuProgramParameters, UniformValueCacheOffsetsRunOverEveryListAndStartAsNaN)
{
    GpuProgramParameters params;
    const int32_t buffer = params.AddConstantBuffer(Name("_Block"), 128, 0);
    params.AddValueParameter(Name("_V"), 0, 3, 0, 4, -1, nullptr);    // 12 floats
    params.AddValueParameter(Name("_S"), 1, -2, 0, 1, -1, nullptr);   // a size below 1 counts as 1
    params.AddMatrixParameter(Name("_M"), 0, 0, 0, 4, 4, buffer, nullptr);
    params.FinalizeParameters();   // the scalar sorts first
    UniformValueCache cache;
    BuildUniformValueCacheLayout(cache, params);
    // Offsets count 32-bit values, not bytes, and run on from the global list into the constant
    // buffer's: _S takes 1, so _V starts at 1, and its 3 x 4 floats put _M at 13. The matrix adds
    // 16, which gives the 29 below.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 13}), std::vector<uint32_t>(cache.offsets.begin(), cache.offsets.end()));
    ASSERT_EQ(29u, cache.values.size());
    for (uint32_t value : cache.values)
        EXPECT_EQ(0x7FC00000u, value);
}
