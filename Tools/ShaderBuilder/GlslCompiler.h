#pragma once
// The shader builder's GLSL check and reflection: every variant is compiled and linked by Mesa in
// a surfaceless OpenGL ES context, as the device does at run time, with its vertex attributes bound
// the way the device binds them; a failure names the GLSL file and line. A linked variant's inputs,
// uniforms, uniform blocks and samplers fill the sub-program its binary entry is written from.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Tools/ShaderBuilder/ShaderDescription.h"

struct SerializedSubProgram;

// A vertex attribute a program's text uses: its name, the vertex channel it reads and the input
// location the device binds it to.
struct GlslVertexInput
{
    const char* name;
    int32_t channel;
    int32_t location;
};

class GlslCompiler
{
public:
    // False with the EGL step that failed.
    bool Open(std::string& error);

    // The text stored for the variant: the level's #version line, a define for each keyword, then
    // the file.
    static std::string StoredSource(const std::string& fileText, const ShaderVariantSource& variant);
    // The sub-program of a variant stored without the check: code, type and keywords, the
    // position at input slot 0.
    static void Unchecked(const std::string& fileText, const ShaderVariantSource& variant, SerializedSubProgram& program);

    // The device's vertex attributes the text uses, at the locations it binds them to (in turn,
    // in its binding order).
    static std::vector<GlslVertexInput> VertexInputs(const std::string& text);

    // Compiles both stages of the file with the keywords defined, links them and reflects the
    // program into program (code, program type, keywords, channels, parameters, bindings). False
    // with "<file>:<line>: <message>" lines in error.
    bool Build(const std::string& file, const std::string& fileText, const ShaderVariantSource& variant,
               SerializedSubProgram& program, std::string& error);

    // The stored text of a compute kernel file ("#version 310 es" in front, the file's lines
    // numbered as written), compiled and linked by Mesa as a compute program. False with
    // "<file>:<line>: <message>" lines in error.
    static std::string StoredComputeSource(const std::string& fileText);
    bool CheckCompute(const std::string& file, const std::string& fileText, std::string& error);

private:
    EglSurfacelessContext m_Context;
};
