/*
 * Runs a draw with a shader program written in GLSL ES and puts the colour results back into the
 * kit's CPU-side textures. The parser cuts a text table and the GLSL out of a library source. The
 * draw entry point then makes the kit's EGL context current, links or finds the program, uploads
 * targets, constants, textures and vertex streams, draws, reads the colours back and restores the
 * caller's context. Linked programs and depth textures outlive a draw, while its other OpenGL
 * objects are deleted at its end. One mutex guards that shared state, which the draws and the
 * forgetting of textures both touch.
 */
#include "Kits/Metal/MTLGles.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "Kits/Metal/MTLDevice.h"
#include "Kits/Metal/MTLPixels.h"

namespace mtl
{
namespace
{
// The leading newline makes the marker count only at the start of a line, and means that a source
// opening with it on its very first line is not recognised.
constexpr const char* kSectionMarker = "\n@@gles-program\n";
constexpr const char* kSourceMarker = "@@source\n";
}  // namespace

// Splits the text at the two markers and reads the table between them line by line. There are two
// kinds of null result: with error empty the source has no section at all, with error set the
// section is there but cannot be read.
std::shared_ptr<const MTLGlesProgram> MTLParseGlesProgram(const std::string& librarySource, std::string& error)
{
    error.clear();
    const size_t section = librarySource.find(kSectionMarker);
    if (section == std::string::npos)
        return nullptr;
    const size_t tableStart = section + std::strlen(kSectionMarker);
    // The search starts one character early so that the newline ending the section marker can also
    // be the one before @@source, which is how a section with an empty table is found.
    const size_t sourceAt = librarySource.find(std::string("\n") + kSourceMarker, tableStart - 1);
    if (sourceAt == std::string::npos)
    {
        error = "the OpenGL ES section has no @@source line";
        return nullptr;
    }
    auto program = std::make_shared<MTLGlesProgram>();
    program->source = librarySource.substr(sourceAt + 1 + std::strlen(kSourceMarker));
    // The table's length includes its last newline. With tableStart 50 and sourceAt 79 it is 30
    // characters. For an empty table sourceAt is tableStart - 1, the comparison fails and the
    // length is 0.
    std::istringstream lines(librarySource.substr(tableStart, sourceAt + 1 > tableStart ? sourceAt + 1 - tableStart : 0));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        // Stays false for an unknown kind and for a blank line as well as for bad fields, so each
        // of these makes the whole section malformed rather than being skipped.
        bool read = false;
        if (kind == "@@attribute")
        {
            MTLGlesProgram::Attribute a{};
            // The location is bounded to 0 to 15 here because it goes to OpenGL later without
            // another check. Further words on the line after the name are ignored, here and in the
            // other kinds.
            read = static_cast<bool>(fields >> a.location >> a.name) && a.location >= 0 && a.location < 16;
            if (read)
                program->attributes.push_back(a);
        }
        else if (kind == "@@buffer")
        {
            MTLGlesProgram::Buffer b{};
            int32_t block = 0;
            // The index must equal the number of buffers read so far, so the lines have to come as
            // 0, 1, 2 and so on. That keeps the index equal to the position in the vector, which
            // the check on uniforms relies on.
            read = static_cast<bool>(fields >> b.index >> b.size >> block >> b.name) &&
                   b.index == static_cast<int32_t>(program->buffers.size()) && b.index < 31 && b.size > 0 &&
                   b.size <= 65536 && (block == 0 || block == 1);
            b.block = block == 1;
            if (read)
                program->buffers.push_back(b);
        }
        else if (kind == "@@uniform")
        {
            MTLGlesProgram::Uniform u{};
            // The buffer must already have been read, so @@buffer lines have to come before the
            // uniforms that use them. The limits on rows, columns and type are what SetUniform
            // counts on when it picks a setter with columns - 1. A count of 0 is accepted and is
            // later treated as one element.
            read = static_cast<bool>(fields >> u.buffer >> u.offset >> u.type >> u.rows >> u.columns >> u.count >> u.name) &&
                   u.buffer >= 0 && static_cast<size_t>(u.buffer) < program->buffers.size() && u.offset >= 0 &&
                   u.type >= 0 && u.type <= 2 && u.rows >= 1 && u.rows <= 4 && u.columns >= 1 && u.columns <= 4 &&
                   u.count >= 0 && u.count <= 1024;
            if (read)
                program->uniforms.push_back(u);
        }
        else if (kind == "@@texture")
        {
            MTLGlesProgram::Texture t{};
            read = static_cast<bool>(fields >> t.index >> t.sampler >> t.dimension >> t.name) && t.index >= 0 &&
                   t.index < 16 && t.sampler >= -1 && t.sampler < 31;
            if (read)
                program->textures.push_back(t);
        }
        if (!read)
        {
            error = "the OpenGL ES section's line '" + line + "' is malformed";
            return nullptr;
        }
    }
    return program;
}

namespace
{
// The kit's own OpenGL ES context, made on first use; the caller's current context is put back
// after every draw.
class GlesContext
{
public:
    // Must be paired with Restore when it returns true. The caller's context is noted before
    // anything is created or switched, because after eglMakeCurrent it could no longer be asked
    // for.
    bool MakeCurrent(std::string& error)
    {
        m_Previous = {eglGetCurrentDisplay(), eglGetCurrentContext(), eglGetCurrentSurface(EGL_DRAW),
                      eglGetCurrentSurface(EGL_READ)};
        if (m_Context == EGL_NO_CONTEXT && !Create(error))
            return false;
        // There is no surface to draw to, so the drawing has to go to a framebuffer object, which
        // Execute makes for each draw.
        if (eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) != EGL_TRUE)
        {
            error = "eglMakeCurrent failed";
            return false;
        }
        return true;
    }
    // Also lets go of the kit's context when the caller had none. A context can be current on just
    // one thread at a time, so leaving it bound here would make the next draw from another thread
    // fail.
    void Restore()
    {
        if (m_Previous.context != EGL_NO_CONTEXT)
            eglMakeCurrent(m_Previous.display, m_Previous.draw, m_Previous.read, m_Previous.context);
        else if (m_Display != EGL_NO_DISPLAY)
            eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    // Linked programs by their text (each made once for the process).
    std::map<std::string, GLuint> programs;
    // The depth kept on this side: by texture serial, level and slice, with the write count of
    // the kit texture it was last in step with.
    struct Depth
    {
        GLuint texture = 0;
        // The texture's writeCount when both sides last agreed. A different count means the kit's
        // texels were taken for writing since, and DepthFor uploads them again.
        uint64_t writes = 0;
        // Used for comparing addresses and not followed, so it does no harm that the entry does
        // not keep the texture alive.
        const MTLTexture* owner = nullptr;
    };
    std::map<std::pair<std::pair<const MTLDevice*, uint32_t>, uint64_t>, Depth> depths;
    // OpenGL textures of kit textures that went, deleted at the next draw (the context is current
    // only then).
    std::vector<GLuint> forgotten;

private:
    // Runs until it succeeds once or fails once. A failure is remembered, and later draws get the
    // same message back without going through EGL again.
    bool Create(std::string& error)
    {
        if (m_Failed)
        {
            error = m_Error;
            return false;
        }
        // Asking with EGL_NO_DISPLAY returns the client extensions, which can be read before any
        // display exists. The result is null where EGL does not support that query, hence the null
        // test before strstr.
        const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (extensions == nullptr || std::strstr(extensions, "EGL_MESA_platform_surfaceless") == nullptr)
            return Fail("EGL offers no surfaceless platform", error);
        m_Display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (m_Display == EGL_NO_DISPLAY || eglInitialize(m_Display, &major, &minor) != EGL_TRUE)
            return Fail("eglInitialize failed", error);
        if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE)
            return Fail("eglBindAPI failed", error);
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        // The context is made without a config, since a config describes surfaces and this context
        // is used without one.
        m_Context = eglCreateContext(m_Display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (m_Context == EGL_NO_CONTEXT)
            return Fail("eglCreateContext failed", error);
        return true;
    }
    // Returns false so that Create can end with one return statement while the reason is stored
    // for later calls and handed to the caller.
    bool Fail(const char* why, std::string& error)
    {
        m_Failed = true;
        m_Error = std::string("no OpenGL ES context: ") + why;
        error = m_Error;
        return false;
    }
    struct Current
    {
        EGLDisplay display;
        EGLContext context;
        EGLSurface draw, read;
    };
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    Current m_Previous{};
    bool m_Failed = false;
    std::string m_Error;
};

// Held for a whole draw and while a texture is forgotten. It is not recursive, so code running
// inside a draw must not call MTLGlesForgetTexture on the same thread, or that thread would wait
// for itself.
std::mutex s_GlesMutex;
GlesContext& Gles()
{
    // Made with new and not destroyed, so its maps are still there if a kit texture goes late
    // during process exit. The EGL context itself is not made here but by the first MakeCurrent.
    static GlesContext* context = new GlesContext();   // lives for the process (EGL tears down at exit)
    return *context;
}

// Compiles one stage of a source that holds both, selected by the define. Returns the shader,
// owned by the caller, or 0 with error holding the stage's name and the compiler's log.
GLuint CompileStage(GLenum stage, const std::string& source, const char* define, std::string& error)
{
    // The stage's define goes right after the "#version" line. The vertex stage's own main runs
    // under another name: the real one moves its depth from Metal's clip range (0 to w) to
    // OpenGL's (-w to w), so clipping and the depth values are Metal's.
    const size_t lineEnd = source.find('\n');
    const bool vertex = stage == GL_VERTEX_SHADER;
    // GLSL ES wants #version on the first line, so the additions can only follow it. A source
    // without any newline is passed on as it is, with neither the define nor the renamed main.
    std::string text = lineEnd == std::string::npos
                           ? source
                           : source.substr(0, lineEnd + 1) + "#define " + define + " 1\n" +
                                 (vertex ? "#define main vexraGlslVertexMain\n" : "") + source.substr(lineEnd + 1);
    // The macro has to be undefined first, or the new main would be renamed too. The formula takes
    // z = 0 to -w, z = 0.5w to 0 and z = w to w.
    if (vertex && lineEnd != std::string::npos)
        text += "\n#undef main\nvoid main()\n{\n    vexraGlslVertexMain();\n"
                "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n}\n";
    const GLuint shader = glCreateShader(stage);
    const char* pointer = text.c_str();
    // The length is passed explicitly, so OpenGL does not look for a terminating null.
    const GLint length = static_cast<GLint>(text.size());
    glShaderSource(shader, 1, &pointer, &length);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return shader;
    // Zero-filled and read with one byte to spare, so the text ends properly even if the log is
    // cut off.
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    error = std::string(define) + " stage: " + log;
    glDeleteShader(shader);
    return 0;
}

// Returns the cached program for this text or builds it, or 0 with error set. The cache owns the
// result, so callers must not delete it. Failed builds are not cached, so a faulty program is
// compiled again, and its error reported again, at each draw.
GLuint LinkProgram(const MTLGlesProgram& program, std::string& error)
{
    // The attribute locations are part of the key because they are fixed when linking: the same
    // source with position at 0 and at 1 needs two different programs.
    std::string key = program.source;
    for (const MTLGlesProgram::Attribute& a : program.attributes)
        key += "\n" + std::to_string(a.location) + a.name;
    auto known = Gles().programs.find(key);
    if (known != Gles().programs.end())
        return known->second;
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, program.source, "VERTEX", error);
    const GLuint fragment = vertex != 0 ? CompileStage(GL_FRAGMENT_SHADER, program.source, "FRAGMENT", error) : 0;
    GLuint linked = 0;
    if (vertex != 0 && fragment != 0)
    {
        linked = glCreateProgram();
        glAttachShader(linked, vertex);
        glAttachShader(linked, fragment);
        // Bindings take effect at the next link, so they have to be made before glLinkProgram.
        for (const MTLGlesProgram::Attribute& a : program.attributes)
            glBindAttribLocation(linked, static_cast<GLuint>(a.location), a.name.c_str());
        glLinkProgram(linked);
        GLint status = 0;
        glGetProgramiv(linked, GL_LINK_STATUS, &status);
        if (status != GL_TRUE)
        {
            char log[1024] = {};
            glGetProgramInfoLog(linked, sizeof(log) - 1, nullptr, log);
            error = std::string("link: ") + log;
            glDeleteProgram(linked);
            linked = 0;
        }
    }
    // Deleting an attached shader only marks it, and OpenGL keeps it as long as the program needs
    // it. After a failed link the program is already gone and the shaders go at once.
    if (vertex != 0)
        glDeleteShader(vertex);
    if (fragment != 0)
        glDeleteShader(fragment);
    if (linked != 0)
        Gles().programs.emplace(key, linked);
    return linked;
}

// How a pixel format is held on the OpenGL side.
struct GlFormat
{
    // The internal format is the storage, while format and type describe the bytes handed to
    // glTexImage2D. They have to match the kit's pixel layout, as UploadBytes converts nothing
    // except the order of red and blue.
    GLenum internal, format, type;
    bool ok;
};
// BGRA formats share the RGBA entries because the swap is done on the CPU when uploading and
// reading back. Depth32Float is held as a one-channel float colour here, which lets shaders sample
// it; the attachment used for depth testing is made in DepthFor instead. A format with ok false is
// left out as a target and replaced by black when sampled.
GlFormat GlFormatOf(MTLPixelFormat format)
{
    switch (format)
    {
        case MTLPixelFormatR8Unorm: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, true};
        case MTLPixelFormatRG8Unorm: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, true};
        case MTLPixelFormatRGBA8Unorm:
        case MTLPixelFormatBGRA8Unorm: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true};
        case MTLPixelFormatRGBA8Unorm_sRGB:
        case MTLPixelFormatBGRA8Unorm_sRGB: return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, true};
        case MTLPixelFormatRGBA16Float: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, true};
        case MTLPixelFormatR32Float:
        case MTLPixelFormatDepth32Float: return {GL_R32F, GL_RED, GL_FLOAT, true};
        case MTLPixelFormatRGBA32Float: return {GL_RGBA32F, GL_RGBA, GL_FLOAT, true};
        default: return {0, 0, 0, false};
    }
}

// A level of a texture (sample 0, slice) as the OpenGL upload takes it: red and blue swapped back
// for BGRA formats, rows bottom first when flip is set.
std::vector<uint8_t> UploadBytes(const MTLTexture& texture, uint64_t level, uint64_t slice, bool flip)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(texture.pixelFormat());
    const uint64_t width = texture.levelWidth(level), height = texture.levelHeight(level);
    const uint64_t samples = std::max<uint64_t>(1, texture.sampleCount());
    const uint8_t* data = texture.texelData(level, slice);
    // Starts as zeros, so a level or slice outside the texture uploads as zero texels instead of
    // failing.
    std::vector<uint8_t> bytes(static_cast<size_t>(width * height * info.bytesPerPixel));
    if (data == nullptr)
        return bytes;
    for (uint64_t y = 0; y < height; ++y)
    {
        // Kit rows hold the samples of a pixel side by side, so the source steps by samples pixels
        // while the output is tightly packed. With flip and height 4, output row 0 comes from kit
        // row 3.
        const uint8_t* row = data + (flip ? height - 1 - y : y) * width * samples * info.bytesPerPixel;
        uint8_t* to = bytes.data() + y * width * info.bytesPerPixel;
        for (uint64_t x = 0; x < width; ++x)
        {
            std::memcpy(to + x * info.bytesPerPixel, row + x * samples * info.bytesPerPixel, info.bytesPerPixel);
            if (info.swapRedBlue)
                std::swap(to[x * info.bytesPerPixel], to[x * info.bytesPerPixel + 2]);
        }
    }
    return bytes;
}

// Makes a new OpenGL texture, owned by the caller, or returns 0 for a format without an OpenGL
// form. It stays bound to the active unit, and Execute depends on that when it sets the sampling
// parameters next.
GLuint UploadTexture(const MTLTexture& texture, uint64_t firstLevel, uint64_t levels, uint64_t slice, bool flip)
{
    const GlFormat gl = GlFormatOf(texture.pixelFormat());
    if (!gl.ok)
        return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are packed without padding. With the default alignment of 4, a one-byte format of width
    // 3 would be read with 4 bytes a row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint64_t level = 0; level < levels; ++level)
    {
        const std::vector<uint8_t> bytes = UploadBytes(texture, firstLevel + level, slice, flip);
        // Levels are renumbered from 0: drawing to level 2 of a kit texture uploads that level as
        // OpenGL level 0, which is the one Execute attaches.
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(gl.internal),
                     static_cast<GLsizei>(texture.levelWidth(firstLevel + level)),
                     static_cast<GLsizei>(texture.levelHeight(firstLevel + level)), 0, gl.format, gl.type, bytes.data());
    }
    // Tells OpenGL where the chain ends. Otherwise a texture with fewer levels than a full chain
    // counts as incomplete and mipmapped sampling returns black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    return name;
}

GLenum CompareOf(MTLCompareFunction f)
{
    // Indexed by the enum's number, so the order must follow MTLCompareFunction, for example 1 for
    // less and 7 for always. Values past the end let every fragment pass.
    static constexpr GLenum kCompare[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f <= MTLCompareFunctionAlways ? kCompare[f] : GL_ALWAYS;
}

GLenum FactorOf(MTLBlendFactor f)
{
    // The position is the number of the MTLBlendFactor, so entries must not be reordered. Factors
    // past the last entry fall back to GL_ONE.
    static constexpr GLenum kFactors[] = {GL_ZERO,
                                          GL_ONE,
                                          GL_SRC_COLOR,
                                          GL_ONE_MINUS_SRC_COLOR,
                                          GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_ALPHA,
                                          GL_DST_COLOR,
                                          GL_ONE_MINUS_DST_COLOR,
                                          GL_DST_ALPHA,
                                          GL_ONE_MINUS_DST_ALPHA,
                                          GL_SRC_ALPHA_SATURATE};
    return f <= MTLBlendFactorSourceAlphaSaturated ? kFactors[f] : GL_ONE;
}

GLenum OperationOf(MTLBlendOperation o)
{
    // Ordered like MTLBlendOperation, with addition for values past the end.
    static constexpr GLenum kOperations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return o <= MTLBlendOperationMax ? kOperations[o] : GL_FUNC_ADD;
}

struct VertexFormatGl
{
    GLint size;
    GLenum type;
    GLboolean normalized;
};
// Describes a stream to glVertexAttribPointer. Without normalisation a byte of 255 reaches the
// shader as 255.0, with it as 1.0. A size of 0 marks a format that is not handled, and Execute
// then gives the attribute a constant instead.
VertexFormatGl VertexFormatOf(MTLVertexFormat f)
{
    switch (f)
    {
        case MTLVertexFormatUChar2: return {2, GL_UNSIGNED_BYTE, GL_FALSE};
        case MTLVertexFormatUChar3: return {3, GL_UNSIGNED_BYTE, GL_FALSE};
        case MTLVertexFormatUChar4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
        case MTLVertexFormatUChar4Normalized: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
        case MTLVertexFormatHalf2: return {2, GL_HALF_FLOAT, GL_FALSE};
        case MTLVertexFormatHalf3: return {3, GL_HALF_FLOAT, GL_FALSE};
        case MTLVertexFormatHalf4: return {4, GL_HALF_FLOAT, GL_FALSE};
        case MTLVertexFormatFloat: return {1, GL_FLOAT, GL_FALSE};
        case MTLVertexFormatFloat2: return {2, GL_FLOAT, GL_FALSE};
        case MTLVertexFormatFloat3: return {3, GL_FLOAT, GL_FALSE};
        case MTLVertexFormatFloat4: return {4, GL_FLOAT, GL_FALSE};
        default: return {0, 0, GL_FALSE};
    }
}

// One loose uniform from its constant buffer's bytes.
void SetUniform(GLint location, const MTLGlesProgram::Uniform& u, const std::vector<uint8_t>& bytes)
{
    // The linker drops uniforms that the shader does not use, and their location is -1, which is
    // no error.
    if (location < 0)
        return;
    const int32_t count = std::max(1, u.count);
    // Distance between array elements in components, not bytes. A matrix takes 16, and a
    // three-component vector takes 4 because it is padded to the size of four.
    const int32_t stride = u.rows > 1 ? 16 : (u.columns == 1 ? 1 : u.columns == 2 ? 2 : 4);
    const int32_t size = u.type == 2 ? 1 : 4;
    // Checks the whole array before reading. A float3 array of 2 at offset 16 needs 4 * 4 * 2 = 32
    // bytes from there, so 48 in total. If the bytes fall short the uniform is left alone and
    // keeps what the cached program last held.
    if (static_cast<uint64_t>(u.offset) + static_cast<uint64_t>(stride) * size * count > bytes.size())
        return;
    const uint8_t* at = bytes.data() + u.offset;
    if (u.rows > 1)
    {
        // Four float4 columns per matrix; smaller matrices take their top-left part.
        std::vector<float> values;
        // Elements lie column by column. For a 3x3 matrix, column 1 and row 2 is float 6, at byte
        // 24, and the fourth float of each column is skipped. The size comes from rows alone, so
        // matrices are taken as square.
        for (int32_t e = 0; e < count; ++e)
            for (int32_t column = 0; column < u.rows; ++column)
                for (int32_t row = 0; row < u.rows; ++row)
                {
                    float v;
                    std::memcpy(&v, at + (e * 16 + column * 4 + row) * 4, 4);
                    values.push_back(v);
                }
        if (u.rows == 4)
            glUniformMatrix4fv(location, count, GL_FALSE, values.data());
        else if (u.rows == 3)
            glUniformMatrix3fv(location, count, GL_FALSE, values.data());
        else
            glUniformMatrix2fv(location, count, GL_FALSE, values.data());
        return;
    }
    if (u.type == 0)
    {
        std::vector<float> values;
        // The setters want vectors without padding, so the padding is dropped here. In a float3
        // array the second element is read from floats 4 to 6 and becomes values 3 to 5.
        for (int32_t e = 0; e < count; ++e)
            for (int32_t c = 0; c < u.columns; ++c)
            {
                float v;
                std::memcpy(&v, at + (e * stride + c) * 4, 4);
                values.push_back(v);
            }
        void (*const set[])(GLint, GLsizei, const GLfloat*) = {glUniform1fv, glUniform2fv, glUniform3fv, glUniform4fv};
        set[u.columns - 1](location, count, values.data());
        return;
    }
    std::vector<GLint> values;
    for (int32_t e = 0; e < count; ++e)
        for (int32_t c = 0; c < u.columns; ++c)
        {
            int32_t v = 0;
            // Type 2 takes one byte per component and is brought to 0 or 1, while the other
            // integer type takes four bytes.
            if (u.type == 2)
                v = at[e * stride + c] != 0 ? 1 : 0;
            else
                std::memcpy(&v, at + (e * stride + c) * 4, 4);
            values.push_back(v);
        }
    void (*const set[])(GLint, GLsizei, const GLint*) = {glUniform1iv, glUniform2iv, glUniform3iv, glUniform4iv};
    set[u.columns - 1](location, count, values.data());
}

// Writes the OpenGL colour attachment's pixels back into the kit texture (rows flipped, red and
// blue swapped for BGRA, every sample of a multisampled texture).
void ReadBack(const MTLGlesDraw::Target& target, GLenum attachment)
{
    MTLTexture& texture = *target.texture;
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(texture.pixelFormat());
    const uint64_t width = texture.levelWidth(target.level), height = texture.levelHeight(target.level);
    const uint64_t samples = std::max<uint64_t>(1, texture.sampleCount());
    // This takes the texels for writing, so the texture's write count moves on, and copies that
    // compare it know that they are out of date.
    uint8_t* data = texture.texelData(target.level, target.slice);
    if (data == nullptr)
        return;
    glReadBuffer(attachment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const bool bytes = info.kind == MTLChannelKind::Unorm8;
    // Always four channels, of one byte each for 8-bit formats and of one float otherwise,
    // whatever the kit format has. Narrower formats take what they need from it below.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4 * (bytes ? 1 : 4)));
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                 bytes ? GL_UNSIGNED_BYTE : GL_FLOAT, pixels.data());
    for (uint64_t y = 0; y < height; ++y)
        for (uint64_t x = 0; x < width; ++x)
        {
            // Counts channels, from the bottom row up. In a 2x2 image, x = 1 and y = 0 gives ((2 -
            // 1 - 0) * 2 + 1) * 4 = 12, which is byte 12 for 8-bit data and byte 48 for floats.
            const size_t from = static_cast<size_t>(((height - 1 - y) * width + x) * 4);
            uint8_t pixel[16] = {};
            if (bytes)
            {
                // Stored as OpenGL gives them (sRGB formats encoded already).
                uint8_t rgba[4];
                std::memcpy(rgba, &pixels[from], 4);
                if (info.swapRedBlue)
                    std::swap(rgba[0], rgba[2]);
                std::memcpy(pixel, rgba, info.bytesPerPixel);
            }
            else
            {
                float value[4];
                std::memcpy(value, &pixels[from * 4], sizeof(value));
                // The full mask is right because the draw's own write mask was applied by OpenGL,
                // over texels that were uploaded before the draw.
                MTLWritePixel(info, pixel, value, 15);
            }
            // OpenGL drew with one sample per pixel, so its result is copied to each sample.
            for (uint64_t s = 0; s < samples; ++s)
                std::memcpy(data + ((y * width + x) * samples + s) * info.bytesPerPixel, pixel, info.bytesPerPixel);
        }
}

// The depth texture the draw tests against, in step with the kit's (uploaded again when the CPU
// wrote it since).
GLuint DepthFor(const MTLGlesDraw::Target& target)
{
    const MTLTexture& texture = *target.texture;
    // Combines level and slice in one number: level 1, slice 3 gives 4099. The numbers stay
    // distinct as long as slices are below 4096. A new entry starts with texture 0 and so goes on
    // to the upload.
    auto& depth = Gles().depths[{{texture.device(), texture.serial()}, target.level * 4096 + target.slice}];
    // The owner is compared as well as the key, since a later device could be given the same
    // address and count its serials from the start again.
    if (depth.texture != 0 && depth.owner == &texture && depth.writes == texture.writeCount())
        return depth.texture;
    if (depth.texture != 0)
        glDeleteTextures(1, &depth.texture);
    const uint64_t width = texture.levelWidth(target.level), height = texture.levelHeight(target.level);
    // Flipped like the colour targets, so that both attachments agree on which row is which. The
    // caller has made sure that the format is Depth32Float, so the bytes are the floats that
    // GL_FLOAT expects.
    const std::vector<uint8_t> bytes = UploadBytes(texture, target.level, target.slice, true);
    glGenTextures(1, &depth.texture);
    glBindTexture(GL_TEXTURE_2D, depth.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, bytes.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    depth.owner = &texture;
    depth.writes = texture.writeCount();
    texture.markGlesDepth();
    return depth.texture;
}

// Needs the context current and the mutex held. Returns true if the draw went through without an
// OpenGL error. Once the framebuffer exists, failures run on to the cleanup at the end instead of
// returning early.
bool Execute(const MTLGlesDraw& draw, std::string& error)
{
    if (!Gles().forgotten.empty())
    {
        glDeleteTextures(static_cast<GLsizei>(Gles().forgotten.size()), Gles().forgotten.data());
        Gles().forgotten.clear();
    }
    const MTLGlesProgram& program = *draw.program;
    const GLuint linked = LinkProgram(program, error);
    if (linked == 0)
        return false;
    std::vector<GLuint> textures, buffers;
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLenum drawBuffers[8] = {};
    int32_t colorCount = 0;
    uint64_t targetHeight = 0;
    for (int32_t i = 0; i < 8; ++i)
    {
        const MTLGlesDraw::Target& target = draw.color[i];
        // Entry i may only be GL_NONE or attachment i, so gaps keep their place. With targets in
        // slots 0 and 2, colorCount becomes 3 and slot 1 stays GL_NONE.
        drawBuffers[i] = GL_NONE;
        if (target.texture == nullptr || !GlFormatOf(target.texture->pixelFormat()).ok)
            continue;
        // The existing texels are uploaded because blending, masked channels and uncovered pixels
        // need them. Rows are flipped since OpenGL's row 0 is the bottom of the image while the
        // kit's is the top.
        const GLuint name = UploadTexture(*target.texture, target.level, 1, target.slice, true);
        textures.push_back(name);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, name, 0);
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
        colorCount = i + 1;
        targetHeight = target.texture->levelHeight(target.level);
    }
    // A depth attachment in another format is ignored, and the draw then runs without a depth
    // test.
    const bool depth = draw.depth.texture != nullptr && draw.depth.texture->pixelFormat() == MTLPixelFormatDepth32Float;
    if (depth)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, DepthFor(draw.depth), 0);
        // A pass with depth alone still needs a height to turn viewport and scissor over.
        if (targetHeight == 0)
            targetHeight = draw.depth.texture->levelHeight(draw.depth.level);
    }
    glDrawBuffers(colorCount, drawBuffers);
    bool drawn = false;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        error = "the pass's attachments make no complete OpenGL framebuffer";
    else
    {
        // Has to come before the uniforms are set, as glUniform calls act on the program in use.
        glUseProgram(linked);
        // Constants: loose uniforms by location, blocks as uniform buffers.
        GLuint binding = 0;
        for (const MTLGlesProgram::Buffer& b : program.buffers)
        {
            const std::vector<uint8_t>& bytes = draw.buffers[static_cast<size_t>(b.index)];
            if (!b.block)
            {
                for (const MTLGlesProgram::Uniform& u : program.uniforms)
                    if (u.buffer == b.index)
                        SetUniform(glGetUniformLocation(linked, u.name.c_str()), u, bytes);
                continue;
            }
            const GLuint block = glGetUniformBlockIndex(linked, b.name.c_str());
            if (block == GL_INVALID_INDEX)
                continue;
            GLuint buffer = 0;
            glGenBuffers(1, &buffer);
            buffers.push_back(buffer);
            // OpenGL needs a buffer at least as large as the block. The copy is brought to the
            // declared size, so short data is filled up with zeros and longer data is cut.
            std::vector<uint8_t> padded(bytes);
            padded.resize(static_cast<size_t>(b.size));
            glBindBuffer(GL_UNIFORM_BUFFER, buffer);
            glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(padded.size()), padded.data(), GL_STREAM_DRAW);
            // Binding points are handed out in order to the blocks that the program really has,
            // independent of the buffer's index. With a loose buffer 0 and blocks 1 and 2, the
            // blocks get points 0 and 1.
            glUniformBlockBinding(linked, block, binding);
            glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
            ++binding;
        }
        // Textures at their units, sampled as the draw's samplers say.
        for (size_t i = 0; i < program.textures.size(); ++i)
        {
            const MTLGlesProgram::Texture& t = program.textures[i];
            // The draw's list runs parallel to the program's table, so it is read by position,
            // while t.index is the texture unit.
            const MTLGlesDraw::Sampled& sampled = draw.textures[i];
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(t.index));
            GLuint name = 0;
            // Not flipped, so texture coordinate 0 still meets the kit's first row. The upload is
            // a copy of its own, so a texture that is also a target is sampled as it was before
            // the draw.
            if (sampled.texture != nullptr && t.dimension == 2 && sampled.texture->textureType() == MTLTextureType2D)
                name = UploadTexture(*sampled.texture, 0,
                                     sampled.mipFilter == MTLSamplerMipFilterNotMipmapped ? 1 : sampled.texture->mipmapLevelCount(),
                                     0, false);
            if (name == 0)
            {
                // Nothing to sample: black.
                const uint8_t black[4] = {0, 0, 0, 0};
                glGenTextures(1, &name);
                glBindTexture(GL_TEXTURE_2D, name);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
            }
            textures.push_back(name);
            const bool linear = sampled.minFilter == MTLSamplerMinMagFilterLinear;
            const GLint minFilter = sampled.mipFilter == MTLSamplerMipFilterNotMipmapped ? (linear ? GL_LINEAR : GL_NEAREST)
                                    : sampled.mipFilter == MTLSamplerMipFilterNearest
                                        ? (linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                        : (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
            // Set in any case, because OpenGL's default filter expects mipmaps and a single level
            // would then sample as black.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                            sampled.magFilter == MTLSamplerMinMagFilterLinear ? GL_LINEAR : GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                            sampled.s == MTLSamplerAddressModeRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                            sampled.t == MTLSamplerAddressModeRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
            // A sampler uniform takes the unit's number, not the texture's name.
            glUniform1i(glGetUniformLocation(linked, t.name.c_str()), t.index);
        }
        // Vertex inputs.
        GLuint vertexArray = 0;
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        for (size_t i = 0; i < program.attributes.size(); ++i)
        {
            const auto location = static_cast<GLuint>(program.attributes[i].location);
            const MTLGlesDraw::Stream& stream = draw.attributes[i];
            const VertexFormatGl format = VertexFormatOf(stream.format);
            if (format.size == 0 || stream.bytes.empty())
            {
                glDisableVertexAttribArray(location);
                // An attribute without usable data reads as (0, 0, 0, 1) at every vertex, the
                // usual fill for absent components.
                glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
                continue;
            }
            if (stream.constant)
            {
                float value[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                // The default value stays if fewer than 16 bytes follow the offset, 16 being the
                // size of the widest format handled here.
                if (stream.bytes.size() >= stream.offset + 16u)
                    MTLReadVertex(stream.format, stream.bytes.data() + stream.offset, value);
                glDisableVertexAttribArray(location);
                glVertexAttrib4fv(location, value);
                continue;
            }
            GLuint buffer = 0;
            glGenBuffers(1, &buffer);
            buffers.push_back(buffer);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.bytes.size()), stream.bytes.data(), GL_STREAM_DRAW);
            glEnableVertexAttribArray(location);
            // Records the buffer bound to GL_ARRAY_BUFFER at this moment, so each stream's buffer
            // has to be bound first. With a buffer bound, the pointer argument is a byte offset
            // into it.
            glVertexAttribPointer(location, format.size, format.type, format.normalized, static_cast<GLsizei>(stream.stride),
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(stream.offset)));
        }
        // Fixed-function state. The kit's rows are OpenGL's flipped, so rectangles measured
        // from the top are measured from the bottom here.
        const auto height = static_cast<double>(targetHeight);
        // With a target 100 high, a viewport at y 10 with height 30 starts at 100 - 10 - 30 = 60
        // from the bottom.
        glViewport(static_cast<GLint>(draw.viewport.originX),
                   static_cast<GLint>(height - draw.viewport.originY - draw.viewport.height),
                   static_cast<GLsizei>(draw.viewport.width), static_cast<GLsizei>(draw.viewport.height));
        // Works together with the z change in CompileStage: a Metal depth of 0.25 becomes -0.5
        // there, and a range of 0 to 1 brings it back to 0.25.
        glDepthRangef(static_cast<float>(draw.viewport.znear), static_cast<float>(draw.viewport.zfar));
        // The context keeps its state between draws, so each switch is set either way. Leaving out
        // a disable would let an earlier draw's scissor, blending or culling act on this one.
        if (draw.hasScissor)
        {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(draw.scissor.x),
                      static_cast<GLint>(height - static_cast<double>(draw.scissor.y + draw.scissor.height)),
                      static_cast<GLsizei>(draw.scissor.width), static_cast<GLsizei>(draw.scissor.height));
        }
        else
            glDisable(GL_SCISSOR_TEST);
        if (draw.blending)
        {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(FactorOf(draw.sourceRGB), FactorOf(draw.destinationRGB), FactorOf(draw.sourceAlpha),
                                FactorOf(draw.destinationAlpha));
            glBlendEquationSeparate(OperationOf(draw.rgbOperation), OperationOf(draw.alphaOperation));
        }
        else
            glDisable(GL_BLEND);
        glColorMask((draw.writeMask & 1) != 0, (draw.writeMask & 2) != 0, (draw.writeMask & 4) != 0, (draw.writeMask & 8) != 0);
        if (depth)
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(CompareOf(draw.depthCompare));
            glDepthMask(draw.depthWrite ? GL_TRUE : GL_FALSE);
        }
        else
            glDisable(GL_DEPTH_TEST);
        if (draw.cullMode == MTLCullModeNone)
            glDisable(GL_CULL_FACE);
        else
        {
            glEnable(GL_CULL_FACE);
            glCullFace(draw.cullMode == MTLCullModeFront ? GL_FRONT : GL_BACK);
        }
        // Winding is taken in clip space on both sides (the flipped rows do not change it).
        glFrontFace(draw.counterClockwise ? GL_CCW : GL_CW);

        // In the order of MTLPrimitiveType, which is the index. Unknown values are drawn as
        // triangles.
        static constexpr GLenum kModes[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP};
        const GLenum mode = draw.primitive <= MTLPrimitiveTypeTriangleStrip ? kModes[draw.primitive] : GL_TRIANGLES;
        // A count of 0 draws one instance.
        const auto instances = static_cast<GLsizei>(std::max<uint64_t>(1, draw.instances));
        if (draw.indexed)
        {
            GLuint buffer = 0;
            glGenBuffers(1, &buffer);
            buffers.push_back(buffer);
            // This binding belongs to the vertex array object, so it has to be made while that
            // object is bound.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.indices.size()), draw.indices.data(),
                         GL_STREAM_DRAW);
            glDrawElementsInstanced(mode, static_cast<GLsizei>(draw.count),
                                    draw.indexType == MTLIndexTypeUInt32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr,
                                    instances);
        }
        else
            glDrawArraysInstanced(mode, static_cast<GLint>(draw.vertexStart), static_cast<GLsizei>(draw.count), instances);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
        for (int32_t i = 0; i < colorCount; ++i)
            if (drawBuffers[i] != GL_NONE)
                ReadBack(draw.color[i], GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
        // The depth that was drawn stays in the OpenGL texture and is not copied to the kit's.
        // Noting the count as it stands after the read backs lets the next draw go on with that
        // depth, until someone takes the texels for writing.
        if (depth)
            Gles().depths[{{draw.depth.texture->device(), draw.depth.texture->serial()},
                           draw.depth.level * 4096 + draw.depth.slice}]
                .writes = draw.depth.texture->writeCount();
        // Reports an error raised anywhere in the draw, including uploads and read backs, which is
        // why it comes last. The colour targets have been written back by then, even if the result
        // is false.
        const GLenum glError = glGetError();
        drawn = glError == GL_NO_ERROR;
        if (!drawn)
            error = "OpenGL error " + std::to_string(glError);
    }
    // Reached with and without a draw. The depth texture is not in the list of textures and
    // survives, as does the linked program.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    if (!textures.empty())
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    if (!buffers.empty())
        glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    return drawn;
}
}  // namespace

// Drops each entry of the texture, which may have several, one for each level and slice drawn to.
// Without this a new texture at the same address could be taken for the old one.
void MTLGlesForgetTexture(const MTLTexture* texture)
{
    std::lock_guard<std::mutex> lock(s_GlesMutex);
    auto& depths = Gles().depths;
    for (auto entry = depths.begin(); entry != depths.end();)
    {
        if (entry->second.owner != texture)
        {
            ++entry;
            continue;
        }
        // The kit's context need not be current on this thread, so the name is only queued here,
        // and Execute deletes it at the start of the next draw.
        if (entry->second.texture != 0)
            Gles().forgotten.push_back(entry->second.texture);
        entry = depths.erase(entry);
    }
}

bool MTLExecuteGlesDraw(const MTLGlesDraw& draw, std::string& error)
{
    error.clear();
    // Returns false with error empty, which sets a draw without a program apart from one that
    // failed.
    if (draw.program == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(s_GlesMutex);
    GlesContext& context = Gles();
    if (!context.MakeCurrent(error))
        return false;
    const bool drawn = Execute(draw, error);
    // Runs whether or not the draw succeeded, so the caller gets its own context back in both
    // cases.
    context.Restore();
    return drawn;
}
}  // namespace mtl
