#pragma once
// GPU instancing of render nodes: when a pass's programs declare per-instance properties, runs of
// nodes with the same mesh and sub-mesh are drawn with one instanced draw each. The per-instance
// values go into an instance-data sheet (one array per instanced property, one entry per
// instance) applied before the draws; each draw tells the shader where its instances start
// ("vexra_BaseInstanceID", a float so that the shader can truncate it safely).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

class GfxDevice;
struct MeshBatchRun;

// One per-instance property a stage's program declares.
struct InstancedPropertyDeclaration
{
    int32_t nameID;
    int32_t kind;        // float, vector or matrix
    int32_t arraySize;   // instances the program's array holds
};

struct InstancedProperty
{
    int32_t nameID;
    int32_t kind;
};

struct InstancingSetup
{
    int32_t maxInstances = 0;   // 0: instancing is not possible
    bool objectToWorld = false;
    bool worldToObject = false;
    bool lodFade = false;
    bool spriteFlip = false;
    bool spriteColor = false;
    std::vector<InstancedProperty> properties;   // sorted by name id, no repeats
    const ShaderPropertySheet* defaults = nullptr;   // default values of the other properties
};

// The registered names (looked up once).
struct InstancingPropertyNames
{
    int32_t drawCallInfo, baseInstanceID, objectToWorldArray, worldToObjectArray, lodFadeArray, spriteColorArray,
        spriteFlipArray;
};
const InstancingPropertyNames& GetInstancingPropertyNames();

// Fills the setup from the per-instance declarations of up to six stages (a stage without a
// program passes an empty list).
void AnalyzeInstancingProperties(InstancingSetup& setup, const std::vector<InstancedPropertyDeclaration> (&stages)[6],
                                 const ShaderPropertySheet* defaults);
// True when every property of the block is a single value the setup lists with the same kind.
bool CanUsePropertyBlockForInstancing(const InstancingSetup& setup, const ShaderPropertySheet& block);
// A sheet (job-temporary memory, one reference) with every instanced array sized for the instances.
ShaderPropertySheet* CreateInstanceDataSheet(const InstancingSetup& setup, int32_t instanceCount);
// A sprite node's per-instance values, read from its type data by the sprite renderers' query.
struct SpriteInstanceValues
{
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t flipX = 0, flipY = 0;
};
using SpriteInstanceValuesQuery = SpriteInstanceValues (*)(const RenderNode& node);

// Writes the values of count nodes of the run, from its node first on, into the instances from
// firstInstance on; without a sprite query the sprite arrays get white and no flip.
void FillInstanceData(const InstancingSetup& setup, ShaderPropertySheet& sheet, int32_t firstInstance,
                      const MeshBatchRun& run, int32_t first, int32_t count, SpriteInstanceValuesQuery sprites = nullptr);
// The instanced path of mesh batch drawing (the run's nodes carry MeshNodeData).
void RenderInstancedNodes(GfxDevice& device, const InstancingSetup& setup, const MeshBatchRun& run,
                          SpriteInstanceValuesQuery sprites = nullptr);
// The instanced path of the sprite renderers' batch callback: the same draws, the sprite colour
// and flip arrays taken from each node through the sprite renderers' query.
void RenderInstancedSprites(GfxDevice& device, const InstancingSetup& setup, const MeshBatchRun& run,
                            SpriteInstanceValuesQuery sprites);
