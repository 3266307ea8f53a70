/*
 * Turns one combined GLSL source into a linked GL program and later feeds that program its
 * parameters. Construction splits the source into stages, patches and compiles them, links, and
 * then reflects the uniforms, from which the value cache is laid out. ApplyGpuProgramParameters
 * walks a packed stream in a fixed order: loose values, the values of each constant buffer,
 * textures, then buffers, each section starting where the one before it ended. Loose values pass
 * through the cache to glUniform calls, while block values are written to the device's
 * GlUniformBufferSet and uploaded together at the end.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"

namespace
{
// The engine's attribute names and their channels (0 position, 1 normal, 2 colour, 3-6 texture
// coordinates 0-3, 7 tangent), in the order in which locations are handed out.
struct GlesVertexAttribute
{
    const char* name;
    int32_t channel;
};
constexpr GlesVertexAttribute kGLESVertexAttributes[] = {
    {"_glesVertex", 0},         {"in_POSITION0", 0},        {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1},         {"in_NORMAL0", 1},          {"_glesColor", 2},           {"in_COLOR0", 2},
    {"_glesMultiTexCoord0", 3}, {"in_TEXCOORD0", 3},        {"_glesMultiTexCoord1", 4},  {"in_TEXCOORD1", 4},
    {"_glesMultiTexCoord2", 5}, {"in_TEXCOORD2", 5},        {"_glesMultiTexCoord3", 6},  {"in_TEXCOORD3", 6},
    {"_glesTANGENT", 7},        {"in_TANGENT0", 7},
};

// GL stage indices of the GL layer's shader table.
enum : int32_t { kStageVertex = 0, kStageHull = 1, kStageDomain = 2, kStageGeometry = 3, kStageFragment = 4 };

// Text of nothing but blanks gives an empty string, which is how SplitStageSources recognises a
// missing stage.
core::string Trim(const core::string& text)
{
    const char* const blank = " \n\t";
    const size_t first = text.find_first_not_of(blank);
    if (first == core::string::npos)
        return core::string();
    const size_t last = text.find_last_not_of(blank);
    return text.substr(first, last - first + 1);
}

// The length of the leading "#version" / "#extension" lines (and the white space around them).
size_t VersionHeaderLength(const core::string& source)
{
    size_t at = 0;
    while (at < source.size())
    {
        const char c = source[at];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            ++at;
            continue;
        }
        // Four characters are enough to tell the two directives apart from others. Any other text,
        // a comment or a #define included, ends the header.
        if (source.compare(at, 4, "#ext") == 0 || source.compare(at, 4, "#ver") == 0)
        {
            while (at < source.size() && source[at] != '\n' && source[at] != '\r')
                ++at;
            // The line end itself is skipped as white space on the next turn, so "#version 300
            // es\nvoid" gives 16, the offset of "void".
            continue;
        }
        break;
    }
    return at;
}
}  // namespace

// The stages are cut out one after another, each call working on the text the previous one left.
// The variables rest and next swap roles so that no call reads and writes the same string, and
// after the fifth call rest holds what belongs to no stage.
GlslStageSources SplitStageSources(const core::string& source, bool clipDistances)
{
    GlslStageSources out;
    core::string rest;
    core::string vertex = ExtractShaderStage("VERTEX", source, &rest);
    core::string next;
    core::string fragment = ExtractShaderStage("FRAGMENT", rest, &next);
    core::string geometry = ExtractShaderStage("GEOMETRY", next, &rest);
    core::string domain = ExtractShaderStage("DOMAIN", rest, &next);
    core::string hull = ExtractShaderStage("HULL", next, &rest);
    const core::string& common = rest;
    // A stage without code of its own is no stage (common text alone would compile as one).
    const auto withCommon = [&](const core::string& section, size_t least) {
        if (Trim(section).empty())
            return core::string();
        // With least 0 a vertex or fragment section that has code takes the common text whatever
        // its length. A geometry, domain or hull section takes it only from 3 characters on.
        return Trim(section.size() >= least ? common + section : section);
    };
    out.vertex = withCommon(vertex, 0);
    out.fragment = withCommon(fragment, 0);
    out.geometry = withCommon(geometry, 3);
    out.domain = withCommon(domain, 3);
    out.hull = withCommon(hull, 3);
    if (clipDistances)
    {
        static const char kClip[] = "HLSLcc_ClipDistances_";
        // The digits after the prefix are a decimal mask, and the masks of all occurrences are
        // combined: suffixes 3 and 4 give 7. The sizeof counts the terminating zero, hence the -
        // 1.
        for (size_t at = out.vertex.find(kClip); at != core::string::npos; at = out.vertex.find(kClip, at + 1))
            out.clipDistanceMask |= static_cast<uint32_t>(strtoul(out.vertex.c_str() + at + sizeof(kClip) - 1, nullptr, 10));
    }
    return out;
}

// Desktop levels and sources that already set a highp or mediump float default come back
// unchanged. ES fragment shaders have no default float precision, so without the added line their
// unqualified floats would not compile.
core::string PrepareFragmentSource(const core::string& source, int32_t level, bool highPrecision)
{
    if (!IsGlLevelES(level) || source.find("precision highp float") != core::string::npos ||
        source.find("precision mediump float") != core::string::npos)
        return source;
    const size_t header = VersionHeaderLength(source);
    // The statement goes behind the header because GLSL wants #version first and #extension lines
    // before other code.
    return source.substr(0, header) + (highPrecision ? "precision highp float;\n" : "precision mediump float;\n") +
           source.substr(header);
}

core::string InsertAdrenoDefine(const core::string& source)
{
    const size_t header = VersionHeaderLength(source);
    return source.substr(0, header) + "#define VEXRA_ADRENO_ES3 1\n" + source.substr(header);
}


// Removes the #extension line that leads to the first mention of the external image extension.
// Source without such a mention, or with no directive before it, comes back unchanged.
core::string WithoutExternalImageExtension(const core::string& source)
{
    const size_t use = source.find("GL_OES_EGL_image_external");
    if (use == core::string::npos)
        return source;
    const size_t directive = source.rfind("#extension", use);
    if (directive == core::string::npos)
        return source;
    // The line end is kept, so later lines keep their numbers in compiler messages. Without a line
    // end the directive was the last line and nothing follows it.
    const size_t lineEnd = source.find('\n', directive);
    core::string patched = source.substr(0, directive);
    if (lineEnd != core::string::npos)
        patched += source.substr(lineEnd);
    return patched;
}

namespace
{
// Stream values are 32-bit floats also for integer parameters: those convert by truncation.
inline uint32_t ToUniformWord(const uint8_t* at, int32_t baseType)
{
    float value;
    std::memcpy(&value, at, 4);
    uint32_t word;
    // Floats keep their exact bits. The range tests on the integer paths are needed because
    // converting an out-of-range float is undefined in C++. Unsigned: 2.9 gives 2, while negative
    // values, NaN and values from 2^32 up give 0. Signed: -2.9 gives -2, 3e9 gives INT32_MAX, and
    // NaN gives INT32_MIN.
    if (baseType == kGlslParamFloat)
        std::memcpy(&word, at, 4);
    else if (baseType == kGlslParamUInt)
        word = value > 0.0f && value < 4294967296.0f ? static_cast<uint32_t>(value) : 0u;
    else
    {
        const int32_t converted = value > -2147483648.0f && value < 2147483648.0f ? static_cast<int32_t>(value)
                                                                                   : (value > 0.0f ? INT32_MAX : INT32_MIN);
        std::memcpy(&word, &converted, 4);
    }
    return word;
}

// Scratch words for one upload: on the stack up to 2000 bytes, else from the temporary label.
class UploadScratch
{
public:
    // The words start at zero in both cases. WriteConstants relies on that, as it fills only part
    // of each 16-byte slot and uploads the gaps too.
    explicit UploadScratch(size_t words) : m_Heap(MemLabel::TempAlloc)
    {
        if (words * 4 > sizeof(m_Stack))
        {
            m_Heap.resize_initialized(words, 0u);
            m_Words = m_Heap.data();
        }
        else
        {
            std::memset(m_Stack, 0, words * 4);
            m_Words = m_Stack;
        }
    }
    uint32_t* Words() { return m_Words; }

private:
    // 500 words hold 55 packed 3x3 matrices (495 words); 56 need 504 and go to the heap.
    uint32_t m_Stack[500];
    dynamic_array<uint32_t> m_Heap;
    // Points either into this object or into its heap array, so the words are valid only as long
    // as the object lives in place.
    uint32_t* m_Words;
};

// 64 words are 16 four-word vectors, so an array of 17 is sent to GL every time, changed or not.
constexpr uint32_t kCompareLimitWords = 64;

// One vector, the usual material value: compared and copied as four words in place (the stream's
// words need not be aligned); a changed slot takes the new words.
[[gnu::always_inline]] inline bool UnchangedVectorInCache(uint32_t* slot, const void* words)
{
    uint32_t in[4];
    std::memcpy(in, words, sizeof(in));
    // The comparison is of bits, not of float values: 0.0 and -0.0 count as different, and a NaN
    // with the same bits counts as unchanged.
    if (((slot[0] ^ in[0]) | (slot[1] ^ in[1]) | (slot[2] ^ in[2]) | (slot[3] ^ in[3])) == 0)
        return true;
    slot[0] = in[0];
    slot[1] = in[1];
    slot[2] = in[2];
    slot[3] = in[3];
    return false;
}

// Whether the words equal the cache slot (never for uploads above the compare limit); a changed
// slot takes the new words.
bool UnchangedInCache(uint32_t* slot, const void* words, uint32_t count)
{
    if (count == 4)
        return UnchangedVectorInCache(slot, words);
    const size_t bytes = static_cast<size_t>(count) * 4;
    if (count <= kCompareLimitWords && std::memcmp(slot, words, bytes) == 0)
        return true;
    // The slot is refreshed above the compare limit as well, so that a later, shorter upload
    // compares against what GL really holds.
    std::memcpy(slot, words, bytes);
    return false;
}

// The upper-left 3x3 of each 4x4 column-major matrix, packed (9 floats each) or with its columns
// on 16-byte strides (columnStride 4).
void ReduceToMatrix3(const uint8_t* data, uint32_t count, uint32_t* out, uint32_t columnStride)
{
    // A source matrix is 64 bytes with a column every 16, of which the first 12 are taken. With
    // stride 3 the second matrix starts at word 9. With stride 4 it starts at word 12, and words
    // 3, 7 and 11 are left as the caller set them.
    for (uint32_t m = 0; m < count; ++m)
        for (uint32_t column = 0; column < 3; ++column)
            std::memcpy(out + (m * 3 + column) * columnStride, data + m * 64 + column * 16, 12);
}
}  // namespace

GlslGpuProgramGLES::GlslGpuProgramGLES(GlApi& api, const core::string& source, const char* shaderName,
                                       GfxDeviceGLES* device)
    : m_Api(api)
{
    m_ImplType = 6;
    if (source.empty())
        return;   // nothing asked for: no program, and not a failure
    // Set before any step can fail, so each early return below leaves the program marked as
    // unsupported.
    m_NotSupported = true;
    const char* shown = shaderName != nullptr ? shaderName : "<unknown>";
    if (!Build(source))
    {
        PrintConsole("Note: Creation of internal variant of shader '%s' failed.\n", shown);
        return;
    }
    MakeCurrent(device);
    ReflectGLSLUniforms(m_Api, m_Program, m_Parameters, &m_UsedNames);
    // Records are shared by name id and size, so a block that another program already announced is
    // found again, and the null data leaves its contents alone. Without a device the records are
    // made at the first ApplyGpuProgramParameters.
    if (device != nullptr)
        for (const ConstantBufferParameter& cb : m_Parameters.GetConstantBuffers())
            device->GetUniformBufferSet().CreateConstantBuffer(static_cast<uint32_t>(cb.nameID),
                                                               static_cast<uint32_t>(cb.size), nullptr);
    // The layout is derived from the reflected parameters, so it has to follow the reflection.
    BuildUniformValueCacheLayout(m_Cache, m_Parameters);
    m_ValuesShareBuiltinMatrices = FindValuesSharingBuiltinMatrices();
    if (static_cast<int64_t>(m_Parameters.GetTextures().size()) > GetGraphicsCaps().gles.maxTextureUnits)
    {
        PrintConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n", shown);
        return;
    }
    m_NotSupported = false;
}

// Tells whether an ordinary value occupies the same place as a built-in matrix. An index is a
// uniform location for loose values but a byte offset inside a block, so two indices are compared
// only when both lie outside blocks or both lie in the same block.
bool GlslGpuProgramGLES::FindValuesSharingBuiltinMatrices() const
{
    for (int32_t slot = 0; slot < kShaderInstanceMatCount; ++slot)
    {
        const BuiltinMatrixParameter& builtin = m_Parameters.GetBuiltinMatrix(slot);
        // A negative index means the program does not use this matrix.
        if (builtin.index < 0)
            continue;
        // Key 0 stands for no constant buffer: the matrix is a loose uniform.
        if (builtin.constantBuffer == 0)
        {
            for (const ValueParameter& p : m_Parameters.GetValues())
                if (p.index == builtin.index)
                    return true;
            continue;
        }
        for (const ConstantBufferParameter& cb : m_Parameters.GetConstantBuffers())
        {
            if (ConstantBufferKey(cb.nameID, cb.size) != builtin.constantBuffer)
                continue;
            for (const ValueParameter& p : cb.values)
                if (p.index == builtin.index)
                    return true;
        }
    }
    return false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    // Build leaves the shader names in m_Shaders whether it succeeds or fails, so they are
    // released here in both cases.
    for (uint32_t& shader : m_Shaders)
        m_Api.DeleteShader(shader);
    m_Api.DeleteProgram(m_Program);
}

void GlslGpuProgramGLES::MakeCurrent(GfxDeviceGLES* device)
{
    // In the constructor this runs after Build, so the tessellation flags and the patch size are
    // already known.
    if (device != nullptr)
        ApplyProgram(device->GetBoundState(), m_Program, HasTessellation(), m_PatchVertices, 0);
    else
        m_Api.UseProgram(m_Program, HasTessellation());
}

// Returns true only with a linked program whose geometry input, if it has one, is supported. The
// order of the steps matters: attribute locations are bound between creating and linking the
// program, and the stage queries need the linked program.
bool GlslGpuProgramGLES::Build(const core::string& source)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t level = caps.gles.level;
    const GlslStageSources stages = SplitStageSources(source, caps.gles.hasClipDistance);
    m_ClipDistanceMask = stages.clipDistanceMask;
    // Without vertex code the program would draw with whatever program was bound before.
    if (stages.vertex.empty())
    {
        ErrorString("GLSL program has no vertex stage");
        return false;
    }
    // Unsupported stages are refused before anything is compiled. A hull or a domain section alone
    // is enough to require tessellation.
    const bool geometryShaders = level == kGlLevelES31AEP || IsGlLevelDesktop(level);
    if ((!stages.geometry.empty() && !geometryShaders) ||
        ((!stages.hull.empty() || !stages.domain.empty()) && !caps.gles.hasTessellation))
        return false;

    const auto compile = [&](int32_t stage, const core::string& text) {
        m_Shaders[stage] = m_Api.CompileShader(stage, text.c_str(), text.size());
    };
    const bool vertexTextures = m_Api.GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    // A plain text search, so the names count wherever they stand in the vertex source, even in a
    // comment.
    if (!vertexTextures && (stages.vertex.find("texture2D") != core::string::npos ||
                            stages.vertex.find("tex2D") != core::string::npos))
    {
        // The vertex slot stays empty, so the link below fails.
        ErrorString("GLES20: vprog textures are used, but not supported.\n");
    }
    else
    {
        core::string vertex = caps.gles.isAdreno ? InsertAdrenoDefine(stages.vertex) : stages.vertex;
        if (!vertexTextures && caps.gles.isNVIDIA)
            vertex = WithoutExternalImageExtension(vertex);
        compile(kStageVertex, vertex);
    }
    if (!stages.fragment.empty())
    {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        // When the entry point is absent, precision stays 0 and mediump is chosen. GL also reports
        // 0 where the fragment stage has no highp floats.
        if (m_Api.gl.glGetShaderPrecisionFormat != nullptr)
            m_Api.gl.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        core::string fragment = PrepareFragmentSource(stages.fragment, level, precision > 0);
        // Both patches insert directly behind the header, so the define ends up above the
        // precision line.
        if (caps.gles.isAdreno)
            fragment = InsertAdrenoDefine(fragment);
        compile(kStageFragment, fragment);
    }
    if (!stages.geometry.empty())
        compile(kStageGeometry, stages.geometry);
    if (!stages.hull.empty())
        compile(kStageHull, stages.hull);
    if (!stages.domain.empty())
        compile(kStageDomain, stages.domain);
    bool compiled = true;
    // The loop goes on after a failure, so each compiled stage is checked and not just the first
    // bad one. Name 0 is a stage the source does not have.
    for (uint32_t& shader : m_Shaders)
        if (shader != 0 && shader != kGlInvalidName && !m_Api.CheckShaderCompiled(shader))
            compiled = false;
    if (!compiled)
        return false;

    // An invalid name is passed on as 0, the same as an absent stage.
    const auto stageName = [](uint32_t shader) { return shader == kGlInvalidName ? 0u : shader; };
    m_Program = m_Api.CreateProgram(stageName(m_Shaders[kStageVertex]), stageName(m_Shaders[kStageHull]),
                                    stageName(m_Shaders[kStageDomain]), stageName(m_Shaders[kStageGeometry]),
                                    stageName(m_Shaders[kStageFragment]));
    // glBindAttribLocation takes effect only at the next link, so this must stay before
    // LinkProgram. A failure is held back until the link result has been checked.
    const bool attributesBound = BindVertexAttributes(stages.vertex);
    m_Api.LinkProgram(m_Program);
    if (!m_Api.CheckProgramLinked(m_Program))
    {
        m_Program = 0;
        return false;
    }
    if (!attributesBound)
    {
        // Linked with locations past the device's limit: unusable on this device.
        m_Api.DeleteProgram(m_Program);
        m_Program = 0;
        return false;
    }
    m_Linked = true;
    m_HasGeometry = m_Shaders[kStageGeometry] != 0;
    m_HasHull = m_Shaders[kStageHull] != 0;
    m_HasDomain = m_Shaders[kStageDomain] != 0;
    return ReadStageQueries();
}

// Reads back what only the linked program can tell: the hull stage's output vertex count, which
// ApplyProgram receives with each use, and the geometry stage's input primitive. An unsupported
// primitive undoes the link.
bool GlslGpuProgramGLES::ReadStageQueries()
{
    if (m_HasHull)
    {
        GLint vertices = 0;
        m_Api.gl.glGetProgramiv(m_Program, GL_TESS_CONTROL_OUTPUT_VERTICES, &vertices);
        m_PatchVertices = vertices;
    }
    if (!m_HasGeometry)
        return true;
    GLint input = 0;
    m_Api.gl.glGetProgramiv(m_Program, GL_GEOMETRY_INPUT_TYPE, &input);
    switch (input)
    {
        case GL_POINTS: m_GeometryInput = 5; return true;
        case GL_LINES: m_GeometryInput = 3; return true;
        case GL_LINE_STRIP: m_GeometryInput = 4; return true;
        case GL_TRIANGLES: m_GeometryInput = 0; return true;
        case GL_TRIANGLE_STRIP: m_GeometryInput = 1; return true;
        // The adjacency inputs (GL_LINES_ADJACENCY, GL_TRIANGLES_ADJACENCY) end up here.
        default: break;
    }
    ErrorString("GLSL shader program has a geometry shader with unsupported primitive input type");
    m_Api.DeleteProgram(m_Program);
    m_Program = 0;
    // Build had already set the flag, so it is taken back together with the program.
    m_Linked = false;
    return false;
}

// Gives consecutive locations to the known names found in the vertex source and records their
// channels. A source with in_POSITION0 and in_TEXCOORD0 gets locations 0 and 1 and the channel
// mask 1 | 8 = 9.
bool GlslGpuProgramGLES::BindVertexAttributes(const core::string& vertexSource)
{
    const int32_t limit = GetGraphicsCaps().gles.maxVertexAttribs;
    GLuint location = 0;
    for (const GlesVertexAttribute& attribute : kGLESVertexAttributes)
    {
        if (vertexSource.find(attribute.name) == core::string::npos)
            continue;
        // Locations run from 0 to limit - 1: with a limit of 8, the ninth name found is refused.
        if (static_cast<int32_t>(location) >= limit)
        {
            ErrorString(Format("Shader uses too many vertex attributes for this platform (max is %i)", limit).c_str());
            return false;
        }
        m_Api.gl.glBindAttribLocation(m_Program, location++, attribute.name);
        m_ChannelMask |= 1u << attribute.channel;
    }
    return true;
}

// --- Parameter upload ---------------------------------------------------------------------------

const uint8_t* GlslGpuProgramGLES::ApplyGpuProgramParameters(GfxDeviceGLES& device, const uint8_t* values,
                                                            const uint8_t* end)
{
    // Without a usable program or stream nothing is consumed, and the caller gets its own position
    // back.
    if (m_Program == 0 || m_Program == kGlInvalidName || values == nullptr || end < values)
        return values;
    ApplyProgram(device.GetBoundState(), m_Program, HasTessellation(), m_PatchVertices, m_ClipDistanceMask);
    GlUniformBufferSet& buffers = device.GetUniformBufferSet();
    // Drops the binding points of the previous program, so that UpdateAndBind binds only the
    // blocks named below.
    buffers.ResetBindingPoints();

    const uint8_t* at = ApplyValueList(device, values, end, -1, -1, 0);
    // Parameters are numbered through all lists, loose values first: with 5 loose values and a
    // first block of 3, the blocks start at 5 and 8.
    uint32_t cacheBase = static_cast<uint32_t>(m_Parameters.GetValues().size());
    const dynamic_array<ConstantBufferParameter>& constantBuffers = m_Parameters.GetConstantBuffers();
    for (size_t i = 0; i < constantBuffers.size() && at != nullptr; ++i)
    {
        const ConstantBufferParameter& cb = constantBuffers[i];
        // A block's place in the list is its binding point. The index returned is that of the
        // shared record, which is usually a different number.
        int32_t record = buffers.SetBindingPoint(static_cast<uint32_t>(cb.nameID), static_cast<int32_t>(i),
                                                 static_cast<uint32_t>(cb.size));
        if (record < 0)
        {
            // Not announced yet (a program made before the device): made now.
            buffers.CreateConstantBuffer(static_cast<uint32_t>(cb.nameID), static_cast<uint32_t>(cb.size), nullptr);
            record = buffers.SetBindingPoint(static_cast<uint32_t>(cb.nameID), static_cast<int32_t>(i),
                                             static_cast<uint32_t>(cb.size));
        }
        at = ApplyValueList(device, at, end, static_cast<int32_t>(i), record, cacheBase);
        cacheBase += static_cast<uint32_t>(cb.values.size());
    }
    // After a bad entry the start of the next section is unknown, so the rest of the stream is
    // given up. Uniforms already sent stay in GL, and block values already written stay dirty
    // until a later UpdateAndBind.
    if (at == nullptr)
        return end;
    at = ApplyTextureSection(at, end, device, 2);
    if (at == nullptr)
        return end;
    const dynamic_array<BufferParameter>& bufferParams = m_Parameters.GetBuffers();
    // The section is a row of 8-byte pairs, an index and a buffer handle, closed by the index -1.
    while (end - at >= 4)
    {
        int32_t index;
        std::memcpy(&index, at, 4);
        at += 4;
        if (index == -1)
            break;
        if (end - at < 4)
            return end;
        uint32_t handle;
        std::memcpy(&handle, at, 4);
        at += 4;
        // A pair that cannot be used is only skipped, since its fixed size keeps the walk in step.
        if (handle == 0 || index < 0 || static_cast<size_t>(index) >= bufferParams.size())
            continue;
        const BufferParameter& p = bufferParams[static_cast<size_t>(index)];
        device.BindComputeBufferForShader(handle, p.bindIndex, p.first, p.second, true, true);
    }
    // Runs after the whole stream, so a block with many changed values is uploaded just once.
    buffers.UpdateAndBind();
    return at;
}

// Walks one list of the stream: the loose values when buffer is negative, else the values of that
// constant buffer. It returns the position behind the list. Block values without a record are
// still stepped over, so the sections after them are found.
const uint8_t* GlslGpuProgramGLES::ApplyValueList(GfxDeviceGLES& device, const uint8_t* at, const uint8_t* end,
                                                  int32_t buffer, int32_t record, uint32_t cacheBase)
{
    const dynamic_array<ValueParameter>& list =
        buffer < 0 ? m_Parameters.GetValues() : m_Parameters.GetConstantBuffers()[static_cast<size_t>(buffer)].values;
    const ValueParameter* entry = nullptr;
    uint32_t count = 0;
    const uint8_t* data = nullptr;
    bool ended = false;
    // An entry that is not one of this program's, or does not fit, ends the walk with null.
    while (NextValueEntry(list, at, end, entry, count, data, ended))
    {
        const ValueParameter& p = *entry;
        // The entry points into the list, so its distance from the start is the parameter's number
        // within it.
        const size_t index = static_cast<size_t>(entry - list.data());
        // Bit 0 of the flags marks a matrix, which has to take the general path.
        if (buffer < 0 && count == 1 && (p.flags & 1u) == 0 && p.columns == 4 && p.baseType == kGlslParamFloat)
        {
            // One float vector, the usual material value: UploadUniform's vector case in place.
            if (!UnchangedVectorInCache(m_Cache.values.data() + m_Cache.offsets[cacheBase + index], data))
                m_Api.gl.glUniform4fv(p.index, 1, reinterpret_cast<const GLfloat*>(data));
        }
        else if (buffer < 0)
            UploadUniform(p, m_Cache.offsets[cacheBase + index], data, count);
        else if (record >= 0)
            WriteConstants(device, record, p, data, count);
    }
    return ended ? at : nullptr;
}

// Sends one loose uniform, leaving out the GL call when a scalar or vector equals its cached
// words. Matrices are not compared with the cache here and are sent each time.
void GlslGpuProgramGLES::UploadUniform(const ValueParameter& p, uint32_t cacheSlot, const uint8_t* data, uint32_t count)
{
    if (count == 0)
        return;
    const GLint location = p.index;
    GlEntryPoints& gl = m_Api.gl;
    // A stream longer than the uniform (its arrays are counted by the writer) never passes the
    // cache slot: at most the parameter's own elements are compared and sent.
    const uint32_t elements = std::min<uint32_t>(count, p.arraySize > 0 ? static_cast<uint32_t>(p.arraySize) : 1u);
    uint32_t* slot = m_Cache.values.data() + cacheSlot;
    if ((p.flags & 1u) != 0)
    {
        // With this flag the matrix is sent as separate column vectors: two 4x4 matrices become
        // eight vec4 elements.
        const bool asVectors = (p.flags & kGlslMatrixAsVectors) != 0;
        if (p.rows == 4 && p.columns == 4)
        {
            const GLfloat* floats = reinterpret_cast<const GLfloat*>(data);
            if (asVectors)
                gl.glUniform4fv(location, static_cast<GLsizei>(elements * 4), floats);
            else
                gl.glUniformMatrix4fv(location, static_cast<GLsizei>(elements), GL_FALSE, floats);
        }
        else if (p.rows == 3 && p.columns == 3)
        {
            // The stream holds 4x4 matrices even for a 3x3 parameter, and glUniform wants 9 packed
            // floats for each.
            UploadScratch scratch(static_cast<size_t>(elements) * 9);
            ReduceToMatrix3(data, elements, scratch.Words(), 3);
            const GLfloat* floats = reinterpret_cast<const GLfloat*>(scratch.Words());
            if (asVectors)
                gl.glUniform3fv(location, static_cast<GLsizei>(elements * 3), floats);
            else
                gl.glUniformMatrix3fv(location, static_cast<GLsizei>(elements), GL_FALSE, floats);
        }
        return;
    }
    const GLsizei n = static_cast<GLsizei>(elements);
    if (p.columns == 1)
    {
        // The stream's own floats are cached here, before any conversion, so an integer going from
        // 1.2 to 1.4 is sent again although both give 1.
        if (UnchangedInCache(slot, data, elements))
            return;
        if (p.baseType == kGlslParamFloat)
        {
            gl.glUniform1fv(location, n, reinterpret_cast<const GLfloat*>(data));
            return;
        }
        UploadScratch scratch(elements);
        for (uint32_t e = 0; e < elements; ++e)
            scratch.Words()[e] = ToUniformWord(data + e * 4, p.baseType);
        if (p.baseType == kGlslParamUInt)
            gl.glUniform1uiv(location, n, scratch.Words());
        else
            gl.glUniform1iv(location, n, reinterpret_cast<const GLint*>(scratch.Words()));
        return;
    }
    const uint32_t columns = p.columns;
    // Four-component floats lie in the stream just as GL wants them and need no scratch copy.
    if (p.baseType == kGlslParamFloat && columns == 4)
    {
        if (!UnchangedInCache(slot, data, elements * 4))
            gl.glUniform4fv(location, n, reinterpret_cast<const GLfloat*>(data));
        return;
    }
    UploadScratch scratch(static_cast<size_t>(elements) * columns);
    uint32_t* words = scratch.Words();
    // Vectors sit 16 bytes apart in the stream but packed in GL: for two vec3, words 0-2 come from
    // bytes 0-11 and words 3-5 from bytes 16-27. The cache holds this packed, converted form.
    for (uint32_t e = 0; e < elements; ++e)
        for (uint32_t c = 0; c < columns; ++c)
            words[e * columns + c] = ToUniformWord(data + e * 16 + c * 4, p.baseType);
    if (UnchangedInCache(slot, words, elements * columns))
        return;
    const GLfloat* floats = reinterpret_cast<const GLfloat*>(words);
    const GLint* ints = reinterpret_cast<const GLint*>(words);
    // Type and width share one number: floats use the column count, signed integers add 4 and
    // unsigned add 8, so an int3 is 7 and a uint3 is 11. Float vectors of four have already
    // returned above.
    switch (p.baseType == kGlslParamFloat ? columns : p.baseType == kGlslParamUInt ? columns + 8 : columns + 4)
    {
        case 2: gl.glUniform2fv(location, n, floats); break;
        case 3: gl.glUniform3fv(location, n, floats); break;
        case 6: gl.glUniform2iv(location, n, ints); break;
        case 7: gl.glUniform3iv(location, n, ints); break;
        case 8: gl.glUniform4iv(location, n, ints); break;
        case 10: gl.glUniform2uiv(location, n, words); break;
        case 11: gl.glUniform3uiv(location, n, words); break;
        case 12: gl.glUniform4uiv(location, n, words); break;
        default: break;
    }
}

// Writes one block value into the CPU copy, widened to the 16-byte steps of block arrays. The
// count is not cut to the array size as in UploadUniform; SetConstantData refuses what would pass
// the end of the record.
void GlslGpuProgramGLES::WriteConstants(GfxDeviceGLES& device, int32_t record, const ValueParameter& p,
                                        const uint8_t* data, uint32_t count)
{
    if (count == 0 || p.index < 0)
        return;
    GlUniformBufferSet& buffers = device.GetUniformBufferSet();
    // For a block value, index is its byte offset in the block.
    const uint32_t offset = static_cast<uint32_t>(p.index);
    const bool single = p.arraySize <= 0;
    if ((p.flags & 1u) != 0)
    {
        if (p.rows == 4 && p.columns == 4)
            buffers.SetConstantData(record, offset, data, count * 64);
        else if (p.rows == 3 && p.columns == 3)
        {
            // A mat3 in a uniform block keeps each column on a 16-byte stride.
            UploadScratch scratch(static_cast<size_t>(count) * 12);
            ReduceToMatrix3(data, count, scratch.Words(), 4);
            // The last column's fourth word is left out, so the block's contents there survive:
            // one matrix writes 44 bytes, with columns at 0, 16 and 32.
            buffers.SetConstantData(record, offset, scratch.Words(), count * 48 - 4);
        }
        return;
    }
    if (p.columns == 1)
    {
        // A lone scalar writes only its own 4 bytes, because other members may share its 16-byte
        // slot.
        if (single)
        {
            const uint32_t word = ToUniformWord(data, p.baseType);
            buffers.SetConstantData(record, offset, &word, 4);
            return;
        }
        // Array elements take 16 bytes each: three scalars go to words 0, 4 and 8, and 48 bytes
        // are written, the gaps as zero.
        UploadScratch scratch(static_cast<size_t>(count) * 4);
        for (uint32_t e = 0; e < count; ++e)
            scratch.Words()[e * 4] = ToUniformWord(data + e * 4, p.baseType);
        buffers.SetConstantData(record, offset, scratch.Words(), count * 16);
        return;
    }
    // A lone three-component vector writes 12 bytes and spares a scalar packed behind it, while an
    // array of three such vectors writes 48.
    const uint32_t length = single ? p.columns * 4u : count * 16;
    // Float vectors already have the 16-byte spacing in the stream, so they are copied unchanged.
    if (p.baseType == kGlslParamFloat)
    {
        buffers.SetConstantData(record, offset, data, length);
        return;
    }
    // The converted words keep the same spacing. For a lone vector, length then takes only its
    // used components.
    UploadScratch scratch(static_cast<size_t>(count) * 4);
    for (uint32_t e = 0; e < count; ++e)
        for (uint32_t c = 0; c < p.columns; ++c)
            scratch.Words()[e * 4 + c] = ToUniformWord(data + e * 16 + c * 4, p.baseType);
    buffers.SetConstantData(record, offset, scratch.Words(), length);
}
