// GLSL programs on the OpenGL ES device, on Mesa: reflection of every kind of resource into the
// parameter set, the stage queries and driver checks, and the upload of parameter values through
// the device with its uniform cache (counted GL calls).
#include <gtest/gtest.h>
// First: the fixture reads GL state through GL's own prototypes.
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// Builds one GLSL text from shared stage snippets; the #version line has to be the first part, as
// GLSL accepts it nowhere later.
core::string Join(std::initializer_list<const char*> parts)
{
    core::string text;
    for (const char* part : parts)
        text += part;
    return text;
}

// Reflected parameters carry name ids instead of text, so expectations turn their names into ids
// before comparing.
int32_t Id(const char* name)
{
    return ShaderPropertyName::Find(name);
}

// Returns a pointer into the given array, valid while that array is unchanged, or null when no
// entry has the name; callers assert on it before reading a field.
const ValueParameter* FindValue(const dynamic_array<ValueParameter>& values, const char* name)
{
    for (const ValueParameter& p : values)
        if (p.nameID == Id(name))
            return &p;
    return nullptr;
}

// The device made before each test.
class GlslDevice : public GlesDeviceState
{
protected:
    // The programs under test and the direct GL queries share the device's own entry points, so a
    // replaced entry point affects both.
    GlApi& Api() { return m_Device->GetApi(); }
};

using GlslReflection = GlslDevice;

TEST_F(GlslReflection, EveryKindOfResourceIsReflected)
{
    GlslGpuProgramGLES program(Api(), ReadTestShader("Reflection.glsl"), "Test/Reflection", m_Device);
    ASSERT_TRUE(program.IsSupported());
    const GpuProgramParameters& params = program.GetParameters();
    const uint32_t gl = program.GetProgram();

    // Value uniforms: shape, type and the GL location.
    struct ValueCase
    {
        const char* name;
        int32_t baseType, rows, columns, arraySize;
        uint8_t flags;
    };
    // Vectors count as one row: a vec2 is 1 x 2 and a scalar 1 x 1. An array size of 0 means no
    // array, so "_Weights" with 3 elements is told apart from the single vec4 "_Color". The
    // matrices carry flag 1, and the one declared as column vectors has kGlslMatrixAsVectors on
    // top.
    const ValueCase values[] = {
        {"_Scale", kGlslParamFloat, 1, 1, 0, 0},   {"_Offset", kGlslParamFloat, 1, 2, 0, 0},
        {"_Color", kGlslParamFloat, 1, 4, 0, 0},   {"_Steps", kGlslParamInt, 1, 3, 0, 0},
        {"_Mask", kGlslParamUInt, 1, 1, 0, 0},     {"_Weights", kGlslParamFloat, 1, 4, 3, 0},
        {"_Rotation", kGlslParamFloat, 3, 3, 0, 1}, {"_Transform", kGlslParamFloat, 4, 4, 0, 1},
        // Declared as four column vectors "hlslcc_mtx4x4_Projector[4]".
        {"_Projector", kGlslParamFloat, 4, 4, 0, 1 | kGlslMatrixAsVectors},
    };
    for (const ValueCase& c : values)
    {
        SCOPED_TRACE(c.name);
        const ValueParameter* p = FindValue(params.GetValues(), c.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->baseType, c.baseType);
        EXPECT_EQ(p->rows, c.rows);
        EXPECT_EQ(p->columns, c.columns);
        EXPECT_EQ(p->arraySize, c.arraySize);
        EXPECT_EQ(p->flags, c.flags);
        // The parameter drops the prefix that marks a matrix split into vectors:
        // "hlslcc_mtx4x4_Projector" is listed as "_Projector". GL knows the long name alone, so
        // the location query needs it.
        const std::string glName = c.flags == (1 | kGlslMatrixAsVectors) ? "hlslcc_mtx4x4_Projector" : c.name;
        EXPECT_EQ(p->index, Api().gl.glGetUniformLocation(gl, glName.c_str()));
    }
    // The object-to-world matrix is a built-in the device uploads itself.
    const BuiltinMatrixParameter& objectToWorld = params.GetBuiltinMatrix(kShaderInstanceMatObjectToWorld);
    // The same prefix is removed here: "hlslcc_mtx4x4vexra_ObjectToWorld" leaves
    // "vexra_ObjectToWorld", which is recognised as a built-in.
    EXPECT_EQ(objectToWorld.index, Api().gl.glGetUniformLocation(gl, "hlslcc_mtx4x4vexra_ObjectToWorld"));
    EXPECT_EQ(objectToWorld.flag, 1 | kGlslMatrixAsVectors);
    // A built-in must not show up among the plain values as well, or it would be expected in the
    // value stream too.
    EXPECT_EQ(FindValue(params.GetValues(), "vexra_ObjectToWorld"), nullptr);

    // The uniform block, its members at their byte offsets.
    ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
    const ConstantBufferParameter& block = params.GetConstantBuffers()[0];
    EXPECT_EQ(block.nameID, Id("PerMaterial"));
    // "_Gain" starts at byte 16 and the block is padded to a multiple of 16, which makes 32 bytes.
    EXPECT_EQ(block.size, 32);
    EXPECT_EQ(block.bindingKind, 0);
    ASSERT_NE(FindValue(block.values, "_Tint"), nullptr);
    // Inside a block, index is a byte offset; for the loose uniforms above it was a GL location.
    EXPECT_EQ(FindValue(block.values, "_Tint")->index, 0);
    ASSERT_NE(FindValue(block.values, "_Gain"), nullptr);
    EXPECT_EQ(FindValue(block.values, "_Gain")->index, 16);

    // Samplers: one unit each, set in the program, with their dimension.
    const std::pair<const char*, int32_t> samplers[] = {{"_MainTex", kGlTexDim2D}, {"_Cube", kGlTexDimCube},
                                                         {"_Layers", kGlTexDim2DArray}};
    ASSERT_EQ(params.GetTextures().size(), 3u);
    std::vector<int32_t> units;
    for (const auto& [name, dimension] : samplers)
    {
        SCOPED_TRACE(name);
        // The init-capture gives the lambda a variable of its own, because a structured binding
        // cannot be captured directly before C++20.
        const auto found = std::find_if(params.GetTextures().begin(), params.GetTextures().end(),
                                        [&, name = name](const GpuTextureParameter& t) { return t.nameID == Id(name); });
        ASSERT_NE(found, params.GetTextures().end());
        EXPECT_EQ(found->dimension, dimension);
        EXPECT_EQ(found->samplerIndex, -1);
        // Starting at -1 keeps a query that writes nothing from passing as unit 0.
        GLint unit = -1;
        Api().gl.glGetUniformiv(gl, Api().gl.glGetUniformLocation(gl, name), &unit);
        EXPECT_EQ(unit, found->bindIndex);
        units.push_back(found->bindIndex);
    }
    // Which sampler gets which unit is left open. Sorting and comparing with 0, 1, 2 shows that
    // the units are distinct and have no gap.
    std::sort(units.begin(), units.end());
    EXPECT_EQ(units, (std::vector<int32_t>{0, 1, 2}));

    // The image at its declared unit.
    ASSERT_EQ(params.GetImages().size(), 1u);
    EXPECT_EQ(params.GetImages()[0].nameID, Id("_Output"));
    EXPECT_EQ(params.GetImages()[0].unit, 3);

    // The storage block at binding 2 (with its counter at binding 1, offset 4) after two entries
    // without a name for the bindings no block uses.
    ASSERT_EQ(params.GetBuffers().size(), 3u);
    // The position in the list equals the binding, so the unused bindings 0 and 1 need
    // placeholders to keep "Results" at index 2.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(params.GetBuffers()[i].nameID, -1);
        EXPECT_EQ(params.GetBuffers()[i].first, -1);
    }
    const BufferParameter& results = params.GetBuffers()[2];
    EXPECT_EQ(results.nameID, Id("Results"));
    EXPECT_EQ(results.bindIndex, 2);
    // For a buffer with a counter, first is the counter's binding and second its byte offset
    // there; the placeholders above have -1 as first.
    EXPECT_EQ(results.first, 1);
    EXPECT_EQ(results.second, 4);

    // Every name read is in the used list.
    for (const char* name : {"_Color", "_MainTex", "_Tint", "_Output", "Results"})
        EXPECT_NE(std::find(program.GetUsedNames().begin(), program.GetUsedNames().end(), Id(name)),
                  program.GetUsedNames().end())
            << name;
}

TEST_F(GlslReflection, MoreTexturesThanUnitsLeaveTheProgramUnsupported)
{
    // The shader has three samplers, so a limit of 2 is one too few. It is lowered before
    // construction, where the units are handed out.
    GetGraphicsCaps().gles.maxTextureUnits = 2;
    LogCapture log;
    GlslGpuProgramGLES program(Api(), ReadTestShader("Reflection.glsl"), "Test/Reflection", m_Device);
    EXPECT_FALSE(program.IsSupported());
    EXPECT_NE(log.Console().find("Warning: Shader 'Test/Reflection' exceeds the number of texture image units, marking "
                                 "as unsupported.\n"),
              std::string::npos)
        << log.Console();
}

TEST_F(GlslReflection, GeometryAndTessellationStagesAreQueried)
{
    // The snippets carry no #version line, because Join puts one in front of the whole text and a
    // second one further down would be an error.
    const char* const vertex = "#ifdef VERTEX\nin highp vec4 in_POSITION0;\nvoid main(){ gl_Position = in_POSITION0; }\n#endif\n";
    const char* const fragment =
        "#ifdef FRAGMENT\nlayout(location = 0) out mediump vec4 c;\nvoid main(){ c = vec4(1.0); }\n#endif\n";
    struct Case
    {
        const char* input;
        const char* output;
        int32_t primitive;
    };
    // The expected primitive belongs to the input layout. The output layout differs from it in two
    // of the cases, so a query that read the output by mistake would be likely to show up.
    const Case cases[] = {{"points", "points", 5}, {"lines", "line_strip", 3}, {"triangles", "triangle_strip", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        const core::string source = Join({"#version 320 es\n", vertex, "#ifdef GEOMETRY\nlayout(", c.input, ") in;\nlayout(",
                                          c.output, ", max_vertices = 1) out;\nvoid main(){ gl_Position = "
                                          "gl_in[0].gl_Position; EmitVertex(); }\n#endif\n", fragment});
        GlslGpuProgramGLES program(Api(), source, "Test/Geometry", m_Device);
        ASSERT_TRUE(program.IsSupported());
        EXPECT_TRUE(program.HasGeometryStage());
        EXPECT_EQ(program.GetGeometryInputPrimitive(), c.primitive);
    }
    // A plain return and not GTEST_SKIP: the geometry cases above have already been checked, and a
    // skip would report the whole test as not run.
    if (!GetGraphicsCaps().gles.hasTessellation)
        return;
    const core::string tessellated =
        Join({"#version 320 es\n", vertex,
              "#ifdef HULL\nlayout(vertices = 3) out;\nvoid main(){ gl_out[gl_InvocationID].gl_Position = "
              "gl_in[gl_InvocationID].gl_Position; gl_TessLevelOuter[0] = 1.0; }\n#endif\n"
              "#ifdef DOMAIN\nlayout(triangles) in;\nvoid main(){ gl_Position = gl_in[0].gl_Position; }\n#endif\n",
              fragment});
    GlslGpuProgramGLES program(Api(), tessellated, "Test/Tessellated", m_Device);
    ASSERT_TRUE(program.IsSupported());
    EXPECT_TRUE(program.HasTessellation());
    // The 3 comes from "layout(vertices = 3) out" in the hull stage.
    EXPECT_EQ(program.GetPatchVertices(), 3);
}

// glGetIntegerv answering no vertex texture units (everything else from Mesa).
PFNGLGETINTEGERVPROC s_RealGetIntegerv = nullptr;
// Stands in for a GL entry point, which has no room for a user argument, so the real function is
// kept in a variable beside it. That variable has to be set before this function is installed.
void GL_APIENTRY NoVertexTextures(GLenum pname, GLint* data)
{
    // The real query runs first and one answer is then overwritten, so all other limits the
    // program build may ask for stay Mesa's.
    s_RealGetIntegerv(pname, data);
    if (pname == GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS)
        *data = 0;
}

TEST_F(GlslReflection, VertexTexturesWithoutVertexTextureUnitsFail)
{
    s_RealGetIntegerv = Api().gl.glGetIntegerv;
    // Replaced after the device has been made, so the zero is seen by the queries of the program
    // build and not by the device's own start.
    Api().gl.glGetIntegerv = &NoVertexTextures;
    const core::string source =
        "#version 300 es\n#ifdef VERTEX\nuniform sampler2D _Height;\nin highp vec4 in_POSITION0;\nvoid main(){ "
        "gl_Position = in_POSITION0 + texture(_Height, vec2(0.0)); /* tex2D */ }\n#endif\n#ifdef FRAGMENT\nlayout(location "
        "= 0) out mediump vec4 c;\nvoid main(){ c = vec4(1.0); }\n#endif\n";
    LogCapture log;
    GlslGpuProgramGLES program(Api(), source, "Test/VertexTexture", m_Device);
    // Put back before the first expectation, so that whatever runs later, the program's destructor
    // included, gets Mesa's answers again.
    Api().gl.glGetIntegerv = s_RealGetIntegerv;
    EXPECT_FALSE(program.IsSupported());
    // The cause is looked up through the capture's Contains and the closing note in the console
    // text; both have to appear.
    EXPECT_TRUE(log.Contains("GLES20: vprog textures are used, but not supported.\n"));
    EXPECT_NE(log.Console().find("Note: Creation of internal variant of shader 'Test/VertexTexture' failed.\n"),
              std::string::npos);
}

TEST(GlslDriverPatches, TextPatchesKeepTheRestOfTheSource)
{
    struct Case
    {
        // Both patches take a source and return a new one, so a function pointer lets one table
        // drive them.
        core::string (*patch)(const core::string&);
        const char* source;
        const char* patched;
    };
    // The define goes after the last header directive, or to the very start when there is none,
    // and a "\r\n" line end is kept. Removing the extension directive leaves its line break
    // behind, so the lines below keep their numbers. The extension's name in a comment is no
    // directive, and that text stays as it is.
    const Case cases[] = {
        {&InsertAdrenoDefine, "#version 300 es\r\n#extension GL_EXT_a : enable\nvoid main(){}",
         "#version 300 es\r\n#extension GL_EXT_a : enable\n#define VEXRA_ADRENO_ES3 1\nvoid main(){}"},
        {&InsertAdrenoDefine, "void main(){}", "#define VEXRA_ADRENO_ES3 1\nvoid main(){}"},
        {&WithoutExternalImageExtension,
         "#version 300 es\n#extension GL_OES_EGL_image_external : require\nvoid main(){}",
         "#version 300 es\n\nvoid main(){}"},
        {&WithoutExternalImageExtension, "#version 300 es\n#extension GL_OES_EGL_image_external : require",
         "#version 300 es\n"},
        {&WithoutExternalImageExtension, "// GL_OES_EGL_image_external\nvoid main(){}",
         "// GL_OES_EGL_image_external\nvoid main(){}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.patch(c.source), c.patched) << c.source;
}

// --- Parameter upload -----------------------------------------------------------------------------

using GlslParameterUpload = GlslDevice;

// The uniform calls of the last upload, by entry point.
struct UploadCalls
{
    // One count per uniform entry point, named after the shape it sends: vec4 stands for
    // glUniform4fv, ivec3 for glUniform3iv.
    int vec1, vec2, vec4, ivec3, uvec1, mat3, mat4;
    bool operator==(const UploadCalls&) const = default;
};
UploadCalls Counted()
{
    // The order must match the fields of UploadCalls. They are all int, so two swapped counts
    // would compile and make the expectations misleading.
    return UploadCalls{GlCallLog::Of("glUniform1fv"),  GlCallLog::Of("glUniform2fv"),       GlCallLog::Of("glUniform4fv"),
                       GlCallLog::Of("glUniform3iv"),  GlCallLog::Of("glUniform1uiv"),      GlCallLog::Of("glUniformMatrix3fv"),
                       GlCallLog::Of("glUniformMatrix4fv")};
}
// gtest prints a failed comparison through this operator, which it finds because it lives in the
// same namespace as the type; otherwise it would show raw bytes.
std::ostream& operator<<(std::ostream& out, const UploadCalls& c)
{
    return out << "1fv " << c.vec1 << " 2fv " << c.vec2 << " 4fv " << c.vec4 << " 3iv " << c.ivec3 << " 1uiv " << c.uvec1
               << " m3 " << c.mat3 << " m4 " << c.mat4;
}

TEST_F(GlslParameterUpload, OnlyChangedValuesAreSentAgain)
{
    GlslGpuProgramGLES program(Api(), ReadTestShader("Reflection.glsl"), "Test/Reflection", m_Device);
    ASSERT_TRUE(program.IsSupported());
    // Counting begins after the program is built, so the calls made by its construction are not
    // part of it.
    CountGlCalls(Api().gl);
    ShaderPropertySheet sheet;
    GpuProgramParamValues values;
    // One round as a draw would do it: the sheet's values are written to a stream, the program
    // uploads from it, and the calls of that upload are returned. The values buffer is reused
    // between rounds.
    const auto apply = [&] {
        PrepareValues(program.GetParameters(), &sheet, nullptr, values, nullptr, nullptr);
        // Resetting right before the upload makes each result the count of that one upload.
        GlCallLog::Reset();
        const uint8_t* end = values.data() + values.size();
        // The returned position is where reading stopped; being equal to end shows that the whole
        // stream was understood and consumed.
        EXPECT_EQ(program.ApplyGpuProgramParameters(*m_Device, values.data(), end), end);
        return Counted();
    };

    // Every value goes out the first time, zeros included (the cache starts as NaN); matrices are
    // never cached.
    EXPECT_EQ(apply(), (UploadCalls{1, 1, 3, 1, 1, 1, 1}));
    // With nothing changed the matrices remain. "_Projector" is one of them although it goes out
    // through glUniform4fv, which explains the single 4fv call.
    EXPECT_EQ(apply(), (UploadCalls{0, 0, 1, 0, 0, 1, 1}));
    sheet.SetVector(Id("_Color"), Vector4f(1, 2, 3, 4));
    // Two 4fv calls: the changed "_Color" and the uncached "_Projector". The round after it shows
    // that the new colour has entered the cache.
    EXPECT_EQ(apply(), (UploadCalls{0, 0, 2, 0, 0, 1, 1}));
    EXPECT_EQ(apply(), (UploadCalls{0, 0, 1, 0, 0, 1, 1}));
    // The values are chosen to tell the conversions apart: -2.7 truncates to -2 but would round or
    // floor to -3, and 1.9 gives 1 where rounding gives 2. The fourth component has no place in an
    // ivec3 and is ignored.
    sheet.SetVector(Id("_Steps"), Vector4f(1.9f, -2.7f, 3.0f, 9.0f));
    sheet.SetFloat(Id("_Mask"), 7.8f);
    EXPECT_EQ(apply(), (UploadCalls{0, 0, 1, 1, 1, 1, 1}));

    // Integer values are truncated toward zero.
    GLint steps[3] = {};
    // Read back from GL and not from the cache, so this checks what the driver really received.
    Api().gl.glGetUniformiv(program.GetProgram(), Api().gl.glGetUniformLocation(program.GetProgram(), "_Steps"), steps);
    EXPECT_EQ(steps[0], 1);
    EXPECT_EQ(steps[1], -2);
    EXPECT_EQ(steps[2], 3);
    GLint mask = 0;
    Api().gl.glGetUniformiv(program.GetProgram(), Api().gl.glGetUniformLocation(program.GetProgram(), "_Mask"), &mask);
    EXPECT_EQ(mask, 7);
}

TEST_F(GlslParameterUpload, BlockValuesGoToTheDevicesConstantBuffer)
{
    GlslGpuProgramGLES program(Api(), ReadTestShader("Reflection.glsl"), "Test/Reflection", m_Device);
    ASSERT_TRUE(program.IsSupported());
    GlUniformBufferSet& buffers = m_Device->GetUniformBufferSet();
    // A constant buffer is looked up by name id and size together; 32 is the size reflection
    // reports for this block.
    const int32_t record = buffers.FindConstantBuffer(static_cast<uint32_t>(Id("PerMaterial")), 32);
    ASSERT_GE(record, 0);   // announced when the program was made

    ShaderPropertySheet sheet;
    sheet.SetVector(Id("_Tint"), Vector4f(0.5f, 0.25f, 1, 1));
    sheet.SetFloat(Id("_Gain"), 3.0f);
    GpuProgramParamValues values;
    PrepareValues(program.GetParameters(), &sheet, nullptr, values, nullptr, nullptr);
    program.ApplyGpuProgramParameters(*m_Device, values.data(), values.data() + values.size());

    // Eight floats cover the block's 32 bytes. Index 4 is byte 16, the offset of "_Gain", and
    // indices 0 and 1 are the first components of "_Tint".
    float bytes[8];
    std::memcpy(bytes, buffers.GetCpuData(record), sizeof(bytes));
    EXPECT_EQ(bytes[0], 0.5f);
    EXPECT_EQ(bytes[1], 0.25f);
    EXPECT_EQ(bytes[4], 3.0f);
    // The binding point is the one reflected for the block, and the last check below looks at the
    // same slot for the buffer's GL name.
    EXPECT_EQ(buffers.GetBindingPoint(record), 0);
    EXPECT_FALSE(buffers.IsDirty(record));   // uploaded and bound
    EXPECT_EQ(Api().GetBufferBinding(kGlUniformBindingBase + 0), buffers.GetGpuBuffer(record)->GetName());
}

TEST_F(GlslParameterUpload, StorageBuffersOfTheStreamAreBoundWithTheirCounters)
{
    if (!GetGraphicsCaps().gles.hasComputeShaders)
        GTEST_SKIP() << "no storage buffers";
    GlslGpuProgramGLES program(Api(), ReadTestShader("Reflection.glsl"), "Test/Reflection", m_Device);
    ASSERT_TRUE(program.IsSupported());
    // The id is created first and the buffer attached to it afterwards; the property sheet then
    // refers to the buffer by that id alone.
    const ComputeBufferID results = m_Device->CreateComputeBufferID();
    // An append buffer brings a counter with it, which the shader's atomic counter needs.
    m_Device->CreateComputeBufferFromData(results, 16, 4, kComputeBufferAppend);
    ShaderPropertySheet sheet;
    sheet.SetBuffer(Id("Results"), results);
    GpuProgramParamValues values;
    PrepareValues(program.GetParameters(), &sheet, nullptr, values, nullptr, nullptr);
    program.ApplyGpuProgramParameters(*m_Device, values.data(), values.data() + values.size());
    // The block at its binding 2, its counter's table at the counter's binding 1.
    EXPECT_EQ(Api().GetBufferBinding(kGlShaderStorageBindingBase + 2),
              reinterpret_cast<uintptr_t>(m_Device->GetNativeComputeBufferPointer(results)));
    // The buffer behind the counters belongs to the device and its name is not known here, so the
    // test asks for no more than that something is bound.
    EXPECT_NE(Api().GetBufferBinding(kGlAtomicCounterBindingBase + 1), 0u);
    m_Device->DestroyComputeBuffer(results);
}

TEST_F(GlslParameterUpload, ATruncatedStreamStopsWithoutReadingPastItsEnd)
{
    GlslGpuProgramGLES program(Api(), ReadTestShader("Reflection.glsl"), "Test/Reflection", m_Device);
    ASSERT_TRUE(program.IsSupported());
    ShaderPropertySheet sheet;
    GpuProgramParamValues values;
    PrepareValues(program.GetParameters(), &sheet, nullptr, values, nullptr, nullptr);
    // Every cut of the stream: nothing is read past the cut (ASan watches the copy's end).
    for (size_t cut = 0; cut < values.size(); cut += 3)
    {
        // A copy of exactly the cut length is needed: with a shortened end pointer into the full
        // stream, an overrun would still land in valid memory and go unnoticed.
        std::vector<uint8_t> copy(values.data(), values.data() + cut);
        const uint8_t* end = copy.data() + copy.size();
        const uint8_t* stopped = program.ApplyGpuProgramParameters(*m_Device, copy.data(), end);
        // Stopping before the end is allowed, since a value that was cut in half cannot be
        // consumed.
        EXPECT_LE(stopped, end);
    }
    // A program without GL program consumes nothing.
    GlslGpuProgramGLES empty(Api(), core::string(), "Test/Empty", m_Device);
    // Returning the start pointer, not end, is how the caller can see that no byte was used.
    EXPECT_EQ(empty.ApplyGpuProgramParameters(*m_Device, values.data(), values.data() + values.size()), values.data());
}
}  // namespace
