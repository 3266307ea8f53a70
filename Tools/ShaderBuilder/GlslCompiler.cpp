/*
 * Checks GLSL ES text by compiling and linking it in an OpenGL ES context, and fills a
 * SerializedSubProgram with the source and the reflected inputs, uniforms and blocks. Open creates
 * the context and fills the shared table gl, so it must succeed before Build or CheckCompute.
 * Build compiles one file twice, once per stage define, links the two shaders and hands the
 * program to Reflect. The text that is kept comes from StoredSource or StoredComputeSource, and
 * Unchecked fills a sub-program from text without calling GL.
 */
#include "Tools/ShaderBuilder/GlslCompiler.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/GlEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GlHeaders.h"
#include "Runtime/Lumaform/SerializedShader.h"
#include "Runtime/Lumaform/Shader.h"

namespace
{
// The entry points the check needs, looked up by name like the device's.
struct GlFunctions
{
    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLGETSHADERIVPROC getShaderiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC getShaderInfoLog = nullptr;
    PFNGLDELETESHADERPROC deleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
    PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog = nullptr;
    PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
    PFNGLGETACTIVEUNIFORMPROC getActiveUniform = nullptr;
    PFNGLGETACTIVEUNIFORMSIVPROC getActiveUniformsiv = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
    PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC getActiveUniformBlockName = nullptr;
    PFNGLGETACTIVEUNIFORMBLOCKIVPROC getActiveUniformBlockiv = nullptr;

    bool Load()
    {
        bool all = true;
        // Casts the looked-up address to the slot's own function type. One missing entry turns the
        // result false for good, though the remaining names are still looked up.
        auto load = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(LookupGlEntry(name));
            all = all && slot != nullptr;
        };
        load(createShader, "glCreateShader");
        load(shaderSource, "glShaderSource");
        load(compileShader, "glCompileShader");
        load(getShaderiv, "glGetShaderiv");
        load(getShaderInfoLog, "glGetShaderInfoLog");
        load(deleteShader, "glDeleteShader");
        load(createProgram, "glCreateProgram");
        load(attachShader, "glAttachShader");
        load(bindAttribLocation, "glBindAttribLocation");
        load(linkProgram, "glLinkProgram");
        load(getProgramiv, "glGetProgramiv");
        load(getProgramInfoLog, "glGetProgramInfoLog");
        load(deleteProgram, "glDeleteProgram");
        load(getActiveUniform, "glGetActiveUniform");
        load(getActiveUniformsiv, "glGetActiveUniformsiv");
        load(getUniformLocation, "glGetUniformLocation");
        load(getActiveUniformBlockName, "glGetActiveUniformBlockName");
        load(getActiveUniformBlockiv, "glGetActiveUniformBlockiv");
        return all;
    }
};
// One table for the whole file, shared by all GlslCompiler objects. Its pointers are null until
// Open has run Load.
GlFunctions gl;

// The device's vertex attribute names with their vertex channels, in its binding order.
struct VertexAttribute
{
    const char* name;
    int32_t channel;
};
// The order matters: VertexInputs numbers the locations in table order, not in the order a shader
// declares its inputs. The two spellings of an attribute share one channel.
constexpr VertexAttribute kVertexAttributes[] = {
    {"_glesVertex", 0},         {"in_POSITION0", 0},        {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1},         {"in_NORMAL0", 1},          {"_glesColor", 2},           {"in_COLOR0", 2},
    {"_glesMultiTexCoord0", 3}, {"in_TEXCOORD0", 3},        {"_glesMultiTexCoord1", 4},  {"in_TEXCOORD1", 4},
    {"_glesMultiTexCoord2", 5}, {"in_TEXCOORD2", 5},        {"_glesMultiTexCoord3", 6},  {"in_TEXCOORD3", 6},
    {"_glesTANGENT", 7},        {"in_TANGENT0", 7},
};
// Program input codes of vertex input slots start here.
constexpr int32_t kFirstVertexInputTarget = 12;

const char* VersionLine(GlslLevel level)
{
    return level == GlslLevel::ES2 ? "#version 100\n" : "#version 300 es\n";
}

// Mesa's "0:LINE(COLUMN): error: text" lines become "file:LINE:COLUMN: error: text"; other lines
// are given with the file's name.
std::string RewriteLog(const std::string& log, const std::string& file)
{
    std::string out;
    size_t start = 0;
    while (start < log.size())
    {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        // For "0:12(5): error: x" the colon is at 1, the parenthesis at 4 and the "): " at 6,
        // which gives "file:12:5: error: x". A missing mark restarts the next search at 0, and
        // located then rejects the line.
        const size_t colon = line.find(':');
        const size_t open = line.find('(', colon == std::string::npos ? 0 : colon);
        const size_t close = line.find("): ", open == std::string::npos ? 0 : open);
        // Both number fields must be digits from end to end, so a message that merely contains a
        // colon and parentheses is not cut apart.
        const bool located = colon != std::string::npos && open != std::string::npos && close != std::string::npos &&
                             open > colon + 1 &&
                             line.find_first_not_of("0123456789", colon + 1) == open &&
                             line.find_first_not_of("0123456789", open + 1) == close;
        if (located)
            out += file + ":" + line.substr(colon + 1, open - colon - 1) + ":" + line.substr(open + 1, close - open - 1) +
                   ": " + line.substr(close + 3) + "\n";
        else
            out += file + ": " + line + "\n";
    }
    return out;
}

// A shader's or program's info log (empty when it has none).
template <class GetParameter, class GetLog>
std::string InfoLog(GLuint object, GetParameter getParameter, GetLog getLog)
{
    // GL counts the terminating null in this length, so a log of 10 characters reports 11. The
    // resize after the read drops that null and anything behind it.
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return std::string();
    std::string log(static_cast<size_t>(length), '\0');
    getLog(object, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Returns the shader, which the caller must delete, or 0 after deleting it here. Messages are
// appended to error, not assigned, so that Build can gather those of both stages; callers clear
// error first.
GLuint CompileStage(GLenum stage, const std::string& source, const std::string& file, std::string& error)
{
    const GLuint shader = gl.createShader(stage);
    const char* text = source.c_str();
    // With an explicit length GL does not look for a terminating null.
    const GLint length = static_cast<GLint>(source.size());
    gl.shaderSource(shader, 1, &text, &length);
    gl.compileShader(shader);
    GLint status = 0;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return shader;
    const std::string log = InfoLog(shader, gl.getShaderiv, gl.getShaderInfoLog);
    error += RewriteLog(log.empty() ? "compilation failed without a log" : log, file);
    gl.deleteShader(shader);
    return 0;
}

// The stage's source: the version line, the stage and keyword defines, and the file from its
// first line on (so the compiler's line numbers are the file's).
std::string StageSource(const std::string& fileText, const ShaderVariantSource& variant, const char* stage)
{
    // The version line has to stay first, because GLSL ES allows no directive before #version. The
    // defines follow it so that the file's own #if lines see them.
    std::string source = VersionLine(variant.level);
    source += std::string("#define ") + stage + " 1\n";
    for (const std::string& keyword : variant.keywords)
        source += "#define " + keyword + " 1\n";
    // Mesa numbers the line after "#line N" N at both levels.
    source += "#line 1\n";
    return source + fileText;
}

// Reflection of a linked program into the sub-program's lists.
void Reflect(GLuint program, const std::string& vertexSource, SerializedSubProgram& sub)
{
    // Build bound the same VertexInputs result before linking, so these locations match the
    // program's. Location 1 becomes input code 12 + 1 = 13.
    for (const GlslVertexInput& input : GlslCompiler::VertexInputs(vertexSource))
        sub.AddChannel(input.channel, kFirstVertexInputTarget + input.location);

    GLint blockCount = 0;
    gl.getProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
    std::vector<std::string> blockNames;
    // Reused for block and uniform names; the length GL returns excludes the terminating null.
    char name[1024];
    for (GLint block = 0; block < blockCount; ++block)
    {
        GLsizei length = 0;
        gl.getActiveUniformBlockName(program, static_cast<GLuint>(block), sizeof(name), &length, name);
        GLint size = 0;
        gl.getActiveUniformBlockiv(program, static_cast<GLuint>(block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        blockNames.emplace_back(name, static_cast<size_t>(length));
        // Buffers are added in block index order, the order in which the passes below visit their
        // members.
        sub.AddConstantBuffer(core::string(blockNames.back().c_str()), size);
    }

    GLint uniformCount = 0;
    gl.getProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    int32_t textureUnit = 0;
    // Loose uniforms first, then each block's members (the parameter lists follow the buffers).
    for (int pass = -1; pass < blockCount; ++pass)
        for (GLint i = 0; i < uniformCount; ++i)
        {
            GLsizei length = 0;
            GLint arraySize = 0;
            GLenum type = 0;
            gl.getActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &arraySize, &type, name);
            std::string uniform(name, static_cast<size_t>(length));
            // GL reports an array by its first element: "weights[0]" with size 4 is recorded as
            // "weights" with array size 4. The buffer name keeps the suffix for the location query
            // below.
            if (uniform.size() > 3 && uniform.compare(uniform.size() - 3, 3, "[0]") == 0)
                uniform.resize(uniform.size() - 3);
            const GLuint index = static_cast<GLuint>(i);
            GLint blockIndex = -1;
            GLint offset = 0;
            gl.getActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
            gl.getActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            if (blockIndex != pass)
                continue;
            // Zero means that the type is none of these samplers and goes on to the value
            // parameters.
            const int32_t dimension = type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW ? 2
                                      : type == GL_SAMPLER_3D                                 ? 3
                                      : type == GL_SAMPLER_CUBE                               ? 4
                                      : type == GL_SAMPLER_2D_ARRAY                           ? 5
                                                                                              : 0;
            if (dimension != 0)
            {
                // Units count up from 0 in the order the samplers are reported; GLSL ES allows no
                // samplers in blocks, so they all turn up in pass -1.
                sub.AddTextureParam(core::string(uniform.c_str()), textureUnit, textureUnit, dimension);
                ++textureUnit;
                continue;
            }
            // Value type (0 float, 1 int, 2 bool), rows and columns.
            int32_t kind = 0, rows = 1, columns = 1;
            // GL_FLOAT needs no case, since the initial values already describe a single float.
            switch (type)
            {
                case GL_FLOAT_VEC2: columns = 2; break;
                case GL_FLOAT_VEC3: columns = 3; break;
                case GL_FLOAT_VEC4: columns = 4; break;
                case GL_INT: kind = 1; break;
                case GL_INT_VEC2: kind = 1; columns = 2; break;
                case GL_INT_VEC3: kind = 1; columns = 3; break;
                case GL_INT_VEC4: kind = 1; columns = 4; break;
                case GL_BOOL: kind = 2; break;
                case GL_FLOAT_MAT2: rows = columns = 2; break;
                case GL_FLOAT_MAT3: rows = columns = 3; break;
                case GL_FLOAT_MAT4: rows = columns = 4; break;
                default: break;
            }
            // A loose uniform is addressed by its location, a block member by its byte offset
            // within the block.
            const int32_t parameterIndex = pass < 0 ? gl.getUniformLocation(program, name) : offset;
            // An array size of 0 marks a plain value, so GL's size of 1 is stored as 0 and a size
            // of 4 stays 4.
            const int32_t stored = arraySize > 1 ? arraySize : 0;
            // The matrix types above are square, so the row count alone gives their shape. The
            // last argument tells whether the parameter lives in a block.
            if (rows > 1)
                sub.AddMatrixParam(core::string(uniform.c_str()), parameterIndex, stored, kind, rows, pass >= 0);
            else
                sub.AddVectorParam(core::string(uniform.c_str()), parameterIndex, stored, kind, columns, pass >= 0);
        }
    // Each block is bound under its own index, so block 0 gets binding 0.
    for (GLint block = 0; block < blockCount; ++block)
        sub.AddConstantBufferBinding(core::string(blockNames[static_cast<size_t>(block)].c_str()), block);
}
}  // namespace

// Searches the text for each known attribute name and numbers the hits from 0. A text with
// in_POSITION0 and in_TEXCOORD0 gives channel 0 at location 0 and channel 3 at location 1. Build
// and Reflect both rely on this, so the same text must always give the same list.
std::vector<GlslVertexInput> GlslCompiler::VertexInputs(const std::string& text)
{
    std::vector<GlslVertexInput> inputs;
    for (const VertexAttribute& attribute : kVertexAttributes)
        if (text.find(attribute.name) != std::string::npos)
            inputs.push_back(GlslVertexInput{attribute.name, attribute.channel, static_cast<int32_t>(inputs.size())});
    return inputs;
}

// The context comes first, and the entry points are looked up once it exists. On failure error
// says which of the two steps failed.
bool GlslCompiler::Open(std::string& error)
{
    if (!m_Context.Create())
    {
        error = std::string("no surfaceless OpenGL ES context: ") + m_Context.GetError();
        return false;
    }
    if (!gl.Load())
    {
        error = "the OpenGL ES library lacks the shader and program entry points";
        return false;
    }
    return true;
}

// Differs from StageSource in leaving out the stage define and the #line directive: the stored
// text serves both stages, so neither VERTEX nor FRAGMENT is defined in it.
std::string GlslCompiler::StoredSource(const std::string& fileText, const ShaderVariantSource& variant)
{
    std::string source = VersionLine(variant.level);
    for (const std::string& keyword : variant.keywords)
        source += "#define " + keyword + " 1\n";
    return source + fileText;
}

// Makes no GL call, so it works without Open, and reports no errors. The type, keywords and code
// are set as in Build, but no uniforms, blocks or textures are recorded.
void GlslCompiler::Unchecked(const std::string& fileText, const ShaderVariantSource& variant,
                             SerializedSubProgram& program)
{
    program = SerializedSubProgram();
    program.m_GpuProgramType = variant.level == GlslLevel::ES2 ? kShaderGpuProgramGLES31AEP : kShaderGpuProgramGLES;
    for (const std::string& keyword : variant.keywords)
        program.AddKeyword(ShaderKeywords::GetIndex(keyword.c_str()));
    const std::string stored = StoredSource(fileText, variant);
    program.m_Code.assign(stored.begin(), stored.end());
    // The same entry Reflect would add for a shader whose single input is channel 0 at location 0:
    // 12 + 0 = 12.
    program.AddChannel(0, 12);
}

bool GlslCompiler::Build(const std::string& file, const std::string& fileText, const ShaderVariantSource& variant,
                         SerializedSubProgram& program, std::string& error)
{
    error.clear();
    const std::string vertexSource = StageSource(fileText, variant, "VERTEX");
    // Both stages are compiled before either result is tested, so one run reports the errors of
    // both.
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, file, error);
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, StageSource(fileText, variant, "FRAGMENT"), file, error);
    if (vertex == 0 || fragment == 0)
    {
        // A stage that did compile still has to be deleted here; CompileStage has already deleted
        // the failed one.
        if (vertex != 0)
            gl.deleteShader(vertex);
        if (fragment != 0)
            gl.deleteShader(fragment);
        return false;
    }
    const GLuint linked = gl.createProgram();
    gl.attachShader(linked, vertex);
    gl.attachShader(linked, fragment);
    // Attribute bindings take effect at the next link, so they must be set before glLinkProgram.
    // Binding a name the shader does not use is no error in GL.
    for (const GlslVertexInput& input : VertexInputs(vertexSource))
        gl.bindAttribLocation(linked, static_cast<GLuint>(input.location), input.name);
    gl.linkProgram(linked);
    // The shaders are still attached, so GL only marks them for deletion and frees them together
    // with the program.
    gl.deleteShader(vertex);
    gl.deleteShader(fragment);
    GLint status = 0;
    gl.getProgramiv(linked, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        const std::string log = InfoLog(linked, gl.getProgramiv, gl.getProgramInfoLog);
        // Link messages belong to no single source line, so the log is passed on without
        // RewriteLog.
        error = file + ": link error: " + (log.empty() ? std::string("no log") : log) + "\n";
        gl.deleteProgram(linked);
        return false;
    }
    // The output is reset only after a successful link; a failed build leaves the caller's
    // sub-program as it was.
    program = SerializedSubProgram();
    program.m_GpuProgramType = variant.level == GlslLevel::ES2 ? kShaderGpuProgramGLES31AEP : kShaderGpuProgramGLES;
    for (const std::string& keyword : variant.keywords)
        program.AddKeyword(ShaderKeywords::GetIndex(keyword.c_str()));
    const std::string stored = StoredSource(fileText, variant);
    program.m_Code.assign(stored.begin(), stored.end());
    // Reflection queries the linked program, so it must run before the program is deleted.
    Reflect(linked, vertexSource, program);
    gl.deleteProgram(linked);
    return true;
}

std::string GlslCompiler::StoredComputeSource(const std::string& fileText)
{
    return std::string("#version 310 es\n#line 1\n") + fileText;
}

// Compiles and links one kernel and keeps nothing of it: the shader and the program are both
// deleted before the result is returned.
bool GlslCompiler::CheckCompute(const std::string& file, const std::string& fileText, std::string& error)
{
    constexpr GLenum kComputeShader = 0x91B9;   // GL_COMPUTE_SHADER (OpenGL ES 3.1)
    error.clear();
    const GLuint kernel = CompileStage(kComputeShader, StoredComputeSource(fileText), file, error);
    if (kernel == 0)
        return false;
    const GLuint linked = gl.createProgram();
    gl.attachShader(linked, kernel);
    gl.linkProgram(linked);
    gl.deleteShader(kernel);
    GLint status = 0;
    // The link status has to be read before the program is deleted; the test below uses the saved
    // value.
    gl.getProgramiv(linked, GL_LINK_STATUS, &status);
    gl.deleteProgram(linked);
    if (status != GL_TRUE)
    {
        error = file + ": link error\n";
        return false;
    }
    return true;
}
