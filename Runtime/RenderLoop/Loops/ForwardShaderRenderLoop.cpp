/*
 * Picks the sub-shader an entry draws with, trying its own index, then the forward one, then a
 * vertex-lit one; the list drawing itself has an empty body.
 */
#include "Runtime/RenderLoop/Loops/ForwardShaderRenderLoop.h"

#include "Runtime/Shaders/Lumaform/RuntimeShader.h"

void RenderForwardList(RenderLoopContext&, RenderObjectList&, CullResults&, const ForwardListFlags&)
{
}

int32_t SelectForwardSubShader(const Lumaform::RuntimeShader& shader, int32_t entrySubShader, bool lightmapped,
                               bool vertexLitList, bool& vertexLit)
{
    vertexLit = false;
    if (entrySubShader != -1)
        return entrySubShader;
    const int32_t forward = shader.m_SubShaderForPath[Lumaform::kRenderPathForward];
    if (!vertexLitList && forward != -1)
        return forward;
    // A lightmapped entry does not fall back to the non-lightmapped sub-shader; with -1 here
    // vertexLit stays false.
    const int32_t vertex = shader.m_SubShaderForPath[lightmapped ? Lumaform::kRenderPathVertexLM : Lumaform::kRenderPathVertex];
    vertexLit = vertex != -1;
    return vertex;
}
