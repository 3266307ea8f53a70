/*
 * Hands a list of cameras to the managed pipeline manager and cleans up after it. The context
 * lives on the stack for one call and owns what is gathered in it, so its destructor is the single
 * place where culling results, temporary textures and pages are given back. Whether a pipeline is
 * active is worked out afresh from the graphics settings at each query.
 */
#include "Runtime/Camera/ScriptableRenderPipeline.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Textures/RenderBufferManager.h"

namespace
{
constexpr int32_t kReservedCommands = 128;

// The render pipeline asset the graphics settings name, when it is a live object.
Object* LivePipelineAsset()
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    if (settings == nullptr)
        return nullptr;
    const int32_t id = settings->GetCustomRenderPipeline().GetInstanceID();
    return id != 0 ? Object::IDToPointer(id) : nullptr;
}
}  // namespace

ScriptableRenderContext::ScriptableRenderContext()
    : m_PageAllocator("ScriptableRenderContext", MemLabel::TempJobAlloc),
      m_PageBuffer(m_PageAllocator),
      m_Commands(MemLabel::TempJobAlloc),
      m_TemporaryTextures(MemLabel::TempJobAlloc),
      m_CullResults(MemLabel::TempJobAlloc)
{
    // Room for 128 commands of 16 bytes, 2048 bytes, is taken up front.
    m_Commands.reserve(kReservedCommands);
}

ScriptableRenderContext::~ScriptableRenderContext()
{
    for (CullResults* results : m_CullResults)
        VEXRA_DELETE(results, MemLabel::TempJobAlloc);
    m_CullResults.clear_dealloc();
    if (!m_TemporaryTextures.empty())
    {
        RenderBufferManager& pool = GetRenderBufferManager();
        for (const TemporaryTexture& entry : m_TemporaryTextures)
            if (entry.texture != nullptr)
                pool.ReleaseTempBuffer(entry.texture);
    }
    m_TemporaryTextures.clear_dealloc();
    m_Commands.clear_dealloc();
    // The buffer was built on the allocator, so it is cleared before the pages under it go.
    m_PageBuffer.Clear();
    m_PageAllocator.ReleasePages();
}

CullResults& ScriptableRenderContext::CreateCullResults()
{
    CullResults* results = VEXRA_NEW(CullResults, MemLabel::TempJobAlloc)();
    // The array holds pointers, so references returned earlier stay valid when it grows.
    m_CullResults.push_back(results);
    return *results;
}

void ScriptableRenderContext::AddTemporaryTexture(int32_t nameID, RenderTexture* texture)
{
    // Ownership passes to the context, which does not look for duplicates: add a texture once, or
    // the destructor releases it twice. A null texture is skipped there.
    m_TemporaryTextures.push_back(TemporaryTexture{nameID, texture});
}

bool IsCustomRenderPipelineActive()
{
    return GetMonoManagerIfExists() != nullptr && LivePipelineAsset() != nullptr;
}

void RenderCamerasWithCustomPipeline(const dynamic_array<Camera*>& cameras)
{
    if (GetMonoManagerIfExists() == nullptr)
        return;
    Object* asset = LivePipelineAsset();
    ScriptingObject* pipeline = asset != nullptr ? Scripting::WrapperForObject(asset) : nullptr;
    // The script may destroy cameras: they are found again by instance id afterwards.
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    // A null camera gets id 0, which keeps the ids in step with the camera list.
    for (Camera* camera : cameras)
        ids.push_back(camera != nullptr ? camera->GetInstanceID() : 0);
    {
        // The inner scope destroys the context only after the intermediate renderers below are
        // cleared.
        ScriptableRenderContext context;
        const CoreScriptingClasses& classes = GetCoreScriptingClasses();
        if (classes.renderPipelineManager_DoRenderLoop_Internal != nullptr && classes.camera != nullptr)
        {
            const int32_t count = static_cast<int32_t>(cameras.size());
            ScriptingArrayPtr array = ScriptingArray::New(classes.camera, sizeof(ScriptingObject*), count);
            for (int32_t i = 0; i < count; ++i)
                ScriptingArray::SetObjectElement(array, i, Scripting::WrapperForObject(cameras[i]));
            ScriptingInvocation invocation(classes.renderPipelineManager_DoRenderLoop_Internal);
            invocation.AddObject(pipeline);
            invocation.AddArray(array);
            // Only the address crosses over, so managed code must not use it after the call
            // returns.
            invocation.AddIntPtr(reinterpret_cast<intptr_t>(&context));
            invocation.Invoke();   // an exception is logged against no object
        }
        // Runs even when the managed method was not found. If the script destroys the first of
        // three cameras, its id gives null and the other two are still cleared.
        for (int32_t id : ids)
            if (Camera* camera = PPtr<Camera>::FromInstanceID(id).GetIfLoaded())
                camera->GetIntermediateRenderers().Clear(0);
    }
}
