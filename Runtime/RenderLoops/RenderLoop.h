#pragma once
// The per-camera render loop: the step between a culled camera and its device draw calls. The
// visible render nodes become one entry per (node, material slot), split by render queue into an
// opaque and a transparent list; the camera's rendering path draws the opaque list, then the fixed
// stages that follow every path run (skybox, motion vectors, opaque image filters, transparent
// objects, depth textures for forward objects) and the device state the loop changed is restored.
//
//     CameraRenderLoop* loop = camera.GetRenderLoop();               // one per camera
//     CreateRenderLoopContext(camera, scene, *loop);                 // the camera render entry
//     Camera::DefaultPerformRenderFunction::Get()(&camera, path, &results);   // RunCameraRenderLoop
//     ReleaseRenderLoopContext(*loop);                               // at the end of the render
//
// Queues up to and including 2500 are opaque (drawn front to back, grouped by state), above that
// transparent (back to front); a slot's custom queue applies when it is not negative. Shadows-only
// nodes add no entry. The device's wireframe flag is the same after the camera as before it.
//
// Ownership: the context is reference counted (ThreadSharedObject, temporary-job memory); the loop
// holds one reference until ReleaseRenderLoopContext, the passes and their jobs take their own, so
// it outlives the main thread's use of it. It holds one reference on the scene. Everything here
// runs on the main thread; device jobs read the context, the scene and the lists, never write them.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Shaders/ShaderTags.h"

class Camera;
class CullResults;
class Material;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class SharedRendererScene;
struct PassApplyContext;
struct Plane;
struct ShadowMapCache;

// Rendering paths (Camera::CalculateRenderingPath).
enum RenderingPath : int32_t
{
    kRenderingPathVertexLit = 0,
    kRenderingPathForward = 1,
    kRenderingPathLegacyDeferred = 2,
    kRenderingPathDeferredShading = 3,
};

// The last render queue of the opaque list; the transparent window ends before 5000.
enum : int32_t
{
    kLastOpaqueRenderQueue = 2500,
    kRenderQueueEnd = 5000,
};

// Transparency sort modes of the context (never 0 after set-up).
enum : int32_t
{
    kTransparencySortDefault = 0,
    kTransparencySortPerspective = 1,
    kTransparencySortOrthographic = 2,
    kTransparencySortCustomAxis = 3,
};

// Camera events (the command-buffer lists of a camera).
enum CameraEvent : int32_t
{
    kCameraEventBeforeGBuffer = 4,
    kCameraEventAfterGBuffer = 5,
    kCameraEventBeforeLighting = 6,
    kCameraEventAfterLighting = 7,
    kCameraEventBeforeFinalPass = 8,
    kCameraEventAfterFinalPass = 9,
    kCameraEventBeforeForwardOpaque = 10,
    kCameraEventAfterForwardOpaque = 11,
    kCameraEventBeforeImageEffectsOpaque = 12,
    kCameraEventAfterImageEffectsOpaque = 13,
    kCameraEventBeforeSkybox = 14,
    kCameraEventAfterSkybox = 15,
    kCameraEventBeforeForwardAlpha = 16,
    kCameraEventAfterForwardAlpha = 17,
    kCameraEventBeforeImageEffects = 18,
    kCameraEventAfterImageEffects = 19,
    kCameraEventAfterEverything = 20,
    kCameraEventBeforeReflections = 21,
    kCameraEventAfterReflections = 22,
};

// The unit every path sorts and draws: one visible (render node, material slot) pair.
struct RenderObjectEntry
{
    Shader* shader;            // the replacement shader when the camera has one, else the material's
    uint32_t batchingKey;      // bits 20-31 the material's sort id, 0-19 the property block's first word
    uint32_t nodeIndex;        // into the scene's first render-node queue
    int16_t renderQueue;
    uint16_t subMeshIndex;     // static-batch first sub-mesh + slot (clamped to the batch's range)
    int16_t subShaderIndex;    // the replacement sub-shader; -1: the shader's active one
    uint16_t materialIndex;
    float sortDistance;        // smaller is farther from the camera
    float viewDepth;           // along the viewing direction, positive in front of the camera
    uint32_t staticBatchWord;  // sub-mesh index (low 16 bits), node type word's low 16 bits (high)
    int32_t sortingValue;      // the node's first sorting word, or its group's
    uint32_t groupWord;        // the node's second sorting word (bits 12-31 the group, 0xFFFFF none)
};
using RenderObjectList = dynamic_array<RenderObjectEntry>;

// The camera's matrices and frustum as culling prepared them, copied at loop start.
struct CameraRenderState
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f viewProjection;
    Vector3f position;
    Vector3f viewDirection;
    float nearClip;
    float farClip;
    bool orthographic;
};

class CameraRenderLoop;
struct RenderLoopStages;

class RenderLoopContext : public ThreadSharedObject
{
public:
    RenderLoopContext();
    // Drops the scene reference; the lists free with the record.
    ~RenderLoopContext() override;

    Camera* camera = nullptr;
    CameraRenderState renderState{};
    Matrix4x4f worldToCamera;
    Vector3f cameraPosition{0, 0, 0};
    Rectf pixelViewport{};
    Vector3f transparencySortAxis{0, 0, 1};
    int32_t transparencySortMode = kTransparencySortPerspective;
    bool projectorsSuppressed = false;
    bool hasReplacementShader = false;
    int32_t cameraTargetMode = 0;
    SharedRendererScene* scene = nullptr;   // one reference held
    RenderNodeQueue* renderNodes = nullptr;
    RenderNodeQueue* secondRenderNodes = nullptr;
    ShadowMapCache* shadowCache = nullptr;
    RenderObjectList opaqueList;
    RenderObjectList transparentList;
    CameraRenderLoop* owner = nullptr;
    // The paths and stages the loop runs (the default table; RenderLoopStages.h).
    const RenderLoopStages* stages = nullptr;
};

class CameraRenderLoop
{
public:
    RenderLoopContext* context = nullptr;   // the current render's; null between renders
    // The order the camera's last forward opaque list sorted to, tried first on the next one
    // (SortForwardOpaquePasses); written on the main thread while the camera renders.
    dynamic_array<uint32_t> lastOpaqueOrder = dynamic_array<uint32_t>(MemLabel::Renderer);
};

// A new loop with every field empty; Destroy frees it (null accepted).
CameraRenderLoop* CreateCameraRenderLoop();
void DestroyCameraRenderLoop(CameraRenderLoop* loop);

// The context of this camera render, stored in loop (the context a loop still held is released
// first): one reference on scene, the scene's two queues, the camera target mode.
void CreateRenderLoopContext(Camera& camera, SharedRendererScene& scene, CameraRenderLoop& loop);
// At the end of the camera render: drops the loop's reference on its context and clears it.
void ReleaseRenderLoopContext(CameraRenderLoop& loop);

// Renders one camera; the loop must hold a context (CreateRenderLoopContext).
void RunCameraRenderLoop(CameraRenderLoop& loop, int32_t renderingPath, CullResults& cullResults,
                         ShadowMapCache* shadowCache, bool projectorsSuppressed);

// The world-to-camera matrix, position and pixel viewport of the context's camera, and its sort
// mode and axis (the graphics settings' when the camera takes the project's); mode 0 becomes 2 for
// an orthographic camera and 1 for a perspective one.
void SetupTransparencySorting(RenderLoopContext& context, bool projectorsSuppressed, bool hasReplacementShader);

// The sort distance (ascending runs from far to near) and the view depth of a sort position.
struct SortDistance
{
    float sortDistance;
    float viewDepth;
};
SortDistance ComputeSortDistance(const RenderLoopContext& context, const Vector3f& position, float bias);

// The opaque and transparent entry lists of the context's first queue, in node order (step 4 of
// the loop); a replacement shader and its tag pick the sub-shader of each slot.
void BuildRenderObjectLists(RenderLoopContext& context, Shader* replacementShader, ShaderTagID replacementTag);

// Loads the camera's view matrix and, with useProjection, its projection matrix; without, its
// non-jittered projection when it has one, else its projection matrix.
void SetCameraViewProjection(Camera& camera, bool useProjection);

// Runs the camera's native callbacks and command buffers of one camera event; the command buffers
// that draw use nodeQueue.
void ExecuteCameraEvent(Camera& camera, CameraEvent event, PassApplyContext& passContext, RenderNodeQueue& nodeQueue);

// The camera's after-opaque or final image filters (Camera::ApplyImageFilters) between the
// camera's command-buffer events before and after image effects.
void RenderCameraImageFilters(CameraRenderLoop& loop, bool afterOpaque);

// The forward-rendered entries that a deferred path left (nothing for an empty list).
void RenderForwardObjectsAfterDeferred(int32_t renderingPath, RenderLoopContext& context, CullResults& cullResults,
                                       bool depthTexturesWanted, RenderTexture* depthTexture,
                                       RenderTexture* depthNormalsTexture, RenderObjectList& list);
// The camera's depth and depth-normals textures for forward objects (nothing without a depth
// texture or for an empty list).
void RenderDepthTexturesForForwardObjects(RenderLoopContext& context, RenderTexture* depthTexture,
                                          RenderTexture* depthNormalsTexture, RenderObjectList& list,
                                          bool renderIntoDepthTexture, bool calledAfterDeferred, bool secondCall,
                                          PassApplyContext& passContext);
