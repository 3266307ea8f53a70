#pragma once
// Procedural materials from text, for the sample bundles' scene sources: a ".procedural" file names
// its package and says how the material's graph is generated, one statement a line ("#" starts a
// comment):
//
//     package bricks.vxsb            # the package file beside the sources (required)
//     graph bricks                   # the graph (default: the package's first)
//     behavior 1                     # m_LoadingBehavior 0-5 (default 1, generate at load)
//     readable 1                     # keep the RAW outputs' pixels for GetPixels32 (default 0)
//     mipmaps 0                      # m_GenerateMipmaps (default 1)
//     rate 42                        # m_AnimationUpdateRate in ms
//     input color 0.2 0.4 0.8 1      # an input's value (name or label), else the graph's default
//     output 10 raw _MainTex         # an output by uid: raw (8-bit RGBA) or compressed, and the
//                                    # material texture property it feeds (optional)
//
// Every output statement makes one ProceduralTexture; a material needs at least one. The inputs
// are those of the graph, in its order, with their kinds, ranges and enumerations.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class ProceduralMaterial;
class ProceduralTexture;
class SubstanceArchive;

struct ProceduralSource
{
    struct InputValue
    {
        std::string name;
        float value[4] = {0, 0, 0, 0};
        int count = 0;
    };
    struct Output
    {
        uint32_t uid = 0;
        int32_t format = 1;  // ProceduralTexture Format: 0 compressed, 1 RAW
        std::string property;
    };
    std::string package;
    std::string graph;
    int32_t behavior = 1;
    bool readable = false;
    bool mipmaps = true;
    int32_t rate = 42;
    std::vector<InputValue> inputs;
    std::vector<Output> outputs;
};

// Reads the statements; false with "<file> line N: ..." in error.
bool ReadProceduralSource(const core::string& text, const char* file, ProceduralSource& source, core::string& error);

// The package asset of the bytes, named; null with the package's refusal in error.
SubstanceArchive* MakeSubstanceArchive(const std::vector<uint8_t>& bytes, const char* name, core::string& error);

// The material (named) of the source over the archive and its textures (one per output, named
// "<material> <output identifier>"). The caller owns every object made, also on failure (material
// and textures hold what was made). False with the reason in error (an unknown graph, output or
// input).
bool MakeProceduralMaterial(const ProceduralSource& source, SubstanceArchive& archive, const char* name,
                            ProceduralMaterial*& material, std::vector<ProceduralTexture*>& textures, core::string& error);
