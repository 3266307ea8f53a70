// The forward loop's sub-shader choice: an entry's own index, the forward sub-shader of a pixel-lit
// list, the vertex-lit one (lightmapped or not) of a vertex-lit list or a shader without a forward
// one, and nothing for a shader with neither.
#include <gtest/gtest.h>

#include "Runtime/RenderLoop/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/Shaders/Lumaform/RuntimeShader.h"

TEST(ForwardShaderRenderLoop, TheSubShaderIsTheEntrysTheForwardOrTheVertexLitOneOrNone)
{
    using namespace Lumaform;
    struct Case
    {
        int32_t forward, vertex, vertexLM;   // the shader's sub-shader per path (-1 none)
        int32_t entry;
        bool lightmapped, vertexLitList;
        int32_t expected;
        bool vertexLit;
    };
    const Case cases[] = {
        {0, 1, 2, -1, false, false, 0, false},   // pixel-lit list: the forward one
        {0, 1, 2, -1, false, true, 1, true},     // vertex-lit list
        {0, 1, 2, -1, true, true, 2, true},      // ... lightmapped
        {-1, 1, 2, -1, false, false, 1, true},   // no forward sub-shader: vertex lit
        {-1, 1, -1, -1, true, false, -1, false}, // lightmapped without a lightmapped vertex one
        {-1, -1, -1, -1, false, false, -1, false},   // neither: the entry draws nothing
        {-1, -1, -1, -1, false, true, -1, false},
        {-1, -1, -1, 3, false, true, 3, false},  // the entry's own (replacement) index
    };
    for (const Case& c : cases)
    {
        RuntimeShader shader;
        shader.m_SubShaderForPath[kRenderPathForward] = c.forward;
        shader.m_SubShaderForPath[kRenderPathVertex] = c.vertex;
        shader.m_SubShaderForPath[kRenderPathVertexLM] = c.vertexLM;
        bool vertexLit = true;
        EXPECT_EQ(SelectForwardSubShader(shader, c.entry, c.lightmapped, c.vertexLitList, vertexLit), c.expected)
            << c.forward << c.vertex << c.vertexLM << c.entry << c.lightmapped << c.vertexLitList;
        EXPECT_EQ(vertexLit, c.vertexLit);
    }
}
