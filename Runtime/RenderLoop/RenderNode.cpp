/*
 * Brings a node to its defaults by zeroing its bytes, then writing the fields whose default is not
 * zero.
 */
#include "Runtime/RenderLoop/RenderNode.h"

#include <cstring>

void ResetRenderNode(RenderNode& node)
{
    // This nulls the pointers without releasing what they refer to, so held references must be
    // released beforehand.
    std::memset(static_cast<void*>(&node), 0, sizeof(node));
    node.worldMatrix = Matrix4x4f::identity;
    node.prevWorldMatrix = Matrix4x4f::identity;
    node.lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    node.dynamicLightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // Zero would name lightmap 0; UsesLightProbes reads 0xFFFE and above as no lightmap.
    node.lightmapIndex = 0xFFFF;
    node.dynamicLightmapIndex = 0xFFFF;
    node.lightProbeIndex = -1;
    node.lightProbeProxyVolumeIndex = -1;
    node.reflectionProbeAnchorIndices[0] = -1;
    node.reflectionProbeAnchorIndices[1] = -1;
    node.lightProbeSample.index = -1;
}
