#pragma once
// The text description of a shader, from which the shader builder (vexra-shader) writes the
// shader asset. One statement per line; '#' starts a comment; words with spaces are quoted.
//
//     shader "Hidden/Internal-StencilWrite"      # the shader's name
//     fallback Standard                          # optional; also: customeditor <name>
//     dependency BaseMap Standard                # from, to
//     uses 0 17                                  # a shader its fallback, used passes or
//                                                # dependencies name, as the persistent pointer
//                                                # (file id, path id) of the resource file that
//                                                # ships both: a shader stored as baked finds
//                                                # those only in this list
//     disablenosubshadersmessage
//     property _Color "Main Color" color 1 1 1 1 [gamma]    # color|vector x y z w
//     property _Cutoff "Cut-off" range 0.5 [gamma]          # float|range value
//     property _MainTex "Albedo" texture white 2             # default texture name, dimension
//     subshader
//       lod 100
//       tag RenderType Opaque
//       pass FORWARD                             # a pass, optionally named
//         statetag LightMode ForwardBase        # the pass's tags, which the loader reads from its
//                                                # state (a plain "tag" is refused inside a pass)
//         state zTest 4                          # a state number ...
//         state culling 2 _Cull                  # ... or bound to a material property
//         state rtBlend0.srcBlend 5              # also stencilOp.pass, stencilOpFront.comp, ...
//         state fogMode 0                        # the integers fogMode and gpuProgramID
//         separateblend | lighting | instancing  # flags of the state and the pass
//         variant Standard.glsl                  # OpenGL ES 3 (platform 9, program type 4)
//         variant Standard.glsl es2 FOG_LINEAR   # #version 100 (platform 5, type 5), keywords
//         variant Broken.glsl unchecked RED_ON   # stored without the Mesa check (fixtures of
//                                                # variants that fail on the device)
//         variant Unlit.metal metal FOG_LINEAR   # Metal source (platform 14, types 23 and 24)
//       end
//       grabpass _GrabTexture                    # texture property (optional)
//       usepass Standard/FORWARD
//     end
//
// A variant's GLSL file (relative to the description) holds both stages in "#ifdef VERTEX" and
// "#ifdef FRAGMENT" blocks, without a #version line: the builder puts the level's in front, and a
// "#define <keyword> 1" line for each of the variant's keywords after it. A Metal file declares
// one vertex and one fragment function (found by the Metal kit's scan of its declarations); each
// stage's program blob names its function and carries the keyword defines and the whole file.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Lumaform/SerializedShader.h"

enum class GlslLevel
{
    ES3,   // "#version 300 es": platform 9, program type 4
    ES2,   // "#version 100": platform 5, program type 5
    Metal, // Metal shading language: platform 14, program types 23 (vertex) and 24 (fragment)
};

struct ShaderVariantSource
{
    std::string file;   // as written in the description
    GlslLevel level = GlslLevel::ES3;
    std::vector<std::string> keywords;
    bool unchecked = false;   // stored as written: not compiled, linked or reflected here
    int line = 0;   // the description's line, for messages
};

struct ShaderPassVariants
{
    size_t subShader = 0;
    size_t pass = 0;
    std::vector<ShaderVariantSource> variants;
};

// A persistent pointer as stored: the file index (0: the same file) and the path id in it.
struct ShaderReference
{
    int32_t fileID = 0;
    int64_t pathID = 0;
};

struct ShaderDescription
{
    SerializedShader parsed;   // everything but the programs
    std::vector<ShaderPassVariants> variants;
    std::vector<ShaderReference> uses;   // the stored dependency list, in order
};

// False with "<line>: <reason>" in error for a malformed description.
bool ParseShaderDescription(const std::string& text, ShaderDescription& description, std::string& error);

// Words of a description line: blanks separate, double quotes group, '#' outside quotes ends the
// line. False for a quote that is not closed.
bool SplitDescriptionWords(const std::string& line, std::vector<std::string>& words);
