#pragma once
// The depth and replacement passes: a camera's scene drawn with one fixed kind of pass. The depth
// pass draws every opaque object (queues up to 2500) with its shadow-caster pass (the camera depth
// texture, the depth of what a deferred path handed back); the replacement pass draws every object
// with the sub-shader of a replacement shader that matches its tag (the depth-normals texture with
// tag "RenderType", a camera's replacement-shader renders).
//
//     RenderDepthPassForList(list, scene, ReplacementPassSpec{}, false, passContext);
//     RenderReplacementPassForScene(scene, depthNormalsShader, "RenderType", passContext);
//
// Each builds a flat entry list on the main thread from the list or every node of the scene,
// sorts it and draws it on device jobs (min(the device's render-job limit, n / 256 + 1) jobs), each
// with its own copy of the pass context and its own NodeBatchContext. The callers bind the target,
// set the camera up and run their camera events; the passes only draw. The pass object holds a
// reference on the scene until its last job has run. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/RenderLoops/NodeBatchContext.h"
#include "Runtime/RenderLoops/PerDrawState.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoop/RenderNode.h"

// The shader that replaces the materials' (null: none) and the tag that picks its sub-shaders.
struct ReplacementPassSpec
{
    Shader* shader = nullptr;
    ShaderTagID tag;
};

struct DepthPassEntry
{
    uint64_t sortKey;
    uint32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;           // the replacement shader when there is one, else the material's
    int32_t materialIndex;
};

struct ReplacementPassEntry
{
    uint64_t sortKey;
    uint32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;           // the replacement shader (null: none)
    int32_t materialIndex;
    float lodFade;
    int32_t sortingValue;
    uint32_t groupWord;
    uint16_t canvasOrder;
};

// The sub-mesh a node's material slot draws: its first static-batch sub-mesh plus the slot,
// clamped to the batch's range.
RenderNodeReference MaterialSlotReference(const RenderNode& node, uint32_t nodeIndex, int32_t slot);
// The sub-shader a material slot draws with (as GetReplacementSubShaderIndex chooses; lookup holds
// the replacement's runtime shader), -1 for none; shader becomes the shader that draws (the
// replacement when given, else the material's).
int32_t ChooseSlotSubShader(const SharedMaterialData* material, const ReplacementShaderSpec& lookup, Shader* replacement,
                            Shader*& shader);

// The shared sort key: type word, static-batch sub-mesh, material sort id, depth, static batch,
// sub-shader (high bits last).
uint64_t MakeDepthPassSortKey(const RenderNode& node, uint32_t materialSortID, float depth, int32_t subShader);

// The entries of the scene's nodes, or of list (with the scene's first queue), unsorted. The depth
// forms leave out queues above 2500, nodes whose cast-shadows mode is 3 (scene form) and
// sub-shaders without a shadow-caster pass; the replacement forms leave out what has no matching
// sub-shader.
void BuildDepthPassEntries(SharedRendererScene& scene, const RenderObjectList* list, const ReplacementPassSpec& spec,
                           const Matrix4x4f& worldToCamera, dynamic_array<DepthPassEntry>& out);
void BuildReplacementPassEntries(SharedRendererScene& scene, const RenderObjectList* list, const ReplacementPassSpec& spec,
                                 const Matrix4x4f& worldToCamera, dynamic_array<ReplacementPassEntry>& out);
void SortDepthPassEntries(dynamic_array<DepthPassEntry>& entries);
void SortReplacementPassEntries(dynamic_array<ReplacementPassEntry>& entries);

// The jobs for count entries under a render-job limit: min(limit, count / 256 + 1); 0 for none.
int32_t GetDepthPassJobCount(int32_t renderJobLimit, int32_t count);

void RenderDepthPassForScene(SharedRendererScene& scene, const ReplacementPassSpec& spec, bool noBatching,
                             PassApplyContext& passContext);
void RenderDepthPassForList(const RenderObjectList& list, SharedRendererScene& scene, const ReplacementPassSpec& spec,
                            bool noBatching, PassApplyContext& passContext);
void RenderReplacementPassForScene(SharedRendererScene& scene, Shader* shader, const char* tagName,
                                   PassApplyContext& passContext);
void RenderReplacementPassForList(const RenderObjectList& list, SharedRendererScene& scene,
                                  const ReplacementPassSpec& spec, PassApplyContext& passContext);

// The render loop's stages: the list's depth pass and its replacement pass with the context's scene.
void RenderDepthPassForList(RenderLoopContext& context, RenderObjectList& list);
void RenderReplacementPassForList(RenderLoopContext& context, RenderObjectList& list, Shader* shader, ShaderTagID tag);
