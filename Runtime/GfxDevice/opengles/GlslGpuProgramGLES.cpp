#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <cstdlib>
#include <cstring>
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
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
        if (source.compare(at, 4, "#ext") == 0 || source.compare(at, 4, "#ver") == 0)
        {
            while (at < source.size() && source[at] != '\n' && source[at] != '\r')
                ++at;
            continue;
        }
        break;
    }
    return at;
}
}  // namespace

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
        for (size_t at = out.vertex.find(kClip); at != core::string::npos; at = out.vertex.find(kClip, at + 1))
            out.clipDistanceMask |= static_cast<uint32_t>(strtoul(out.vertex.c_str() + at + sizeof(kClip) - 1, nullptr, 10));
    }
    return out;
}

core::string PrepareFragmentSource(const core::string& source, int32_t level, bool highPrecision)
{
    if (!IsGlLevelES(level) || source.find("precision highp float") != core::string::npos ||
        source.find("precision mediump float") != core::string::npos)
        return source;
    const size_t header = VersionHeaderLength(source);
    return source.substr(0, header) + (highPrecision ? "precision highp float;\n" : "precision mediump float;\n") +
           source.substr(header);
}

GlslGpuProgramGLES::GlslGpuProgramGLES(GlApi& api, const core::string& source, const char* shaderName) : m_Api(api)
{
    m_ImplType = 6;
    if (source.empty())
        return;   // nothing asked for: no program, and not a failure
    m_NotSupported = true;
    if (!Build(source))
    {
        PrintConsole("Note: Creation of internal variant of shader '%s' failed.\n",
                     shaderName != nullptr ? shaderName : "<unknown>");
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    for (uint32_t& shader : m_Shaders)
        m_Api.DeleteShader(shader);
    m_Api.DeleteProgram(m_Program);
}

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
    const bool geometryShaders = level == kGlLevelES31AEP || IsGlLevelDesktop(level);
    if ((!stages.geometry.empty() && !geometryShaders) ||
        ((!stages.hull.empty() || !stages.domain.empty()) && !caps.gles.hasTessellation))
        return false;

    const auto compile = [&](int32_t stage, const core::string& text) {
        m_Shaders[stage] = m_Api.CompileShader(stage, text.c_str(), text.size());
    };
    compile(kStageVertex, stages.vertex);
    if (!stages.fragment.empty())
        compile(kStageFragment, PrepareFragmentSource(stages.fragment, level, true));
    if (!stages.geometry.empty())
        compile(kStageGeometry, stages.geometry);
    if (!stages.hull.empty())
        compile(kStageHull, stages.hull);
    if (!stages.domain.empty())
        compile(kStageDomain, stages.domain);
    bool compiled = true;
    for (uint32_t& shader : m_Shaders)
        if (shader != 0 && shader != kGlInvalidName && !m_Api.CheckShaderCompiled(shader))
            compiled = false;
    if (!compiled)
        return false;

    m_Program = m_Api.CreateProgram(m_Shaders[kStageVertex], m_Shaders[kStageHull], m_Shaders[kStageDomain],
                                    m_Shaders[kStageGeometry], m_Shaders[kStageFragment]);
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
    return true;
}

bool GlslGpuProgramGLES::BindVertexAttributes(const core::string& vertexSource)
{
    const int32_t limit = GetGraphicsCaps().gles.maxVertexAttribs;
    GLuint location = 0;
    for (const GlesVertexAttribute& attribute : kGLESVertexAttributes)
    {
        if (vertexSource.find(attribute.name) == core::string::npos)
            continue;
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
